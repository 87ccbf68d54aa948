// A room user's information changed: the user is rebuilt in every list that
// holds him, and the own user's and the anchor's records follow.

#include "QUserManger.h"
#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <gtest/gtest.h>

#include <vector>

using room2test::listIds;
using room2test::mapIds;
using room2test::roomUser;
using room2test::userRecord;
using room2test::UserSpec;
using roomtest::RoomFixture;

namespace {

using room2test::Ids;
using Names = std::vector<QByteArray>;

// The helpers call the manager's handlers directly on the test's thread, so results can be checked
// at once without waiting for the worker. A typical test lets users arrive, clears the hub, sends
// a change and compares lists and signals.
class Room2UserInfoTest : public RoomFixture
{
protected:
    void arrive(const UserSpec& spec)
    {
        manager().RecvMsg_NotifyUserOnline(userRecord(spec), 0, "");
    }
    // Sends level 0 and platform 1 whatever the spec says. A user who still has his earlier level
    // and platform afterwards shows that the handler kept them instead of taking the notice's.
    void change(const UserSpec& spec, int gender = 1)
    {
        UserOnlineNotify_s record = userRecord(spec);
        record.gender = gender;
        record.channel_manage_level = 0; // the notice's own level is not used
        record.platform_type = 1;
        manager().RecvMsg_NotifySetUserInfo(record, 0, "");
    }
};

TEST_F(Room2UserInfoTest, AChangedUserKeepsWhatTheRoomDecided)
{
    arrive({1, 5});
    arrive({2, 3, 0, 4, 0, "old"});
    arrive({3, 1});
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        // Index 1 is user 2, because the list is sorted by VIP level from the highest: 5, 3, 1.
        manager().m_ChannelUserList[1].m_nTalkType = state_forbid_input;
    }
    // Drops the arrivals' signals, so the exact list compared below holds only those of the
    // change.
    hub().clear();

    change({2, 9, 0, 0, 0, "new"});
    EXPECT_EQ(listIds(manager()), (Ids{2, 1, 3})) << "moved to his sorted place";
    const SHOW_USER_INFO user = roomUser(manager(), 2);
    EXPECT_EQ(user.m_strNickName, QStringLiteral("new"));
    EXPECT_EQ(user.m_nVestLevel, 4) << "the manage level stays";
    EXPECT_EQ(user.m_nTalkType, static_cast<int>(state_forbid_input));
    EXPECT_EQ(user.m_nPlatformType, 0) << "the platform stays";
    EXPECT_EQ(hub().names(),
              (Names{"UpDataUI_NotifyExitChannel_signle", "UpDataUI_GetOnlineUserInfo_signle",
                     "UpDataUI_GetChannelManager_signle", "UpDataUI_GetVipTopUser_signle",
                     "UpDataUI_GetSupportTeams_signle", "UpDataUI_GetExpendTopUser_signle",
                     "UpdateUI_MicListItemNickName_signal"}));
    EXPECT_EQ(hub().args("UpdateUI_MicListItemNickName_signal").value(1).toString(),
              QStringLiteral("new"));
    {
        // The lock ends with these braces, before the next change() rebuilds the user on this same
        // thread; a plain QMutex cannot be locked twice by one thread.
        QMutexLocker locker(&manager().m_managerMutex);
        ASSERT_EQ(manager().m_managerList.size(), 1);
        EXPECT_EQ(manager().m_managerList.first().m_strNickName, QStringLiteral("new"));
    }

    change({2, 0, 0, 0, 0, "new"});
    EXPECT_EQ(listIds(manager()), (Ids{1, 3}));
    EXPECT_EQ(mapIds(manager()), (Ids{2})) << "a VIP level of 0 moves him to the map";
}

TEST_F(Room2UserInfoTest, EmptyNamesNoblesAndStrangers)
{
    arrive({quint64(kOwnUserId), 0, 0, 0, 0, "self"});
    arrive({4, 0, 3, 0, 0, "noble"});
    // An empty name leaves a known user's old one in place. A user not seen before has none to
    // keep and gets a name made from his id, 900005 for user 5.
    change({quint64(kOwnUserId), 0, 0, 0, 0, ""});
    EXPECT_EQ(roomUser(manager(), kOwnUserId).m_strNickName, QStringLiteral("self"));
    change({5, 0, 2, 0, 0, ""}); // not in the room yet
    EXPECT_EQ(roomUser(manager(), 5).m_strNickName, QStringLiteral("900005"));
    EXPECT_EQ(roomUser(manager(), 5).m_nVestLevel, 0);
    change({4, 0, 0, 0, 0, "noble"});
    EXPECT_EQ(room2test::idsOf(manager().m_vipUserList, manager().m_vipUserMutex), (Ids{5}))
        << "noble level 0 leaves the seats, a new noble takes one";
}

TEST_F(Room2UserInfoTest, TheOwnUserAndTheAnchorFollow)
{
    QUserManger::instance();
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // The anchor is a different user from the own one, so the first change must reach only the
        // own user's records and the second only the anchor's.
        manager().m_curAnchorInfo.m_nUserID = 77;
        manager().m_curAnchorInfo.m_Anchor_id = 77;
    }
    change({quint64(kOwnUserId), 2, 1, 0, 0, "me2"});
    EXPECT_EQ(manager().currentUserInfo().m_strNickName, QStringLiteral("me2"));
    EXPECT_EQ(manager().currentUserInfo().m_nVipLevel, 2);
    EXPECT_EQ(QUserManger::instance()->signedInProfile().m_strNickName, QStringLiteral("me2"));
    EXPECT_EQ(hub().count("UpDataUI_GetUserInfo_signle"), 1);
    EXPECT_EQ(hub().count("UpDataUI_GetAnchorInfo_signle"), 0);

    arrive({77, 1, 0, 0, 0, "star"});
    hub().clear();
    // Built by hand instead of through change(), which has no way to fill in the picture id.
    UserOnlineNotify_s anchor = userRecord({77, 4, 0, 0, 0, "star2"});
    roomtest::setText(anchor.header_pic_id, "pic-9");
    manager().RecvMsg_NotifySetUserInfo(anchor, 0, "");
    const ANCHOR_INFO info = manager().currentAnchorInfo();
    EXPECT_EQ(info.m_strAnchorText, QStringLiteral("star2"));
    EXPECT_EQ(info.m_nVipLevel, 4);
    EXPECT_STREQ(info.m_szAnchorData, "pic-9");
    EXPECT_EQ(roomUser(manager(), 77).m_strNickName, QStringLiteral("star2"))
        << "his room entry changes too";
    EXPECT_EQ(hub().count("UpDataUI_GetAnchorInfo_signle"), 1);
    EXPECT_EQ(hub().count("UpDataUI_GetOnlineUserInfo_signle"), 1);
}

TEST_F(Room2UserInfoTest, TeamMembersAndSpendersAreRebuilt)
{
    {
        QMutexLocker locker(&manager().m_supportTeamMutex);
        SUPPORTGRP_INFO member;
        member.m_nUserID = 6;
        member.m_nIntimateLevel = 2;
        member.m_nIntimateValue = 0; // no intimacy: has left the team
        manager().m_supportTeamList.append(member);
        // The same record is reused for the second member, so he also has intimate level 2. The
        // list holds copies, and the first entry is unaffected.
        member.m_nUserID = 7;
        member.m_nIntimateValue = 30;
        manager().m_supportTeamList.append(member);
    }
    {
        QMutexLocker locker(&manager().m_expendTopUserMutex);
        CONTRIUSER_INFO spender;
        spender.m_nUserID = 7;
        spender.m_nRankValue1 = 1000;
        manager().m_expendTopUserList.append(spender);
    }
    // Three cases: 6 is dropped for his intimacy of 0, 7 is renamed in the team and updated among
    // the spenders, and 8, found in neither list, must not be added.
    change({6, 0, 0, 0, 0, "six"});
    change({7, 0, 4, 0, 0, "seven"});
    change({8, 0, 0, 0, 0, "eight"});
    {
        QMutexLocker locker(&manager().m_supportTeamMutex);
        ASSERT_EQ(manager().m_supportTeamList.size(), 1);
        EXPECT_EQ(manager().m_supportTeamList.first().m_strNickName, QStringLiteral("seven"));
        EXPECT_EQ(manager().m_supportTeamList.first().m_nIntimateValue, 30);
    }
    QMutexLocker locker(&manager().m_expendTopUserMutex);
    ASSERT_EQ(manager().m_expendTopUserList.size(), 1) << "strangers are not added";
    EXPECT_EQ(manager().m_expendTopUserList.first().m_nRankValue1, 1000);
    // The rank level follows the notice's noble level, 4, while the amount of 1000 is kept from
    // the old entry.
    EXPECT_EQ(manager().m_expendTopUserList.first().m_nRankLevel, 4);
}

TEST_F(Room2UserInfoTest, GenderLinesAndIgnoredNotices)
{
    change({9}, 1);
    change({9}, 0);
    change({9}, 2);
    // Gender 1 logs the male line and 0 the female one; 2 still writes a line, but an empty one.
    EXPECT_EQ(logMessages(QStringLiteral("Modifysex.txt")),
              (QStringList{QStringLiteral("用户ID为：1001，修改性别为男响应——————"),
                           QStringLiteral("用户ID为：1001，修改性别为女响应——————"), QString()}));

    hub().clear();
    // Two reasons to ignore a notice, tested apart: this one is valid but names another room, the
    // next names this room but carries an error result.
    UserOnlineNotify_s elsewhere = userRecord({10, 0, 0, 0, 0, "x", "", 1, kChannelId + 1});
    manager().RecvMsg_NotifySetUserInfo(elsewhere, 0, "");
    manager().RecvMsg_NotifySetUserInfo(userRecord({10}), -1, "");
    EXPECT_TRUE(hub().names().empty());
    // A user who is not in the room is returned as a record with id 0.
    EXPECT_EQ(roomUser(manager(), 10).m_nUserID, 0);
}

} // namespace
