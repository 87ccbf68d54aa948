#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

#include <mutex>

class HttpDownLoad;
class QThread;

namespace commonutil::detail {

// The downloads in progress of one manager. Shared between the manager and
// the calls that run downloads, so that a call that ends after its manager
// was released never touches the released object.
struct TaskTable
{
    struct Entry
    {
        HttpDownLoad* task = nullptr;
        QThread* thread = nullptr; // the thread that runs (and owns) the task
    };

    void insert(const QUuid& id, HttpDownLoad* task, QThread* thread);
    void remove(const QUuid& id);
    QMap<QUuid, Entry> snapshot() const;
    // Asks every task that `thread` runs to abort, through that thread's
    // event queue (a task is only touched by its own thread). Under the
    // table's lock, so that no task is reached after remove().
    void abortOn(QThread* thread);

private:
    mutable std::mutex m_mutex;
    QMap<QUuid, Entry> m_tasks;
};

// Serialises downloads of one target path across the process. A second call
// for a target that another thread is downloading waits (running its own
// event loop) until the first has ended; a call for a target that its own
// thread is already downloading (a nested call from the first one's event
// loop) could never proceed and is refused.
class TargetClaim
{
public:
    explicit TargetClaim(const QString& targetPath);
    ~TargetClaim();
    TargetClaim(const TargetClaim&) = delete;
    TargetClaim& operator=(const TargetClaim&) = delete;

    bool acquired() const { return m_acquired; }

private:
    QString m_target;
    bool m_acquired = false;
};

} // namespace commonutil::detail
