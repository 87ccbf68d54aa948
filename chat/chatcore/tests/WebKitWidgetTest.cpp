/*
 * Tests WebKitWidget together with the chat page and the rules of its web page class, by inserting
 * content and examining the resulting DOM, the page title and the requests seen by a local HTTP
 * server. The fixture loads the shipped chat page first, as inserting messages depends on its
 * functions. Standalone tests build their own widget where a bare page, a network server or a
 * visible window is needed. Many checks use the title "chat" as a sentinel: script that got to run
 * would have changed it.
 */
#include "WebKitWidget.h"

#include "ChatHtml.h"
#include "ChatWebPage.h"
#include "WebTestHelpers.h"

#include <QLayout>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <testsupport/qt/HttpTestServer.h>
#include <testsupport/qt/QtWait.h>

namespace {

class WebKitWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = shippedChatPage();
        ASSERT_FALSE(page.isEmpty());
        // InsertHtml starts a load, so the fixture waits for it to end; only then are the talk
        // pane and the page's functions there to be used.
        ASSERT_TRUE(loadAndWait(widget.webView(), [&] { widget.InsertHtml(page); }));
        ASSERT_FALSE(talkpane(view()).isNull());
    }

    QWebView* view() { return widget.webView(); }
    QString title() { return evalJs(view(), QStringLiteral("document.title")).toString(); }

    QString page;
    WebKitWidget widget;
};

TEST(WebKitWidgetFresh, EmptyPageTransparentBaseAndThinMargins)
{
    WebKitWidget widget;
    EXPECT_EQ(widget.GetChatWebPageHtml(),
              QStringLiteral("<html><head></head><body></body></html>"));
    // Red with alpha 0 is fully transparent. QColor compares all components, so a transparent
    // black would not be equal.
    EXPECT_EQ(widget.palette().color(QPalette::Base), QColor(255, 0, 0, 0));
    ASSERT_NE(widget.layout(), nullptr);
    EXPECT_EQ(widget.layout()->contentsMargins(), QMargins(0, 1, 0, 1));
    EXPECT_EQ(widget.layout()->spacing(), 0);
    EXPECT_EQ(widget.webView()->parentWidget(), &widget);
    // Calls on a page without the functions change nothing and report nothing.
    widget.ClearInfor();
    widget.InsertChatInfor(QStringLiteral("<b>x</b>"));
    widget.InsertSoundBubble();
    widget.ScrollControl();
    EXPECT_EQ(widget.GetChatWebPageHtml(),
              QStringLiteral("<html><head></head><body></body></html>"));
}

TEST_F(WebKitWidgetTest, MessagesArriveUnchangedWhateverTheyHold)
{
    // Each piece would break a script call put together by pasting text between quotes: quotes, a
    // backslash, a raw line break, endings that close the string and the call, and U+2028 and
    // U+2029, which older JavaScript treats as line ends inside a string.
    const QString tricky[] = {
        QStringLiteral("<span title=\"it's\">a \\ b</span>"),
        QStringLiteral("<span>line\nbreak \" and ' quotes</span>"),
        QStringLiteral("<span>\"); document.title = 'pwned'; (\"</span>"),
        QStringLiteral("<span>'); document.title = 'pwned'; ('</span>"),
        QString::fromUtf8("<span>微笑\u2028\u2029</span>"),
    };
    for (const QString& html : tricky) {
        widget.InsertChatInfor(html);
        const QWebElementCollection all = messages(view());
        ASSERT_GT(all.count(), 0);
        // The pieces are written just as WebKit serialises them, so an exact comparison shows that
        // nothing was lost, doubled or escaped twice.
        EXPECT_EQ(all.last().toInnerXml(), html) << html.toStdString();
    }
    EXPECT_EQ(messages(view()).count(), 5);
    EXPECT_EQ(title(), QStringLiteral("chat"));
}

TEST_F(WebKitWidgetTest, HostileUserTextShowsAsText)
{
    // Besides script, the text holds a closing DIV tag, which would end the surrounding message
    // early if it were taken as markup.
    const QString hostile = QStringLiteral(
        "<img src=x onerror=\"document.title='pwned'\"><script>document.title='pwned'</script>"
        "</div><a href=\"javascript:document.title='pwned'\">go</a> & \"' done");
    widget.InsertChatInfor(QStringLiteral("<span class=\"msg\">") + ChatHtml::escape(hostile) +
                           QStringLiteral("</span>"));
    const QWebElement message = messages(view()).last();
    EXPECT_EQ(message.toPlainText(), hostile);
    EXPECT_TRUE(message.findAll(QStringLiteral("img, script, a")).count() == 0);
    EXPECT_EQ(talkpane(view()).findAll(QStringLiteral("*")).count(), 2); // the DIV and its span
    EXPECT_EQ(title(), QStringLiteral("chat"));
}

TEST_F(WebKitWidgetTest, PageDropsScriptFromMessagesThatSlipThrough)
{
    // A message built without escaping: the page itself keeps its script out.
    widget.InsertChatInfor(
        QStringLiteral("<img src=\"qrc:/exp/exp/10.gif\" onerror=\"document.title='pwned'\" "
                       "onload=\"document.title='pwned'\"><script>document.title='pwned'</script>"
                       "<a href=\" javascript:document.title='pwned'\" onclick=\"x()\">go</a>"));
    const QWebElement message = messages(view()).last();
    const QWebElement img = message.findFirst(QStringLiteral("img"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.attribute(QStringLiteral("src")), QStringLiteral("qrc:/exp/exp/10.gif"));
    EXPECT_FALSE(img.hasAttribute(QStringLiteral("onerror")));
    EXPECT_FALSE(img.hasAttribute(QStringLiteral("onload")));
    EXPECT_TRUE(message.findFirst(QStringLiteral("script")).isNull());
    // The address had a space in front of its scheme. Browsers skip such a space, so a check for
    // "javascript:" at the very start would not be enough.
    const QWebElement link = message.findFirst(QStringLiteral("a"));
    EXPECT_FALSE(link.hasAttribute(QStringLiteral("href")));
    EXPECT_FALSE(link.hasAttribute(QStringLiteral("onclick")));
    EXPECT_EQ(title(), QStringLiteral("chat"));
}

TEST_F(WebKitWidgetTest, EmoticonPicturesOfMessagesLoad)
{
    widget.InsertChatInfor(QStringLiteral("<img id=\"e\" src=\"qrc:/exp/exp/10.gif\"/>"));
    // The picture loads in the background, and naturalWidth stays 0 until it is decoded. Its real
    // size of 26 by 22 shows that the resource itself was found.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] {
        return evalJs(view(), QStringLiteral("document.getElementById('e').naturalWidth"))
                   .toInt() == 26;
    }));
    EXPECT_EQ(evalJs(view(), QStringLiteral("document.getElementById('e').naturalHeight")).toInt(),
              22);
}

TEST_F(WebKitWidgetTest, ClearSoundAndTime)
{
    widget.InsertChatInfor(QStringLiteral("<b>one</b>"));
    widget.InsertCurrectTime();
    ASSERT_EQ(messages(view()).count(), 2);
    const QWebElement stamp = messages(view()).last().findFirst(QStringLiteral("font"));
    EXPECT_EQ(stamp.attribute(QStringLiteral("color")), QStringLiteral("red"));
    EXPECT_EQ(stamp.attribute(QStringLiteral("size")), QStringLiteral("4"));
    // The stamp uses the current clock, so only its shape is checked: one leading space and three
    // pairs of digits, as in " 09:05:07".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ \\d\\d:\\d\\d:\\d\\d$"))
                    .match(stamp.toInnerXml())
                    .hasMatch())
        << stamp.toInnerXml().toStdString();

    widget.InsertSoundBubble();
    EXPECT_EQ(evalJs(view(), QStringLiteral("document.body.getAttribute('data-sound')")).toString(),
              QStringLiteral("10"));
    widget.ScrollControl();
    widget.ClearInfor();
    EXPECT_EQ(messages(view()).count(), 0);
    // Clearing removes the messages but not the pane, which later messages need as their place.
    EXPECT_FALSE(talkpane(view()).isNull());
}

TEST(ChatTimeStamp, FormatsHoursMinutesSecondsInRed)
{
    // Single-digit values show the padding: 9, 5 and 7 become 09:05:07. The date leaves no trace
    // in the stamp.
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 5, 7));
    EXPECT_EQ(chatTimeStampHtml(at), QStringLiteral("<font color='red' size='4'> 09:05:07</font>"));
}

TEST(ChatWebPageRules, LocalUrlsOnly)
{
    for (const char* url :
         {"qrc:/chatcore/chatpage.html", "file:///tmp/a.html", "about:blank", "data:text/html,x"}) {
        EXPECT_TRUE(ChatWebPage::isLocalUrl(QUrl(QString::fromLatin1(url)))) << url;
    }
    // Local refers to the scheme and not to the host: even the loopback address is refused over
    // http, https and ftp, and so is a javascript address.
    for (const char* url :
         {"http://127.0.0.1/", "https://127.0.0.1/", "ftp://127.0.0.1/x", "javascript:alert(1)"}) {
        EXPECT_FALSE(ChatWebPage::isLocalUrl(QUrl(QString::fromLatin1(url)))) << url;
    }
}

// Chat content reaches no server: a picture of a remote address is never
// asked for, while a plain page (the control) does ask for it.
TEST(ChatWebPageRules, ContentLoadsNothingFromTheNetwork)
{
    testsupport::HttpTestServer server;
    ASSERT_TRUE(server.start());
    // Only the arrival of a request counts, so the answer may well be a 404.
    server.setResponse("/pixel.png", testsupport::HttpResponse::withStatus(404));
    const QString html = QStringLiteral("<html><body><img src=\"%1\"></body></html>")
                             .arg(server.url(QStringLiteral("/pixel.png")).toString());

    // The widget loads before the control, so a request of its own would join the control's and
    // raise the count to two. The control proves that this HTML does cause a request; without it,
    // an empty list could also come from a wrong address.
    WebKitWidget widget;
    ASSERT_TRUE(loadAndWait(widget.webView(), [&] { widget.InsertHtml(html); }));
    QWebView control;
    ASSERT_TRUE(loadAndWait(&control, [&] { control.setHtml(html); }));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !server.requests().isEmpty(); }));
    // One request: the control's.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(ChatWebPageRules, NoNavigationAwayFromTheOwnPage)
{
    testsupport::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.setResponse("/page", testsupport::HttpResponse::withStatus(200, "<html>remote</html>"));
    const QString remote = server.url(QStringLiteral("/page")).toString();

    WebKitWidget widget;
    // The widget needs a size and a visible window, because the link is clicked with the mouse at
    // its laid-out position.
    widget.resize(300, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_TRUE(loadAndWait(widget.webView(), [&] { widget.InsertHtml(shippedChatPage()); }));
    QSignalSpy linkClicks(widget.webView()->page(), &QWebPage::linkClicked);
    widget.InsertChatInfor(QStringLiteral("<a id=\"l\" href=\"%1\">remote link</a>").arg(remote));
    const QWebElement link =
        widget.webView()->page()->mainFrame()->findFirstElement(QStringLiteral("#l"));
    ASSERT_FALSE(link.isNull());
    // The page is not scrolled, so the link's position in the frame is also its position in the
    // view. This is the first of four attempts to leave the page, followed by a click from script,
    // an assigned location and a direct load.
    QTest::mouseClick(widget.webView(), Qt::LeftButton, {}, link.geometry().center());
    evalJs(widget.webView(), QStringLiteral("document.getElementById('l').click();"));
    evalJs(widget.webView(), QStringLiteral("window.location.href = '%1';").arg(remote));
    widget.webView()->load(QUrl(remote));
    // The refused loads finish at once; the page stays ours and still answers.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    // Both clicks (the user's and the script's) are handed to the application.
    EXPECT_EQ(linkClicks.count(), 2);
    widget.InsertChatInfor(QStringLiteral("<i>still here</i>"));
    // Two messages, the link and this one, show that the page and its functions were neither
    // replaced nor reloaded.
    EXPECT_EQ(messages(widget.webView()).count(), 2);
}

} // namespace
