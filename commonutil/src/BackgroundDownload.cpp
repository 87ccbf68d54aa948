#include "BackgroundDownload.h"

#include "HttpDownLoadMgr.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QPointer>
#include <QThreadPool>

namespace commonutil {

namespace {

// The pool's worker threads, so that the application's end can stop their
// downloads instead of waiting for a server that does not answer.
struct Workers
{
    QMutex mutex;
    QSet<QThread*> threads;
};

Workers& workers()
{
    static Workers all;
    return all;
}

QThreadPool& pool();

void abortAtExit()
{
    {
        Workers& all = workers();
        QMutexLocker locker(&all.mutex);
        for (QThread* thread : qAsConst(all.threads)) {
            thread->requestInterruption();
            if (HttpDownLoadMgr::isInstance()) {
                HttpDownLoadMgr::instance()->AbortDownloads(thread);
            }
        }
    }
    // A download that does not end at once is left to the process's end.
    pool().waitForDone(2000);
}

// The pool of the background downloads: a few at a time, so that a room's
// gift pictures arrive together without opening a connection per picture.
// It is never destroyed: a static pool's destructor would wait, after the
// application object is gone, for downloads that can no longer end.
QThreadPool& pool()
{
    static QThreadPool* const threads = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(4);
        qAddPostRoutine(abortAtExit);
        return created;
    }();
    return *threads;
}

// Carries the result back. It lives on the context's thread and is deleted
// only once it has delivered there, so the worker can always post to it;
// whether the context still exists is checked on the context's own thread.
class ResultRelay : public QObject
{
public:
    ResultRelay(QObject* context, std::function<void(int)> done)
        : m_context(context), m_hasContext(context != nullptr), m_done(std::move(done))
    {
    }

    void deliver(int result)
    {
        if (m_done && (!m_hasContext || m_context)) {
            m_done(result);
        }
        deleteLater();
    }

private:
    QPointer<QObject> m_context;
    bool m_hasContext;
    std::function<void(int)> m_done;
};

} // namespace

void downloadInBackground(const QString& url, const QString& dir, QObject* context,
                          std::function<void(int)> done)
{
    auto* relay = new ResultRelay(context, std::move(done));
    if (context) {
        relay->moveToThread(context->thread());
    }
    // The manager must exist on the application's thread before a worker
    // uses it.
    HttpDownLoadMgr::instance();
    pool().start([url, dir, relay] {
        {
            Workers& all = workers();
            QMutexLocker locker(&all.mutex);
            all.threads.insert(QThread::currentThread());
        }
        const int result = HttpDownLoadMgr::instance()->AddHttpDownTask(url, dir, nullptr);
        QMetaObject::invokeMethod(
            relay, [relay, result] { relay->deliver(result); }, Qt::QueuedConnection);
    });
}

bool waitForBackgroundDownloads(int msecs)
{
    return pool().waitForDone(msecs);
}

} // namespace commonutil
