// The chat input box against the real room state and the fake network
// object: what typing and the send keys do, the four typing limits, public
// and private sending with the records that reach the network, the echoes,
// the send-key menu, free flowers and the private-chat pane.

#include "ChatInfoEditWidget.h"

#include "ChatInfoEditWidgetTestAccess.h"
#include "ChatMessageText.h"
#include "DataIntActGlobalSignal.h"
#include "EmoticonPanelPlace.h"
#include "FontandEmotionUI.h"
#include "LumoPushButtonEx.h"
#include "PromptContentNull.h"
#include "QGroupManger.h"
#include "QUserManger.h"
#include "RichTextEditEx.h"
#include "RoomTestSupport.h"
#include "ShowGlobalSignal.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMovie>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

using roomtest::recordOf;
using roomtest::RoomFixture;
using roomtest::valueOf;

namespace {

// The value is 17179869187. Cut to 32 bits it would be 3, so comparing the id in a record or an
// echo shows whether it was narrowed on the way.
constexpr qint64 kPartner = (Q_INT64_C(1) << 34) + 3; // needs all 64 bits

using testsupport::u;

// Gives each test a shown input box over the fixture's room state, wired to a prompt. The user
// starts as level 1 with no speed limit set, so plain typing and sending work until a test changes
// the room record through setOwnLevel() or setChannel(). Sends are read back from the fixture's
// journal, and answer() plays the service's part.
class ChatInfoEditWidgetTest : public RoomFixture
{
protected:
    ChatInfoEditWidgetTest()
    {
        ShowGlobalSignal::instance();
        {
            // The inner scope drops the lock before the box is built and shown, so code run by
            // those steps can take the same lock.
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_curUserInfo.m_nVestLevel = 1;
            manager().m_curUserInfo.m_nNobleLevel = 2;
            manager().m_curChannelInfo.m_channelSet.channelvisitorsendtextlength = 100;
        }
        box = std::make_unique<ChatInfoEditWidget>();
        box->SetPrompWidget(&prompt);
        box->resize(300, 100);
        box->show();
    }
    ~ChatInfoEditWidgetTest() override
    {
        // The box goes first, while the signal object it is connected with still exists: the
        // reverse of the order in the constructor.
        box.reset();
        ShowGlobalSignal::release();
    }

    RichTextEditEx* editor() { return ChatInfoEditWidgetTestAccess::Editor(*box); }
    // Finds the button by its object name, which ties the tests to those names. An unknown name
    // gives null, and the callers use the result without checking it.
    QPushButton* button(const char* name)
    {
        return box->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The prompt's message is spread over two labels, contentLabel1 and contentLabel2, so a test
    // reads the half that it is about.
    QString promptLine(const char* name)
    {
        return prompt.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // Changes the record without sending a signal. The box reads the level when it next checks a
    // text, so a test can change it between two key presses.
    void setOwnLevel(int level)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVestLevel = level;
    }
    // visitorLength is the guests' text limit, 0 for none. speedWho chooses whom the speed limit
    // covers: with 1 it holds level 2 but not level 3, with 2 it holds level 0 but not level 1.
    // speedTime is the interval in seconds, where 0 lets everyone talk; a speedEffect of 2
    // switches the limit off as well.
    void setChannel(int visitorLength, int speedWho, int speedEffect, int speedTime)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        ChannelInfoAndSet& set = manager().m_curChannelInfo.m_channelSet;
        set.channelvisitorsendtextlength = visitorLength;
        set.channellimitchatspeedisclock = speedWho;
        set.channellimitchatspeedeffect = speedEffect;
        set.channellimitchatspeedtime = speedTime;
    }

    // Sends one key event per character, so the text passes through the editor's event() and the
    // box can react after each letter, unlike with setPlainText().
    void type(const QString& text) { QTest::keyClicks(editor(), text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(editor(), key, modifiers);
    }

    // Counts from the start of the test, so a loop over several cases has to compare with the
    // value it took before the case.
    std::size_t groupSends() const { return callsOf("SendGroupMsg").size(); }
    // The service's answer to the public line whose send returned `seq`.
    void answer(int seq, int result) { emit QGroupManger::instance()->GroupLineAnswered(seq, result); }

    // Declared ahead of the box because the box keeps a pointer to it: members are destroyed in
    // reverse order, so the prompt outlives the box.
    PromptContentNull prompt;
    std::unique_ptr<ChatInfoEditWidget> box;
};

// Follows one line all the way: key press, record handed to the network, the service's answer,
// echo to the chat view, and the view's own parser.
TEST_F(ChatInfoEditWidgetTest, EnterSendsAPublicMessageWithTheRoomRecord)
{
    QSignalSpy echo(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_public_ChatMessage);
    // The next faked network call returns 31. The box takes that as the line's number, and
    // answer(31, 0) below refers to it.
    journal().scriptResults({31});
    type(u("a < b "));
    editor()->insertPlainText(u("你好")); // key clicks carry Latin-1 only
    press(Qt::Key_Return);

    ASSERT_EQ(groupSends(), 1u);
    const auto record = recordOf<SendGroupMsgRequest_t>(callsOf("SendGroupMsg").front());
    EXPECT_EQ(valueOf(record.from_user_id), static_cast<quint64>(kOwnUserId));
    EXPECT_EQ(valueOf(record.group_number), kChannelId);
    EXPECT_EQ(valueOf(record.group_type), 1u);
    EXPECT_EQ(valueOf(record.message_type), 1u);
    EXPECT_EQ(valueOf(record.message_priority), 0u);
    // The length comes from message_len, so the check also covers that field and does not rely on
    // a terminating null in the buffer.
    const QByteArray sent(record.message, static_cast<int>(valueOf(record.message_len)));
    const QString text = QString::fromUtf8(sent);
    // The levels 1 and 2 are those the fixture's constructor wrote into the room record. The keys
    // are in ascending order, as fontHeaderText() writes them.
    EXPECT_TRUE(text.startsWith(u(
        R"({"b":"000","c":"#000000","f":"微软雅黑","nickname":"self","nmanagelel":1,"noblelel":2,"s":12})")))
        << text.toStdString();
    // The leading brace is the header's last character, so this also proves that the body follows
    // the header with nothing in between.
    EXPECT_TRUE(text.endsWith(u("}a &lt; b 你好")));

    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    // Sending alone shows nothing. The line is held under its number until the answer arrives, and
    // only a result of 0 turns it into an echo.
    EXPECT_EQ(echo.count(), 0) << "shown once the service took it";
    answer(31, 0);
    ASSERT_EQ(echo.count(), 1);
    EXPECT_EQ(echo.at(0).at(0).toLongLong(), kOwnUserId);
    EXPECT_EQ(echo.at(0).at(1).toString(), text);

    // The chat view's reader shows what was typed.
    const ChatMessageText::Parsed parsed =
        ChatMessageText::read(text, ChatMessageText::Kind::Public);
    // The parser hands the reference on as it stands in the message; it does not turn it back into
    // an angle bracket.
    EXPECT_EQ(parsed.body, u("a &lt; b 你好"));
    EXPECT_EQ(parsed.font.family, u("微软雅黑"));
}

// A public line the service refuses (or that cannot be sent) is not shown
// anywhere: the prompt says it did not go out, and the one reason why.
TEST_F(ChatInfoEditWidgetTest, ARefusedOrUnsentPublicLineIsReportedAndNotShown)
{
    // Pairs a result code of the service with the text the second prompt label has to show for it.
    struct Case
    {
        int answer;
        const char* reason;
    };
    const Case cases[] = {{403, "你已不在频道中。"},
                          {423, "你已被管理员禁止打字。"},
                          {424, "当前频道禁止黄马以下身份打字。"},
                          {425, "当前频道禁止游客打字。"},
                          {429, "发言太频繁，请稍后再试。"},
                          {451, "服务器拒绝了这条消息。"}};
    QSignalSpy echo(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_public_ChatMessage);
    // Raised before each use, so the six lines carry the numbers 41 to 46 and an answer cannot
    // match a line of an earlier case.
    int seq = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Hidden again for each case; otherwise the prompt left by the case before would satisfy
        // the visibility check.
        prompt.hide();
        journal().scriptResults({++seq});
        // SendOutChatText() takes a complete message, header included. The two braces are an empty
        // header, which keeps the text in its usual form without going through the editor.
        box->SendOutChatText(u("{}line"));
        answer(seq, c.answer);
        EXPECT_TRUE(prompt.isVisible());
        EXPECT_EQ(promptLine("contentLabel1"), u("公屏消息没有发出，"));
        EXPECT_EQ(promptLine("contentLabel2"), u(c.reason));
    }
    EXPECT_EQ(echo.count(), 0);

    // The hub's answer is the latest group line's, of any window: it neither
    // shows nor reports a room line.
    prompt.hide();
    journal().scriptResults({60});
    box->SendOutChatText(u("{}mine"));
    // This signal carries a result but no line number, so the box cannot tell whose answer it is
    // and must not act on it.
    DataIntActGlobalSignal::instance()->UpDataUI_RecvSendGroupMsgResponse_signle(403);
    answer(59, 403); // a friends' group line's
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(echo.count(), 0);
    answer(60, 0);
    EXPECT_FALSE(prompt.isVisible()) << "an accepted line says nothing";
    ASSERT_EQ(echo.count(), 1);
    EXPECT_EQ(echo.at(0).at(1).toString(), u("{}mine"));
    answer(60, 0);
    EXPECT_EQ(echo.count(), 1) << "each line is shown once";

    // Not sent at all: told at once, and not echoed as if it had gone.
    journal().scriptResults({0});
    type(u("hello"));
    press(Qt::Key_Return);
    // Six refused cases, the accepted line and this one. The call is recorded even though it
    // returned 0, the result that stands for a line that was not sent.
    EXPECT_EQ(groupSends(), 8u);
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(promptLine("contentLabel2"), u("无法连接服务器。"));
    // Still the one echo of the accepted line. A result of 0 gives no number to wait for, so the
    // failure is reported without any answer.
    EXPECT_EQ(echo.count(), 1);
}

// Two lines in flight are answered each by its own number, in any order.
TEST_F(ChatInfoEditWidgetTest, EachPublicLineIsShownByItsOwnAnswer)
{
    QSignalSpy echo(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_public_ChatMessage);
    // Results are used up in order: the first send gets 71 and the second 72. The answers then
    // come the other way round.
    journal().scriptResults({71, 72});
    box->SendOutChatText(u("{}first"));
    box->SendOutChatText(u("{}second"));
    answer(72, 0);
    answer(71, 425);
    // Were answers matched by arrival instead of by number, the acceptance of 72 would show the
    // first line and the refusal would hit the second.
    ASSERT_EQ(echo.count(), 1);
    EXPECT_EQ(echo.at(0).at(1).toString(), u("{}second"));
    EXPECT_EQ(promptLine("contentLabel2"), u("当前频道禁止游客打字。"));
}

// A line whose answer does not come is reported, not left standing or
// silently lost; one whose room was left is forgotten.
TEST_F(ChatInfoEditWidgetTest, AnUnansweredPublicLineIsReportedAfterAWhile)
{
    QSignalSpy echo(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_public_ChatMessage);
    QTimer* timer = nullptr;
    for (QTimer* t : box->findChildren<QTimer*>()) {
        // The box gives no access to this timer, so it is recognised by being single-shot and by
        // its interval. Another single-shot timer with the same interval would make this lookup
        // ambiguous.
        if (t->isSingleShot() && t->interval() == ChatInfoEditWidget::kPublicAnswerWait) {
            timer = t;
        }
    }
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive()) << "nothing waits: no timer runs";
    journal().scriptResults({81});
    box->SendOutChatText(u("{}lost"));
    ASSERT_TRUE(timer->isActive());
    prompt.hide();
    // Emits the timeout without waiting out the interval. The direct connection runs the handlers
    // before the call returns, so the next lines can check their effect.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(promptLine("contentLabel2"), u("服务器没有回应。"));
    // The line was given up at the timeout, so even an acceptance must not show it: the user has
    // already been told that it failed.
    answer(81, 0);
    EXPECT_EQ(echo.count(), 0) << "reported lines are not shown later";

    journal().scriptResults({82});
    box->SendOutChatText(u("{}left behind"));
    // Only the signal is sent here, not the reset of the room state itself; the box has to drop
    // its waiting lines on the signal alone.
    emit DataIntActGlobalSignal::instance()->UpDataUI_ResetShowDate_signle();
    EXPECT_FALSE(timer->isActive());
    answer(82, 0);
    EXPECT_EQ(echo.count(), 0);
}

// The button does not pass through the editor's key signals, so it needs its own proof that it
// ends in a send.
TEST_F(ChatInfoEditWidgetTest, TheSendButtonSendsToo)
{
    type(u("hi"));
    button("m_sendBtn")->click();
    EXPECT_EQ(groupSends(), 1u);
}

TEST_F(ChatInfoEditWidgetTest, SendKeyModes)
{
    // Enter mode: Ctrl+Enter does nothing and inserts no line break.
    type(u("x"));
    // With exactly Ctrl held the editor emits CtrlEnterClick() and consumes the key. The box
    // ignores that signal in this mode, and QTextEdit does not see the key, hence no line break.
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(groupSends(), 0u);
    EXPECT_EQ(editor()->toPlainText(), u("x"));

    // Ctrl+Enter mode, chosen in the send-key menu.
    QAction* ctrlEnter = ChatInfoEditWidgetTestAccess::ReplyMenu(*box)->actions().at(1);
    // The menu's order matters to this test: action 0 is the Enter mode, action 1 the Ctrl+Enter
    // mode.
    EXPECT_EQ(ctrlEnter->text(), u("按Ctrl+Enter键发送消息"));
    EXPECT_FALSE(ctrlEnter->isChecked());
    ctrlEnter->trigger();
    EXPECT_TRUE(ctrlEnter->isChecked());
    // The two entries exclude each other, so choosing one has to clear the other's check mark.
    EXPECT_FALSE(ChatInfoEditWidgetTestAccess::ReplyMenu(*box)->actions().at(0)->isChecked());
    EXPECT_FALSE(ChatInfoEditWidgetTestAccess::IsEnterSend(*box));
    // The main key and the keypad key have different codes. Both are consumed by the editor, so
    // the text stays the same although neither sends in this mode.
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    EXPECT_EQ(groupSends(), 0u);
    EXPECT_EQ(editor()->toPlainText(), u("x"));
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(groupSends(), 1u);

    ChatInfoEditWidgetTestAccess::ReplyMenu(*box)->actions().at(0)->trigger();
    EXPECT_TRUE(ChatInfoEditWidgetTestAccess::IsEnterSend(*box));
}

// QTextEdit by itself would insert a tab character; the unchanged text shows that the editor's
// keyPressEvent() dropped the key.
TEST_F(ChatInfoEditWidgetTest, TabIsDropped)
{
    type(u("a"));
    press(Qt::Key_Tab);
    EXPECT_EQ(editor()->toPlainText(), u("a"));
}

// With nothing typed the send button serves as a switch for the menu: the first click opens it,
// the second closes it, and neither sends.
TEST_F(ChatInfoEditWidgetTest, EmptyInputOpensAndClosesTheSendKeyMenu)
{
    button("m_sendBtn")->click();
    EXPECT_TRUE(ChatInfoEditWidgetTestAccess::ReplyMenu(*box)->isVisible());
    button("m_sendBtn")->click();
    EXPECT_FALSE(ChatInfoEditWidgetTestAccess::ReplyMenu(*box)->isVisible());
    EXPECT_EQ(groupSends(), 0u);
}

// Blank text is a third case beside empty input and a message: it is removed from the editor
// without a send, by the key as well as by the button.
TEST_F(ChatInfoEditWidgetTest, WhiteSpaceIsClearedNotSent)
{
    type(u("   "));
    press(Qt::Key_Return);
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    type(u("  "));
    button("m_sendBtn")->click();
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    EXPECT_EQ(groupSends(), 0u);
}

// The cases sit on both sides of each border. Mode 1 refuses level 3 and lets level 4 through,
// mode 2 refuses level 0 and lets level 1 through, and mode 0 lets even level 0 talk.
TEST_F(ChatInfoEditWidgetTest, TypingLimitModeBarsLowLevels)
{
    QSignalSpy limited(box.get(), &ChatInfoEditWidget::sigChannelLimitInput);
    const struct
    {
        int mode;
        int level;
        bool refused;
    } cases[] = {{1, 3, true}, {1, 4, false}, {2, 0, true}, {2, 1, false}, {0, 0, false}};
    for (const auto& c : cases) {
        manager().SetChannelLimitType(c.mode);
        setOwnLevel(c.level);
        // Sends and signals add up over the loop, so each case is judged by the difference from
        // these starting values.
        const std::size_t before = groupSends();
        const int signalsBefore = limited.count();
        // Replaces whatever the case before left in the editor; typing would add to a refused text
        // that is still there.
        editor()->setPlainText(u("x"));
        button("m_sendBtn")->click();
        // An unchanged count means that nothing was sent, which has to be true exactly for the
        // refused cases.
        EXPECT_EQ(groupSends() == before, c.refused) << c.mode << "/" << c.level;
        EXPECT_EQ(limited.count() - signalsBefore, c.refused ? 1 : 0) << c.mode << "/" << c.level;
    }
}

TEST_F(ChatInfoEditWidgetTest, GuestsTypeFreelyUntilTheRoomsLengthSettingArrives)
{
    setOwnLevel(0);
    // A length of 0 means that no limit is known yet. Taken literally, it would put a guest over
    // the limit with the first letter.
    setChannel(0, 0, 0, 0);
    type(u("hello before the settings"));
    EXPECT_FALSE(prompt.isVisible());
    press(Qt::Key_Return);
    EXPECT_EQ(groupSends(), 1u);
}

// A plain TEST, since the function works on numbers alone and needs neither widgets nor room
// state.
TEST(EmoticonPanelPlace, StaysOnTheScreenOfTheButton)
{
    using chatinput::detail::emoticonPanelPosition;
    // Two screens side by side with different sizes. The second starts at x 1920, so a clamp that
    // used the width alone instead of the screen's own right edge would go wrong there.
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const struct
    {
        QPoint button;
        QRect screen;
        QPoint expected;
    } cases[] = {
        {{100, 500}, left, {90, 450}},       // room to the right
        {{1800, 500}, left, {1520, 450}},    // clamped to the first screen's edge
        {{2000, 500}, right, {1990, 450}},   // on the second screen: not pulled back
        {{3100, 500}, right, {2800, 450}},   // clamped to the second screen's edge
        {{3100, 500}, QRect(), {3090, 450}}, // no screen known: not moved
    };
    for (const auto& c : cases) {
        // The panel is 400 wide. For the button at 1800 it would start at 1790 and end at 2190,
        // past 1920, so it moves to 1920 - 400 = 1520. For the button at 3100 the edge is 1920 +
        // 1280 = 3200, which gives 2800. The edge lies one past QRect::right(), which is left +
        // width - 1.
        EXPECT_EQ(emoticonPanelPosition(c.button, 400, c.screen), c.expected)
            << c.button.x() << " on " << c.screen.x();
    }
}

TEST_F(ChatInfoEditWidgetTest, UsersOnTheTypingBanListCannotSend)
{
    QSignalSpy banned(box.get(), &ChatInfoEditWidget::sigNoInputText);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // The list holds user ids and is shared room state, so it is written under the room
        // record's lock.
        manager().m_limitTextUserList.append(kOwnUserId);
    }
    type(u("x"));
    press(Qt::Key_Return);
    EXPECT_EQ(banned.count(), 1);
    EXPECT_EQ(groupSends(), 0u);
    // A refused text stays in the editor, so the user does not lose it; compare blank text, which
    // is cleared.
    EXPECT_EQ(editor()->toPlainText(), u("x"));
}

TEST_F(ChatInfoEditWidgetTest, TheLengthNoticeSitsOnTheInputItConcerns)
{
    // As in the room: the input at the bottom of the right column, the
    // notice frame a child of the whole window.
    QWidget room;
    room.resize(1000, 700);
    // The column is on the heap and belongs to the room. The notice and the input are on the stack
    // with a parent, which works because they are declared after the room: they are destroyed
    // first and leave their parent, so it does not delete them.
    auto* column = new QWidget(&room);
    column->setGeometry(700, 0, 300, 700);
    PromptContentNull notice(&room);
    notice.hide();
    ChatInfoEditWidget input(column);
    input.SetPrompWidget(&notice);
    input.setGeometry(0, 560, 300, 140);
    room.show();
    // Positions are compared below, so the test waits until the window is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&room));

    setOwnLevel(0);
    setChannel(5, 0, 0, 0);
    // Six letters against a limit of five: the last one raises the notice while typing, without an
    // attempt to send.
    QTest::keyClicks(ChatInfoEditWidgetTestAccess::Editor(input), u("abcdef"));
    ASSERT_TRUE(notice.isVisible());
    // The input's own position is relative to the column, the notice's to the room. Mapping gives
    // the input's place in the room, here x 700 and y 560, so that the two can be compared.
    const QRect at(input.mapTo(&room, QPoint(0, 0)), input.size());
    // QRect::bottom() is the last row inside the rectangle, so one more is the row where the input
    // has to begin: the notice rests on it without a gap or an overlap.
    EXPECT_EQ(notice.geometry().bottom() + 1, at.top());
    EXPECT_GE(notice.x(), at.left());
    EXPECT_LE(notice.geometry().right(), at.right());
    EXPECT_TRUE(room.rect().contains(notice.geometry()));
}

TEST_F(ChatInfoEditWidgetTest, GuestsSeeTheLengthLimitAsSoonAsTheyPassIt)
{
    setOwnLevel(0);
    setChannel(20, 0, 0, 0);
    // Exactly 20 characters are still within the limit; the next one is the first that is too
    // many.
    type(QString(20, QLatin1Char('a')));
    EXPECT_FALSE(prompt.isVisible());
    type(u("b"));
    EXPECT_TRUE(prompt.isVisible());
    // One sentence runs over both labels and is broken in the middle of a word, so the halves have
    // to be checked as they are.
    EXPECT_EQ(promptLine("contentLabel1"), u("你是游客，当前频道游客的输"));
    EXPECT_EQ(promptLine("contentLabel2"), u("入内容不能超过20个字"));
    press(Qt::Key_Return);
    EXPECT_EQ(groupSends(), 0u);

    // A member is not limited.
    setOwnLevel(1);
    // The refused text is still in the editor, so the same 21 characters now go out with nothing
    // changed but the level.
    press(Qt::Key_Return);
    EXPECT_EQ(groupSends(), 1u);
    EXPECT_FALSE(prompt.isVisible());
}

TEST_F(ChatInfoEditWidgetTest, TalkingTooFastShowsTheSecondsLeft)
{
    setChannel(100, 1, 0, 10);
    setOwnLevel(2);
    // Moves the time of the last send instead of waiting. With an interval of 10 seconds and 4 of
    // them gone, 10 - 4 = 6 are left for the prompt.
    ChatInfoEditWidgetTestAccess::setLastSendSecondsAgo(*box, 4);
    type(u("x"));
    press(Qt::Key_Return);
    EXPECT_EQ(groupSends(), 0u);
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(promptLine("contentLabel1"), u("你的说话速度太快了，请等待"));
    EXPECT_EQ(promptLine("contentLabel2"), u("6秒后再输入。"));

    // Level 3 is not limited by this setting; the send starts a new interval.
    setOwnLevel(3);
    // The text refused before is sent by a level the limit does not cover, yet this send is
    // recorded as the latest one. That is why the next attempt at level 2 has the full 10 seconds
    // ahead of it.
    press(Qt::Key_Return);
    EXPECT_EQ(groupSends(), 1u);
    setOwnLevel(2);
    type(u("y"));
    press(Qt::Key_Return);
    EXPECT_EQ(groupSends(), 1u);
    EXPECT_EQ(promptLine("contentLabel2"), u("10秒后再输入。"));
}

// The first row is refused, and the second and third differ from it in one setting that lets the
// user talk. Rows four and five take the other choice of whom the limit covers, on both sides of
// its border. In the last row the interval of 3 seconds is already over after 4.
TEST_F(ChatInfoEditWidgetTest, SpeedLimitSettingsThatLetUsersTalk)
{
    const struct
    {
        int who, effect, time, level;
        bool limited;
    } cases[] = {{1, 0, 10, 2, true},  {1, 2, 10, 2, false}, {1, 0, 0, 2, false},
                 {2, 0, 10, 1, false}, {2, 0, 10, 0, true},  {1, 0, 3, 2, false}};
    for (const auto& c : cases) {
        setChannel(100, c.who, c.effect, c.time);
        setOwnLevel(c.level);
        // Set again for each case, because a case that sends starts a new interval and would block
        // the next one.
        ChatInfoEditWidgetTestAccess::setLastSendSecondsAgo(*box, 4);
        const std::size_t before = groupSends();
        editor()->setPlainText(u("x"));
        press(Qt::Key_Return);
        EXPECT_EQ(groupSends() == before, c.limited)
            << c.who << "/" << c.effect << "/" << c.time << "/" << c.level;
    }
}

TEST_F(ChatInfoEditWidgetTest, PrivateModeSendsToThePartnerAndStartsNoInterval)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        PRICHATUSER_INFO partner;
        partner.m_nUserID = kPartner;
        partner.m_strMtsAddress = QStringLiteral("127.0.0.1");
        partner.m_nMtsPort = 4567;
        // Both entries are needed: the chosen partner's id, and under that id the record with his
        // address. With the address known the line goes out at once.
        manager().m_nPriChatUserId = kPartner;
        manager().m_priChatUserMap.insert(kPartner, partner);
    }
    setChannel(100, 1, 0, 10);
    setOwnLevel(2);
    // A minute is well past the 10 second interval, so the private line and the public one after
    // it both start from an expired limit.
    ChatInfoEditWidgetTestAccess::setLastSendSecondsAgo(*box, 60);
    QSignalSpy echo(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_private_ChatMessage);

    // The mode is switched through the shared signal object; the check below shows that the box
    // follows it.
    ShowGlobalSignal::instance()->setChatMode(false);
    EXPECT_FALSE(ChatInfoEditWidgetTestAccess::IsPublicChat(*box));
    type(u("secret"));
    press(Qt::Key_Return);

    ASSERT_EQ(callsOf("SendMessage").size(), 1u);
    EXPECT_EQ(groupSends(), 0u);
    const auto record = recordOf<SendMsgRequest_t>(callsOf("SendMessage").front());
    EXPECT_EQ(valueOf(record.from_user_id), static_cast<quint64>(kOwnUserId));
    // The partner's id does not fit into 32 bits, so this fails if the record or the code filling
    // it narrows the id.
    EXPECT_EQ(valueOf(record.to_user_id), static_cast<quint64>(kPartner));
    EXPECT_STREQ(record.mts_ip, "127.0.0.1");
    EXPECT_EQ(valueOf(record.mts_port), 4567u);
    EXPECT_EQ(valueOf(record.message_type), 100u);
    const QString text =
        QString::fromUtf8(record.message, static_cast<int>(valueOf(record.message_len)));
    EXPECT_TRUE(text.endsWith(u("}secret")));
    // Unlike a public line, a private one is echoed as soon as it is sent; no answer has been
    // given here.
    ASSERT_EQ(echo.count(), 1);
    EXPECT_EQ(echo.at(0).at(0).toLongLong(), kOwnUserId);
    EXPECT_EQ(echo.at(0).at(1).toLongLong(), kPartner);
    EXPECT_EQ(echo.at(0).at(2).toString(), text);

    // The private message did not start the speed interval.
    ShowGlobalSignal::instance()->setChatMode(true);
    type(u("public"));
    press(Qt::Key_Return);
    // Level 2 is held by the 10 second limit, so this send would be refused if the private message
    // had counted as the latest one.
    EXPECT_EQ(groupSends(), 1u);
}

// The partner's address comes from an online-state answer that may arrive
// after the user has typed: those lines wait for it, in order, and when the
// answer says the partner cannot be reached the user is told.
TEST_F(ChatInfoEditWidgetTest, PrivateLinesWaitForThePartnersAddress)
{
    // Says when the partner's address becomes known relative to the typing. Offline means that an
    // answer does come, but with an empty address.
    enum class Arrival { Before, After, Offline };
    struct Case
    {
        const char* name;
        Arrival arrival;
        std::vector<const char*> lines;
    };
    const std::vector<Case> cases = {
        {"known before typing", Arrival::Before, {"first"}},
        {"arrives after typing", Arrival::After, {"first"}},
        {"two lines before arrival", Arrival::After, {"first", "second"}},
        {"never arrives (offline)", Arrival::Offline, {"first"}},
    };
    ShowGlobalSignal::instance()->setChatMode(false);
    qint64 partnerId = kPartner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new partner for each case, so that the address stored for the one before is not found
        // and the line really has to wait.
        ++partnerId;
        // Plays the arrival of an online-state answer: it stores the partner's record, then sends
        // the signal that makes the box look again. The lock is released before the signal,
        // because the handlers run inside that call and read the same record.
        const auto arrive = [&](const char* address) {
            {
                QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
                PRICHATUSER_INFO partner;
                partner.m_nUserID = partnerId;
                partner.m_strMtsAddress = QString::fromLatin1(address);
                // An empty address gets port 0, so the entry exists but names nowhere to send to.
                partner.m_nMtsPort = *address ? 4567 : 0;
                manager().m_priChatUserMap.insert(partnerId, partner);
            }
            DataIntActGlobalSignal::instance()->UpdateUI_GetUserOnlineStateResponse();
        };
        const std::size_t sendsBefore = callsOf("SendMessage").size();
        // Collects the texts sent since this case began and checks on the way that each went to
        // this case's partner. It reads the journal anew at every call, so it can be used before
        // and after the arrival.
        const auto sentTexts = [&] {
            QStringList texts;
            const auto calls = callsOf("SendMessage");
            for (std::size_t i = sendsBefore; i < calls.size(); ++i) {
                const auto record = recordOf<SendMsgRequest_t>(calls[i]);
                EXPECT_EQ(valueOf(record.to_user_id), static_cast<quint64>(partnerId));
                EXPECT_STREQ(record.mts_ip, "127.0.0.1");
                texts << QString::fromUtf8(record.message,
                                           static_cast<int>(valueOf(record.message_len)));
            }
            return texts;
        };
        prompt.hide();
        {
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_nPriChatUserId = partnerId;
        }
        if (c.arrival == Arrival::Before) {
            arrive("127.0.0.1");
        }
        QSignalSpy echo(ShowGlobalSignal::instance(),
                        &ShowGlobalSignal::single_private_ChatMessage);
        for (const char* line : c.lines) {
            type(u(line));
            press(Qt::Key_Return);
            // The editor is cleared although the line may still be waiting: from here on the box
            // holds it, and the user can type the next one.
            EXPECT_TRUE(editor()->toPlainText().isEmpty());
        }
        if (c.arrival != Arrival::Before) {
            EXPECT_TRUE(sentTexts().isEmpty()) << "sent before the address was known";
            EXPECT_EQ(echo.count(), 0);
            // Another user's answer leaves the lines waiting.
            {
                QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
                // Inserts a record for a different id and signals an answer. The box must look up
                // the partner each line was typed for, not take any answer as its own.
                manager().m_priChatUserMap.insert(partnerId + 1000, PRICHATUSER_INFO());
            }
            DataIntActGlobalSignal::instance()->UpdateUI_GetUserOnlineStateResponse();
            EXPECT_TRUE(sentTexts().isEmpty());
            arrive(c.arrival == Arrival::After ? "127.0.0.1" : "");
        }

        const QStringList sent = sentTexts();
        if (c.arrival == Arrival::Offline) {
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_EQ(echo.count(), 0);
            EXPECT_TRUE(prompt.isVisible());
            EXPECT_EQ(promptLine("contentLabel1"),
                      u("私聊消息没有发给%1，").arg(partnerId)); // no nickname known
            EXPECT_EQ(promptLine("contentLabel2"), u("对方不在线。"));
            // The next line to the partner known as offline is not sent either.
            prompt.hide();
            // The stored record now says that he is offline, so this line does not wait for
            // another answer but is reported at once.
            type(u("third"));
            press(Qt::Key_Return);
            EXPECT_TRUE(sentTexts().isEmpty());
            EXPECT_TRUE(prompt.isVisible());
            EXPECT_EQ(promptLine("contentLabel2"), u("对方不在线。"));
            // The checks below expect sent lines, and this case has none.
            continue;
        }
        ASSERT_EQ(sent.size(), static_cast<int>(c.lines.size()));
        ASSERT_EQ(echo.count(), sent.size());
        for (int i = 0; i < sent.size(); ++i) {
            // The brace before the text ties the line to the end of its header, and the index
            // checks that waiting lines go out in the order they were typed.
            EXPECT_TRUE(sent.at(i).endsWith(u("}") + u(c.lines.at(static_cast<std::size_t>(i)))))
                << sent.at(i).toStdString();
            EXPECT_EQ(echo.at(i).at(1).toLongLong(), partnerId);
            EXPECT_EQ(echo.at(i).at(2).toString(), sent.at(i));
        }
        EXPECT_FALSE(prompt.isVisible());
        // Sent once: a later answer sends nothing again.
        DataIntActGlobalSignal::instance()->UpdateUI_GetUserOnlineStateResponse();
        // A line leaves the waiting ones when it is sent, so the repeated signal must not add to
        // the count.
        EXPECT_EQ(sentTexts().size(), sent.size());
    }
}

// An online-state answer as the network object hands it to the user
// manager: the count, then the entries.
std::vector<char> onlineStateAnswer(const std::vector<UserOnlineState_t>& entries)
{
    GetUserOnlineStateResponse_t head{};
    // The receiver is given a bare pointer without a length, so this count is what tells it how
    // many entries follow and has to match them.
    head.user_count = static_cast<quint32>(entries.size());
    // Only the part in front of the entry array is copied. Using sizeof of the whole struct could
    // bring in space belonging to user_info and shift the real entries.
    const std::size_t headSize = offsetof(GetUserOnlineStateResponse_t, user_info);
    std::vector<char> bytes(reinterpret_cast<const char*>(&head),
                            reinterpret_cast<const char*>(&head) + headSize);
    for (const UserOnlineState_t& entry : entries) {
        const char* at = reinterpret_cast<const char*>(&entry);
        bytes.insert(bytes.end(), at, at + sizeof(entry));
    }
    return bytes;
}

UserOnlineState_t onlineEntry(qint64 userId, const char* address)
{
    UserOnlineState_t entry{};
    entry.user_id = static_cast<quint64>(userId);
    entry.online_state = 1;
    // strncpy() adds no null when the source fills the space. The entry was zeroed and the last
    // byte is left out here, so the address is always terminated.
    std::strncpy(entry.mts_ip, address, sizeof(entry.mts_ip) - 1);
    entry.mts_port = 4567;
    return entry;
}

// Lines waiting for an address that will not come (the request was not
// sent, the answer held nobody, or the answer was about another user) are
// dropped, and the prompt says to whom they did not go; the address coming
// after all sends none of them.
TEST_F(ChatInfoEditWidgetTest, WaitingPrivateLinesWhoseAddressWillNotComeAreReportedNotSent)
{
    // The ways a wait can end without an address: the request fails at once, the answer is empty,
    // or the answer speaks of someone else.
    enum class Outcome
    {
        NotSent,
        NoEntry,
        AboutAnother
    };
    struct Case
    {
        const char* name;
        Outcome outcome;
        std::vector<const char*> lines;
    };
    // A request that is not sent fails at once, before a second line: that
    // one would start a new wait.
    const Case cases[] = {
        {"request not sent", Outcome::NotSent, {"first"}},
        {"answer without an entry", Outcome::NoEntry, {"first", "second"}},
        {"answer replaced by one about another user", Outcome::AboutAnother, {"first", "second"}},
    };
    ShowGlobalSignal::instance()->setChatMode(false);
    qint64 partnerId = kPartner + 100;
    int sequence = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++partnerId;
        ++sequence;
        prompt.hide();
        {
            // The nicknames are kept under a different mutex from the room record, so each block
            // takes its own lock and they are not held together.
            QMutexLocker users(&manager().m_onlineUserMutex);
            SHOW_USER_INFO user;
            user.m_nUserID = partnerId;
            // Nine characters with a tag among them. The prompt is expected to keep the first
            // seven, add an ellipsis and show the angle bracket as text.
            user.m_strNickName = u("旅行家Ivy<b>");
            manager().m_userInfoMap.insert(partnerId, user);
        }
        {
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_nPriChatUserId = partnerId;
        }
        const std::size_t asksBefore = callsOf("GetUserOnlineState").size();
        const std::size_t sendsBefore = callsOf("SendMessage").size();
        // The result of the address request: 0 for one that could not be sent, otherwise the
        // number under which the answer is delivered below.
        journal().scriptResults({c.outcome == Outcome::NotSent ? 0 : sequence});
        for (const char* line : c.lines) {
            type(u(line));
            press(Qt::Key_Return);
        }
        // The address is asked for once, for the first waiting line.
        const auto asks = callsOf("GetUserOnlineState");
        // A second line joins the wait already running for this partner, so two typed lines still
        // make one request.
        ASSERT_EQ(asks.size(), asksBefore + 1);
        // Packed as on the wire: the id is copied out, not bound to a reference.
        EXPECT_EQ(valueOf(recordOf<GetUserOnlineStateRequest_t>(asks.back()).user_id[0]),
                  static_cast<quint64>(partnerId));

        if (c.outcome != Outcome::NotSent) {
            // While the answer is outstanding nothing has failed yet, so the user must not be told
            // anything.
            EXPECT_FALSE(prompt.isVisible());
            const std::vector<char> answer = onlineStateAnswer(
                c.outcome == Outcome::NoEntry
                    ? std::vector<UserOnlineState_t>{}
                    : std::vector<UserOnlineState_t>{onlineEntry(partnerId + 50, "127.0.0.1")});
            // Goes through the real user manager with the number of the request, so the whole way
            // from the raw answer to the prompt is covered.
            QUserManger::instance()->RecvMsg_GetUserOnlineStateResponse(answer.data(), sequence);
        }
        EXPECT_EQ(callsOf("SendMessage").size(), sendsBefore);
        EXPECT_TRUE(prompt.isVisible());
        EXPECT_EQ(promptLine("contentLabel1"), u("私聊消息没有发给旅行家Ivy<…，"));
        EXPECT_EQ(promptLine("contentLabel2"), u("无法取得对方的地址。"));

        // The partner's address after all: the dropped lines stay unsent.
        const std::vector<char> late = onlineStateAnswer({onlineEntry(partnerId, "127.0.0.1")});
        // A different number marks this as the answer to another request. It makes the address
        // known, which would send any line still being held.
        QUserManger::instance()->RecvMsg_GetUserOnlineStateResponse(late.data(), sequence + 1000);
        EXPECT_EQ(callsOf("SendMessage").size(), sendsBefore);
    }
}

// A line typed in one room never goes out in the next: leaving resets the
// room state, and the lines waiting there go with it.
TEST_F(ChatInfoEditWidgetTest, WaitingPrivateLinesAreForgottenWhenTheRoomIsLeft)
{
    ShowGlobalSignal::instance()->setChatMode(false);
    const qint64 partnerId = kPartner + 200;
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_nPriChatUserId = partnerId;
    }
    journal().scriptResults({801});
    type(u("typed in room A"));
    press(Qt::Key_Return);
    // Proves that the line is really waiting for an address; otherwise the checks after the reset
    // would pass for the wrong reason.
    ASSERT_EQ(callsOf("GetUserOnlineState").size(), 1u);

    // Resets the real room state, where the public counterpart of this test only sends the signal.
    manager().ResetShowDate();
    // Room B, with the same partner chosen again and his address arriving.
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_nChannelID = kChannelId + 1;
        manager().m_nPriChatUserId = partnerId;
    }
    setChannel(100, 0, 0, 0);
    const std::vector<char> answer = onlineStateAnswer({onlineEntry(partnerId, "127.0.0.1")});
    // Answers the request made in room A with a usable address for the same partner. A line kept
    // over the change of rooms would go out here.
    QUserManger::instance()->RecvMsg_GetUserOnlineStateResponse(answer.data(), 801);
    EXPECT_TRUE(callsOf("SendMessage").empty());

    // What is typed in room B goes, alone.
    type(u("typed in room B"));
    // The partner's address is known by now, so this line goes without another wait, and a count
    // of one shows that the old line did not come along.
    press(Qt::Key_Return);
    const auto sent = callsOf("SendMessage");
    ASSERT_EQ(sent.size(), 1u);
    const auto record = recordOf<SendMsgRequest_t>(sent.front());
    EXPECT_TRUE(QString::fromUtf8(record.message, static_cast<int>(valueOf(record.message_len)))
                    .endsWith(u("typed in room B")));
}

TEST_F(ChatInfoEditWidgetTest, LongPartnerAddressIsCutToItsField)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        PRICHATUSER_INFO partner;
        // 40 characters are more than the record's address field takes.
        partner.m_strMtsAddress = QString(40, QLatin1Char('9'));
        manager().m_nPriChatUserId = kPartner;
        manager().m_priChatUserMap.insert(kPartner, partner);
    }
    box->SetChatMode(false);
    box->SendOutChatText(u("{}x"));
    ASSERT_EQ(callsOf("SendMessage").size(), 1u);
    const auto record = recordOf<SendMsgRequest_t>(callsOf("SendMessage").front());
    // 31 characters are left, and the terminating null follows them: strlen() would run on if the
    // cut had left no room for it.
    EXPECT_EQ(std::strlen(record.mts_ip), 31u);
}

TEST_F(ChatInfoEditWidgetTest, OversizedMessageIsCutToTheRecordAndEchoedAsSent)
{
    QSignalSpy echo(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_public_ChatMessage);
    journal().scriptResults({91});
    // Each of these characters takes three bytes in UTF-8, so the text is 3 + 15000 bytes long,
    // far over the record's 8192.
    box->SendOutChatText(u("{}x") + QString(5000, QChar(0x4F60)));
    answer(91, 0);
    ASSERT_EQ(groupSends(), 1u);
    const auto record = recordOf<SendGroupMsgRequest_t>(callsOf("SendGroupMsg").front());
    // 3 + 3 * 2729 = 8190, and one more character would end at 8193. Byte 8192 lies inside that
    // character, so fitUtf8() steps back to its start at 8190 and cuts there.
    EXPECT_EQ(valueOf(record.message_len), 8190u); // "{}x" and 2729 whole characters
    ASSERT_EQ(echo.count(), 1);
    // The echo is the shortened text, so the sender sees what the others receive and not what he
    // typed.
    EXPECT_EQ(echo.at(0).at(1).toString(), u("{}x") + QString(2729, QChar(0x4F60)));
}

TEST_F(ChatInfoEditWidgetTest, ChosenEmoticonsAreSentAsCodesAndAnimatedOnce)
{
    ChatInfoEditWidget::SetGifPath(QStringLiteral(":/exp/exp/10.gif"), box.get());
    ChatInfoEditWidget::SetGifPath(QStringLiteral(":/exp/exp/10.gif"), box.get());
    // The same picture is inserted twice but has one player, since players are kept per file.
    EXPECT_EQ(editor()->Movies().size(), 1);
    EXPECT_FALSE(ChatInfoEditWidgetTestAccess::FontAndEmotion(*box)->FontAndEmotionIsShow());
    press(Qt::Key_Return);
    ASSERT_EQ(groupSends(), 1u);
    const auto record = recordOf<SendGroupMsgRequest_t>(callsOf("SendGroupMsg").front());
    const QString text =
        QString::fromUtf8(record.message, static_cast<int>(valueOf(record.message_len)));
    // Both pictures are in the message, one code for each insertion, although they share a player.
    EXPECT_TRUE(text.endsWith(u("}[微笑][微笑]"))) << text.toStdString();
}

TEST_F(ChatInfoEditWidgetTest, FontChoicesApplyToTheWholeMessage)
{
    // Typed before any choice is made, so the choices have to reach text that already stands in
    // the editor.
    type(u("styled"));
    ChatInfoEditWidget::SetRicheditFontSytle(QFont(QStringLiteral("Arial")), box.get());
    ChatInfoEditWidget::SetRicheditFontColor(QColor(0xab, 0x00, 0x01), box.get());
    // editorFont() reads bold from the widget's font but italic and underline from the current
    // character format, so this setter has to change a different place from the two below.
    ChatInfoEditWidget::SetRicheditFontBold(true, box.get());
    ChatInfoEditWidget::SetRicheditFontSize(QStringLiteral("18"), box.get());
    ChatInfoEditWidget::SetRicheditFontItalic(true, box.get());
    ChatInfoEditWidget::SetRicheditFontUnderLine(true, box.get());
    press(Qt::Key_Return);
    ASSERT_EQ(groupSends(), 1u);
    const auto record = recordOf<SendGroupMsgRequest_t>(callsOf("SendGroupMsg").front());
    const QString text =
        QString::fromUtf8(record.message, static_cast<int>(valueOf(record.message_len)));
    const ChatMessageText::Parsed parsed =
        ChatMessageText::read(text, ChatMessageText::Kind::Public);
    EXPECT_EQ(parsed.font.family, QStringLiteral("Arial"));
    // Zero and one are padded to two digits each, giving 00 and 01; without the padding the colour
    // would be too short to read back.
    EXPECT_EQ(parsed.font.color, QStringLiteral("#ab0001"));
    EXPECT_EQ(parsed.font.size, 18);
    EXPECT_TRUE(parsed.font.bold);
    EXPECT_TRUE(parsed.font.italic);
    EXPECT_TRUE(parsed.font.underline);
    EXPECT_EQ(parsed.body, u("styled"));
}

// AddFlower() is one tick of a second and is called directly, so the test runs through minutes
// without waiting.
TEST_F(ChatInfoEditWidgetTest, FreeFlowersArriveEveryThirtySecondsUpToFive)
{
    EXPECT_EQ(ChatInfoEditWidgetTestAccess::FlowerCountdown(*box), 30);
    for (int i = 0; i < 30; ++i) {
        box->AddFlower();
    }
    EXPECT_EQ(manager().OwnFlowerCount(), 0);
    // Thirty ticks bring the countdown from 30 to 0. The 31st finds it at 0, adds the flower and
    // starts again, which leaves 29.
    box->AddFlower(); // second 31
    EXPECT_EQ(manager().OwnFlowerCount(), 1);
    EXPECT_EQ(ChatInfoEditWidgetTestAccess::FlowerCountdown(*box), 29);
    for (int i = 0; i < 29; ++i) {
        box->AddFlower();
    }
    EXPECT_EQ(manager().OwnFlowerCount(), 1);
    // From 29 it takes 29 ticks to reach 0 and one more to give the flower, so the later ones come
    // 30 ticks apart.
    box->AddFlower(); // second 61
    EXPECT_EQ(manager().OwnFlowerCount(), 2);
    // Enough ticks for ten more flowers, so the count of 5 is the upper bound and not just the
    // number earned.
    for (int i = 0; i < 30 * 10; ++i) {
        box->AddFlower();
    }
    EXPECT_EQ(manager().OwnFlowerCount(), 5);
}

TEST_F(ChatInfoEditWidgetTest, GivingFlowersNeedsOneInHand)
{
    QSignalSpy noFlower(ShowGlobalSignal::instance(),
                        &ShowGlobalSignal::single_public_NoEnoughFlowerMessage);
    for (int i = 0; i < 7; ++i) {
        box->AddFlower();
    }
    button("m_flowerBtn")->click();
    ASSERT_EQ(noFlower.count(), 1);
    // The signal carries the seconds until the next flower: 30 - 7 ticks = 23.
    EXPECT_EQ(noFlower.at(0).at(0).toInt(), 23);
    EXPECT_TRUE(callsOf("SetAmusementTaskFlower").empty());

    // Puts flowers in hand directly, so the second click differs from the first in nothing but the
    // supply.
    manager().AddOwnFlower(5);
    button("m_flowerBtn")->click();
    EXPECT_EQ(callsOf("SetAmusementTaskFlower").size(), 1u);
    EXPECT_EQ(noFlower.count(), 1);
}

TEST_F(ChatInfoEditWidgetTest, PrivateChatPaneOpensAndClosesInTheSplitter)
{
    QSplitter splitter(Qt::Vertical);
    // addWidget() makes the splitter the parent of panes that live on the stack. They are declared
    // after it, so they are destroyed first and it does not delete them.
    QWidget panes[4];
    for (QWidget& pane : panes) {
        splitter.addWidget(&pane);
    }
    panes[2].hide();
    splitter.resize(200, 800);
    splitter.show();
    splitter.setSizes({100, 400, 0, 200});
    QCoreApplication::processEvents();
    // The splitter shares out its real height, handles included, so the requested sizes are not
    // exact. The later checks compare with what it actually gave.
    const QList<int> h = splitter.sizes();
    // Opening takes 100 pixels from this pane, so it needs enough height for the sums below to
    // hold.
    ASSERT_GE(h[1], 200);
    box->SetPriChatWidget(&panes[2]);

    // Without the splitter nothing happens.
    button("m_priChatWidBtn")->click();
    EXPECT_FALSE(panes[2].isVisible());
    EXPECT_TRUE(ChatInfoEditWidgetTestAccess::IsPublicChat(*box));

    box->SetRightSplitterBar(&splitter);
    button("m_priChatWidBtn")->click();
    EXPECT_TRUE(panes[2].isVisible());
    EXPECT_FALSE(ChatInfoEditWidgetTestAccess::IsPublicChat(*box));
    // The private pane gets 100 pixels, all of them from the pane above it; the first and the last
    // keep their size.
    EXPECT_EQ(splitter.sizes(), (QList<int>{h[0], h[1] - 100, 100, h[3]}));

    button("m_priChatWidBtn")->click();
    EXPECT_FALSE(panes[2].isVisible());
    EXPECT_TRUE(ChatInfoEditWidgetTestAccess::IsPublicChat(*box));
    // Closing gives the 100 pixels back, so opening and closing leaves the layout as it was.
    EXPECT_EQ(splitter.sizes(), (QList<int>{h[0], h[1], 0, h[3]}));

    // ShowPriChatWidget opens it without changing the mode.
    box->ShowPriChatWidget();
    EXPECT_TRUE(panes[2].isVisible());
    // In contrast to the button, this call leaves the box in public mode, so the next line typed
    // still goes to the room.
    EXPECT_TRUE(ChatInfoEditWidgetTestAccess::IsPublicChat(*box));
}

TEST_F(ChatInfoEditWidgetTest, PastingInsertsPlainText)
{
    auto* mime = new QMimeData;
    // The clipboard offers both forms. Markup with a picture in it would show up in the editor's
    // HTML if the rich form were taken.
    mime->setHtml(QStringLiteral("<b>bold</b> <img src=\"/tmp/x.png\"/>"));
    mime->setText(QStringLiteral("bold"));
    // The clipboard takes ownership of the object, so the test does not delete it.
    QApplication::clipboard()->setMimeData(mime);
    // The editor's event() turns rich text off for this key before the base class pastes, so the
    // plain form is the one inserted.
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor()->toPlainText(), u("bold"));
    EXPECT_FALSE(editor()->toHtml().contains(u("<img")));

    editor()->clear();
    QApplication::clipboard()->setText(QStringLiteral("  \n "));
    // slot_Paste() trims only to test for blank text; other text is inserted with its spaces.
    editor()->slot_Paste();
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("<i>as text</i>"));
    // Runs the same slot through the menu entry and so checks its connection. The tags have to
    // appear as typed characters.
    editor()->PasteMenu()->actions().at(0)->trigger();
    EXPECT_EQ(editor()->toPlainText(), u("<i>as text</i>"));
}

TEST_F(ChatInfoEditWidgetTest, ThePromptHidesWhenTheUserGoesOn)
{
    setOwnLevel(0);
    setChannel(3, 0, 0, 0);
    type(u("abcd"));
    ASSERT_TRUE(prompt.isVisible());
    // Back to three characters, which is within the limit again, so the reason for the prompt is
    // gone.
    press(Qt::Key_Backspace);
    EXPECT_FALSE(prompt.isVisible());

    type(u("e"));
    ASSERT_TRUE(prompt.isVisible());
    // Emits the editor's signal directly; the test needs no second widget to take the focus away.
    emit editor()->FocusOutEvent();
    EXPECT_FALSE(prompt.isVisible());

    // The editor still holds a text that is too long, so the prompt is shown by hand to give the
    // mouse signal something to hide.
    prompt.show();
    emit editor()->sigMouseRelease();
    EXPECT_FALSE(prompt.isVisible());
}

TEST_F(ChatInfoEditWidgetTest, EmoticonButtonOpensThePanel)
{
    EXPECT_FALSE(ChatInfoEditWidgetTestAccess::FontAndEmotion(*box)->FontAndEmotionIsShow());
    button("m_emotionBtn")->click();
    EXPECT_TRUE(ChatInfoEditWidgetTestAccess::FontAndEmotion(*box)->FontAndEmotionIsShow());
    // Choosing a picture closes the panel. Here it was really open, unlike in the test that sends
    // the chosen codes.
    ChatInfoEditWidget::SetGifPath(QStringLiteral(":/exp/exp/01.gif"), box.get());
    EXPECT_FALSE(ChatInfoEditWidgetTestAccess::FontAndEmotion(*box)->FontAndEmotionIsShow());
}

TEST_F(ChatInfoEditWidgetTest, FlowerButtonShowsTheVipPictureOnceShownAsVip)
{
    auto* flower = box->findChild<LumoPushButtonEx*>(QStringLiteral("m_flowerBtn"));
    EXPECT_TRUE(flower->CurrentPicture().contains(u("but_flower_nor")));
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVipLevel = 2;
    }
    // The level was changed in the record without a signal, so the box is hidden and shown again:
    // showing it is what makes it choose the button's picture anew.
    box->hide();
    box->show();
    EXPECT_TRUE(flower->CurrentPicture().contains(u("but_vipflower_nor")));
    EXPECT_FALSE(button("m_autoBackSetBtn")->isVisible());
}

} // namespace
