// Pictures that web replies name are downloaded on the request object's
// download thread: other replies are read while a picture host stalls, a late
// picture is still stored and announced (in the order of the object's
// replies), and destroying the object aborts a stalled picture at once and
// announces nothing afterwards.

#include "DataIntActGlobalSignal.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>

using testsupport::HttpRequestRecord;
using testsupport::HttpResponse;
using webtest::WebApiFixture;

namespace {

class WebPicturesThreadedTest : public WebApiFixture
{
protected:
    void SetUp() override
    {
        WebApiFixture::SetUp();
        m_signals->watch(DataIntActGlobalSignal::instance());
    }

    // A request object of a kind whose replies the web API server answers
    // with `reply`.
    std::unique_ptr<HttpReqAndRes> requestAnswered(HTTPREQUEST_TYPE kind, const QByteArray& reply)
    {
        auto request = std::make_unique<HttpReqAndRes>();
        request->SetReqUrl(kind);
        m_https.setResponse(request->requestUrl().path().toUtf8(),
                            HttpResponse::withStatus(200, reply));
        return request;
    }

    static QByteArray anchorPictureReply(qint64 userId, const char* picture)
    {
        return QStringLiteral(R"({"resultcode":200,"result":{"userid":%1,"img":"%2"}})")
            .arg(userId)
            .arg(QLatin1String(picture))
            .toUtf8();
    }

    void post(HttpReqAndRes& request, const QByteArray& form)
    {
        request.SetPostData(form);
        request.PostRequest();
    }

    int gets(const QByteArray& path) const { return m_http.getCount(path); }

    void stall(const QByteArray& path) { m_http.setResponse(path, HttpResponse::stalledFile()); }

    QStringList seen() const { return m_signals->signalsSeen(); }
};

TEST_F(WebPicturesThreadedTest, OtherRepliesAreReadWhileAPictureStalls)
{
    stall("/a/stalled.png");
    auto pictures = requestAnswered(HTTP_GET_ANCHOR_PICS, anchorPictureReply(7, "a/stalled.png"));
    post(*pictures, "userid=7");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return gets("/a/stalled.png") == 1; }, 10000));

    m_target->currentAnchorId = 42;
    auto level = requestAnswered(HTTP_GET_ANCHOR_LEVEL,
                                 R"({"resultcode":200,"result":{"userid":42,"level":12}})");
    post(*level, "userid=42");
    // Replies of all objects are read one at a time: a reply whose reading
    // waited for its picture held every other object's reply up.
    EXPECT_TRUE(testsupport::qtWaitUntil(
        [&] { return seen().contains(QStringLiteral("UpdateAncLev_signle()")); }, 3000));
    EXPECT_EQ(m_target->anchorLevel, 12);
    EXPECT_FALSE(seen().contains(QStringLiteral("UpdateAncPics_signle(7)")));
}

TEST_F(WebPicturesThreadedTest, DestroyingTheObjectAbortsAStalledPictureAndAnnouncesNothing)
{
    stall("/a/stalled.png");
    auto request = requestAnswered(HTTP_GET_ANCHOR_PICS, anchorPictureReply(7, "a/stalled.png"));
    post(*request, "userid=7");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return gets("/a/stalled.png") == 1; }, 10000));

    QElapsedTimer timer;
    timer.start();
    request.reset();
    EXPECT_LT(timer.elapsed(), 2000) << "the destructor waited for the picture";
    // The object's threads are gone: nothing can announce any more.
    EXPECT_TRUE(seen().isEmpty()) << seen().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(m_target->calls().isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("./skin/image/stalled.png")));
}

TEST_F(WebPicturesThreadedTest, ALatePictureIsStoredAndAnnouncedInTheObjectsOrder)
{
    HttpResponse late = HttpResponse::file("late picture");
    late.delayMs = 500;
    m_http.setHandler("/a/late.png", [late](const HttpRequestRecord& request) {
        return request.method == "GET" ? late : HttpResponse::file(late.body);
    });
    auto request = requestAnswered(HTTP_GET_ANCHOR_PICS, anchorPictureReply(7, "a/late.png"));
    post(*request, "userid=7");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return gets("/a/late.png") == 1; }, 10000));

    // A second reply of the object, with no picture, read while the first
    // one's picture is still on its way: announced after it.
    m_https.setResponse(request->requestUrl().path().toUtf8(),
                        HttpResponse::withStatus(200, anchorPictureReply(8, "")));
    post(*request, "userid=8");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return seen().size() >= 2; }, 10000));
    EXPECT_EQ(seen(), (QStringList{"UpdateAncPics_signle(7)", "UpdateAncPics_signle(8)"}));
    EXPECT_EQ(m_target->userPictures.value(7), QStringList{"./skin/image/late.png"});
    EXPECT_EQ(webtest::readBytes(QStringLiteral("./skin/image/late.png")), late.body);
    EXPECT_FALSE(m_target->userPictures.contains(8));
}

} // namespace
