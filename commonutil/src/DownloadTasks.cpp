/*
 * Keeps two mutex-guarded records: which thread runs which download, and which thread owns which
 * target path. Aborts and wake-ups cross threads as queued calls, so they take effect in the
 * receiving thread's event loop. A successful claim lasts until its destructor, which wakes the
 * waiters to compete for the path again.
 */
#include "DownloadTasks.h"

#include "HttpDownLoad.h"

#include <QEventLoop>
#include <QHash>
#include <QMultiHash>
#include <QThread>

namespace commonutil::detail {

void TaskTable::insert(const QUuid& id, HttpDownLoad* task, QThread* thread)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_tasks.insert(id, Entry{task, thread});
}

void TaskTable::remove(const QUuid& id)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_tasks.remove(id);
}

QMap<QUuid, TaskTable::Entry> TaskTable::snapshot() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_tasks;
}

void TaskTable::abortOn(QThread* thread)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    for (const Entry& entry : qAsConst(m_tasks)) {
        if (entry.thread == thread && entry.task) {
            HttpDownLoad* task = entry.task;
            // A queued call to a task destroyed before it runs is dropped.
            QMetaObject::invokeMethod(
                task, [task] { task->abort(); }, Qt::QueuedConnection);
        }
    }
}

namespace {

struct Claims
{
    std::mutex mutex;
    QHash<QString, QThread*> owners;
    QMultiHash<QString, QEventLoop*> waiters;
};

Claims& claims()
{
    static Claims instance;
    return instance;
}

} // namespace

TargetClaim::TargetClaim(const QString& targetPath)
    : m_target(targetPath)
{
    Claims& all = claims();
    QThread* const self = QThread::currentThread();
    std::unique_lock<std::mutex> locker(all.mutex);
    // Checked again after each wake-up: all waiters are told to quit, the first to get the lock
    // takes the path, and the others wait again.
    while (all.owners.contains(m_target)) {
        if (all.owners.value(m_target) == self) {
            return; // refused: waiting here would wait for ourselves
        }
        QEventLoop loop;
        // Registered before unlocking, so a release that happens before exec() still finds this
        // loop.
        all.waiters.insert(m_target, &loop);
        locker.unlock();
        // The releasing thread posts a quit to this loop; a quit posted before
        // exec() starts is still delivered by exec().
        loop.exec();
        locker.lock();
        // Done under the lock before the loop goes out of scope, so a releasing thread never posts
        // to a destroyed loop.
        all.waiters.remove(m_target, &loop);
    }
    all.owners.insert(m_target, self);
    m_acquired = true;
}

TargetClaim::~TargetClaim()
{
    // A refused claim must not remove the entry of the claim that holds the path.
    if (!m_acquired) {
        return;
    }
    Claims& all = claims();
    const std::lock_guard<std::mutex> locker(all.mutex);
    all.owners.remove(m_target);
    const QList<QEventLoop*> waiting = all.waiters.values(m_target);
    for (QEventLoop* loop : waiting) {
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
}

} // namespace commonutil::detail
