#include "HttpDownLoadMgr.h"

#include "DownloadFileName.h"
#include "DownloadTasks.h"
#include "HttpDownLoad.h"
#include "LogFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>

#include <mutex>
#include <utility>

namespace {

constexpr int kDefaultTransferTimeoutMs = 30000;

std::mutex& instanceLock()
{
    static std::mutex lock;
    return lock;
}

// Network access for downloads on threads other than the manager's own: a
// network access object and its replies may only be used by the thread that
// owns them. One per thread, created on its first download and deleted by the
// storage when the thread ends.
QNetworkAccessManager* threadNetworkAccess()
{
    static QThreadStorage<QNetworkAccessManager*> perThread;
    if (!perThread.hasLocalData()) {
        perThread.setLocalData(new QNetworkAccessManager); // owned by perThread
    }
    return perThread.localData();
}

} // namespace

HttpDownLoadMgr* HttpDownLoadMgr::m_pHttpDownLoadInstance = nullptr;

HttpDownLoadMgr::HttpDownLoadMgr(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_tasks(std::make_shared<commonutil::detail::TaskTable>())
    , m_logWriter(std::make_unique<LogFileWriter>())
    , m_transferTimeoutMs(kDefaultTransferTimeoutMs)
{
    connect(m_manager, &QNetworkAccessManager::finished, this,
            &HttpDownLoadMgr::slot_replyFinished);
}

HttpDownLoadMgr::~HttpDownLoadMgr()
{
    {
        const std::lock_guard<std::mutex> locker(instanceLock());
        if (m_pHttpDownLoadInstance == this) {
            m_pHttpDownLoadInstance = nullptr;
        }
    }
    // Downloads on this object's thread use its network access, which goes
    // with it: end them first. Their calls return 1 and never come back here.
    const auto running = m_tasks->snapshot();
    for (const auto& entry : running) {
        if (entry.thread == thread() && entry.task) {
            entry.task->abort();
        }
    }
}

HttpDownLoadMgr* HttpDownLoadMgr::instance()
{
    const std::lock_guard<std::mutex> locker(instanceLock());
    if (!m_pHttpDownLoadInstance) {
        // Owned through the static pointer; release() deletes it.
        auto* manager = new HttpDownLoadMgr();
        QCoreApplication* app = QCoreApplication::instance();
        if (app && manager->thread() != app->thread()) {
            manager->moveToThread(app->thread());
        }
        m_pHttpDownLoadInstance = manager;
    }
    return m_pHttpDownLoadInstance;
}

bool HttpDownLoadMgr::isInstance()
{
    const std::lock_guard<std::mutex> locker(instanceLock());
    return m_pHttpDownLoadInstance != nullptr;
}

void HttpDownLoadMgr::release()
{
    HttpDownLoadMgr* manager = nullptr;
    {
        const std::lock_guard<std::mutex> locker(instanceLock());
        manager = m_pHttpDownLoadInstance;
        m_pHttpDownLoadInstance = nullptr;
    }
    delete manager;
}

void HttpDownLoadMgr::PrintLog(QString message, QString sourceFile, QString lineText,
                               QString folder, QString fileName)
{
    m_logWriter->WriteLog(message, sourceFile, lineText, folder, fileName);
}

void HttpDownLoadMgr::setTransferTimeout(int milliseconds)
{
    m_transferTimeoutMs.store(std::max(0, milliseconds));
}

int HttpDownLoadMgr::transferTimeout() const
{
    return m_transferTimeoutMs.load();
}

int HttpDownLoadMgr::AddHttpDownTask(QString url, QString dir, DownLoadProgressInterface* progress)
{
    return AddHttpDownTask(std::move(url), std::move(dir), progress, Redirects::Any);
}

void HttpDownLoadMgr::AbortDownloads(QThread* thread)
{
    m_tasks->abortOn(thread);
}

int HttpDownLoadMgr::AddHttpDownTask(QString url, QString dir, DownLoadProgressInterface* progress,
                                     Redirects redirects)
{
    if (url.isEmpty() || QThread::currentThread()->isInterruptionRequested()) {
        return 1;
    }
    const QUrl address(url, QUrl::TolerantMode);
    if (!commonutil::isDownloadableUrl(address)) {
        return 1;
    }
    const QString fileName = commonutil::downloadFileName(address);
    if (fileName.isEmpty()) {
        return 1;
    }

    const QPointer<HttpDownLoadMgr> self(this);
    const std::shared_ptr<commonutil::detail::TaskTable> tasks = m_tasks;
    const int timeoutMs = transferTimeout();
    QThread* const current = QThread::currentThread();

    const commonutil::detail::TargetClaim claim(
        QDir::cleanPath(QFileInfo(dir + QStringLiteral("/") + fileName).absoluteFilePath()));
    if (!claim.acquired() || !self) {
        return 1;
    }

    const bool onOwnThread = current == thread();
    HttpDownLoad task;
    task.setNetworkAccess(onOwnThread ? m_manager : threadNetworkAccess());
    task.setId(QUuid::createUuid());
    task.setUrl(address);
    task.setDir(dir);
    task.setFileName(fileName);
    task.setTransferTimeout(timeoutMs);
    task.setSameHostRedirectsOnly(redirects == Redirects::SameHost);
    task.setProgress(progress);
    if (onOwnThread) {
        connect(&task, &HttpDownLoad::signal_downFinished, this,
                &HttpDownLoadMgr::slot_downFinished);
    } else {
        connect(&task, &HttpDownLoad::signal_downFinished, &task,
                [tasks](QUuid id) { tasks->remove(id); });
    }
    tasks->insert(task.id(), &task, current);

    // From here on this object may be released by an event handled inside the
    // download's event loops: only locals are used after start().
    const int result = task.start();
    tasks->remove(task.id());
    return result;
}

void HttpDownLoadMgr::slot_downFinished(QUuid id)
{
    // The task object belongs to the call that runs it and goes when that
    // call has read its result.
    m_tasks->remove(id);
}

void HttpDownLoadMgr::slot_replyFinished(QNetworkReply* reply)
{
    // A download takes the last bytes of its GET reply in its own finished
    // handler, which may run after this one: closing a GET reply here could
    // drop them. The download releases its GET replies itself.
    if (reply && reply->operation() != QNetworkAccessManager::GetOperation) {
        reply->close();
    }
}
