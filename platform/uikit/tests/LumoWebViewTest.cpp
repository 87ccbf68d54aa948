// LumoWebView offers its script bridge only to pages from the hosts its
// owner names.

#include "LumoWebView.h"

#include "testsupport/qt/HttpTestServer.h"

#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <gtest/gtest.h>

// WebKit keeps a few buffers of its own until the process ends; under the
// leak checker they are WebKit's, not this library's.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its unmangled name, hence extern "C". The pattern
    // covers a leak with that library anywhere in its recorded stack.
    return "leak:libQt5WebKit.so\n";
}

namespace {

// Q_OBJECT in a .cpp file needs the .moc include at the end of the file. QtWebKit lets scripts
// call public slots, which is how a page reaches Recharge; opened is a plain member that only the
// test reads.
class Bridge : public QObject
{
    Q_OBJECT

public:
    QString opened;

public slots:
    void Recharge(const QString& url) { opened = url; }
};

class LumoWebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.SetScriptObject(QStringLiteral("NobleAndWardWidget"), &bridge,
                             {QStringLiteral("www.lumo.example")});
    }

    // Loads a page at an address and says whether its scripts see the bridge.
    QString bridgeSeenFrom(const QString& address)
    {
        // Must be in place before setHtml, which may finish the load before it returns. In that
        // case the spy already holds the signal, and waiting for another would only time out.
        QSignalSpy loaded(&view, &QWebView::loadFinished);
        // The address serves only as the page's base URL; the HTML is given here, so nothing is
        // fetched from that host.
        view.setHtml(QStringLiteral("<html><body>page</body></html>"), QUrl(address));
        if (loaded.isEmpty() && !loaded.wait(5000)) {
            // Matches neither "object" nor "undefined", so a load that times out fails the case
            // instead of passing as a page without the bridge.
            return QStringLiteral("not loaded");
        }
        return view.page()
            ->mainFrame()
            ->evaluateJavaScript(QStringLiteral("typeof window.NobleAndWardWidget"))
            .toString();
    }

    LumoWebView view;
    Bridge bridge;
};

TEST_F(LumoWebViewTest, OnlyTheNamedHostsGetTheBridge)
{
    struct Case
    {
        const char* address;
        const char* seen;
    };
    const Case cases[] = {
        {"https://www.lumo.example/Noble/index", "object"},
        {"http://WWW.LUMO.EXAMPLE/x", "object"},
        {"https://evil.example/Noble/index", "undefined"},
        {"https://www.lumo.example.evil.example/", "undefined"},
        {"file:///tmp/page.html", "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(bridgeSeenFrom(QString::fromLatin1(c.address)), QString::fromLatin1(c.seen));
    }
}

TEST_F(LumoWebViewTest, AnAllowedAddressRedirectedElsewhereGetsNoBridge)
{
    testsupport::HttpTestServer server;
    ASSERT_TRUE(server.start());
    testsupport::HttpResponse page;
    page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    page.body = "<html><body>elsewhere</body></html>";
    server.setResponse("/page", page);
    const QByteArray elsewhere =
        "http://localhost:" + QByteArray::number(server.serverPort()) + "/page";
    server.setResponse("/away", testsupport::HttpResponse::redirect(elsewhere));
    view.SetScriptObject(QStringLiteral("NobleAndWardWidget"), &bridge,
                         {QStringLiteral("127.0.0.1")});

    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.load(server.url(QStringLiteral("/away")));
    ASSERT_TRUE(loaded.wait(10000));
    // loadFinished also comes for a failed load. The one request for "/page" and the final host
    // show that the redirect was followed, so "undefined" below is really the answer of the second
    // page.
    ASSERT_EQ(server.requests("/page").size(), 1);
    EXPECT_EQ(view.page()->mainFrame()->url().host(), QStringLiteral("localhost"));
    EXPECT_EQ(view.page()
                  ->mainFrame()
                  ->evaluateJavaScript(QStringLiteral("typeof window.NobleAndWardWidget"))
                  .toString(),
              QStringLiteral("undefined"));
}

TEST_F(LumoWebViewTest, AnAllowedPageCanCallTheBridge)
{
    // Also loads the page that the call below runs in, so it has to come first and stop the test
    // if it fails.
    ASSERT_EQ(bridgeSeenFrom(QStringLiteral("https://www.lumo.example/")),
              QStringLiteral("object"));
    // The script runs, and the slot with it, before this returns, so opened can be read without
    // waiting.
    view.page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("NobleAndWardWidget.Recharge('https://pay.lumo.example/')"));
    EXPECT_EQ(bridge.opened, QStringLiteral("https://pay.lumo.example/"));
}

TEST_F(LumoWebViewTest, NoContextMenuAndNoPlugins)
{
    EXPECT_EQ(view.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(view.settings()->testAttribute(QWebSettings::PluginsEnabled));
    EXPECT_FALSE(view.settings()->testAttribute(QWebSettings::JavascriptCanOpenWindows));
}

} // namespace

#include "LumoWebViewTest.moc"
