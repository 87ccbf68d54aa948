// The microphone panel: its state after construction, the three mode looks,
// the queue and notice pages, the take/control/forbid buttons with their
// requests, the take button's cool-down and the rules that enable buttons.

#include "MicPanelTestSupport.h"
#include "MicOrderWidgetTestAccess.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mictest;

namespace {

using Requests = std::vector<std::pair<int, int>>;

// A separator counts as an action with an empty text, so comparing the whole list also shows that
// a menu has none.
QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    return texts;
}

// Adds nothing to the fixture but gives the suite its name. The case tables form member pointers
// through it, such as &MicPanelTest::rob.
class MicPanelTest : public PanelFixture
{
};

TEST_F(MicPanelTest, ConstructionShowsTheQueuePageWithTheActionTexts)
{
    // The fixture's constructor has already built this panel, so the next line checks that
    // construction alone registers it in PThis.
    MicOrderWidget& widget = panel();
    EXPECT_EQ(MicOrderWidget::PThis, &widget);
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_FALSE(shown(edit()));
    EXPECT_FALSE(shown(hint()));
    EXPECT_FALSE(shown(typeButton()));
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("控麦"));
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("禁麦"));
    EXPECT_EQ(rob()->GetText(), QStringLiteral("抢麦"));
    EXPECT_TRUE(MicOrderWidgetTestAccess::IsRobEnabled(widget));
    EXPECT_EQ(actionTexts(child<LumoMicToolButton>("m_micMenuBtn")->menu()),
              (QStringList{QStringLiteral("麦序"), QStringLiteral("公告")}));
    EXPECT_EQ(actionTexts(typeButton()->menu()), QStringList{QStringLiteral("麦序模式")});
    EXPECT_FALSE(widget.styleSheet().isEmpty()) << "the panel's style sheet resource";
}

TEST_F(MicPanelTest, PanelGoneLeavesNoEntryPoint)
{
    panel();
    loadQueue({5});
    {
        // A second panel takes PThis over while the fixture's own panel, with a loaded queue, is
        // still alive.
        MicOrderWidget other;
        EXPECT_EQ(MicOrderWidget::PThis, &other);
    }
    // The pointer becomes null instead of going back to the fixture's panel, so destroying the
    // latest panel cuts off the static entry points even though an older one exists.
    EXPECT_EQ(MicOrderWidget::PThis, nullptr);
    MicOrderWidget::SetUIButtonState(0, 1); // must not reach a destroyed panel
    MicOrderWidget::MicButtonUpdata();
}

TEST_F(MicPanelTest, ModeNotificationsRedrawTheTopRow)
{
    // One row per mode: the label, whether the take and control buttons show, the hint, and how
    // many of the two queued users stay listed. Only mode 2 keeps them.
    struct Case
    {
        quint64 mode;
        const char* label;
        bool buttons;
        const char* hintText; // null: hidden
        int rows;
    };
    const Case cases[] = {
        {2, "麦序模式", true, nullptr, 2},
        {1, "主席模式", false, "管理员可发言", 0},
        {0, "自由模式", false, "所有人都可发言", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round starts from a filled queue, because modes 1 and 0 empty the list. loadQueue
        // also puts the stored state back to mode 2, so every round makes its change from queue
        // mode.
        loadQueue({5, 6});
        ASSERT_EQ(list()->count(), 2);
        emit DataIntActGlobalSignal::instance()->MicModeControl(c.mode);
        EXPECT_EQ(panel().MicMode(), static_cast<int>(c.mode));
        EXPECT_EQ(modeLabel()->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(shown(rob()), c.buttons);
        EXPECT_EQ(shown(ctrl()), c.buttons);
        EXPECT_EQ(shown(hint()), c.hintText != nullptr);
        if (c.hintText) {
            EXPECT_EQ(hint()->text(), QString::fromUtf8(c.hintText));
            // The hint and the state label exclude each other: where a hint is shown, the state
            // label must be gone.
            EXPECT_FALSE(shown(stateLabel()));
        }
        EXPECT_EQ(list()->count(), c.rows);
        EXPECT_FALSE(shown(edit()));
    }
}

TEST_F(MicPanelTest, ModeEntriesTellTheServerAndStopMedia)
{
    loadQueue({5, 6});
    // Any non-zero value will do here; it lets the check for 0 below prove that the mode change
    // resets the time.
    list()->SetMicTimeLen(9);
    panel().menuPresOrderAction();
    EXPECT_EQ(list()->count(), 2) << "chairman mode chosen here keeps the queue";
    // loadQueue cleared the recorded calls, so these two come from the chairman entry alone, and
    // their order is part of the check.
    EXPECT_EQ(relayCalls(), (std::vector<RelayCall>{allDown(), hostDown()}));
    EXPECT_EQ(list()->MicTimeLen(), 0);
    panel().menuFreeOrderAction();
    EXPECT_EQ(list()->count(), 0);
    // Drops what the two earlier entries recorded, so that the next check shows that choosing
    // queue mode stops no media.
    relayCalls().clear();
    panel().menuMicOrderAction();
    EXPECT_TRUE(relayCalls().empty());
    // The requests reach the journal with a delay, so the test waits for all three before it
    // compares their order.
    ASSERT_TRUE(waitForCalls("ControlMicQueue", 3));
    // The first number is the mode command and the second the chosen mode, in the order of the
    // calls: chairman 1, free 0, queue 2.
    EXPECT_EQ(queueRequests(), (Requests{{2, 1}, {2, 0}, {2, 2}}));
    EXPECT_EQ(panel().MicMode(), 2);
}

TEST_F(MicPanelTest, NoticePageShowsTheEditButtonOnlyWithTheRight)
{
    // The user has level 4 from the start, but the edit button stays hidden until that level is
    // granted the notice right below.
    setOwnLevel(4);
    emit DataIntActGlobalSignal::instance()->MicModeControl(2);
    panel().menuNoticeAction();
    EXPECT_EQ(stack()->currentIndex(), 1);
    EXPECT_EQ(modeLabel()->text(), QStringLiteral("频道公告"));
    EXPECT_FALSE(shown(edit()));
    EXPECT_FALSE(shown(rob()));
    EXPECT_FALSE(MicOrderWidgetTestAccess::IsShowingMicList(panel()));

    // The right arrives while the notice page is already open, so the notice action runs again
    // before the button is checked.
    grantNoticeRight(4);
    panel().menuNoticeAction();
    EXPECT_TRUE(shown(edit()));

    panel().menuMicAction();
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_FALSE(shown(edit())) << "every mode look hides it";
    EXPECT_TRUE(shown(rob()));
    // The count covers the whole test: two visits to the notice page and one return emit this
    // signal once in total.
    EXPECT_EQ(hub().count("signal_setConrolPicVisible"), 1);
}

TEST_F(MicPanelTest, QueuePageShowsTheControlPictureWhenControlled)
{
    emit DataIntActGlobalSignal::instance()->MicModeControl(2);
    panel().menuNoticeAction();
    // The state changes while the notice page is open and no notification follows. The picture can
    // therefore only come from menuMicAction reading the stored state when it returns to the
    // queue.
    setMicState(2, 0, 0, true);
    panel().menuMicAction();
    EXPECT_TRUE(shown(stateLabel()));
    EXPECT_EQ(stateLabel()->property("micPicture").toString(), micPic("pic_nomic"));
}

TEST_F(MicPanelTest, RobClickChecksTheStoredDevices)
{
    struct Case
    {
        const char* video;
        const char* audio;
        std::vector<QByteArray> checks;
        bool sent;
    };
    // A forbidden video device ends the click after one check, although the audio device is fine.
    // An empty video name does not end it, so the second row reports both devices. The row that
    // sends must stay last: its recorded request and the cool-down it starts would spoil the
    // checks of any row after it.
    const Case cases[] = {
        {"禁止使用", "mic", {"Signal_CheckVedioDeviceSet"}, false},
        {"", "", {"Signal_CheckVedioDeviceSet", "Signal_CheckAudioDeviceSet"}, false},
        {"cam", "", {"Signal_CheckAudioDeviceSet"}, false},
        {"cam", "mic", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        storeDevices(c.video, c.audio);
        hub().clear();
        panel().RobMicLabClick();
        EXPECT_EQ(hub().namesAmong({"Signal_CheckVedioDeviceSet", "Signal_CheckAudioDeviceSet"}),
                  c.checks);
        const Requests expected = c.sent ? Requests{{3, 0}} : Requests{};
        EXPECT_EQ(queueRequests(), expected);
        // Only a request that was really sent starts the cool-down; a click stopped by a device
        // check leaves the button usable at once.
        EXPECT_EQ(rob()->isEnabled(), !c.sent);
        // Sending does not change the text. It turns to 下麦 only when the queue or the server's
        // answer says so.
        EXPECT_EQ(rob()->GetText(), QStringLiteral("抢麦"));
    }
}

TEST_F(MicPanelTest, RobCoolDownEndsWithTheTimer)
{
    storeDevices("cam", "mic");
    panel().RobMicLabClick();
    // The timer is looked up by its object name, so renaming that object breaks this test even if
    // the behaviour stays the same.
    auto* timer = panel().findChild<QTimer*>("m_pRobTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10000);
    EXPECT_FALSE(MicOrderWidgetTestAccess::IsRobEnabled(panel()));
    // A button refresh during the pause must not enable the button early, since refreshes may come
    // at any time with queue changes.
    MicOrderWidget::MicButtonUpdata();
    EXPECT_FALSE(rob()->isEnabled()) << "the cool-down holds";

    // Calling the slot directly stands for the timer running out and saves the 10 second wait. The
    // slot sets the flag, enables the button and stops the timer, as the three checks show.
    panel().slot_MicTimer();
    EXPECT_TRUE(rob()->isEnabled());
    EXPECT_TRUE(MicOrderWidgetTestAccess::IsRobEnabled(panel()));
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MicPanelTest, TheCoolDownHoldsTheButtonWhateverItOffers)
{
    // The pause after a take holds back the next click, also the one that
    // would give the place up again; it ends with the timer.
    emit DataIntActGlobalSignal::instance()->MicModeControl(2);
    storeDevices("cam", "mic");
    panel().RobMicLabClick();
    // Without a running cool-down the checks below would prove nothing, so the test stops here if
    // the click was not accepted.
    ASSERT_FALSE(rob()->isEnabled());
    // With the own user in the queue, the next refresh changes the offer from taking to leaving.
    // Text and enabled state are decided separately: the text changes at once, the button stays
    // off.
    loadQueue({5, kOwn});
    MicOrderWidget::MicButtonUpdata();
    EXPECT_EQ(rob()->GetText(), QStringLiteral("下麦"));
    EXPECT_FALSE(rob()->isEnabled()) << "the cool-down holds";
    panel().slot_MicTimer();
    MicOrderWidget::MicButtonUpdata();
    EXPECT_EQ(rob()->GetText(), QStringLiteral("下麦"));
    EXPECT_TRUE(rob()->isEnabled());
}

TEST_F(MicPanelTest, AForbiddenMicrophoneLetsAQueuedUserLeaveDuringTheCoolDown)
{
    emit DataIntActGlobalSignal::instance()->MicModeControl(2);
    storeDevices("cam", "mic");
    panel().RobMicLabClick();
    // Button 2 with state 1 marks the microphone as forbidden. The cool-down from the click is
    // still running, and here the button comes on all the same.
    MicOrderWidget::SetUIButtonState(2, 1); // the forbid button reads 开麦
    loadQueue({5, kOwn});
    MicOrderWidget::MicButtonUpdata();
    EXPECT_EQ(rob()->GetText(), QStringLiteral("下麦"));
    EXPECT_TRUE(rob()->isEnabled()) << "one in the queue may still leave";
    // Out of the queue, a forbidden microphone cannot be taken.
    loadQueue({5});
    // Loading a shorter queue keeps the rows of users missing from it, so the own row has to be
    // removed by hand. The reload before it takes the own user out of the stored queue as well.
    list()->RemoveMicCell(kOwn);
    MicOrderWidget::MicButtonUpdata();
    EXPECT_EQ(rob()->GetText(), QStringLiteral("抢麦"));
    EXPECT_FALSE(rob()->isEnabled());
}

// The clicks keep no state of their own: the text on the button decides which of two opposite
// requests is sent. Changing a button text therefore also changes what the click does.
TEST_F(MicPanelTest, LeaveControlAndForbidClicksSendByButtonText)
{
    struct Case
    {
        // Accessor and click handler are member pointers, so one loop can serve three different
        // buttons.
        LumoPushButtonEx* (MicPanelTest::*button)();
        const char* text;
        void (MicOrderWidget::*click)();
        std::pair<int, int> request;
    };
    // The second number of a request gives the direction: 0 for taking, controlling or forbidding,
    // 1 for undoing it. So 控麦 sends {4, 0} and 放麦 sends {4, 1}.
    const Case cases[] = {
        {&MicPanelTest::rob, "下麦", &MicOrderWidget::RobMicLabClick, {3, 1}},
        {&MicPanelTest::ctrl, "控麦", &MicOrderWidget::CtrlMicLabClick, {4, 0}},
        {&MicPanelTest::ctrl, "放麦", &MicOrderWidget::CtrlMicLabClick, {4, 1}},
        {&MicPanelTest::forbid, "禁麦", &MicOrderWidget::DisableMicLabClick, {5, 0}},
        {&MicPanelTest::forbid, "开麦", &MicOrderWidget::DisableMicLabClick, {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The requests of earlier rows are dropped, so each row must produce exactly one.
        journal().clearCalls();
        LumoPushButtonEx* button = (this->*c.button)();
        button->SetText(true, QString::fromUtf8(c.text), QPoint(4, 14));
        (panel().*c.click)();
        EXPECT_EQ(queueRequests(), Requests{c.request});
        EXPECT_EQ(button->GetText(), QString::fromUtf8(c.text)) << "the answer changes it";
    }
}

// A channel notification updates two things: the flag read by IsRobEnabled and the button itself.
// The flag follows the right and the level, while the button also depends on its text and on the
// forbid state.
TEST_F(MicPanelTest, RobPermissionByChannelRightAndLevel)
{
    struct Case
    {
        int right;
        int level;
        const char* robText;
        const char* forbidText;
        bool enabledBefore;
        bool enabledAfter;
        bool robEnable;
    };
    // Right 1 admits level 0, right 2 needs more than level 0, and under right 3 level 4 passes
    // while level 3 fails. In the third row the flag is true, yet 开麦 keeps the button off. A
    // button reading 下麦 keeps its state even when the flag turns false, so a queued user is not
    // locked in. Right 7 is unknown and leaves both the flag and the button as they were.
    const Case cases[] = {
        {1, 0, "抢麦", "禁麦", false, true, true},   {2, 1, "抢麦", "禁麦", false, true, true},
        {2, 1, "抢麦", "开麦", false, false, true},  {2, 0, "抢麦", "禁麦", true, false, false},
        {3, 4, "抢麦", "禁麦", false, true, true},   {3, 3, "下麦", "禁麦", true, true, false},
        {3, 3, "下麦", "禁麦", false, false, false}, {3, 3, "抢麦", "禁麦", true, false, false},
        {7, 0, "抢麦", "禁麦", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << "/" << c.level << "/" << c.robText);
        setRobRight(c.right);
        setOwnLevel(c.level);
        rob()->SetText(true, QString::fromUtf8(c.robText), QPoint(4, 14));
        forbid()->SetText(true, QString::fromUtf8(c.forbidText), QPoint(4, 14));
        rob()->SetButtonEnable(c.enabledBefore);
        panel().slot_MicTimer(); // m_bRobEnable back to true
        // The slot above also enables the button, so the starting state of the row has to be set
        // again after it.
        rob()->SetButtonEnable(c.enabledBefore);
        DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo(static_cast<int>(kChannelId));
        EXPECT_EQ(rob()->isEnabled(), c.enabledAfter);
        EXPECT_EQ(MicOrderWidgetTestAccess::IsRobEnabled(panel()), c.robEnable);
    }
    // Everything is ready for right 1 to enable the button, so if it stays off, only the differing
    // channel id can be the reason.
    rob()->SetButtonEnable(false);
    setRobRight(1);
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo(static_cast<int>(kChannelId) + 1);
    EXPECT_FALSE(rob()->isEnabled()) << "another channel changes nothing";
}

TEST_F(MicPanelTest, RobPermissionFollowsAChannelIdAboveTheIntRange)
{
    // Both ids fit in 32 bits but not in a signed int. The notification carries an int, so
    // 3000000000 arrives as -1294967296 and 0xFFFFFFFF as -1.
    const quint64 channels[] = {Q_UINT64_C(3000000000), Q_UINT64_C(0xFFFFFFFF)};
    for (const quint64 channel : channels) {
        SCOPED_TRACE(channel);
        manager().setCurrentChannelId(channel);
        rob()->SetText(true, QString::fromUtf8("抢麦"), QPoint(4, 14));
        forbid()->SetText(true, QString::fromUtf8("禁麦"), QPoint(4, 14));
        // The button starts off, so finding it enabled proves that the notification was matched to
        // the current channel. Widening -1 straight to quint64 would give 0xFFFFFFFFFFFFFFFF,
        // which matches neither id.
        rob()->SetButtonEnable(false);
        setRobRight(1);
        DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo(
            static_cast<int>(static_cast<quint32>(channel)));
        EXPECT_TRUE(rob()->isEnabled());
    }
}

TEST_F(MicPanelTest, EntryPointsSetTextsAndTheTimeLabel)
{
    emit DataIntActGlobalSignal::instance()->MicModeControl(2);
    // The first argument picks the button (0 take, 1 control, 2 forbid), and state 1 gives it the
    // text of the opposite action.
    MicOrderWidget::SetUIButtonState(0, 1);
    MicOrderWidget::SetUIButtonState(2, 1);
    EXPECT_EQ(rob()->GetText(), QStringLiteral("下麦"));
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("开麦"));
    // A state other than 0 or 1 is ignored: the text set two calls earlier stays.
    MicOrderWidget::SetUIButtonState(2, 5);
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("开麦"));

    // Hidden first, so that the call below can be seen to set the picture without showing the
    // label.
    stateLabel()->hide();
    MicOrderWidget::SetUIButtonState(1, 1);
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("放麦"));
    EXPECT_EQ(stateLabel()->property("micPicture").toString(), micPic("pic_nomic"));
    EXPECT_FALSE(shown(stateLabel())) << "visibility unchanged";

    MicOrderWidget::SetMicTime(25);
    EXPECT_EQ(stateLabel()->text(), "25s");
    EXPECT_TRUE(shown(stateLabel()));
    // Zero hides the label instead of leaving a countdown of 0 on screen.
    MicOrderWidget::SetMicTime(0);
    EXPECT_FALSE(shown(stateLabel()));

    emit DataIntActGlobalSignal::instance()->MicModeControl(1);
    MicOrderWidget::SetMicTime(40);
    EXPECT_EQ(stateLabel()->text(), "0s") << "not touched outside queue mode";
}

TEST_F(MicPanelTest, ButtonUpdateFollowsTheQueueAndTheForbidState)
{
    emit DataIntActGlobalSignal::instance()->MicModeControl(2);
    // Only the text is set, with no server state behind it: the refresh reads from the button
    // itself that the microphone is forbidden.
    forbid()->SetText(true, QStringLiteral("开麦"), QPoint(4, 14));
    MicOrderWidget::MicButtonUpdata();
    EXPECT_EQ(rob()->GetText(), QStringLiteral("抢麦"));
    EXPECT_FALSE(rob()->isEnabled());
    loadQueue({5, kOwn});
    MicOrderWidget::MicButtonUpdata();
    EXPECT_EQ(rob()->GetText(), QStringLiteral("下麦"));
    EXPECT_TRUE(rob()->isEnabled()) << "a queued user may leave";
}

TEST_F(MicPanelTest, LeavingTheRoomReleasesAnOwnControlledMicrophoneOnce)
{
    panel();
    stateLabel()->show();
    // Both flags together stand for the own user holding a controlled microphone, which has to be
    // released on the way out.
    manager().m_bMicCtrlFlag = true;
    manager().m_bMicCtrlFlag2 = true;
    // The first call sends {4, 1}, the same request as a click on 放麦, and clears both flags. The
    // second finds them cleared and sends nothing.
    DataIntActGlobalSignal::instance()->ExitChannelUpdateMicOrderWdiget();
    DataIntActGlobalSignal::instance()->ExitChannelUpdateMicOrderWdiget();
    EXPECT_EQ(queueRequests(), (Requests{{4, 1}}));
    EXPECT_FALSE(manager().m_bMicCtrlFlag);
    EXPECT_FALSE(manager().m_bMicCtrlFlag2);
    EXPECT_FALSE(shown(stateLabel()));

    loadQueue({5, 6});
    panel().slot_ExitChannel();
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(MicPanelTest, MenuHelpersIgnoreANullMenu)
{
    QMenu menu;
    panel().SetMenuFontColor(&menu, QColor(1, 2, 255));
    // Each colour part becomes two upper-case hex digits with a leading zero: 1 gives 01, 2 gives
    // 02 and 255 gives FF.
    EXPECT_EQ(menu.styleSheet(), "color:#0102FF;");
    panel().SetMenuStyle(nullptr, "x");
    panel().SetMenuFontColor(nullptr, Qt::red);
    panel().SetMenuFont(nullptr, QFont());
    // actions() counts the separator too, hence 10 and not 9.
    EXPECT_EQ(panel().GetMenu()->actions().size(), 10) << "nine entries and a separator";
}

} // namespace

namespace {

// "加为好友" on the queue's row menu names the row's user to the room window,
// which sends the request; without a current row nothing is named.
TEST_F(MicPanelTest, AddFriendOnTheRowMenuNamesTheRowsUser)
{
    loadQueue({5, 6});
    QSignalSpy named(&panel(), &MicOrderWidget::AddFriendClicked);
    QAction* addFriend = nullptr;
    for (QAction* action : panel().GetMenu()->actions()) {
        if (action->text() == QStringLiteral("加为好友")) {
            addFriend = action;
        }
    }
    // The lambda below copies the pointer, so it has to be made after the search. Stopping here
    // keeps trigger() from being called on null.
    ASSERT_NE(addFriend, nullptr);

    // A message box standing in for the action would wait for a click: it
    // is closed at once, and then nobody has been named.
    const auto choose = [addFriend] {
        // The timer must be set before trigger(), because a modal box would block inside that
        // call, and only its own event loop could then run the timer. If no box opens, the timer
        // finds no modal widget and does nothing.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                box->close();
            }
        });
        addFriend->trigger();
    };

    list()->setCurrentRow(-1);
    choose();
    EXPECT_EQ(named.count(), 0) << "no row, nobody to add";

    // Row 1 holds the second loaded user, so the signal has to carry 6.
    list()->setCurrentRow(1);
    choose();
    ASSERT_EQ(named.count(), 1);
    EXPECT_EQ(named.at(0).at(0).toULongLong(), 6u);
}

} // namespace
