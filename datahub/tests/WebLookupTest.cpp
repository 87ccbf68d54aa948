// The server look-ups before login: the instant-messaging server's
// "address:port", then the media server's; malformed answers, failures with
// their retries and final prompt, and the singleton's thread.

#include "GlobalSignal.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QSignalSpy>

#include <thread>

namespace {

using testsupport::HttpResponse;
using webtest::WebApiFixture;

// The prompt expected when an answer arrives but holds no address and port. The prompt after
// repeated failures has another wording, so the tests can tell the two apart.
const QString kDataWarning = QStringLiteral("网络异常|网络数据异常，请尝试重新登录！");

// Fixture for the look-ups: the plain HTTP server answers "/" for the instant-messaging server and
// "/media" for the media server, while spies and a recording prompt catch the outcome.
class WebLookupTest : public WebApiFixture
{
protected:
    void SetUp() override
    {
        WebApiFixture::SetUp();
        // The failure count is kept outside the look-up object, so fresh() does not clear it.
        // Failures left by an earlier test would shift the number of retries seen here.
        datahub::web::detail::resetLookupRetryCount();
        // A good default, because an answered instant-messaging look-up is followed by a media
        // look-up even in tests that do not set a media reply.
        m_media = HttpResponse::withStatus(200, "192.168.1.2:5000");
        m_http.setResponse("/media", m_media);
        fresh();
    }

    void TearDown() override
    {
        // The plain spy pointers m_dns, m_again and m_cancel are invalid from here on.
        m_spies.clear();
        WebApiFixture::TearDown();
    }

    // A new look-up object with a recording prompt and fresh spies.
    void fresh()
    {
        m_spies.clear();
        // The old object has to go first, so that instance() makes a new one without the addresses
        // of the previous case.
        QChanelDateManger::release();
        m_lookup = QChanelDateManger::instance();
        m_shown = std::make_shared<QStringList>();
        // The object takes ownership of the prompt, so the test keeps the list it writes to
        // through a shared pointer.
        m_lookup->setWarningPrompt(std::make_unique<webtest::RecordingPrompt>(m_shown));
        m_dns = spy(QImDataGlobalSingle::instance(), SIGNAL(Signal_DnsIpForLogin()));
        m_again = spy(GlobalSignal::instance(), SIGNAL(sigLoginAgain()));
        m_cancel = spy(GlobalSignal::instance(), SIGNAL(sigLoginCancel()));
        m_http.clearRequests();
    }

    QSignalSpy* spy(QObject* object, const char* signal)
    {
        // The vector owns the spy. The returned pointer stays valid while the vector grows,
        // because the spy itself is on the heap, and ends with m_spies.clear().
        m_spies.push_back(std::make_unique<QSignalSpy>(object, signal));
        return m_spies.back().get();
    }

    int mediaLookups() const { return m_http.requests("/media").size(); }
    int mediaDone() const
    {
        // The log adds up over a test and fresh() does not empty it, so callers wait for a growing
        // total.
        return logText("loginIM.txt").count(QStringLiteral("Post_AVServerIpPost::finished"));
    }

    // Runs one instant-messaging look-up answered with reply and waits until
    // it has been handled (published, prompted, or counted as failed).
    void lookUp(const HttpResponse& reply)
    {
        m_http.setResponse("/", reply);
        // A look-up ends in a published address, a prompt or a request to log in again, and each
        // raises this sum. It is taken before the post so that a quick answer is not missed.
        const int before = m_dns->count() + static_cast<int>(m_shown->size()) + m_again->count();
        m_lookup->Post_LoginIpPost();
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] {
            return m_dns->count() + static_cast<int>(m_shown->size()) + m_again->count() > before;
        }));
    }

    HttpResponse m_media;
    QChanelDateManger* m_lookup = nullptr;
    std::shared_ptr<QStringList> m_shown;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QSignalSpy* m_dns = nullptr;
    QSignalSpy* m_again = nullptr;
    QSignalSpy* m_cancel = nullptr;
};

struct AnswerCase
{
    QByteArray reply;
    const char* address;
    quint16 port;
    bool published; // Signal_DnsIpForLogin; otherwise the data warning and cancel
};

TEST_F(WebLookupTest, InstantMessagingAnswerThenMediaLookUp)
{
    // What counts is a colon in a short answer. An empty address is still published, a third part
    // and a trailing line break are ignored, and a port that does not fit 16 bits, such as 70000,
    // becomes 0.
    const AnswerCase cases[] = {
        {"10.0.0.5:7001", "10.0.0.5", 7001, true},
        {":7001", "", 7001, true},
        {"10.0.0.5:abc", "10.0.0.5", 0, true},
        {"10.0.0.5:7001:9", "10.0.0.5", 7001, true},
        {"10.0.0.5:7001\r\n", "10.0.0.5", 7001, true},
        {"10.0.0.5:70000", "10.0.0.5", 0, true}, // no 16-bit port
        {"10.0.0.5:-1", "10.0.0.5", 0, true},
        {"10.0.0.5", "", 0, false},
        {"", "", 0, false},
        {QByteArray(5000, 'x') + ":1", "", 0, false}, // no short answer
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.reply.left(40).toStdString());
        fresh();
        lookUp(HttpResponse::withStatus(200, c.reply));
        // The media look-up is expected after an unreadable answer too, not just after a published
        // one.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return mediaLookups() == 1; }));
        EXPECT_EQ(m_lookup->m_strIMServerIp, QString::fromLatin1(c.address));
        EXPECT_EQ(m_lookup->m_nIMServerPort, c.port);
        EXPECT_EQ(m_dns->count(), c.published ? 1 : 0);
        EXPECT_EQ(*m_shown, c.published ? QStringList() : QStringList{kDataWarning});
        EXPECT_EQ(m_cancel->count(), c.published ? 0 : 1);
        EXPECT_EQ(m_again->count(), 0);
        // The request is counted before its answer has been read, so the port from the default
        // media reply is waited for.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_lookup->m_nAVServerPort == 5000; }));
        EXPECT_EQ(m_lookup->m_strAVServerIp, "192.168.1.2");
    }
    const auto requests = m_http.requests("/");
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first().method, QByteArray("GET"));
    EXPECT_TRUE(requests.first().body.isEmpty());
}

struct MediaCase
{
    HttpResponse reply;
    const char* address;
    int port;
};

TEST_F(WebLookupTest, MediaAnswers)
{
    const MediaCase cases[] = {
        {HttpResponse::withStatus(200, "192.168.1.9:6000"), "192.168.1.9", 6000},
        {HttpResponse::withStatus(200, "no colon"), "192.168.1.9", 6000}, // unchanged
        {HttpResponse::withStatus(200, "192.168.1.10:x:y"), "192.168.1.10", 0},
        {HttpResponse::withStatus(200, "192.168.1.11:7000"), "192.168.1.11", 7000},
        {HttpResponse::withStatus(404, "1.2.3.4:5"), "", 0}, // emptied
    };
    int done = 0;
    for (const MediaCase& c : cases) {
        SCOPED_TRACE(c.address);
        m_http.setResponse("/media", c.reply);
        m_lookup->Post_AVServerIpPost();
        ++done;
        // The nth row waits for the nth finished line. A malformed answer changes no field, so the
        // fields could not show that it was handled.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return mediaDone() == done; }));
        EXPECT_EQ(m_lookup->m_strAVServerIp, QString::fromLatin1(c.address));
        EXPECT_EQ(m_lookup->m_nAVServerPort, c.port);
    }
    const QString log = logText("loginIM.txt");
    EXPECT_EQ(log.count(QStringLiteral("avServerErro::test111")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("QChanelDateManger::avServerErro:")));
    EXPECT_TRUE(log.contains(QStringLiteral("错误码:203, 错误信息:")));
    EXPECT_TRUE(*m_shown == QStringList());
}

TEST_F(WebLookupTest, FourRetriesThenTheFinalPrompt)
{
    // Failures 1 to 4 each ask for a new login; the fifth shows the prompt and cancels instead.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        lookUp(HttpResponse::withStatus(500));
    }
    EXPECT_EQ(m_again->count(), 4);
    EXPECT_EQ(m_cancel->count(), 1);
    ASSERT_EQ(m_shown->size(), 1);
    EXPECT_TRUE(m_shown->first().startsWith(
        QStringLiteral("网络异常|网络异常，请检查网络后重新登录！\n错误码:401, 错误信息: ")));
    // The count starts again after the final prompt, so the next login attempt is not refused its
    // retries.
    EXPECT_EQ(datahub::web::detail::lookupRetryCount(), 0);
    const QString log = logText("loginIM.txt");
    for (int count = 1; count <= 4; ++count) {
        EXPECT_TRUE(log.contains(
            QStringLiteral("loginErro:: 网络异常，重连第%1次, 错误码:401, 错误信息:").arg(count)))
            << count;
    }
    EXPECT_FALSE(log.contains(QStringLiteral("重连第5次")));
    EXPECT_EQ(mediaLookups(), 0);
    EXPECT_EQ(m_dns->count(), 0);
}

TEST_F(WebLookupTest, ASuccessDoesNotResetTheFailureCount)
{
    lookUp(HttpResponse::withStatus(500));
    lookUp(HttpResponse::withStatus(500));
    // Two failures before this success and two after it make four. If the success reset the count,
    // the last failure below would be the third and ask for another login instead of prompting.
    lookUp(HttpResponse::withStatus(200, "10.0.0.5:7001"));
    lookUp(HttpResponse::withStatus(500));
    lookUp(HttpResponse::withStatus(500));
    EXPECT_EQ(m_again->count(), 4);
    EXPECT_TRUE(m_shown->isEmpty());
    lookUp(HttpResponse::withStatus(500));
    EXPECT_EQ(m_again->count(), 4);
    EXPECT_EQ(m_shown->size(), 1);
    EXPECT_EQ(m_cancel->count(), 1);
}

TEST_F(WebLookupTest, ALoginSideThatRetriesAtOnceEndsAtTheFinalPrompt)
{
    m_http.setResponse("/", HttpResponse::withStatus(503));
    // The login side is played by posting again on each signal. With m_lookup as the context
    // object, Qt drops the connection when that object is destroyed.
    QObject::connect(GlobalSignal::instance(), &GlobalSignal::sigLoginAgain, m_lookup,
                     [this] { m_lookup->Post_LoginIpPost(); });
    m_lookup->Post_LoginIpPost();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_cancel->count() == 1; }));
    // The first look-up and four retries; the cancel must not start a sixth.
    EXPECT_EQ(m_http.requests("/").size(), 5);
    EXPECT_EQ(m_again->count(), 4);
    EXPECT_EQ(m_shown->size(), 1);
}

TEST_F(WebLookupTest, ConnectionFailureCountsAsAFailedLookUp)
{
    webtest::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    // Starting from the current values keeps the other settings of the fixture; just the look-up
    // port is changed.
    WebApiSettings::Values values = WebApiSettings::current();
    values.lookupPort = refusing.port();
    WebApiSettings::apply(values);
    m_lookup->Post_LoginIpPost();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_again->count() == 1; }));
    EXPECT_TRUE(logText("loginIM.txt").contains(QStringLiteral("重连第1次, 错误码:1, ")));
}

TEST_F(WebLookupTest, TracesEveryStepInTheLookUpLog)
{
    lookUp(HttpResponse::withStatus(200, "10.0.0.5:7001"));
    // lookUp() returns once the first answer is handled, and the last media steps are logged after
    // that.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return mediaDone() == 1; }));
    const QString log = logText("loginIM.txt");
    for (const char* step :
         {"Post_LoginIpPost::test111", "Post_LoginIpPost::test222", "Slot_httpReadyRead::test111",
          "Slot_httpReadyRead::test222", "Post_AVServerIpPost::test111",
          "Post_AVServerIpPost::test222", "Slot_AVServerReadyRead::test111",
          "Slot_AVServerReadyRead::test222"}) {
        EXPECT_TRUE(log.contains(QString::fromLatin1(step))) << step;
    }
}

} // namespace
