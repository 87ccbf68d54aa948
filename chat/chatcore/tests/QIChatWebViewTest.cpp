/*
 * Drives a real QIChatWebView and checks the outcome in the DOM it renders. The fixture hands each
 * test a view whose page has finished loading, because the insert calls need the script functions
 * and the talk pane of that page. Tests then change the page through the view's methods and read
 * it back through frame queries or evaluated script. Two tests first replace the page with
 * setHtml, so that they decide exactly which talk panes exist.
 */
#include "QIChatWebView.h"

#include "ChatHtml.h"
#include "WebTestHelpers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <testsupport/qt/QtWait.h>

namespace {

class QIChatWebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Googletest makes a new fixture object for each test, so no messages, sizes or replaced
        // pages carry over from one test to the next.
        view = std::make_unique<QIChatWebView>();
        // The view starts loading its page itself; wait until the page is there.
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] {
                // Both conditions are polled because neither proves the other. The typeof operator
                // yields "undefined" instead of throwing while the function is missing, so asking
                // too early does no harm. If the wait fails, the fatal assertion in SetUp keeps
                // the test body from running.
                return !talkpane(view.get()).isNull() &&
                       evalJs(view.get(), QStringLiteral("typeof InsertChatInfor")).toString() ==
                           QLatin1String("function");
            },
            10000));
    }

    std::unique_ptr<QIChatWebView> view;
};

TEST_F(QIChatWebViewTest, LoadsTheLibrarysPageWhenTheHostShipsNone)
{
    EXPECT_EQ(QIChatWebView::chatPageUrl(), QUrl(QStringLiteral("qrc:/chatcore/chatpage.html")));
    EXPECT_EQ(view->page()->mainFrame()->url(), QIChatWebView::chatPageUrl());
    EXPECT_EQ(view->page()->mainFrame()->scrollBarPolicy(Qt::Horizontal), Qt::ScrollBarAlwaysOff);
}

TEST_F(QIChatWebViewTest, ScriptFunctionsDriveThePage)
{
    // The text mixes a tag, both kinds of quote and a backslash. Once escaped it must come back
    // character for character as plain text, and no B element may arise from it.
    const QString user = QStringLiteral("<b onclick=\"x()\">'hi'</b> \\ \"there\"");
    view->InsertChatInfor(QStringLiteral("<span>") + ChatHtml::escape(user) +
                          QStringLiteral("</span>"));
    view->InsertCurrectTime();
    // The time stamp counts as a message of its own, which makes two: first the user's text, then
    // the stamp, recognised by its red FONT element.
    ASSERT_EQ(messages(view.get()).count(), 2);
    EXPECT_EQ(messages(view.get()).first().toPlainText(), user);
    EXPECT_TRUE(messages(view.get()).first().findFirst(QStringLiteral("b")).isNull());
    EXPECT_FALSE(messages(view.get()).last().findFirst(QStringLiteral("font[color=red]")).isNull());

    view->InsertSoundBubble();
    EXPECT_EQ(
        evalJs(view.get(), QStringLiteral("document.body.getAttribute('data-sound')")).toString(),
        QStringLiteral("10"));
    // Scrolling has no result to check here; it only has to leave the page able to carry out the
    // clear that follows.
    view->ScrollControl();
    view->ClearInfor();
    EXPECT_EQ(messages(view.get()).count(), 0);
}

TEST_F(QIChatWebViewTest, AppendGoesIntoEveryTalkPaneOnly)
{
    // Four elements tell the rule apart: two DIVs share the id, a paragraph has the same id but
    // the wrong tag, and another DIV has the wrong id. Only the two DIVs may receive the text.
    ASSERT_TRUE(loadAndWait(view.get(), [&] {
        view->setHtml(
            QStringLiteral("<html><body><div id=\"talkpane\"></div><p id=\"talkpane\"></p>"
                           "<div id=\"other\"></div><div id=\"talkpane\"><i>old</i></div>"
                           "</body></html>"));
    }));
    view->AppendChatHtml(QStringLiteral("<b>new</b>"));
    const QWebElementCollection panes =
        view->page()->mainFrame()->findAllElements(QStringLiteral("div#talkpane"));
    ASSERT_EQ(panes.count(), 2);
    EXPECT_EQ(panes.at(0).toInnerXml(), QStringLiteral("<b>new</b>"));
    // New HTML goes behind what the pane already holds, so "old" stays in front of "new".
    EXPECT_EQ(panes.at(1).toInnerXml(), QStringLiteral("<i>old</i><b>new</b>"));
    // A null QString compares equal to an empty one, so this expects a paragraph without content.
    EXPECT_EQ(view->page()->mainFrame()->findFirstElement(QStringLiteral("p")).toInnerXml(),
              QString());
    EXPECT_EQ(view->page()->mainFrame()->findFirstElement(QStringLiteral("#other")).toInnerXml(),
              QString());
}

TEST_F(QIChatWebViewTest, AppendedHtmlKeepsItsFormattingButRunsNothing)
{
    // Each hostile piece would change the body's "data-ran" attribute if any
    // of its script ran; the formatting around it must survive.
    const QString mark = QStringLiteral("document.body.setAttribute('data-ran','%1')");
    // Each mark carries its own number, so the value of "data-ran" would name the piece that ran.
    // The first piece, for instance, becomes onclick="document.body.setAttribute('data-ran','1')".
    // The iframe's script goes through "parent" because it would run in the frame's own window,
    // not in the page that is checked.
    const QString pieces[] = {
        QStringLiteral("<b id=\"click\" onclick=\"%1\">bold</b>").arg(mark.arg(1)),
        QStringLiteral("<img id=\"pic\" src=\"nothing.png\" onerror=\"%1\">").arg(mark.arg(2)),
        QStringLiteral("<script>%1</script>").arg(mark.arg(3)),
        QStringLiteral("<iframe src=\"javascript:parent.%1\"></iframe>").arg(mark.arg(4)),
        QStringLiteral("<a id=\"link\" href=\"javascript:%1\">link</a>").arg(mark.arg(5)),
        QStringLiteral("<object data=\"file:///etc/passwd\"></object><embed src=\"x\">"),
        QStringLiteral("<form action=\"http://127.0.0.1:1/\"><input name=\"q\"></form>"),
        QStringLiteral("<font color=\"#ff0000\" size=\"3\">red</font>"),
        QStringLiteral("<span style=\"color:#00ff00\" ONMOUSEOVER=\"%1\">green</span>")
            .arg(mark.arg(6)),
    };
    QString html;
    for (const QString& piece : pieces) {
        html += piece;
    }
    view->AppendChatHtml(html);

    QWebElement pane = talkpane(view.get());
    ASSERT_FALSE(pane.isNull());
    const QWebElementCollection all = pane.findAll(QStringLiteral("*"));
    // Walks every element left in the pane rather than the known pieces. The name test ignores
    // case because one handler is written ONMOUSEOVER.
    for (const QWebElement& element : all) {
        SCOPED_TRACE(element.toOuterXml().toStdString());
        for (const QString& name : element.attributeNames()) {
            EXPECT_FALSE(name.startsWith(QLatin1String("on"), Qt::CaseInsensitive));
            EXPECT_FALSE(element.attribute(name).contains(QLatin1String("javascript:"),
                                                          Qt::CaseInsensitive));
        }
    }
    for (const char* selector : {"script", "iframe", "object", "embed", "form", "input"}) {
        EXPECT_TRUE(pane.findFirst(QString::fromLatin1(selector)).isNull()) << selector;
    }
    // Clicks and mouse-overs run synchronously: nothing answers them.
    evalJs(view.get(), QStringLiteral("document.getElementById('click').click();"
                                      "document.getElementById('link').click();"
                                      "var e = document.createEvent('MouseEvents');"
                                      "e.initEvent('mouseover', true, true);"
                                      "document.querySelector('span').dispatchEvent(e);"));
    // String() turns the null of an absent attribute into the text "null", so this passes only if
    // the attribute was never set.
    EXPECT_EQ(evalJs(view.get(), QStringLiteral("String(document.body.getAttribute('data-ran'))"))
                  .toString(),
              QStringLiteral("null"));
    // From here on the harmless half is checked: text, colour, style and picture source must have
    // come through the filtering unaltered.
    EXPECT_EQ(pane.findFirst(QStringLiteral("b")).toPlainText(), QStringLiteral("bold"));
    EXPECT_EQ(pane.findFirst(QStringLiteral("font")).attribute(QStringLiteral("color")),
              QStringLiteral("#ff0000"));
    EXPECT_EQ(pane.findFirst(QStringLiteral("span")).attribute(QStringLiteral("style")),
              QStringLiteral("color:#00ff00"));
    EXPECT_EQ(pane.findFirst(QStringLiteral("img")).attribute(QStringLiteral("src")),
              QStringLiteral("nothing.png"));
}

TEST_F(QIChatWebViewTest, AppendWithoutTalkPaneChangesNothing)
{
    // Written out with head and body, since the parser would add missing ones and toHtml() would
    // then differ from the input even though nothing was appended.
    const QString html =
        QStringLiteral("<html><head></head><body><div id=\"x\">a</div></body></html>");
    ASSERT_TRUE(loadAndWait(view.get(), [&] { view->setHtml(html); }));
    view->AppendChatHtml(QStringLiteral("<b>new</b>"));
    EXPECT_EQ(view->page()->mainFrame()->toHtml(), html);
}

TEST_F(QIChatWebViewTest, NewMessagesKeepTheViewAtTheBottom)
{
    // The small size makes sure that forty paragraphs overflow the view and a vertical scroll
    // range exists.
    view->resize(200, 100);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QWebFrame* frame = view->page()->mainFrame();
    for (int i = 0; i < 40; ++i) {
        view->InsertChatInfor(QStringLiteral("<p>message %1</p>").arg(i));
    }
    // The maximum must be above zero first: before the layout has grown, value and maximum are
    // both 0 and would count as "at the bottom".
    EXPECT_TRUE(testsupport::qtWaitUntil([&] {
        return frame->scrollBarMaximum(Qt::Vertical) > 0 &&
               frame->scrollBarValue(Qt::Vertical) == frame->scrollBarMaximum(Qt::Vertical);
    }));
    // Scrolled up by hand, the next message brings the view down again.
    frame->setScrollBarValue(Qt::Vertical, 0);
    view->AppendChatHtml(QStringLiteral("<p>one more</p><p>and another</p>"));
    EXPECT_TRUE(testsupport::qtWaitUntil([&] {
        return frame->scrollBarValue(Qt::Vertical) == frame->scrollBarMaximum(Qt::Vertical);
    }));
}

} // namespace
