// The status light of the room's users (their audio and video open) is drawn
// from what the room told of its microphones' media, alike on every client:
// one that was inside when the anchor opened or closed her media, one that
// came in later, and hers, whatever the user-interface libraries guessed of
// an action.

#include "RoomTestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using roomtest::RoomFixture;

namespace {

constexpr quint64 kCarol = 3003;
constexpr quint64 kDave = 3004;
constexpr quint64 kBarred = 3005;
// Types and actions of the room's microphone commands.
constexpr int kVideo = 0;
constexpr int kAudio = 1;
constexpr int kQueueType = 3;
constexpr quint64 kOpen = 0;
constexpr quint64 kClose = 1;
constexpr quint64 kLeave = 1;

class RoomMicLightsTest : public RoomFixture
{
protected:
    RoomMicLightsTest()
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kCarol;
        manager().m_limitTextUserList = {qint64(kBarred)};
    }

    // The room's audience as a client that comes in reads it.
    void audienceIs(std::initializer_list<quint64> ids)
    {
        std::vector<UserInfo_s> users;
        for (const quint64 id : ids) {
            UserInfo_s user{};
            user.uid = id;
            user.channel_id = kChannelId;
            roomtest::setText(user.calias, "user");
            users.push_back(user);
        }
        GetOnlineUserInfoResponse_s res{};
        res.channel_id = kChannelId;
        res.user_count = static_cast<int>(users.size());
        res.users = users.data();
        manager().RecvMsg_GetOnlineUserInfo(res, 0, "");
    }

    void stateIs(quint64 first, quint64 firstMedia)
    {
        GetMicStateInfoResponse_s res{};
        res.channel_id = kChannelId;
        res.current_mic_mode = 2;
        res.current_first_up_mic_id = first;
        res.first_id_media_state = firstMedia;
        manager().RecvMsg_GetMicStateInfo(res, 0, "");
    }

    // A notice of the room: `user` ran the command; the queue after it.
    void told(quint64 user, int type, quint64 action, std::initializer_list<quint64> queue)
    {
        std::vector<QueueMicUser_s> users;
        for (const quint64 id : queue) {
            QueueMicUser_s entry{};
            entry.uid = id;
            users.push_back(entry);
        }
        ControlMicNotify_s notice{};
        notice.group_id = kChannelId;
        notice.channel_id = kChannelId;
        notice.uid = user;
        notice.type = type;
        notice.action = action;
        notice.count = static_cast<std::uint32_t>(users.size());
        notice.mic_users = users.empty() ? nullptr : users.data();
        manager().RecvMsg_NotifyControlMic(notice, 0, "");
    }

    int lightOf(quint64 id)
    {
        SHOW_USER_INFO user;
        return manager().GetUserInfo(qint64(id), user) ? user.m_nTalkType : -1;
    }
};

// Carol on the first microphone without her video: grey on a client that
// comes in, whatever its panel guesses when it opens her player; once the
// room says her media are open, lit on a client that comes in after.
TEST_F(RoomMicLightsTest, AClientThatComesInLaterDrawsTheLightTheRoomTells)
{
    told(kCarol, kQueueType, 0, {kCarol});
    stateIs(kCarol, 0);
    audienceIs({kCarol, kDave});
    EXPECT_EQ(lightOf(kCarol), state_null);
    manager().ChangeHostOpenAVLight(kCarol, state_up_mic);
    EXPECT_EQ(lightOf(kCarol), state_null) << "a guess lit her";

    manager().ResetShowDate();
    manager().setCurrentChannelId(kChannelId);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kCarol;
    }
    told(kCarol, kQueueType, 0, {kCarol});
    stateIs(kCarol, 1);
    audienceIs({kCarol, kDave});
    EXPECT_EQ(lightOf(kCarol), state_up_mic);
    EXPECT_EQ(lightOf(kDave), state_null);
}

// The notices of her own media commands light and darken her on every
// client, the row of the first microphone with her; leaving the queue
// darkens her, and a guess does not light her again.
TEST_F(RoomMicLightsTest, TheRoomsNoticesLightAndDarkenTheUserOnTheMicrophone)
{
    told(kCarol, kQueueType, 0, {kCarol, kBarred});
    stateIs(kCarol, 0);
    audienceIs({kCarol, kDave, kBarred});
    ASSERT_EQ(lightOf(kBarred), state_forbid_input);
    hub().clear();

    told(kCarol, kVideo, kOpen, {kCarol, kBarred});
    EXPECT_EQ(lightOf(kCarol), state_up_mic);
    EXPECT_EQ(hub().count("signal_UpdateHostMicStateLight"), 1);
    EXPECT_EQ(hub().args("signal_UpdateHostMicStateLight").value(0).toInt(), state_up_mic);
    EXPECT_EQ(hub().args("signal_ChangeUserInfo").value(0).toLongLong(), qint64(kCarol));
    told(kCarol, kAudio, kOpen, {kCarol, kBarred});
    told(kCarol, kVideo, kClose, {kCarol, kBarred});
    EXPECT_EQ(lightOf(kCarol), state_up_mic) << "her audio is still open";
    told(kCarol, kAudio, kClose, {kCarol, kBarred});
    EXPECT_EQ(lightOf(kCarol), state_null);
    // A guess of the own tool strip does not light her either.
    manager().ChangeHostOpenAVLight(kCarol, state_up_mic);
    EXPECT_EQ(lightOf(kCarol), state_null);

    // A barred user lit by his media gets his icon back when they close.
    told(kBarred, kVideo, kOpen, {kCarol, kBarred});
    EXPECT_EQ(lightOf(kBarred), state_up_mic);
    told(kBarred, kQueueType, kLeave, {kCarol});
    EXPECT_EQ(lightOf(kBarred), state_forbid_input);
    manager().ChangeOnlineHostAVLight(kBarred, state_up_mic);
    EXPECT_EQ(lightOf(kBarred), state_forbid_input);

    told(kCarol, kVideo, kOpen, {kCarol});
    hub().clear();
    told(kCarol, kQueueType, kLeave, {});
    EXPECT_EQ(lightOf(kCarol), state_null);
    EXPECT_EQ(hub().count("signal_ChangeUserInfo"), 1);
}

} // namespace
