// The user manager's requests: every request reaches the network object's
// operation of its name with the caller's record unchanged, returns the
// operation's sequence number, and stores it under its key in the same step
// as the send; the requests without an operation send nothing.

#include "DataManager.h"
#include "HttpReqAndResManager.h"
#include "ImSeCodeLink.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"
#include "QUserMangerTestAccess.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace imtest;

namespace {

using imtest::kHighestKey;
using imtest::kNoKey;

// A record whose every byte is set from `seed`, so that a changed byte shows.
using RequestCase = imtest::RequestCase<QUserManger>;
using Cases = imtest::RequestCases<QUserManger>;

// Builds the table that the two table tests walk. A row gives a name for failure messages, the
// operation expected in the journal, the key its sequence number is stored under (kNoKey for
// none), the call to make and the record bytes the operation must receive. The rows made by
// Cases::fixed take a running number, 1 to 26, in place of the bytes. A new request needs only a
// row here to be covered; the tests themselves stay as they are.
std::vector<RequestCase> requestCases()
{
    std::vector<RequestCase> cases = {
        Cases::fixed<AddBranchRequest_t>(
            "add branch", "AddBranch", 0, 1,
            [](QUserManger& m, AddBranchRequest_t r) { return m.Send_AddBranchRequest(r); }),
        Cases::fixed<DeleteBranchRequest_t>(
            "delete branch", "DeleteBranch", 1, 2,
            [](QUserManger& m, DeleteBranchRequest_t r) { return m.Send_DeleteBranchRequest(r); }),
        Cases::fixed<UpdateBranchNameRequest_t>("branch name", "UpdateBranchName", 2, 3,
                                                [](QUserManger& m, UpdateBranchNameRequest_t r) {
                                                    return m.Send_UpdateBranchNameRequest(r);
                                                }),
        Cases::fixed<GetBranchListRequest_t>("branch list", "GetBranchList", 3, 4,
                                             [](QUserManger& m, GetBranchListRequest_t r) {
                                                 return m.Send_GetBranchListRequest(r);
                                             }),
        Cases::fixed<GetFriendIdListRequest_t>("friend ids", "GetFriendIdList", 4, 5,
                                               [](QUserManger& m, GetFriendIdListRequest_t r) {
                                                   return m.Send_GetFriendIdListRequest(r);
                                               }),
        Cases::fixed<DeleteFrientRequest_t>(
            "delete friend", "DeleteFrient", 7, 6,
            [](QUserManger& m, DeleteFrientRequest_t r) { return m.Send_DeleteFrientRequest(r); }),
        Cases::fixed<ChangeBranchRequest_t>(
            "change branch", "ChangeBranch", 8, 7,
            [](QUserManger& m, ChangeBranchRequest_t r) { return m.Send_ChangeBranchRequest(r); }),
        Cases::fixed<GetUserInfoRequest_t>(
            "user info", "GetUserInfo", 9, 8,
            [](QUserManger& m, GetUserInfoRequest_t r) { return m.Send_GetUserInfoRequest(r); }),
        Cases::fixed<UpdateFriendRemarkRequest_t>(
            "friend remark", "UpdateFriendRemark", 10, 9,
            [](QUserManger& m, UpdateFriendRemarkRequest_t r) {
                return m.Send_UpdateFriendRemarkRequest(r);
            }),
        Cases::fixed<UpdateOnlineStateRequest_t>("own state", "UpdateOnlineState", 12, 10,
                                                 [](QUserManger& m, UpdateOnlineStateRequest_t r) {
                                                     return m.Send_UpdateOnlineStateRequest(r);
                                                 }),
        Cases::fixed<SendMsgRequest_t>(
            "private message", "SendMessage", 13, 11,
            [](QUserManger& m, SendMsgRequest_t r) { return m.Send_SendMessageRequest(r); }),
        Cases::fixed<HistoryMessageRequest_t>("history", "GetHistoryMessage", 15, 12,
                                              [](QUserManger& m, HistoryMessageRequest_t r) {
                                                  return m.Send_GetHistoryMessageRequest(r);
                                              }),
        Cases::fixed<HistoryGroupMessageRequest_t>(
            "group history", "GetHistoryGroupMessage", 16, 13,
            [](QUserManger& m, HistoryGroupMessageRequest_t r) {
                return m.SendMsg_GetHistoryGroupMessageRequest(r);
            }),
        Cases::fixed<UpdateUserInfo_t>(
            "profile", "UpdateUserInfo", 20, 14,
            [](QUserManger& m, UpdateUserInfo_t r) { return m.Send_UpdateUserInfoResquest(r); }),
        Cases::fixed<UpdateUserMoodRequest_t>("mood", "UpdateUserMood", 21, 15,
                                              [](QUserManger& m, UpdateUserMoodRequest_t r) {
                                                  return m.Send_UpdateUserMoodRequest(r);
                                              }),
        Cases::fixed<UpdateUserNickNameRequest_t>("nickname", "UpdateUserNickname", 22, 16,
                                                  [](QUserManger& m,
                                                     UpdateUserNickNameRequest_t r) {
                                                      return m.Send_UpdateUserNicknameResquest(r);
                                                  }),
        Cases::fixed<UpdateAvatarRequest_t>("avatar", "UpdateUserAvatar", 23, 17,
                                            [](QUserManger& m, UpdateAvatarRequest_t r) {
                                                return m.Send_UpdateUserAvatarResquest(r);
                                            }),
        Cases::fixed<AddFriendRequest_t>(
            "add friend", "AddFriend", kNoKey, 18,
            [](QUserManger& m, AddFriendRequest_t r) { return m.Send_AddFriendRequest(r); }),
        Cases::fixed<AddFriendConfirmRequest_t>("confirm friend", "AddFriendConfirm", kNoKey, 19,
                                                [](QUserManger& m, AddFriendConfirmRequest_t r) {
                                                    // This row and its neighbours with kNoKey still name
                                                    // an operation: the send is checked, but there is no
                                                    // stored number to read back.
                                                    return m.Send_AddFriendConfirmRequest(r);
                                                }),
        Cases::fixed<SetFriendSettingRequest_t>("friend setting", "SetFriendSetting", kNoKey, 20,
                                                [](QUserManger& m, SetFriendSettingRequest_t r) {
                                                    return m.Send_FriendSettingRequest(r);
                                                }),
        Cases::fixed<FriendVerificationRequest_t>("verification", "FriendVerification", kNoKey, 21,
                                                  [](QUserManger& m,
                                                     FriendVerificationRequest_t r) {
                                                      return m.Send_FriendVerificationRequest(r);
                                                  }),
        Cases::fixed<GetFriendSettingRequest_t>("get friend setting", "GetFriendSetting", kNoKey,
                                                22,
                                                [](QUserManger& m, GetFriendSettingRequest_t r) {
                                                    return m.Send_GetFriendSettingRequest(r);
                                                }),
        Cases::fixed<FriendVerificationResponse_t>(
            "verification answer", "", kNoKey, 23,
            [](QUserManger& m, FriendVerificationResponse_t r) {
                // The empty operation name, here and in the three rows below, marks a request for
                // which no network call is expected.
                return m.Send_FriendVerificationResponse(r);
            }),
        Cases::fixed<GetAttentionIDListRequest_t>(
            "attention list", "", kNoKey, 24,
            [](QUserManger& m,
               GetAttentionIDListRequest_t r) { return m.Send_GetAttentionIDListRequest(r); }),
        Cases::fixed<SetAttentionRequest_t>(
            "attention", "", kNoKey, 25,
            [](QUserManger& m, SetAttentionRequest_t r) { return m.Send_SetAttentionRequest(r); }),
        Cases::fixed<SetAuthorityRequest_t>(
            "authority", "", kNoKey, 26,
            [](QUserManger& m, SetAuthorityRequest_t r) { return m.Send_SetAuthorityRequest(r); }),
    };

    // Records that end in a list: one entry each.
    GetFriendBaseInfoListRequest_t baseInfo{};
    // The eight bytes all differ, so a swapped, shifted or cut-off id cannot compare equal by
    // chance.
    baseInfo.user_id = 0x0102030405060708ULL;
    baseInfo.friend_count = 1;
    // The top bit is set and both halves are filled, so narrowing to 32 bits would leave
    // 0x44332211 and fail the comparison.
    baseInfo.friend_id[0] = 0x8877665544332211ULL;
    // The lambda owns a copy of the record because it runs after this function has returned. It is
    // mutable because the method takes a non-const pointer. The expected bytes are taken
    // separately from the local record, so a write through that pointer could not alter them.
    cases.push_back({"friend base info", "GetFriendBaseInfoList", 5,
                     [baseInfo](QUserManger& m) mutable {
                         return m.Send_GetFriendBaseInfoListRequest(&baseInfo);
                     },
                     bytesOf(baseInfo)});
    GetUserOnlineStateRequest_t states{};
    states.user_count = 1;
    // The largest signed 64-bit value; one more would turn negative in a signed id.
    states.user_id[0] = 0x7fffffffffffffffULL;
    // The second argument, 1, travels beside the record and is not part of the expected bytes.
    // OnlineStateModeAndFriendIdAreKeptBeforeTheSend checks what becomes of it.
    cases.push_back(
        {"online states", "GetUserOnlineState", 11,
         [states](QUserManger& m) mutable { return m.Send_GetUserOnlineStateRequest(&states, 1); },
         bytesOf(states)});
    HistoryMessageCountRequest_t counts{};
    // Bits are set at both ends of the id; a 32-bit copy would keep only the final 1.
    counts.to_user_id = 0x1000000000000001ULL;
    counts.begin_time = 1700000000;
    counts.time_length = 7200;
    // Must agree with the number of entries filled in below, here one.
    counts.count = 1;
    counts.from_user_ids[0] = 0xfedcba9876543210ULL;
    cases.push_back({"history counts", "GetHistoryMessageCount", 19,
                     [counts](QUserManger& m) mutable {
                         return m.SendMsg_GetHistoryMessageCountRequest(&counts);
                     },
                     bytesOf(counts)});
    return cases;
}

// Adds nothing to ImManagersTest; it only gives these tests a suite name of their own.
class ImFriendsRequestsTest : public ImManagersTest
{
};

TEST_F(ImFriendsRequestsTest, EveryRequestPassesItsRecordAndStoresItsNumber)
{
    expectRequestTable(requestCases(), *users, 1000);
}

// Each row is sent twice with the same record, so the scripted result is the only difference. If
// the failed second send left 55 in place, a late answer numbered 55 would still match.
TEST_F(ImFriendsRequestsTest, ARequestThatIsNotSentStoresZeroSoThatAnEarlierAnswerIsDropped)
{
    for (const RequestCase& c : requestCases()) {
        // Without a key there is no slot to read back.
        if (c.key == kNoKey) {
            continue;
        }
        SCOPED_TRACE(c.name);
        // The results are used in order: the first send gets 55, the second gets 0.
        journal->scriptResults({55, 0});
        EXPECT_EQ(c.send(*users), 55);
        // Seeing 55 here proves that the zero checked below was written by the second send and was
        // not simply the slot's starting value.
        EXPECT_EQ(storedSequence(c.key), 55);
        EXPECT_EQ(c.send(*users), 0);
        EXPECT_EQ(storedSequence(c.key), 0);
    }
}

TEST_F(ImFriendsRequestsTest, OnlineStateModeAndFriendIdAreKeptBeforeTheSend)
{
    struct Seen
    {
        // Neither -1 is an expected value, so the test also fails if the hook never runs.
        int mode = -1;
        qint64 friendId = -1;
    } seen;
    // The hook runs inside the fake network call, so it sees what was set before the operation was
    // entered. Reading the fields after the send returned would also pass if they were assigned
    // too late.
    journal->setRecordHook([&](const CoreFakeCall&) {
        seen.mode = QUserMangerTestAccess::onlineStateMode(*users);
        seen.friendId = QUserMangerTestAccess::addFriendId(*users);
    });

    GetUserOnlineStateRequest_t states{};
    states.user_count = 1;
    states.user_id[0] = 42;
    users->Send_GetUserOnlineStateRequest(&states, 2);
    EXPECT_EQ(seen.mode, 2);

    AddFriendRequest_t add{};
    add.user_id = kOwnId;
    // The low 32 bits are all zero, so an id kept in a 32-bit field would read back as 0.
    add.friend_id = 0x100000000LL; // above 32 bits
    users->Send_AddFriendRequest(add);
    EXPECT_EQ(seen.friendId, 0x100000000LL);
}

// The caller gives only the friend's id; the record's user_id has to be filled in from the
// signed-in user. The id needs 37 bits, and cut to 32 it would become 0x3456789A.
TEST_F(ImFriendsRequestsTest, FriendVerifyAsksToAddTheFriendForTheSignedInUser)
{
    journal->scriptResults({31});
    EXPECT_EQ(users->SendFriendVerify(0x123456789ALL), 31);
    const auto calls = callsOf("AddFriend");
    // An assertion that stops the test, because calls[0] below does not exist when nothing was
    // sent.
    ASSERT_EQ(calls.size(), 1u);
    const auto request = recordOf<AddFriendRequest_t>(calls[0].record);
    EXPECT_EQ(request.user_id, static_cast<quint64>(kOwnId));
    EXPECT_EQ(request.friend_id, 0x123456789AULL);
    // The id is also kept in the manager, as it is when Send_AddFriendRequest is called directly.
    EXPECT_EQ(QUserMangerTestAccess::addFriendId(*users), 0x123456789ALL);
}

TEST_F(ImFriendsRequestsTest, WithoutANetworkObjectNothingIsSentAndZeroIsStored)
{
    // The order matters: the old data manager is released, the null network object is installed,
    // and only then is a new manager created, so that it is built without one. The install object
    // stays alive until the test ends.
    DataManager::release();
    const CoreFakeInstall none(nullptr);
    DataManager::CreateInstance();
    // A value other than zero goes in first; otherwise a send that stored nothing would look the
    // same as one that stored 0.
    ImSeCodeLink::instance()->SetSeCode(13, 99);
    EXPECT_EQ(users->Send_SendMessageRequest(SendMsgRequest_t{}), 0);
    EXPECT_EQ(storedSequence(13), 0);
}

// An answer that arrives while its request is still being sent is compared
// with the new number: the send and the store are one step for the handler.
TEST_F(ImFriendsRequestsTest, AnAnswerArrivingDuringTheSendIsComparedWithItsOwnNumber)
{
    // Pairs a request with the handler for its answer, so that both kinds run through the same
    // steps below.
    struct Case
    {
        const char* name;
        int sequence;
        std::function<int()> send;
        std::function<void(int)> answer;
    };
    // Raised on the answer thread and read on the test thread, which is sound only because the
    // read comes after the join.
    int emitted = 0;
    // A direct connection runs the slot in the emitting thread, before the handler returns. A
    // queued one would wait for an event loop that this test does not run.
    QObject::connect(
        QImDataGlobalSingle::instance(), &QImDataGlobalSingle::Signal_RecvSendMessageResponse,
        &scope, [&](const char*, int) { ++emitted; }, Qt::DirectConnection);
    QObject::connect(
        QImDataGlobalSingle::instance(), &QImDataGlobalSingle::Signal_ChangeBranchResponse, &scope,
        [&] { ++emitted; }, Qt::DirectConnection);
    // The handlers receive a pointer into this string, so it has to outlive every answer thread.
    const std::string ok = statusBytes(0);
    // The two numbers differ, so one left over from the first case cannot satisfy the second.
    const Case cases[] = {
        {"private message", 4001,
         [&] { return users->Send_SendMessageRequest(SendMsgRequest_t{}); },
         [&](int seq) { users->RecvMsg_RecvSendMessageResponse(ok.data(), seq); }},
        {"change branch", 4002,
         [&] { return users->Send_ChangeBranchRequest(ChangeBranchRequest_t{}); },
         [&](int seq) { users->RecvMsg_ChangeBranchResponse(ok.data(), seq); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emitted = 0;
        // Both are declared outside the hook because the answer is still running when the hook
        // returns; the thread is joined only after the send.
        std::thread answerThread;
        std::future<void> answered;
        // Runs while the operation is still in progress, before it has returned its number. The
        // answer needs a thread of its own, since the sending thread must get out of this call
        // before the number can be stored.
        journal->setRecordHook([&](const CoreFakeCall&) {
            // The thread holds its own share of the task, which therefore survives the end of the
            // hook.
            auto task =
                std::make_shared<std::packaged_task<void()>>([&c] { c.answer(c.sequence); });
            // The future lets the hook wait for a limited time, which a thread's join cannot do.
            answered = task->get_future();
            // The wait below is expected to run out, so each case takes at least 300 ms.
            answerThread = std::thread([task] { (*task)(); });
            // The handler cannot look the number up before it is stored.
            EXPECT_EQ(answered.wait_for(std::chrono::milliseconds(300)),
                      std::future_status::timeout);
        });
        journal->scriptResults({c.sequence});
        EXPECT_EQ(c.send(), c.sequence);
        // Cleared so that no later operation starts another answer; assigning to a thread that is
        // still joinable would end the program.
        journal->setRecordHook(nullptr);
        // Once the send has stored the number, the waiting handler can go on. The join lets it
        // finish before the count is read, and a thread destroyed while joinable would end the
        // program.
        answerThread.join();
        // For the private message, the handler waits, finds 4001 stored, matches it with its own
        // 4001 and emits once. A count of 0 would mean it had compared against the number from
        // before the send and dropped the answer.
        EXPECT_EQ(emitted, 1);
    }
}

} // namespace
