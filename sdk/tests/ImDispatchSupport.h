/*
 * Drives the instant-messaging dispatcher with hand-made frames and turns its callbacks into
 * values that tests can compare. A frame enters through answer() or push(), which add the header
 * and call feed(); the dispatcher built there reports to the ImRecorder registered in
 * receiverGate(), which stores name, sequence number and block content as Call values. Tests read
 * these back with elementAt() or callsWithSends(). The gate and both connections live outside the
 * fixture, so SetUp() has to register the receiver before a frame is fed, and TearDown() has to
 * remove it before the fixture dies.
 */
#pragma once

// Shared by the instant-messaging dispatch tests: a receiver that records
// every instant-messaging callback with a copy of its block (list blocks
// with all their elements), and a fixture that feeds frames straight to a
// dispatcher while both library connections are connected to loopback fake
// servers, so that acknowledgements can be seen on the wire.
//
// Every frame that the library sends is announced through OnLog before its
// bytes go out, on the sending thread; so the recorded order of OnLog and the
// callbacks tells whether an acknowledgement went out before the callback,
// and a frame handled without OnLog sent nothing.

#include "FakeFrameServer.h"
#include "ImAnswerRecords.h"
#include "RecordingNotify.h"
#include "TestText.h"
#include "dispatch/ImDispatcher.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"
#include "transport/NotifyGate.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>

namespace kora::test {

using test_text::setText;

// Captures what the library writes to standard output (its traces) until
// take() or the end of the scope, also when an assertion ends the test early.
class StdoutCapture
{
public:
    StdoutCapture() { ::testing::internal::CaptureStdout(); }
    ~StdoutCapture()
    {
        // The capture may be ended once, so this runs when take() has not done it. The text is
        // dropped, but the call is needed to give standard output back to later tests.
        if (!m_taken) {
            ::testing::internal::GetCapturedStdout();
        }
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    // Ends the capture as well as returning the text, so call it at most once per object.
    std::string take()
    {
        m_taken = true;
        return ::testing::internal::GetCapturedStdout();
    }

private:
    bool m_taken = false;
};

// The bytes of a single block, as a receiver gets them.
template <typename Block> std::string bytesOf(const Block& block)
{
    // The explicit length keeps zero bytes. Padding is copied too, so blocks with equal fields
    // compare equal only if their padding matches.
    return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

// A copy of a list block: head plus the elements its count names.
inline std::string listBytes(const char* data, std::size_t headSize, std::size_t countOffset,
                             std::size_t elementSize)
{
    // Read as 32 bits, so countOffset must name a field of that width; memcpy makes its alignment
    // irrelevant.
    std::uint32_t count = 0;
    std::memcpy(&count, data + countOffset, sizeof count);
    // The block must really hold that many elements; nothing here can check it. With a 16-byte
    // head, 8-byte elements and a count of 3, 16 + 3 * 8 = 40 bytes are copied; a count of 0
    // copies the head alone.
    return std::string(data, headSize + count * elementSize);
}

// Element `index` of a recorded list block.
template <typename Element>
Element elementAt(const Call& call, std::size_t headSize, std::size_t index)
{
    Element element{};
    const std::size_t offset = headSize + index * sizeof(Element);
    // Tests the end of the element, not its start. In a 32-byte record with a 16-byte head and
    // 8-byte elements, index 1 ends at 32 and is read; index 2 would end at 40 and is refused.
    if (offset + sizeof(Element) <= call.record.size()) {
        std::memcpy(&element, call.record.data() + offset, sizeof element);
    } else {
        // Non-fatal, because a fatal assertion cannot return from a function with a result; the
        // test is marked failed and goes on with the zeroed element.
        ADD_FAILURE() << call.name << ": no element " << index;
    }
    return element;
}

// #op makes the method name the recorded name, so tests must use the exact spellings below. Block
// must be the type that the library passes to the callback: a larger one would read past the data,
// a smaller one would cut the record short. Callbacks without a sequence number record 0.
#define KORA_SINGLE(op, Block)                                                                     \
    void op(const char* pData) override                                                            \
    {                                                                                              \
        record(Call{#op, 0, {}, std::string(pData, sizeof(Block)), 0, 0});                         \
    }
#define KORA_SINGLE_SEQ(op, Block)                                                                 \
    void op(const char* pData, int seq) override                                                   \
    {                                                                                              \
        record(Call{#op, seq, {}, std::string(pData, sizeof(Block)), 0, 0});                       \
    }
// The head ends where the array starts, so listBytes() copies as many elements as the count names,
// whatever array length Record declares. elementAt() needs this same offset as its headSize.
#define KORA_LIST(op, Record, count, array)                                                        \
    void op(const char* pData) override                                                            \
    {                                                                                              \
        record(Call{#op,                                                                           \
                    0,                                                                             \
                    {},                                                                            \
                    listBytes(pData, offsetof(Record, array), offsetof(Record, count),             \
                              sizeof(Record::array[0])),                                           \
                    0,                                                                             \
                    0});                                                                           \
    }
#define KORA_LIST_SEQ(op, Record, count, array)                                                    \
    void op(const char* pData, int seq) override                                                   \
    {                                                                                              \
        record(Call{#op,                                                                           \
                    seq,                                                                           \
                    {},                                                                            \
                    listBytes(pData, offsetof(Record, array), offsetof(Record, count),             \
                              sizeof(Record::array[0])),                                           \
                    0,                                                                             \
                    0});                                                                           \
    }

// Copies the content inside the callback, so a test does not depend on how long the library keeps
// the block. A new callback needs the macro that fits its block: a single-block macro on a list
// would ignore the count. With override, a name that differs from the base does not compile, so
// the odd spellings must stay.
class ImRecorder : public RecordingNotify
{
public:
    // Answers with a single block.
    KORA_SINGLE_SEQ(RecvMsg_AddFriendResponse, AddFriendResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_FriendVerificationRequestResponse, FriendVerificationRequestResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_GetUserInfoResponse, GetUserInfoResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_AddBranchResponse, AddBranchResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_GetFriendSettingResponse, GetFriendSettingResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_JoinGroupResponse, JoinGroupResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_QuitGroupResponse, QuitGroupResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_CreateGroupReqsponse, CreateGroupResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_DropGroupReqsponse, DropGroupResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_GetGroupInfoReqsponse, GetGroupInfoResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_GetGroupCardReqsponse, GetGroupCardResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_GetGroupOptionReqsponse, GetGroupOptionResponse_t)
    KORA_SINGLE_SEQ(RecvMsg_JoinGroupVerifyResponse, JoinGroupVerifyResponse_t)

    // Status-only answers.
    KORA_SINGLE_SEQ(RecvMsg_DeleteFrientResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_ChangeBranchResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateFriendRemarkResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_DeleteBranchResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateBranchNameResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateOnlineStateResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateUserInfoReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateUserMoodReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateUserNicknameReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateUserAvatarReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_KickoutGroupMemberResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_SetGroupManagerResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateGroupUserRemarkReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateGroupNoticeReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateGroupInfoReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateGroupCardReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UpdateGroupSettingReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_AddFriendConfirmResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_SetGroupMsgModeResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_SetGroupTalkModeResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_SetFriendSettingResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_JoinGroupConfirmReqsponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_RegisterInterestGroupIdResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_UnRegisterInterestGroupIdResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_RecvSendMessageResponse, ImStatusResult_t)
    KORA_SINGLE_SEQ(RecvMsg_RecvSendGroupMsgResponse, ImStatusResult_t)

    // List answers.
    KORA_LIST_SEQ(RecvMsg_GetFriendIdListResponse, GetFriendIdListResponse_t, friend_count,
                  friend_id)
    KORA_LIST_SEQ(RecvMsg_GetFriendBaseInfoListResponse, GetFriendBaseInfoListResponse_t,
                  friend_count, friend_info)
    KORA_LIST_SEQ(RecvMsg_GetGroupListResponse, GetGroupListResponse_t, group_count, group_item)
    KORA_LIST_SEQ(RecvMsg_GetGroupMemberIDListResponse, GetGroupMemberIDListResponse_t, user_count,
                  user_id)
    KORA_LIST_SEQ(RecvMsg_GetGroupUserBaseInfoResponse, GetGroupUserBaseInfoResponse_t, user_count,
                  user_info)
    KORA_LIST_SEQ(RecvMsg_GetUserOnlineStateResponse, GetUserOnlineStateResponse_t, user_count,
                  user_info)
    KORA_LIST_SEQ(RecvMsg_GetGroupManagerListReqsponse, GetGroupManagerListResponse_t,
                  manager_count, group_user_id)
    KORA_LIST_SEQ(RecvMsg_GetHistoryMessageCountResponse, GetHistoryMessageCountResponse_t,
                  user_count, message_count_infos)
    KORA_LIST_SEQ(RecvMsg_GetHistoryGroupMessageResponse, HistoryGroupMessageResponse_t, count,
                  messages)
    KORA_LIST_SEQ(RecvMsg_GetHistoryMessageResponse, HistoryMessageResponse_t, count, messages)

    // Pushes, stored notifications and group messages.
    KORA_SINGLE(RecvMsg_FriendVerificationRequest, FriendVerificationRequest_t)
    KORA_SINGLE(RecvMsg_AddFriendNotify, AddFriendNotify_t)
    KORA_SINGLE(RecvMsg_DeleteFrientNotify, DeleteFrientNotify_t)
    KORA_SINGLE(RecvMsg_FriendStateNotify, FriendStateNotify_t)
    KORA_LIST(RecvMsg_FriendStateList, FriendStateList_t, friend_count, friend_state)
    KORA_SINGLE(RecvMsg_JoinGroupVerifyRequest, JoinGroupVerifyRequest_t)
    KORA_SINGLE(RecvMsg_JoinGroupAuditNotify, JoinGroupAuditNotify_t)
    KORA_SINGLE(RecvMsg_RecvMessage, RecvMsgRequest_t)
    KORA_SINGLE(RecvMsg_RecvGroupMsg, RecvGroupMsgRequest_t)
    KORA_SINGLE(RecvMsg_JoinGroupNotify, JoinGroupNotify_t)
    KORA_SINGLE(RecvMsg_QuitGroupNotify, QuitGroupNotify_t)
    KORA_SINGLE(RecvMsg_KickoutGroupMemberNotify, KickoutGroupMemberNotify_t)
    KORA_SINGLE(RecvMsg_SetGroupManagerNotify, SetGroupManagerNotify_t)
    KORA_SINGLE(RecvMsg_DropGroupNotify, DropGroupNotify_t)
    KORA_SINGLE(RecvMsg_UpdateGroupUserRemarkNotify, UpdateGroupUserRemarkNotify_t)
    KORA_SINGLE(RecvMsg_UpdateGroupInfoNotify, UpdateGroupInfoNotify_t)
    KORA_SINGLE(RecvMsg_UpdateGroupSettingNotify, UpdateGroupSettingNotify_t)
    KORA_SINGLE(RecvMsg_UpdateGroupNoticeNotify, UpdateGroupNoticeNotify_t)
    KORA_SINGLE(RecvMsg_GroupUserStateNotify, GroupUserStateNotify_t)

    // The branch list holds pointers: recorded as a description of what they
    // point to, "user:<id> branches:<count>[,null]" then one line per branch.
    void RecvMsg_GetBranchListResponse(const char* pData, int seq) override
    {
        // A byte copy would hold addresses, which can differ from run to run, so the pointers are
        // followed here while the callback is still running.
        GetBranchListResponse_t block{};
        std::memcpy(&block, pData, sizeof block);
        std::ostringstream text;
        text << "user:" << block.user_id << " branches:" << block.branch_count;
        if (block.branches == nullptr) {
            text << ",null";
        }
        // A null array is not entered, whatever the count: branch_count 2 with null branches gives
        // "branches:2,null" and no branch lines. The users of a branch follow the same rule.
        for (std::uint32_t b = 0; block.branches != nullptr && b < block.branch_count; ++b) {
            const BranchItem_t& item = block.branches[b];
            text << "\n"
                 << item.branch_id << " '" << item.branch_name << "' sort:" << item.branch_sort
                 << " users:" << item.user_count;
            if (item.users == nullptr) {
                text << ",null";
            }
            for (std::uint32_t u = 0; item.users != nullptr && u < item.user_count; ++u) {
                text << " (" << item.users[u].user_id << " '" << item.users[u].user_remark << "')";
            }
        }
        // Only the text is filled and the record stays empty, so elementAt() cannot be used on
        // this answer.
        record(Call{"RecvMsg_GetBranchListResponse", seq, text.str(), {}, 0, 0});
    }

    // Null text is recorded as an empty string, since a std::string must not be built from a null
    // pointer; a test cannot tell the two apart.
    void OnNotifyMessageRecv(unsigned short commandId, const char* text) override
    {
        record(Call{"OnNotifyMessageRecv", 0, text ? text : "", {}, commandId, 0});
    }

    // Record: the group number and the sender, 8 bytes each.
    void OnNotifyMessageError(unsigned long long groupNumber, unsigned long long fromUserId,
                              unsigned int messageType, const char* text) override
    {
        // Sized beforehand because memcpy does not grow a string. The numbers keep the host's byte
        // order, the group at offset 0 and the sender at offset 8, so read them back with memcpy
        // too.
        std::string ids(16, '\0');
        std::memcpy(&ids[0], &groupNumber, 8);
        std::memcpy(&ids[8], &fromUserId, 8);
        record(Call{"OnNotifyMessageError", 0, text ? text : "", ids, messageType, 0});
    }
};

#undef KORA_SINGLE
#undef KORA_SINGLE_SEQ
#undef KORA_LIST
#undef KORA_LIST_SEQ

// Both library connections connected to their own fake server; frames are
// handed to a dispatcher of the connection that "received" them.
class ImDispatchFixture : public ::testing::Test
{
protected:
    // A failed ASSERT leaves SetUp() and googletest skips the test body, so tests can rely on two
    // open connections. TearDown() still runs then.
    void SetUp() override
    {
        // Registered before connecting, so that callbacks made while the connections open are
        // recorded too.
        receiverGate().set(&notify);
        for (auto [connection, server] :
             {std::pair<CKoraSocket*, FakeFrameServer*>{access(), &accessServer},
              {transmit(), &mtsServer}}) {
            connection->SetIp("127.0.0.1");
            connection->SetPort(server->port());
            ASSERT_EQ(connection->Connect(), 1);
            // Connect() reports the client's side; this waits for the server's side as well,
            // before a test looks for frames there.
            ASSERT_TRUE(server->waitForClient());
        }
    }

    // The connections close while the receiver is still registered, and the receiver is removed
    // before notify is destroyed. Without the clear, the gate would be left with a pointer to a
    // dead object when the next test starts.
    void TearDown() override
    {
        access()->Close();
        transmit()->Close();
        receiverGate().clear(&notify);
    }

    static CKoraSocket* access() { return CKoraSocketAccess::GetInstance(); }
    static CKoraSocket* transmit() { return CKoraSocketTransmit::GetInstance(); }

    // Hands one frame to the dispatcher of `on` and returns its result.
    int feed(const std::string& frame, CKoraSocket* on = access())
    {
        // Built anew for each frame, so no state inside the dispatcher object passes from one
        // frame to the next. Process() is called on the test's own thread and gets no length, so
        // the size can come only from the frame: a hand-made frame must hold all the bytes that
        // its header announces.
        const dispatch::ImDispatcher dispatcher(receiverGate(), *on);
        return dispatcher.Process(frame.data());
    }

    // The default 77 differs from the 88 of push(), so a recorded sequence number shows which
    // helper fed the frame. Pass another status to test answers that do not carry 200.
    int answer(std::uint16_t commandId, const std::string& body, std::uint32_t seq = 77,
               std::uint16_t status = 200, CKoraSocket* on = access())
    {
        return feed(makeFrame(commandId, FrameKind::Answer, seq, status, body), on);
    }

    // The status is fixed at 200. A kind other than Push can be given to route the same body
    // differently, but then `on` must be given too.
    int push(std::uint16_t commandId, const std::string& body, std::uint32_t seq = 88,
             CKoraSocket* on = access(), std::uint8_t kind = FrameKind::Push)
    {
        return feed(makeFrame(commandId, kind, seq, 200, body), on);
    }

    // The calls apart from the per-frame report, the send announcements
    // included ("OnLog").
    std::vector<std::string> callsWithSends() const
    {
        // Keeps the recorded order: OnCmdResponseRecv, OnLog, RecvMsg_FriendStateNotify becomes
        // OnLog, RecvMsg_FriendStateNotify, which shows a send announced before the callback.
        std::vector<std::string> names;
        for (const Call& call : notify.calls()) {
            if (call.name != "OnCmdResponseRecv") {
                names.push_back(call.name);
            }
        }
        return names;
    }

    FakeFrameServer accessServer;
    FakeFrameServer mtsServer;
    ImRecorder notify;
};

} // namespace kora::test
