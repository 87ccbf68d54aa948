// Managers and sanctions: the kick and black-list requests, manage-level
// changes (the server's notice and the answer to the own request), the
// channel's black list and the managers the server pushes.

#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "show/ShowSeCodeLink.h"
#include "ShowDataManagerTestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using room2test::listIds;
using room2test::mapIds;
using room2test::userRecord;
using roomtest::recordOf;
using roomtest::RoomFixture;
using roomtest::setText;

using room2test::fieldValue;

namespace {

using room2test::Ids;
using Names = std::vector<QByteArray>;

// Enters the room with level 6 and is therefore among the managers from the start. The notices in
// these tests name this user as operator, which is where the "boss" in the expected signals comes
// from.
constexpr qint64 kBoss = 50;
// The user acted upon. Level 2 is below the managers, so a raised level can be seen to add him to
// their list.
constexpr qint64 kSanctioned = 60;

// Starts each test with one manager and one ordinary user in the room. Most tests hand a server
// record directly to a RecvMsg method and then compare the user's entry, the manager list and the
// signals that the hub has recorded.
class Room2SanctionsTest : public RoomFixture
{
protected:
    // Adding the users emits signals of its own, so the hub and the journal are cleared last and
    // each test sees only what it causes itself.
    Room2SanctionsTest()
    {
        addUser(kBoss, 0, 6, "boss");
        addUser(kSanctioned, 2, 2, "user");
        hub().clear();
        journal().clearCalls();
    }

    // Lets the user enter through the online notice rather than writing to the lists. The manager
    // then sorts him in by his level itself, which is how the boss gets into the manager list.
    void addUser(qint64 id, quint32 vip, int level, const char* nick)
    {
        manager().RecvMsg_NotifyUserOnline(userRecord({quint64(id), vip, 0, level, 0, nick}), 0,
                                           "");
    }

    // Copies ids and levels while holding the list's mutex, so that the comparison runs without
    // the lock. The order of the list is kept and is part of what the tests compare.
    std::vector<std::pair<qint64, int>> managers()
    {
        QMutexLocker locker(&manager().m_managerMutex);
        std::vector<std::pair<qint64, int>> result;
        for (const SHOW_USER_INFO& user : manager().m_managerList) {
            result.emplace_back(user.m_nUserID, user.m_nVestLevel);
        }
        return result;
    }

    // The record is zeroed first, so the fields not set here are zero or empty. The operator is
    // always kBoss.
    SetChannelManagerNotify_s levelNotice(qint64 id, std::uint32_t level)
    {
        SetChannelManagerNotify_s notice{};
        notice.channel_id = kChannelId;
        notice.uid = static_cast<quint64>(id);
        notice.channel_manage_level = level;
        notice.operator_uid = kBoss;
        return notice;
    }

    // Calls the receiving method directly on the test's thread;
    // TheLevelNoticeIsAppliedOnTheNetworkThread covers the way through the callback.
    void setUserLevel(qint64 id, int level)
    {
        manager().RecvMsg_NotifySetChannelManager(
            levelNotice(id, static_cast<std::uint32_t>(level)), 0, "");
    }
};

TEST_F(Room2SanctionsTest, AKickRemembersItsUserAndCutsItsReason)
{
    struct Case
    {
        const char* name;
        QString reason;
        QByteArray sent;
    };
    // The sent text is UTF-8 and is cut by bytes. The last case has 64 characters of 3 bytes, 192
    // in all; 127 bytes hold 42 whole characters and the first byte of the 43rd.
    const Case cases[] = {
        {"Chinese arrives intact", QStringLiteral("违规"), QByteArray("违规")},
        {"long reasons keep 127 bytes", QString(200, QLatin1Char('r')), QByteArray(127, 'r')},
        {"a cut may split a character", QString(64, QChar(0x4e2d)),
         QByteArray("中").repeated(64).left(127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal().clearCalls();
        manager()._SendMsg_KickChannelUserRequest(kSanctioned, 7, c.reason);
        ASSERT_EQ(journal().calls().size(), 1u);
        const auto request = recordOf<KickChannelUserRequest_s>(journal().lastCall());
        EXPECT_EQ(QByteArray(request.reason), c.sent);
        // 7 minutes are sent as 7 * 60 = 420 seconds.
        EXPECT_EQ(fieldValue(request.duration), 420u);
    }
    // User, duration and reason stay in the manager until the answer arrives. The duration is kept
    // in minutes as it was passed in, not in the seconds that were sent.
    EXPECT_EQ(manager().m_nKickUserId, kSanctioned);
    EXPECT_EQ(manager().m_nKickDuration, 7);
    EXPECT_EQ(manager().m_strKickReason, cases[2].reason) << "the answer reports it uncut";
}

// The request needs the VIP level and gender from the user's entry in the room. Without an entry
// the method returns before sending, and this does not count as a failed request, so the log stays
// empty.
TEST_F(Room2SanctionsTest, AManageLevelForSomeoneOutsideTheRoomIsNotAskedFor)
{
    manager()._SendMsg_SetChannelManageUserInfoRequest(12345, manage_level_ma, 1);
    EXPECT_TRUE(journal().calls().empty());
    EXPECT_TRUE(logMessages(QStringLiteral("Requestfailed.txt")).isEmpty());
}

// The steps build on each other: each starts from the level that the one before has left, so their
// order can't be changed on its own.
TEST_F(Room2SanctionsTest, LevelChangesMoveUsersInAndOutOfTheManagers)
{
    struct Step
    {
        const char* name;
        int level;
        std::vector<std::pair<qint64, int>> managers;
    };
    // The boss stays first in every expected list, and a user who joins is added after him. Going
    // from 4 to 5 must update the existing entry and not add a second one.
    const Step steps[] = {
        {"2 to 4 joins the managers", 4, {{kBoss, 6}, {kSanctioned, 4}}},
        {"4 to 5 only changes the level", 5, {{kBoss, 6}, {kSanctioned, 5}}},
        {"5 to 2 leaves them", 2, {{kBoss, 6}}},
    };
    int oldLevel = 2;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        hub().clear();
        setUserLevel(kSanctioned, s.level);
        EXPECT_EQ(managers(), s.managers);
        EXPECT_EQ(room2test::roomUser(manager(), kSanctioned).m_nVestLevel, s.level);
        // Names and order are compared exactly. All three steps emit the same six signals, whether
        // the user joins the managers, stays or leaves.
        EXPECT_EQ(
            hub().names(),
            (Names{"UpDataUI_NotifyExitChannel_signle", "UpDataUI_GetChannelManager_signle",
                   "UpDataUI_GetOnlineUserInfo_signle", "UpdataUI_ChannelManageUserInfo_signal",
                   "signal_UpdateMicListManageLevel", "signal_UpdateSpeekMode"}));
        const QVariantList change = hub().args("UpdataUI_ChannelManageUserInfo_signal");
        EXPECT_EQ(change.value(0).toString(), QStringLiteral("user"));
        // The notice built here carries only the operator's id; the name is the one the boss
        // entered the room with.
        EXPECT_EQ(change.value(1).toString(), QStringLiteral("boss"));
        // The old level has to be read before the new one is written to the user's entry. In the
        // first step the signal reports 2 and 4, in the second 4 and 5.
        EXPECT_EQ(change.value(2).toInt(), oldLevel);
        EXPECT_EQ(change.value(3).toInt(), s.level);
        EXPECT_EQ(hub().args("signal_UpdateMicListManageLevel"),
                  (QVariantList{kSanctioned, s.level}));
        EXPECT_EQ(hub().args("UpDataUI_GetOnlineUserInfo_signle").value(0).toInt(), 1);
        oldLevel = s.level;
    }
}

// Each case sets a known icon, then the mode, then sends the level notice. The icon is worked out
// when the level changes, so the mode has to be in place before that.
TEST_F(Room2SanctionsTest, ANewLevelSetsTheTypingIconByTheRoomsMode)
{
    struct Case
    {
        int mode;
        int level;
        int icon;
    };
    // Under mode 1 levels below 3 may not type (the list rule says 3 and
    // below; a manage-level change uses below 3); mode 0 leaves the icon.
    const Case cases[] = {{1, 2, state_forbid_input},
                          {1, 3, state_null},
                          {2, 0, state_forbid_input},
                          {2, 1, state_null},
                          {0, 2, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
        {
            // The block ends before the notice is handled, so the mutex is free if the manager
            // needs it for the same list.
            QMutexLocker locker(&manager().m_onlineUserMutex);
            // Entry 0 has to be kSanctioned, whose icon is read back below. The 7 replaces what
            // the previous case left, and the mode 0 case expects to find it unchanged.
            manager().m_ChannelUserList[0].m_nTalkType = 7;
        }
        manager().SetChannelLimitType(c.mode);
        setUserLevel(kSanctioned, c.level);
        EXPECT_EQ(room2test::roomUser(manager(), kSanctioned).m_nTalkType, c.icon);
    }
}

// The own user has not been added to the room list here, so there is no entry to change. The level
// in m_curUserInfo is still updated, and only two of the usual six signals follow.
TEST_F(Room2SanctionsTest, ALevelNoticeForSomeoneOutsideTheRoom)
{
    setUserLevel(kOwnUserId, 5);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        EXPECT_EQ(manager().m_curUserInfo.m_nVestLevel, 5) << "the own level follows";
    }
    EXPECT_EQ(hub().names(), (Names{"UpDataUI_GetOnlineUserInfo_signle", "signal_UpdateSpeekMode"}))
        << "the list is refreshed, no change is reported";
}

// The answer itself does not say which user or level it is for. The manager applies what it
// remembered in m_manageUserRequest, which the test fills by hand in place of sending a request.
TEST_F(Room2SanctionsTest, TheAnswerToTheOwnLevelRequestAppliesWhatWasAskedFor)
{
    manager().m_manageUserRequest.m_nUserId = kSanctioned;
    manager().m_manageUserRequest.m_strUserName = QStringLiteral("user");
    manager().m_manageUserRequest.m_strOperatorName = QStringLiteral("me");
    manager().m_manageUserRequest.m_nOldLevel = 2;
    manager().m_manageUserRequest.m_nNewLevel = 3;

    cmd_resp refused{};
    refused.channel_id = kChannelId;
    // A non-zero flag means that the server refused. The user keeps level 2, and only the
    // microphone list is told.
    refused.process_flag = 1;
    manager().RecvMsg_SetChannelManageUserInfo(refused, 0, "");
    EXPECT_EQ(hub().names(), (Names{"signal_UpdateMicListManageLevel"}));
    EXPECT_EQ(room2test::roomUser(manager(), kSanctioned).m_nVestLevel, 2);

    hub().clear();
    // An answer for another room and an answer with an error are both dropped without any signal,
    // so neither may use up the remembered request: the answer sent below still needs it.
    cmd_resp elsewhere{};
    elsewhere.channel_id = kChannelId + 1;
    manager().RecvMsg_SetChannelManageUserInfo(elsewhere, 0, "");
    manager().RecvMsg_SetChannelManageUserInfo(cmd_resp{}, -1, "error code 500");
    EXPECT_TRUE(hub().names().empty());

    // The zeroed record has process_flag 0, which counts as done.
    cmd_resp done{};
    done.channel_id = kChannelId;
    // The answer is applied at once on the network thread.
    fire([&](IKoraCallBackNotify& n) {
        n.OnSetChannelManageUserInfo(done, 1, 0, "error code 200");
    });
    EXPECT_EQ(room2test::roomUser(manager(), kSanctioned).m_nVestLevel, 3);
    // Going from 2 to 3 is enough to join the managers, so 3 already counts as a manager's level.
    EXPECT_EQ(managers(), (std::vector<std::pair<qint64, int>>{{kBoss, 6}, {kSanctioned, 3}}));
    EXPECT_EQ(hub().args("UpdataUI_ChannelManageUserInfo_signal"),
              (QVariantList{QStringLiteral("user"), QStringLiteral("me"), 2, 3}));
}

// Sends the notice through the callback interface and reads the result at once, without letting
// the worker run. Queueing this notice like other callbacks would make both checks fail.
TEST_F(Room2SanctionsTest, TheLevelNoticeIsAppliedOnTheNetworkThread)
{
    const SetChannelManagerNotify_s notice = levelNotice(kSanctioned, 4);
    fire([&](IKoraCallBackNotify& n) { n.OnNotifySetChannelManager(notice, 0, ""); });
    EXPECT_EQ(room2test::roomUser(manager(), kSanctioned).m_nVestLevel, 4);
    EXPECT_EQ(ShowDataManagerTestAccess::pendingCallbackCount(manager()), 0) << "not queued for the worker";
}

// The user has to disappear from the room in every case, but the message is shown only if the
// operator's name can be found.
TEST_F(Room2SanctionsTest, ABlackListNoticeRemovesTheUser)
{
    // Added here because the fixture leaves the own user out, and the second case needs an entry
    // to remove.
    addUser(kOwnUserId, 0, 0, "self");
    struct Case
    {
        const char* name;
        qint64 operatorId;
        qint64 userId;
        bool shown;
        bool own;
    };
    const Case cases[] = {
        {"a user in the list", kBoss, kSanctioned, true, false},
        {"the own user, in the map", kBoss, kOwnUserId, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub().clear();
        SetChannelBlackUserNotify_s notice{};
        notice.channel_id = kChannelId;
        notice.uid = static_cast<quint64>(c.operatorId);
        notice.hacker_u = static_cast<quint64>(c.userId);
        // 1 puts the user on the black list; the removal test below uses 0.
        notice.set_opt = 1;
        setText(notice.why, "广告");
        manager().RecvMsg_NotifySetChannelBlackUser(notice, 0, "");
        // An id of 0 is what roomUser gives for a user it does not find.
        EXPECT_EQ(room2test::roomUser(manager(), c.userId).m_nUserID, 0);
        EXPECT_EQ(hub().names(), (Names{"UpDataUI_NotifyExitChannel_signle",
                                        "UpDataUI_NotifyChannelBlackList_signle"}));
        const QVariantList args = hub().args("UpDataUI_NotifyChannelBlackList_signle");
        // The first argument tells the interface whether the own user is the one who was
        // black-listed.
        EXPECT_EQ(args.value(0).toBool(), c.own);
        EXPECT_EQ(args.value(1).toString(), QStringLiteral("boss"));
        EXPECT_EQ(args.value(3).toString(), QStringLiteral("广告"));
        EXPECT_EQ(args.value(4).toInt(), 0);
    }

    // The first case has removed this user, so he has to enter again before he can be removed a
    // second time.
    addUser(kSanctioned, 2, 2, "user");
    hub().clear();
    SetChannelBlackUserNotify_s unknownOperator{};
    unknownOperator.channel_id = kChannelId;
    // No user in the room has this id and the notice brings no name along, so there is nothing to
    // show as the operator.
    unknownOperator.uid = 4040;
    unknownOperator.hacker_u = kSanctioned;
    unknownOperator.set_opt = 1;
    manager().RecvMsg_NotifySetChannelBlackUser(unknownOperator, 0, "");
    EXPECT_EQ(room2test::roomUser(manager(), kSanctioned).m_nUserID, 0) << "still removed";
    EXPECT_TRUE(hub().names().empty()) << "but not shown";
}

// A user taken off the black list (who cannot be in the room) is announced
// by the names the notice carries, even when the manager is not in the room
// (the channel's management page); nobody is taken out of the room.
TEST_F(Room2SanctionsTest, ARemovalFromTheBlackListIsAnnouncedAndRemovesNobody)
{
    addUser(kOwnUserId, 0, 0, "self");
    addUser(kSanctioned, 2, 2, "user");
    hub().clear();
    SetChannelBlackUserNotify_s removal{};
    removal.channel_id = kChannelId;
    removal.uid = 4040; // not in the room
    setText(removal.calias, "远方的管理员");
    // The user is not in the room either, so both names can only come from the notice.
    removal.hacker_u = 5050;
    setText(removal.hacker_calias, "bob");
    removal.set_opt = 0;
    manager().RecvMsg_NotifySetChannelBlackUser(removal, 0, "");
    EXPECT_EQ(hub().names(), (Names{"UpDataUI_NotifyChannelBlackList_signle"}));
    const QVariantList args = hub().args("UpDataUI_NotifyChannelBlackList_signle");
    EXPECT_FALSE(args.value(0).toBool());
    EXPECT_EQ(args.value(1).toString(), QStringLiteral("远方的管理员"));
    EXPECT_EQ(args.value(2).toString(), QStringLiteral("bob"));
    EXPECT_EQ(args.value(4).toInt(), ShowDataManager::kRemovedFromBlackList);
    // The users who are in the room must still be there afterwards.
    EXPECT_EQ(room2test::roomUser(manager(), kSanctioned).m_nUserID, kSanctioned);

    hub().clear();
    // Only the channel differs from the notice that was announced above, so the silence can have
    // no other cause.
    removal.channel_id = kChannelId + 1;
    manager().RecvMsg_NotifySetChannelBlackUser(removal, 0, "");
    EXPECT_TRUE(hub().names().empty()) << "another room's list";
}

// The first push adds an entry and the second updates it, and the two take the VIP level from
// different places.
TEST_F(Room2SanctionsTest, PushedManagersAreAddedOrUpdatedNeverRemoved)
{
    ChannelManageUserInfoNotify_s push{};
    push.channel_id = kChannelId;
    push.uid = 70;
    // The low 32 bits are 2 and a higher bit is set as well, so the update below shows whether the
    // value is cut to 32 bits.
    push.vip_lvl = 0x1'0000'0002ull;
    push.gender = 1;
    push.channel_manage_level = 1;
    setText(push.calias, "new");
    // The numbers inside this JSON are strings and have to be converted. The VIP level 4 differs
    // from the pushed field's 2 so that the test can tell which of them was used.
    setText(push.icontail, R"({"viplevel":"4","noblelevel":"3","anchortype":"2"})");
    // The push is applied although the error argument is -1.
    manager().RecvMsg_NotifyChannelManageUserInfo(push, -1, "");
    {
        QMutexLocker locker(&manager().m_managerMutex);
        const SHOW_USER_INFO& entry = manager().m_managerList.last();
        EXPECT_EQ(entry.m_nUserID, 70);
        EXPECT_EQ(entry.m_nVestLevel, 1) << "kept whatever its level";
        EXPECT_EQ(entry.m_nVipLevel, 4) << "the decoration's VIP level";
        EXPECT_EQ(entry.m_nNobleLevel, 3);
        EXPECT_EQ(entry.m_nAnchorType, 2);
    }

    setText(push.calias, "renamed");
    push.channel_manage_level = 5;
    manager().RecvMsg_NotifyChannelManageUserInfo(push, 0, "");
    {
        QMutexLocker locker(&manager().m_managerMutex);
        // Still two entries, the boss and user 70: the entry is found by its id, so the new name
        // does not create another one. The ASSERT protects the access to the last entry.
        ASSERT_EQ(manager().m_managerList.size(), 2);
        const SHOW_USER_INFO& entry = manager().m_managerList.last();
        EXPECT_EQ(entry.m_strNickName, QStringLiteral("renamed"));
        EXPECT_EQ(entry.m_nVestLevel, 5);
        EXPECT_EQ(entry.m_nVipLevel, 2) << "the pushed field, low 32 bits";
        EXPECT_EQ(entry.m_nNobleLevel, 3) << "not pushed: kept";
    }
    // The same push for another room must not reach the interface.
    push.channel_id = kChannelId + 1;
    hub().clear();
    manager().RecvMsg_NotifyChannelManageUserInfo(push, 0, "");
    EXPECT_TRUE(hub().names().empty());
}

// One answer is given to both handlers, which check different things. The channel's list looks at
// the user, the room and the flag but not at the error; the user's own list looks at the flag and
// the error but not at the user or the room.
TEST_F(Room2SanctionsTest, BlackListAnswersAreShownOnlyWhenDone)
{
    struct Case
    {
        const char* name;
        quint64 uid;
        quint64 channel;
        quint64 flag;
        int error;
        bool channelShown;
        bool userShown;
    };
    const quint64 own = static_cast<quint64>(kOwnUserId);
    // Each row after the first changes one value of the successful answer, so a differing result
    // points to the one condition behind it. A flag of 1 is the only change that silences both
    // handlers.
    const Case cases[] = {
        {"done", own, kChannelId, 0, 0, true, true},
        {"done, error flag set", own, kChannelId, 0, -1, true, false},
        {"not done", own, kChannelId, 1, 0, false, false},
        {"another user", own + 1, kChannelId, 0, 0, false, true},
        {"another room", own, kChannelId + 1, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub().clear();
        cmd_resp answer{};
        answer.uid = c.uid;
        answer.channel_id = c.channel;
        answer.process_flag = c.flag;
        manager().RecvMsg_SetChannelBlackList(answer, c.error, "");
        manager().RecvMsg_SetUserBlackList(answer, c.error, "");
        EXPECT_EQ(hub().count("UpDataUI_SetChannelBlackList_signle"), c.channelShown ? 1 : 0);
        EXPECT_EQ(hub().count("UpDataUI_SetUserBlackList_signle"), c.userShown ? 1 : 0);
    }
}

} // namespace
