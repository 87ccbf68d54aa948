// The channel notice: the page shows the server's text as text (never as
// markup), keeps only the last notice, opens no link and no menu; the editor
// sends the typed notice and keeps the text on cancel.

#include "MicPanelTestSupport.h"
#include "NoticeEditWidget.h"
#include "RoomRequestRecords.h"
#include "qnoticeedwebview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>
#include <QTextEdit>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

using namespace mictest;

namespace {

// Reaches the notice page through the panel's children, but the editor through the application's
// top-level windows, because it is a window of its own. What was sent is read back from the
// recorded room calls.
class ChannelNoticeTest : public PanelFixture
{
protected:
    qnoticeedwebview* view() { return child<qnoticeedwebview>("widget"); }
    QString pageText() { return view()->page()->mainFrame()->toPlainText(); }
    NoticeEditWidget* editor()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<NoticeEditWidget*>(widget)) {
                return found;
            }
        }
        // Null when no editor exists; the toggle test asserts against that before it uses the
        // result.
        return nullptr;
    }
    QString sentNotice(std::size_t index)
    {
        const auto calls = callsOf("SetChannelNotice");
        if (index >= calls.size()) {
            // A text no test sends, so that a missing call cannot pass for an empty notice.
            return QStringLiteral("<none>");
        }
        const auto request = roomtest::recordOf<SetChannelNoticeRequest_s>(calls[index]);
        return QTextCodec::codecForName("GBK")->toUnicode(request.notice);
    }
};

// The ampersand has to be escaped before the other characters or together with them: replaced
// last, it would turn "&lt;b&gt;" into "&amp;lt;b&amp;gt;" and the second case would fail.
TEST(NoticeHtml, EscapesEverySpecialCharacter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"a & b", "a &amp; b"},
        {"\"q\" 'r'", "&quot;q&quot; &#39;r&#39;"},
        {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(MicOrderWidget::NoticeHtml(QString::fromUtf8(text)),
                  QStringLiteral("<div><p style='font-size:12px; color:#00425e'>") +
                      QString::fromUtf8(escaped) + QStringLiteral("</p></div>"));
    }
}

// pageText returns the rendered text without tags. Had the notice been taken as markup, the page
// would read "first" in bold and the tags would be missing from the comparison.
TEST_F(ChannelNoticeTest, MarkupInANoticeIsShownAsText)
{
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice(QStringLiteral("<b>first</b>"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return pageText() == "<b>first</b>"; }))
        << pageText().toStdString();
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice(QStringLiteral("second"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return pageText() == "second"; }));
    EXPECT_FALSE(pageText().contains("first")) << "only the last notice stays";
}

// The first half sends the context menu event straight to the view, the second clicks a real link
// and checks that the page hands the click out instead of following it.
TEST_F(ChannelNoticeTest, RightClickShowsNoMenuAndLinksOpenNothing)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(view(), &event);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The cast gives null for windows that are no menus, so visibility counts for menus alone.
        EXPECT_FALSE(qobject_cast<QMenu*>(widget) && widget->isVisible());
    }
    EXPECT_EQ(view()->page()->linkDelegationPolicy(), QWebPage::DelegateAllLinks);
    QSignalSpy delegated(view()->page(), &QWebPage::linkClicked);
    // The click below is aimed at the link's place on the page, so the panel needs a size, the
    // notice page in front and a window that is really exposed.
    panel().resize(300, 200);
    panel().menuNoticeAction();
    panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
    // Set up before the write, so that a load that finishes during the call is counted too.
    QSignalSpy loaded(view()->page(), &QWebPage::loadFinished);
    panel().WriteHtml(QStringLiteral("<a id='l' href='https://example.invalid/'>link</a>"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return loaded.count() > 0; }));
    // The element's rectangle is in page coordinates; it serves as a place in the view because
    // this short page is not scrolled.
    const QRect link = view()->page()->mainFrame()->findFirstElement("#l").geometry();
    ASSERT_FALSE(link.isEmpty());
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, link.center());
    // Proves that the click hit the link. Without it, a click beside the link would also leave the
    // page as it is and the checks below would say nothing.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return delegated.count() == 1; }));
    // Gives a navigation that was merely queued the chance to start before the page is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(pageText(), "link") << "the page stays";
    EXPECT_TRUE(view()->page()->mainFrame()->requestedUrl().isEmpty());
}

// The editor exists, hidden, before the button is first used, and the same call opens and closes
// it.
TEST_F(ChannelNoticeTest, EditButtonTogglesTheEditor)
{
    ASSERT_NE(editor(), nullptr);
    EXPECT_FALSE(editor()->isVisible());
    panel().EditNoticeClick();
    EXPECT_TRUE(editor()->isVisible());
    panel().EditNoticeClick();
    EXPECT_FALSE(editor()->isVisible());
}

TEST_F(ChannelNoticeTest, TheEditorIsNotFilledWithTheCurrentNotice)
{
    auto* edit = editor()->findChild<QTextEdit*>("m_noticeEdit");
    auto* cancel = editor()->findChild<QPushButton*>("m_cancelBtn");
    ASSERT_TRUE(edit && cancel);
    const QString current = QStringLiteral("欢迎来到星光大厅，文明聊天。");
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice(current);
    // Waiting for the page makes sure the notice has arrived; otherwise the edit could be empty
    // below just because nothing had come yet.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return pageText() == current; }));

    panel().EditNoticeClick();
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    cancel->click();

    // What the manager typed and kept with a cancel is there when it opens
    // again, whatever notice came meanwhile.
    edit->setPlainText(QStringLiteral("今晚八点"));
    // Arrives while the editor is closed and holds kept text, the moment at which a refill would
    // overwrite it.
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice(QStringLiteral("更新"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return pageText() == "更新"; }));
    panel().EditNoticeClick();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("今晚八点"));
}

// One text goes through both ways of closing: cancel keeps it and sends nothing, then the editor
// is opened again and save sends that same text without new typing.
TEST_F(ChannelNoticeTest, SaveSendsAndClearsCancelKeepsTheText)
{
    panel().EditNoticeClick();
    auto* edit = editor()->findChild<QTextEdit*>("m_noticeEdit");
    auto* save = editor()->findChild<QPushButton*>("m_saveBtn");
    auto* cancel = editor()->findChild<QPushButton*>("m_cancelBtn");
    ASSERT_TRUE(edit && save && cancel);

    edit->setPlainText(QStringLiteral("今晚八点"));
    cancel->click();
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("今晚八点"));
    EXPECT_TRUE(callsOf("SetChannelNotice").empty());

    panel().EditNoticeClick();
    save->click();
    ASSERT_TRUE(waitForCalls("SetChannelNotice", 1));
    EXPECT_EQ(sentNotice(0), QStringLiteral("今晚八点"));
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    EXPECT_FALSE(editor()->isVisible());

    // The edit is still empty from the save before, so this round sends an empty text.
    panel().EditNoticeClick();
    save->click();
    ASSERT_TRUE(waitForCalls("SetChannelNotice", 2));
    EXPECT_EQ(sentNotice(1), QString()) << "an empty notice is sent as it is";
}

// The editor is a window of its own: when it closes, the room's window is
// the active one again (left without one, the program's deactivation would
// close a menu opened right after).
TEST_F(ChannelNoticeTest, ClosingTheEditorActivatesTheRoomsWindowAgain)
{
    // Save runs SaveBtnClick, the other two run CancelBtnClick; the activation has to come back on
    // both ways.
    const char* const buttons[] = {"m_saveBtn", "m_cancelBtn", "m_closeBtn"};
    panel().resize(300, 200);
    panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
    for (const char* name : buttons) {
        SCOPED_TRACE(name);
        // Each round makes the panel active first and the editor second, so that the room's window
        // being active at the end is a result of the closing.
        panel().activateWindow();
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return panel().isActiveWindow(); }));
        panel().EditNoticeClick();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor()));
        editor()->activateWindow();
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return editor()->isActiveWindow(); }));

        auto* button = editor()->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(editor()->isVisible());
        EXPECT_TRUE(testsupport::qtWaitUntil([&] {
            // Compared with the panel's top-level window, since a widget inside another window is
            // not itself the active one.
            return QApplication::activeWindow() == panel().window();
        })) << "active: "
            << (QApplication::activeWindow()
                    ? QApplication::activeWindow()->metaObject()->className()
                    : "none");
    }
}

// Where the window system reports the lost focus only later, the editor is
// still the active window when its hide is handled: the room's window is
// activated all the same.
TEST_F(ChannelNoticeTest, AnEditorStillActiveWhenItHidesHandsTheActivationBack)
{
    panel().resize(300, 200);
    panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
    panel().EditNoticeClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor()));
    editor()->activateWindow();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return editor()->isActiveWindow(); }));

    // Sent by hand, the event runs the hide handling while the editor is in fact still shown and
    // active. A real close could have moved the activation before the handler ran.
    QHideEvent hidden;
    QApplication::sendEvent(editor(), &hidden);
    EXPECT_TRUE(
        testsupport::qtWaitUntil([&] { return QApplication::activeWindow() == panel().window(); }));
}

// The notice travels in GBK in a record of 255 bytes: the editor keeps what
// fits there, whole characters only, counts what is used and says when it
// had to leave something out.
TEST_F(ChannelNoticeTest, EditorKeepsWhatTheNoticeRecordHoldsAndSaysSo)
{
    panel().EditNoticeClick();
    auto* edit = editor()->findChild<QTextEdit*>("m_noticeEdit");
    auto* count = editor()->findChild<QLabel*>("m_countLabel");
    ASSERT_TRUE(edit && count);
    const QString han(1, QChar(0x516C)); // 公: two bytes in GBK, three in UTF-8
    struct Case
    {
        QString typed;
        QString kept;
        QString said;
    };
    // Worked bytes: 200 Chinese characters stop at 127, since 254 + 2 is over 255. One Latin
    // character and 127 Chinese ones make exactly 255 and stay whole; two Latin ones make 254
    // after 126 Chinese ones, and the next does not fit. In the last case the emoji is skipped
    // first and the 256th letter then overflows, so the overflow message is the one that stays.
    const Case cases[] = {
        {QString(300, QLatin1Char('a')), QString(255, QLatin1Char('a')),
         QStringLiteral("最多255字节，多出的未保留")},
        {han.repeated(100), han.repeated(100), QStringLiteral("200/255字节")},
        {han.repeated(200), han.repeated(127), QStringLiteral("最多255字节，多出的未保留")},
        {QLatin1Char('x') + han.repeated(127), QLatin1Char('x') + han.repeated(127),
         QStringLiteral("255/255字节")},
        {QStringLiteral("ab") + han.repeated(127), QStringLiteral("ab") + han.repeated(126),
         QStringLiteral("最多255字节，多出的未保留")},
        {QStringLiteral("今晚八点"), QStringLiteral("今晚八点"), QStringLiteral("8/255字节")},
        // GBK has no bytes for an emoji: it would be stored as "?".
        {QStringLiteral("开播😀啦"), QStringLiteral("开播啦"),
         QStringLiteral("表情等字符无法发送，未保留")},
        {QStringLiteral("😀") + QString(300, QLatin1Char('a')), QString(255, QLatin1Char('a')),
         QStringLiteral("最多255字节，多出的未保留")},
    };
    for (const Case& c : cases) {
        // The edit's change signal runs the trimming within this call, so text and label can be
        // checked at once.
        edit->setPlainText(c.typed);
        EXPECT_EQ(edit->toPlainText(), c.kept) << c.typed.size();
        EXPECT_EQ(count->text(), c.said) << c.typed.size();
    }

    // What is kept is what goes out, whole.
    edit->setPlainText(han.repeated(200));
    editor()->findChild<QPushButton*>("m_saveBtn")->click();
    ASSERT_TRUE(waitForCalls("SetChannelNotice", 1));
    EXPECT_EQ(sentNotice(0), han.repeated(127));
    // Clearing the edit after the save counts anew and replaces the overflow message.
    EXPECT_EQ(count->text(), QStringLiteral("0/255字节"));
}

} // namespace
