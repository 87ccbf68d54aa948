// The panel follows the room server: the answers to the own take, leave,
// control and forbid requests, other users taking and leaving the
// microphone, the managers' queue commands, the room's microphone state and
// the media requests of other libraries.

#include "MicPanelTestSupport.h"

#include <gtest/gtest.h>

using namespace mictest;

namespace {

using Ids = std::vector<quint64>;
using Calls = std::vector<RelayCall>;
using Requests = std::vector<std::pair<int, int>>;
using mictest::O;

class MicNotifyTest : public PanelFixture
{
protected:
    // The real signal object, on which the tests raise what the server or another library would;
    // hub() is the fixture's record of the signals that came out.
    DataIntActGlobalSignal* hubObject() { return DataIntActGlobalSignal::instance(); }
};

// With nobody before the own user, the take makes the own user first in the queue, and the request
// to go up follows at once. OwnTakeBehindOthersOnlyJoins is the counterpart with no request.
TEST_F(MicNotifyTest, OwnTakeIntoAnEmptyQueueGoesOnMicrophoneOne)
{
    emit hubObject()->MicModeControl(2);
    hubObject()->RecvRobMic();
    EXPECT_EQ(idsOf(*list()), Ids{O});
    EXPECT_EQ(rob()->GetText(), QStringLiteral("下麦"));
    EXPECT_EQ(queueRequests(), (Requests{{3, 2}}));
}

TEST_F(MicNotifyTest, ALoadedQueueThatHoldsTheOwnUserOffersToLeave)
{
    // The room lines some users up as they come in: the queue's answer
    // already holds the own user, first or further back.
    emit hubObject()->MicModeControl(2);
    // Empties the list and puts the button back to its "take" text before each load, so that the
    // text returned is the work of this load and not left over from the one before.
    const auto robAfterLoading = [this](std::initializer_list<quint64> queue) {
        list()->clear();
        rob()->SetText(true, QStringLiteral("抢麦"), QPoint(4, 14));
        loadQueue(queue);
        return rob()->GetText();
    };
    EXPECT_EQ(robAfterLoading({O}), QStringLiteral("下麦"));
    EXPECT_EQ(robAfterLoading({5, O}), QStringLiteral("下麦"));
    // The own user is not in this queue, so the button keeps the text it was given.
    EXPECT_EQ(robAfterLoading({5, 6}), QStringLiteral("抢麦"));
}

// User 5 holds the first row, so the own user lands in the second and asks for nothing yet.
TEST_F(MicNotifyTest, OwnTakeBehindOthersOnlyJoins)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({5});
    hubObject()->RecvRobMic();
    EXPECT_EQ(idsOf(*list()), (Ids{5, O}));
    EXPECT_TRUE(queueRequests().empty());
}

// The own user is queue holder and anchor at once, and the control button is set to its "release"
// text by hand. One leave has to undo the whole of it: media, row, both buttons, anchor display
// and anchor record.
TEST_F(MicNotifyTest, OwnLeaveFromMicrophoneOneStopsEverything)
{
    setAnchor(O);
    addRoomUsers({{static_cast<qint64>(O), "self"}});
    emit hubObject()->MicModeControl(2);
    loadQueue({O});
    ctrl()->SetText(true, QStringLiteral("放麦"), QPoint(4, 14));
    hubObject()->RecvDownMic();
    EXPECT_EQ(relayCalls(), (Calls{hostDown(), allDown()}));
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(rob()->GetText(), QStringLiteral("抢麦"));
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("控麦")) << "its control ended";
    EXPECT_EQ(hub().count("UpDataUI_HideAnchorInfo_signle"), 1);
    EXPECT_EQ(anchorUser(), 0u);
}

// The own user stands in the middle, so the media of the first microphone goes on: hostDown is
// relayed, but not allDown. User 6 moves up from the third row to the second, and its label must
// follow to "2.".
TEST_F(MicNotifyTest, OwnLeaveFromTheQueueStopsOnlyTheOwnMicrophone)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({5, O, 6});
    hubObject()->RecvDownMic();
    EXPECT_EQ(relayCalls(), Calls{hostDown()});
    EXPECT_EQ(idsOf(*list()), (Ids{5, 6}));
    EXPECT_EQ(textOf(list()->CellAt(1)->LabelAt(1)), "2.");
}

TEST_F(MicNotifyTest, ControlAndForbidAnswersShowTheRoomsStateAfterTheCommand)
{
    // The data library has taken the executed command into the room's state
    // when it tells the panel of the own answer.
    emit hubObject()->MicModeControl(2);
    // The last two arguments are the controlled and the forbidden flag. They are set before the
    // answer is raised because the panel reads the room's state when the answer comes.
    setMicState(2, 0, 0, true, false);
    hubObject()->ControlMic();
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("放麦"));
    EXPECT_TRUE(list()->CtrlMicState());
    EXPECT_TRUE(manager().m_bMicCtrlFlag);
    EXPECT_EQ(stateLabel()->property("micPicture").toString(), micPic("pic_nomic"));
    setMicState(2, 0, 0, false, false);
    hubObject()->ControlMic();
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("控麦"));
    EXPECT_FALSE(list()->CtrlMicState());
    // The shared flag has to go down together with the list's state, as the audio/video side reads
    // the flag and not the list.
    EXPECT_FALSE(manager().m_bMicCtrlFlag);

    // Forbidding also disables the own take button, and opening again enables it.
    setMicState(2, 0, 0, false, true);
    hubObject()->ForbidMic();
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("开麦"));
    EXPECT_FALSE(rob()->isEnabled());
    setMicState(2, 0, 0, false, false);
    hubObject()->ForbidMic();
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("禁麦"));
    EXPECT_TRUE(rob()->isEnabled());
}

TEST_F(MicNotifyTest, TheRoomsNoticeComingBeforeTheOwnAnswerLeavesTheRoomsState)
{
    // A manager forbids, then opens, then controls and releases: the room's
    // notice of each command and the answer to it travel apart, and the
    // notice may come first. Either way round the buttons end where the
    // room is.
    emit hubObject()->MicModeControl(2);
    struct Step
    {
        bool forbidden;
        bool controlled;
    };
    // Four commands in a row, so each step starts from the buttons the former one left, and both
    // flags are seen going on and off again.
    for (const Step step :
         {Step{true, false}, Step{false, false}, Step{false, true}, Step{false, false}}) {
        SCOPED_TRACE(QString("forbidden %1 controlled %2")
                         .arg(step.forbidden)
                         .arg(step.controlled)
                         .toStdString());
        setMicState(2, 0, 0, step.controlled, step.forbidden);
        // The notices count the other way round from the flags: 0 means forbidden or controlled, 1
        // means open or released.
        emit hubObject()->MicForbidControl(step.forbidden ? 0 : 1);
        emit hubObject()->MicTimeControl(step.controlled ? 0 : 1);
        // The answers come second and must not flip anything. A handler that merely toggled the
        // button would turn the text the notice has just set back to the old one.
        hubObject()->ForbidMic();
        hubObject()->ControlMic();
        EXPECT_EQ(forbid()->GetText(),
                  step.forbidden ? QStringLiteral("开麦") : QStringLiteral("禁麦"));
        EXPECT_EQ(ctrl()->GetText(),
                  step.controlled ? QStringLiteral("放麦") : QStringLiteral("控麦"));
    }
}

// The microphone passes from user 5 to the own user: the holder's media and control end, the rows
// are numbered again, and the own user asks to go up, with the same request as a take into an
// empty queue.
TEST_F(MicNotifyTest, FirstUserLeavesWhileOwnIsNext)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({5, O, 6});
    list()->SetCtrlMicState(true);
    ctrl()->SetText(true, QStringLiteral("放麦"), QPoint(4, 14));
    // The room's queue as it stands after the leave, in place before the notice of it is raised.
    setQueueIds({O, 6});
    // The second argument tells leaving (1) from taking (0).
    emit hubObject()->MicControlOp(5, 1);
    EXPECT_EQ(idsOf(*list()), (Ids{O, 6}));
    EXPECT_EQ(textOf(list()->CellAt(0)->LabelAt(1)), "1.");
    EXPECT_EQ(queueRequests(), (Requests{{3, 2}}));
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("控麦"));
    EXPECT_FALSE(list()->CtrlMicState());
    EXPECT_EQ(relayCalls(), (Calls{hostDown(), allDown()}));
    EXPECT_EQ(rob()->GetText(), QStringLiteral("下麦"));
}

// User 6 becomes first and the own user moves up to the second row, so the request to go up is not
// this client's to send.
TEST_F(MicNotifyTest, FirstUserLeavesWhileAnotherIsNext)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({5, 6, O});
    emit hubObject()->MicControlOp(5, 1);
    EXPECT_EQ(idsOf(*list()), (Ids{6, O}));
    EXPECT_TRUE(queueRequests().empty());
}

// The second argument of loadQueue names the linked user. User 7 is linked but not first, so its
// window alone is closed and the first microphone's media goes on.
TEST_F(MicNotifyTest, LinkedUserLeavingClosesItsWindow)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({5, 6, 7}, 7);
    emit hubObject()->MicControlOp(7, 1);
    EXPECT_EQ(relayCalls(), Calls{playWnd(7)});
    EXPECT_FALSE(list()->HasLinkedCell());
    EXPECT_EQ(idsOf(*list()), (Ids{5, 6}));
}

TEST_F(MicNotifyTest, LastUserLeavingForgetsTheAnchor)
{
    setAnchor(5);
    emit hubObject()->MicModeControl(2);
    loadQueue({5});
    emit hubObject()->MicControlOp(5, 1);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(anchorUser(), 0u);

    // The anchor is set again and a user who is not in the list leaves: the empty list is what
    // clears the anchor, not a match with the id that left.
    setAnchor(5);
    emit hubObject()->MicControlOp(9, 1);
    EXPECT_EQ(anchorUser(), 0u) << "a leave on an empty list clears it too";
    const QStringList lines = logMessages("MicOrderListLog.txt");
    // The log has to show the anchor already at 0, so it is written after the clearing.
    EXPECT_TRUE(lines.last().contains(QStringLiteral("主播[0]状态灯[2]")))
        << lines.last().toStdString();
}

TEST_F(MicNotifyTest, UserTakingTheMicrophoneJoins)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({5});
    // The room's queue holds the new user before the notice is raised; the notice itself carries
    // just the id.
    setQueueIds({5, 6});
    emit hubObject()->MicControlOp(6, 0);
    EXPECT_EQ(idsOf(*list()), (Ids{5, 6}));
}

TEST_F(MicNotifyTest, TimeAndForbidNotificationsSetTheState)
{
    emit hubObject()->MicModeControl(2);
    emit hubObject()->MicTimeControl(0);
    EXPECT_TRUE(list()->CtrlMicState());
    EXPECT_TRUE(manager().m_bMicCtrlFlag);
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("放麦"));
    emit hubObject()->MicTimeControl(1);
    EXPECT_FALSE(list()->CtrlMicState());
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("控麦"));

    emit hubObject()->MicForbidControl(0);
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("开麦"));
    EXPECT_FALSE(rob()->isEnabled());
    // A value other than 0 and 1 leaves the button as it was, here still forbidden.
    emit hubObject()->MicForbidControl(7);
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("开麦"));
    emit hubObject()->MicForbidControl(1);
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("禁麦"));
    EXPECT_TRUE(rob()->isEnabled());
}

// One queue command and its effect on the starting queue 1, 2, 3, 4: the ids the list must hold
// afterwards, in order, and the seconds by which its remaining time must grow.
struct MenuBroadcastCase
{
    const char* name;
    quint32 action;
    quint64 target;
    Ids after;
    int timeAdded;
};

TEST_F(MicNotifyTest, ManagersQueueCommandsReachTheList)
{
    // The channel's turn length, which is what the "double time" case adds once: 30 seconds.
    setMicTime(30);
    // Moving to microphone 2 puts user 4 right behind the holder and pushes 2 and 3 back. "Down"
    // for 2 and "up" for 3 swap the same two rows and so end alike. The unknown code must leave
    // both order and time alone.
    const MenuBroadcastCase cases[] = {
        {"move to mic 2", 2, 4, {1, 4, 2, 3}, 0},
        {"down", 3, 2, {1, 3, 2, 4}, 0},
        {"up", 4, 3, {1, 3, 2, 4}, 0},
        {"clear", 5, 0, {}, 0},
        {"remove", 6, 3, {1, 2, 4}, 0},
        {"double time", 7, 0, {1, 2, 3, 4}, 30},
        {"put into the queue", 8, 9, {1, 2, 3, 4, 9}, 0},
        {"unknown", 12, 2, {1, 2, 3, 4}, 0},
    };
    addRoomUsers({{77, "boss"}});
    emit hubObject()->MicModeControl(2);
    for (const MenuBroadcastCase& c : cases) {
        SCOPED_TRACE(c.name);
        list()->clear();
        loadQueue({1, 2, 3, 4});
        // User 9 is in the room's queue but not in the loaded list, which is what the "put into
        // the queue" case needs; the other cases must not bring 9 in.
        setQueueIds({1, 2, 3, 4, 9});
        // Taken after the load, so that the difference shows the command's share alone.
        const int before = list()->MicTimeLen();
        // Forgets the signals of the case before. Without it, the one raised by "put into the
        // queue" would still be counted after the loop.
        hub().clear();
        MicControlMenu command;
        command.operator_id = 77;
        command.to_uid = c.target;
        command.action = c.action;
        // The command is a local of this round and is passed by address; the list is checked right
        // after, so it has to be handled before the emit returns.
        emit hubObject()->MicControlMenuOP2(&command);
        EXPECT_EQ(idsOf(*list()), c.after);
        EXPECT_EQ(list()->MicTimeLen() - before, c.timeAdded);
    }
    EXPECT_EQ(hub().count("Signal_EmbraceUserOnMicOrder"), 0) << "the last case is unknown";
    const QStringList lines = logMessages("RecvMsg_NotifyMicControlMenu.txt");
    EXPECT_TRUE(
        lines.contains(QStringLiteral("MicOrderWidget::slot_MicControlMenuOp2:UserID:[1001] "
                                      "收到管理员[77]管理麦序广播，抱麦")));
    EXPECT_TRUE(lines.contains(QString())) << "an unknown code writes an empty line";
    // A null command has nothing to check afterwards: the test passes if the call comes back.
    emit hubObject()->MicControlMenuOP2(nullptr);
}

// A manager takes the holder of the first microphone off the queue: the
// microphone is handed on as when its holder leaves it (the next user asks
// to go up onto it, the media and control of the holder end), whoever the
// own user is.
TEST_F(MicNotifyTest, RemovingTheFirstMicrophonesHolderHandsItOnAsLeavingDoes)
{
    addRoomUsers({{77, "boss"}});
    emit hubObject()->MicModeControl(2);
    // The queue before and after the manager's removal of `target`.
    const auto remove = [&](std::initializer_list<quint64> before,
                            std::initializer_list<quint64> after, quint64 target) {
        list()->clear();
        loadQueue(before);
        // Control is switched on in each case, so that the checks can tell a holder whose control
        // ended from one who keeps it.
        list()->SetCtrlMicState(true);
        setQueueIds(after);
        // Loading the queue may leave calls of its own; from here on the records hold what the
        // removal causes.
        journal().clearCalls();
        relayCalls().clear();
        MicControlMenu command;
        command.operator_id = 77;
        command.to_uid = target;
        command.action = 6;
        emit hubObject()->MicControlMenuOP2(&command);
        EXPECT_EQ(idsOf(*list()), Ids(after));
        EXPECT_EQ(textOf(list()->CellAt(0)->LabelAt(1)), "1.");
    };
    {
        SCOPED_TRACE("the own user is next");
        // The holder 5 goes and the own user moves up to the first row, so one request goes out
        // besides the end of the media.
        remove({5, O, 6}, {O, 6}, 5);
        EXPECT_EQ(queueRequests(), (Requests{{3, 2}}));
        EXPECT_EQ(relayCalls(), (Calls{hostDown(), allDown()}));
        EXPECT_FALSE(list()->CtrlMicState()) << "the holder's control ends with him";
    }
    {
        SCOPED_TRACE("another user is next");
        // User 6 moves up instead: the media and control end just the same, but this client asks
        // for nothing.
        remove({5, 6, O}, {6, O}, 5);
        EXPECT_TRUE(queueRequests().empty());
        EXPECT_EQ(relayCalls(), (Calls{hostDown(), allDown()}));
        EXPECT_FALSE(list()->CtrlMicState());
    }
    {
        SCOPED_TRACE("a later row");
        // The removed user 6 is last, so nothing about the first microphone may change.
        remove({5, O, 6}, {5, O}, 6);
        EXPECT_TRUE(queueRequests().empty());
        EXPECT_TRUE(relayCalls().empty());
        EXPECT_TRUE(list()->CtrlMicState()) << "the holder keeps his control";
    }
}

// The command carries two ids and no names, so both names in the signal must come from the room's
// user records added here.
TEST_F(MicNotifyTest, PutIntoTheQueueTellsTheChatWithTheManagersName)
{
    addRoomUsers({{77, "boss"}, {9, "nine"}});
    emit hubObject()->MicModeControl(2);
    loadQueue({1});
    setQueueIds({1, 9});
    MicControlMenu command;
    command.operator_id = 77;
    command.to_uid = 9;
    command.action = 8;
    emit hubObject()->MicControlMenuOP2(&command);
    ASSERT_EQ(hub().count("Signal_EmbraceUserOnMicOrder"), 1);
    EXPECT_EQ(hub().args("Signal_EmbraceUserOnMicOrder"),
              (QVariantList{QStringLiteral("boss"), QStringLiteral("nine"), true}));
}

// Enters one step earlier than the other queue tests, with the server's record given to the data
// manager, and follows it from there to the list.
TEST_F(MicNotifyTest, ServerBroadcastOfAMoveReachesThePanel)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({1, 2, 3});
    MicControlMenuNotify_s notice{};
    notice.group_id = kChannelId;
    notice.channel_id = kChannelId;
    notice.operator_id = 77;
    notice.to_uid = 3;
    notice.action = 4;
    // The record lists the users in the old order 1, 2, 3, so the expected 1, 3, 2 can come from
    // the move alone and not from copying this list. The vector has to outlive the call, since the
    // record just points into it.
    std::vector<QueueMicUser_s> users(3);
    for (int i = 0; i < 3; ++i) {
        users[i] = QueueMicUser_s{};
        users[i].uid = static_cast<quint64>(i + 1);
    }
    notice.count = 3;
    notice.mic_users = users.data();
    manager().RecvMsg_NotifyMicControlMenu(notice, 0, "");
    // Waited for, unlike the signals raised directly on the hub, because the record first has to
    // pass through the data manager.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return idsOf(*list()) == Ids{1, 3, 2}; }));
}

// The room is both controlled and forbidden and the own level is 3, so one state answer must set
// the mode text, both buttons, the control picture and the rights together.
TEST_F(MicNotifyTest, MicrophoneStateInQueueMode)
{
    setOwnLevel(3);
    setMicState(2, 0, 0, true, true);
    // Drops earlier requests for the queue, so that the one waited for below belongs to this state
    // answer.
    journal().clearCalls();
    panel().slot_GetMacState();
    EXPECT_EQ(modeLabel()->text(), QStringLiteral("麦序模式"));
    EXPECT_TRUE(waitForCalls("GetMicUserList", 1)) << "the queue is asked for again";
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("放麦"));
    EXPECT_TRUE(list()->CtrlMicState());
    EXPECT_TRUE(shown(stateLabel()));
    EXPECT_EQ(forbid()->GetText(), QStringLiteral("开麦"));
    EXPECT_FALSE(rob()->isEnabled());
    // Level 4 is where control begins, as OwnLevelChangeEnablesControlButtons shows from both
    // sides.
    EXPECT_FALSE(ctrl()->isEnabled()) << "level 3 may not control";
    EXPECT_FALSE(modeLabel()->isEnabled());
    EXPECT_FALSE(typeButton()->isEnabled());
    EXPECT_EQ(list()->MicTimeLen(), 0);
    EXPECT_TRUE(relayCalls().empty());
}

// The own user on microphone 1: a state answer (which asks for the queue
// again) keeps her turn counting from the time the room states, also when
// the clock ticks before the queue answers.
TEST_F(MicNotifyTest, MicrophoneStateKeepsTheOwnTurnUntilTheQueueAnswers)
{
    setAnchor(O);
    emit hubObject()->MicModeControl(2);
    loadQueue({O, 6});
    journal().clearCalls();
    // The last argument is the time left of the turn, 120 seconds, which the list must take over
    // at once.
    setMicState(2, O, 0, false, false, 120);
    panel().slot_GetMacState();
    EXPECT_EQ(list()->MicTimeLen(), 120);

    // One tick takes the 120 to 119. Had the state answer left the time at 0, this tick would find
    // the turn over and take the own user off the microphone.
    list()->UpdateMicTimer();
    EXPECT_EQ(list()->MicTimeLen(), 119);
    EXPECT_EQ(idsOf(*list()), (Ids{O, 6}));
    EXPECT_TRUE(queueRequests().empty()) << "the own turn was ended";
    EXPECT_TRUE(relayCalls().empty());
}

// Mode 0 is the free mode, which has no queue: the two loaded rows go and the media is stopped.
// Level 5 may use the mode switch that stays disabled for level 3 in the queue mode test.
TEST_F(MicNotifyTest, MicrophoneStateInFreeModeEmptiesAndStops)
{
    setOwnLevel(5);
    emit hubObject()->MicModeControl(2);
    loadQueue({5, 6});
    setMicState(0);
    panel().slot_GetMacState();
    EXPECT_EQ(modeLabel()->text(), QStringLiteral("自由模式"));
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(relayCalls(), (Calls{hostDown(), allDown()}));
    EXPECT_TRUE(modeLabel()->isEnabled());
}

TEST_F(MicNotifyTest, MediaRequestsOfOtherLibraries)
{
    emit hubObject()->MicModeControl(2);
    // With an empty list there is no first user to play, so the request must pass without effect.
    hubObject()->MediaControlMicPlay(true);
    EXPECT_TRUE(relayCalls().empty()) << "no row 0";
    // User 5 holds the first microphone and the own user is its link partner; the play request
    // must start 5 and not the own user.
    loadQueue({5, O}, O);
    hubObject()->MediaControlMicPlay(true);
    EXPECT_EQ(queueRequests(), (Requests{{0, 0}, {1, 0}}));
    EXPECT_EQ(relayCalls(), Calls{hostUp(5)});
    EXPECT_EQ(hub().count("signal_SetPlayOrStopPic"), 1);
    hubObject()->MediaControlMicPlay(false);
    EXPECT_EQ(relayCalls().back(), hostDown());

    relayCalls().clear();
    // The audio/video side takes the low 32 bits of an id, so 2^32 + 9 arrives there as 9.
    hubObject()->SetDispHostAVButton(true, (quint64(1) << 32) + 9);
    hubObject()->SetDispHostAVButton(false, 9);
    EXPECT_EQ(relayCalls(), (Calls{hostUp(9), hostDown()}));
}

// The argument tells whether the host is the one going down: false clears the link and keeps the
// host's control, true ends the control as well. False is raised first, since after true there
// would be no control left to keep.
TEST_F(MicNotifyTest, DownUpdateClearsLinksAndEndsControlOfTheHost)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({5, 6}, 6);
    ctrl()->SetText(true, QStringLiteral("放麦"), QPoint(4, 14));
    list()->SetCtrlMicState(true);
    hubObject()->ConnMicDownUpdateUI(false);
    EXPECT_FALSE(list()->HasLinkedCell());
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("放麦"));
    hubObject()->ConnMicDownUpdateUI(true);
    EXPECT_EQ(ctrl()->GetText(), QStringLiteral("控麦"));
    EXPECT_FALSE(list()->CtrlMicState());
}

// The list holds the own user and the signal names the same id, so the new level is the own one. 4
// enables the buttons and 3 takes control away again.
TEST_F(MicNotifyTest, OwnLevelChangeEnablesControlButtons)
{
    emit hubObject()->MicModeControl(2);
    loadQueue({O});
    emit hubObject()->signal_UpdateMicListManageLevel(static_cast<qlonglong>(O), 4);
    EXPECT_TRUE(ctrl()->isEnabled());
    EXPECT_TRUE(forbid()->isEnabled());
    emit hubObject()->signal_UpdateMicListManageLevel(static_cast<qlonglong>(O), 3);
    EXPECT_FALSE(ctrl()->isEnabled());
}

TEST_F(MicNotifyTest, ControlPictureShownOnlyOnTheQueuePage)
{
    emit hubObject()->MicModeControl(2);
    // Hidden first, so that being shown afterwards is the work of the call and not the state from
    // before.
    stateLabel()->hide();
    hubObject()->setConrolPicVisible();
    EXPECT_TRUE(shown(stateLabel()));
    EXPECT_EQ(stateLabel()->property("micPicture").toString(), micPic("pic_nomic"));
    // Leaves the queue page for the notice page; the same call must now hide the picture it showed
    // a moment ago.
    panel().menuNoticeAction();
    hubObject()->setConrolPicVisible();
    EXPECT_FALSE(shown(stateLabel()));
}

} // namespace
