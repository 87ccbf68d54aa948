#include "managers/OnDemandThread.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

OnDemandThread::~OnDemandThread()
{
    // Subclasses have shut the worker down already; this only guards against
    // a QThread destroyed while its thread runs.
    QMutexLocker starter(&m_startMutex);
    wait();
}

bool OnDemandThread::markAppendedLocked()
{
    if (m_bActive) {
        return false;
    }
    m_bActive = true;
    m_bStartPending = true;
    return true;
}

void OnDemandThread::StartIfPending()
{
    QMutexLocker starter(&m_startMutex);
    {
        QMutexLocker locker(&m_mutex);
        if (!m_bStartPending || m_bClosed) {
            return;
        }
        m_bStartPending = false;
    }
    // The previous run has cleared the active mark and is returning: let it
    // finish before the thread is started again.
    wait();
    start(QThread::InheritPriority);
}

bool OnDemandThread::Shutdown(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                : QDeadlineTimer(timeoutMs));
    {
        QMutexLocker locker(&m_mutex);
        m_bClosed = true;
        dropWaitingLocked();
    }
    releaseDropped();
    // A starter that passed its check before the queue closed has started the
    // thread by the time this lock is ours; the run then finds no task. A
    // starter waits only for a run that is returning.
    // (A negative wait is no bound for both.)
    if (!m_startMutex.tryLock(timeoutMs < 0 ? -1 : static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    const bool ended = wait(deadline);
    m_startMutex.unlock();
    return ended;
}

void OnDemandThread::run()
{
    for (;;) {
        {
            QMutexLocker locker(&m_mutex);
            if (!takeNextLocked()) {
                m_bActive = false;
                return;
            }
        }
        runTaken();
    }
}
