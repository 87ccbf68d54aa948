// The channel's administration answers: managers, typing and speaking
// limits, the write limit, the notice, the own black list and the kick.

#include "RoomTestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "show/room1/WireText.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using roomtest::kOk;

// The server's answers are handed to the callback interface through deliver(), after which the
// tests compare the manager's stored lists and the signals the hub recorded.
class RoomAnswersAdminTest : public RoomFixture
{
protected:
    // The record only points at the JSON text, so the text has to live until deliver() returns; a
    // string literal does.
    void loadRights(const char* json)
    {
        LevelControl_s res{};
        res.json = json;
        deliver([&](IKoraCallBackNotify& n) { n.OnGetControlGlobal(res, 1, 0, kOk); });
    }

    // Pairs each manager's id with his manage level, in list order. The result is a copy, so it
    // can be compared after the lock is let go.
    std::vector<std::pair<qint64, int>> managers()
    {
        QMutexLocker locker(&manager().m_managerMutex);
        std::vector<std::pair<qint64, int>> result;
        for (const SHOW_USER_INFO& user : manager().m_managerList) {
            result.emplace_back(user.m_nUserID, user.m_nVestLevel);
        }
        return result;
    }
};

// vip_lvl is wider than 32 bits and its low half is 3, so reading it, whole or cut short, would
// give something other than 0. That lets a test show that the VIP level comes from the decoration
// alone.
ChannelManageUser_s managerEntry(quint64 id, std::uint32_t level, const char* decoration = "{}")
{
    ChannelManageUser_s entry{};
    entry.uid = id;
    entry.vip_lvl = 0x1'0000'0003ull;
    entry.channel_id = RoomFixture::kChannelId;
    entry.gender = 1;
    entry.channel_manage_level = level;
    setText(entry.calias, ("m" + std::to_string(id)).c_str());
    setText(entry.icontail, decoration);
    return entry;
}

// The levels 2, 3, 8, 5 and 6 belong to users 1 to 5. User 1 is below 3 and is dropped; the rest
// are sorted to 8, 6, 5, 3, which are the users 3, 5, 4, 2.
TEST_F(RoomAnswersAdminTest, ManagersFromLevelThreeUpHighestFirst)
{
    std::vector<ChannelManageUser_s> entries{
        managerEntry(1, 2), managerEntry(2, 3), managerEntry(3, 8), managerEntry(4, 5),
        managerEntry(5, 6, R"({"viplevel":"4","noblelevel":"2","anchortype":"3"})")};
    GetChannelManagerResponse_s res{};
    res.channel_id = kChannelId;
    res.manager_count = static_cast<int>(entries.size());
    // The answer borrows the entries, so the vector must outlive the delivery and must not grow in
    // between.
    res.managers = entries.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelManager(res, 1, -1, kOk); });
    EXPECT_EQ(managers(), (std::vector<std::pair<qint64, int>>{{3, 8}, {5, 6}, {4, 5}, {2, 3}}))
        << "the error flag is not looked at";
    EXPECT_EQ(hub().count("UpDataUI_GetChannelManager_signle"), 1);
    // Taken only after managers() has returned, because that helper locks the same mutex. It is
    // held to the end since the checks use a reference into the list.
    QMutexLocker locker(&manager().m_managerMutex);
    // Position 1 is user 5 with level 6, the one entry whose decoration carries values, written
    // there as text.
    const SHOW_USER_INFO& decorated = manager().m_managerList.at(1);
    EXPECT_EQ(decorated.m_nVipLevel, 4);
    EXPECT_EQ(decorated.m_nNobleLevel, 2);
    EXPECT_EQ(decorated.m_nAnchorType, 3);
    EXPECT_EQ(decorated.m_nSex, 1);
    EXPECT_EQ(decorated.m_strNickName, QStringLiteral("m5"));
    EXPECT_EQ(manager().m_managerList.at(0).m_nVipLevel, 0)
        << "a decoration without viplevel gives 0 whatever the entry says";
}

// The entry itself names the right channel and has a level that would be listed, so only the
// channel of the answer as a whole can be what rejects it.
TEST_F(RoomAnswersAdminTest, ManagersOfAnotherChannelAreIgnored)
{
    std::vector<ChannelManageUser_s> entries{managerEntry(1, 5)};
    GetChannelManagerResponse_s res{};
    res.channel_id = kChannelId + 1;
    res.manager_count = 1;
    res.managers = entries.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelManager(res, 1, 0, kOk); });
    EXPECT_TRUE(managers().empty());
    EXPECT_TRUE(hub().names().empty());
}

// One answer leads to the next request: the write limit asks for the limit lists, and these ask
// for the online users if the own manage level holds the right.
TEST_F(RoomAnswersAdminTest, WriteLimitThenLimitListsThenOnlineUsers)
{
    // Manage level 4 holds right 10003, level 0 does not.
    loadRights(
        R"({"AllVest":{"Vest":[{"functionlist":"[]"},{"functionlist":"[]"},{"functionlist":"[]"},{"functionlist":"[]"},{"functionlist":"[\"10003\"]"}]}})");
    // The manage level is the position in the Vest array counted from 0, so 4 picks the fifth
    // entry, the one whose function list holds 10003.
    manager().m_curUserInfo.m_nVestLevel = 4;

    GetChannelWriteLimitResponse_s limit{};
    limit.channelid = kChannelId;
    limit.type = 2;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelWriteLimit(limit, 1, 0, kOk); });
    EXPECT_EQ(manager().GetChannelLimitType(), 2);
    // The request for the limit lists is raised before the views are told of the new limit type.
    EXPECT_EQ(hub().names(), (std::vector<QByteArray>{"SendMsg_GetChannelLimitUserList_signle",
                                                      "UpdataUI_GetChannelWriteLimit_signle"}));
    EXPECT_EQ(hub().args("UpdataUI_GetChannelWriteLimit_signle").value(0).toLongLong(), 2);

    std::vector<std::uint64_t> text{31, 32};
    std::vector<std::uint64_t> voice{41};
    GetChannelLimitUserListResponse_s lists{};
    lists.channelid = kChannelId;
    lists.msg_count = 2;
    lists.msg_user_ids = text.data();
    lists.voice_count = 1;
    lists.voice_user_ids = voice.data();
    hub().clear();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelLimitUserList(lists, 1, 0, kOk); });
    {
        // The limit lists are guarded by the room record's lock, not by the mutexes of the user
        // lists. The block ends it before the next answer is delivered, whose handler has to write
        // these lists.
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        EXPECT_EQ(manager().m_limitTextUserList, (QList<qint64>{31, 32}));
        EXPECT_EQ(manager().m_limitTalkUserList, (QList<qint64>{41}));
    }
    EXPECT_EQ(hub().names(), std::vector<QByteArray>{"SendMsg_GetOnlineUserInfoRequest"});
    // The signal only asks for the request; the call to the core is waited for separately, as it
    // may come later.
    ASSERT_TRUE(waitForCalls("GetOnlineUserInfo", 1));

    // Level 0 has an empty function list, so the next answer is stored but must not start another
    // load of the online users.
    manager().m_curUserInfo.m_nVestLevel = 0;
    hub().clear();
    // A count of 0 comes with a null pointer, as an empty list may. The text list must end up
    // empty and not keep 31 and 32 from the answer before.
    lists.msg_count = 0;
    lists.msg_user_ids = nullptr;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelLimitUserList(lists, 1, 0, kOk); });
    EXPECT_TRUE(hub().names().empty()) << "without the right nothing is loaded again";
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    EXPECT_TRUE(manager().m_limitTextUserList.isEmpty()) << "each answer replaces the lists";
}

// Each answer has one thing wrong: the first limit has an error on the right channel, the second
// has no error but another channel, and the lists belong to another channel.
TEST_F(RoomAnswersAdminTest, FailedOrForeignLimitAnswersChangeNothing)
{
    GetChannelWriteLimitResponse_s limit{};
    limit.channelid = kChannelId;
    limit.type = 1;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelWriteLimit(limit, 1, -1, kOk); });
    limit.channelid = kChannelId + 1;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelWriteLimit(limit, 1, 0, kOk); });
    std::vector<std::uint64_t> text{31};
    GetChannelLimitUserListResponse_s lists{};
    lists.channelid = kChannelId + 1;
    lists.msg_count = 1;
    lists.msg_user_ids = text.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelLimitUserList(lists, 1, 0, kOk); });
    EXPECT_EQ(manager().GetChannelLimitType(), 0);
    EXPECT_TRUE(hub().names().empty());
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    EXPECT_TRUE(manager().m_limitTextUserList.isEmpty());
}

TEST_F(RoomAnswersAdminTest, NoticeIsDecodedFromGbk)
{
    const QString notice = QStringLiteral("欢迎来到直播间");
    const QByteArray wire = room1::detail::toWireGbk(notice);
    // Makes sure the test can tell the two encodings apart: were the bytes the same, decoding as
    // UTF-8 would pass as well.
    ASSERT_NE(wire, notice.toUtf8()) << "the notice travels in GBK, not UTF-8";
    GetChannelNoticeResponse_s res{};
    res.channel_id = kChannelId;
    res.uid = kOwnUserId;
    setText(res.channel_notice, wire.constData());
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelNotice(res, 1, 0, kOk); });
    EXPECT_EQ(hub().args("UpDataUI_GetChannelNotice_signle").value(0).toString(), notice);

    // First an error on the right channel, then a good answer for another one. The count must stay
    // at the 1 of the first delivery.
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelNotice(res, 1, -1, kOk); });
    res.channel_id = kChannelId + 1;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelNotice(res, 1, 0, kOk); });
    EXPECT_EQ(hub().count("UpDataUI_GetChannelNotice_signle"), 1);
}

// The number of ids in each half of one part, and whether a further part has to be asked for. The
// name becomes part of the test's name, so it may hold only letters and digits and must be unique.
struct BlackListCase
{
    const char* name;
    int messageIds;
    int voiceIds;
    bool nextPart;
};

class RoomOwnBlackListTest : public RoomAnswersAdminTest,
                             public ::testing::WithParamInterface<BlackListCase>
{
};

// A part is full at 200 ids, and one full half is enough to ask for the next. From part 3 the
// counter goes to 4 and a request is signalled; with 199 in both halves it goes back to 0 and
// nothing is asked.
TEST_P(RoomOwnBlackListTest, PartSizeDecidesTheNextPart)
{
    const BlackListCase& c = GetParam();
    std::vector<std::uint64_t> messages(static_cast<std::size_t>(c.messageIds));
    std::vector<std::uint64_t> voices(static_cast<std::size_t>(c.voiceIds));
    // The two halves use separate ranges, from 10000 and from 20000, so ids stored in the wrong
    // list would be noticed.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        messages[i] = 10000 + i;
    }
    for (std::size_t i = 0; i < voices.size(); ++i) {
        voices[i] = 20000 + i;
    }
    manager().m_nUserBlackListPart = 3;
    GetUserBlackListResponse_s res{};
    res.uid = kOwnUserId;
    res.msg_count = c.messageIds;
    res.voice_count = c.voiceIds;
    res.msg_user_ids = messages.empty() ? nullptr : messages.data();
    res.voice_user_ids = voices.empty() ? nullptr : voices.data();
    // The error of -1 is deliberate: this answer, like the one with the managers, is taken
    // whatever the flag says.
    deliver([&](IKoraCallBackNotify& n) { n.OnGetUserBlackList(res, 1, -1, kOk); });
    EXPECT_EQ(manager().m_nUserBlackListPart, c.nextPart ? 4 : 0);
    EXPECT_EQ(hub().count("SendMsg_GetBlackListRequest"), c.nextPart ? 1 : 0);
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    EXPECT_EQ(manager().m_userBlackList.size(), c.messageIds);
    EXPECT_EQ(manager().m_userBlackList2.size(), c.voiceIds);
    // The case with only voice ids leaves this list empty, and first() must not be called on it.
    if (c.messageIds > 0) {
        EXPECT_EQ(manager().m_userBlackList.first(), 10000);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, RoomOwnBlackListTest,
                         ::testing::Values(BlackListCase{"FullMessagePart", 200, 3, true},
                                           BlackListCase{"FullVoicePart", 0, 200, true},
                                           BlackListCase{"ShortParts", 199, 199, false}),
                         [](const ::testing::TestParamInfo<BlackListCase>& info) {
                             return std::string(info.param.name);
                         });

// Runs the whole loop: the request signal leads to the first call, a full part of 200 to the
// second, and a short part of 2 ends it with 202 ids stored.
TEST_F(RoomAnswersAdminTest, OwnBlackListIsBuiltPartByPart)
{
    DataIntActGlobalSignal::instance()->GetBlackListRequest();
    ASSERT_TRUE(waitForCalls("GetUserBlackList", 1));
    // All 200 ids are the same. The sizes below count every one of them, so the list keeps
    // duplicates and only the number in a part matters.
    std::vector<std::uint64_t> full(200, 5);
    GetUserBlackListResponse_s res{};
    res.uid = kOwnUserId;
    res.msg_count = 200;
    res.msg_user_ids = full.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetUserBlackList(res, 1, 0, kOk); });
    ASSERT_TRUE(waitForCalls("GetUserBlackList", 2));
    // The second call must ask for index 1 with the same part size of 200 that decides whether a
    // part was full.
    const auto second =
        roomtest::recordOf<GetUserBlackListRequest_s>(callsOf("GetUserBlackList").at(1));
    EXPECT_EQ(second.uid, static_cast<quint64>(kOwnUserId));
    EXPECT_EQ(second.index, 1u);
    EXPECT_EQ(second.singlepack_count, 200u);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        EXPECT_EQ(manager().m_userBlackList.size(), 200) << "a later part keeps the earlier ids";
    }

    // The same record is used again with a smaller count, so only the first two ids of the buffer
    // are read. Being short of 200, the part resets the counter to 0 for the next load.
    res.msg_count = 2;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetUserBlackList(res, 1, 0, kOk); });
    EXPECT_EQ(manager().m_nUserBlackListPart, 0);
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    EXPECT_EQ(manager().m_userBlackList.size(), 202);
}

// The first answer is wrong only in its user, the second only in operator_opt, so each condition
// is tested by itself.
TEST_F(RoomAnswersAdminTest, OwnBlackListOfAnotherUserOrWithAnOptionIsIgnored)
{
    std::vector<std::uint64_t> ids{1};
    GetUserBlackListResponse_s res{};
    res.uid = 77;
    res.msg_count = 1;
    res.msg_user_ids = ids.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetUserBlackList(res, 1, 0, kOk); });
    res.uid = kOwnUserId;
    res.operator_opt = 1;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetUserBlackList(res, 1, 0, kOk); });
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    EXPECT_TRUE(manager().m_userBlackList.isEmpty());
}

// The server's answer to a kick is sent here without any field filled, so whom it concerned, for
// how long and why must come from what the manager kept when it made the request.
class RoomKickTest : public RoomAnswersAdminTest
{
protected:
    // Files a user where an arrival would, by VIP level, but appends without sorting and without
    // looking for an earlier entry. That makes it possible to hold one id twice.
    void addUser(qint64 id, int vip, const char* nick)
    {
        SHOW_USER_INFO user;
        user.m_nUserID = id;
        user.m_nVipLevel = vip;
        user.m_strNickName = QString::fromUtf8(nick);
        QMutexLocker locker(&manager().m_onlineUserMutex);
        if (vip == 0) {
            manager().m_userInfoMap.insert(id, user);
        } else {
            manager().m_ChannelUserList.append(user);
        }
    }

    // The kept request has to be set before the answer is delivered, since the handler reads it.
    // The duration of 30 is reported unchanged, unlike that of a kick notice, which is turned from
    // seconds into minutes.
    void kickAnswer(qint64 userId, int error = 0)
    {
        manager().m_nKickUserId = userId;
        manager().m_nKickDuration = 30;
        manager().m_strKickReason = QStringLiteral("刷屏");
        KickChannelUserResponse_s res{};
        deliver([&](IKoraCallBackNotify& n) { n.OnKickChannelUser(res, 1, error, kOk); });
    }
};

// User 61 is in the map and user 62 twice in the VIP list, so both ways of removing a user are
// covered.
TEST_F(RoomKickTest, KickedUserLeavesTheLists)
{
    addUser(61, 0, "plain");
    addUser(62, 2, "vip");
    addUser(62, 3, "vip again");
    kickAnswer(61);
    EXPECT_EQ(hub().names(), (std::vector<QByteArray>{"UpDataUI_NotifyExitChannel_signle",
                                                      "UpdataUI_KickChannelUser_signal",
                                                      "UpdataUI_KickChannelUserReason_signal"}));
    EXPECT_EQ(hub().args("UpDataUI_NotifyExitChannel_signle").value(0).toLongLong(), 61);
    // The arguments are: not the own user, the own name as the manager who kicked, the name of the
    // kicked user and the duration.
    EXPECT_EQ(hub().args("UpdataUI_KickChannelUser_signal"),
              (QVariantList{false, QStringLiteral("self"), QStringLiteral("plain"), 30}));
    // The reason the request gave comes with the report.
    EXPECT_EQ(hub().args("UpdataUI_KickChannelUserReason_signal"),
              (QVariantList{false, QStringLiteral("self"), QStringLiteral("plain"), 30,
                            QStringLiteral("刷屏")}));

    kickAnswer(62);
    // The hub was not cleared, so index 1 is the second report. It carries the name from the first
    // of the two entries, the same one that is removed.
    EXPECT_EQ(hub().args("UpdataUI_KickChannelUser_signal", 1).value(2).toString(),
              QStringLiteral("vip"));
    QMutexLocker locker(&manager().m_onlineUserMutex);
    EXPECT_FALSE(manager().m_userInfoMap.contains(61));
    ASSERT_EQ(manager().m_ChannelUserList.size(), 1) << "only the first entry goes";
    EXPECT_EQ(manager().m_ChannelUserList.at(0).m_strNickName, QStringLiteral("vip again"));
}

// The failed kick names a user who is present and must stay; the successful one names user 99, who
// is in neither list, so there is no departure to report.
TEST_F(RoomKickTest, FailedKickOrAUserWhoLeftAlreadyRaisesNothing)
{
    addUser(61, 0, "plain");
    kickAnswer(61, -1);
    kickAnswer(99);
    EXPECT_TRUE(hub().names().empty());
    QMutexLocker locker(&manager().m_onlineUserMutex);
    EXPECT_TRUE(manager().m_userInfoMap.contains(61));
}

} // namespace
