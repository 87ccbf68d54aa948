// The picture download thread of one owner: batches downloaded and announced
// in order, a batch without pictures announced at once only when nothing is
// queued, and a release that aborts a stalled download, drops what waits and
// never lets an announcement run after it has returned.

#include "managers/PictureDownloads.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using datahub::detail::PictureBatch;
using datahub::detail::PictureDownloads;
using datahub::detail::PictureFetch;
using testsupport::HttpRequestRecord;
using testsupport::HttpResponse;

namespace {

// Announcements in the order they ran, with whether each ran on the thread
// that queued it.
class AnnouncementLog
{
public:
    std::function<void()> entry(const QString& name)
    {
        QThread* const caller = QThread::currentThread();
        return [this, name, caller] {
            QMutexLocker locker(&m_mutex);
            m_names.append(name + (QThread::currentThread() == caller ? QStringLiteral("@caller")
                                                                      : QStringLiteral("@worker")));
        };
    }
    QStringList names() const
    {
        QMutexLocker locker(&m_mutex);
        return m_names;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_names;
};

class PictureDownloadsThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()); }

    PictureBatch batchOf(const QString& path) const
    {
        return {PictureFetch{m_server.url(path).toString(), folder()}};
    }
    int gets(const QByteArray& path) const { return m_server.getCount(path); }
    QString folder() const { return QString::fromStdString(m_folder.str()) + QStringLiteral("/"); }
    QString fileIn(const QString& name) const { return folder() + name; }

    testsupport::TempDir m_folder;
    testsupport::HttpTestServer m_server;
    AnnouncementLog m_log;
};

TEST_F(PictureDownloadsThreadedTest, BatchesAreAnnouncedInOrderOnceTheirPicturesAreThere)
{
    HttpResponse late = HttpResponse::file("late picture");
    late.delayMs = 300;
    m_server.setHandler("/late.png", [late](const HttpRequestRecord& request) {
        return request.method == "GET" ? late : HttpResponse::file("late picture");
    });
    m_server.setResponse("/next.png", HttpResponse::file("next picture"));

    PictureDownloads downloads;
    downloads.fetch(batchOf(QStringLiteral("/late.png")),
                    [this, late = m_log.entry(QStringLiteral("late"))] {
                        late();
                        // The picture is on disk when its batch is announced.
                        EXPECT_TRUE(QFile::exists(fileIn(QStringLiteral("late.png"))));
                    });
    // Nothing to download, but queued behind the first batch.
    downloads.fetch({}, m_log.entry(QStringLiteral("empty")));
    downloads.fetch(batchOf(QStringLiteral("/next.png")), m_log.entry(QStringLiteral("next")));
    EXPECT_FALSE(downloads.isIdle());
    EXPECT_TRUE(m_log.names().isEmpty()) << "the caller never waits for a download";

    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return downloads.isIdle(); }, 10000));
    EXPECT_EQ(m_log.names(), (QStringList{"late@worker", "empty@worker", "next@worker"}));

    // Nothing queued: a batch without pictures is announced at once, here.
    downloads.fetch({}, m_log.entry(QStringLiteral("now")));
    EXPECT_EQ(m_log.names().last(), QStringLiteral("now@caller"));
}

TEST_F(PictureDownloadsThreadedTest, ReleaseAbortsAStalledDownloadAndAnnouncesNothingAfter)
{
    m_server.setResponse("/stalled.png", HttpResponse::stalledFile());
    auto downloads = std::make_unique<PictureDownloads>();
    downloads->fetch(batchOf(QStringLiteral("/stalled.png")), m_log.entry(QStringLiteral("a")));
    downloads->fetch({}, m_log.entry(QStringLiteral("b")));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return gets("/stalled.png") == 1; }, 10000));

    QElapsedTimer timer;
    timer.start();
    downloads.reset();
    EXPECT_LT(timer.elapsed(), 2000) << "the download is aborted, not waited for";
    EXPECT_TRUE(m_log.names().isEmpty());
    EXPECT_FALSE(QFile::exists(fileIn(QStringLiteral("stalled.png"))));
}

TEST_F(PictureDownloadsThreadedTest, NothingIsQueuedOrAnnouncedAfterRelease)
{
    PictureDownloads downloads;
    downloads.release();
    downloads.fetch({}, m_log.entry(QStringLiteral("empty")));
    downloads.fetch(batchOf(QStringLiteral("/any.png")), m_log.entry(QStringLiteral("any")));
    EXPECT_TRUE(downloads.isIdle());
    EXPECT_TRUE(m_log.names().isEmpty());
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(PictureDownloadsThreadedTest, ReleaseWaitsForARunningAnnouncementEvenPastItsWait)
{
    m_server.setResponse("/p.png", HttpResponse::file("p"));
    PictureDownloads downloads;
    QSemaphore started;
    QSemaphore proceed;
    std::atomic<bool> finished{false};
    std::atomic<QThread*> worker{nullptr};
    downloads.fetch(batchOf(QStringLiteral("/p.png")), [&] {
        worker = QThread::currentThread();
        started.release();
        proceed.acquire();
        finished = true;
    });
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return started.available() > 0; }, 10000));
    started.acquire();

    std::atomic<bool> released{false};
    // A wait far shorter than the announcement: the thread is left to end on
    // its own, but the announcement under way is still waited for.
    std::thread releaser([&] {
        downloads.release(50);
        released = true;
    });
    EXPECT_FALSE(
        testsupport::waitUntil([&] { return released.load(); }, std::chrono::milliseconds(500)))
        << "release returned while an announcement ran";
    proceed.release();
    releaser.join();
    EXPECT_TRUE(finished);

    // The thread left to end deletes itself through the application's loop.
    const QPointer<QThread> thread(worker.load());
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return thread.isNull(); }, 5000));
}

// A batch without pictures that finds nothing queued is announced at once,
// on the caller's thread, outside the lock: a release meanwhile still waits
// for it, and says whether it ended within its bound. The caller is a
// reading thread; the releaser the owner going away.
TEST_F(PictureDownloadsThreadedTest, AReleaseWaitsForAnAnnouncementMadeAtOnceWithinItsBound)
{
    struct Case
    {
        const char* name;
        int announceWaitMs;
        bool letGoBeforeTheBound;
    };
    const Case cases[] = {
        {"it ends: the release returns after it, true", 60000, true},
        {"it is stuck: the release gives up at its bound, false", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDownloads downloads;
        QSemaphore started;
        QSemaphore proceed;
        std::atomic<bool> finished{false};
        std::thread reader([&] {
            downloads.fetch({}, [&] {
                started.release();
                proceed.acquire();
                finished = true;
            });
        });
        ASSERT_TRUE(started.tryAcquire(1, 10000));

        std::atomic<bool> released{false};
        std::atomic<bool> result{false};
        std::thread releaser([&] {
            result = downloads.release(PictureDownloads::kReleaseWaitMs, c.announceWaitMs);
            released = true;
        });
        if (c.letGoBeforeTheBound) {
            EXPECT_FALSE(testsupport::waitUntil([&] { return released.load(); },
                                                std::chrono::milliseconds(300)))
                << "release returned while an announcement ran";
            proceed.release();
            releaser.join();
            EXPECT_TRUE(finished);
            EXPECT_TRUE(result);
        } else {
            EXPECT_TRUE(testsupport::waitUntil([&] { return released.load(); },
                                               std::chrono::milliseconds(10000)))
                << "release waited past its bound";
            EXPECT_FALSE(result);
            EXPECT_FALSE(finished);
            proceed.release();
            releaser.join();
        }
        reader.join();
        EXPECT_TRUE(downloads.release()) << "nothing runs any more";
    }
}

} // namespace
