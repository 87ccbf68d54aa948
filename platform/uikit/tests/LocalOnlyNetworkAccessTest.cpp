// The network access of our own pages: local schemes are fetched, anything
// else fails at once without reaching the network.
#include "LocalOnlyNetworkAccess.h"

#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LocalOnlyNetworkAccessTest, OnlyTheGivenSchemesAreAllowed)
{
    // The allowed list itself has mixed case: QUrl lowers the scheme of a URL, so data: URLs match
    // just if the given DATA is compared without regard to case.
    LocalOnlyNetworkAccess access({QStringLiteral("qrc"), QStringLiteral("DATA")});
    const std::pair<const char*, bool> cases[] = {
        {"qrc:/x/y.png", true},        {"QRC:/x", true},
        {"data:text/plain,hi", true},  {"file:///etc/passwd", false},
        {"http://127.0.0.1/x", false}, {"https://example.test/", false},
        {"ftp://127.0.0.1/", false},   {"", false},
    };
    // An empty URL has no scheme and so counts as not allowed.
    for (const auto& c : cases) {
        EXPECT_EQ(access.IsAllowed(QUrl(QString::fromLatin1(c.first))), c.second) << c.first;
    }
}

TEST(LocalOnlyNetworkAccessTest, AWebRequestFailsWithoutReachingTheServer)
{
    // The server really offers the page, so a request that got through would return a body and
    // appear in its list.
    testsupport::HttpTestServer server;
    ASSERT_TRUE(server.start());
    testsupport::HttpResponse page;
    page.body = "secret";
    server.setResponse("/page", page);

    LocalOnlyNetworkAccess access({QStringLiteral("data")});
    std::unique_ptr<QNetworkReply> web(access.get(QNetworkRequest(server.url("/page"))));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return web->isFinished(); }, 10000));
    EXPECT_NE(web->error(), QNetworkReply::NoError);
    EXPECT_TRUE(web->readAll().isEmpty());
    // An error on the reply could have other causes; the server's empty request list shows that
    // nothing arrived.
    EXPECT_TRUE(server.requests().isEmpty());

    // The same object must still serve an allowed scheme. A data URL carries its content in
    // itself, so no server takes part.
    std::unique_ptr<QNetworkReply> local(
        access.get(QNetworkRequest(QUrl(QStringLiteral("data:text/plain,local")))));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return local->isFinished(); }, 10000));
    EXPECT_EQ(local->error(), QNetworkReply::NoError);
    EXPECT_EQ(local->readAll(), QByteArray("local"));
}

} // namespace
