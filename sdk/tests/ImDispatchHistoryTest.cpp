// History answers: stored private messages delivered as one list, stored
// notifications replayed one by one as their live pushes would deliver them,
// message counts per sender, and stored group messages.

#include "ImDispatchSupport.h"
#include "ImDispatchVectors.h"
#include "MessageTransferServer.pb.h"
#include "terminal_protocol.pb.h"

#include <limits>

namespace kora::test {
namespace {

namespace tp = TerminalProtocol;
using ImDispatchHistoryTest = ImDispatchFixture;

// One entry of the stored history. bytes is plain text for an ordinary message and a complete
// serialised protobuf message for a notification, so it may contain zero bytes.
struct Stored
{
    std::uint32_t type;
    std::string bytes;
};

// Builds the answer to a private history request. The echoed types, the stored messages and the
// announced count are independent arguments, so a test can make them disagree; a caller that
// leaves out count announces 0 even when messages are present.
std::string historyAnswer(const std::vector<std::uint32_t>& echoedTypes,
                          const std::vector<Stored>& stored, std::uint32_t count = 0)
{
    lumo_mts::HistoryMessageFromUserResponse answer;
    answer.set_to_user_id(100);
    answer.set_from_user_id(200);
    for (const std::uint32_t type : echoedTypes) {
        answer.add_message_types(type);
    }
    answer.set_is_equeal_message_types(true);
    std::uint32_t pts = 1000;
    for (const Stored& item : stored) {
        auto* message = answer.add_messages();
        message->set_from_user_id(200);
        message->set_to_user_id(100);
        // Rises by one per message from 1000, so the third message has 1002 and a changed order
        // becomes visible.
        message->set_message_pts(pts++);
        message->set_message_type(item.type);
        message->set_message(item.bytes);
    }
    answer.set_current_time(1700000000);
    answer.set_total_count(50);
    answer.set_count(count);
    answer.set_index(2);
    return answer.SerializeAsString();
}

// The first echoed type alone chooses the list form. Every run also echoes 5001 in second place, a
// type that would lead to the replay path if it came first, and still expects a single list
// callback.
TEST_F(ImDispatchHistoryTest, PrivateHistoryIsOneListWhenTheFirstEchoedTypeIsZeroToSix)
{
    // Both ends of the range 0 to 6 and one value between them.
    for (const std::uint32_t first : {0u, 3u, 6u}) {
        SCOPED_TRACE(first);
        notify.clear();
        const std::string body =
            historyAnswer({first, 5001}, {{0, "one"}, {1, "two"}, {6, "three"}}, 3);
        ASSERT_EQ(answer(0x4232, body, 55), 1);
        ASSERT_EQ(notify.names(), std::vector<std::string>{"RecvMsg_GetHistoryMessageResponse"});
        const Call call = notify.last("RecvMsg_GetHistoryMessageResponse");
        EXPECT_EQ(call.seq, 55);
        const auto head = call.as<HistoryMessageResponse_t>();
        EXPECT_EQ(+head.from_user_id, 200u);
        EXPECT_EQ(+head.to_user_id, 100u);
        EXPECT_EQ(+head.current_time, 1700000000u);
        EXPECT_EQ(+head.total_count, 50u);
        EXPECT_EQ(+head.count, 3u);
        EXPECT_EQ(+head.index, 2u);
        const char* texts[] = {"one", "two", "three"};
        const std::uint32_t types[] = {0, 1, 6};
        for (std::size_t i = 0; i < 3; ++i) {
            // The elements start behind a head of 32 bytes. Each carries its own stored type, 0, 1
            // or 6, and not the echoed one.
            const auto element = elementAt<RecvMsgRequest_t>(call, 32, i);
            EXPECT_EQ(+element.from_user_id, 200u);
            EXPECT_EQ(+element.to_user_id, 100u);
            EXPECT_EQ(+element.message_pts, 1000u + i);
            EXPECT_EQ(+element.message_type, types[i]);
            EXPECT_STREQ(element.message, texts[i]);
            EXPECT_EQ(+element.message_len, std::strlen(texts[i]));
        }
    }
}

TEST_F(ImDispatchHistoryTest, ListCountIsTheAnswersCountButNeverMoreThanItCarries)
{
    const std::vector<Stored> four = {{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}};
    // Four messages are carried, so the expected count is the smaller of the announced number and
    // 4: 10 gives 4, and 2 gives 2. An announced 0 gives an empty list although messages are
    // present.
    for (const auto& [announced, walked] : {std::pair{10u, 4u}, {4u, 4u}, {2u, 2u}, {0u, 0u}}) {
        notify.clear();
        ASSERT_EQ(answer(0x4232, historyAnswer({0}, four, announced)), 1);
        EXPECT_EQ(
            +notify.last("RecvMsg_GetHistoryMessageResponse").as<HistoryMessageResponse_t>().count,
            walked)
            << announced;
    }
}

// Each stored message is judged by its own type. The entry of type 7 between the two notifications
// is skipped without ending the replay, and the callbacks come in stored order.
TEST_F(ImDispatchHistoryTest, StoredNotificationsAreReplayedByTheirOwnTypeAndOthersSkipped)
{
    const std::string body = historyAnswer({5001, 5002, 5003, 5004},
                                           {{5001, vectors::addFriendNotify()},
                                            {7, "not a notification"},
                                            {5004, vectors::joinGroupNotify()}},
                                           3);
    ASSERT_EQ(answer(0x4232, body), 1);
    EXPECT_EQ(notify.names(), (std::vector<std::string>{"RecvMsg_AddFriendNotify",
                                                        "RecvMsg_JoinGroupAuditNotify"}));
    // No acknowledgement, no trace, no sequence number.
    EXPECT_EQ(notify.count("OnLog"), 0);
    EXPECT_EQ(notify.last("RecvMsg_AddFriendNotify").seq, 0);
}

// Sends the same bytes once as a push and once inside a history answer, then compares the two
// records. Both paths therefore have to fill the block alike, and a change made to just one of
// them fails here.
TEST_F(ImDispatchHistoryTest, AReplayedNotificationCarriesTheBlockOfItsLivePush)
{
    struct Case
    {
        std::uint32_t storedType;
        std::uint16_t pushCommand;
        std::string bytes;
        const char* callback;
    };
    const Case cases[] = {
        {5001, 0x4142, vectors::addFriendNotify(), "RecvMsg_AddFriendNotify"},
        {5002, 0x414b, vectors::joinGroupVerifyRequest(), "RecvMsg_JoinGroupVerifyRequest"},
        {5003, 0x410f, vectors::addFriendVerifyRequest(), "RecvMsg_FriendVerificationRequest"},
        {5004, 0x414d, vectors::joinGroupNotify(), "RecvMsg_JoinGroupAuditNotify"},
    };
    StdoutCapture capture; // the live friend request is traced
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        notify.clear();
        ASSERT_EQ(push(c.pushCommand, c.bytes), 1);
        const std::string live = notify.last(c.callback).record;
        notify.clear();
        // Only 5001 is echoed, whatever type is stored, so the echo selects the replay path and
        // the stored type selects the callback. The announced count is left at 0 and the
        // notification is still expected: unlike the list, the replay is not limited by count.
        ASSERT_EQ(answer(0x4232, historyAnswer({5001}, {{c.storedType, c.bytes}})), 1);
        ASSERT_EQ(notify.names(), std::vector<std::string>{c.callback});
        EXPECT_EQ(notify.last(c.callback).record, live);
    }
    const std::string trace = capture.take();
    // The first and the last position are the same when the line does not occur a second time, so
    // a trace from the replay would make them differ.
    EXPECT_EQ(trace.find(" from_id21 friend_id:22 type:2\n"),
              trace.rfind(" from_id21 friend_id:22 type:2\n"))
        << "only the live push is traced";
}

// Stored notifications are serialised messages: a field of value 0 or a
// short length puts zero bytes inside them, and the longest ones pass the
// 8191 bytes a message text may hold in a block. They are parsed from their
// complete bytes.
TEST_F(ImDispatchHistoryTest, AStoredNotificationWithZeroBytesOrOfAnyLengthStillParses)
{
    tp::AddFriendNotify withZeros;
    withZeros.mutable_result()->set_code(0);
    withZeros.mutable_result()->set_msg("");
    withZeros.set_user_id(0);
    withZeros.set_friend_id(300);
    const std::string zeroBytes = withZeros.SerializeAsString();
    ASSERT_NE(zeroBytes.find('\0'), std::string::npos);
    // A text cut at its first zero would keep at most three bytes of this message, so the friend
    // id 300 checked below could not survive.
    ASSERT_LT(zeroBytes.find('\0'), 4u) << "a zero byte near the start";

    tp::AddFriendVerifyRequest longRequest;
    longRequest.set_user_id(1);
    longRequest.set_friend_id(2);
    longRequest.set_type(0);
    longRequest.set_verify_msg(std::string(9000, 'v'));
    const std::string longBytes = longRequest.SerializeAsString();
    // Makes sure the message really is longer than the text array of a block; otherwise the case
    // would not show that parsing uses the complete bytes.
    ASSERT_GT(longBytes.size(), 8191u);

    StdoutCapture capture;
    ASSERT_EQ(answer(0x4232, historyAnswer({5001}, {{5001, zeroBytes}, {5003, longBytes}})), 1);
    ASSERT_EQ(notify.names(), (std::vector<std::string>{"RecvMsg_AddFriendNotify",
                                                        "RecvMsg_FriendVerificationRequest"}));
    const auto added = notify.last("RecvMsg_AddFriendNotify").as<AddFriendNotify_t>();
    EXPECT_EQ(+added.user_id, 0u);
    EXPECT_EQ(+added.friend_id, 300u);
    EXPECT_EQ(+added.code, 0);
    const auto request =
        notify.last("RecvMsg_FriendVerificationRequest").as<FriendVerificationRequest_t>();
    EXPECT_EQ(+request.friend_id, 2u);
    // The message is parsed in full, and the usual cut happens afterwards when the block is
    // filled: 63 of the 9000 letters are kept.
    EXPECT_EQ(std::string(request.verify_msg), std::string(63, 'v'));
}

// A message cut to five bytes and an empty one are both skipped without a callback. They must not
// end the replay or change the result, so the valid notification behind them is still delivered
// and the answer returns 1.
TEST_F(ImDispatchHistoryTest, AStoredNotificationThatDoesNotParseIsPassedOver)
{
    const std::string cut = vectors::joinGroupVerifyRequest().substr(0, 5);
    ASSERT_EQ(answer(0x4232,
                     historyAnswer({5001},
                                   {{5002, cut}, {5002, ""}, {5001, vectors::addFriendNotify()}})),
              1);
    EXPECT_EQ(notify.names(), std::vector<std::string>{"RecvMsg_AddFriendNotify"});
}

TEST_F(ImDispatchHistoryTest, AnswersWithoutEchoedTypesOrWithForeignTypesDeliverNothing)
{
    // No echoed types: nothing at all (result 0).
    EXPECT_EQ(
        answer(0x4232, historyAnswer({}, {{0, "text"}, {5001, vectors::addFriendNotify()}}, 2)), 0);
    EXPECT_TRUE(notify.names().empty());
    // A first type of neither kind takes the replay path, where only the four
    // stored notification types are delivered.
    EXPECT_EQ(answer(0x4232, historyAnswer({7}, {{0, "text"}, {8, "x"}}, 2)), 1);
    // The result was 1 this time and 0 without echoed types, so a result of 1 does not mean that a
    // callback has run.
    EXPECT_TRUE(notify.names().empty());
}

TEST_F(ImDispatchHistoryTest, MessageCountsAddUpEveryTypeOfASender)
{
    lumo_mts::HistoryMessageCountInfoResponse counts;
    counts.set_to_user_id(1);
    counts.set_begin_time(1600000000);
    counts.set_time_length(3600);
    // The vector holds one count per message type, numbered from 0. An empty vector gives a sender
    // without any counts.
    auto addSender = [&counts](std::uint64_t sender, std::vector<std::uint32_t> perType) {
        auto* info = counts.add_message_count_infos();
        info->set_from_user_id(sender);
        std::uint32_t type = 0;
        for (const std::uint32_t count : perType) {
            auto* typeCount = info->add_countinfos();
            typeCount->set_message_type(type++);
            typeCount->set_count(count);
        }
    };
    addSender(10, {2, 5});
    addSender(11, {});
    addSender(12, {std::numeric_limits<std::uint32_t>::max(), 5}); // held, not wrapped
    ASSERT_EQ(answer(0x4231, counts.SerializeAsString(), 9), 1);
    const Call call = notify.last("RecvMsg_GetHistoryMessageCountResponse");
    EXPECT_EQ(call.seq, 9);
    const auto head = call.as<GetHistoryMessageCountResponse_t>();
    EXPECT_EQ(+head.to_user_id, 1u);
    EXPECT_EQ(+head.begin_time, 1600000000u);
    EXPECT_EQ(+head.time_length, 3600u);
    EXPECT_EQ(+head.user_count, 3u);
    // Sender 10 has 2 + 5 = 7, and sender 11 stays in the list with 0. For sender 12 the sum
    // 4294967295 + 5 would wrap to 4 in 32 bits, so it has to stop at the maximum.
    const std::pair<std::uint64_t, std::uint32_t> expected[] = {
        {10, 7}, {11, 0}, {12, std::numeric_limits<std::uint32_t>::max()}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto item = elementAt<HistoryCountItem_t>(call, 20, i);
        EXPECT_EQ(+item.from_user_id, expected[i].first);
        EXPECT_EQ(+item.count, expected[i].second);
    }
}

TEST_F(ImDispatchHistoryTest, GroupHistoryCarriesTheGroupAndEachMessage)
{
    lumo_mts::HistoryGroupMessageResponse history;
    history.mutable_group_id()->set_number(0xFFFFFFFFFFFFFFFFull);
    history.mutable_group_id()->set_type(lumo_im_group::FREE_GROUP_TYPE);
    history.set_current_time(5);
    history.set_total_count(6);
    history.set_count(7); // more than it carries
    history.set_index(8);
    for (const std::string& text : {std::string("first"), std::string(9000, 'z')}) {
        lumo_mts::DownlinkGroupMessageRequest* message = history.add_messages();
        // Parsing replaces the contents of the new, empty element, so the history carries exactly
        // the message that the shared vector describes. The 9000-byte text makes the second
        // element exceed its array.
        ASSERT_TRUE(message->ParseFromString(vectors::groupMessage(1, text)));
    }
    ASSERT_EQ(answer(0x4227, history.SerializeAsString(), 14), 1);
    const Call call = notify.last("RecvMsg_GetHistoryGroupMessageResponse");
    EXPECT_EQ(call.seq, 14);
    const auto head = call.as<HistoryGroupMessageResponse_t>();
    EXPECT_EQ(+head.group_id, 0xFFFFFFFFFFFFFFFFull);
    // The group type is passed on as the number behind the enum constant set above, which needs 31
    // bits and would not fit a narrower field.
    EXPECT_EQ(+head.group_type, 2147483647u);
    EXPECT_EQ(+head.current_time, 5u);
    EXPECT_EQ(+head.total_count, 6u);
    EXPECT_EQ(+head.count, 2u);
    EXPECT_EQ(+head.index, 8u);
    const auto first = elementAt<RecvGroupMsgRequest_t>(call, 28, 0);
    // The element keeps the group id of its own message, 5001, and does not take over the id in
    // the head.
    EXPECT_EQ(+first.group_id, 5001u);
    EXPECT_EQ(+first.from_user_id, 4001u);
    EXPECT_EQ(+first.group_type, 1u);
    EXPECT_EQ(+first.message_pts, 1700000000u);
    EXPECT_EQ(+first.message_type, 1u);
    EXPECT_STREQ(first.message, "first");
    const auto second = elementAt<RecvGroupMsgRequest_t>(call, 28, 1);
    // The length is cut together with the text, from 9000 to 8191, so it never points past what
    // the block holds.
    EXPECT_EQ(+second.message_len, 8191u);
    EXPECT_EQ(std::string(second.message), std::string(8191, 'z'));
}

} // namespace
} // namespace kora::test
