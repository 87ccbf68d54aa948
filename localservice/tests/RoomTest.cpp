// Entering and leaving rooms, the audience, the black list and the room
// notices that reach the other users.

#include "ServiceHarness.h"

#include "util/WireText.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>
#include <gtest/gtest.h>

#include <functional>

namespace kora::localservice::test {
namespace {

class RoomTest : public ::testing::Test
{
protected:
    // Built anew for every test, so rooms start empty and notice counts start from zero; the exact
    // sizes expected below rely on that.
    std::unique_ptr<LocalService> service = startService();

    // Reads one part of the audience of kRoom, whichever room the user is in. The index counts
    // parts, not users. The answer's status is not checked, so a caller that cares about it has to
    // look at the frame itself.
    roomserver::online_user_info onlineUsers(TestUser& user, std::uint64_t index = 0,
                                             std::uint64_t partSize = 50)
    {
        roomserver::cmd_req request;
        request.set__uid(user.id);
        request.set__channel_id(kRoom);
        request.set__index(index);
        request.set__singlepack_count(partSize);
        return parse<roomserver::online_user_info>(call(*user.access, Cmd::OnlineUsers, request));
    }
};

TEST_F(RoomTest, EnteringIsAnsweredWithTheRoomAndUser)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    const Frame answer = enterRoom(alice, kRoom);
    EXPECT_EQ(answer.header.status, kStatusOk);
    const auto reply = parse<roomserver::enter_info_resp>(answer);
    EXPECT_EQ(reply._uid(), alice.id);
    EXPECT_EQ(reply._channel_id(), kRoom);
    // The body's own error field is 0 on success, not 200; a refusal repeats the header's status
    // there, as RoomEntryRefusal checks.
    EXPECT_EQ(reply._errno(), 0u);
    EXPECT_GT(reply._sys_timer(), 0u);
}

TEST_F(RoomTest, ATrumpetIsHeardInAnotherRoomWithItsNameAndTextInGbk)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    // A different room from alice's on purpose: an ordinary room notice would not show that a
    // trumpet crosses rooms.
    ASSERT_EQ(enterRoom(bob, 1002).header.status, kStatusOk);
    TerminalProtocol::UpdateUserNickNameRequest rename;
    rename.set_user_id(alice.id);
    // Sent as UTF-8 through another protocol family, without conversion. The shout's text, by
    // contrast, is already GBK when it is sent.
    rename.set_nick_name("爱丽丝");
    ASSERT_EQ(call(*alice.access, 0x4119, rename).header.status, kStatusOk);
    roomserver::shout_trumpet shout;
    shout.set__uid(alice.id);
    shout.set__channel_id(kRoom);
    shout.set__msg(toWireGbk("大家好"));
    ASSERT_EQ(call(*alice.access, 0x3051, shout).header.status, kStatusOk);
    const auto heard = waitForGroupMessages(*bob.mts, 2028);
    ASSERT_EQ(heard.size(), 1u);
    // Group messages carry only a body, so an empty header is put around it to reuse parse.
    const auto notice = parse<roomserver::shout_trumpet>(Frame{{}, heard[0].message()});
    EXPECT_EQ(notice._msg(), toWireGbk("大家好"));
    // The name went in as UTF-8 and comes out as GBK, so the service converts it; the text above
    // comes back byte for byte as sent. Converting both would garble the text.
    EXPECT_EQ(notice._calias(), toWireGbk("爱丽丝"));
}

// A request's fields the service does not know stay with the request: the
// notices made from it carry what the service understood, so that one
// frame cannot be multiplied, a megabyte at a time, to every user.
TEST_F(RoomTest, FieldsTheServiceDoesNotKnowAreNotHandedOnInItsNotices)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    roomserver::shout_trumpet shout;
    shout.set__uid(alice.id);
    shout.set__channel_id(kRoom);
    shout.set__msg(toWireGbk("大家好"));
    std::string body = shout.SerializeAsString();
    // Field 1000, length-delimited, one megabyte.
    const std::string unknown(1 << 20, 'x');
    // Appends to the string, so the extra field follows the serialized shout and the two together
    // form one valid message.
    google::protobuf::io::StringOutputStream out(&body);
    {
        // Scoped because CodedOutputStream writes into a buffer it has borrowed from the string
        // and gives back the unused end in its destructor. Reading body before that could show
        // extra bytes after the field.
        google::protobuf::io::CodedOutputStream coded(&out);
        // A tag is the field number shifted left by three, plus the wire type: 1000 * 8 + 2 =
        // 8002. The length follows as a varint, then the raw bytes.
        coded.WriteTag(google::protobuf::internal::WireFormatLite::MakeTag(
            1000, google::protobuf::internal::WireFormatLite::WIRETYPE_LENGTH_DELIMITED));
        coded.WriteVarint32(static_cast<std::uint32_t>(unknown.size()));
        coded.WriteRaw(unknown.data(), static_cast<int>(unknown.size()));
    }
    // Sent as a string because the generated message type has no setter for such a field. The
    // request is expected to succeed: the unknown field is dropped, not refused.
    ASSERT_EQ(call(*alice.access, 0x3051, body).header.status, kStatusOk);
    const auto heard = waitForGroupMessages(*bob.mts, 2028);
    ASSERT_EQ(heard.size(), 1u);
    // A loose bound: the known fields take well under 1024 bytes, while a copied field would add
    // 1,048,576.
    EXPECT_LT(heard[0].message().size(), 1024u);
    const auto notice = parse<roomserver::shout_trumpet>(Frame{{}, heard[0].message()});
    EXPECT_EQ(notice._msg(), toWireGbk("大家好"));
    // Checks the parsed notice as well, which would catch even a small unknown field that slips
    // under the size bound.
    EXPECT_TRUE(notice.GetReflection()->GetUnknownFields(notice).empty());
}

TEST_F(RoomTest, TwoUsersInOneRoomSeeEachOther)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    // Alice enters first, so she is there to hear bob come in; in the opposite order the notice
    // would go to him.
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);

    // Alice is told that Bob came in, inside the room's group.
    const auto entries = waitForGroupMessages(*alice.mts, 2000);
    // Exactly one, although two users entered: alice's own entry is not reported to her.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].group_id().number(), kRoom);
    EXPECT_EQ(entries[0].group_id().type(), lumo_im_group::COMPERE_GROUP_TYPE);
    EXPECT_EQ(entries[0].from_user_id(), bob.id);
    roomserver::user_info bobInfo;
    ASSERT_TRUE(bobInfo.ParseFromString(entries[0].message()));
    EXPECT_EQ(bobInfo._uid(), bob.id);
    EXPECT_EQ(bobInfo._calias(), "Bob");
    EXPECT_EQ(bobInfo._channel_id(), kRoom);
    EXPECT_EQ(bobInfo._gender(), roomserver::man_type);

    // Bob finds Alice in the audience, and both in the count.
    const auto audience = onlineUsers(bob);
    ASSERT_EQ(audience._online_user_info_size(), 2);
    // The audience is expected in the order of entry, alice before bob.
    EXPECT_EQ(audience._online_user_info(0)._uid(), alice.id);
    EXPECT_EQ(audience._online_user_info(1)._uid(), bob.id);
    EXPECT_EQ(audience._online_count(), 2u);
    // Two count notices are awaited, because a user does get the count after their own entry: one
    // when alice came in and one when bob did. The last of them must say 2.
    const auto counts = waitForGroupMessages(*alice.mts, 2001, 2);
    ASSERT_EQ(counts.size(), 2u);
    roomserver::online_user_count count;
    ASSERT_TRUE(count.ParseFromString(counts.back().message()));
    EXPECT_EQ(count._user_count(), 2u);

    // Nobody is told of their own entry: Bob's count notice is queued after
    // any entry notice he could have been sent.
    ASSERT_EQ(waitForGroupMessages(*bob.mts, 2001).size(), 1u);
    for (const auto& message : groupMessages(*bob.mts)) {
        EXPECT_NE(message.message_type(), 2000u);
    }
}

TEST_F(RoomTest, LeavingIsToldToTheOthers)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);

    roomserver::user_close close;
    // For a user leaving by choice, the operator and the "by operator" are the same person; when
    // someone is put out, the two differ.
    close.set__operator_uid(bob.id);
    close.set__channel_id(kRoom);
    close.set__by_operator_uid(bob.id);
    close.set__close_type_(roomserver::close_default);
    const Frame answer = call(*bob.access, Cmd::ExitChannel, close);
    EXPECT_EQ(answer.header.status, kStatusOk);
    EXPECT_EQ(parse<roomserver::user_close_resp>(answer)._operator_uid(), bob.id);

    const auto exits = waitForGroupMessages(*alice.mts, 2009);
    ASSERT_EQ(exits.size(), 1u);
    roomserver::user_close notice;
    ASSERT_TRUE(notice.ParseFromString(exits[0].message()));
    EXPECT_EQ(notice._operator_uid(), bob.id);
    // The request carried no name, so the service adds it from what it knows of the user.
    EXPECT_EQ(notice._operator_nick_name(), "Bob");
    EXPECT_EQ(notice._channel_id(), kRoom);
    // Asked after the notice has arrived, so bob's departure has already been carried out when the
    // count is read.
    EXPECT_EQ(onlineUsers(alice)._online_count(), 1u);
    // Leaving a room one is not in is refused.
    EXPECT_EQ(call(*bob.access, Cmd::ExitChannel, close).header.status, 404);
}

// A user put out of the room by a manager is named where the clients read
// who left (the "by operator"); the manager is the operator. Named the other
// way round, every client took the manager off its list.
TEST_F(RoomTest, AUserPutOutIsNamedAsTheOneWhoLeft)
{
    struct Way
    {
        const char* name;
        std::uint16_t command;
        // Takes the manager and the user in a fixed order, so each way can place them in its own
        // message's fields.
        std::function<std::string(std::uint64_t manager, std::uint64_t user)> request;
    };
    // The two requests name the parties differently: in the kick _uid is the user put out, in the
    // black list entry it is the manager. The resulting notice must be the same for both.
    const Way ways[] = {
        {"kicked", 0x3040,
         [](std::uint64_t manager, std::uint64_t user) {
             roomserver::kick_channel_user kick;
             kick.set__uid(user);
             kick.set__operator_uid(manager);
             kick.set__channel_id(kRoom);
             kick.set__duration(60);
             kick.set__reason("刷屏");
             return kick.SerializeAsString();
         }},
        {"black-listed", 0x3004,
         [](std::uint64_t manager, std::uint64_t user) {
             roomserver::hacker_user entry;
             entry.set__uid(manager);
             entry.set__channel_id(kRoom);
             entry.set__hacker_u(user);
             entry.set__set_opt(1);
             entry.set__why("恶意刷屏");
             return entry.SerializeAsString();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A fresh service for each way; otherwise bob's removal in the first pass, with its 60 as
        // duration, could keep him from entering in the second.
        service = startService();
        TestUser carol = loginUser(*service, "carol", "carol-pw");
        ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);
        TestUser alice = loginUser(*service, "alice", "alice-pw");
        ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
        TestUser bob = loginUser(*service, "bob", "bob-pw");
        ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);

        EXPECT_EQ(call(*carol.access, way.command, way.request(carol.id, bob.id)).header.status,
                  kStatusOk);
        // Both the manager who acted and a bystander are asked, since each client updates its list
        // from this notice.
        for (TestUser* hearer : {&carol, &alice}) {
            const auto exits = waitForGroupMessages(*hearer->mts, 2009);
            ASSERT_EQ(exits.size(), 1u);
            roomserver::user_close notice;
            ASSERT_TRUE(notice.ParseFromString(exits[0].message()));
            EXPECT_EQ(notice._by_operator_uid(), bob.id);
            EXPECT_EQ(notice._by_operator_nick_name(), "Bob");
            EXPECT_EQ(notice._operator_uid(), carol.id);
            EXPECT_EQ(notice._operator_nick_name(), "主播Carol");
            // The close type marks a removal by someone else, as distinct from the close_default
            // sent by a user who leaves by choice.
            EXPECT_EQ(notice._close_type_(), roomserver::close_other_kick);
        }
    }
}

TEST_F(RoomTest, ALostConnectionLeavesTheRoom)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    // No exit request is sent; the service has to notice the closed connection and tell the room
    // by itself. Alice's wait covers the time this takes.
    bob.access->close();
    const auto exits = waitForGroupMessages(*alice.mts, 2009);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].from_user_id(), bob.id);
}

TEST_F(RoomTest, EnteringAnotherRoomLeavesTheFirst)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    // Again no exit request: entering 1002 has to end bob's stay in the first room, because a user
    // is in one room at a time.
    ASSERT_EQ(enterRoom(bob, 1002).header.status, kStatusOk);
    EXPECT_EQ(waitForGroupMessages(*alice.mts, 2009).size(), 1u);
    // Only alice remains; a count of 2 would mean bob was added to the new room without being
    // taken off the old one.
    EXPECT_EQ(onlineUsers(alice)._online_count(), 1u);
}

struct EntryRefusal
{
    const char* name;
    const char* login;
    const char* password;
    std::uint64_t uid;     // 0: the user's own id
    std::uint64_t room;
    // Expected both in the frame's header and in the body's error field.
    std::uint16_t status;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter;
// without it a failure would show the struct as raw bytes.
void PrintTo(const EntryRefusal& c, std::ostream* os)
{
    *os << c.name;
}

// Deriving from RoomTest brings along the service and onlineUsers, and the second base adds
// GetParam.
class RoomEntryRefusal : public RoomTest, public ::testing::WithParamInterface<EntryRefusal>
{
};

TEST_P(RoomEntryRefusal, AnswersWithTheRefusingStatus)
{
    TestUser user = loginUser(*service, GetParam().login, GetParam().password);
    roomserver::enter_info request;
    // The login and the claimed uid are separate, so a case can ask in another user's name: alice
    // sends 10002 and is answered 403, while 0 stands for her real id.
    request.set__uid(GetParam().uid ? GetParam().uid : user.id);
    request.set__channel_id(GetParam().room);
    request.set__cmd(roomserver::platform_pc);
    request.set__lumoid(0);
    const Frame answer = call(*user.access, Cmd::EnterChannel, request);
    EXPECT_EQ(answer.header.status, GetParam().status);
    // A refusal still has a readable body of the usual reply type, not an empty one.
    EXPECT_EQ(parse<roomserver::enter_info_resp>(answer)._errno(), GetParam().status);
    // The refused user must not have been added on the way. The count is that of kRoom even for
    // the case that tried room 4242, and asking for it does not require being inside.
    EXPECT_EQ(onlineUsers(user)._online_count(), 0u);
}

// Three different refusals with three statuses: a listed user gets 451, a room that does not exist
// 404, and a uid that is not the sender's 403.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomEntryRefusal,
    ::testing::Values(EntryRefusal{"BlackListed", "dave", "dave-pw", 0, kRoom, 451},
                      EntryRefusal{"UnknownRoom", "alice", "alice-pw", 0, 4242, 404},
                      EntryRefusal{"SomeoneElse", "alice", "alice-pw", 10002, kRoom, 403}),
    [](const ::testing::TestParamInfo<EntryRefusal>& info) { return info.param.name; });

TEST_F(RoomTest, BlackListComesInParts)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    roomserver::cmd_req request;
    request.set__uid(alice.id);
    request.set__channel_id(kRoom);
    request.set__index(0);
    // The part size is far larger than the list, so the first part holds everything and the second
    // starts at entry 200, past the end. That must give an empty list, not an error.
    request.set__singlepack_count(200);
    const auto first =
        parse<roomserver::hacker_user_list>(call(*alice.access, Cmd::ChannelBlackList, request));
    EXPECT_EQ(first._channel_id(), kRoom);
    ASSERT_EQ(first._hacker_u_size(), 1);
    EXPECT_EQ(first._hacker_u(0)._hacker_u(), 10004u);
    EXPECT_EQ(first._hacker_u(0)._channel_id(), kRoom);
    EXPECT_EQ(first._hacker_u(0)._why(), "刷屏");

    request.set__index(1);
    const auto second =
        parse<roomserver::hacker_user_list>(call(*alice.access, Cmd::ChannelBlackList, request));
    EXPECT_EQ(second._hacker_u_size(), 0);
    // Multiplied by 200 this does not fit in 64 bits: the product wraps to 2^64 - 200, and adding
    // another 200 wraps to 0. Bounds computed that way without care could point outside the list;
    // the answer has to be empty instead.
    request.set__index(~std::uint64_t{0}); // a part number far out of range
    EXPECT_EQ(parse<roomserver::hacker_user_list>(
                  call(*alice.access, Cmd::ChannelBlackList, request))
                  ._hacker_u_size(),
              0);
}

TEST_F(RoomTest, OwnProfileCarriesTheRoomsManageLevelAndDecoration)
{
    TestUser erin = loginUser(*service, "erin", "erin-pw");
    roomserver::cmd_req request;
    request.set__uid(erin.id);
    // Erin has not entered the room. The level reported is the one she holds in the room named by
    // the request, so leaving this field out would ask a different question.
    request.set__channel_id(kRoom);
    const auto profile =
        parse<roomserver::user_info>(call(*erin.access, Cmd::ShowUserInfo, request));
    EXPECT_EQ(profile._uid(), erin.id);
    EXPECT_EQ(profile._channel_manage_level(), roomserver::manage_level_ma);
    // The decoration is JSON text inside a string field, with its numbers as strings, and is
    // compared character for character; a change of key order or spacing fails here.
    EXPECT_EQ(profile._rear_light_icon(), R"({"anchortype":"1","noblelevel":"0"})");
    EXPECT_EQ(profile._lumoid(), 880005u);
}

TEST_F(RoomTest, VisitRecordsListTheRoomsEnteredLatestFirst)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, 1002).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    // Three entries into two rooms: 1002, 1001, 1002. The second visit to 1002 must not add a
    // record but move the room to the front, giving 1002, 1001.
    ASSERT_EQ(enterRoom(alice, 1002).header.status, kStatusOk);
    roomserver::cmd_req request;
    request.set__uid(alice.id);
    const auto records = parse<roomserver::user_visit_record_list>(
        call(*alice.access, 0x311c, request));
    ASSERT_EQ(records._visit_record_size(), 2);
    EXPECT_EQ(records._visit_record(0)._channel_id(), 1002u);
    EXPECT_EQ(records._visit_record(0)._channel_name(), "午夜电台");
    EXPECT_EQ(records._visit_record(1)._channel_id(), kRoom);
    // Greater or equal, because the entries follow each other quickly and may fall on the same
    // tick of the clock.
    EXPECT_GE(records._visit_record(0)._visit_time(), records._visit_record(1)._visit_time());
}

// A body that is not the command's message (here a lone field tag with no
// value) is answered 400.
class RoomBadBody : public RoomTest, public ::testing::WithParamInterface<std::uint16_t>
{
};

TEST_P(RoomBadBody, IsAnsweredWithBadRequest)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    // 0x08 is the tag of field 1 as a varint, with the value cut off. The length is given
    // explicitly to make the body exactly one byte. Alice is in no room, yet ExitChannel is
    // expected to say 400 and not 404, so the body is read before the room is looked at.
    EXPECT_EQ(call(*alice.access, GetParam(), std::string("\x08", 1)).header.status, 400);
}

// Covers reading commands as well as changing ones. No name function is given, so these tests are
// numbered in the order listed; add new commands at the end to keep the numbers.
INSTANTIATE_TEST_SUITE_P(Commands, RoomBadBody,
                         ::testing::Values(Cmd::EnterChannel, Cmd::ExitChannel,
                                           Cmd::ChannelBlackList, Cmd::SendGift,
                                           Cmd::AccountBalance, Cmd::OnlineUsers,
                                           Cmd::ShowUserInfo));

// A change request whose body does not parse changes nothing and is
// answered 400, which the client reads as a failure.
class RoomChangeRefusal : public RoomTest, public ::testing::WithParamInterface<std::uint16_t>
{
};

TEST_P(RoomChangeRefusal, AnUnreadableBodyIsAnsweredWithBadRequest)
{
    TestUser erin = loginUser(*service, "erin", "erin-pw");
    // Erin is a manager and inside the room, so neither her rights nor her absence can explain the
    // refusal.
    ASSERT_EQ(enterRoom(erin, kRoom).header.status, kStatusOk);
    // Zero bytes are not malformed in themselves: protobuf reads them as a message with no field
    // set, and the parse fails only where required fields are missing. This is thus a different
    // case from RoomBadBody's cut-off field, and a change must not go ahead with default values.
    const Frame answer = call(*erin.access, GetParam(), std::string());
    EXPECT_EQ(answer.header.status, 400);
}

// A command added here must be one whose request cannot be empty; for a message without required
// fields the parse itself would succeed.
INSTANTIATE_TEST_SUITE_P(Commands, RoomChangeRefusal,
                         ::testing::Values(0x3001, 0x3002, 0x3004, 0x3009, 0x300e, 0x3017, 0x301e,
                                           0x3121));

} // namespace
} // namespace kora::localservice::test
