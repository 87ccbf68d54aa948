#include "managers/PictureDownloads.h"

#include "HttpDownLoadMgr.h"
#include "managers/TopicLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <deque>
#include <utility>

namespace datahub::detail {

struct QueuedPictureBatch
{
    PictureBatch pictures;
    std::function<void()> announce;
};

// Shared by the owner and its download thread, so that a thread left to end
// on its own after release() never reaches a destroyed owner.
struct PictureDownloads::State
{
    mutable QMutex mutex;
    QWaitCondition changed;
    std::deque<QueuedPictureBatch> waiting;
    bool busy = false;       // the thread has taken a batch and not yet announced it
    bool announcing = false; // the thread runs an announcement
    int announcingAtOnce = 0; // announcements running on the callers' threads
    bool released = false;
    bool exited = false;   // the thread's work has returned
    bool orphaned = false; // release() stopped waiting: the thread deletes itself
    QThread* thread = nullptr;
};

namespace {

void fetchOnePicture(const PictureFetch& picture)
{
    // An interruption (release) starts no further download.
    if (QThread::currentThread()->isInterruptionRequested()) {
        return;
    }
    // The download makes one missing folder level only.
    QDir().mkpath(picture.folder);
    // The result is not needed: a missing file is fetched again next time.
    HttpDownLoadMgr::instance()->AddHttpDownTask(picture.url, picture.folder, nullptr);
}

} // namespace

PictureDownloads::PictureDownloads() : m_state(std::make_shared<State>()) {}

PictureDownloads::~PictureDownloads()
{
    release();
}

void PictureDownloads::fetch(PictureBatch pictures, std::function<void()> announce)
{
    QMutexLocker locker(&m_state->mutex);
    if (m_state->released) {
        return;
    }
    if (pictures.isEmpty() && m_state->waiting.empty() && !m_state->busy) {
        // Nothing to wait for. Only the owner's reading thread queues, so
        // nothing can be queued before this announcement while it runs. It
        // is counted, so that a release() meanwhile waits for it.
        ++m_state->announcingAtOnce;
        locker.unlock();
        announce();
        locker.relock();
        --m_state->announcingAtOnce;
        m_state->changed.wakeAll();
        return;
    }
    m_state->waiting.push_back(QueuedPictureBatch{std::move(pictures), std::move(announce)});
    if (!m_state->thread) {
        const std::shared_ptr<State> state = m_state;
        QThread* thread = QThread::create([state] { runThread(state); });
        thread->setObjectName(QStringLiteral("PictureDownloads"));
        // Deleted by release() (or, when left to end on its own, through the
        // application's event loop), never by the thread that made it.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            thread->moveToThread(app->thread());
        }
        m_state->thread = thread;
        thread->start();
    }
    m_state->changed.wakeAll();
}

bool PictureDownloads::release(int waitMs, int announceWaitMs)
{
    QThread* thread = nullptr;
    {
        QMutexLocker locker(&m_state->mutex);
        if (m_state->released) {
            return !m_state->announcing && m_state->announcingAtOnce == 0;
        }
        m_state->released = true;
        m_state->waiting.clear();
        thread = m_state->thread;
        if (thread) {
            // Before the abort: a download about to begin then never starts.
            thread->requestInterruption();
        }
        m_state->changed.wakeAll();
    }
    if (thread) {
        if (HttpDownLoadMgr::isInstance()) {
            HttpDownLoadMgr::instance()->AbortDownloads(thread);
        }
        thread->wait(std::max(0, waitMs));
    }

    QMutexLocker locker(&m_state->mutex);
    // A thread that has not ended by now is left to end on its own.
    const bool deleteThread = thread && m_state->exited;
    if (thread && !deleteThread) {
        m_state->orphaned = true;
    }
    // An announcement that began before the release (on the download thread
    // or at once on a caller's) ends before we return; no other begins. It
    // is short, and waits for nothing that waits for us; the bound only
    // guards against one that is stuck.
    const QDeadlineTimer announced(std::max(0, announceWaitMs));
    while ((m_state->announcing || m_state->announcingAtOnce > 0) &&
           m_state->changed.wait(&m_state->mutex, announced)) {
    }
    const bool ended = !m_state->announcing && m_state->announcingAtOnce == 0;
    locker.unlock();
    if (deleteThread) {
        thread->wait();
        delete thread;
    } else if (thread) {
        KORA_TOPIC_LOG(QStringLiteral("PictureDownloads.txt"),
                       QStringLiteral("picture download still running at release; left to end"));
    }
    if (!ended) {
        KORA_TOPIC_LOG(
            QStringLiteral("PictureDownloads.txt"),
            QStringLiteral("announcement still running %1 ms after release").arg(announceWaitMs));
    }
    return ended;
}

bool PictureDownloads::isIdle() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->waiting.empty() && !m_state->busy;
}

void PictureDownloads::runThread(const std::shared_ptr<State>& state)
{
    for (;;) {
        QueuedPictureBatch batch;
        {
            QMutexLocker locker(&state->mutex);
            while (state->waiting.empty() && !state->released) {
                state->changed.wait(&state->mutex);
            }
            if (state->released) {
                break;
            }
            batch = std::move(state->waiting.front());
            state->waiting.pop_front();
            state->busy = true;
        }
        for (const PictureFetch& picture : qAsConst(batch.pictures)) {
            fetchOnePicture(picture);
        }
        {
            QMutexLocker locker(&state->mutex);
            if (state->released) {
                break;
            }
            state->announcing = true;
        }
        batch.announce();
        QMutexLocker locker(&state->mutex);
        state->announcing = false;
        state->busy = false;
        state->changed.wakeAll();
    }
    QMutexLocker locker(&state->mutex);
    state->exited = true;
    if (state->orphaned) {
        QThread* const thread = state->thread;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [thread] {
                    thread->wait();
                    delete thread;
                },
                Qt::QueuedConnection);
        }
    }
}

} // namespace datahub::detail
