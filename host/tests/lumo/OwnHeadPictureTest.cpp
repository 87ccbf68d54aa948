// The signed-in user's own head picture, which the program places in the
// user manager for the room's cards and tool bar: stock numbers as their
// pictures, other ids downloaded from the picture host, each placement
// announced once, and a later id winning over a download still under way.

#include "OwnHeadPicture.h"

#include "BackgroundDownload.h"
#include "GlobalSignal.h"
#include "LumoSession.h"
#include "QUserManger.h"
#include "WebApiSettings.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/PngBytes.h"
#include "testsupport/qt/QtWait.h"

#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The picture host lives on this thread: wait with its events running.
bool downloadsEnded()
{
    // Each check passes a wait of zero, so control returns to qtWaitUntil, which runs the host's
    // events between checks; a blocking wait would hold up the very server that must answer.
    return testsupport::qtWaitUntil([] { return commonutil::waitForBackgroundDownloads(0); });
}

int getsOf(const testsupport::HttpTestServer& server, const QByteArray& path)
{
    int gets = 0;
    for (const testsupport::HttpRequestRecord& request : server.requests(path)) {
        // Other request methods for the same path are left out of the count.
        gets += request.method == "GET" ? 1 : 0;
    }
    return gets;
}

QImage ownHead()
{
    // Comparing two QImages also takes their formats into account, so both sides of a comparison
    // are brought to RGB32 first.
    return QUserManger::instance()->signedInProfile().m_headPixmap.toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Members are built in the order they are declared: the directory exists before it becomes the
// current one, and the spy listens before m_head can place anything. Downloaded pictures land
// under the relative path skin/image, hence the temporary current directory.
class OwnHeadPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_imageHost.start());
        WebApiSettings::Values values = WebApiSettings::current();
        // The port is known once the server has started, so start() has to come first.
        values.imageHost = QStringLiteral("127.0.0.1:%1").arg(m_imageHost.serverPort());
        values.imageScheme = WebApiSettings::Scheme::Http;
        WebApiSettings::apply(values);
        QUserManger::instance()->setSignedInHeadPixmap(QPixmap());
    }

    void TearDown() override
    {
        // A download still running would outlast its settings, the server and the directory, so it
        // has to end before these go.
        EXPECT_TRUE(downloadsEnded());
        WebApiSettings::resetToDefaults();
        QUserManger::instance()->setSignedInHeadPixmap(QPixmap());
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_inDir{m_dir.path()};
    testsupport::HttpTestServer m_imageHost;
    QSignalSpy m_announced{GlobalSignal::instance(), &GlobalSignal::Signal_UpdateHeadPixmapForShow};
    lumo::OwnHeadPicture m_head;
};

TEST_F(OwnHeadPictureTest, AHeadPictureNumberIsPlacedAsItsStockPicture)
{
    // Short ids that are no number count as 0, even the ten characters of "head/x.png"; the
    // uploaded id of the next tests has 19.
    const struct
    {
        const char* id;
        int number;
    } cases[] = {{"5", 5}, {"0", 0}, {"", 0}, {"head/x.png", 0}, {"123456789", 123456789}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        m_announced.clear();
        m_head.show(QString::fromUtf8(c.id));
        // No events run between show() and this check, so a stock picture has to be placed and
        // announced within the call.
        EXPECT_EQ(m_announced.count(), 1);
        EXPECT_EQ(ownHead(),
                  lumo::LumoSession::systemHeadPicture(c.number).toImage().convertToFormat(
                      QImage::Format_RGB32));
    }
    EXPECT_TRUE(m_imageHost.requests().isEmpty()) << "a number downloads nothing";
}

TEST_F(OwnHeadPictureTest, AnUploadedPictureIsDownloadedThenPlaced)
{
    m_imageHost.setResponse(
        "/head/10005-erin.png",
        testsupport::HttpResponse::file(testsupport::pngBytes({64, 64}, Qt::darkCyan)));
    m_head.show(QStringLiteral("head/10005-erin.png"));

    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_announced.count() == 1; }));
    EXPECT_EQ(ownHead().size(), QSize(64, 64));
    EXPECT_EQ(ownHead().pixelColor(10, 10), QColor(Qt::darkCyan));
    // The file is named after the last part of the id.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("skin/image/10005-erin.png")));
    EXPECT_EQ(getsOf(m_imageHost, "/head/10005-erin.png"), 1);
}

TEST_F(OwnHeadPictureTest, AFailedDownloadPlacesNothing)
{
    m_imageHost.setResponse("/head/10005-erin.png", testsupport::HttpResponse::withStatus(404));
    // Starting from a real picture shows that a failure neither replaces nor clears it.
    QUserManger::instance()->setSignedInHeadPixmap(lumo::LumoSession::systemHeadPicture(2));
    m_head.show(QStringLiteral("head/10005-erin.png"));

    ASSERT_TRUE(downloadsEnded());
    // A result may still be queued for this thread when the download ends; without this the count
    // of 0 would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_announced.count(), 0);
    EXPECT_EQ(ownHead(), lumo::LumoSession::systemHeadPicture(2).toImage().convertToFormat(
                             QImage::Format_RGB32))
        << "the picture held stays";
}

TEST_F(OwnHeadPictureTest, ALaterIdWinsOverADownloadStillUnderWay)
{
    testsupport::HttpResponse slow =
        testsupport::HttpResponse::file(testsupport::pngBytes({64, 64}, Qt::red));
    // The delay keeps the first download open while the second id is shown.
    slow.delayMs = 300;
    m_imageHost.setResponse("/head/10005-erin.png", slow);
    m_head.show(QStringLiteral("head/10005-erin.png"));
    m_head.show(QStringLiteral("7"));
    ASSERT_EQ(m_announced.count(), 1);

    ASSERT_TRUE(downloadsEnded());
    QCoreApplication::processEvents();
    // The file proves that the download succeeded, so its picture was dropped for being late and
    // not for having failed.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("skin/image/10005-erin.png")));
    EXPECT_EQ(m_announced.count(), 1) << "the late download is not placed";
    EXPECT_EQ(ownHead(), lumo::LumoSession::systemHeadPicture(7).toImage().convertToFormat(
                             QImage::Format_RGB32));
}

} // namespace
