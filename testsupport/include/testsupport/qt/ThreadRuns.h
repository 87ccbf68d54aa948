#pragma once

// Counts the runs of a QThread that is started again for each piece of work.
//
// QThread::finished is emitted on the finishing thread itself, so a counter
// that reads it must outlive that emission: the thread may still be inside
// the counter's slot when the test has already seen the count it waited for.
// The destructor therefore waits for the thread to end before the counter
// goes away.

#include "testsupport/qt/QtWait.h"

#include <QObject>
#include <QThread>

#include <atomic>

namespace testsupport {

class ThreadRuns
{
public:
    explicit ThreadRuns(QThread& thread)
        : m_thread(thread)
    {
        m_connection = QObject::connect(
            &thread, &QThread::finished, &thread, [this] { m_count.fetch_add(1); },
            Qt::DirectConnection);
    }

    ~ThreadRuns()
    {
        QObject::disconnect(m_connection);
        // The disconnect does not stop an emission that has already begun.
        m_thread.wait();
    }

    ThreadRuns(const ThreadRuns&) = delete;
    ThreadRuns& operator=(const ThreadRuns&) = delete;

    int count() const { return m_count.load(); }

    // Runs the event loop until the thread has finished count runs in all.
    bool waitFor(int count, int timeoutMs = 10000)
    {
        return qtWaitUntil([&] { return m_count.load() >= count; }, timeoutMs);
    }

private:
    QThread& m_thread;
    QMetaObject::Connection m_connection;
    std::atomic<int> m_count{0};
};

} // namespace testsupport
