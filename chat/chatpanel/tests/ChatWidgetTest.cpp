// The chat view on its web page: which hub signals reach which view, what the
// page then holds, the page limit, the switches of the context menu, the
// user action menu on a name and the private-chat partner.

#include "ChatWidget.h"

#include "ChatWidgetTestAccess.h"
#include "DataIntActGlobalSignal.h"
#include "QChatWebView.h"
#include "RoomTestSupport.h"
#include "ShowGlobalSignal.h"
#include "UserRightClickMenu.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <functional>

using roomtest::RoomFixture;

namespace {

// Equals 8589934599, too large for 32 bits. Code that cut an id down to an int would see 7 and
// miss the user.
constexpr qint64 kOther = (Q_INT64_C(1) << 33) + 7;

using testsupport::u;

// A room with two known users, the own one and another, and a shown view of fixed size. The view
// has no type yet: tests that need the hub signals call SetChatWidgetType themselves, while the
// others write straight to the page.
class ChatWidgetTest : public RoomFixture
{
protected:
    ChatWidgetTest()
    {
        ShowGlobalSignal::instance();
        addUser(kOwnUserId, u("self"), 10);
        addUser(kOther, u("other"), 20);
        view.resize(400, 300);
        view.show();
    }
    // Runs while the view still exists, because members are destroyed after the destructor's body.
    ~ChatWidgetTest() override { ShowGlobalSignal::release(); }

    // Enters a user in the room's map under the mutex for online users. The messages take nickname
    // and number from such a record, as in other(20).
    void addUser(qint64 id, const QString& nick, qint64 number)
    {
        SHOW_USER_INFO user;
        user.m_nUserID = id;
        user.m_strNickName = nick;
        user.m_nLumonum = number;
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_userInfoMap.insert(id, user);
    }

    QWebFrame* frame() { return ChatWidgetTestAccess::WebView(view)->page()->mainFrame(); }
    // Counts the div elements really on the page. This is not the same as MsgCount, which goes on
    // counting when the page is reset.
    int blocks() { return frame()->documentElement().findAll(QStringLiteral("div")).count(); }
    QString pageText() { return frame()->toPlainText(); }

    // Makes a named copy, so tests can pass a temporary to WriteHtml.
    void write(const QString& text)
    {
        QString html = text;
        view.WriteHtml(html);
    }

    // The centre of an element once the page has laid it out.
    QPoint centreOf(const QString& selector)
    {
        const QWebElement element = frame()->findFirstElement(selector);
        // Before layout the geometry is empty and its centre would be a point outside the element.
        EXPECT_TRUE(testsupport::qtWaitUntil([&] { return !element.geometry().isEmpty(); }));
        // The geometry is relative to the whole document and a mouse event to the visible part. An
        // element centred at y 500 on a page scrolled by 450 is clicked at y 50.
        return element.geometry().center() - frame()->scrollPosition();
    }

    // Uses sendEvent, so the view's contextMenuEvent has finished when this returns and the tests
    // can check the menus at once.
    void rightClick(const QPoint& pos)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, ChatWidgetTestAccess::WebView(view)->mapToGlobal(pos));
        QCoreApplication::sendEvent(ChatWidgetTestAccess::WebView(view), &event);
    }

    ChatWidget view;
};

// Raises six signals that belong in the public view and one that does not, then checks the count
// and the text of the page.
TEST_F(ChatWidgetTest, PublicViewShowsEchoesReceivedMessagesGiftsAndNotices)
{
    view.SetChatWidgetType(true);
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("m_ctrlWidget"))->isVisible());
    {
        // The record is locked only within this block, so the lock is free again before the
        // signals below run the view's slots.
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nUserID = 3003;
        manager().m_curAnchorInfo.m_strAnchorText = u("anchor");
    }

    // The leading braces are an empty message header; without them the text would count as having
    // no header.
    ShowGlobalSignal::instance()->public_ChatMessage(kOwnUserId, u("{}mine"));
    DataIntActGlobalSignal::instance()->UpDataUI_RecvPublicChatMsg(kOther, u("{}<b>yours</b>"));
    DataIntActGlobalSignal::instance()->UpDataUI_SetAmusementTaskFlower(kOther, 3003, 2);
    ShowGlobalSignal::instance()->public_NoEnoughFlowerMessage(9);
    // Code 23 is the entry at index 22 of the state texts, 上麦模式结束音频失败, which is looked for below.
    DataIntActGlobalSignal::instance()->Signal_SetVedioAndAudioState(23);
    DataIntActGlobalSignal::instance()->Signal_EmbraceUserOnMicOrder(u("adm"), u("bob"), true);
    // Private messages belong to the other view.
    DataIntActGlobalSignal::instance()->UpDataUI_RecvPrivateChatMsg(kOther, kOwnUserId, u("psst"));

    // Six are the own message, the received one, the flowers, the flower shortage, the media state
    // and the queue notice. A seventh would mean the private line got in.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return ChatWidgetTestAccess::MsgCount(view) == 6; }));
    EXPECT_EQ(blocks(), 6);
    const QString text = pageText();
    EXPECT_TRUE(text.contains(u("self(10)")));
    EXPECT_TRUE(text.contains(u("mine")));
    // The received markup shows as text and makes no element.
    EXPECT_TRUE(text.contains(u("<b>yours</b>")));
    EXPECT_EQ(frame()->documentElement().findAll(QStringLiteral("b")).count(), 0);
    // The gift line separates its parts with non-breaking spaces, and the plain text of the page
    // keeps them, so ordinary spaces would not match.
    const QChar nbsp(0xA0);
    EXPECT_TRUE(text.contains(u("other") + nbsp + u("送给") + nbsp + u("anchor")));
    EXPECT_EQ(
        frame()->findFirstElement(QStringLiteral("img[src=\"qrc:/ChatWidget/rf_2\"]")).isNull(),
        false);
    EXPECT_TRUE(text.contains(u("你还有9秒就可以获得一朵鲜花")));
    EXPECT_TRUE(text.contains(u("上麦模式结束音频失败")));
    EXPECT_TRUE(text.contains(u("已将[bob]抱上麦序")));
    EXPECT_FALSE(text.contains(u("psst")));
}

// The room window has a public and a private view: a notice that the room's
// hub raises is written once in each of them, whichever is in sight.
TEST_F(ChatWidgetTest, RoomNoticesAreWrittenOnceInEachView)
{
    // A notice, the hub call that raises it and the whole text the page must then show.
    struct Case
    {
        const char* name;
        std::function<void(DataIntActGlobalSignal*)> raise;
        const char* text;
    };
    const Case cases[] = {
        {"no camera", [](DataIntActGlobalSignal* hub) { hub->CheckVidioDeviceSet(); },
         "通知：请检测您的视频设备设置."},
        {"no microphone", [](DataIntActGlobalSignal* hub) { hub->CheckAudioDeviceSet(); },
         "通知：请检测您的音频设备设置."},
        {"media server unreachable",
         [](DataIntActGlobalSignal* hub) { hub->SetVedioAndAudioState(2); },
         "连接媒体服务器失败，请检查您的网络连接."},
        {"put on the queue",
         [](DataIntActGlobalSignal* hub) {
             hub->Fun_EmbraceUserOnMicOrder(u("adm"), u("bob"), true);
         },
         "通知：管理员[adm]已将[bob]抱上麦序"},
    };
    view.SetChatWidgetType(true);
    // A second view on the same hub, of the private type, so both listen at the same time.
    ChatWidget privateView;
    privateView.SetChatWidgetType(false);
    QWebFrame* privateFrame = ChatWidgetTestAccess::WebView(privateView)->page()->mainFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pages start empty for each case, so a count of 1 means this notice was written
        // exactly once.
        view.ClearHtmlContext();
        privateView.ClearHtmlContext();
        c.raise(DataIntActGlobalSignal::instance());
        // The hub's signal reaches both views' slots within this call.
        EXPECT_EQ(ChatWidgetTestAccess::MsgCount(view), 1);
        // Compares the whole page text, so a leftover or an additional notice would fail it as
        // well.
        EXPECT_EQ(pageText().trimmed(), u(c.text));
        EXPECT_EQ(ChatWidgetTestAccess::MsgCount(privateView), 1);
        EXPECT_EQ(privateFrame->toPlainText().trimmed(), u(c.text));
    }
}

// A second set of connections would write the message twice and give a count of 2.
TEST_F(ChatWidgetTest, SettingTheTypeTwiceConnectsOnce)
{
    view.SetChatWidgetType(true);
    view.SetChatWidgetType(true);
    ShowGlobalSignal::instance()->public_ChatMessage(kOwnUserId, u("{}once"));
    EXPECT_EQ(ChatWidgetTestAccess::MsgCount(view), 1);
}

// Follows a private chat from the first lines through the choice of a partner to closing the bar.
TEST_F(ChatWidgetTest, PrivateViewShowsPrivateMessagesAndPicksThePartner)
{
    view.SetChatWidgetType(false);
    auto* bar = view.findChild<QWidget*>(QStringLiteral("m_ctrlWidget"));
    auto* name = view.findChild<QLabel*>(QStringLiteral("m_chatUserNameLabel"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(name->text(), u("请选择私聊对象"));

    // Sent to the hub to prove that it stays out: the count below must reach 2 and not 3.
    ShowGlobalSignal::instance()->public_ChatMessage(kOwnUserId, u("{}public"));
    DataIntActGlobalSignal::instance()->UpDataUI_RecvPrivateChatMsg(kOther, kOwnUserId,
                                                                    u("hello [微笑]"));
    ShowGlobalSignal::instance()->private_ChatMessage(kOwnUserId, kOther, u("back"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return ChatWidgetTestAccess::MsgCount(view) == 2; }));
    EXPECT_FALSE(pageText().contains(u("public")));
    // The two directions are worded differently: a received line names the sender, the own line
    // names the receiver.
    EXPECT_TRUE(pageText().contains(u("other(20)对你说")));
    EXPECT_TRUE(pageText().contains(u("你对other(20)说")));
    EXPECT_FALSE(
        frame()->findFirstElement(QStringLiteral("img[src=\"qrc:/exp/exp/10.gif\"]")).isNull());

    // Clicking the partner's name makes him the partner and switches the
    // input to private mode.
    QSignalSpy mode(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_setChatMode);
    // Hidden first, so that its being visible later can only come from the click.
    bar->hide();
    // A real click on the page, so the link has to travel through the view's link delegation. The
    // first link is the sender's name in the received line.
    QTest::mouseClick(ChatWidgetTestAccess::WebView(view), Qt::LeftButton, Qt::NoModifier,
                      centreOf(QStringLiteral("a")));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return mode.count() == 1; }));
    // False stands for private mode here; closing the bar below sends true.
    EXPECT_EQ(mode.at(0).at(0).toBool(), false);
    EXPECT_EQ(name->text(), u("other"));
    EXPECT_TRUE(bar->isVisible());
    {
        // The choice must also be in the room's record and not just in the label.
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        EXPECT_EQ(manager().m_nPriChatUserId, kOther);
    }

    // A user who is not in the room is not chosen.
    view.linkClicked(QUrl(QStringLiteral("userid:999")));
    EXPECT_EQ(mode.count(), 1);

    // Closing hides the bar and sends the second mode signal, which puts the input back to public.
    view.findChild<QPushButton*>(QStringLiteral("m_closeBtn"))->click();
    EXPECT_FALSE(bar->isVisible());
    ASSERT_EQ(mode.count(), 2);
    EXPECT_EQ(mode.at(1).at(0).toBool(), true);
}

TEST_F(ChatWidgetTest, PublicViewIgnoresNameClicks)
{
    view.SetChatWidgetType(true);
    QSignalSpy mode(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_setChatMode);
    // This is the id of kOther, who is in the room, so the click is ignored because of the view's
    // type and not because the user is unknown.
    view.linkClicked(QUrl(QStringLiteral("userid:8589934599")));
    EXPECT_EQ(mode.count(), 0);
}

TEST_F(ChatWidgetTest, PageIsResetBeyondTwoHundredBlocks)
{
    // The limit is checked before a block is added. At the 201st write there are 200 blocks, which
    // is not yet too many, so 201 remain.
    for (int i = 0; i < 201; ++i) {
        write(QStringLiteral("<div class=\"mt10\">%1</div>").arg(i));
    }
    EXPECT_EQ(blocks(), 201);
    // Now 201 blocks are found, the page is emptied first and the new block stands alone on it.
    write(QStringLiteral("<div class=\"mt10\">last</div>"));
    EXPECT_EQ(blocks(), 1);
    EXPECT_EQ(pageText().trimmed(), QStringLiteral("last"));
    // The counter is not touched by the reset: 201 writes and this one. ClearHtmlContext, in
    // contrast, sets it to zero.
    EXPECT_EQ(ChatWidgetTestAccess::MsgCount(view), 202);

    view.ClearHtmlContext();
    EXPECT_EQ(ChatWidgetTestAccess::MsgCount(view), 0);
    EXPECT_EQ(blocks(), 0);
}

// A message refused while the switch is on is not stored for later: once the switch is off, the
// page shows just the newer one.
TEST_F(ChatWidgetTest, RejectedMessagesAreLost)
{
    QChatWebView* web = ChatWidgetTestAccess::WebView(view);
    web->RejectMsgAction()->trigger();
    EXPECT_EQ(web->RejectMsgAction()->text(), u("接收消息"));
    write(QStringLiteral("<div>lost</div>"));
    EXPECT_EQ(ChatWidgetTestAccess::MsgCount(view), 0);
    web->RejectMsgAction()->trigger();
    EXPECT_EQ(web->RejectMsgAction()->text(), u("拒收消息"));
    write(QStringLiteral("<div>kept</div>"));
    EXPECT_EQ(pageText().trimmed(), QStringLiteral("kept"));
}

// The message consists of one emoticon, so with pictures refused nothing is left to show and it is
// not even counted. The same message is counted once pictures are accepted again.
TEST_F(ChatWidgetTest, RejectedPicturesHideEmoticonOnlyMessages)
{
    view.SetChatWidgetType(true);
    ChatWidgetTestAccess::WebView(view)->RejectPicAction()->trigger();
    EXPECT_EQ(ChatWidgetTestAccess::WebView(view)->RejectPicAction()->text(), u("接收图片和表情"));
    view.PublicChatMessage(kOther, u("{}[微笑]"));
    EXPECT_EQ(ChatWidgetTestAccess::MsgCount(view), 0);
    ChatWidgetTestAccess::WebView(view)->RejectPicAction()->trigger();
    view.PublicChatMessage(kOther, u("{}[微笑]"));
    EXPECT_EQ(ChatWidgetTestAccess::MsgCount(view), 1);
}

// Sets two switches, clears the page, then checks all three: the two stay on and the untouched one
// stays off.
TEST_F(ChatWidgetTest, ClearingThePageKeepsTheSwitches)
{
    QChatWebView* web = ChatWidgetTestAccess::WebView(view);
    write(QStringLiteral("<div>x</div>"));
    web->LockAction()->trigger();
    web->RejectPicAction()->trigger();
    EXPECT_EQ(web->LockAction()->text(), u("解锁"));
    web->ClearAction()->trigger();
    EXPECT_EQ(blocks(), 0);
    EXPECT_TRUE(web->IsLocked());
    EXPECT_TRUE(web->IsRejectPic());
    EXPECT_FALSE(web->IsRejectMsg());
    // Unlocking after the clear proves that flag and label still go together.
    web->LockAction()->trigger();
    EXPECT_EQ(web->LockAction()->text(), u("锁屏"));
    EXPECT_FALSE(web->IsLocked());
}

TEST_F(ChatWidgetTest, ChatMenuHasItsActionsInOrder)
{
    QStringList texts;
    // Separators are written as a dash, so the grouping is checked along with the order.
    for (QAction* action : ChatWidgetTestAccess::WebView(view)->ChatMenu()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(texts, (QStringList{u("锁屏"), u("清屏"), u("-"), u("复制"), u("全选"), u("-"),
                                  u("拒收消息"), u("拒收图片和表情")}));
}

TEST_F(ChatWidgetTest, RightClickOnANameOpensTheUserMenuElsewhereTheChatMenu)
{
    // Destroyed at the end of the test, before the fixture's view. The web view holds it in a
    // QPointer, which then becomes null.
    UserRightClickMenu userMenu;
    view.SetChatWidgetType(true);
    view.SetUserRightClickMenu(&userMenu);
    view.PublicChatMessage(kOther, u("{}words to select"));
    ASSERT_EQ(ChatWidgetTestAccess::MsgCount(view), 1);

    // The link in the message is the sender's name, so the menu must open for kOther.
    rightClick(centreOf(QStringLiteral("a")));
    EXPECT_EQ(userMenu.TargetUserId(), kOther);
    EXPECT_TRUE(userMenu.isVisible());
    EXPECT_FALSE(ChatWidgetTestAccess::WebView(view)->ChatMenu()->isVisible());
    // Hidden again, so that the check after the next click is about that click alone.
    userMenu.hide();

    // Empty page space: the chat menu, with "复制" greyed out without a
    // selection.
    rightClick(QPoint(200, 280));
    EXPECT_TRUE(ChatWidgetTestAccess::WebView(view)->ChatMenu()->isVisible());
    EXPECT_FALSE(ChatWidgetTestAccess::WebView(view)->CopyAction()->isEnabled());
    EXPECT_FALSE(userMenu.isVisible());
    ChatWidgetTestAccess::WebView(view)->ChatMenu()->hide();

    // The entry is still disabled from the last opening; the next right click finds a selection
    // and enables it.
    ChatWidgetTestAccess::WebView(view)->SelectAllAction()->trigger();
    rightClick(QPoint(200, 280));
    EXPECT_TRUE(ChatWidgetTestAccess::WebView(view)->CopyAction()->isEnabled());
    ChatWidgetTestAccess::WebView(view)->ChatMenu()->hide();
}

TEST_F(ChatWidgetTest, ANullUserMenuKeepsTheOneSet)
{
    UserRightClickMenu userMenu;
    view.SetUserRightClickMenu(&userMenu);
    // Goes to the web view directly, so its own null check is what is tested.
    ChatWidgetTestAccess::WebView(view)->SetUserRightClickMenu(nullptr);
    EXPECT_EQ(ChatWidgetTestAccess::WebView(view)->UserMenu(), &userMenu);
}

// Sixty lines are far more than a view of 300 pixels holds, so the page must scroll.
TEST_F(ChatWidgetTest, NewContentScrollsToTheEndUnlessLocked)
{
    for (int i = 0; i < 60; ++i) {
        write(QStringLiteral("<div class=\"mt10\"><p>line %1</p></div>").arg(i));
    }
    // Waits for a scroll range as well, since before layout value and maximum are both 0 and would
    // count as being at the end.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return frame()->scrollBarMaximum(Qt::Vertical) > 0 &&
               frame()->scrollBarValue(Qt::Vertical) == frame()->scrollBarMaximum(Qt::Vertical);
    }));

    ChatWidgetTestAccess::WebView(view)->LockAction()->trigger();
    const int maximumBefore = frame()->scrollBarMaximum(Qt::Vertical);
    for (int i = 0; i < 20; ++i) {
        write(QStringLiteral("<div class=\"mt10\"><p>more %1</p></div>").arg(i));
    }
    // Waits until the page has really grown; otherwise an unchanged position would prove nothing
    // about the lock.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return frame()->scrollBarMaximum(Qt::Vertical) > maximumBefore; }));
    // Lets a scroll that is still queued run now, so it cannot slip past the checks.
    QCoreApplication::processEvents();
    // The position stays where it was when the view was locked.
    EXPECT_EQ(frame()->scrollBarValue(Qt::Vertical), maximumBefore);
    EXPECT_LT(frame()->scrollBarValue(Qt::Vertical), frame()->scrollBarMaximum(Qt::Vertical));
}

// A maximised room restored: the view gets shorter, and a view that showed
// the last line still shows it.
TEST_F(ChatWidgetTest, AViewAtItsEndStaysThereWhenItGetsShorter)
{
    for (int i = 0; i < 60; ++i) {
        write(QStringLiteral("<div class=\"mt10\"><p>line %1</p></div>").arg(i));
    }
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return frame()->scrollBarMaximum(Qt::Vertical) > 0 &&
               frame()->scrollBarValue(Qt::Vertical) == frame()->scrollBarMaximum(Qt::Vertical);
    }));
    // The view is at its end here, so this is its position as well as the limit.
    const int maximumBefore = frame()->scrollBarMaximum(Qt::Vertical);
    view.resize(400, 160);
    // The range must have changed first, or the next wait could be satisfied by the values from
    // before the resize.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return frame()->scrollBarMaximum(Qt::Vertical) > maximumBefore; }));
    EXPECT_TRUE(testsupport::qtWaitUntil([&] {
        return frame()->scrollBarValue(Qt::Vertical) == frame()->scrollBarMaximum(Qt::Vertical);
    })) << frame()->scrollBarValue(Qt::Vertical) << " of " << frame()->scrollBarMaximum(Qt::Vertical);
}

// Up to 300 messages the text comes back as it was. Above that, the first div is cut out, the text
// before it stays, and the count drops by one, from 301 to 300.
TEST_F(ChatWidgetTest, DeleteExtraChatInfoWorksOnTheTextAboveThreeHundred)
{
    const QString html = QStringLiteral("a<div>1</div><div>2</div>");
    EXPECT_EQ(view.DeleteExtraChatInfo(html), html);
    for (int i = 0; i < 301; ++i) {
        // Written as paragraphs, so the page has no div blocks and its own limit does not come
        // into play.
        write(QStringLiteral("<p>x</p>"));
    }
    EXPECT_EQ(view.DeleteExtraChatInfo(html), QStringLiteral("a<div>2</div>"));
    EXPECT_EQ(ChatWidgetTestAccess::MsgCount(view), 300);
}

TEST_F(ChatWidgetTest, AutoScrollGoesToTheEndEvenWhenLocked)
{
    view.InitWebView();
    // Set before the lock, and it wins over it: the view must reach its end although it is locked.
    view.SetAutoScrollToBottom(true);
    ChatWidgetTestAccess::WebView(view)->LockAction()->trigger();
    for (int i = 0; i < 60; ++i) {
        write(QStringLiteral("<div class=\"mt10\"><p>line %1</p></div>").arg(i));
    }
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return frame()->scrollBarMaximum(Qt::Vertical) > 0 &&
               frame()->scrollBarValue(Qt::Vertical) == frame()->scrollBarMaximum(Qt::Vertical);
    }));
}

TEST_F(ChatWidgetTest, TheBarNamesTheSenderAReceivedLineMadeThePartner)
{
    // The data layer makes the sender of a received private line the
    // partner that typed text goes to; the bar names him, also when the
    // pane was hidden as the line came, and follows each later sender.
    constexpr qint64 kThird = kOther + 1;
    addUser(kThird, u("third"), 30);
    view.SetChatWidgetType(false);
    auto* name = view.findChild<QLabel*>(QStringLiteral("m_chatUserNameLabel"));
    // The private pane is out of sight for the whole test, so the name has to be set without the
    // view being shown.
    view.hide();
    const struct
    {
        qint64 sender;
        // The list returns to the first sender, so a bar that changed only for new names would
        // fail.
        const char* shown;
    } lines[] = {{kOther, "other"}, {kThird, "third"}, {kOther, "other"}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.shown);
        {
            // Done by hand in place of the data layer, and before the signal, as the partner is
            // already recorded when the line arrives.
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_nPriChatUserId = line.sender;
        }
        DataIntActGlobalSignal::instance()->UpDataUI_RecvPrivateChatMsg(line.sender, kOwnUserId,
                                                                        u("hi"));
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return name->text() == u(line.shown); }));
    }
}

TEST_F(ChatWidgetTest, PartnerNameComesFromTheRoom)
{
    auto* name = view.findChild<QLabel*>(QStringLiteral("m_chatUserNameLabel"));
    // No partner is recorded yet, so the label asks the user to choose one.
    view.SetPriChatUserName();
    EXPECT_EQ(name->text(), u("请选择私聊对象"));
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_nPriChatUserId = kOther;
    }
    // A changed record alone is not enough in this test: the name is read again by this call.
    view.SetPriChatUserName();
    EXPECT_EQ(name->text(), u("other"));
}

// A partner's name longer than the bar ends with "…" inside it, before the
// close button, and stays whole in its tool tip, as written; a short one is
// shown whole. The same for a partner picked by a click on his name and
// for one named from the room's record.
TEST_F(ChatWidgetTest, ALongPartnerNameEndsWithAnEllipsisAndStaysWholeInItsTip)
{
    constexpr qint64 kLong = kOther + 2;
    // Twelve characters repeated twelve times make 144, too long for a view 400 wide. The markup
    // in the name shows whether label and tip treat it as text.
    const QString longName = u("<b>很长的名字</b>").repeated(12);
    addUser(kLong, longName, 40);
    view.SetChatWidgetType(false);
    auto* name = view.findChild<QLabel*>(QStringLiteral("m_chatUserNameLabel"));
    auto* close = view.findChild<QPushButton*>(QStringLiteral("m_closeBtn"));
    ASSERT_TRUE(name && close);
    // Two ways to the same label: a click on a name ends in SendUserID, while the other one
    // changes the record and has the view read it.
    const struct
    {
        const char* how;
        std::function<void(qint64)> choose;
    } ways[] = {
        {"picked", [this](qint64 id) { view.SendUserID(id); }},
        {"from the room",
         [this](qint64 id) {
             {
                 QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
                 manager().m_nPriChatUserId = id;
             }
             view.SetPriChatUserName();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        way.choose(kLong);
        // Room for the text can only be measured on a label that is shown and laid out, so the
        // test waits and then lets pending events run.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return name->isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
        // Keeps a label that shrank to little more than the ellipsis from passing.
        EXPECT_GE(name->text().size(), 10);
        // Without its last character, the ellipsis, the label must be an unchanged beginning of
        // the name.
        EXPECT_TRUE(longName.startsWith(name->text().chopped(1)));
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());
        // Both points are mapped to the view, so they can be compared: the label's right edge may
        // not go past the button's left one.
        EXPECT_LE(name->mapTo(&view, QPoint(name->width(), 0)).x(), close->mapTo(&view, QPoint()).x());
        EXPECT_TRUE(close->isVisible());
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        // Reads the tip as a tool tip would, as HTML. Getting the original name back, markup
        // included, proves it was escaped.
        QTextDocument tip;
        tip.setHtml(name->toolTip());
        EXPECT_EQ(tip.toPlainText(), longName);

        way.choose(kOther);
        // Choosing a short name straight after the long one also shows that the old tip is
        // removed.
        EXPECT_EQ(name->text(), u("other"));
        EXPECT_TRUE(name->toolTip().isEmpty());
    }
}

// The text is bold on the page, so a copy that kept the formatting would leave HTML on the
// clipboard.
TEST_F(ChatWidgetTest, CopyPutsTheSelectionOnTheClipboardAsText)
{
    write(QStringLiteral("<div><b>picked</b></div>"));
    // Emptied first, so the text found later comes from this copy and not from an earlier test.
    QApplication::clipboard()->clear();
    ChatWidgetTestAccess::WebView(view)->SelectAllAction()->trigger();
    ChatWidgetTestAccess::WebView(view)->CopyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("picked"));
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
}

TEST_F(ChatWidgetTest, PageCarriesItsTitleAndStyleSheet)
{
    // The title comes from the head that the initial and the reset page share.
    EXPECT_EQ(frame()->title(), u("聊天区"));
    write(QStringLiteral("<div class=\"mt10\"><cite class=\"cold90000\">red</cite></div>"));
    const QWebElement cite = frame()->findFirstElement(QStringLiteral("cite"));
    // Hexadecimal d9 is 217, so the class turns the text into rgb(217, 0, 0). The element sets no
    // colour itself, so this value proves that the style sheet was loaded from the resources
    // despite the network filter; the wait allows for loading.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] {
        return cite.styleProperty(QStringLiteral("color"), QWebElement::ComputedStyle) ==
               QStringLiteral("rgb(217, 0, 0)");
    })) << cite.styleProperty(QStringLiteral("color"), QWebElement::ComputedStyle).toStdString();
}

} // namespace
