#include "show/QCallbackThread.h"

#include "managers/TopicLog.h"

#include <QMutexLocker>

#include <exception>
#include <utility>

QCallbackThread::QCallbackThread(Handler handler)
    : m_handler(std::move(handler))
{
}

QCallbackThread::~QCallbackThread()
{
    Shutdown();
}

bool QCallbackThread::Append(CALLBACK_DATA data)
{
    QMutexLocker locker(&m_mutex);
    if (isClosedLocked()) {
        return false; // `data` frees its copies on return
    }
    m_taskList.push_back(std::move(data));
    return markAppendedLocked();
}

void QCallbackThread::ClearTasks()
{
    {
        QMutexLocker locker(&m_mutex);
        dropWaitingLocked();
    }
    releaseDropped();
}

int QCallbackThread::pendingCount() const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_taskList.size());
}

bool QCallbackThread::takeNextLocked()
{
    if (m_taskList.empty()) {
        return false;
    }
    m_current = std::move(m_taskList.front());
    m_taskList.pop_front();
    return true;
}

void QCallbackThread::runTaken()
{
    CALLBACK_DATA data = std::move(m_current);
    if (data.type() < CALLBACK_DATA::kFirstType || data.type() > CALLBACK_DATA::kLastType) {
        return;
    }
    // An exception must neither leave the thread nor end the worker with
    // records still waiting.
    try {
        m_handler(data);
    } catch (const std::exception& error) {
        KORA_TOPIC_LOG(QStringLiteral("CallbackThread.txt"),
                       QStringLiteral("QCallbackThread: handler of type %1 failed: %2")
                           .arg(data.type())
                           .arg(QString::fromUtf8(error.what())));
    } catch (...) {
        KORA_TOPIC_LOG(QStringLiteral("CallbackThread.txt"),
                       QStringLiteral("QCallbackThread: handler of type %1 failed")
                           .arg(data.type()));
    }
} // `data` frees its heap copies after its handler has returned

void QCallbackThread::dropWaitingLocked()
{
    for (CALLBACK_DATA& data : m_taskList) {
        m_dropped.push_back(std::move(data));
    }
    m_taskList.clear();
}

void QCallbackThread::releaseDropped()
{
    std::deque<CALLBACK_DATA> dropped;
    {
        QMutexLocker locker(&m_mutex);
        dropped.swap(m_dropped);
    }
} // the dropped records free their heap copies here, outside the lock
