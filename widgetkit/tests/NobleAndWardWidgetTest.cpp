// The noble and guard page: recharge addresses that may reach the system
// browser, links that load in the same view, and the script object that only
// the service's own pages get. The service's pages come from a loopback HTTPS
// server (trusted as a CA for the test), other pages from a plain HTTP one;
// the system browser is replaced by a recording URL handler.

#include "NobleAndWardWidget.h"

#include "LumoPushButtonEx.h"
#include "LumoWebView.h"
#include "WebApiSettings.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Stands in for the system browser: records what would have been opened.
class BrowserRecorder : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices looks its handlers up by scheme, so the recorder registers once for each
    // entry of the list. A scheme missing there would be handed to the desktop for real, and the
    // test would see nothing of it.
    BrowserRecorder()
    {
        for (const char* scheme : kSchemes) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    // The handler table belongs to the whole process, not to one test. Giving the schemes back
    // here lets the next test's recorder start from an empty table.
    ~BrowserRecorder() override
    {
        for (const char* scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    // Addresses in the order they were handed over. Tests that loop over cases clear it before
    // each one, so a count belongs to a single call.
    QList<QUrl> opened;

public slots:
    // Qt finds this method by the name given to setUrlHandler and passes a single QUrl. It
    // therefore has to stay a slot called open with that parameter; a mismatch shows up only at
    // run time.
    void open(const QUrl& url) { opened.append(url); }

private:
    // The constructor and destructor walk this one list, so what is registered is also
    // unregistered. Lower case is enough: QUrl lower-cases the scheme, and an address written with
    // HTTPS still arrives at the https entry.
    static constexpr const char* kSchemes[] = {"http", "https",      "file",
                                               "ftp",  "javascript", "mailto"};
};

// The members are built before the constructor body runs, so the widget already exists when the
// service host is set. The tests thus rely on the widget reading the host when it needs it, not
// once at construction.
class NobleAndWardWidgetTest : public ::testing::Test
{
protected:
    // The ports are known only after start(), which is why the host is set afterwards. The checks
    // are EXPECT because the ASSERT macros return from the function and can't be used in a
    // constructor. Both servers answer /noble1, so a test can't tell them apart by the path alone,
    // only by scheme and port.
    NobleAndWardWidgetTest()
    {
        EXPECT_TRUE(m_server.start());
        EXPECT_TRUE(m_other.start());
        setServiceHost(QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()));
        m_server.setResponse("/noble1", page("<a id=\"go\" href=\"/noble2\">next</a>"));
        m_server.setResponse("/noble2", page("<p id=\"second\">second</p>"));
        m_other.setResponse("/noble1", page("<p>the same path elsewhere</p>"));
    }
    // The settings are shared by the whole process. Without the reset, a later test would inherit
    // a host whose server is gone.
    ~NobleAndWardWidgetTest() override { WebApiSettings::resetToDefaults(); }

    static void setServiceHost(const QString& host)
    {
        WebApiSettings::Values values = WebApiSettings::current();
        values.webApiHost = host;
        WebApiSettings::apply(values);
    }

    // The body goes in as it is, with no escaping, so the callers can pass markup such as the link
    // with the id go.
    static testsupport::HttpResponse page(const char* body)
    {
        testsupport::HttpResponse response;
        response.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        response.body = QByteArray("<html><body>") + body + "</body></html>";
        return response;
    }

    // Returns whether loading ended within ten seconds, not whether it succeeded: the flag that
    // loadFinished carries is ignored. Tests that need a certain page check its address or content
    // afterwards.
    bool loadAndWait(const QUrl& url)
    {
        bool finished = false;
        // Connected before load() so that no signal is missed, and cut again before returning,
        // also after a timeout, because the lambda refers to a local variable that dies with this
        // call.
        QMetaObject::Connection c = QObject::connect(widget.m_webView, &QWebView::loadFinished,
                                                     [&](bool) { finished = true; });
        widget.m_webView->load(url);
        const bool ok = testsupport::qtWaitUntil([&] { return finished; }, 10000);
        QObject::disconnect(c);
        return ok;
    }

    // Runs the code at once in the main frame of the page now shown and turns its result into
    // text. Calls made only for their effect end in a string such as 'ok', which gives the script
    // a plain result.
    QString script(const QString& code)
    {
        return widget.m_webView->page()->mainFrame()->evaluateJavaScript(code).toString();
    }

    testsupport::HttpTestServer m_server{testsupport::HttpTestServer::Scheme::Https};
    testsupport::HttpTestServer m_other;
    // Declared before the widget, so the test certificate is accepted before the web view exists
    // and until after it is destroyed. The recorder below likewise outlives the widget.
    testsupport::ScopedSslTrust m_trust{testsupport::testCertificate().certificate};
    BrowserRecorder browser;
    NobleAndWardWidget widget;
};

TEST_F(NobleAndWardWidgetTest, RechargeOpensOnlyHttpsPagesOfTheServiceHostAndPort)
{
    const QString port = QString::number(m_server.serverPort());
    const QString otherPort = QString::number(m_other.serverPort());
    struct Case
    {
        QString url;
        bool opened;
    };
    // An accepted address needs https, the exact host and the exact port, with no user name. The
    // entry without a port means 443, which is not the test server's port, so it is refused. The
    // query in the first entry must reach the browser unchanged.
    const Case cases[] = {
        {QStringLiteral("https://127.0.0.1:%1/pay?x=1").arg(port), true},
        {QStringLiteral("HTTPS://127.0.0.1:%1/pay").arg(port), true},
        {QStringLiteral("http://127.0.0.1:%1/pay").arg(port), false},
        {QStringLiteral("https://127.0.0.1:%1/pay").arg(otherPort), false},
        {QStringLiteral("https://127.0.0.1/pay"), false},
        {QStringLiteral("https://user@127.0.0.1:%1/pay").arg(port), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("https://evil.example/pay"), false},
        {QStringLiteral("https://127.0.0.1.evil.example:%1/pay").arg(port), false},
        {QStringLiteral("ftp://127.0.0.1:%1/pay").arg(port), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("not a url at all"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        browser.opened.clear();
        widget.Recharge(c.url);
        if (c.opened) {
            // Fatal, because first() on an empty list is not allowed.
            ASSERT_EQ(browser.opened.size(), 1);
            EXPECT_EQ(browser.opened.first(), QUrl(c.url));
        } else {
            EXPECT_TRUE(browser.opened.isEmpty());
        }
    }
}

// With no port in the setting, https means 443: an address that spells out :443 matches and :8443
// does not. Capitals in the host make no difference, while a sibling, the parent domain and a
// longer name ending differently are all refused.
TEST_F(NobleAndWardWidgetTest, ANamedServiceHostIsMatchedExactlyOnItsDefaultPort)
{
    setServiceHost(QStringLiteral("api.lumo.test"));
    const std::pair<const char*, bool> cases[] = {
        {"https://api.lumo.test/pay", true},       {"https://API.lumo.test:443/pay", true},
        {"https://api.lumo.test:8443/pay", false}, {"https://pay.lumo.test/pay", false},
        {"https://lumo.test/pay", false},          {"https://api.lumo.test.evil/pay", false},
        {"http://api.lumo.test/pay", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        browser.opened.clear();
        widget.Recharge(QString::fromLatin1(c.first));
        EXPECT_EQ(browser.opened.size(), c.second ? 1 : 0);
    }
}

// The slot is called directly with addresses that the loaded page doesn't contain. Two things must
// hold: the view keeps its address, and the link isn't passed on to the desktop instead.
TEST_F(NobleAndWardWidgetTest, ClickedLinksToOtherSchemesLoadNothing)
{
    ASSERT_TRUE(loadAndWait(m_server.url(QStringLiteral("/noble1"))));
    const QUrl before = widget.m_webView->url();
    for (const char* link : {"file:///etc/passwd", "ftp://127.0.0.1/x", "mailto:a@b.c"}) {
        SCOPED_TRACE(link);
        widget.Slot_lick(QUrl(QString::fromLatin1(link)));
        EXPECT_EQ(widget.m_webView->url(), before);
    }
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(NobleAndWardWidgetTest, ALinkClickedInThePageLoadsInTheSameView)
{
    // Under this policy QtWebKit reports a click through linkClicked and does not navigate by
    // itself. The arrival at /noble2 below is therefore the widget's own doing.
    EXPECT_EQ(widget.m_webView->page()->linkDelegationPolicy(), QWebPage::DelegateAllLinks);
    ASSERT_TRUE(loadAndWait(m_server.url(QStringLiteral("/noble1"))));
    // Makes sure the link is there first; otherwise the click would throw inside the script and
    // the test would only show a timeout.
    ASSERT_EQ(script(QStringLiteral("document.getElementById('go') ? 'yes' : 'no'")),
              QStringLiteral("yes"));

    bool finished = false;
    QObject::connect(widget.m_webView, &QWebView::loadFinished, &widget,
                     [&](bool) { finished = true; });
    script(QStringLiteral("document.getElementById('go').click(); 'done'"));
    // Both conditions are needed: the flag says that a load ended, the path says that it was the
    // second page.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return finished && widget.m_webView->url().path() == QLatin1String("/noble2"); },
        10000));
    EXPECT_EQ(m_server.requests("/noble2").size(), 1);
    EXPECT_TRUE(browser.opened.isEmpty());
    // The second page has the script object too.
    EXPECT_EQ(script(QStringLiteral("typeof NobleAndWardWidget")), QStringLiteral("object"));
}

// One widget visits three pages in turn, so the test also shows that the object doesn't linger
// from a service page on the next one. In scripts, typeof gives 'undefined' for an unknown name
// rather than throwing, so the same query works on every page.
TEST_F(NobleAndWardWidgetTest, OnlyServicePagesGetTheScriptObjectWithItsTwoCalls)
{
    ASSERT_TRUE(loadAndWait(m_server.url(QStringLiteral("/noble1"))));
    EXPECT_EQ(script(QStringLiteral("typeof NobleAndWardWidget")), QStringLiteral("object"));
    EXPECT_EQ(script(QStringLiteral("typeof NobleAndWardWidget.Recharge")),
              QStringLiteral("function"));
    EXPECT_EQ(script(QStringLiteral("typeof NobleAndWardWidget.CloseWidget")),
              QStringLiteral("function"));
    // The widget has this slot, but a page must not reach it. Handing the scripts an object that
    // also offers it would fail here.
    EXPECT_EQ(script(QStringLiteral("typeof NobleAndWardWidget.Slot_lick")),
              QStringLiteral("undefined"));

    const QString pay = QStringLiteral("https://127.0.0.1:%1/pay").arg(m_server.serverPort());
    script(QStringLiteral("NobleAndWardWidget.Recharge('%1'); 'ok'").arg(pay));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), QUrl(pay));
    // The list isn't cleared after the first call, so a count that stays at 1 means the file
    // address was refused. Calls from a page pass the same check as direct ones.
    script(QStringLiteral("NobleAndWardWidget.Recharge('file:///etc/passwd'); 'ok'"));
    EXPECT_EQ(browser.opened.size(), 1);

    // The same host over plain HTTP on another port is not the service.
    ASSERT_TRUE(loadAndWait(m_other.url(QStringLiteral("/noble1"))));
    EXPECT_EQ(script(QStringLiteral("typeof NobleAndWardWidget")), QStringLiteral("undefined"));

    // A page of another host (no network needed: the text is given).
    bool finished = false;
    QObject::connect(widget.m_webView, &QWebView::loadFinished, &widget,
                     [&](bool) { finished = true; });
    // The second argument becomes the page's address, and this is what decides about the script
    // object, though nothing is fetched from that host.
    widget.m_webView->setHtml(QStringLiteral("<html><body>other</body></html>"),
                              QUrl(QStringLiteral("http://other.example/")));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return finished; }, 10000));
    EXPECT_EQ(script(QStringLiteral("typeof NobleAndWardWidget")), QStringLiteral("undefined"));
}

// The address where the load ends counts, not the one that was asked for: /away lies on the
// service, but the page shown comes from the other server.
TEST_F(NobleAndWardWidgetTest, AServicePageRedirectedElsewhereGetsNoScriptObject)
{
    m_server.setResponse("/away", testsupport::HttpResponse::redirect(
                                      m_other.url(QStringLiteral("/noble1")).toEncoded()));
    ASSERT_TRUE(loadAndWait(m_server.url(QStringLiteral("/away"))));
    // Proves that the redirect was followed. Had the load simply failed, the missing object would
    // say nothing.
    ASSERT_EQ(m_other.requests("/noble1").size(), 1);
    EXPECT_EQ(widget.m_webView->url().port(), m_other.serverPort());
    EXPECT_EQ(script(QStringLiteral("typeof NobleAndWardWidget")), QStringLiteral("undefined"));
}

TEST_F(NobleAndWardWidgetTest, ThePageClosesTheWindow)
{
    // A widget that was never shown is not visible either, so without this the final check would
    // pass by itself.
    widget.show();
    ASSERT_TRUE(loadAndWait(m_server.url(QStringLiteral("/noble1"))));
    script(QStringLiteral("NobleAndWardWidget.CloseWidget(); 'ok'"));
    EXPECT_FALSE(widget.isVisible());
}

TEST_F(NobleAndWardWidgetTest, WindowAndCloseButton)
{
    EXPECT_EQ(widget.size(), QSize(639, 483));
    // The title a person reads in the task bar, not the form's name.
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("贵族与守护者"));
    EXPECT_TRUE(widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    LumoPushButtonEx* close = widget.findChild<LumoPushButtonEx*>(QStringLiteral("m_closeBtn1"));
    ASSERT_NE(close, nullptr);
    // The button spans x from 609 to 629, which leaves ten pixels to the right edge of the 639
    // wide window.
    EXPECT_EQ(close->geometry(), QRect(609, 0, 20, 20));
    EXPECT_EQ(close->CurrentPicture(), QStringLiteral(":/nobleandwardwidget/but_tclose_nor"));
    widget.show();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(widget.isVisible());
}

// The WCAG contrast ratio of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    // Undoes the gamma curve of each sRGB channel, then weighs the channels. The weights add up to
    // 1, so black gives 0 and white gives 1.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    // The lighter colour goes on top, so the order of the arguments doesn't matter. White and
    // black give 1.05 / 0.05 = 21; two equal colours give 1.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The title "贵族与守护者" is read on the light blue title bar: its colour
// stands out from the bar's as body text must (4.5 to 1).
TEST_F(NobleAndWardWidgetTest, TheTitleCanBeReadOnItsBar)
{
    QLabel* title = widget.findChild<QLabel*>(QStringLiteral("m_titleLabel1"));
    QWidget* bar = widget.findChild<QWidget*>(QStringLiteral("m_headWidget"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(bar, nullptr);
    // Showing applies the style sheets, so the palette and the grabbed picture below have their
    // final colours.
    widget.show();
    const QImage shot = bar->grab().toImage();
    // The bar's own colour, beside the title and the picture.
    const QColor barColour = shot.pixelColor(bar->width() / 2, bar->height() / 2);
    // Taken from the palette rather than from the picture, since smoothed glyph edges are blends
    // of text and bar colour.
    const QColor text = title->palette().color(title->foregroundRole());
    EXPECT_GE(contrast(text, barColour), 4.5)
        << text.name().toStdString() << " on " << barColour.name().toStdString();
}

} // namespace

#include "NobleAndWardWidgetTest.moc"
