// DataManager hands each record to the network object's operation of the
// same name and returns its result unchanged; -1 or 0 without a network
// object.

#include "CoreFakeKoraCommon.h"
#include "CoreTestEnvironment.h"
#include "DataManager.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "testsupport/qt/QtWait.h"

namespace {

// One row of the forwarding table. Wrapping the call in a std::function hides the record type, so
// a single loop can drive methods that take unrelated structs. The same rows serve managers with
// and without a network object, since the manager is passed in at call time.
struct ForwardCase
{
    // Made by the macros from the very token they call, so the name shown in a failure cannot
    // drift from the method that ran.
    const char* method;
    const char* operation; // the network object's operation; null: none
    // Carries its own copy of the record, or a pointer to one held by stored(), so a row can be
    // called after forwardingTable() has returned.
    std::function<int(DataManager&)> call;
    // Raw bytes with an explicit length, zeros included, so a record that is cut short or too long
    // fails the comparison as surely as a changed byte.
    std::string recordBytes; // what the operation must receive
    int withoutNetwork;      // the result without a network object
};

// Fills every byte of the record, padding included, with seed + 3 * i modulo 256. Seed 1 gives 1,
// 4, 7, 10; seed 250 gives 250, 253, 0, 3. As 3 and 256 share no factor, a value comes back only
// after 256 bytes, so a shifted or swapped field shows up. Works only for plain structs that may
// be written byte by byte; numbers and flags in them hold arbitrary values.
template <typename Record>
Record patterned(unsigned char seed)
{
    Record record;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        // The sum is computed as std::size_t and the cast keeps its low eight bits: seed 8 at i =
        // 83 gives 257, stored as 1.
        bytes[i] = static_cast<unsigned char>(seed + i * 3);
    }
    return record;
}

// The size comes from the static type of the argument, not from the object behind it: passing a
// reference to a shorter type yields only that type's bytes.
template <typename Record>
std::string bytesOf(const Record& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(Record));
}

// Records passed by pointer end in a list; one entry makes the whole record
// the request.
void oneEntry(GetFriendBaseInfoListRequest_t& r) { r.friend_count = 1; }
// The count field has a different name in some records, hence one overload for each type.
// withOneEntry() picks it by type, and a record type without an overload does not compile.
void oneEntry(GetUserOnlineStateRequest_t& r) { r.user_count = 1; }
void oneEntry(GetGroupUserBaseInfoRequest_t& r) { r.count = 1; }
void oneEntry(RegisterInterestGroupIdRequest_t& r) { r.count = 1; }
void oneEntry(UnRegisterInterestGroupIdRequest_t& r) { r.count = 1; }
void oneEntry(HistoryMessageCountRequest_t& r) { r.count = 1; }

// The count has to be set after the pattern, which would otherwise overwrite it with an arbitrary
// number. The same seed gives the same bytes, so the record that is sent and the bytes that are
// expected can be built separately.
template <typename Record>
Record withOneEntry(unsigned char seed)
{
    Record record = patterned<Record>(seed);
    oneEntry(record);
    return record;
}

// The records must outlive the table: pointer operations keep the address.
template <typename Record>
Record* stored(unsigned char seed)
{
    // One list for each Record type, kept until the program ends. The vector holds unique_ptrs, so
    // when it grows it moves the pointers and the records stay at their addresses. Each run of
    // forwardingTable() adds a further record and none is removed.
    static std::vector<std::unique_ptr<Record>> records;
    records.push_back(std::make_unique<Record>(withOneEntry<Record>(seed)));
    return records.back().get();
}

// Reads a variable named seed from the place of use, so it works only where one is in scope. The
// captured record and the expected bytes are built from the same seed value and must match. The
// lambda is not mutable, so the method receives a const record. The final -1 is the result
// expected without a network object.
#define ROOM(Method, Record, Operation)                                                        \
    ForwardCase{#Method, #Operation,                                                            \
                [r = patterned<Record>(seed)](DataManager& m) { return m.Method(r); },         \
                bytesOf(patterned<Record>(seed)), -1}
// For room requests that fall back to 0 instead of -1; otherwise the same as ROOM.
#define ROOM_ZERO(Method, Record, Operation)                                                   \
    ForwardCase{#Method, #Operation,                                                            \
                [r = patterned<Record>(seed)](DataManager& m) { return m.Method(r); },         \
                bytesOf(patterned<Record>(seed)), 0}
// Expands to the same row as ROOM_ZERO; the separate name keeps the messaging requests apart from
// the room requests in the table.
#define IM(Method, Record, Operation)                                                          \
    ForwardCase{#Method, #Operation,                                                            \
                [r = patterned<Record>(seed)](DataManager& m) { return m.Method(r); },         \
                bytesOf(patterned<Record>(seed)), 0}
// For methods that take a pointer. The expected bytes come from a second record, not from the one
// pointed to, so a change made to the caller's record before it is forwarded would be noticed.
#define IM_POINTER(Method, Record, Operation)                                                  \
    ForwardCase{#Method, #Operation,                                                            \
                [p = stored<Record>(seed)](DataManager& m) { return m.Method(p); },            \
                bytesOf(withOneEntry<Record>(seed)), 0}
// The null operation makes the forwarding test expect result 0 and no recorded call. The empty
// record bytes are never compared.
#define NOTHING(Method, Record)                                                                \
    ForwardCase{#Method, nullptr,                                                               \
                [r = patterned<Record>(seed)](DataManager& m) { return m.Method(r); }, "", 0}

// Builds the rows afresh on each call, starting from seed 1, so every test sees the same bytes.
// Seeds advance by 7 modulo 256, which gives each of the 107 rows its own seed; a record left over
// from another row would not match.
std::vector<ForwardCase> forwardingTable()
{
    unsigned char seed = 1;
    std::vector<ForwardCase> table;
    // The row is a by-value argument, so its macro is fully evaluated with the current seed before
    // the body runs. Only then does the seed move on for the next row.
    const auto add = [&](ForwardCase c) {
        table.push_back(std::move(c));
        // Wraps past 255: the 37th row uses 253, and the 38th uses 260 - 256 = 4.
        seed = static_cast<unsigned char>(seed + 7);
    };
    // Room-server requests.
    add(ROOM(Send_GetUserInfoRequest, GetUserInfoRequest_s, GetShowUserInfo));
    add(ROOM(Send_EnterChannelRequest, EnterChannelRequest_s, EnterChannel));
    add(ROOM(Send_ExitChannelRequest, ExitChannelRequest_s, ExitChannel));
    add(ROOM(Send_GetChannelInfoRequest, GetChannelInfoRequest_s, GetChannelInfo));
    add(ROOM(Send_SetChannelInfoRequest, SetChannelInfoRequest_s, SetChannelInfo));
    add(ROOM(Send_SetUserInfoRequest, UserInfo_s, SetUserInfo));
    add(ROOM(Send_GetAnchorInfoRequest, GetAnchorInfoRequest_s, GetAnchorInfo));
    add(ROOM(Send_GetChannelManagerRequest, GetChannelManagerRequest_s, GetChannelManager));
    add(ROOM(Send_SetChannelManageUserInfoRequest, SetChannelManageUserInfoRequest_s,
             SetChannelManageUserInfo));
    add(ROOM(Send_GetChannelNoticeRequest, GetChannelNoticeRequest_s, GetChannelNotice));
    add(ROOM(Send_SetChannelNoticeRequest, SetChannelNoticeRequest_s, SetChannelNotice));
    add(ROOM(Send_GetUserBlackListRequest, GetUserBlackListRequest_s, GetUserBlackList));
    add(ROOM(Send_SetUserBlackListRequest, SetUserBlackListRequest_s, SetUserBlackList));
    add(ROOM(Send_GetAmusementTaskRequest, GetAmusementTaskRequest_s, GetAmusementTask));
    add(ROOM(Send_SetAmusementTaskFlowerRequest, SetAmusementTaskFlowerRequest_s,
             SetAmusementTaskFlower));
    add(ROOM(Send_SetLiveNotifyMeRequest, SetLiveNotifyMeRequest_s, SetLiveNotifyMe));
    add(ROOM(Send_GetChannelBlackListRequest, GetChannelBlackListRequest_s, GetChannelBlackList));
    add(ROOM(Send_SetChannelBlackListRequest, SetChannelBlackListRequest_s, SetChannelBlackList));
    add(ROOM(Send_GetMicStateInfoRequest, GetMicStateInfoRequest_s, GetMicStateInfo));
    add(ROOM(Send_ControlMenuMicRequest, ControlMenuMicRequest_s, ControlMenuMic));
    add(ROOM(Send_GetMicUserListRequest, GetMicUserListRequest_s, GetMicUserList));
    add(ROOM(Send_ControlMicQueueRequest, ControlMicQueueRequest_s, ControlMicQueue));
    // This request and the next give 0 without a network object, unlike the other room requests;
    // under ROOM they would fail that test.
    add(ROOM_ZERO(Send_RequestFreeVoice, RequestFreeVoiceRequest_s, RequestFreeVoice));
    add(ROOM_ZERO(Send_RequestNotifyLiveStart, NotifyLiveStartRequest_s, NotifyLiveStart));
    add(ROOM(Send_GetGiftRequest, GetGiftRequest_s, GetGift));
    add(ROOM(Send_SendGiftRequest, SendGiftRequest_s, SendGift));
    add(ROOM(Send_GetSupportTeamsRequest, GetSupportTeamsRequest_s, GetSupportTeams));
    add(ROOM(Send_GetIntimateRequest, GetIntimateRequest_s, GetIntimate));
    add(ROOM(Send_GetControlGlobalRequest, GetControlGlobalRequest_s, GetControlGlobal));
    add(ROOM(Send_GetExpendTopUserRequest, GetExpendTopUserRequest_s, GetExpendTopUser));
    add(ROOM(Send_GetVisitRecordRequest, GetVisitRecordRequest_s, GetVisitRecord));
    add(ROOM(Send_GetCollectionUserChannelRequest, GetCollectionUserChannelRequest_s,
             GetCollectionUserChannel));
    add(ROOM(Send_SetCollectionUserChannelRequest, SetCollectionUserChannelRequest_s,
             SetCollectionUserChannel));
    add(ROOM(Send_SetAmusementTaskHeartRequest, SetAmusementTaskHeartRequest_s,
             SetAmusementTaskHeart));
    add(ROOM(Send_ShoutTrumpet, ShoutTrumpetRequest_s, ShoutTrumpet));
    add(ROOM(Send_GetChannelUnionListRequest, GetChannelUnionListRequest_s, GetChannelUnionList));
    add(ROOM(Send_GetOnlineUserInfoRequest, GetOnlineUserInfoRequest_s, GetOnlineUserInfo));
    // Method and operation names differ here. Both are given to the macro separately, the
    // operation only as text to compare with the journal, so a misspelled operation compiles and
    // fails at run time.
    add(ROOM(Send_GetQueryAccountBalance, QueryAccounBalancetRequest_s, QueryAccountBalance));
    add(ROOM(Send_GetVipUser, GetVipUsersRequest_s, GetVipUsers));
    add(ROOM(Send_GetCarConfig, GetCarConfigRequest_s, GetCarConfig));
    add(ROOM(Send_KickChannelUser, KickChannelUserRequest_s, KickChannelUser));
    add(ROOM(Send_SetBroadcast, SetBroadcastRequest_s, SetBroadcast));
    add(ROOM(GetChannelLimitUserList, GetChannelLimitUserListRequest_s, GetChannelLimitUserList));
    add(ROOM(SetChannelLimitUser, SetChannelLimitUserRequest_s, SetChannelLimitUser));
    add(ROOM(GetChannelWriteLimit, GetChannelWriteLimitRequest_s, GetChannelWriteLimit));
    add(ROOM(SetChannelWriteLimit, SetChannelWriteLimitRequest_s, SetChannelWriteLimit));
    // Login and logout.
    add(IM(Send_LoginSever, LogonRequest_t, Login));
    add(IM(Send_Logout, LogoutRequest_t, Logout));
    // Instant messaging.
    add(IM(Send_GetFriendIdListRequest, GetFriendIdListRequest_t, GetFriendIdList));
    add(IM_POINTER(Send_GetFriendBaseInfoListRequest, GetFriendBaseInfoListRequest_t,
                   GetFriendBaseInfoList));
    add(IM(Send_GetGroupListRequest, GetGroupListRequest_t, GetGroupList));
    add(IM(Send_AddFriendRequest, AddFriendRequest_t, AddFriend));
    add(IM(Send_FriendVerificationRequest, FriendVerificationRequest_t, FriendVerification));
    add(IM(Send_DeleteFrientRequest, DeleteFrientRequest_t, DeleteFrient));
    add(IM(Send_AddFriendConfirmRequest, AddFriendConfirmRequest_t, AddFriendConfirm));
    add(IM(Send_ChangeBranchRequest, ChangeBranchRequest_t, ChangeBranch));
    // The method name also appears in the first room row; the record type selects the overload.
    // GetUserInfoRequest_s leads to GetShowUserInfo and falls back to -1, GetUserInfoRequest_t
    // leads to GetUserInfo and falls back to 0.
    add(IM(Send_GetUserInfoRequest, GetUserInfoRequest_t, GetUserInfo));
    add(IM(Send_UpdateFriendRemarkRequest, UpdateFriendRemarkRequest_t, UpdateFriendRemark));
    add(IM(Send_FriendSettingRequest, SetFriendSettingRequest_t, SetFriendSetting));
    add(IM(Send_GetFriendSettingRequest, GetFriendSettingRequest_t, GetFriendSetting));
    add(IM_POINTER(Send_GetUserOnlineStateRequest, GetUserOnlineStateRequest_t,
                   GetUserOnlineState));
    add(IM(Send_AddBranchRequest, AddBranchRequest_t, AddBranch));
    add(IM(Send_DeleteBranchRequest, DeleteBranchRequest_t, DeleteBranch));
    add(IM(Send_UpdateBranchNameRequest, UpdateBranchNameRequest_t, UpdateBranchName));
    add(IM(Send_GetBranchListRequest, GetBranchListRequest_t, GetBranchList));
    add(IM(Send_UpdateOnlineStateRequest, UpdateOnlineStateRequest_t, UpdateOnlineState));
    add(IM(Send_JoinGroupRequest, JoinGroupRequest_t, JoinGroup));
    add(IM(Send_QuitGroupRequest, QuitGroupRequest_t, QuitGroup));
    add(IM(Send_GetGroupMemberIDListRequest, GetGroupMemberIDListRequest_t, GetGroupMemberIDList));
    add(IM_POINTER(Send_GetGroupUserBaseInfoRequest, GetGroupUserBaseInfoRequest_t,
                   GetGroupUserBaseInfo));
    add(IM(Send_KickoutGroupMemberRequest, KickoutGroupMemberInfo_t, KickoutGroupMember));
    add(IM(Send_SetGroupManagerRequest, SetGroupManagerInfo_t, SetGroupManager));
    add(IM(Send_CreateGroupRequest, CreateGroupRequest_t, CreateGroup));
    add(IM(Send_DropGroupRequest, DropGroupRequest_t, DropGroup));
    add(IM(Send_UpdateGroupUserRemarkRequest, UpdateGroupUserRemarkInfo_t, UpdateGroupUserRemark));
    add(IM(Send_UpdateGroupInfoRequest, UpdateGroupInfo_t, UpdateGroupInfo));
    add(IM(Send_UpdateGroupSettingRequest, UpdateGroupSettingRequest_t, UpdateGroupSetting));
    add(IM(Send_GetGroupInfoRequest, GetGroupInfoRequest_t, GetGroupInfo));
    add(IM(Send_UpdateGroupNoticeRequest, UpdateGroupNotice_t, UpdateGroupNotice));
    add(IM(Send_GetGroupCardRequest, GetGroupCardRequest_t, GetGroupCard));
    add(IM(Send_UpdateGroupCardRequest, UpdateGroupCardRequest_t, UpdateGroupCard));
    add(IM(Send_SetGroupMsgModeRequest, SetGroupMsgModeRequest_t, SetGroupMsgMode));
    add(IM(Send_SetGroupTalkModeRequest, SetGroupTalkModeRequest_t, SetGroupTalkMode));
    add(IM(Send_GetGroupOptionRequest, GetGroupOptionRequest_t, GetGroupOption));
    add(IM(SendMsg_GetGroupManagerListRequest, GetGroupManagerListRequest_t, GetGroupManagerList));
    add(IM(SendMsg_JoinGroupVerifyRequest, JoinGroupVerifyRequest_t, JoinGroupVerify));
    add(IM(SendMsg_JoinGroupConfirmRequest, JoinGroupConfirmRequest_t, JoinGroupConfirm));
    add(IM(Send_UpdateUserInfoResquest, UpdateUserInfo_t, UpdateUserInfo));
    add(IM(Send_UpdateUserMoodRequest, UpdateUserMoodRequest_t, UpdateUserMood));
    add(IM(Send_UpdateUserNicknameResquest, UpdateUserNickNameRequest_t, UpdateUserNickname));
    add(IM(Send_UpdateUserAvatarResquest, UpdateAvatarRequest_t, UpdateUserAvatar));
    add(IM(Send_SendMessageRequest, SendMsgRequest_t, SendMessage));
    add(IM(Send_SendGroupMsgRequest, SendGroupMsgRequest_t, SendGroupMsg));
    add(IM_POINTER(Send_RegisterInterestGroupIdRequest, RegisterInterestGroupIdRequest_t,
                   RegisterInterestGroupId));
    add(IM_POINTER(SendMsg_UnRegisterInterestGroupIdRequest, UnRegisterInterestGroupIdRequest_t,
                   UnRegisterInterestGroupId));
    add(IM_POINTER(SendMsg_GetHistoryMessageCountRequest, HistoryMessageCountRequest_t,
                   GetHistoryMessageCount));
    add(IM(Send_GetHistoryMessageRequest, HistoryMessageRequest_t, GetHistoryMessage));
    add(IM(SendMsg_GetHistoryGroupMessageRequest, HistoryGroupMessageRequest_t,
           GetHistoryGroupMessage));
    // Requests the network library has no operation for.
    add(NOTHING(Send_FriendVerificationResponse, FriendVerificationResponse_t));
    add(NOTHING(Send_GetAttentionIDListRequest, GetAttentionIDListRequest_t));
    add(NOTHING(Send_GetGroupUserInfoRequest, GetGroupUserInfoRequest_t));
    add(NOTHING(Send_GroupVerificationRequest, GroupVerificationRequest_t));
    add(NOTHING(Send_GroupVerificationResponse, GroupVerificationResponse_t));
    add(NOTHING(Send_SetAttentionRequest, SetAttentionRequest_t));
    add(NOTHING(Send_SetAuthorityRequest, SetAuthorityRequest_t));
    add(NOTHING(Send_SetGroupUserGagRequest, SetGroupUserGagRequest_t));
    add(NOTHING(Send_UpdateGroupRemarkRequest, UpdateGroupRemarkRequest_t));
    return table;
}

class CoreDataManagerTest : public CoreManagersTest
{
protected:
    // The journal outlives the manager because the fixture holds a share of it, so calls made
    // during release can still be read. GoogleTest builds a new fixture for each test, so counts
    // and calls start empty.
    std::shared_ptr<CoreFakeJournal> m_journal = std::make_shared<CoreFakeJournal>();
};

TEST_F(CoreDataManagerTest, EveryOperationReachesItsNetworkOperationAndReturnsItsResult)
{
    // Has to be in place before CreateInstance(), which creates and starts the network object.
    CoreFakeInstall install(m_journal);
    DataManager* manager = DataManager::CreateInstance();
    ASSERT_NE(manager, nullptr);
    // The total checked below is 46 room rows, including the two that fall back to 0, plus 2 for
    // login and logout, 50 for messaging and 9 without an operation: 107. Adding or removing a row
    // means changing that sum.
    const std::vector<ForwardCase> table = forwardingTable();
    // Send_SetGroupMsgRequest, whose record is longer than what it sends, has a
    // test of its own.
    EXPECT_EQ(table.size(), 46U + 2U + 50U + 9U);
    // Rows get 1001 to 1107. No value repeats and none is 0 or -1, so a forwarded result cannot be
    // mistaken for a fallback or for the previous row's result.
    int sequence = 1000;
    for (const ForwardCase& c : table) {
        SCOPED_TRACE(c.method);
        // Creating the manager already recorded Init and Start, and each row adds its own call;
        // without clearing, the check for exactly one call would fail.
        m_journal->clearCalls();
        m_journal->scriptResults({++sequence});
        const int result = c.call(*manager);
        const std::vector<CoreFakeCall> calls = m_journal->calls();
        if (!c.operation) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(calls.empty());
            m_journal->nextResult(); // drop the unused scripted result
            continue;
        }
        EXPECT_EQ(result, sequence) << "the operation's result, unchanged";
        // Must be an ASSERT, as calls[0] is read next. A failure here ends the test, so the rows
        // after it are not tried.
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].operation, c.operation);
        EXPECT_EQ(calls[0].record, c.recordBytes) << "the caller's record, unchanged";
    }
}

// With a network object present, a 0 from the operation must come back as 0 for room requests too,
// and not turn into their -1. Rows without an operation give 0 anyway.
TEST_F(CoreDataManagerTest, AFailedSendReturnsZero)
{
    CoreFakeInstall install(m_journal);
    DataManager* manager = DataManager::CreateInstance();
    // Answers every operation that has no scripted result. It is set after the manager was
    // created, so Init and Start have already run.
    m_journal->setDefaultResult(0);
    for (const ForwardCase& c : forwardingTable()) {
        EXPECT_EQ(c.call(*manager), 0) << c.method;
    }
}

// The expected value is taken from each row, because two of the room requests give 0 despite the
// test's name.
TEST_F(CoreDataManagerTest, WithoutANetworkObjectRoomRequestsGiveMinusOneAndTheRestZero)
{
    CoreFakeInstall install(nullptr); // the factory makes no network object
    DataManager* manager = DataManager::CreateInstance();
    // The manager itself is created even when there is no network object; the loop below
    // dereferences it.
    ASSERT_NE(manager, nullptr);
    for (const ForwardCase& c : forwardingTable()) {
        EXPECT_EQ(c.call(*manager), c.withoutNetwork) << c.method;
    }
}

TEST_F(CoreDataManagerTest, BothGroupMessageModeRequestsReachTheSameOperationWithTheirRecord)
{
    CoreFakeInstall install(m_journal);
    DataManager* manager = DataManager::CreateInstance();
    // Every byte is patterned, including those beyond the part that is sent.
    SetGroupMsgRequest_t longer = patterned<SetGroupMsgRequest_t>(9);
    m_journal->clearCalls();
    manager->Send_SetGroupMsgRequest(longer);
    const CoreFakeCall call = m_journal->lastCall();
    EXPECT_EQ(call.operation, "SetGroupMsgMode");
    // The cast narrows the record to the shorter type, so bytesOf() yields that type's length.
    // Forwarding the longer record whole would fail on size alone.
    EXPECT_EQ(call.record, bytesOf(static_cast<const SetGroupMsgModeRequest_t&>(longer)));
}

// Follows one manager from creation to release. The second CreateInstance() has to return the
// existing object, and the journal confirms it: one network object, with Init and Start recorded
// once each.
TEST_F(CoreDataManagerTest, CreatedOnceStartedOnceAndReleasedInOrder)
{
    CoreFakeInstall install(m_journal);
    EXPECT_FALSE(DataManager::isInstance());
    DataManager* first = DataManager::CreateInstance();
    DataManager* second = DataManager::CreateInstance();
    EXPECT_EQ(first, second);
    // Two static pointers refer to the manager. Both must be set on creation and both cleared by
    // release().
    EXPECT_EQ(DataManager::m_DataManager, first);
    EXPECT_EQ(DataManager::m_PThis, first);
    EXPECT_EQ(m_journal->created(), 1);
    EXPECT_EQ(m_journal->operations(), (std::vector<std::string>{"Init", "Start"}));
    EXPECT_NE(m_journal->notify(), nullptr) << "the receiver is registered";

    DataManager::release();
    EXPECT_FALSE(DataManager::isInstance());
    EXPECT_EQ(DataManager::m_DataManager, nullptr);
    EXPECT_EQ(DataManager::m_PThis, nullptr);
    // The network object is stopped before it is released, and the earlier calls are still listed
    // because the journal was not cleared.
    EXPECT_EQ(m_journal->operations(),
              (std::vector<std::string>{"Init", "Start", "Stop", "Release"}));
    DataManager::release(); // nothing left to release
}

// Another thread never creates the network owner, nor waits for the
// application's thread to: it is told there is none (the host creates it at
// start-up, on that thread).
TEST_F(CoreDataManagerTest, AnotherThreadNeverCreatesTheNetworkOwner)
{
    CoreFakeInstall install(m_journal);
    // The explicit launch policy matters: the default one may defer the lambda and run it inside
    // get(), on this very thread, and nothing would be tested.
    auto created = std::async(std::launch::async, [] { return DataManager::CreateInstance(); });
    // This thread is blocked here and handles no events, so a CreateInstance() that waited for it
    // could not finish. The time limit turns that into a reported failure, where get() would wait
    // without end.
    ASSERT_EQ(created.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "it waited for the application's thread";
    EXPECT_EQ(created.get(), nullptr);
    EXPECT_TRUE(m_journal->calls().empty()) << "no network object was made";
    EXPECT_FALSE(DataManager::isInstance());
}

TEST_F(CoreDataManagerTest, MicQueueRequestLogsThreeLinesWithANetworkObjectAndTwoWithout)
{
    // Values chosen to expose narrowing in the log: uid and channel_id need more than 32 bits (uid
    // cut to 32 bits would print 410065409), type is negative, and action exceeds the signed
    // 32-bit range and would print as -294967296.
    ControlMicQueueRequest_s request{};
    request.uid = 9000000001ULL;
    request.channel_id = 8000000002ULL;
    request.type = -3;
    request.action = 4000000000U;
    {
        CoreFakeInstall install(m_journal);
        DataManager::CreateInstance()->Send_ControlMicQueueRequest(request);
        // CreateInstance() returns an existing manager, so this one has to go before the second
        // half can get one without a network object.
        DataManager::release();
    }
    QStringList lines = logLines(QStringLiteral("ControlMicQueueRequestLog.txt"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
        "DataManager::Send_ControlMicQueueRequest:----------------------------------------Start")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(
        "DataManager::Send_ControlMicQueueRequest:uid[9000000001],channelID[8000000002],"
        "TYPE[-3],action[4000000000]")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(
        "DataManager::Send_ControlMicQueueRequest:----------------------------------------End")));
    {
        // With no network object only the Start and End lines are written; the line with the
        // values is missing.
        CoreFakeInstall install(nullptr);
        DataManager::CreateInstance()->Send_ControlMicQueueRequest(request);
    }
    lines = logLines(QStringLiteral("ControlMicQueueRequestLog.txt"));
    // The file is appended to: three lines from the first half and two from this one.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("Start")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("End")));
}

TEST_F(CoreDataManagerTest, ExitRequestIsFramedByTwoLogLines)
{
    CoreFakeInstall install(m_journal);
    DataManager::CreateInstance()->Send_ExitChannelRequest(ExitChannelRequest_s{});
    // Exit requests are logged to the same file as the mic queue requests.
    const QStringList lines = logLines(QStringLiteral("ControlMicQueueRequestLog.txt"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
        "DataManager::Send_ExitChannelRequest:ExitChannel----------------------------------------"
        "Start")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(
        "DataManager::Send_ExitChannelRequest:ExitChannel----------------------------------------"
        "End")));
}

TEST_F(CoreDataManagerTest, LoginLogsItsOutcomeAndNeverThePassword)
{
    CoreFakeInstall install(m_journal);
    DataManager* manager = DataManager::CreateInstance();
    LogonRequest_t block{};
    std::strcpy(block.login_name, "alice");
    std::strcpy(block.password, "s3cret-pass");
    // Results are used up in order, so the first login gets 5 and the second 0. Any nonzero id
    // like 5 is what the log calls success in the first line below.
    m_journal->scriptResults({5, 0});
    EXPECT_EQ(manager->Send_LoginSever(block), 5);
    EXPECT_EQ(manager->Send_LoginSever(block), 0);
    const QStringList lines = logLines(QStringLiteral("loginIM.txt"));
    ASSERT_EQ(lines.size(), 2);
    // The message itself ends in a space and a newline, and logLines() leaves them in place.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Send_LoginSever:: loginRequest success \n")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Send_LoginSever:: loginRequest error \n")));
    for (const QString& line : lines) {
        // Looks for the first part of the password only, so a shortened copy in the log would be
        // caught as well.
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();
    }
}

TEST_F(CoreDataManagerTest, KeepAliveSendsNothing)
{
    CoreFakeInstall install(m_journal);
    DataManager* manager = DataManager::CreateInstance();
    // Drops the Init and Start entries, so anything left in the journal would come from
    // Send_KeepLive.
    m_journal->clearCalls();
    manager->Send_KeepLive(KeepLiveInfo_t{42});
    EXPECT_TRUE(m_journal->calls().empty());
}

} // namespace
