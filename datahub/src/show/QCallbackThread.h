#pragma once

// The room callback worker: hands queued room callbacks to their handler one
// at a time, in the order they were appended. Producers are the network
// library's threads; the worker runs while records are waiting (see
// OnDemandThread). A record is taken out of the list before its handler runs
// and freed, with its heap copies, after the handler has returned; the list's
// lock is never held while a handler runs.

#include "CallbackData.h"
#include "managers/OnDemandThread.h"

#include <deque>
#include <functional>

class QCallbackThread final : public OnDemandThread
{
    Q_OBJECT

public:
    using Handler = std::function<void(const CALLBACK_DATA& data)>;

    // `handler` is called on the worker thread for every record of a type
    // code 1 to 77; records of other codes are dropped. Not started.
    explicit QCallbackThread(Handler handler);
    ~QCallbackThread() override;

    // The most records that wait (each holds its answer's record, about
    // 21.5 KiB): beyond that a network thread's record is dropped and logged,
    // never waited for, so a stalled handler cannot make the queue grow
    // without bound.
    static constexpr std::size_t kMaxWaiting = 2000;

    // Appends a record. Returns true when this append marked the worker
    // active: the caller must then call StartIfPending(). A record appended
    // after Shutdown, or while kMaxWaiting records wait, is dropped.
    bool Append(CALLBACK_DATA data);

    // Drops every waiting record and frees its heap copies. A handler that
    // runs finishes with its own record.
    void ClearTasks();

    // Records waiting (tests).
    int pendingCount() const;

private:
    bool takeNextLocked() override;
    void runTaken() override;
    void dropWaitingLocked() override;
    void releaseDropped() override;

    Handler m_handler;
    std::deque<CALLBACK_DATA> m_taskList; // m_mutex
    CALLBACK_DATA m_current;              // worker thread only
    std::deque<CALLBACK_DATA> m_dropped;  // m_mutex, emptied outside it
    std::size_t m_overflowDrops = 0;      // m_mutex: dropped since the queue was last full
};
