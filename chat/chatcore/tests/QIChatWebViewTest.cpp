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
        view = std::make_unique<QIChatWebView>();
        // The view starts loading its page itself; wait until the page is there.
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] {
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
    const QString user = QStringLiteral("<b onclick=\"x()\">'hi'</b> \\ \"there\"");
    view->InsertChatInfor(QStringLiteral("<span>") + ChatHtml::escape(user) +
                          QStringLiteral("</span>"));
    view->InsertCurrectTime();
    ASSERT_EQ(messages(view.get()).count(), 2);
    EXPECT_EQ(messages(view.get()).first().toPlainText(), user);
    EXPECT_TRUE(messages(view.get()).first().findFirst(QStringLiteral("b")).isNull());
    EXPECT_FALSE(messages(view.get()).last().findFirst(QStringLiteral("font[color=red]")).isNull());

    view->InsertSoundBubble();
    EXPECT_EQ(
        evalJs(view.get(), QStringLiteral("document.body.getAttribute('data-sound')")).toString(),
        QStringLiteral("10"));
    view->ScrollControl();
    view->ClearInfor();
    EXPECT_EQ(messages(view.get()).count(), 0);
}

TEST_F(QIChatWebViewTest, AppendGoesIntoEveryTalkPaneOnly)
{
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
    EXPECT_EQ(panes.at(1).toInnerXml(), QStringLiteral("<i>old</i><b>new</b>"));
    EXPECT_EQ(view->page()->mainFrame()->findFirstElement(QStringLiteral("p")).toInnerXml(),
              QString());
    EXPECT_EQ(view->page()->mainFrame()->findFirstElement(QStringLiteral("#other")).toInnerXml(),
              QString());
}

TEST_F(QIChatWebViewTest, AppendWithoutTalkPaneChangesNothing)
{
    const QString html =
        QStringLiteral("<html><head></head><body><div id=\"x\">a</div></body></html>");
    ASSERT_TRUE(loadAndWait(view.get(), [&] { view->setHtml(html); }));
    view->AppendChatHtml(QStringLiteral("<b>new</b>"));
    EXPECT_EQ(view->page()->mainFrame()->toHtml(), html);
}

TEST_F(QIChatWebViewTest, NewMessagesKeepTheViewAtTheBottom)
{
    view->resize(200, 100);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QWebFrame* frame = view->page()->mainFrame();
    for (int i = 0; i < 40; ++i) {
        view->InsertChatInfor(QStringLiteral("<p>message %1</p>").arg(i));
    }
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
