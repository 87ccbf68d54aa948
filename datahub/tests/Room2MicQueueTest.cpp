// The microphone queue: the server's queue and menu notifications rewrite the
// queue and tell the user interface what happened; the queue command's own
// log lines; the free-voice flags.

#include "DataManager.h"
#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <gtest/gtest.h>

#include <vector>

using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using Names = std::vector<QByteArray>;

using room2test::kAnchor;

// Fixture whose tests hand notices straight to the manager's receive methods, then compare three
// traces of each: the signals the hub recorded, the lines in the log files and the queue read
// back. The constructor seeds an anchor, so a test can tell a notice that resets him from one that
// leaves him alone.
class Room2MicQueueTest : public RoomFixture
{
protected:
    Room2MicQueueTest()
    {
        // The locker lives to the end of the constructor, so the seeded anchor is complete and the
        // mutex is free again before a test body calls the manager.
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nUserID = kAnchor;
        manager().m_curAnchorInfo.m_Anchor_id = kAnchor;
        // A value other than zero, because the test of the anchor leaving checks that this field
        // falls back to 0.
        manager().m_curAnchorInfo.m_nAnchorValue5 = 12;
    }

    // Name and lumoid are derived from the id so that a mixed-up copy shows: id 8 gives "u8" and
    // 108. Fields not set here stay zero from the braces.
    static std::vector<QueueMicUser_s> queueOf(std::initializer_list<quint64> ids)
    {
        std::vector<QueueMicUser_s> users;
        for (const quint64 id : ids) {
            QueueMicUser_s user{};
            user.uid = id;
            user.gender = 1;
            user.channel_manage_level = 3;
            setText(user.calias, ("u" + std::to_string(id)).c_str());
            user.lumoid = id + 100;
            setText(user.rear_light_icon, "{}");
            setText(user.header_pic_id, "pic");
            user.noble_level = 2;
            user.anchor_type = 2;
            users.push_back(user);
        }
        return users;
    }

    // The users are taken by value because the notice only points into the vector. That array is
    // gone once this returns, so what queueIds() reads later has to be the manager's own copy. The
    // sender 4 reappears in the expected log text as UserID[4].
    void controlMic(quint64 uid, int type, quint64 action, std::vector<QueueMicUser_s> users,
                    quint64 channel = kChannelId)
    {
        ControlMicNotify_s notice{};
        notice.group_id = channel;
        notice.from_user_id = 4;
        notice.uid = uid;
        notice.channel_id = channel;
        notice.type = type;
        notice.action = action;
        notice.count = static_cast<std::uint32_t>(users.size());
        // An empty queue is sent as a null pointer with count 0, so the receiver has to go by the
        // count before it reads a user.
        notice.mic_users = users.empty() ? nullptr : users.data();
        manager().RecvMsg_NotifyControlMic(notice, 0, "");
    }

    // Keeps the stored order and any duplicates, so a comparison checks positions as well as
    // membership.
    std::vector<quint64> queueIds()
    {
        std::vector<quint64> ids;
        for (const MicUserCell& cell : manager().GetMicUserList().m_listMicUser) {
            ids.push_back(cell.m_nUserID);
        }
        return ids;
    }
};

// Types 0 and 1 share MicAVPlayControl with the same arguments, so only the log line tells video
// from audio. Types 0, 1 and 3 pass the user and the action, types 2, 4 and 5 the action alone.
TEST_F(Room2MicQueueTest, EachQueueCommandTypeHasItsSignal)
{
    struct Case
    {
        int type;
        QByteArray signal;
        QVariantList args;
        QString line;
    };
    const QString prefix =
        QStringLiteral("ShowDataManager::RecvMsg_NotifyControlMic:收到UserID[4]操作麦序通知-");
    const Case cases[] = {
        {0, "MicAVPlayControl", {8ULL, 1ULL}, prefix + QStringLiteral("开关视频[1]。")},
        {1, "MicAVPlayControl", {8ULL, 1ULL}, prefix + QStringLiteral("开关音频[1]。")},
        {2, "MicModeControl", {1ULL}, prefix + QStringLiteral("模式切换[1]。")},
        {3, "MicControlOp", {8ULL, 1ULL}, prefix + QStringLiteral("抢下上麦[1]。")},
        {4, "MicTimeControl", {1ULL}, prefix + QStringLiteral("控麦放麦[1]。")},
        {5, "MicForbidControl", {1ULL}, prefix + QStringLiteral("禁麦开麦[1]。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Without this the names of earlier cases would pile up and the exact comparison below
        // would fail from the second case on.
        hub().clear();
        controlMic(8, c.type, 1, queueOf({8, 9}));
        EXPECT_EQ(hub().names(), (Names{c.signal}));
        EXPECT_EQ(hub().args(c.signal), c.args);
        EXPECT_EQ(logMessages(QStringLiteral("RecvMsg_NotifyControlMic.txt")).last(), c.line);
        EXPECT_EQ(logMessages(QStringLiteral("ReConnectLog.txt")).last(), c.line);
    }
    // Six notices with two users each have arrived by now. A size of 2 rather than 12 shows that
    // each one replaces the queue instead of adding to it.
    const MicUserList queue = manager().GetMicUserList();
    EXPECT_EQ(queue.m_nChannelID, kChannelId);
    ASSERT_EQ(queue.m_listMicUser.size(), 2);
    const MicUserCell& first = queue.m_listMicUser.first();
    EXPECT_EQ(first.m_nUserID, 8u);
    EXPECT_EQ(first.m_strNickName, QStringLiteral("u8"));
    EXPECT_EQ(first.m_nLumonum, 108u);
    EXPECT_EQ(first.m_nManageLevel, 3);
    EXPECT_EQ(first.m_nNobleLevel, 2);
    EXPECT_EQ(first.m_nAnchorType, 2);
}

// Type 6 lies outside the six types that have a signal: the list is still replaced and logged, but
// the hub stays empty.
TEST_F(Room2MicQueueTest, OtherTypesReplaceTheQueueSilently)
{
    controlMic(8, 6, 0, queueOf({8}));
    EXPECT_EQ(queueIds(), (std::vector<quint64>{8}));
    EXPECT_TRUE(hub().names().empty());
    const QStringList lines = logMessages(QStringLiteral("RecvMsg_NotifyControlMic.txt"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(lines.size() - 1), lines.at(lines.size() - 2))
        << "the last line is repeated";

    // Type 3 does have a signal, so emptying the list is reported. The hub needs no clearing
    // first, since type 6 left nothing in it.
    controlMic(8, 3, 0, {});
    EXPECT_TRUE(queueIds().empty()) << "an empty queue empties the list";
    EXPECT_EQ(hub().names(), (Names{"MicControlOp"}));
}

// The anchor is the user of the notice and the new queue holds only 9, so he is gone from it. The
// command's own signal comes first, then the two that hide his card and refresh the teams, and his
// record is zeroed.
TEST_F(Room2MicQueueTest, TheAnchorLeavingTheMicrophoneHidesHisCard)
{
    controlMic(kAnchor, 3, 1, queueOf({9}));
    EXPECT_EQ(hub().names(), (Names{"MicControlOp", "UpDataUI_HideAnchorInfo_signle",
                                    "UpDataUI_GetSupportTeams_signle"}));
    EXPECT_EQ(manager().currentAnchorInfo().m_Anchor_id, 0);
    EXPECT_EQ(manager().currentAnchorInfo().m_nAnchorValue5, 0);

    // The anchor id is 0 now, so user 9 going down and leaving the queue empty brings the
    // command's signal alone.
    hub().clear();
    controlMic(9, 3, 1, queueOf({}));
    EXPECT_EQ(hub().names(), (Names{"MicControlOp"}));
}

TEST_F(Room2MicQueueTest, ErrorsAndOtherRoomsLeaveTheQueue)
{
    // Puts 8 in the queue first; a rejected notice that got through would turn it into an empty
    // list or into 9.
    controlMic(8, 0, 0, queueOf({8}));
    hub().clear();
    // The record names the right room, so the error code -1 is the only ground for turning it
    // down.
    ControlMicNotify_s failed{};
    failed.channel_id = kChannelId;
    failed.type = 0;
    manager().RecvMsg_NotifyControlMic(failed, -1, "");
    EXPECT_EQ(logMessages(QStringLiteral("RecvMsg_NotifyControlMic.txt")).last(),
              QStringLiteral("ShowDataManager::RecvMsg_NotifyControlMic:"
                             "接收广播有个人操作麦序错误！！！！！,err_no =-1"));
    // Here the error code is 0 and only the room differs. The hub was not cleared in between, so
    // the last check covers both notices.
    controlMic(9, 0, 0, queueOf({9}), kChannelId + 1);
    EXPECT_EQ(queueIds(), (std::vector<quint64>{8}));
    EXPECT_TRUE(hub().names().empty());
}

TEST_F(Room2MicQueueTest, MenuCommandsHandOutTheirRecord)
{
    struct Case
    {
        quint64 target;
        std::uint32_t action;
        bool hidden;
    };
    // The card is hidden only when both conditions meet: the target is the anchor and the action
    // is 5 or 6. The third case breaks the action, the fourth the target.
    const Case cases[] = {
        {kAnchor, 5, true}, {kAnchor, 6, true}, {kAnchor, 3, false}, {9, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << "/" << c.action);
        hub().clear();
        std::vector<QueueMicUser_s> users = queueOf({c.target, 10});
        MicControlMenuNotify_s notice{};
        notice.group_id = kChannelId;
        notice.from_user_id = 3;
        notice.message_pts = 44;
        notice.operator_id = 50;
        setText(notice.nick_name, "boss");
        notice.to_uid = c.target;
        notice.channel_id = kChannelId;
        notice.action = c.action;
        notice.count = 2;
        notice.mic_users = users.data();
        // The code -1 does not stop this notice: queue and signals follow as usual, unlike in
        // RecvMsg_NotifyControlMic, which drops a notice with that code.
        manager().RecvMsg_NotifyMicControlMenu(notice, -1, "");

        EXPECT_EQ(queueIds(), (std::vector<quint64>{c.target, 10}));
        const Names expected = c.hidden
                                   ? Names{"MicControlMenuOP2", "UpDataUI_HideAnchorInfo_signle"}
                                   : Names{"MicControlMenuOP2"};
        EXPECT_EQ(hub().names(), expected);
        // Read as a receiver would, before the event loop runs again.
        const auto* menu = static_cast<const MicControlMenu*>(
            hub().args("MicControlMenuOP2").value(0).value<void*>());
        // The signal carries the record as a bare void pointer, so the cast has to name exactly
        // the type that was sent. The assertion ends the test before a null is read.
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->group_id, kChannelId);
        EXPECT_EQ(menu->from_user_id, 3u);
        EXPECT_EQ(menu->message_pts, 44u);
        EXPECT_EQ(menu->operator_id, 50u);
        EXPECT_STREQ(menu->operator_calias, "boss");
        EXPECT_EQ(menu->to_uid, c.target);
        EXPECT_EQ(menu->action, c.action);
    }
    // A control notice zeroes the anchor when he leaves; this one only hides the card, which is
    // why the second case could still match him.
    EXPECT_EQ(manager().currentAnchorInfo().m_Anchor_id, static_cast<qint64>(kAnchor))
        << "the menu does not reset the anchor";

    hub().clear();
    // Target and action would hide the card in the own room, so silence here can only come from
    // the room id. The queue stays as the last case left it, 9 and 10.
    std::vector<QueueMicUser_s> elsewhere = queueOf({40});
    MicControlMenuNotify_s other{};
    other.group_id = kChannelId + 1;
    other.channel_id = kChannelId + 1;
    other.to_uid = kAnchor;
    other.action = 5;
    other.count = 1;
    other.mic_users = elsewhere.data();
    manager().RecvMsg_NotifyMicControlMenu(other, 0, "");
    EXPECT_TRUE(hub().names().empty()) << "another room's queue";
    EXPECT_EQ(queueIds(), (std::vector<quint64>{9, 10}));
}

TEST_F(Room2MicQueueTest, QueueCommandLogLines)
{
    journal().scriptResults({31});
    manager()._SendMsg_ControlMicQueueRequest(3, 2);
    EXPECT_EQ(
        logMessages(QStringLiteral("ControlMicQueueRequestLog.txt")).filter(QStringLiteral("成功")),
        QStringList{
            QStringLiteral("用户相关麦序命令请求 "
                           "成功channel_id[500]user_uid[1001]type[3]action[2]serial_num[0]\n")});
    EXPECT_EQ(logMessages(QStringLiteral("MicOrderWidget.txt")).size(), 1);

    // From here on there is no network owner. The log holds one line from before; action 2 adds
    // the second and action 1 adds none, which makes the two equal lines expected below.
    DataManager::release();
    manager()._SendMsg_ControlMicQueueRequest(3, 2);
    manager()._SendMsg_ControlMicQueueRequest(3, 1);
    const QString upLine = QStringLiteral("ShowDataManager::_SendMsg_ControlMicQueueRequest:"
                                          "用户相关麦序命令-上麦.频道ID:500,UserID:1001");
    EXPECT_EQ(logMessages(QStringLiteral("MicOrderWidget.txt")), (QStringList{upLine, upLine}))
        << "going up is logged without a network owner too";
}

TEST_F(Room2MicQueueTest, FreeVoiceHandshake)
{
    manager().SetMicSpeakRet(false);
    manager().SetMicSpeakState(false);
    // The two sends get 55 and 56. The answers below carry 55, the number of the first request,
    // and must still be accepted after the second one went out.
    journal().scriptResults({55, 56});
    manager()._Send_RequestFreeVoice(0);
    manager()._Send_RequestFreeVoice(1); // giving the floor back does not disturb the wait

    RequestFreeVoiceResponse_s answer{};
    answer.channel_id = kChannelId;
    struct Step
    {
        std::uint32_t result;
        bool granted;
    };
    // 0 grants, 1 refuses, anything else keeps the last result; each answer
    // sets the state, and it is applied at once on the network thread.
    for (const Step step : {Step{0, true}, Step{2, true}, Step{1, false}}) {
        // Only the state is cleared in each round, so finding it true proves that this answer set
        // it. The result is carried over, which makes the order matter: 0 sets true, 2 keeps that
        // true, 1 turns it false.
        manager().SetMicSpeakState(false);
        answer.result = step.result;
        fire([&](IKoraCallBackNotify& n) { n.OnRequestFreeVoice(answer, 55, 0, ""); });
        EXPECT_TRUE(manager().GetMicSpeakState());
        EXPECT_EQ(manager().GetMicSpeakRet(), step.granted) << step.result;
        // Lets the worker finish what this answer queued before the next round resets the state.
        ASSERT_TRUE(waitForWorkerIdle());
    }
}

} // namespace
