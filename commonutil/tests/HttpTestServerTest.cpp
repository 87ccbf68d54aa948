// The loopback HTTP test server that download and web API tests share: what
// it records, and how it answers heads, ranges, posts and unknown paths.

#include "testsupport/qt/HttpTestServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::HttpResponse;
using testsupport::HttpTestServer;

struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
    qint64 contentLength = -1;
};

Answer send(QNetworkAccessManager& access, const QByteArray& method, QNetworkRequest request,
            const QByteArray& body = {})
{
    std::unique_ptr<QNetworkReply> reply(
        access.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.contentRange = reply->rawHeader("Content-Range");
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    answer.contentLength = length.isValid() ? length.toLongLong() : -1;
    return answer;
}

class HttpTestServerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()); }

    HttpTestServer m_server;
    QNetworkAccessManager m_access;
};

TEST_F(HttpTestServerTest, RecordsMethodPathHeadersAndBody)
{
    m_server.setResponse("/form", HttpResponse::withStatus(200, "{\"resultcode\":200}"));
    QNetworkRequest request(m_server.url(QStringLiteral("/form?a=1")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const Answer answer = send(m_access, "POST", request, "token_userid=7&device=6");

    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, QByteArray("{\"resultcode\":200}"));
    const auto requests = m_server.requests("/form");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().method, QByteArray("POST"));
    EXPECT_EQ(requests.first().target, QByteArray("/form?a=1"));
    EXPECT_EQ(requests.first().header("content-type"),
              QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(requests.first().body, QByteArray("token_userid=7&device=6"));
}

TEST_F(HttpTestServerTest, AnswersFilesWithHeadsAndRanges)
{
    m_server.setResponse("/f.bin", HttpResponse::file("0123456789"));
    const struct
    {
        const char* method;
        const char* range;
        int status;
        QByteArray body;
        QByteArray contentRange;
    } cases[] = {
        {"GET", nullptr, 200, "0123456789", {}},
        {"HEAD", nullptr, 200, {}, {}},
        {"GET", "bytes=4-", 206, "456789", "bytes 4-9/10"},
        {"GET", "bytes=2-3", 206, "23", "bytes 2-3/10"},
        {"GET", "bytes=10-", 416, {}, "bytes */10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << ' ' << (c.range ? c.range : "-"));
        QNetworkRequest request(m_server.url(QStringLiteral("/f.bin")));
        if (c.range) {
            request.setRawHeader("Range", c.range);
        }
        const Answer answer = send(m_access, c.method, request);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.contentRange, c.contentRange);
    }
    // A HEAD reports the length of the whole file.
    const Answer head = send(m_access, "HEAD", QNetworkRequest(m_server.url(QStringLiteral("/f.bin"))));
    EXPECT_EQ(head.contentLength, 10);
}

TEST_F(HttpTestServerTest, AnswersUnknownPathsWithNotFoundAndHandlersPerRequest)
{
    EXPECT_EQ(send(m_access, "GET", QNetworkRequest(m_server.url(QStringLiteral("/none")))).status,
              404);
    int calls = 0;
    m_server.setHandler("/count", [&](const testsupport::HttpRequestRecord&) {
        ++calls;
        return HttpResponse::withStatus(200, QByteArray::number(calls));
    });
    EXPECT_EQ(send(m_access, "GET", QNetworkRequest(m_server.url(QStringLiteral("/count")))).body,
              QByteArray("1"));
    EXPECT_EQ(send(m_access, "GET", QNetworkRequest(m_server.url(QStringLiteral("/count")))).body,
              QByteArray("2"));
}

TEST(HttpsTestServerTest, ServesOnlyClientsThatTrustItsCertificate)
{
    HttpTestServer server(HttpTestServer::Scheme::Https);
    ASSERT_TRUE(server.start()) << "no test certificate";
    server.setResponse("/secure", HttpResponse::withStatus(200, "secret"));
    QNetworkRequest request(server.url(QStringLiteral("/secure")));
    EXPECT_EQ(request.url().scheme(), QStringLiteral("https"));

    QNetworkAccessManager untrusting;
    EXPECT_EQ(send(untrusting, "GET", request).status, 0);

    request.setSslConfiguration(server.trustingConfiguration());
    QNetworkAccessManager trusting;
    const Answer answer = send(trusting, "GET", request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, QByteArray("secret"));
}

} // namespace
