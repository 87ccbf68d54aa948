#pragma once

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

// A worker thread that can be started and stopped.
class IServiceThread
{
public:
    virtual ~IServiceThread() = default;
    virtual bool IsRunning() const = 0;
    virtual bool Start() = 0;
    virtual bool Stop(unsigned long timeoutMs) = 0;
};

// Runs OnStart, then Run while the run flag is set and Run returns true, then
// OnExit, on a thread of its own. Start returns once OnStart has returned.
//
// A derived class must call Stop() in its own destructor: the thread calls
// the derived class's Run, which must not run against a half-destroyed
// object. (The base's destructor stops it too, as a last guard.)
class CServiceThread : public IServiceThread
{
public:
    static constexpr unsigned long kInfinite = ~0ul;

    CServiceThread();
    ~CServiceThread() override;
    CServiceThread(const CServiceThread&) = delete;
    CServiceThread& operator=(const CServiceThread&) = delete;

    bool IsRunning() const override;
    // False when the thread is running already, when it cannot be created or
    // when OnStart refused (the thread has then ended).
    bool Start() override;
    // Clears the run flag and waits for the thread up to the time-out; false
    // on a time-out (the thread is kept). True when no thread runs.
    bool Stop(unsigned long timeoutMs = kInfinite) override;

protected:
    virtual bool OnStart() { return true; }
    virtual bool OnExit() { return true; }
    // One round of work; false ends the loop.
    virtual bool Run() = 0;

    // Set by Start, cleared by Stop.
    std::atomic<int> m_bRun{0};

private:
    void ServiceThreadProc(std::promise<bool>* started);

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedCondition;
    bool m_finished = true; // guarded by m_mutex
};
