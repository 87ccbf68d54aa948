// Channel broadcasts: the request, the own broadcast shown to its sender when
// he is among the receivers, and the broadcasts the server pushes.

#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using room2test::userRecord;
using roomtest::recordOf;
using roomtest::RoomFixture;
using roomtest::setText;

using room2test::fieldValue;

namespace {

using Names = std::vector<QByteArray>;

// Drives the broadcast code through the fixture's manager and reads the result from the signals
// recorded in hub(). setOwnLevel and push decide who receives and what arrives, and marks shows
// the receivers still pending. Recorded signals add up, so hub() is cleared before a part that
// counts its own.
class Room2BroadcastsTest : public RoomFixture
{
protected:
    void setOwnLevel(int level)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVestLevel = level;
    }

    // Returns a copy that is built before the locker is destroyed, so the caller can inspect it
    // without holding the mutex.
    QVector<int> marks()
    {
        QMutexLocker locker(&manager().m_broadcastMutex);
        return manager().m_broadcastVector;
    }

    // Calls the handler directly. The notice points into the by-value vector, so the level list
    // lives until push returns.
    void push(std::vector<std::int32_t> levels, quint64 sender, quint64 channel = kChannelId)
    {
        SetBroadcastNotify_s notice{};
        notice.channel_id = channel;
        notice.level_count = static_cast<std::int32_t>(levels.size());
        notice.manage_levels = levels.data();
        setText(notice.broadcast_msg, "公告内容");
        notice.uid = sender;
        manager().RecvMsg_NotifySetBroadcast(notice, 0, "");
    }
};

// Collects marks, sets the text, then handles the answer. The answer record is empty, so the text
// shown has to be the one stored by SetBroadcastText.
TEST_F(Room2BroadcastsTest, TheSenderSeesHisOwnBroadcastWhenHeReceivesIt)
{
    struct Case
    {
        const char* name;
        int ownLevel;
        int error;
        bool shown;
        bool marksLeft;
    };
    const Case cases[] = {
        {"a receiver", 5, 0, true, false},
        {"not a receiver", 1, 0, false, false},
        {"a failed answer keeps the marks", 5, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub().clear();
        setOwnLevel(c.ownLevel);
        {
            // The block releases the mutex before AddBroadcastReceiver touches the same marks.
            // Without the clearing, marks of one case would count in the next.
            QMutexLocker locker(&manager().m_broadcastMutex);
            manager().m_broadcastVector.clear();
        }
        // The marks are passed one above the level: 4, 5 and 6 go in as 5, 6 and 7. Own level 5 is
        // a receiver, 1 is not.
        for (const int level : {4, 5, 6}) {
            manager().AddBroadcastReceiver(level + 1);
        }
        manager().SetBroadcastText(QStringLiteral("大家好"));
        manager().RecvMsg_OnSetBroadcast(SetBroadcastResponse_s{}, 1, c.error, "");
        EXPECT_EQ(hub().count("UpdataUI_SetChannelBroadcast"), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(hub().args("UpdataUI_SetChannelBroadcast"),
                      (QVariantList{QStringLiteral("self"), QStringLiteral("大家好")}));
        }
        EXPECT_EQ(marks().isEmpty(), !c.marksLeft);
    }
}

TEST_F(Room2BroadcastsTest, PushedBroadcastsReachTheirLevelsFromSendersInTheRoom)
{
    setOwnLevel(2);
    manager().RecvMsg_NotifyUserOnline(userRecord({31, 0, 0, 5, 0, "sender"}), 0, "");
    // Drops whatever the sender's arrival emitted, so the empty check below speaks of the
    // broadcasts.
    hub().clear();

    // These three pushes break one condition apiece: an unknown sender, levels without 2, and a
    // foreign channel with level and sender right.
    push({0, 1, 2}, 99); // the sender has left the room
    push({4, 5}, 31);    // not addressed to level 2
    push({2}, 31, kChannelId + 1);
    EXPECT_TRUE(hub().names().empty());

    // Level 2 is listed twice, yet one signal is expected.
    push({0, 2, 2}, 31);
    EXPECT_EQ(hub().names(), (Names{"UpdataUI_SetChannelBroadcast"})) << "once";
    EXPECT_EQ(hub().args("UpdataUI_SetChannelBroadcast"),
              (QVariantList{QStringLiteral("sender"), QStringLiteral("公告内容")}));
}

TEST_F(Room2BroadcastsTest, TheRequestKeepsNineLevelsAndTheArraysLimits)
{
    SetBroadcastRequest request;
    request.m_nLevelCount = SetBroadcastRequest::kMaxLevels; // more than the room has
    for (int i = 0; i < SetBroadcastRequest::kMaxLevels; ++i) {
        request.m_nLevels[i] = i;
    }
    std::memset(request.m_szMessage, 'b', sizeof(request.m_szMessage)); // no NUL at all
    emit DataIntActGlobalSignal::instance()->SendMsg_SetBroadcastRequest(request);
    // strlen needs a terminator in the sent array: a result of 8191 means that the copy was cut
    // and closed with a NUL at index 8191, although the source had none.
    const auto sent = recordOf<SetBroadcastRequest_s>(callsOf("SetBroadcast").front());
    EXPECT_EQ(fieldValue(sent.level_count), 9);
    EXPECT_EQ(std::strlen(sent.broadcast_msg), 8191u);
    EXPECT_EQ(std::vector<int>(manager().m_broadcastLevels, manager().m_broadcastLevels + 9),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}))
        << "the levels stay after the send";

    // A negative count goes out as 0. Both requests are in the journal by now, hence back()
    // instead of front().
    request.m_nLevelCount = -3;
    emit DataIntActGlobalSignal::instance()->SendMsg_SetBroadcastRequest(request);
    EXPECT_EQ(
        fieldValue(recordOf<SetBroadcastRequest_s>(callsOf("SetBroadcast").back()).level_count), 0);
}

TEST_F(Room2BroadcastsTest, TheOtherBroadcastPushesChangeNothing)
{
    BroadcastMsgNotify_s message{};
    setText(message.title, "t");
    SendSysBroadcastMsgRequest_s system{};
    const char text[] = "sys";
    SetChannelBroadcastNotify_s channel{};
    channel.channel_id = kChannelId;
    channel.broadcast_msg = text;
    channel.broadcast_msg_length = 3;
    deliver([&](IKoraCallBackNotify& n) {
        n.OnNotifyBroadcastMsg(message, 0, "");
        n.OnNotifySysBroadcastMsg(system, 0, "");
        n.OnNotifySetChannelBroadcast(channel, 0, "");
    });
    EXPECT_TRUE(hub().names().empty());
    // An empty hub would also result from notices lost on the way, so the log is checked as well.
    EXPECT_TRUE(logMessages(QStringLiteral("CallbackThread.txt")).isEmpty())
        << "each reached a handler";
}

} // namespace
