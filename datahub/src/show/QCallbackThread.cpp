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
    const int type = data.type();
    bool firstDrop = false;
    std::size_t droppedBefore = 0;
    bool marked = false;
    {
        QMutexLocker locker(&m_mutex);
        if (isClosedLocked()) {
            return false; // `data` frees its copies on return
        }
        if (m_taskList.size() >= kMaxWaiting) {
            // Only the first drop of an overflow is logged; the count of
            // all of them when the queue takes records again.
            firstDrop = ++m_overflowDrops == 1;
            if (!firstDrop) {
                return false;
            }
        } else {
            droppedBefore = std::exchange(m_overflowDrops, 0);
            m_taskList.push_back(std::move(data));
            marked = markAppendedLocked();
        }
    }
    const QString log = QStringLiteral("CallbackThread.txt");
    if (firstDrop) {
        KORA_TOPIC_LOG(log, QStringLiteral("QCallbackThread: %1 callbacks wait, callback type %2 "
                                           "dropped")
                                .arg(kMaxWaiting)
                                .arg(type));
    }
    if (droppedBefore > 0) {
        KORA_TOPIC_LOG(log, QStringLiteral("QCallbackThread: the queue takes callbacks again, "
                                           "%1 were dropped")
                                .arg(droppedBefore));
    }
    return marked;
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
