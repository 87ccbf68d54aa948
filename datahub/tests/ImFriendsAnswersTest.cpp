// The user manager's answers and pushes about branches, friends, profiles,
// online states and friend settings: what they keep, what they ask for next,
// the signals they raise and in which order, and the answers they drop.

#include "DataIntActGlobalSignal.h"
#include "ImSeCodeLink.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"
#include "QUserMangerTestAccess.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstddef>

using namespace imtest;

namespace {

// The ids also fix the order of sorted lists: B (20002) comes before C (30003), and A (4294967297)
// comes last. Cut to 32 bits, A would become 1 and move to the front, so the key order checks
// below would catch a narrowed id.
constexpr qint64 kFriendA = 0x100000001LL; // above 32 bits on purpose
constexpr qint64 kFriendB = 20002;
constexpr qint64 kFriendC = 30003;

// A branch list answer with its separate arrays kept alive.
struct BranchList
{
    // Plain input for one branch: its friends are pairs of user id and remark, and an empty vector
    // stands for a branch without friends.
    struct Branch
    {
        quint64 id;
        const char* name;
        quint16 sort;
        std::vector<std::pair<quint64, const char*>> friends;
    };

    // Builds the answer from the inside out: first the user array of each branch, then the branch
    // items that point into those arrays, and last the head that points at the items. The records
    // hold raw pointers into this object's own vectors, so the object has to stay alive, and its
    // vectors unchanged, until the call that reads data() is over.
    BranchList(quint64 userId, const std::vector<Branch>& branches)
    {
        for (const Branch& branch : branches) {
            std::vector<BranchUser_t> list;
            for (const auto& entry : branch.friends) {
                BranchUser_t user{};
                user.user_id = entry.first;
                setText(user.user_remark, entry.second);
                list.push_back(user);
            }
            users.push_back(std::move(list));
        }
        for (std::size_t i = 0; i < branches.size(); ++i) {
            BranchItem_t item{};
            item.branch_id = branches[i].id;
            setText(item.branch_name, branches[i].name);
            item.branch_sort = branches[i].sort;
            item.user_count = static_cast<quint32>(users[i].size());
            // A branch without friends carries a null pointer together with a count of 0, so a
            // reader has to go by the count before it touches the array.
            item.users = users[i].empty() ? nullptr : users[i].data();
            items.push_back(item);
        }
        head.user_id = userId;
        head.branch_count = static_cast<quint32>(items.size());
        // Set only after the last push_back, because a growing vector may move its elements and
        // leave an earlier pointer dangling.
        head.branches = items.empty() ? nullptr : items.data();
    }

    // Hands out the head alone. The branches and users are reached through the pointers in it and
    // do not follow it in memory, unlike the list answers made with listBytes below.
    const char* data() const { return reinterpret_cast<const char*>(&head); }

    std::vector<std::vector<BranchUser_t>> users;
    std::vector<BranchItem_t> items;
    GetBranchListResponse_t head{};
};

// Makes one entry of a base information answer. The braces zero the record first, so fields
// without a parameter read as 0 or as empty text.
FriendBaseInfo_t baseInfo(quint64 id, const char* nick, quint16 avatarId, const char* avatar,
                          const char* sign, quint32 level)
{
    FriendBaseInfo_t entry{};
    entry.user_id = id;
    setText(entry.nick_name, nick);
    entry.avatar_id = avatarId;
    setText(entry.avatar, avatar);
    setText(entry.sign, sign);
    entry.level = level;
    return entry;
}

// The count in the head is taken from the entries, so it cannot drift from what is passed on, and
// offsetof tells listBytes where in the record the entries belong.
BlockBytes baseInfoList(const std::vector<FriendBaseInfo_t>& entries)
{
    GetFriendBaseInfoListResponse_t head{};
    head.user_id = kOwnId;
    head.friend_count = static_cast<quint32>(entries.size());
    return listBytes(head, offsetof(GetFriendBaseInfoListResponse_t, friend_info), entries);
}

// The state is a full 32 bits wide here, while the pushed record made by friendState takes 16.
// That lets a test pass a value such as 0x10001 and see which part of it is kept.
UserOnlineState_t onlineState(quint64 id, quint32 state, const char* ip, quint32 port,
                              quint32 terminal)
{
    UserOnlineState_t entry{};
    entry.user_id = id;
    entry.online_state = state;
    setText(entry.mts_ip, ip);
    entry.mts_port = port;
    entry.terminal_type = terminal;
    return entry;
}

BlockBytes onlineStates(const std::vector<UserOnlineState_t>& entries)
{
    GetUserOnlineStateResponse_t head{};
    head.user_count = static_cast<quint32>(entries.size());
    return listBytes(head, offsetof(GetUserOnlineStateResponse_t, user_info), entries);
}

FriendStateNotify_t friendState(quint64 id, quint16 state, const char* ip, quint32 port,
                                quint32 terminal)
{
    FriendStateNotify_t entry{};
    entry.user_id = id;
    entry.online_state = state;
    setText(entry.mts_ip, ip);
    entry.mts_port = port;
    entry.terminal_type = terminal;
    return entry;
}

// Reads the user ids back out of a recorded request, starting at the offset of its id array. It
// goes by the size of the record and not by its count field, so ids sent beyond the count would
// show up in the comparison.
std::vector<qint64> requestedIds(const std::string& bytes, std::size_t offset)
{
    std::vector<qint64> ids;
    // Takes whole ids only: with an offset of 4 and 20 bytes it reads at 4 and at 12 and stops at
    // 20. An offset past the end gives an empty list.
    for (std::size_t at = offset; at + 8 <= bytes.size(); at += 8) {
        qint64 id = 0;
        // Copied bytewise because an id inside the byte string need not lie on an 8-byte boundary.
        std::memcpy(&id, bytes.data() + at, 8);
        ids.push_back(id);
    }
    return ids;
}

// Fixture for the answers: a test feeds raw records to the user manager through onNetworkThread,
// then looks at the friend list, the hub's signals and the requests noted in the journal. Most
// checks build on the three branches entered by holdThreeBranches, where A stands in two of them
// and so shows whether an update reaches one copy of a friend or both.
class ImFriendsAnswersTest : public ImManagersTest
{
protected:
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();

    // Branches 1 {A, B}, 2 {}, 3 {A, C}.
    void holdThreeBranches()
    {
        // The list belongs to the signed-in user, since a list for another id is announced but not
        // entered. A has a different remark in each of its two branches, and branch 2 covers the
        // case of no friends.
        const BranchList list(kOwnId, {{1, "家人", 1, {{kFriendA, "老大"}, {kFriendB, "b"}}},
                                       {2, "empty", 2, {}},
                                       {3, "work", 3, {{kFriendA, "boss"}, {kFriendC, "c"}}}});
        onNetworkThread([&] { users->RecvMsg_GetBranchListResponse(list.data(), 5); });
        // Drops the calls noted so far, so a test that counts or indexes requests sees only those
        // made after the branches were entered.
        journal->clearCalls();
    }

    // Looks a friend up by branch and id. QMap::value returns a default record when either is
    // missing, so a wrong key shows up as unexpected field values and not as a crash.
    FriendBaseInfo heldFriend(qint64 branch, qint64 id) const
    {
        return users->friendBranches().value(branch).m_mapFriend.value(id);
    }
};

// ---- Branch lists ----------------------------------------------------------------

TEST_F(ImFriendsAnswersTest, BranchListEntersBranchesAndFriendsOfTheSignedInUser)
{
    QSignalSpy listed(hub, &QImDataGlobalSingle::Signal_GetBranchListResponse);
    holdThreeBranches();

    const QMap<qint64, CROWD_INFO> branches = users->friendBranches();
    ASSERT_EQ(branches.keys(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(branches[1].m_strCrowdName, QStringLiteral("家人"));
    EXPECT_EQ(branches[1].m_nSort, 1);
    // Keys come out in numeric order, so B precedes A although the list named A first.
    EXPECT_EQ(branches[1].m_mapFriend.keys(), (QList<qint64>{kFriendB, kFriendA}));
    EXPECT_STREQ(branches[1].m_mapFriend[kFriendA].m_szRemark, "老大");
    // No state answer has come in yet, so the friend stands at 5, the same value the state query
    // gives for a friend it cannot find.
    EXPECT_EQ(branches[1].m_mapFriend[kFriendA].m_nOnlineState, 5);
    EXPECT_TRUE(branches[2].m_mapFriend.isEmpty());
    // Two friends in branch 1, none in branch 2 and two in branch 3 make 4, although only three
    // different people are listed.
    EXPECT_EQ(users->GetTotalFriendCount(), 4); // a friend counts once per branch
    EXPECT_EQ(listed.count(), 1);
    EXPECT_TRUE(journal->calls().empty());
}

TEST_F(ImFriendsAnswersTest, BranchListIsAnnouncedOnceWhateverItsUser)
{
    QSignalSpy listed(hub, &QImDataGlobalSingle::Signal_GetBranchListResponse);
    const BranchList other(kOwnId + 1, {{9, "other", 0, {{kFriendB, ""}}}});
    // This list names another user, so none of its branches is entered, but it still raises the
    // signal and thereby uses up the one announcement.
    onNetworkThread([&] { users->RecvMsg_GetBranchListResponse(other.data(), 1); });
    EXPECT_TRUE(users->friendBranches().isEmpty());
    EXPECT_EQ(listed.count(), 1);

    holdThreeBranches();
    // Empties the friend list but leaves the announced mark set, so the refill below enters three
    // branches again without a second signal. Resetting the mark as well takes clearSignedInState.
    users->ClearFriendCrowInfo();
    EXPECT_TRUE(users->branchListNotified());
    holdThreeBranches();
    EXPECT_EQ(users->friendBranches().size(), 3);
    EXPECT_EQ(listed.count(), 1);
}

TEST_F(ImFriendsAnswersTest, ARepeatedBranchKeepsItsFriendsAndANewOneIsAdded)
{
    holdThreeBranches();
    // Branch 1 comes again with another name, sort value and friend, and none of these may replace
    // what is held. Branch 4 is new and enters with its friend B, who is already in branch 1.
    const BranchList again(
        kOwnId, {{1, "renamed", 9, {{kFriendC, "x"}}}, {4, "new", 4, {{kFriendB, "nb"}}}});
    onNetworkThread([&] { users->RecvMsg_GetBranchListResponse(again.data(), 2); });

    const QMap<qint64, CROWD_INFO> branches = users->friendBranches();
    EXPECT_EQ(branches[1].m_strCrowdName, QStringLiteral("家人"));
    EXPECT_EQ(branches[1].m_mapFriend.keys(), (QList<qint64>{kFriendB, kFriendA}));
    EXPECT_EQ(branches[4].m_mapFriend.keys(), (QList<qint64>{kFriendB}));
    // The four entries held before plus B in branch 4; C's entry in the repeated branch 1 adds
    // nothing.
    EXPECT_EQ(users->GetTotalFriendCount(), 5);
}

TEST_F(ImFriendsAnswersTest, AddedBranchIsEnteredOnlyForTheLastRequestAndTheSignedInUser)
{
    QSignalSpy added(hub, &QImDataGlobalSingle::Signal_AddBranchResponse);
    // Notes 61 as the number of the last request under key 0, the key this answer is compared
    // with. An answer that carries any other number is dropped before it can signal or change the
    // list.
    ImSeCodeLink::instance()->SetSeCode(0, 61);
    // Returns the record as a string that owns its bytes, so the cases below can keep it until
    // their turn comes.
    const auto answer = [](quint64 user, quint64 branch, const char* name) {
        AddBranchResponse_t record{};
        record.user_id = user;
        record.branch_id = branch;
        setText(record.branch_name, name);
        record.branch_sort = 7;
        return bytesOf(record);
    };
    // The last two fields are totals after the case has run, not changes made by it, because the
    // cases share one manager and one spy.
    struct Case
    {
        const char* name;
        std::string record;
        int seq;
        int signalsAfter;
        QList<qint64> branchesAfter;
    };
    // The order matters, as each case starts from what the one before left. Another user's branch
    // raises the signal but is not entered, so the list is still empty for the third case, and the
    // fourth then meets branch 5 already there.
    const Case cases[] = {
        {"an earlier request's answer", answer(kOwnId, 5, "x"), 60, 0, {}},
        {"another user's branch", answer(kOwnId + 1, 5, "x"), 61, 1, {}},
        {"into an empty list", answer(kOwnId, 5, "五"), 61, 2, {5}},
        {"a branch already held", answer(kOwnId, 5, "again"), 61, 3, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onNetworkThread([&] { users->RecvMsg_AddBranchResponse(c.record.data(), c.seq); });
        EXPECT_EQ(added.count(), c.signalsAfter);
        EXPECT_EQ(users->friendBranches().keys(), c.branchesAfter);
    }
    // The name from the third case has survived the fourth, which sent the same branch id as
    // "again": a held branch is not renamed by a repeated answer.
    EXPECT_EQ(users->friendBranches()[5].m_strCrowdName, QStringLiteral("五"));
    EXPECT_EQ(users->friendBranches()[5].m_nSort, 7);
}

// ---- Answers that only announce ---------------------------------------------------------

TEST_F(ImFriendsAnswersTest, AnnouncingAnswersCheckTheirKeyAndResultCode)
{
    // One row per answer: the signal it raises, the key its sequence number is compared under, and
    // whether a nonzero result code silences it. A new answer of this kind needs only a new row.
    struct Case
    {
        const char* name;
        const char* signal;
        int key;        // -1: not compared
        bool needsCode; // dropped unless the result code is 0
        std::function<void(const char*, int)> call;
    };
    QUserManger* m = users;
    const Case cases[] = {
        {"delete branch", SIGNAL(Signal_DeleteBranchResponse()), 1, false,
         [m](const char* p, int s) { m->RecvMsg_DeleteBranchResponse(p, s); }},
        {"branch name", SIGNAL(Signal_UpdateBranchNameResponse()), 2, true,
         [m](const char* p, int s) { m->RecvMsg_UpdateBranchNameResponse(p, s); }},
        {"friend ids", SIGNAL(Signal_GetFriendIdListResponse()), 4, false,
         [m](const char* p, int s) { m->RecvMsg_GetFriendIdListResponse(p, s); }},
        {"delete friend", SIGNAL(Signal_DeleteFrientResponse()), -1, true,
         [m](const char* p, int s) { m->RecvMsg_DeleteFrientResponse(p, s); }},
        {"change branch", SIGNAL(Signal_ChangeBranchResponse()), 8, false,
         [m](const char* p, int s) { m->RecvMsg_ChangeBranchResponse(p, s); }},
        {"friend remark", SIGNAL(Signal_UpdateFriendRemarkResponse()), 10, true,
         [m](const char* p, int s) { m->RecvMsg_UpdateFriendRemarkResponse(p, s); }},
        {"own state", SIGNAL(Signal_UpdateOnlineStateResponse()), -1, false,
         [m](const char* p, int s) { m->RecvMsg_UpdateOnlineStateResponse(p, s); }},
        {"friend setting", SIGNAL(Signal_FriendSettingResponse()), -1, false,
         [m](const char* p, int s) { m->RecvMsg_FriendSettingResponse(p, s); }},
        {"attention", SIGNAL(Signal_SetAttentionResponse()), -1, false,
         [m](const char* p, int s) { m->RecvMsg_SetAttentionResponse(p, s); }},
        {"authority", SIGNAL(Signal_SetAuthorityResponse()), -1, false,
         [m](const char* p, int s) { m->RecvMsg_SetAuthorityResponse(p, s); }},
        {"black list", SIGNAL(Signal_MoveToBlackListResponse()), -1, false,
         [m](const char* p, int s) { m->RecvMsg_MoveToBlackListResponse(p, s); }},
        {"add friend request", SIGNAL(Signal_AddFriendRequest()), -1, false,
         [m](const char* p, int) { m->RecvMsg_AddFriendRequest(p); }},
    };
    const std::string accepted = statusBytes(0);
    const std::string refused = statusBytes(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(hub, c.signal);
        // A signal name that does not exist would leave the spy at 0 and let every check for a
        // dropped answer pass, so the row stops here instead.
        ASSERT_TRUE(spy.isValid());
        if (c.key >= 0) {
            // For rows with a key, 70 becomes the last request, and the accepted answer with 69
            // has to be dropped for its number alone, since its code is 0.
            ImSeCodeLink::instance()->SetSeCode(c.key, 70);
            onNetworkThread([&] { c.call(accepted.data(), 69); });
            EXPECT_EQ(spy.count(), 0) << "an earlier request's answer";
        }
        // The number is right this time, so only the code can hold the signal back. Rows without
        // needsCode announce the refusal just like a success.
        onNetworkThread([&] { c.call(refused.data(), 70); });
        EXPECT_EQ(spy.count(), c.needsCode ? 0 : 1) << "a refusal";
        // Starts the count afresh so that the final check sees the accepted answer alone. It
        // carries 70 once more, which shows that the earlier answer with that number has not used
        // it up.
        spy.clear();
        onNetworkThread([&] { c.call(accepted.data(), 70); });
        EXPECT_EQ(spy.count(), 1) << "the last request's answer";
    }
}

TEST_F(ImFriendsAnswersTest, AcknowledgementsWithoutContentRaiseNothing)
{
    ImEventLog log(journal);
    log.watch(hub, &QImDataGlobalSingle::Signal_FriendSettingResponse, "setting");
    // The first signal watched here belongs to a different answer, RecvMsg_FriendSettingResponse
    // in the table above. Watching it makes sure that the answer to setting the friend setting
    // does not raise it too.
    log.watch(hub, &QImDataGlobalSingle::Signal_GetChannelListResponse, "channels");
    log.watch(hub, &QImDataGlobalSingle::Signal_GetLiveNotifyIDListResponse, "live");
    const std::string ok = statusBytes(0);
    onNetworkThread([&] {
        users->RecvMsg_SetFriendSettingResponse(ok.data(), 1);
        users->RecvMsg_GetChannelListResponse(ok.data(), 1);
        users->RecvMsg_GetLiveNotifyIDListResponse(ok.data(), 1);
    });
    EXPECT_TRUE(log.events().isEmpty());
    EXPECT_TRUE(journal->calls().empty());
}

// ---- Friend base information --------------------------------------------------------------

TEST_F(ImFriendsAnswersTest, BaseInformationFillsFriendsThenAsksStatesThenHistoryCounts)
{
    holdThreeBranches();
    // The log is tied to the journal, so an entry also tells how many requests had gone out when
    // the signal was raised. That is what lets the test check the order of signals against
    // requests.
    ImEventLog log(journal);
    log.watch(hub, &QImDataGlobalSingle::Signal_GetFriendBaseInfoListResponse, "baseInfo");
    // C comes before A, B is left out and 777 is in no branch. The mix separates what follows the
    // answer from what follows the held list: the state request keeps the answer's order, while
    // the count requests go branch by branch.
    const BlockBytes answer = baseInfoList({
        baseInfo(kFriendC, "丙", 3, "c.png", "sign c", 30),
        baseInfo(kFriendA, "甲", 1, "a.png", "sign a", 10),
        baseInfo(777, "stranger", 0, "", "", 0),
    });
    // The manager reads the clock itself, so the time is taken before and after the call, and the
    // begin time it sends is checked against this range.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    onNetworkThread([&] { users->RecvMsg_GetFriendBaseInfoListResponse(answer.data(), 3); });
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    // A is held in branches 1 and 3, and one entry in the answer has to fill both copies. The
    // online state stays at 5 because base information does not carry one.
    for (const qint64 branch : {1, 3}) {
        const FriendBaseInfo a = heldFriend(branch, kFriendA);
        EXPECT_STREQ(a.m_szNickName, "甲");
        EXPECT_EQ(a.m_nAvatarId, 1);
        EXPECT_STREQ(a.m_szAvatar, "a.png");
        EXPECT_STREQ(a.m_szSign, "sign a");
        EXPECT_EQ(a.m_nLevel, 10u);
        EXPECT_EQ(a.m_nOnlineState, 5);
    }
    EXPECT_STREQ(heldFriend(3, kFriendC).m_szNickName, "丙");
    // B was not in the answer, so his nickname is still empty.
    EXPECT_STREQ(heldFriend(1, kFriendB).m_szNickName, "");

    // One state request (each friend once, mode 1), the announcement, then
    // one count request per branch that has friends.
    const std::vector<CoreFakeCall> calls = journal->calls();
    // An assertion that ends the test, because the lines below index the calls directly.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].operation, "GetUserOnlineState");
    const auto states = recordOf<GetUserOnlineStateRequest_t>(calls[0].record);
    EXPECT_EQ(states.user_count, 2);
    // C and A in the order of the answer. A appears once despite his two branches, the stranger is
    // skipped, and B is absent because the answer did not name him.
    EXPECT_EQ(requestedIds(calls[0].record, offsetof(GetUserOnlineStateRequest_t, user_id)),
              (std::vector<qint64>{kFriendC, kFriendA}));
    EXPECT_EQ(QUserMangerTestAccess::onlineStateMode(*users), 1);
    // The number after the sign is the count of requests already made: the signal comes after the
    // state request and before both count requests.
    EXPECT_EQ(log.events(), QStringList{QStringLiteral("baseInfo@1")});

    // These ids come from the held list, in key order, so B is asked about although the answer
    // left him out. Branch 2 has no friends and gets no request, which leaves two requests for
    // three branches.
    const std::vector<std::vector<qint64>> expectedIds = {{kFriendB, kFriendA},
                                                          {kFriendC, kFriendA}};
    for (std::size_t i = 0; i < expectedIds.size(); ++i) {
        const CoreFakeCall& call = calls[i + 1];
        EXPECT_EQ(call.operation, "GetHistoryMessageCount");
        const auto head = recordOf<HistoryMessageCountRequest_t>(call.record);
        EXPECT_EQ(head.to_user_id, static_cast<quint64>(kOwnId));
        // The window opens 7200 seconds before the moment of the call and is 7200 seconds long, so
        // it ends about now. With a clock reading of 1000000 before and 1000001 after, the begin
        // time may be 992800 or 992801.
        EXPECT_GE(head.begin_time, before - 7200);
        EXPECT_LE(head.begin_time, after - 7200);
        EXPECT_EQ(head.time_length, 7200u);
        EXPECT_EQ(head.count, expectedIds[i].size());
        EXPECT_EQ(requestedIds(call.record, offsetof(HistoryMessageCountRequest_t, from_user_ids)),
                  expectedIds[i]);
    }
}

TEST_F(ImFriendsAnswersTest, BaseInformationOfStrangersAsksNoStatesButStillCountsHistory)
{
    holdThreeBranches();
    QSignalSpy announced(hub, &QImDataGlobalSingle::Signal_GetFriendBaseInfoListResponse);
    const BlockBytes answer = baseInfoList({baseInfo(777, "stranger", 0, "", "", 0)});
    onNetworkThread([&] { users->RecvMsg_GetFriendBaseInfoListResponse(answer.data(), 3); });
    EXPECT_EQ(announced.count(), 1);
    EXPECT_TRUE(callsOf("GetUserOnlineState").empty());
    // One request each for branches 1 and 3. They depend on the held friends and not on whether
    // the answer matched any of them.
    EXPECT_EQ(callsOf("GetHistoryMessageCount").size(), 2u);
}

// ---- Online states ---------------------------------------------------------------------

TEST_F(ImFriendsAnswersTest, FriendListStatesUpdateEveryBranchAndAnnounceEach)
{
    holdThreeBranches();
    ImEventLog log(journal);
    QList<QPair<qlonglong, int>> announced;
    // Connected directly, the lambda runs inside the emit, on the thread that raises the signal,
    // so nothing waits for an event loop and the list is complete when the test reads it. Using
    // scope as the context ends the connection when scope is destroyed.
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetUserOnlineStateResponse, &scope,
        [&](qlonglong id, int state) {
            announced.append({id, state});
        },
        Qt::DirectConnection);
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = kFriendA;
    // Makes the send below return 501, the number its answer carries further down. Through it the
    // manager finds the mode of that request, here 1 for the friend list.
    journal->scriptResults({501});
    users->Send_GetUserOnlineStateRequest(&request, 1);

    // The state 0x10001 has a bit set above the low 16: the friend record keeps 0x10001 & 0xffff,
    // which is 1, while the signal passes on the full value. The third user, 888, is in no branch.
    const BlockBytes answer = onlineStates({onlineState(kFriendA, 0x10001, "10.0.0.1", 7001, 2),
                                            onlineState(kFriendB, 3, "10.0.0.2", 7002, 4),
                                            onlineState(888, 1, "10.0.0.9", 1, 1)});
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(answer.data(), 501); });

    for (const qint64 branch : {1, 3}) {
        const FriendBaseInfo a = heldFriend(branch, kFriendA);
        EXPECT_EQ(a.m_nOnlineState, 1) << "the low 16 bits";
        EXPECT_STREQ(a.m_szMtsAddress, "10.0.0.1");
        EXPECT_EQ(a.m_nMtsPort, 7001u);
        EXPECT_EQ(a.m_nTerminalType, 2u);
    }
    EXPECT_EQ(heldFriend(1, kFriendB).m_nOnlineState, 3);
    // One signal per updated copy: two for A, who is in two branches, and one for B. User 888
    // raises none, because in mode 1 only held friends are announced.
    EXPECT_EQ(announced, (QList<QPair<qlonglong, int>>{
                             {kFriendA, 0x10001}, {kFriendA, 0x10001}, {kFriendB, 3}}));
    int port = -1;
    QString address;
    EXPECT_TRUE(users->GetSendUserPortIp(port, address, kFriendB));
    EXPECT_EQ(port, 7002);
    EXPECT_EQ(address, QStringLiteral("10.0.0.2"));
}

TEST_F(ImFriendsAnswersTest, AStateAnswerKeepsThePurposeOfItsOwnRequest)
{
    holdThreeBranches();
    QSignalSpy partner(DataIntActGlobalSignal::instance(),
                       &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateResponse_signle);
    QSignalSpy friends(hub, &QImDataGlobalSingle::Signal_GetUserOnlineStateResponse);
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = kFriendB;
    // Both requests are out before either answer arrives. If the manager remembered just the
    // latest mode, the answer to 601 would be taken for the room partner's and raise the wrong
    // signal.
    journal->scriptResults({601, 602});
    users->Send_GetUserOnlineStateRequest(&request, 1);
    users->Send_GetUserOnlineStateRequest(&request, 2); // a room partner, asked later

    const BlockBytes answer = onlineStates({onlineState(kFriendB, 1, "10.1.1.1", 9, 1)});
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(answer.data(), 601); });
    EXPECT_EQ(friends.count(), 1);
    EXPECT_EQ(partner.count(), 0);
    // The same bytes again; only the number differs, and it alone sends this answer to the other
    // signal.
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(answer.data(), 602); });
    EXPECT_EQ(friends.count(), 1);
    EXPECT_EQ(partner.count(), 1);
}

// The state of somebody who is no friend (a stranger who wrote): told, and
// nothing about him is held.
TEST_F(ImFriendsAnswersTest, AStrangersStateIsAnnouncedAndNotHeld)
{
    holdThreeBranches();
    constexpr quint64 kStranger = 10006;
    QList<QPair<qlonglong, int>> announced;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetUserOnlineStateResponse, &scope,
        [&](qlonglong id, int state) { announced.append({id, state}); }, Qt::DirectConnection);
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = kStranger;
    journal->scriptResults({701});
    // Mode 3 announces a user who is in no branch, whereas mode 1 passes over such a user in
    // silence.
    users->Send_GetUserOnlineStateRequest(&request, 3);

    const BlockBytes answer = onlineStates({onlineState(kStranger, 1, "10.0.0.6", 7006, 6)});
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(answer.data(), 701); });
    EXPECT_EQ(announced, (QList<QPair<qlonglong, int>>{{static_cast<qlonglong>(kStranger), 1}}));
    EXPECT_FALSE(users->isFriend(static_cast<qint64>(kStranger)));
    EXPECT_EQ(users->GetTotalFriendCount(), 4);
}

// A log-out forgets the user's friends, answers and requests; the next
// user's branch list fills the list afresh and is announced again.
TEST_F(ImFriendsAnswersTest, ClearingTheSignedInStateLetsTheNextUserStartAfresh)
{
    QSignalSpy listed(hub, &QImDataGlobalSingle::Signal_GetBranchListResponse);
    holdThreeBranches();
    journal->scriptResults({0});
    users->SendFriendVerify(kFriendC);
    ASSERT_EQ(listed.count(), 1);

    // Goes further than ClearFriendCrowInfo: it also resets the own id, the kept profile answers,
    // the id of the pending add-friend request and the announced mark.
    users->clearSignedInState();
    EXPECT_EQ(users->ownUserId(), 0);
    EXPECT_TRUE(users->friendBranches().isEmpty());
    EXPECT_TRUE(users->userInfoAnswers().isEmpty());
    EXPECT_FALSE(users->branchListNotified());
    EXPECT_EQ(users->addFriendId(), 0);

    // The next user: the same branch id, other friends.
    constexpr qint64 kNextUser = kOwnId + 7;
    USER_INFO next;
    next.m_nUserID = kNextUser;
    // Has to come before the list, because branches are entered only when the list's user id is
    // that of the signed-in user.
    users->setSignedInProfile(next);
    // Branch id 1 is used again on purpose. A repeated branch keeps its old name and friends, so
    // the new name and C can appear only if the previous user's branch is really gone.
    const BranchList list(kNextUser, {{1, "我的好友", 1, {{kFriendC, ""}}}});
    onNetworkThread([&] { users->RecvMsg_GetBranchListResponse(list.data(), 8); });
    const QMap<qint64, CROWD_INFO> branches = users->friendBranches();
    ASSERT_EQ(branches.keys(), (QList<qint64>{1}));
    EXPECT_EQ(branches[1].m_mapFriend.keys(), (QList<qint64>{kFriendC}));
    EXPECT_EQ(branches[1].m_strCrowdName, QStringLiteral("我的好友"));
    EXPECT_EQ(listed.count(), 2);
}

TEST_F(ImFriendsAnswersTest, StatesWithoutAKnownPurposeOrRecordChangeNothing)
{
    holdThreeBranches();
    QSignalSpy friends(hub, &QImDataGlobalSingle::Signal_GetUserOnlineStateResponse);
    // B is a held friend, so the entry itself would be usable; the missing request is the only
    // reason for it to change nothing.
    const BlockBytes answer = onlineStates({onlineState(kFriendB, 1, "10.1.1.1", 9, 1)});
    onNetworkThread([&] {
        users->RecvMsg_GetUserOnlineStateResponse(answer.data(), 9); // no request yet: mode 0
        users->RecvMsg_GetUserOnlineStateResponse(nullptr, 9);
    });
    EXPECT_EQ(friends.count(), 0);
    EXPECT_EQ(users->GetOnlineStateFromCrow(1, kFriendB), 5);
}

TEST_F(ImFriendsAnswersTest, PushedStatesUpdateHeldFriends)
{
    holdThreeBranches();
    QList<QPair<qlonglong, int>> announced;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_FriendStateNotify, &scope,
        [&](qlonglong id, int state) {
            announced.append({id, state});
        },
        Qt::DirectConnection);

    // One push: the first branch that holds the friend.
    const FriendStateNotify_t one = friendState(kFriendA, 2, "1.2.3.4", 11, 6);
    onNetworkThread([&] { users->RecvMsg_FriendStateNotify(reinterpret_cast<const char*>(&one)); });
    EXPECT_EQ(users->GetOnlineStateFromCrow(1, kFriendA), 2);
    // Branch 3 also holds A, but the single push stops at the first match, so this copy keeps its
    // 5 until the list push below.
    EXPECT_EQ(users->GetOnlineStateFromCrow(3, kFriendA), 5);
    EXPECT_EQ(heldFriend(1, kFriendA).m_nTerminalType, 6u);

    // A list: every branch that holds each friend.
    FriendStateList_t head{};
    head.user_id = kOwnId;
    head.sum_num = 2;
    head.friend_count = 2;
    const BlockBytes list =
        listBytes(head, offsetof(FriendStateList_t, friend_state),
                  std::vector<FriendStateNotify_t>{friendState(kFriendA, 4, "5.6.7.8", 12, 1),
                                                   friendState(kFriendC, 3, "9.9.9.9", 13, 2)});
    // The null records are pushed together with the real list; they must neither crash nor add to
    // the signals compared at the end.
    onNetworkThread([&] {
        users->RecvMsg_FriendStateList(list.data());
        users->RecvMsg_FriendStateList(nullptr);
        users->RecvMsg_FriendStateNotify(nullptr);
    });
    EXPECT_EQ(users->GetOnlineStateFromCrow(1, kFriendA), 4);
    EXPECT_EQ(users->GetOnlineStateFromCrow(3, kFriendA), 4);
    EXPECT_EQ(users->GetOnlineStateFromCrow(3, kFriendC), 3);
    int port = 0;
    QString address;
    ASSERT_TRUE(users->GetSendUserPortIp(port, address, kFriendC));
    EXPECT_EQ(address, QStringLiteral("9.9.9.9"));
    // One signal per updated copy, in order: the single push gives one for A, and the list gives
    // two for A, in branches 1 and 3, followed by one for C.
    EXPECT_EQ(announced, (QList<QPair<qlonglong, int>>{
                             {kFriendA, 2}, {kFriendA, 4}, {kFriendA, 4}, {kFriendC, 3}}));
}

TEST_F(ImFriendsAnswersTest, ADeletedFriendLeavesEveryBranch)
{
    holdThreeBranches();
    QList<qlonglong> announced;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_DeleteFrientNotify, &scope,
        [&](qlonglong id) { announced.append(id); }, Qt::DirectConnection);
    DeleteFrientNotify_t notice{};
    notice.user_id = kOwnId;
    notice.friend_id = kFriendA;
    onNetworkThread([&] {
        users->RecvMsg_DeleteFrientNotify(reinterpret_cast<const char*>(&notice));
        users->RecvMsg_DeleteFrientNotify(nullptr);
    });
    EXPECT_FALSE(users->friendBranches()[1].m_mapFriend.contains(kFriendA));
    EXPECT_FALSE(users->friendBranches()[3].m_mapFriend.contains(kFriendA));
    // The signal is raised once for each branch the friend leaves, so a receiver has to cope with
    // the same id twice. The null notice adds nothing.
    EXPECT_EQ(announced, (QList<qlonglong>{kFriendA, kFriendA}));
    // Four entries less A's two leave B in branch 1 and C in branch 3.
    EXPECT_EQ(users->GetTotalFriendCount(), 2);
    EXPECT_EQ(users->GetChatUserName(kFriendA), QString());
}

// ---- Profiles and settings -------------------------------------------------------------------

TEST_F(ImFriendsAnswersTest, OwnProfileAnswerTakesTheSexAndAnotherUsersIsKeptAndAnnounced)
{
    QSignalSpy announced(hub, &QImDataGlobalSingle::Signal_GetUserInfoResponse);
    ImSeCodeLink::instance()->SetSeCode(9, 90);
    // The user id in the record is the signed-in user's in both answers. Whose profile it is
    // follows from friend_id, so that field decides between taking the sex and keeping the record.
    const auto answer = [](qint64 asked, quint16 sex) {
        GetUserInfoResponse_t record{};
        record.user_id = kOwnId;
        record.friend_id = static_cast<quint64>(asked);
        record.sex = sex;
        setText(record.nick_name, "nick");
        return bytesOf(record);
    };
    const std::string own = answer(kOwnId, 1);
    const std::string other = answer(kFriendA, 1);
    onNetworkThread([&] {
        users->RecvMsg_GetUserInfoResponse(own.data(), 89); // an earlier request's
        users->RecvMsg_GetUserInfoResponse(own.data(), 90);
    });
    // The own profile changes the signed-in record directly; it is neither stored among the
    // answers nor announced.
    EXPECT_EQ(users->signedInProfile().m_nSex, 1);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_TRUE(QUserMangerTestAccess::userInfoAnswers(*users).isEmpty());

    // Carries 90 as well: an answer does not use up the number, so a second one with the same
    // number is still taken.
    onNetworkThread([&] { users->RecvMsg_GetUserInfoResponse(other.data(), 90); });
    EXPECT_EQ(announced.count(), 1);
    ASSERT_EQ(QUserMangerTestAccess::userInfoAnswers(*users).size(), 1);
    EXPECT_EQ(valueOf(QUserMangerTestAccess::userInfoAnswers(*users)[0].friend_id), static_cast<quint64>(kFriendA));
}

TEST_F(ImFriendsAnswersTest, FriendSettingIsKeptAndAnnouncedToTheRoom)
{
    QSignalSpy room(DataIntActGlobalSignal::instance(),
                    &DataIntActGlobalSignal::UpdateFriendSetting_signal);
    GetFriendSettingResponse_t answer{};
    // Sent as an unsigned value but kept as a signed one: 0xfffffffe is 4294967294, and less 2^32
    // that gives the -2 checked below.
    answer.code = 0xfffffffe;
    answer.verify_type = 2;
    answer.question_type = 3;
    std::memset(answer.answer, 'a', sizeof(answer.answer)); // no NUL: cut to 63 bytes
    setText(answer.msg, "设置");
    onNetworkThread([&] {
        users->RecvMsg_GetFriendSettingResponse(reinterpret_cast<const char*>(&answer), 4);
    });
    EXPECT_EQ(room.count(), 1);
    // The settings are read straight from the manager's members, so the test takes the mutex
    // itself. It is held to the end of the test, so no manager method that locks it should be
    // called below this line.
    QMutexLocker locker(&users->m_dataMutex);
    EXPECT_EQ(users->m_nFriendSettingResult, -2);
    EXPECT_EQ(users->m_nFriendVerifyType, 2);
    EXPECT_EQ(users->m_nFriendQuestionType, 3);
    // Building a string from the array reads up to the first NUL, so this checks both the cut to
    // 63 characters and the terminator, which the record did not have.
    EXPECT_EQ(std::string(users->m_szFriendAnswer), std::string(63, 'a'));
    EXPECT_STREQ(users->m_szFriendSettingMsg, "设置");
}

TEST_F(ImFriendsAnswersTest, PushedFriendRecordsReachTheHubAsCopies)
{
    std::vector<AddFriendNotify_t> notified;
    std::vector<AddFriendResponse_t> answered;
    // The slot takes the record by value and stores it, so what the test compares no longer
    // depends on the buffer that was handed to the manager.
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_AddFriendNotify, &scope,
        [&](AddFriendNotify_t r) { notified.push_back(r); }, Qt::DirectConnection);
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_AddFriendResponse, &scope,
        [&](AddFriendResponse_t r) { answered.push_back(r); }, Qt::DirectConnection);
    AddFriendNotify_t notice{};
    notice.user_id = kOwnId;
    notice.friend_id = kFriendA;
    setText(notice.msg, "hi");
    AddFriendResponse_t answer{};
    answer.verify_type = 4;
    onNetworkThread([&] {
        users->RecvMsg_AddFriendNotify(reinterpret_cast<const char*>(&notice));
        users->RecvMsg_AddFriendResponse(reinterpret_cast<const char*>(&answer), 3);
    });
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(valueOf(notified[0].friend_id), static_cast<quint64>(kFriendA));
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(valueOf(answered[0].verify_type), 4);
}

// ---- Queries ------------------------------------------------------------------------------

TEST_F(ImFriendsAnswersTest, QueriesReadTheFriendListInBranchOrder)
{
    holdThreeBranches();
    const BlockBytes names = baseInfoList({baseInfo(kFriendA, "甲", 0, "", "", 0)});
    onNetworkThread([&] { users->RecvMsg_GetFriendBaseInfoListResponse(names.data(), 1); });

    EXPECT_EQ(users->GetChatUserName(kFriendA), QStringLiteral("甲"));
    EXPECT_EQ(users->GetChatUserName(99), QString());
    // A missing branch and a friend who is not in the branch both give 5, the state a friend has
    // before the first answer, so a caller cannot tell these cases apart by the value.
    EXPECT_EQ(users->GetOnlineStateFromCrow(42, kFriendA), 5) << "no such branch";
    EXPECT_EQ(users->GetOnlineStateFromCrow(2, kFriendA), 5) << "not in that branch";

    // Recognisable starting values: a failed lookup has to leave both outputs as they were, so the
    // return value must be checked before they are used.
    int port = 17;
    QString address = QStringLiteral("kept");
    EXPECT_FALSE(users->GetSendUserPortIp(port, address, 99));
    EXPECT_EQ(port, 17);
    EXPECT_EQ(address, QStringLiteral("kept"));

    // With the list gone the name is gone too, since nicknames are held only in the friend records
    // of the branches.
    users->ClearFriendCrowInfo();
    EXPECT_EQ(users->GetTotalFriendCount(), 0);
    EXPECT_EQ(users->GetChatUserName(kFriendA), QString());
}

} // namespace
