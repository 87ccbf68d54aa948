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

// The pool of the background downloads: a few at a time, so that a room's
// gift pictures arrive together without opening a connection per picture.
// It is never destroyed: a static pool's destructor would wait, after the
// application object is gone, for downloads that can no longer end; the
// process's end takes its threads.
QThreadPool& pool()
{
    static QThreadPool* const threads = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(4);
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
