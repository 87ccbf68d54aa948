// Microphone answers: commands on the queue, the own queue commands, free
// speaking, the room's microphone state and the queue itself.

#include "RoomTestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "show/ShowSeCodeLink.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using roomtest::kOk;
// Differs from 4004, the default target of the helpers, so a test aims at the anchor only by
// naming this id.
constexpr quint64 kMicAnchor = 3003;

// Puts a known anchor into the room and offers two helpers that build an answer and deliver it
// through the callback interface. Their defaults describe a successful answer for the current room
// about a user who isn't the anchor, so a test names only what differs.
class RoomAnswersMicTest : public RoomFixture
{
protected:
    RoomAnswersMicTest()
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kMicAnchor;
        manager().m_curChannelInfo.m_channelSet.ChannelMicTime = 120;
    }

    // A failure can arrive in two ways: as error, which travels beside the record, or as
    // processFlag inside it. Both are parameters because the two are logged differently.
    void menu(quint32 action, quint64 target = 4004, quint64 processFlag = 0,
              quint64 channelId = kChannelId, int error = 0)
    {
        ControlMenuMicResponse_s res{};
        res.process_flag = processFlag;
        res.operator_id = 5;
        res.to_uid = target;
        res.channel_id = channelId;
        res.action = action;
        // The lambda holds res by reference, so the callback has to be finished before this helper
        // returns.
        deliver([&](IKoraCallBackNotify& n) { n.OnControlMenuMic(res, 1, error, kOk); });
    }

    // type selects the kind of command and action the step within it. The error argument is fixed
    // at 0, so a refusal here can only come from processFlag.
    void queue(int type, quint64 action, quint64 user = 4004, quint64 processFlag = 0,
               quint64 channelId = kChannelId)
    {
        ControlMicQueueResponse_s res{};
        res.process_flag = processFlag;
        res.uid = user;
        res.channel_id = channelId;
        res.type = type;
        res.action = action;
        deliver([&](IKoraCallBackNotify& n) { n.OnControlMicQueue(res, 1, 0, kOk); });
    }
};

struct MenuCase
{
    const char* name;
    quint32 action;
    quint64 target;
    // The exact signals in the order they are raised; an empty list demands silence.
    std::vector<QByteArray> signals_;
    const char* word; // last log word, "" for none
};

class RoomMenuMicTest : public RoomAnswersMicTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(RoomMenuMicTest, ActionRaisesItsSignal)
{
    const MenuCase& c = GetParam();
    menu(c.action, c.target);
    EXPECT_EQ(hub().names(), c.signals_);
    const QStringList log = logMessages(QStringLiteral("RecvMsg_ControlMenuMic.txt"));
    ASSERT_FALSE(log.isEmpty());
    // An action without a word must stop after the line that logs the processing flag, so that
    // line is then the last one.
    if (*c.word) {
        EXPECT_EQ(
            log.last(),
            QStringLiteral(
                "ShowDataManager::RecvMsg_ControlMenuMic:UserID:1001 收到管理员管理麦序响应,") +
                QString::fromUtf8(c.word));
    } else {
        EXPECT_TRUE(log.last().endsWith(QStringLiteral("process_flag=0")));
    }
}

// Actions 5 and 6 appear with two targets: only for the room's anchor does the signal hiding his
// card come first. Action 7 is logged but raises nothing, and the unknown action 8 raises nothing
// even when it names the anchor.
INSTANTIATE_TEST_SUITE_P(
    Actions, RoomMenuMicTest,
    ::testing::Values(MenuCase{"Connect", 0, 4004, {"signal_ConnFirMic"}, "连麦"},
                      MenuCase{"Disconnect", 1, 4004, {"signal_DisConnMic"}, "取消连麦"},
                      MenuCase{"MoveToSecond", 2, 4004, {"signal_DispatFirMic"}, "移到2麦"},
                      MenuCase{"Down", 3, 4004, {"signal_DownOneMic"}, "麦序下移"},
                      MenuCase{"Up", 4, 4004, {"signal_UpOneMic"}, "麦序上移"},
                      MenuCase{"ClearOther", 5, 4004, {"signal_ClearMic"}, "清除麦序"},
                      MenuCase{"ClearAnchor",
                               5,
                               kMicAnchor,
                               {"UpDataUI_HideAnchorInfo_signle", "signal_ClearMic"},
                               "清除麦序"},
                      MenuCase{"RemoveAnchor",
                               6,
                               kMicAnchor,
                               {"UpDataUI_HideAnchorInfo_signle", "signal_RemFromMic"},
                               "从麦序移除"},
                      MenuCase{"RemoveOther", 6, 4004, {"signal_RemFromMic"}, "从麦序移除"},
                      MenuCase{"DoubleTime", 7, 4004, {}, "增加一倍麦时"},
                      MenuCase{"Unknown", 8, kMicAnchor, {}, ""}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// The doubled time reaches the countdowns with the room's notice, on every
// client alike: the own answer adds nothing of its own.
TEST_F(RoomAnswersMicTest, MenuConnectSetsTheLinkedFlagAndDoubleTimeLeavesTheTimeToTheNotice)
{
    // Action 0 connects. The flag is the state that the refused commands in the next test must
    // leave false.
    menu(0);
    EXPECT_TRUE(manager().m_bConnectMic);
    menu(7);
    EXPECT_EQ(hub().count("signal_AddOneTimeMicTime"), 0);
}

// A refused command (an error answer, or a processing flag) is logged and
// announced with its target and action; it changes nothing. An answer of
// another room only logs.
TEST_F(RoomAnswersMicTest, MenuFailuresLogAndAreAnnounced)
{
    // Fails through the error argument while the record is intact, so the refusal can still name
    // target 4004 and action 0.
    menu(0, 4004, 0, kChannelId, -1);
    // Flags 1 and 2 each add a failure line of their own; flag 3 further down is refused without
    // one.
    menu(5, 4005, 1);
    menu(0, 4004, 2);
    menu(6, 4006, 3);
    // Succeeds, but for the neighbouring channel, so it isn't announced as a refusal.
    menu(0, 4004, 0, kChannelId + 1);
    // Five answers give four refusals, because the one for the other room only logs.
    const std::vector<QByteArray> refused(4, "UpDataUI_ControlMenuMicRefused_signle");
    EXPECT_EQ(hub().names(), refused);
    const QByteArray told = "UpDataUI_ControlMenuMicRefused_signle";
    // The second argument of args picks the emission, counted from 0; emission 2 would again be
    // target 4004 with action 0.
    EXPECT_EQ(hub().args(told, 0), (QVariantList{qlonglong(4004), 0}));
    EXPECT_EQ(hub().args(told, 1), (QVariantList{qlonglong(4005), 5}));
    EXPECT_EQ(hub().args(told, 3), (QVariantList{qlonglong(4006), 6}));
    // Three of the five answers carried action 0, so a flag that is still false shows that none of
    // them was applied.
    EXPECT_FALSE(manager().m_bConnectMic);
    const QString head = QStringLiteral("ShowDataManager::RecvMsg_ControlMenuMic:");
    const QString user = head + QStringLiteral("UserID:1001 ");
    // Nine lines in the order of the calls: one for the error, two each for flags 1 and 2, one for
    // flag 3, and three for the other room, which passes the flag check before the channel
    // comparison stops it.
    EXPECT_EQ(
        logMessages(QStringLiteral("RecvMsg_ControlMenuMic.txt")),
        (QStringList{
            head + QStringLiteral("错误，err_no == -1"),
            user + QStringLiteral("收到管理员管理麦序响应,err_no=0"),
            user + QStringLiteral("接收管理员管理麦序响应失败。"),
            user + QStringLiteral("收到管理员管理麦序响应,err_no=0"),
            user + QStringLiteral("接收管理员管理麦序响应失败,没有数据。"),
            user + QStringLiteral("收到管理员管理麦序响应,err_no=0"),
            user + QStringLiteral("收到管理员管理麦序响应,err_no=0"),
            user + QStringLiteral("收到管理员管理麦序响应,process_flag=0"),
            user + QStringLiteral(
                       "收到管理员管理麦序响应,res.channel_id != m_curChannelInfo.m_nChannelID")}));

    // An error answer that brought no record names no command.
    menu(0, 0, 0, kChannelId, -1);
    EXPECT_EQ(hub().names(), refused);
}

// One queue answer with the signals it has to raise and whether it makes the manager ask for the
// microphone state again.
struct QueueCase
{
    const char* name;
    int type;
    quint64 action;
    quint64 user;
    // Zero means the command succeeded; another value is a refusal.
    quint64 processFlag;
    quint64 channelId;
    std::vector<QByteArray> signals_;
    bool asksMicState;
};

class RoomQueueMicTest : public RoomAnswersMicTest, public ::testing::WithParamInterface<QueueCase>
{
};

TEST_P(RoomQueueMicTest, TypeAndActionDecide)
{
    const QueueCase& c = GetParam();
    queue(c.type, c.action, c.user, c.processFlag, c.channelId);
    EXPECT_EQ(hub().names(), c.signals_);
    // UpHostMicInfor comes first in each case, even for a refusal or another channel, and it
    // carries the answer's user.
    EXPECT_EQ(hub().args("UpHostMicInfor").value(0).toULongLong(), c.user);
    // This counts requests made to the engine, not signals, so a repeated request would be caught
    // as well.
    EXPECT_EQ(callsOf("GetMicStateInfo").size(), c.asksMicState ? 1u : 0u);
}

constexpr quint64 kThisRoom = RoomFixture::kChannelId;

// Type 3 looks at the action: 0 takes the microphone, 1 leaves it, 2 adds no signal. Type 4
// accepts even action 7. Type 2 asks for the state although its channel is another one, while type
// 3 from another channel stops after the first signal. A refusal is told to the user for type 3
// but not for type 4.
INSTANTIATE_TEST_SUITE_P(
    Answers, RoomQueueMicTest,
    ::testing::Values(
        QueueCase{"TakeMic", 3, 0, 4004, 0, kThisRoom, {"UpHostMicInfor", "signal_RobMic"}, false},
        QueueCase{
            "LeaveMic", 3, 1, 4004, 0, kThisRoom, {"UpHostMicInfor", "signal_DownMic"}, false},
        QueueCase{"QueueOtherAction", 3, 2, 4004, 0, kThisRoom, {"UpHostMicInfor"}, false},
        QueueCase{"ControlAnyAction",
                  4,
                  7,
                  4004,
                  0,
                  kThisRoom,
                  {"UpHostMicInfor", "signal_CtrlMic"},
                  false},
        QueueCase{
            "Forbid", 5, 0, 4004, 0, kThisRoom, {"UpHostMicInfor", "signal_ForbidMic"}, false},
        QueueCase{"AnchorAction5",
                  0,
                  5,
                  kMicAnchor,
                  0,
                  kThisRoom,
                  {"UpHostMicInfor", "UpDataUI_HideAnchorInfo_signle"},
                  false},
        QueueCase{"AudioMode", 1, 0, 4004, 0, kThisRoom, {"UpHostMicInfor"}, false},
        QueueCase{"ModeChangeElsewhere", 2, 0, 4004, 0, kThisRoom + 1, {"UpHostMicInfor"}, true},
        QueueCase{"QueueFailed",
                  3,
                  0,
                  4004,
                  1,
                  kThisRoom,
                  {"UpHostMicInfor", "Signal_SetVedioAndAudioState"},
                  false},
        QueueCase{"ControlFailed", 4, 0, 4004, 1, kThisRoom, {"UpHostMicInfor"}, false},
        QueueCase{"OtherChannel", 3, 0, 4004, 0, kThisRoom + 1, {"UpHostMicInfor"}, false}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST_F(RoomAnswersMicTest, ARefusedQueueStepTellsTheStateItsFlagNames)
{
    // The flag names the failed step with the state of its text; any other
    // flag is told as state 40, the time-out.
    const struct
    {
        quint64 action;
        quint64 flag;
        // In these rows 36, 37 and 20 are passed on unchanged, while 1, 7, 403 and 409 all become
        // 40.
        quint64 state;
    } refusals[] = {{0, 36, 36}, {1, 37, 37},  {2, 20, 20},  {0, 1, 40},
                    {0, 40, 40}, {0, 403, 40}, {1, 409, 40}, {0, 7, 40}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.flag);
        // Cleared for each row, so that exactly one signal is counted and args reads this row's
        // emission.
        hub().clear();
        queue(3, refusal.action, 4004, refusal.flag);
        ASSERT_EQ(hub().count("Signal_SetVedioAndAudioState"), 1);
        EXPECT_EQ(hub().args("Signal_SetVedioAndAudioState").value(0).toULongLong(), refusal.state);
    }
}

TEST_F(RoomAnswersMicTest, QueueLogLinesEndWithALineFeed)
{
    // Types 4 and 5 write one line each. The line feed is part of the logged text itself, so it
    // has to appear in the expected strings.
    queue(4, 1);
    queue(5, 0);
    const QString head = QStringLiteral("ShowDataManager::RecvMsg_ControlMicQueue:UserID 4004 ");
    EXPECT_EQ(logMessages(QStringLiteral("RecvMsg_ControlMicQueue.txt")),
              (QStringList{head + QStringLiteral(">>收到麦序命令响应-放麦。\n"),
                           head + QStringLiteral(">>收到麦序命令响应-禁麦。\n")}));
}

TEST_F(RoomAnswersMicTest, FreeSpeakResultAndAnsweredFlag)
{
    struct Step
    {
        quint32 result;
        bool ret;
    };
    // 0 succeeds, 1 fails, any other result keeps the previous outcome.
    const Step steps[] = {{0, true}, {2, true}, {1, false}, {7, false}};
    ShowSeCodeLink::instance()->insert(44, 1);
    for (const Step& step : steps) {
        // Reset before each answer, so the check proves that this answer set the flag, whatever
        // its result was.
        manager().m_bMicSpeakState = false;
        RequestFreeVoiceResponse_s res{};
        res.result = step.result;
        deliver([&](IKoraCallBackNotify& n) { n.OnRequestFreeVoice(res, 1, 0, kOk); });
        EXPECT_TRUE(manager().GetMicSpeakState()) << step.result;
        EXPECT_EQ(manager().GetMicSpeakRet(), step.ret) << step.result;
    }
}

// ---- State and queue ---------------------------------------------------------

GetMicStateInfoResponse_s stateAnswer(quint64 firstMic, quint64 media,
                                      std::vector<std::uint64_t>& speakers)
{
    GetMicStateInfoResponse_s res{};
    // The two times and the two media states differ from each other, so fields that were swapped
    // while being stored would show up.
    res.channel_id = RoomFixture::kChannelId;
    res.current_mic_mode = 2;
    res.current_link_mic_mode = true;
    res.control_mic_state = true;
    res.forbid_mic_state = false;
    res.anchor_up_mic_time = 300;
    res.anchor_remain_mic_time = 200;
    res.current_first_up_mic_id = firstMic;
    res.first_id_media_state = media;
    res.current_link_mic_id = 6006;
    res.link_id_media_state = 9;
    res.speech_count = static_cast<int>(speakers.size());
    // The record only points into the caller's vector, which therefore has to outlive the answer
    // and must not grow in between. An empty vector is sent as a null pointer with count 0.
    res.speech_ids = speakers.empty() ? nullptr : speakers.data();
    return res;
}

class RoomMicStateTest : public RoomFixture
{
protected:
    // The error text is the same for good and failed answers; the retry test looks for it in the
    // log.
    void answerState(const GetMicStateInfoResponse_s& res, int error = 0)
    {
        deliver(
            [&](IKoraCallBackNotify& n) { n.OnGetMicStateInfo(res, 1, error, "error code 500"); });
    }
};

TEST_F(RoomMicStateTest, StateIsStoredAndTheNewAnchorIsAskedFor)
{
    std::vector<std::uint64_t> speakers{11, 12};
    answerState(stateAnswer(3003, 1, speakers));
    {
        // GetMacStateInfo is read through a reference, so the mutex is held until the last field
        // is checked.
        QMutexLocker locker(&manager().m_micUserMutex);
        const MacStateInfo& state = manager().GetMacStateInfo();
        EXPECT_EQ(state.m_nChannelID, kChannelId);
        EXPECT_EQ(state.m_nMicMode, 2);
        EXPECT_TRUE(state.m_bLinkMicMode);
        EXPECT_TRUE(state.m_bMicControl);
        EXPECT_FALSE(state.m_bMicForbid);
        EXPECT_EQ(state.m_nAnchorUpMicTime, 300u);
        EXPECT_EQ(state.m_nAnchorRemainTime, 200u);
        EXPECT_EQ(state.m_nFirstMicUserId, 3003u);
        EXPECT_EQ(state.m_nLinkMicUserId, 6006u);
        EXPECT_EQ(state.m_nFirstMediaState, 1u);
        EXPECT_EQ(state.m_nLinkMediaState, 9u);
        EXPECT_EQ(state.m_speakUserIds, (QList<quint64>{11, 12}));
    }
    // The anchor comes from the first microphone user. The room had another anchor before, so his
    // information, intimacy and the ranking are requested.
    EXPECT_EQ(manager().currentAnchorInfo().m_Anchor_id, 3003);
    EXPECT_EQ(hub().names(), (std::vector<QByteArray>{
                                 "UpDateMicState", "SendMsg_GetAnchorInfoRequest",
                                 "SendMsg_GetIntimateRequest", "SendMsg_GetExpendTopUserRequest",
                                 "signal_SetWaitLivePicture", "signal_GetAVServerIPAndPort"}));
    // The answer reported media state 1, which is one of the two states that show the waiting
    // picture.
    EXPECT_EQ(hub().args("signal_SetWaitLivePicture").value(0).toBool(), true);
    // The anchor request reaches its slot on the application's thread.
    ASSERT_TRUE(waitForCalls("GetAnchorInfo", 1));

    // The next answer's speakers replace the earlier ones.
    std::vector<std::uint64_t> later{13};
    // The same first user as before, with one speaker instead of two: appending to the old list
    // would leave 11, 12, 13.
    answerState(stateAnswer(3003, 0, later));
    QMutexLocker locker(&manager().m_micUserMutex);
    EXPECT_EQ(manager().GetMacStateInfo().m_speakUserIds, QList<quint64>{13});
}

TEST_F(RoomMicStateTest, NoFirstMicUserAsksForNothing)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // The room must hold an anchor beforehand, otherwise there would be no card for the answer
        // to take away.
        manager().m_curAnchorInfo.m_Anchor_id = 3003;
    }
    std::vector<std::uint64_t> none;
    // First user 0 clears the anchor id, and none of the three anchor requests goes out.
    answerState(stateAnswer(0, 2, none));
    EXPECT_EQ(manager().currentAnchorInfo().m_Anchor_id, 0);
    // The anchor the room held is gone: its card goes with it.
    EXPECT_EQ(hub().names(),
              (std::vector<QByteArray>{"UpDateMicState", "UpDataUI_HideAnchorInfo_signle",
                                       "signal_SetWaitLivePicture", "signal_GetAVServerIPAndPort"}));
}

TEST_F(RoomMicStateTest, WaitingPictureOnlyForMediaStatesOneAndThree)
{
    const std::pair<quint64, bool> cases[] = {
        {0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
    std::vector<std::uint64_t> none;
    // The hub isn't cleared between the answers. Each of them raises the signal once, so the
    // running index matches the row.
    int index = 0;
    for (const auto& [media, waiting] : cases) {
        answerState(stateAnswer(0, media, none));
        EXPECT_EQ(hub().args("signal_SetWaitLivePicture", index++).value(0).toBool(), waiting)
            << media;
    }
}

TEST_F(RoomMicStateTest, FailedStateIsAskedAgainThreeTimesSinceTheLastGoodOne)
{
    std::vector<std::uint64_t> none;
    const GetMicStateInfoResponse_s res = stateAnswer(0, 0, none);
    // Four failures lead to three requests: the first three each ask again, the fourth gives up.
    for (int i = 0; i < 4; ++i) {
        answerState(res, -1);
    }
    EXPECT_EQ(callsOf("GetMicStateInfo").size(), 3u);
    EXPECT_EQ(logMessages(QStringLiteral("GetMicStateInfo.txt")).last(),
              QStringLiteral("ShowDataManager::RecvMsg_GetMicStateInfo:收到获取麦状态响应错误,err_"
                             "msg=error code 500,重试3次"));
    EXPECT_TRUE(hub().names().empty());

    GetMicStateInfoResponse_s elsewhere = res;
    // An answer without an error resets the count even though its channel is wrong and its content
    // isn't taken.
    elsewhere.channel_id = kChannelId + 1;
    answerState(elsewhere);
    EXPECT_EQ(manager().m_nMicStateFlag, 0) << "a good answer for another channel resets the count";
    EXPECT_TRUE(hub().names().empty());
    answerState(res, -1);
    // Three requests from before plus one after the reset make four; without the reset this
    // failure would not have asked again.
    EXPECT_EQ(callsOf("GetMicStateInfo").size(), 4u);
}

TEST_F(RoomMicStateTest, QueueAnswerReplacesTheQueue)
{
    // The first user has his fields filled for the comparison, the second only an id, to show that
    // the order is kept.
    std::vector<QueueMicUser_s> users(2);
    users[0].uid = 21;
    users[0].gender = 1;
    users[0].channel_manage_level = 3;
    setText(users[0].calias, "甲");
    users[0].lumoid = 2100;
    setText(users[0].rear_light_icon, "{}");
    setText(users[0].header_pic_id, "h21");
    users[0].noble_level = 2;
    users[0].anchor_type = 5;
    users[1].uid = 22;
    GetMicUserListResponse_s res{};
    res.channel_id = kChannelId;
    res.user_count = 2;
    // The answer points into the vector, so users has to live until the callback is done.
    res.users = users.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetMicUserList(res, 1, 0, kOk); });

    // A local copy: the answers delivered later can't change what is compared here.
    MicUserList queue = manager().GetMicUserList();
    ASSERT_EQ(queue.m_listMicUser.size(), 2);
    EXPECT_EQ(queue.m_nChannelID, kChannelId);
    const MicUserCell& first = queue.m_listMicUser.at(0);
    EXPECT_EQ(first.m_nUserID, 21u);
    EXPECT_EQ(first.m_nGender, 1);
    EXPECT_EQ(first.m_nManageLevel, 3);
    EXPECT_EQ(first.m_strNickName, QStringLiteral("甲"));
    EXPECT_EQ(first.m_nLumonum, 2100u);
    EXPECT_EQ(first.m_strRearLightIcon, QStringLiteral("{}"));
    EXPECT_EQ(first.m_strHeadPicId, QStringLiteral("h21"));
    EXPECT_EQ(first.m_nNobleLevel, 2);
    EXPECT_EQ(first.m_nAnchorType, 5) << "not translated";
    EXPECT_EQ(queue.m_listMicUser.at(1).m_nUserID, 22u);

    // The same empty record is sent twice and only the error differs, first -1 and then 0, so the
    // error alone decides whether the queue is emptied.
    res.user_count = 0;
    res.users = nullptr;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetMicUserList(res, 1, -1, kOk); });
    EXPECT_EQ(manager().GetMicUserList().m_listMicUser.size(), 2)
        << "a failed answer keeps the queue";
    deliver([&](IKoraCallBackNotify& n) { n.OnGetMicUserList(res, 1, 0, kOk); });
    EXPECT_TRUE(manager().GetMicUserList().m_listMicUser.isEmpty());
    // Three answers but two signals, as the failed one isn't announced.
    EXPECT_EQ(hub().count("UpDataUI_GetMicUserList_signle"), 2);
    // An empty queue is still a valid answer and is logged with its count of 0.
    EXPECT_EQ(logMessages(QStringLiteral("MicOrderListLog.txt")).last(),
              QStringLiteral("ShowDataManager::RecvMsg_GetMicUserList(...)->res.count = 0"));
}

} // namespace
