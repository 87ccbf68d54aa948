// Which instant-messaging frames reach which callback: the kind and command
// matrix, the answers that carry only a status, the acknowledgements of
// pushes, and bodies that do not parse.

#include "ImDispatchSupport.h"
#include "ImDispatchVectors.h"

#include <algorithm>
#include <iterator>

namespace kora::test {
namespace {

// The top bit of each byte says that another byte follows, so the parser runs out of input. There
// is no zero byte inside, so the length of 3 survives the conversion from a C string to
// std::string.
const char* kBrokenBody = "\xff\xff\xff"; // a varint that never ends

using ImDispatchMatrixTest = ImDispatchFixture;

// Pushes are fed with 515 and answers with 616, so a sequence number taken from the wrong place
// shows up in the comparison.
TEST_F(ImDispatchMatrixTest, EveryFrameReachesItsCallbackWithTheFramesSequenceNumber)
{
    for (const ImVector& vector : imVectors()) {
        SCOPED_TRACE(testing::Message() << std::hex << vector.commandId << " " << vector.callback);
        // Calls pile up in the recorder. Without this, calls.front() below would belong to the
        // first vector and not to the current one.
        notify.clear();
        const int result = vector.push ? push(vector.commandId, vector.body, 515)
                                       : answer(vector.commandId, vector.body, 616);
        EXPECT_EQ(result, 1);
        // This is fatal on purpose: last() below needs a recorded call to return.
        ASSERT_EQ(notify.count(vector.callback), 1);
        // Answers carry the frame's sequence number; pushes, and stored
        // notifications replayed from an answer, have none.
        const bool replayed =
            vector.commandId == 0x4232 && vector.callback != "RecvMsg_GetHistoryMessageResponse";
        // The condition groups as (push || replayed) ? 0 : 616. A push sent with 515 must
        // therefore report 0, not 515.
        EXPECT_EQ(notify.last(vector.callback).seq, vector.push || replayed ? 0 : 616);
        const std::vector<Call> calls = notify.calls();
        // The general report of the command comes before the specific callback. names() leaves it
        // out unless it is called with true, which is why other tests here can expect a single
        // name.
        EXPECT_EQ(calls.front().name, "OnCmdResponseRecv");
        EXPECT_EQ(calls.front().a, vector.commandId);
    }
}

TEST_F(ImDispatchMatrixTest, OneCommandIsAnAnswerOrAPushByItsKind)
{
    struct Case
    {
        std::uint16_t commandId;
        const char* answerCallback;
        const char* pushCallback;
    };
    const Case cases[] = {
        {0x4108, "RecvMsg_DeleteFrientResponse", "RecvMsg_DeleteFrientNotify"},
        {0x410f, "RecvMsg_FriendVerificationRequestResponse", "RecvMsg_FriendVerificationRequest"},
        {0x414b, "RecvMsg_JoinGroupVerifyResponse", "RecvMsg_JoinGroupVerifyRequest"},
    };
    const std::vector<ImVector> all = imVectors();
    // The lookup needs both the command and the direction to match, because a shared command can
    // have a different body for each. Finding nothing gives an empty body.
    auto bodyOf = [&all](std::uint16_t commandId, bool isPush) {
        for (const ImVector& v : all) {
            if (v.commandId == commandId && v.push == isPush) {
                return v.body;
            }
        }
        return std::string(); // a status-only answer needs none
    };
    for (const Case& c : cases) {
        // Request is expected to behave like Push: every kind other than Answer takes the push
        // route. For 0x4108 the three rounds give RecvMsg_DeleteFrientResponse once and
        // RecvMsg_DeleteFrientNotify twice.
        for (const std::uint8_t kind : {FrameKind::Answer, FrameKind::Request, FrameKind::Push}) {
            // Without int() the 8-bit kind would be printed as a character.
            SCOPED_TRACE(testing::Message() << std::hex << c.commandId << " kind " << int(kind));
            notify.clear();
            const bool isPush = kind != FrameKind::Answer;
            EXPECT_EQ(feed(makeFrame(c.commandId, kind, 5, 200, bodyOf(c.commandId, isPush))), 1);
            EXPECT_EQ(notify.names(),
                      std::vector<std::string>{isPush ? c.pushCallback : c.answerCallback});
        }
    }
}

TEST_F(ImDispatchMatrixTest, AnswerCommandsSentAsPushesAndPushCommandsSentAsAnswersGoNowhere)
{
    const std::vector<ImVector> all = imVectors();
    for (const ImVector& vector : all) {
        // These three commands have a callback in both directions, so turning the kind round would
        // still reach one. OneCommandIsAnAnswerOrAPushByItsKind covers them.
        const bool sharedCommand =
            vector.commandId == 0x4108 || vector.commandId == 0x410f || vector.commandId == 0x414b;
        if (sharedCommand) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << std::hex << vector.commandId);
        notify.clear();
        // The body stays the valid one for the command, so only the kind can be the reason why
        // nothing is delivered.
        const std::uint8_t wrongKind = vector.push ? FrameKind::Answer : FrameKind::Push;
        EXPECT_EQ(feed(makeFrame(vector.commandId, wrongKind, 5, 200, vector.body)), 0);
        // names(true) includes the general report. It is still made for a frame that has no
        // handler, and nothing may follow it.
        EXPECT_EQ(notify.names(true), std::vector<std::string>{"OnCmdResponseRecv"});
    }
}

TEST_F(ImDispatchMatrixTest, StatusOnlyAnswersReportTheFrameStatusWhateverTheBody)
{
    const std::pair<std::uint16_t, const char*> rows[] = {
        {0x4108, "RecvMsg_DeleteFrientResponse"},
        {0x4109, "RecvMsg_ChangeBranchResponse"},
        {0x410b, "RecvMsg_UpdateFriendRemarkResponse"},
        {0x4112, "RecvMsg_DeleteBranchResponse"},
        {0x4113, "RecvMsg_UpdateBranchNameResponse"},
        {0x4114, "RecvMsg_UpdateOnlineStateResponse"},
        {0x4117, "RecvMsg_UpdateUserInfoReqsponse"},
        {0x4118, "RecvMsg_UpdateUserMoodReqsponse"},
        {0x4119, "RecvMsg_UpdateUserNicknameReqsponse"},
        {0x411a, "RecvMsg_UpdateUserAvatarReqsponse"},
        {0x4124, "RecvMsg_KickoutGroupMemberResponse"},
        {0x4125, "RecvMsg_SetGroupManagerResponse"},
        {0x4128, "RecvMsg_UpdateGroupUserRemarkReqsponse"},
        {0x4129, "RecvMsg_UpdateGroupNoticeReqsponse"},
        {0x412c, "RecvMsg_UpdateGroupInfoReqsponse"},
        {0x412e, "RecvMsg_UpdateGroupCardReqsponse"},
        {0x412f, "RecvMsg_UpdateGroupSettingReqsponse"},
        {0x4143, "RecvMsg_AddFriendConfirmResponse"},
        {0x4144, "RecvMsg_SetGroupMsgModeResponse"},
        {0x4145, "RecvMsg_SetGroupTalkModeResponse"},
        {0x4146, "RecvMsg_SetFriendSettingResponse"},
        {0x414c, "RecvMsg_JoinGroupConfirmReqsponse"},
        {0x4211, "RecvMsg_RegisterInterestGroupIdResponse"},
        {0x4212, "RecvMsg_UnRegisterInterestGroupIdResponse"},
        {0x4221, "RecvMsg_RecvSendMessageResponse"},
        {0x4223, "RecvMsg_RecvSendGroupMsgResponse"},
    };
    // status and body go into the frame; code and msg are what the callback's block must hold.
    struct Outcome
    {
        std::uint16_t status;
        const char* body;
        std::uint32_t code;
        const char* msg;
    };
    // Status 200 turns into code 0 with "ok", while another status is passed on as the code. The
    // broken body is paired with both a good and a bad status to show that it changes neither
    // result.
    const Outcome outcomes[] = {
        {200, "", 0, "ok"},
        {200, kBrokenBody, 0, "ok"},
        {404, "", 404, "unknow error"},
        {1, kBrokenBody, 1, "unknow error"},
    };
    for (const auto& [commandId, callback] : rows) {
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << commandId << std::dec << " status " << outcome.status);
            notify.clear();
            EXPECT_EQ(answer(commandId, outcome.body, 4321, outcome.status), 1);
            ASSERT_EQ(notify.names(), std::vector<std::string>{callback});
            const Call call = notify.last(callback);
            EXPECT_EQ(call.seq, 4321);
            // The size is checked before the bytes are read as an ImStatusResult_t, and a mismatch
            // ends the test.
            ASSERT_EQ(call.record.size(), sizeof(ImStatusResult_t));
            const auto block = call.as<ImStatusResult_t>();
            EXPECT_EQ(+block.code, outcome.code);
            EXPECT_STREQ(block.msg, outcome.msg);
            // The position after the last non-zero byte must be the 4 bytes of code plus the text.
            // "ok" gives 4 + 2 = 6 and "unknow error" gives 4 + 12 = 16; a stray byte later in the
            // array would make the left side larger.
            EXPECT_EQ(call.record.find_last_not_of('\0') + 1, 4 + std::strlen(outcome.msg))
                << "the rest of the text array is zero";
        }
    }
}

TEST_F(ImDispatchMatrixTest, PushesAreAcknowledgedOnTheirConnectionBeforeTheCallback)
{
    // Each push is fed in on both connections while the expected acknowledgement server stays the
    // one named by the vector. This shows that the command decides where the acknowledgement goes,
    // not the connection that received the push.
    for (CKoraSocket* receivedOn : {access(), transmit()}) {
        for (const ImVector& vector : imVectors()) {
            if (!vector.push) {
                continue;
            }
            SCOPED_TRACE(testing::Message()
                         << std::hex << vector.commandId
                         << (receivedOn == access() ? " on access" : " on transmit"));
            notify.clear();
            // AckOn::None also ends up with mtsServer here, which does no harm because that case
            // leaves the loop before the server is waited on.
            FakeFrameServer& ackServer = vector.ack == AckOn::Access ? accessServer : mtsServer;
            // The servers keep their frames across the whole test, and the same command comes
            // round again for the second connection. Waiting for one more than this count avoids
            // taking the earlier acknowledgement for the new one.
            const std::size_t acksBefore = ackServer.framesWithCommand(vector.commandId).size();
            // The number differs per command and fills all four bytes, so a shortened or
            // byte-swapped copy would not match. For 0x4224 it is 0x01024528.
            const std::uint32_t seq = 0x01020304u + vector.commandId;
            ASSERT_EQ(push(vector.commandId, vector.body, seq, receivedOn), 1);

            if (vector.ack == AckOn::None) {
                // Nothing was sent: every frame the library sends is announced first.
                EXPECT_EQ(callsWithSends(), std::vector<std::string>{vector.callback});
                continue;
            }
            // The expected order is the group message report for the two routed commands, then
            // OnLog announcing the acknowledgement, then the callback. An acknowledgement sent
            // after the callback would swap the last two.
            std::vector<std::string> expected;
            if (vector.commandId == 0x4224 || vector.commandId == 0x4411) {
                expected.push_back("OnNotifyMessageRecv");
            }
            expected.push_back("OnLog");
            expected.push_back(vector.callback);
            EXPECT_EQ(callsWithSends(), expected);
            ASSERT_TRUE(ackServer.waitForCommand(vector.commandId, acksBefore + 1));
            const RecordedFrame ack = ackServer.framesWithCommand(vector.commandId).back();
            // Comparing whole frames also proves that the acknowledgement has no body, the status
            // 200 and the sequence number of the push.
            EXPECT_EQ(ack.bytes(), makeFrame(vector.commandId, FrameKind::Answer, seq, 200));
        }
    }
    // Answers and acknowledgements never went to the other server.
    for (const RecordedFrame& frame : accessServer.frames()) {
        // The mask keeps the high byte: 0x4115 becomes 0x4100 and passes, 0x4224 becomes 0x4200
        // and fails. 0x410f would pass as well although it is acknowledged on the other server, so
        // it needs its own check.
        EXPECT_EQ(frame.header.commandId & 0xFF00, 0x4100) << std::hex << frame.header.commandId;
        EXPECT_NE(frame.header.commandId, 0x410f);
    }
    for (const RecordedFrame& frame : mtsServer.frames()) {
        EXPECT_TRUE(frame.header.commandId == 0x410f || frame.header.commandId == 0x4224 ||
                    frame.header.commandId == 0x4411)
            << std::hex << frame.header.commandId;
    }
}

TEST_F(ImDispatchMatrixTest, ABodyThatDoesNotParseGivesNoCallbackAndNoAcknowledgement)
{
    // The vectors must have non-empty bodies, since cutting the last byte off an empty one would
    // leave it unchanged. Status-only answers cannot be among them either, because those are
    // delivered whatever the body holds.
    for (const ImVector& vector : imVectors()) {
        // A body cut by its last byte, a body with a broken varint, and an
        // empty body where the message has required fields.
        std::vector<std::string> bodies = {vector.body.substr(0, vector.body.size() - 1),
                                           kBrokenBody};
        // With no required field an empty body is a valid message, so these five commands would be
        // delivered and the expected 0 would be wrong. A command whose message gains or loses its
        // required fields has to be moved in or out of this list.
        const std::uint16_t withoutRequiredFields[] = {0x410c, 0x4123, 0x4127, 0x4131, 0x4149};
        if (std::find(std::begin(withoutRequiredFields), std::end(withoutRequiredFields),
                      vector.commandId) == std::end(withoutRequiredFields)) {
            bodies.push_back("");
        }
        for (const std::string& body : bodies) {
            SCOPED_TRACE(testing::Message() << std::hex << vector.commandId << std::dec
                                            << " body of " << body.size() << " bytes");
            notify.clear();
            EXPECT_EQ(vector.push ? push(vector.commandId, body) : answer(vector.commandId, body),
                      0);
            // The two group message commands are reported before their body is parsed, so that
            // report remains even when parsing fails. OnLog is absent for both, which means that
            // no acknowledgement was sent.
            const bool router = vector.commandId == 0x4224 || vector.commandId == 0x4411;
            EXPECT_EQ(callsWithSends(), router ? std::vector<std::string>{"OnNotifyMessageRecv"}
                                               : std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace kora::test
