/*
 * Runs a derived class's work on one std::thread and lets callers start it, poll it and stop it
 * with a time-out. Start blocks on a promise until the new thread reports the result of OnStart.
 * Stop clears the run flag and waits on a condition variable for m_finished before it joins, since
 * std::thread has no timed join. m_mutex guards m_finished, while m_bRun is atomic and read
 * between rounds.
 */
#include "ServiceThread.h"

#include <QtDebug>

#include <chrono>
#include <future>
#include <system_error>

CServiceThread::CServiceThread() = default;

CServiceThread::~CServiceThread()
{
    Stop(kInfinite);
}

bool CServiceThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.joinable() && !m_finished;
}

bool CServiceThread::Start()
{
    if (IsRunning()) {
        return false;
    }
    if (m_thread.joinable()) {
        m_thread.join(); // an earlier thread that has ended
    }
    {
        // Reset before the thread exists: done later, it could overwrite the true of a worker that
        // ended quickly, and Stop would then wait forever.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = false;
    }
    m_bRun = 1;
    std::promise<bool> started;
    std::future<bool> onStart = started.get_future();
    try {
        m_thread = std::thread(&CServiceThread::ServiceThreadProc, this, &started);
    } catch (const std::system_error& error) {
        qWarning() << "cannot start a thread:" << error.what();
        m_bRun = 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        return false;
    }
    if (!onStart.get()) {
        Stop(kInfinite);
        return false;
    }
    return true;
}

bool CServiceThread::Stop(unsigned long timeoutMs)
{
    if (!m_thread.joinable()) {
        return true;
    }
    m_bRun = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto finished = [this] { return m_finished; };
        if (timeoutMs == kInfinite) {
            m_finishedCondition.wait(lock, finished);
        } else if (!m_finishedCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                                 finished)) {
            // The run flag stays cleared and the thread joinable, so a later Stop can wait again.
            return false;
        }
    }
    m_thread.join();
    return true;
}

void CServiceThread::ServiceThreadProc(std::promise<bool>* started)
{
    bool ok = false;
    try {
        ok = OnStart();
    } catch (...) {
        ok = false;
    }
    started->set_value(ok); // `started` lives on Start's stack: not touched after this
    if (ok) {
        while (m_bRun) {
            try {
                if (!Run()) {
                    break;
                }
            } catch (...) {
                qWarning() << "a worker round failed with an exception";
            }
        }
    }
    // Reached also when OnStart failed or threw, so OnExit must cope with a partial start.
    try {
        OnExit();
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_finishedCondition.notify_all();
}
