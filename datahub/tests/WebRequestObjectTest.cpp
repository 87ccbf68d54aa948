// The web request object itself: form bodies, network and HTTP errors and
// their log lines, redirections, time-outs, posts from other threads, and the
// order in which replies are read.

#include "QChanelDateManger.h"
#include "WebSession.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/ThreadRuns.h"
#include "HttpReqAndResTestAccess.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QSignalSpy>

#include <thread>

namespace {

using testsupport::HttpResponse;
using webtest::WebApiFixture;

const QByteArray kUserInfoPath = "/Showpc/getUserInfo";
const QByteArray kHistoryPath = "/Channelpc/history";

// Builds the error line exactly as it stands in the log: ContentGoneError gives
// "ShowDataManager::ReportHostInfoFun:ContentGoneError." The closing dot belongs to the match, so
// a name cannot match a longer one that merely begins with it.
QString errorLine(const char* name)
{
    return QStringLiteral("ShowDataManager::ReportHostInfoFun:%1.").arg(QString::fromLatin1(name));
}

// ---- Form bodies --------------------------------------------------------------------

struct SessionBodyCase
{
    // 64 bits wide, because one case uses 5000000001, which does not fit in 32 bits.
    qint64 userId;
    // UTF-8 bytes, decoded with fromUtf8 before login, so that a token outside ASCII can be tested
    // too.
    const char* token;
    QByteArray data;
    QByteArray body;
};

// The posted data is appended byte for byte behind the session fields: "uid=5" gains no closing
// "&" and "x=1&" keeps its own. Empty data leaves the session fields alone as the body.
TEST_F(WebApiFixture, SessionFieldsComeFirstWithTheTokenEncoded)
{
    // In the third case "+", "/", "=", "&" and the space become %2B, %2F, %3D, %26 and %20, so no
    // character of the token can end its field early. In the last case each of the two characters
    // becomes three encoded UTF-8 bytes.
    const SessionBodyCase cases[] = {
        {0, "", "", "token_userid=0&token=&device=6&version=1&"},
        {12, "abc", "uid=5", "token_userid=12&token=abc&device=6&version=1&uid=5"},
        {5000000001LL, "a+b/c=d&e f", "x=1&",
         "token_userid=5000000001&token=a%2Bb%2Fc%3Dd%26e%20f&device=6&version=1&x=1&"},
        {-1, "令牌", "", "token_userid=-1&token=%E4%BB%A4%E7%89%8C&device=6&version=1&"},
    };
    HttpReqAndResManager manager;
    for (const SessionBodyCase& c : cases) {
        // The login is changed before SetPostData and PostRequest, so both calls run under this
        // case's session.
        WebSession::setLogin(c.userId, QString::fromUtf8(c.token));
        manager.m_reqEditUserInfo.SetPostData(c.data);
        manager.m_reqEditUserInfo.PostRequest();
        ASSERT_TRUE(waitForRequests("/Showpc/edituserinfo", 1));
        EXPECT_EQ(requestsTo("/Showpc/edituserinfo").first().body, c.body);
        // Without this, the next round's wait would be met by the old request and first() would
        // return the previous case's body.
        m_https.clearRequests();
    }
}

// The update body carries the account twice, as token_userid and UserID, and has no device or
// version field. In its token "@", the space and "!" go out as %40, %20 and %21.
TEST_F(WebApiFixture, UpdateAccountFieldsReplaceTheSessionFields)
{
    HttpReqAndResManager manager;
    manager.m_reqUpdateInfo.SetPostDataForUpdate("tag=0&");
    manager.m_reqUpdateInfo.PostRequest();
    ASSERT_TRUE(waitForRequests("/Vms/v_http", 1));
    EXPECT_EQ(requestsTo("/Vms/v_http").first().body,
              "token_userid=upd-42&UserID=upd-42&token=Upd%40te%20Secret%21&tag=0&");
}

TEST_F(WebApiFixture, ASecondPostWithoutNewBodySendsTheSameBody)
{
    HttpReqAndResManager manager;
    manager.m_reqReport.SetPostData("channelid=1");
    manager.m_reqReport.PostRequest();
    manager.m_reqReport.PostRequest();
    ASSERT_TRUE(waitForRequests("/ChannelReport/report", 2));
    const auto requests = requestsTo("/ChannelReport/report");
    EXPECT_EQ(requests[0].body, requests[1].body);
    // Equality of the two bodies alone would also hold if both were empty or wrong, so one is
    // compared with the full text. It also shows that the session fields are not put in front a
    // second time.
    EXPECT_EQ(requests[0].body, sessionFields() + "channelid=1");
}

// ---- Errors ----------------------------------------------------------------------------

struct HttpErrorCase
{
    // The names for 500 and 503 end in a space that is part of the logged text, just before the
    // dot. Trimming it would make the wait for that line fail.
    int status;
    const char* name; // in the upload-error line
};

// Each error reply carries a body that would be valid with status 200, so a reply left unread is
// due to its status and not to its content.
TEST_F(WebApiFixture, HttpErrorsAreLoggedAndNeverRead)
{
    const HttpErrorCase cases[] = {
        {404, "ContentNotFoundError"},     {401, "AuthenticationRequiredError"},
        {403, "ContentAccessDenied"},      {405, "ContentOperationNotPermittedError"},
        {409, "ContentConflictError"},     {410, "ContentGoneError"},
        {500, "InternalServerError "},     {501, "OperationNotImplementedError"},
        {503, "ServiceUnavailableError "}, {302, "default"}, // a redirection is not followed
    };
    QChanelDateManger* channels = QChanelDateManger::instance();
    // With one entry already in the list, a handler that cleared it on error would show up as size
    // 0. An empty list would look the same either way.
    channels->m_recordList.append(CHANNEL_INFO());
    HttpReqAndRes& request = channels->m_pHttpManager->m_reqRecordList;
    QSignalSpy reads(&request, &QThread::started);
    // The redirect target answers with success, so following the 302 would leave a request here
    // and no "default" error line.
    m_https.setResponse("/elsewhere", HttpResponse::withStatus(200, R"({"resultcode":200})"));
    const QByteArray validReply = R"({"resultcode":200,"action":2,"result":[{"roomiD":"1"}]})";
    for (const HttpErrorCase& c : cases) {
        SCOPED_TRACE(c.status);
        HttpResponse response = HttpResponse::withStatus(c.status, validReply);
        if (c.status == 302) {
            response.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
        }
        m_https.setResponse(kHistoryPath, response);
        channels->Post_ChnRecord(kUserId, 0, 2);
        // The log grows over the whole loop. Testing with contains is enough because each case has
        // a different name, so an earlier line cannot satisfy a later wait.
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] { return logText("httpUploadError.txt").contains(errorLine(c.name)); }));
    }
    EXPECT_EQ(reads.count(), 0);
    EXPECT_EQ(channels->m_recordList.size(), 1);
    EXPECT_TRUE(requestsTo("/elsewhere").isEmpty());
}

TEST_F(WebApiFixture, RefusedConnectionIsLogged)
{
    webtest::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    // The settings are copied, changed in one field and applied as a whole, which leaves the
    // fixture's other values as they were.
    WebApiSettings::Values values = WebApiSettings::current();
    values.webApiHost = QStringLiteral("127.0.0.1:%1").arg(refusing.port());
    WebApiSettings::apply(values);

    HttpReqAndResManager manager;
    manager.m_reqReport.SetPostData("x=1");
    manager.m_reqReport.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return logText("httpUploadError.txt").contains(errorLine("ConnectionRefusedError"));
    }));
}

// The status is 200 and the body stops early, so the error has to come from the 200 ms limit. It
// is logged as a cancelled operation, not under a time-out name of its own.
TEST_F(WebApiFixture, StalledReplyFailsAfterTheReplyTimeout)
{
    WebApiSettings::Values values = WebApiSettings::current();
    values.replyTimeoutMs = 200;
    WebApiSettings::apply(values);
    HttpResponse stalled = HttpResponse::withStatus(200, QByteArray(100, 'x'));
    stalled.cutAfter = 10;
    stalled.stall = true;
    m_https.setResponse("/ChannelReport/report", stalled);

    HttpReqAndResManager manager;
    QSignalSpy reads(&manager.m_reqReport, &QThread::started);
    manager.m_reqReport.SetPostData("x=1");
    manager.m_reqReport.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return logText("httpUploadError.txt").contains(errorLine("OperationCanceledError"));
    }));
    EXPECT_EQ(reads.count(), 0);
}

TEST_F(WebApiFixture, AnOversizedReplyIsCutOffAndNotRead)
{
    WebApiSettings::Values values = WebApiSettings::current();
    values.maxReplyBytes = 4096;
    WebApiSettings::apply(values);
    QByteArray huge = R"({"resultcode":200,"action":2,"result":[)";
    // Each entry adds 15 bytes to the 39 of the opening text, so the loop stops at 65544 bytes.
    // The last entry, without a comma, closes the JSON at 65560, far above the limit of 4096.
    while (huge.size() < 64 * 1024) {
        huge += R"({"roomiD":"1"},)";
    }
    huge += R"({"roomiD":"2"}]})";
    // Whole at once, and cut short after the limit with the rest never coming.
    HttpResponse whole = HttpResponse::withStatus(200, huge);
    HttpResponse stalled = whole;
    // 8000 lies between the limit of 4096 and the full size, so the limit has already been passed
    // when the data stops.
    stalled.cutAfter = 8000;
    stalled.stall = true;
    QChanelDateManger* channels = QChanelDateManger::instance();
    QSignalSpy reads(&channels->m_pHttpManager->m_reqRecordList, &QThread::started);
    int expectedLines = 0;
    for (const HttpResponse& response : {whole, stalled}) {
        m_https.setResponse(kHistoryPath, response);
        channels->Post_ChnRecord(kUserId, 0, 2);
        ++expectedLines;
        // Both replies log the same text, so the lines are counted: 1 after the first round, 2
        // after the second. A contains test would pass at once in the second round.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] {
            return logText("httpUploadError.txt").count(errorLine("OperationCanceledError")) ==
                   expectedLines;
        })) << logText("httpUploadError.txt").toStdString();
    }
    EXPECT_EQ(reads.count(), 0);
    EXPECT_TRUE(channels->m_recordList.isEmpty());
}

TEST_F(WebApiFixture, ErrorsOfRawPostsAreNotLogged)
{
    m_https.setResponse("/Indexroom/seekchannel", HttpResponse::withStatus(404));
    HttpReqAndResManager manager;
    manager.m_reqSearchChannel.PostChlRequest("keyes=YQ==&");
    // This shows that the service got the request, not that the client has handled the 404 yet.
    ASSERT_TRUE(waitForRequests("/Indexroom/seekchannel", 1));
    // A post that logs, sent afterwards on the same server, shows that the
    // first one has been handled by the time its own line appears.
    m_https.setResponse("/ChannelReport/report", HttpResponse::withStatus(404));
    manager.m_reqReport.SetPostData("x=1");
    manager.m_reqReport.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return logText("httpUploadError.txt").contains(errorLine("ContentNotFoundError"));
    }));
    // Both posts end in a 404, so a logged raw post would make this count 2.
    EXPECT_EQ(logText("httpUploadError.txt").count(errorLine("ContentNotFoundError")), 1);
}

TEST_F(WebApiFixture, ARequestWithoutKindFailsWithoutReachingTheService)
{
    HttpReqAndResManager manager;
    // An empty URL has no scheme, which Qt's network access reports as ProtocolUnknownError
    // without opening a connection.
    EXPECT_TRUE(manager.m_reqClearHistory.requestUrl().isEmpty());
    QChanelDateManger::instance()->Post_clearHisList(QStringLiteral("userid=1"));
    manager.m_reqClearHistory.SetPostData("userid=1");
    manager.m_reqClearHistory.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return logText("httpUploadError.txt").contains(errorLine("ProtocolUnknownError"));
    }));
    // One line is expected for the two calls above taken together.
    EXPECT_EQ(logText("httpUploadError.txt").count(errorLine("ProtocolUnknownError")), 1);
    EXPECT_TRUE(m_https.requests().isEmpty());
    EXPECT_TRUE(m_http.requests().isEmpty());
}

TEST_F(WebApiFixture, UploadProgressIsLogged)
{
    m_https.setResponse("/ChannelReport/report", HttpResponse::withStatus(200, "{}"));
    HttpReqAndResManager manager;
    const QByteArray data(1000, 'a');
    manager.m_reqReport.SetPostData("x=" + data);
    manager.m_reqReport.PostRequest();
    // The total is the session fields, 2 bytes for "x=" and 1000 for the data. With 40 bytes of
    // session fields it would be 1042.
    const qint64 size = sessionFields().size() + 2 + data.size();
    // One arg call fills both places marked %1, so the line matches just the report in which
    // everything has been sent: "sended:1042,total:1042." for a body of 1042 bytes.
    const QString line =
        QStringLiteral("ShowDataManager::ReportHostInfoFun:sended:%1,total:%1.").arg(size);
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return logText("httpUploadError.txt").contains(line); }));
}

// ---- Threads and order ----------------------------------------------------------------

// Holds the first reading thread inside the store until released, and keeps
// the order of the user ids stored.
class GatedTarget : public webtest::RecordingReplyTarget
{
public:
    void storeUserTempInfo(const USER_TEMPINFO& info) override
    {
        // fetchAndAddOrdered returns the value before the addition, so exactly one caller sees 0
        // and waits at the gate, while later callers pass. Counting comes before waiting, which
        // lets entered() turn true while the thread is held.
        if (m_entered.fetchAndAddOrdered(1) == 0) {
            m_gate.acquire();
        }
        RecordingReplyTarget::storeUserTempInfo(info);
        // The id is added after the base class has stored the info, so a test that sees n ids here
        // knows that n stores are complete.
        QMutexLocker locker(&m_orderMutex);
        m_order.append(info.userID);
    }
    // Stays true after the release: it tells that a reader has arrived, not that one is still
    // held.
    bool entered() const { return m_entered.loadAcquire() > 0; }
    // May be called before any reader arrives, since the semaphore keeps the permit. One call is
    // enough because a single reader acquires it.
    void release() { m_gate.release(); }
    QList<qint64> order() const
    {
        QMutexLocker locker(&m_orderMutex);
        return m_order;
    }

private:
    QAtomicInt m_entered;
    QSemaphore m_gate;
    mutable QMutex m_orderMutex;
    QList<qint64> m_order;
};

class WebReadOrderTest : public WebApiFixture
{
protected:
    void SetUp() override
    {
        WebApiFixture::SetUp();
        // Set after the base SetUp, so nothing done there can replace the gated target.
        HttpReqAndRes::setReplyTarget(m_gated);
        // The ids number the requests in the order they are served, whatever userid was posted.
        // The first reply is {"result":{"userID":1}}, so the stored ids show the reading order
        // directly.
        m_https.setHandler(kUserInfoPath, [this](const testsupport::HttpRequestRecord&) {
            return HttpResponse::withStatus(200, QByteArray(R"({"result":{"userID":)") +
                                                     QByteArray::number(++m_served) + "}}");
        });
    }

    std::shared_ptr<GatedTarget> m_gated = std::make_shared<GatedTarget>();
    int m_served = 0;
};

TEST_F(WebReadOrderTest, RepliesOfOneObjectAreReadInOrderAndNoneIsDropped)
{
    HttpReqAndResManager manager;
    HttpReqAndRes& request = manager.m_reqUserInfo;
    // Created before the first post, so that the first run of the reading thread is not missed.
    testsupport::ThreadRuns runs(request);
    request.SetPostData("userid=1");
    request.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_gated->entered(); }));

    // Two more replies arrive while the first is being read.
    request.PostRequest();
    // Waiting for each reply before the next post fixes the order of arrival. The reply being read
    // is no longer counted as pending, hence 1 here and 2 after the third post.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return HttpReqAndResTestAccess::pendingReplyCount(request) == 1; }));
    request.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return HttpReqAndResTestAccess::pendingReplyCount(request) == 2; }));

    m_gated->release();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_gated->order().size() == 3; }));
    EXPECT_EQ(m_gated->order(), (QList<qint64>{1, 2, 3}));
    // The run has to be over before the next post. Otherwise the fourth reply could be picked up
    // by the same run and would not show that the thread starts again.
    ASSERT_TRUE(runs.waitFor(1));
    EXPECT_EQ(HttpReqAndResTestAccess::pendingReplyCount(request), 0);

    // A later reply starts the reading thread again.
    request.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_gated->order().size() == 4; }));
    EXPECT_EQ(m_gated->order().last(), 4);
}

// The gate holds just the first reader, so the second object's thread would pass it freely. If
// reads of different objects could overlap, the second would be stored first and the order would
// be 2, 1.
TEST_F(WebReadOrderTest, RepliesOfDifferentObjectsAreReadOneAtATime)
{
    HttpReqAndResManager first;
    HttpReqAndResManager second;
    QSignalSpy secondStarted(&second.m_reqUserInfo, &QThread::started);
    first.m_reqUserInfo.SetPostData("userid=1");
    first.m_reqUserInfo.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_gated->entered(); }));

    second.m_reqUserInfo.SetPostData("userid=2");
    second.m_reqUserInfo.PostRequest();
    // The signal is emitted before run() begins, so it shows that the second thread is under way,
    // not that it has reached the store.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return secondStarted.count() == 1; }));

    m_gated->release();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_gated->order().size() == 2; }));
    EXPECT_EQ(m_gated->order(), (QList<qint64>{1, 2}));
}

TEST_F(WebReadOrderTest, APostFromAnotherThreadIsSentByTheOwningThread)
{
    m_gated->release(); // nothing to hold here
    HttpReqAndResManager manager;
    std::thread poster([&] {
        manager.m_reqUserInfo.SetPostData("userid=77");
        manager.m_reqUserInfo.PostRequest();
        manager.m_reqSearchChannel.PostChlRequest("keyes=eA==");
    });
    // While join blocks, this thread handles no events, so the posts must return without waiting
    // for it. Sending is left to the waits below.
    poster.join();
    ASSERT_TRUE(waitForRequests(kUserInfoPath, 1));
    ASSERT_TRUE(waitForRequests("/Indexroom/seekchannel", 1));
    EXPECT_EQ(requestsTo(kUserInfoPath).first().body, sessionFields() + "userid=77");
    // A raw post carries its argument as the whole body, without the session fields seen in the
    // line above.
    EXPECT_EQ(requestsTo("/Indexroom/seekchannel").first().body, QByteArray("keyes=eA=="));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_gated->order().size() == 1; }));
}

TEST_F(WebReadOrderTest, DestroyingOneManagerLeavesAnotherManagersReadingIntact)
{
    auto doomed = std::make_unique<HttpReqAndResManager>();
    HttpReqAndResManager survivor;
    survivor.m_reqUserInfo.SetPostData("userid=1");
    survivor.m_reqUserInfo.PostRequest();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_gated->entered(); }));
    // Destroyed while the survivor's read is held inside the store. Releasing the gate first could
    // let that read finish early, and the test would then prove nothing.
    doomed.reset();
    m_gated->release();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_gated->order().size() == 1; }));
    EXPECT_EQ(m_gated->order(), QList<qint64>{1});
}

} // namespace
