// Downloads in the background: the caller does not wait, the result comes
// back on the context's thread, a context that is gone gets nothing, and
// failures are reported.

#include "BackgroundDownload.h"

#include "testsupport/TempDir.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::HttpResponse;
using testsupport::qtWaitUntil;

// Each test gets its own server and temporary folder. The contexts are created on the test's own
// thread, so a result can arrive only while that thread handles events.
class BackgroundDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()); }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so no download still needs the server
        // or the folder when they go. Polling with 0 leaves the waiting to qtWaitUntil.
        ASSERT_TRUE(qtWaitUntil([] { return commonutil::waitForBackgroundDownloads(0); }));
        QCoreApplication::sendPostedEvents();
    }
    QString folder() const { return QString::fromStdString(m_dir.path().string()); }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(m_server.serverPort())
            .arg(QLatin1String(path));
    }

    testsupport::HttpTestServer m_server;
    testsupport::TempDir m_dir;
};

TEST_F(BackgroundDownloadTest, TheResultComesBackOnTheContextsThreadWithoutWaiting)
{
    HttpResponse slow = HttpResponse::file("picture bytes");
    // Holds the answer back, so a call that waited for the download would be noticeable.
    slow.delayMs = 200;
    m_server.setResponse("/pics/one.png", slow);
    QObject context;
    // -1 means "nothing delivered yet"; the results expected here are 0 and 1.
    int result = -1;
    QThread* deliveredOn = nullptr;
    commonutil::downloadInBackground(url("/pics/one.png"), folder(), &context,
                                     [&](int value) {
                                         result = value;
                                         deliveredOn = QThread::currentThread();
                                     });
    EXPECT_EQ(result, -1); // the call returned at once
    ASSERT_TRUE(qtWaitUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    QFile file(folder() + QStringLiteral("/one.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("picture bytes"));
}

TEST_F(BackgroundDownloadTest, AContextThatIsGoneGetsNoResult)
{
    HttpResponse slow = HttpResponse::file("late");
    slow.delayMs = 200;
    m_server.setResponse("/late.png", slow);
    auto context = std::make_unique<QObject>();
    bool called = false;
    commonutil::downloadInBackground(url("/late.png"), folder(), context.get(),
                                     [&](int) { called = true; });
    // The context goes while the server is still holding back its answer.
    context.reset();
    // Without this wait the final check would pass merely because the download had not ended.
    ASSERT_TRUE(qtWaitUntil([] { return commonutil::waitForBackgroundDownloads(0); }));
    // Gives a wrongly queued result its chance to run before the check.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(BackgroundDownloadTest, FailuresAreReported)
{
    m_server.setResponse("/missing.png", HttpResponse::withStatus(404));
    struct Case
    {
        const char* what;
        QString address;
    };
    // Only the first address leads to the test server; the other two must fail without it.
    const Case cases[] = {{"not found", url("/missing.png")},
                          {"not http", QStringLiteral("ftp://127.0.0.1/x.png")},
                          {"empty", QString()}};
    for (const Case& c : cases) {
        // A fresh context and result for each case keep one case's outcome from satisfying the
        // next one's wait.
        QObject context;
        int result = -1;
        commonutil::downloadInBackground(c.address, folder(), &context,
                                         [&](int value) { result = value; });
        ASSERT_TRUE(qtWaitUntil([&] { return result != -1; })) << c.what;
        EXPECT_EQ(result, 1) << c.what;
    }
}

} // namespace
