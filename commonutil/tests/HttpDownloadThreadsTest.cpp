// Downloads and threads: worker threads, two calls for one target, a nested
// call on one thread, time-outs and releasing the manager mid-download.

#include "DownloadTestSupport.h"

#include "testsupport/qt/QtWait.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

using downloadtest::DownloadFixture;
using downloadtest::randomBytes;
using downloadtest::readFile;
using testsupport::HttpResponse;
using testsupport::qtWaitUntil;

// Runs downloads on worker threads, or nested in one another, while the test's own thread keeps
// its event loop going, because the server answers from that loop. downloadOnThread starts a call
// and puts its return code into an atomic that the test reads once the thread has finished. Timing
// is controlled by delays in the server's answers: a test waits until a request has arrived, acts
// while the answer is held back, and then checks the result and the time taken.
constexpr int kThreadsFileSize = 300 * 1024;

class HttpDownloadThreadsTest : public DownloadFixture
{
protected:
    // Runs a download on a new thread; the test's thread keeps serving.
    std::unique_ptr<QThread> downloadOnThread(const QString& path, std::atomic<int>* result)
    {
        // The value -1 means that the call has not returned yet; the call itself gives 0 or 1.
        result->store(-1);
        const QString address = url(path);
        const QString dir = folder();
        HttpDownLoadMgr* manager = &m_manager;
        // The lambda holds copies of the address and folder but a pointer to the result, so the
        // result must outlive the thread. The caller owns the QThread and has to see it finished
        // before letting it go, as Qt does not allow a running one to be destroyed.
        std::unique_ptr<QThread> thread(QThread::create([manager, address, dir, result] {
            result->store(manager->AddHttpDownTask(address, dir, nullptr));
        }));
        thread->start();
        return thread;
    }
};

TEST_F(HttpDownloadThreadsTest, DownloadsFromWorkerThreads)
{
    const QByteArray first = randomBytes(kThreadsFileSize, 21);
    const QByteArray second = randomBytes(kThreadsFileSize, 22);
    m_server.setResponse("/a/one.bin", HttpResponse::file(first));
    m_server.setResponse("/b/two.bin", HttpResponse::file(second));

    std::atomic<int> firstResult{-1};
    std::atomic<int> secondResult{-1};
    auto firstThread = downloadOnThread(QStringLiteral("/a/one.bin"), &firstResult);
    auto secondThread = downloadOnThread(QStringLiteral("/b/two.bin"), &secondResult);
    // The wait must keep handling events. Blocking this thread until the workers end would stop
    // the server, and the downloads would get no answer.
    ASSERT_TRUE(qtWaitUntil([&] { return firstThread->isFinished() && secondThread->isFinished(); },
                            20000));

    EXPECT_EQ(firstResult.load(), 0);
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_EQ(readFile(target(QStringLiteral("one.bin"))), first);
    EXPECT_EQ(readFile(target(QStringLiteral("two.bin"))), second);
}

TEST_F(HttpDownloadThreadsTest, ASecondCallForTheSameTargetWaitsForTheFirst)
{
    const QByteArray content = randomBytes(kThreadsFileSize, 23);
    constexpr int kDelayMs = 400;
    QElapsedTimer clock;
    clock.start();
    // These lists need no lock, since the handler that fills them and the waits that read them run
    // on the test's thread.
    QList<qint64> getArrivals;
    QList<qint64> headArrivals;
    m_server.setHandler("/files/same.bin", [&](const testsupport::HttpRequestRecord& request) {
        HttpResponse response = HttpResponse::file(content);
        if (request.method == "GET") {
            getArrivals.append(clock.elapsed());
            // The arrival is noted before the delay begins, so the answer comes at least 400 ms
            // after the recorded time.
            response.delayMs = kDelayMs;
        } else {
            headArrivals.append(clock.elapsed());
        }
        return response;
    });

    std::atomic<int> firstResult{-1};
    std::atomic<int> secondResult{-1};
    auto firstThread = downloadOnThread(QStringLiteral("/files/same.bin"), &firstResult);
    // The second call starts only once the first GET is seen. By then the first call is surely at
    // work on the target and its answer is still held back.
    ASSERT_TRUE(qtWaitUntil([&] { return !getArrivals.isEmpty(); }, 10000));
    const qint64 firstGet = getArrivals.first();
    auto secondThread = downloadOnThread(QStringLiteral("/files/same.bin"), &secondResult);
    ASSERT_TRUE(qtWaitUntil([&] { return firstThread->isFinished() && secondThread->isFinished(); },
                            20000));

    EXPECT_EQ(firstResult.load(), 0);
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_EQ(readFile(target(QStringLiteral("same.bin"))), content);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("same.bin")});
    // The second call sent nothing until the first call's answer had come.
    ASSERT_EQ(headArrivals.size(), 2);
    // If the first GET arrived at 30 ms, the second HEAD may not come before 430 ms. Two HEADs in
    // total also show that the second call makes a download of its own instead of taking over the
    // first result.
    EXPECT_GE(headArrivals.at(1), firstGet + kDelayMs);
}

TEST_F(HttpDownloadThreadsTest, ANestedCallForTheSameTargetOnOneThreadIsRefused)
{
    const QByteArray content = randomBytes(kThreadsFileSize, 24);
    HttpResponse slow = HttpResponse::file(content);
    slow.delayMs = 300;
    m_server.setResponse("/files/nested.bin", slow);
    m_server.setResponse("/files/other.bin", HttpResponse::file("other"));

    int nestedSame = -1;
    int nestedOther = -1;
    // The timer fires after 100 ms while the first answer is held back for 300 ms, so the outer
    // download is still waiting when the nested calls begin.
    QTimer::singleShot(100, [&] {
        // Runs inside the first download's event loop.
        nestedSame = download(QStringLiteral("/files/nested.bin"));
        nestedOther = download(QStringLiteral("/files/other.bin"));
    });
    EXPECT_EQ(download(QStringLiteral("/files/nested.bin")), 0);
    // Waiting, as a second thread does, would never end here: the outer call cannot go on until
    // the nested one returns.
    EXPECT_EQ(nestedSame, 1);
    EXPECT_EQ(nestedOther, 0);
    EXPECT_EQ(readFile(target(QStringLiteral("nested.bin"))), content);
    EXPECT_EQ(readFile(target(QStringLiteral("other.bin"))), QByteArray("other"));
}

TEST_F(HttpDownloadThreadsTest, ASilentServerTimesOut)
{
    const QByteArray content = randomBytes(kThreadsFileSize, 25);
    HttpResponse silentBeforeHead = HttpResponse::file(content);
    silentBeforeHead.delayMs = 60000;
    HttpResponse silentMidBody = HttpResponse::file(content);
    silentMidBody.cutAfter = 1000;
    silentMidBody.stall = true;
    HttpResponse headOnly = HttpResponse::file(content);

    const struct
    {
        const char* name;
        HttpResponse get;
    } cases[] = {{"nothing after the request", silentBeforeHead},
                 {"nothing after part of the body", silentMidBody}};
    // This replaces the 10 seconds set in SetUp. It is far below the 60 seconds of the first case,
    // so the time-out ends the call and not a late answer.
    m_manager.setTransferTimeout(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        const HttpResponse get = c.get;
        m_server.setHandler("/files/slow.bin", [&](const testsupport::HttpRequestRecord& request) {
            // The HEAD is answered at once so that the state file is written before the GET falls
            // silent.
            return request.method == "HEAD" ? headOnly : get;
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(download(QStringLiteral("/files/slow.bin")), 1);
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_FALSE(QFile::exists(target(QStringLiteral("slow.bin"))));
        // What arrived is kept for a resume.
        EXPECT_TRUE(QFile::exists(target(QStringLiteral("slow.bin.cfg"))));
    }
}

TEST_F(HttpDownloadThreadsTest, ReleasingTheManagerMidDownloadEndsTheDownload)
{
    HttpResponse slow = HttpResponse::file(randomBytes(kThreadsFileSize, 26));
    slow.delayMs = 5000;
    // This test uses the shared instance, since release() acts on that one and not on the
    // fixture's m_manager.
    HttpDownLoadMgr* shared = HttpDownLoadMgr::instance();
    bool released = false;
    m_server.setHandler("/files/gone.bin", [&](const testsupport::HttpRequestRecord& request) {
        // The release waits for the GET, so the HEAD is already answered and the download is in
        // its transfer when the manager goes.
        if (request.method == "GET") {
            // Released from an event handled inside the download's own loop.
            QTimer::singleShot(50, [&] {
                HttpDownLoadMgr::release();
                released = true;
            });
        }
        return request.method == "HEAD" ? HttpResponse::file("x") : slow;
    });

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(shared->AddHttpDownTask(url(QStringLiteral("/files/gone.bin")), folder(), nullptr), 1);
    EXPECT_TRUE(released);
    // The GET is held back for 5000 ms, so ending before 4000 ms shows that the release ended the
    // call and not the answer.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(HttpDownLoadMgr::isInstance());
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("gone.bin"))));
}

TEST_F(HttpDownloadThreadsTest, AbortDownloadsEndsTheDownloadsOfOneThread)
{
    // The answer is held back far longer than the test may take; only the
    // abort can end the download in time.
    HttpResponse slow = HttpResponse::file(randomBytes(1024, 41));
    slow.delayMs = 120000;
    m_server.setResponse("/slow/held.bin", slow);
    // The time-out is raised far above the 5000 ms allowed below, so it cannot end the download in
    // place of the abort.
    m_manager.setTransferTimeout(60000);

    std::atomic<int> result{-1};
    auto thread = downloadOnThread(QStringLiteral("/slow/held.bin"), &result);
    // The abort has to meet a running download, so the test first waits until a request has
    // reached the server.
    ASSERT_TRUE(qtWaitUntil([this] { return !m_server.requests("/slow/held.bin").isEmpty(); }));
    QElapsedTimer clock;
    clock.start();
    // The abort ends what is running, and the interruption flag keeps the thread from starting
    // another download. Setting the flag first leaves no gap between the two.
    thread->requestInterruption();
    m_manager.AbortDownloads(thread.get());
    ASSERT_TRUE(qtWaitUntil([&] { return thread->isFinished(); }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(result.load(), 1);
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("held.bin"))));
}

TEST_F(HttpDownloadThreadsTest, AnInterruptedThreadStartsNoDownload)
{
    m_server.setResponse("/files/one.bin", HttpResponse::file(randomBytes(1024, 42)));
    std::atomic<int> result{-1};
    HttpDownLoadMgr* manager = &m_manager;
    const QString address = url(QStringLiteral("/files/one.bin"));
    const QString dir = folder();
    std::unique_ptr<QThread> thread(QThread::create([manager, address, dir, &result] {
        // The flag is set from inside the thread because Qt ignores the request on a thread that
        // is not running yet.
        QThread::currentThread()->requestInterruption();
        result.store(manager->AddHttpDownTask(address, dir, nullptr));
    }));
    thread->start();
    ASSERT_TRUE(qtWaitUntil([&] { return thread->isFinished(); }, 5000));
    EXPECT_EQ(result.load(), 1);
    // The flag is looked at before any traffic, so the server does not even see a HEAD.
    EXPECT_TRUE(m_server.requests().isEmpty());
}

} // namespace
