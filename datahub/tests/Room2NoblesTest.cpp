// Nobles and the owner's supporting team as the server announces changes.

#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <gtest/gtest.h>

#include <vector>

using room2test::listIds;
using room2test::userRecord;
using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using room2test::Ids;
using Names = std::vector<QByteArray>;

// Team notices are matched against this id; the fixture stores it as the room's owner, and kOwner
// + 1 serves as a stranger.
constexpr quint64 kOwner = 9;

// Fixture for two separate lists, the noble seats and the owner's team, each read under its own
// mutex. Users come in through the online notice, then title or team notices change them and the
// hub shows what was announced.
class Room2NoblesTest : public RoomFixture
{
protected:
    Room2NoblesTest()
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_nOwnerID = kOwner;
    }

    void arrive(quint64 id, quint32 vip, int noble, const char* nick)
    {
        manager().RecvMsg_NotifyUserOnline(userRecord({id, vip, noble, 0, 0, nick}), 0, "");
    }

    // Level 0 takes the title away. The channel can be changed to play a title bought in another
    // room.
    void noble(quint64 id, int level, const char* nick = "n", quint64 channel = kChannelId)
    {
        SetNobleNotify_s notice{};
        notice.uid = id;
        setText(notice.calias, nick);
        notice.lumoid = id + 1;
        notice.channel_id = channel;
        notice.noble_level = level;
        manager().RecvMsg_NotifySetNoble(notice, 0, "");
    }

    Ids seats() { return room2test::idsOf(manager().m_vipUserList, manager().m_vipUserMutex); }

    // Copies the pairs in stored order while holding the mutex, which is free again on return, so
    // a test may call the manager straight afterwards.
    std::vector<std::pair<qint64, int>> team()
    {
        QMutexLocker locker(&manager().m_supportTeamMutex);
        std::vector<std::pair<qint64, int>> result;
        for (const SUPPORTGRP_INFO& member : manager().m_supportTeamList) {
            result.emplace_back(member.m_nUserID, member.m_nIntimateValue);
        }
        return result;
    }

    // The defaults describe an accepted change for this room's owner, so a test can spoil the
    // error code or the owner one at a time.
    void teamChange(quint64 user, std::uint32_t level, std::uint32_t value, int error = 0,
                    quint64 owner = kOwner)
    {
        ChangeSupportingTeamNotify_s notice{};
        notice.ancher_uid = owner;
        notice.user_id = user;
        setText(notice.calias, "fan");
        notice.intimate_level = level;
        notice.intimate_value = value;
        manager().RecvMsg_NotifyChangeSupportingTeam(notice, error, "");
    }
};

TEST_F(Room2NoblesTest, NewNoblesTakeSeatsAndFormerOnesLeaveThem)
{
    arrive(1, 0, 5, "five");
    arrive(2, 2, 0, "vip");
    arrive(3, 4, 0, "vip4");
    hub().clear();

    // User 2 gains level 3 and sits behind user 1 with level 5. In the user list he still follows
    // user 3, whose vip 4 beats his 2.
    noble(2, 3);
    EXPECT_EQ(seats(), (Ids{1, 2})) << "higher noble level first";
    EXPECT_EQ(room2test::roomUser(manager(), 2).m_nNobleLevel, 3);
    EXPECT_EQ(listIds(manager()), (Ids{3, 2})) << "removed, put back and sorted";
    EXPECT_EQ(hub().names(),
              (Names{"UpDataUI_GetVipTopUser_signle", "UpDataUI_NotifyExitChannel_signle",
                     "UpDataUI_GetOnlineUserInfo_signle", "signal_NotifyGetNoble"}));
    EXPECT_EQ(hub().args("signal_NotifyGetNoble").value(0).toLongLong(), 2);

    // Losing the title frees the seat of user 1 and leaves user 2 in his.
    noble(1, 0);
    EXPECT_EQ(seats(), (Ids{2}));
}

TEST_F(Room2NoblesTest, AKingIsAnnouncedByName)
{
    arrive(4, 0, 0, "four");
    hub().clear();
    // Level 7 swaps the ordinary signal for the king's, whose first argument is the nickname
    // instead of the user id.
    noble(4, 7, "国王");
    EXPECT_EQ(hub().count("signal_NotifyGetNoble"), 0);
    ASSERT_EQ(hub().count("signal_NotifyGetKingNoble"), 1);
    EXPECT_EQ(hub().args("signal_NotifyGetKingNoble").value(0).toString(), QStringLiteral("国王"));
}

TEST_F(Room2NoblesTest, TheOwnUserOutsideTheListsAndOtherRooms)
{
    // The own user never arrived through arrive(), so the level is checked in the current user
    // record.
    noble(quint64(kOwnUserId), 2);
    EXPECT_EQ(manager().currentUserInfo().m_nNobleLevel, 2);
    EXPECT_EQ(hub().names(), (Names{"UpDataUI_GetOnlineUserInfo_signle", "signal_NotifyGetNoble"}))
        << "no seat, but the list is refreshed";

    hub().clear();
    // User 5 is present before the notice, so the foreign channel alone explains why nothing
    // happens. The second clear drops the signals of his arrival.
    arrive(5, 0, 0, "five");
    hub().clear();
    noble(5, 4, "n", kChannelId + 1);
    EXPECT_TRUE(hub().names().empty()) << "a title bought in another room is shown there";
    EXPECT_TRUE(seats().empty());
}

TEST_F(Room2NoblesTest, AFullTeamReplacesTheTeam)
{
    // A member who is not in the full list below; he must be gone afterwards, which tells
    // replacing from merging.
    teamChange(99, 1, 1);
    std::vector<SupportingTeamUser_s> members(3);
    // Deliberately unsorted: users 1, 2 and 3 get 10, 30 and 20, and the stored order must be 2,
    // 3, 1, highest value first.
    const std::uint32_t values[] = {10, 30, 20};
    for (std::size_t i = 0; i < members.size(); ++i) {
        members[i].user_id = i + 1;
        setText(members[i].calias, "m");
        members[i].intimate_level = 1;
        members[i].intimate_value = values[i];
    }
    SupportingTeamNotify_s notice{};
    notice.ancher_uid = kOwner;
    notice.count = 3;
    notice.users = members.data();
    hub().clear();
    // This one goes in through the callback interface, the later one directly. The notice only
    // points at members, which stays alive to the end of the test.
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifySupportingTeam(notice, 0, ""); });
    EXPECT_EQ(team(), (std::vector<std::pair<qint64, int>>{{2, 30}, {3, 20}, {1, 10}}));
    EXPECT_EQ(hub().names(), (Names{"UpDataUI_GetSupportTeams_signle"}));

    notice.ancher_uid = kOwner + 1;
    hub().clear();
    manager().RecvMsg_NotifySupportingTeam(notice, 0, "");
    EXPECT_TRUE(hub().names().empty()) << "another owner's team";
}

// The steps build on each other, so their order matters. A known user is updated in place of being
// added twice: user 1 rises from 10 to 30 and passes user 2. Either zero removes a member, level 0
// despite value 30 and value 0 despite level 2.
TEST_F(Room2NoblesTest, MemberChangesJoinLeaveAndReorderTheTeam)
{
    struct Step
    {
        const char* name;
        quint64 user;
        std::uint32_t level;
        std::uint32_t value;
        std::vector<std::pair<qint64, int>> team;
    };
    const Step steps[] = {
        {"joins", 1, 1, 10, {{1, 10}}},
        {"another joins above", 2, 2, 20, {{2, 20}, {1, 10}}},
        {"grows past the other", 1, 3, 30, {{1, 30}, {2, 20}}},
        {"level 0 leaves", 1, 0, 30, {{2, 20}}},
        {"value 0 leaves", 2, 2, 0, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        teamChange(s.user, s.level, s.value);
        EXPECT_EQ(team(), s.team);
    }
    // The team is empty after the last step, so user 3 would show up at once if the failed notice
    // or the one for another owner were applied.
    hub().clear();
    teamChange(3, 1, 1, -1);
    teamChange(3, 1, 1, 0, kOwner + 1);
    EXPECT_TRUE(team().empty());
    EXPECT_TRUE(hub().names().empty());
}

} // namespace
