// The whole path through a logged-in library: frames written by the loopback
// servers are received, handled on the connections' process threads and
// reach the receiver; pushes are acknowledged back to the right server.

#include "ImDispatchSupport.h"
#include "ImDispatchVectors.h"
#include "ImRequestRecords.h"
#include "LibraryFixture.h"

#include <gtest/gtest.h>

namespace kora::test {
namespace {

// Every test starts logged in.
class ImDispatchLoopbackTest : public LibraryFixture<ImRecorder>
{
protected:
    // The base fixture goes first because loginFully() needs what it sets up. A fatal assertion
    // only returns from the function it is in, so a failed base SetUp would carry on into the
    // login if HasFatalFailure() were not asked.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_NO_FATAL_FAILURE(loginFully());
        }
    }
};

TEST_F(ImDispatchLoopbackTest, AnAnswerComesBackWithTheSequenceNumberOfItsRequest)
{
    // The handler has to be in place before the request goes out. It echoes
    // request.header.sequence, and that echo is what lets the callback's seq be compared with the
    // number GetFriendIdList returned.
    service.access.onCommand(0x4105, [](const RecordedFrame& request) {
        TerminalProtocol::GetFriendListResponse answer;
        answer.set_user_id(900001);
        answer.set_version_id(3);
        answer.add_friend_id(41);
        answer.add_friend_id(42);
        return std::vector<std::string>{
            makeFrame(0x4105, FrameKind::Answer, request.header.sequence, 200, answer)};
    });
    const GetFriendIdListRequest_t request{900001, 2};
    const int seq = common->GetFriendIdList(&request);
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(notify.waitFor("RecvMsg_GetFriendIdListResponse"));
    const Call call = notify.last("RecvMsg_GetFriendIdListResponse");
    EXPECT_EQ(call.seq, seq);
    // The unary plus makes a temporary copy of the field, so the macro binds its reference to the
    // copy and not to the member itself.
    EXPECT_EQ(+call.as<GetFriendIdListResponse_t>().friend_count, 2u);
    // Index 1 is the second id added by the handler: 41 comes first, then 42.
    EXPECT_EQ(elementAt<std::uint64_t>(call, 20, 1), 42u);
}

TEST_F(ImDispatchLoopbackTest, PushesFromBothServersAreDeliveredAndAcknowledged)
{
    TerminalProtocol::FriendOnlineStateNotify state;
    state.set_user_id(7);
    state.set_terminal_type(6);
    state.set_online_state(1);
    // The two pushes carry different sequence numbers, 901 and 902, so each acknowledgement below
    // can be tied to its own push and server.
    ASSERT_TRUE(service.access.send(makeFrame(0x4115, FrameKind::Push, 901, 200, state)));
    ASSERT_TRUE(service.mts.send(
        makeFrame(0x4224, FrameKind::Push, 902, 200, vectors::groupMessage(1, "hello"))));

    ASSERT_TRUE(notify.waitFor("RecvMsg_FriendStateNotify"));
    ASSERT_TRUE(notify.waitFor("RecvMsg_RecvGroupMsg"));
    EXPECT_EQ(+notify.last("RecvMsg_FriendStateNotify").as<FriendStateNotify_t>().user_id, 7u);
    EXPECT_STREQ(notify.last("RecvMsg_RecvGroupMsg").as<RecvGroupMsgRequest_t>().message, "hello");

    // The acknowledgements are waited for separately, because a callback having run does not prove
    // that the server has read its frame yet. framesWithCommand()[0] also needs at least one
    // frame.
    ASSERT_TRUE(service.access.waitForCommand(0x4115));
    ASSERT_TRUE(service.mts.waitForCommand(0x4224));
    EXPECT_EQ(service.access.framesWithCommand(0x4115)[0].bytes(),
              makeFrame(0x4115, FrameKind::Answer, 901, 200));
    EXPECT_EQ(service.mts.framesWithCommand(0x4224)[0].bytes(),
              makeFrame(0x4224, FrameKind::Answer, 902, 200));
}

TEST_F(ImDispatchLoopbackTest, StoredNotificationsAskedForAreReplayedOneByOne)
{
    // Only type 5001 is listed in message_types, yet the stored messages are of types 5001 and
    // 5004 and both are expected to arrive. The type inside each stored message picks its
    // callback.
    service.mts.onCommand(0x4232, [](const RecordedFrame& request) {
        lumo_mts::HistoryMessageFromUserResponse answer;
        answer.set_to_user_id(900001);
        answer.add_message_types(5001);
        for (const auto& [type, bytes] : {std::pair{5001u, vectors::addFriendNotify()},
                                          std::pair{5004u, vectors::joinGroupNotify()}}) {
            auto* stored = answer.add_messages();
            stored->set_from_user_id(0);
            stored->set_to_user_id(900001);
            stored->set_message_pts(1);
            stored->set_message_type(type);
            stored->set_message(bytes);
        }
        return std::vector<std::string>{
            makeFrame(0x4232, FrameKind::Answer, request.header.sequence, 200, answer)};
    });
    const HistoryMessageRequest_t request{0, 900001, 0, 86400, 20};
    ASSERT_GT(common->GetHistoryNotifyMessage(&request), 0);
    // This is the callback of the second stored message. Waiting for it means that the first one
    // has been replayed too, so the list of names below is complete.
    ASSERT_TRUE(notify.waitFor("RecvMsg_JoinGroupAuditNotify"));
    // Nothing is cleared after SetUp, so the four calls of the login come first. The history
    // answer adds just its two notifications, in stored order, and no
    // RecvMsg_GetHistoryMessageResponse.
    EXPECT_EQ(notify.names(), (std::vector<std::string>{
                                  "RecvMsg_LoginResponse", "RecvMsg_LoginMtsResponse",
                                  "OnServerConnected", "RegisterInterestNotify",
                                  "RecvMsg_AddFriendNotify", "RecvMsg_JoinGroupAuditNotify"}));
}

} // namespace
} // namespace kora::test
