#pragma once

// A worker thread that runs while tasks are waiting and ends when it finds
// its queue empty; the next append starts it again.
//
// The active mark, guarded by m_mutex together with the subclass's queue,
// ties appends and the worker's end together: it is set only by an append
// that finds it clear, and cleared only by the worker when, under the same
// lock, it finds no task. An append therefore either finds the worker active,
// and the worker is certain to take the task, or it is the one append that
// must start the worker (StartIfPending). m_mutex is never held while a task
// runs.
//
// Subclasses keep their queue under m_mutex, call markAppendedLocked after
// appending, and must call Shutdown in their destructor, before their members
// go.

#include <QMutex>
#include <QThread>

class OnDemandThread : public QThread
{
    Q_OBJECT

public:
    // Starts the worker when an append marked it active and nobody has
    // started it since: waits for a previous run to return, then starts it
    // with the caller's priority. Does nothing otherwise, so calls while the
    // worker runs start nothing.
    void StartIfPending();

    // Stops taking tasks, drops the waiting ones and waits at most
    // `timeoutMs` (negative: without a bound) until the worker has returned.
    // False when it has not: a task still runs, and the owner must keep what
    // that task uses (the callers leave the owner undeleted). The tasks never
    // wait for the thread that shuts the worker down, so in practice this
    // only passes when a task is stuck.
    bool Shutdown(int timeoutMs = -1);

protected:
    OnDemandThread() = default;
    ~OnDemandThread() override;

    // With m_mutex held, after appending a task: true when this append marked
    // the worker active (the caller must call StartIfPending), false when it
    // was active already.
    bool markAppendedLocked();
    bool isClosedLocked() const { return m_bClosed; }

    // With m_mutex held: move the next task out of the queue into the
    // subclass's hands; false when the queue is empty.
    virtual bool takeNextLocked() = 0;
    // Without the lock: run the task taken last.
    virtual void runTaken() = 0;
    // With m_mutex held: move every waiting task out (the subclass frees
    // them after the lock is released, see dropWaiting).
    virtual void dropWaitingLocked() = 0;
    // Without the lock: free what dropWaitingLocked moved out.
    virtual void releaseDropped() = 0;

    void run() final;

    mutable QMutex m_mutex;

private:
    QMutex m_startMutex; // one starter at a time; Shutdown waits for it
    bool m_bActive = false;
    bool m_bStartPending = false;
    bool m_bClosed = false;
};
