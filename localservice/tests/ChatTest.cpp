// A room's public chat and private messages between logged-in users.

#include "ServiceHarness.h"

#include <gtest/gtest.h>

namespace kora::localservice::test {
namespace {

// Builds a chat line for a room: the group type marks the number as a room's, and message type 0
// is a plain chat line. The sender is whatever user the caller names, not necessarily the one
// whose connection carries the request, and some tests below rely on that.
lumo_mts::UplinkGroupMessageRequest roomLine(const TestUser& from, const std::string& text,
                                             std::uint64_t room = kRoom,
                                             std::uint32_t messageType = 0)
{
    lumo_mts::UplinkGroupMessageRequest request;
    request.set_from_user_id(from.id);
    request.mutable_group_id()->set_number(room);
    request.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    request.set_message(text);
    request.set_message_type(messageType);
    request.set_message_priority(0);
    return request;
}

// GoogleTest builds a new fixture for each test, so each one starts its own service and a typing
// ban or limit set in one test does not carry over into the next.
class ChatTest : public ::testing::Test
{
protected:
    std::unique_ptr<LocalService> service = startService();
};

TEST_F(ChatTest, ARoomLineReachesTheOthersInTheRoomButNotTheSender)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    TestUser erin = loginUser(*service, "erin", "erin-pw");
    ASSERT_EQ(enterRoom(erin, 1002).header.status, kStatusOk);

    // Quotes, braces, Chinese characters and an emoticon code in one text: Bob must receive it
    // unchanged, font header included.
    const std::string text = R"({"font":"宋体"}大家好[em_1])";
    const Frame answer = call(*alice.mts, Cmd::UplinkGroupMessage, roomLine(alice, text));
    EXPECT_EQ(answer.header.status, kStatusOk);
    // The sender learns the outcome from the status alone; the answer has no body.
    EXPECT_EQ(answer.header.bodyLength, 0u);

    const auto lines = waitForGroupMessages(*bob.mts, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from_user_id(), alice.id);
    EXPECT_EQ(lines[0].group_id().number(), kRoom);
    EXPECT_EQ(lines[0].group_id().type(), lumo_im_group::COMPERE_GROUP_TYPE);
    EXPECT_EQ(lines[0].message(), text);
    EXPECT_GT(lines[0].message_pts(), 0u);

    // Alice's only chat line is Bob's (her own was not echoed); Erin, in
    // another room, gets none.
    ASSERT_EQ(call(*bob.mts, Cmd::UplinkGroupMessage, roomLine(bob, "hi")).header.status,
              kStatusOk);
    const auto aliceLines = waitForGroupMessages(*alice.mts, 0);
    ASSERT_EQ(aliceLines.size(), 1u);
    EXPECT_EQ(aliceLines[0].message(), "hi");
    // A keep-alive answer is queued behind anything Alice's line sent Erin.
    ASSERT_TRUE(erin.mts->waitForAnswer(erin.mts->request(Cmd::MtsKeepAlive)));
    // Erin may have been pushed messages of other types, so the check is for chat lines (type 0)
    // and not for an empty list.
    for (const auto& message : groupMessages(*erin.mts)) {
        EXPECT_NE(message.message_type(), 0u);
    }
}

// The seed leaves room 1001's typing open to everyone: a visitor (a user
// without a manage level there, as Bob is) writes, until a manager forbids
// visitors to type; a manager still may then.
TEST_F(ChatTest, TheSeedsRoomLetsVisitorsWriteUntilAManagerForbidsIt)
{
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    TestUser erin = loginUser(*service, "erin", "erin-pw");
    ASSERT_EQ(enterRoom(erin, kRoom).header.status, kStatusOk);

    // The room's typing mode is read first, so that Bob's accepted line is known to come from an
    // open room: 0 stands for no limit here, and the same field is set to 2 further down.
    roomserver::cmd_req query;
    query.set__uid(bob.id);
    query.set__channel_id(kRoom);
    EXPECT_EQ(parse<roomserver::channel_typewriting_info>(call(*bob.access, 0x3054, query))._type(),
              0u)
        << "the seed sets no typing limit";
    ASSERT_EQ(call(*bob.mts, Cmd::UplinkGroupMessage, roomLine(bob, "visitor line")).header.status,
              kStatusOk);
    auto lines = waitForGroupMessages(*erin.mts, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message(), "visitor line");

    roomserver::channel_typewriting ask;
    ask.set__uid(erin.id);
    ask.set__channelid(kRoom);
    ask.set__operator_opt(2); // visitors may not type
    // The call waits for its answer, so the limit is in force before Bob tries again.
    ASSERT_EQ(call(*erin.access, 0x3055, ask).header.status, kStatusOk);
    EXPECT_EQ(call(*bob.mts, Cmd::UplinkGroupMessage, roomLine(bob, "refused")).header.status, 425);
    ASSERT_EQ(call(*erin.mts, Cmd::UplinkGroupMessage, roomLine(erin, "manager line")).header.status,
              kStatusOk);
    lines = waitForGroupMessages(*bob.mts, 0);
    // One line is all Bob has: neither his accepted line nor his refused one came back to him.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message(), "manager line");
}

// A refused room line says why, with one status per reason, so that its
// sender is told the reason that applies and no other.
TEST_F(ChatTest, ARefusedRoomLineNamesTheOneReasonThatApplies)
{
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    TestUser erin = loginUser(*service, "erin", "erin-pw");
    ASSERT_EQ(enterRoom(erin, kRoom).header.status, kStatusOk);
    // Sends a fresh line from Bob at each call and gives back its status, so the same attempt can
    // be repeated after each change of the rules.
    const auto bobsLine = [&] {
        return call(*bob.mts, Cmd::UplinkGroupMessage, roomLine(bob, "line")).header.status;
    };
    // Operation 1 bars Bob from typing and 0 lifts the ban. The uid names the user it applies to
    // and the operator uid the manager who acts, unlike in writeLimit, where the uid is the
    // manager's own.
    const auto typingBan = [&](std::uint64_t operation) {
        roomserver::channel_limit_user ban;
        ban.set__uid(bob.id);
        ban.set__channelid(kRoom);
        ban.set__operator_type(2); // typing
        ban.set__operator_opt(operation);
        ban.set__operator_uid(erin.id);
        return call(*erin.access, 0x3053, ban).header.status;
    };
    // Sets the limit for the whole room: 0 lets everyone write, 1 managers only, 2 all but
    // visitors.
    const auto writeLimit = [&](std::uint64_t mode) {
        roomserver::channel_typewriting limit;
        limit.set__uid(erin.id);
        limit.set__channelid(kRoom);
        limit.set__operator_opt(mode);
        return call(*erin.access, 0x3055, limit).header.status;
    };

    // One restriction applies at a time. The ban is lifted, and a line accepted, before the room's
    // limit is set; otherwise two reasons would hold at once and the status would not show which
    // was tested. Mode 2 then replaces mode 1 directly, and Bob's status moves from 424 to 425.
    ASSERT_EQ(typingBan(1), kStatusOk);
    EXPECT_EQ(bobsLine(), 423) << "barred from typing by a manager";
    ASSERT_EQ(typingBan(0), kStatusOk);
    EXPECT_EQ(bobsLine(), kStatusOk);
    ASSERT_EQ(writeLimit(1), kStatusOk);
    EXPECT_EQ(bobsLine(), 424) << "only the room's managers may type";
    ASSERT_EQ(writeLimit(2), kStatusOk);
    EXPECT_EQ(bobsLine(), 425) << "the room's visitors may not type";
    ASSERT_EQ(writeLimit(0), kStatusOk);
    EXPECT_EQ(bobsLine(), kStatusOk);
}

// One line that the service must refuse: where it goes, its message type, how many bytes it has
// and the status expected. The name also becomes the last part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct ChatRefusal
{
    const char* name;
    std::uint64_t room;
    std::uint32_t messageType;
    std::size_t length;
    std::uint16_t status;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ChatRefusal& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the parameter interface alone, since ChatTest already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class ChatRefusals : public ChatTest, public ::testing::WithParamInterface<ChatRefusal>
{
};

TEST_P(ChatRefusals, AreAnsweredAndDeliverNothing)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    const ChatRefusal& c = GetParam();
    // The text is plain ASCII, so its length in characters is also its length in bytes.
    const Frame answer = call(*bob.mts, Cmd::UplinkGroupMessage,
                              roomLine(bob, std::string(c.length, 'x'), c.room, c.messageType));
    EXPECT_EQ(answer.header.status, c.status);
    // A line that is let through afterwards is the first thing Alice gets.
    ASSERT_EQ(call(*bob.mts, Cmd::UplinkGroupMessage, roomLine(bob, "ok")).header.status,
              kStatusOk);
    const auto lines = waitForGroupMessages(*alice.mts, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message(), "ok");
    // The wait above picks out chat lines, so a forged notice that got through, say one of type
    // 2008, would not show up there. It is looked for among all the messages Alice received. A
    // refused line of type 0 is covered by the count of one.
    if (c.messageType != 0) {
        for (const auto& message : groupMessages(*alice.mts)) {
            EXPECT_NE(message.message_type(), c.messageType);
        }
    }
}

// Each case breaks one rule and keeps the others. The forged types go to the entered room with a
// four-byte text, and the long line is an ordinary chat line in that same room, so its 413 can
// come from nothing but its length.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatRefusals,
    ::testing::Values(ChatRefusal{"RoomNotEntered", 1002, 0, 4, 403},
                      ChatRefusal{"ForgedGiftNotice", kRoom, 2008, 4, 403},
                      ChatRefusal{"ForgedGroupNotice", kRoom, 1005, 4, 403},
                      ChatRefusal{"ForgedMemberState", kRoom, 3001, 4, 403},
                      ChatRefusal{"TooLong", kRoom, 0, 8193, 413}),
    [](const ::testing::TestParamInfo<ChatRefusal>& info) { return info.param.name; });

// Neither user enters a room: a private message needs no shared room, just both logins.
TEST_F(ChatTest, APrivateMessageIsRelayedToItsReceiver)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    lumo_mts::UplinkMessageRequest request;
    request.set_from_user_id(alice.id);
    request.set_to_user_id(bob.id);
    request.set_is_online(1);
    request.set_message("悄悄话");
    request.set_message_type(1);
    EXPECT_EQ(call(*alice.mts, Cmd::UplinkMessage, request).header.status, kStatusOk);

    const auto pushed = bob.mts->waitFor(
        [](const Frame& frame) { return frame.header.commandId == Cmd::DownlinkMessage; });
    ASSERT_TRUE(pushed);
    // The kind tells a message the service sends by itself from the answer to a request of Bob's.
    EXPECT_EQ(pushed->header.kind, FrameKind::Push);
    const auto message = parse<lumo_mts::DownlinkMessageRequest>(*pushed);
    EXPECT_EQ(message.from_user_id(), alice.id);
    EXPECT_EQ(message.to_user_id(), bob.id);
    EXPECT_EQ(message.message(), "悄悄话");
    EXPECT_EQ(message.message_type(), 1u);

    // In someone else's name: refused.
    request.set_from_user_id(bob.id);
    // The connection is still Alice's and the sender id is the one field changed, so the service
    // must compare that id with the user logged in on the connection.
    EXPECT_EQ(call(*alice.mts, Cmd::UplinkMessage, request).header.status, 403);
}

// The added list entry belongs to the request, which frees it; the pointer is just for filling it
// in.
lumo_mts::RegisterInterestGroupIdRequest interest(const TestUser& user, std::uint64_t group)
{
    lumo_mts::RegisterInterestGroupIdRequest request;
    request.set_user_id(user.id);
    lumo_im_group::GroupId* id = request.add_groupid_list();
    id->set_number(group);
    id->set_type(lumo_im_group::GENERIC_GROUP_TYPE);
    return request;
}

// Uses the same command as a room line. The group type tells them apart: here the sender must be a
// member of the group, while a room line needs the room to have been entered.
lumo_mts::UplinkGroupMessageRequest groupLine(const TestUser& from, std::uint64_t group,
                                              const std::string& text)
{
    lumo_mts::UplinkGroupMessageRequest request;
    request.set_from_user_id(from.id);
    request.mutable_group_id()->set_number(group);
    request.mutable_group_id()->set_type(lumo_im_group::GENERIC_GROUP_TYPE);
    request.set_message(text);
    request.set_message_type(0);
    return request;
}

// Group 90002 of the seed: Erin owns it, Alice is a member, Bob is not.
TEST_F(ChatTest, AGroupMessageReachesTheGroupsMembersOnly)
{
    constexpr std::uint64_t kGroup = 90002;
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    TestUser erin = loginUser(*service, "erin", "erin-pw");
    // Registering interest does not make Bob a member.
    ASSERT_EQ(call(*bob.mts, Cmd::RegisterInterest, interest(bob, kGroup)).header.status,
              kStatusOk);

    ASSERT_EQ(call(*alice.mts, Cmd::UplinkGroupMessage, groupLine(alice, kGroup, "to the group"))
                  .header.status,
              kStatusOk);
    // Erin has entered no room and registered no interest here; being a member is enough to
    // receive the line.
    const auto lines = waitForGroupMessages(*erin.mts, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].group_id().number(), kGroup);
    EXPECT_EQ(lines[0].group_id().type(), lumo_im_group::GENERIC_GROUP_TYPE);
    EXPECT_EQ(lines[0].message(), "to the group");

    // A non-member may neither write to the group nor read its history.
    EXPECT_EQ(call(*bob.mts, Cmd::UplinkGroupMessage, groupLine(bob, kGroup, "let me in"))
                  .header.status,
              403);
    lumo_mts::HistoryGroupMessageRequest history;
    history.mutable_group_id()->set_number(kGroup);
    history.mutable_group_id()->set_type(lumo_im_group::GENERIC_GROUP_TYPE);
    history.set_begin_time(0);
    history.set_time_length(0);
    history.set_message_count(10);
    // Bob's registered interest does not open the history to him either.
    EXPECT_EQ(call(*bob.mts, 0x4227, history).header.status, 403);
    // Nor may anyone start a history for a group that does not exist.
    EXPECT_EQ(call(*alice.mts, Cmd::UplinkGroupMessage, groupLine(alice, 77, "nobody"))
                  .header.status,
              403);
    for (TestUser* other : {&alice, &bob, &erin}) {
        // A keep-alive answer is queued behind anything the lines sent them.
        ASSERT_TRUE(other->mts->waitForAnswer(other->mts->request(Cmd::MtsKeepAlive)));
    }
    // These reads do not wait, so an empty list proves something only after the keep-alive answers
    // above. With no room entered, the lists must be empty of all types, not just of chat lines.
    // For Alice this also shows that her own line was not echoed.
    EXPECT_TRUE(groupMessages(*bob.mts).empty());
    EXPECT_TRUE(groupMessages(*alice.mts).empty());
}

TEST_F(ChatTest, MessagesNeedAMessageTransferLogin)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    // Connects to the message port without logging in, while Alice is logged in on a connection of
    // her own. Naming her as the sender must not lend this connection her login.
    FrameClient stranger(service->mtsPort());
    lumo_mts::UplinkMessageRequest request;
    request.set_from_user_id(alice.id);
    request.set_to_user_id(10002);
    request.set_is_online(1);
    request.set_message("x");
    EXPECT_EQ(call(stranger, Cmd::UplinkMessage, request).header.status, 401);
    // Alice has not entered the room, which alone would give 403. The 401 shows that the missing
    // login is answered first.
    EXPECT_EQ(call(stranger, Cmd::UplinkGroupMessage, roomLine(alice, "x")).header.status, 401);
}

} // namespace
} // namespace kora::localservice::test
