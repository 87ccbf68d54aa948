// Wire bytes of the message transfer server's messages: what the builders'
// requests look like on the wire and which received bodies parse.

#include "GroupId.def.pb.h"
#include "MessageTransferServer.pb.h"
#include "SchemaCheck.h"
#include "user_management_service.pb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

using namespace schema_check;

namespace {

using lumo_im_group::COMPERE_GROUP_TYPE;
using lumo_im_group::GENERIC_GROUP_TYPE;
using lumo_im_group::LIVE_NOTIFY_GROUP_TYPE;

// As a varint this value needs ten bytes, nine FF and a final 01, because each byte carries seven
// bits of the 64. The room case built from it covers the longest form a group number can take.
constexpr std::uint64_t kAllBits = 0xFFFFFFFFFFFFFFFFull;

// Both fields are set explicitly, including a type whose value is 0. Presence decides what is
// written, so gid(7, GENERIC_GROUP_TYPE) becomes 08 07 10 00 and not just 08 07.
lumo_im_group::GroupId gid(std::uint64_t number, lumo_im_group::GroupType type)
{
    lumo_im_group::GroupId id;
    id.set_number(number);
    id.set_type(type);
    return id;
}

// A group handed over to a message with set_allocated_group_id.
std::unique_ptr<lumo_im_group::GroupId> group(std::uint64_t number, lumo_im_group::GroupType type)
{
    // The copy lives on the heap because callers release() it into set_allocated_group_id, and the
    // message that receives the pointer then owns and deletes it. A stack object or a pointer
    // still held by a unique_ptr would be freed twice.
    return std::make_unique<lumo_im_group::GroupId>(gid(number, type));
}

// An interest (un)registration of user 5 for the groups, in list order.
template <class Request>
std::unique_ptr<Message> interest(std::initializer_list<lumo_im_group::GroupId> groups)
{
    // Request can be any generated type with set_user_id and add_groupid_list, which lets
    // registration and unregistration share this code. The result is returned through the base
    // class, so the lambdas that call it need no explicit return type.
    auto request = std::make_unique<Request>();
    request->set_user_id(5);
    // Each group is copied into a freshly appended element, so list order becomes wire order and
    // duplicates would be kept. An empty list adds nothing and leaves just the user id, 08 05.
    for (const lumo_im_group::GroupId& id : groups)
        *request->add_groupid_list() = id;
    return request;
}

// Registration and unregistration are expected to give identical bytes for the same group: room 9
// is 08 05 12 04 08 09 10 01 in both. Nothing in the body tells them apart, so the message type
// has to be known from elsewhere.
TEST(MessageTransferWire, LoginLogoutAndInterestRequests)
{
    // Each entry holds a label, a lambda that builds the message and the expected bytes in hex.
    // Lambdas that create a concrete type name the base pointer as their return type, which
    // converts the derived unique_ptr on return.
    const EncodeCase cases[] = {
        {"login with an empty token is written with length 0",
         []() -> std::unique_ptr<Message> {
             auto login = std::make_unique<lumo_mts::LoginRequest>();
             login->set_user_id(5);
             login->set_dev_type(1);
             // Assigning an empty string still marks the field as present, which yields the key 1A
             // followed by length 00. Without this call the two bytes would be missing from the
             // expected output.
             login->set_token("");
             auto addr = std::make_unique<lumo_mts::LoginRequest_AccessAddr>();
             addr->set_ip("10.0.0.1");
             // 8001 splits into the low seven bits 0x41, sent as C1 with the continuation bit, and
             // 62, sent as 3E. With the ten bytes of the address field and the key 10, the nested
             // message is 13 bytes long, hence the 0D.
             addr->set_port(8001);
             // The login takes ownership of the address here. release() must give up the pointer
             // at the same moment, or both owners would delete it.
             login->set_allocated_access_addr(addr.release());
             return login;
         },
         "08 05 10 01 1A 00 22 0D 0A 08 31 30 2E 30 2E 30 2E 31 10 C1 3E"},
        {"logout",
         []() -> std::unique_ptr<Message> {
             auto logout = std::make_unique<lumo_mts::LogoutRequest>();
             logout->set_user_id(5);
             logout->set_dev_type(1);
             return logout;
         },
         "08 05 10 01"},
        {"instant-messaging group 7",
         []() {
             return interest<lumo_mts::RegisterInterestGroupIdRequest>(
                 {gid(7, GENERIC_GROUP_TYPE)});
         },
         "08 05 12 04 08 07 10 00"},
        {"groups 7 and 8 in list order",
         []() {
             // Each group gets its own key 12 and length 04; the two elements follow each other in
             // the order given and are not merged or sorted.
             return interest<lumo_mts::RegisterInterestGroupIdRequest>(
                 {gid(7, GENERIC_GROUP_TYPE), gid(8, GENERIC_GROUP_TYPE)});
         },
         "08 05 12 04 08 07 10 00 12 04 08 08 10 00"},
        {"room 9, first of the two room registrations",
         []() {
             return interest<lumo_mts::RegisterInterestGroupIdRequest>(
                 {gid(9, COMPERE_GROUP_TYPE)});
         },
         "08 05 12 04 08 09 10 01"},
        {"room group with all bits set, second room registration",
         []() {
             // The nested length grows to 0D: one key byte, ten bytes for the number and two for
             // the type make 13.
             return interest<lumo_mts::RegisterInterestGroupIdRequest>(
                 {gid(kAllBits, COMPERE_GROUP_TYPE)});
         },
         "08 05 12 0D 08 FF FF FF FF FF FF FF FF FF 01 10 01"},
        {"live notifications of anchor 10001",
         []() {
             // 10001 takes two bytes, 91 4E, since its low seven bits are 0x11 and the rest is 78.
             // That makes the group five bytes long instead of four, and the live type appears as
             // 10 03.
             return interest<lumo_mts::RegisterInterestGroupIdRequest>(
                 {gid(10001, LIVE_NOTIFY_GROUP_TYPE)});
         },
         "08 05 12 05 08 91 4E 10 03"},
        {"an empty group list still makes a complete request",
         []() { return interest<lumo_mts::RegisterInterestGroupIdRequest>({}); }, "08 05"},
        {"leaving room 9 unregisters the same group",
         []() {
             return interest<lumo_mts::UnRegisterInterestGroupIdRequest>(
                 {gid(9, COMPERE_GROUP_TYPE)});
         },
         "08 05 12 04 08 09 10 01"},
    };
    for (const EncodeCase& c : cases)
        expectEncode(c);
}

TEST(MessageTransferWire, UplinkMessagesAreWrittenInFieldNumberOrder)
{
    // In the first case the setters run from field 7 down to field 1, yet the expected bytes start
    // at key 08 and end at key 38. The order of calls in a builder therefore has no influence on
    // the wire.
    const EncodeCase cases[] = {
        {"private line set last field first",
         []() -> std::unique_ptr<Message> {
             auto line = std::make_unique<lumo_mts::UplinkMessageRequest>();
             line->set_mts_port(8001);
             line->set_mts_ip("10.0.0.2");
             line->set_message_type(100);
             // The length is passed along with the pointer, so the content is taken as two bytes
             // and not as a terminated string. It appears as 22 02 68 69.
             line->set_message("hi", 2);
             // Zero is written as 18 00 because the setter was called. Skipping the call would
             // leave the field absent, which a receiver can tell apart from an explicit zero.
             line->set_is_online(0);
             line->set_to_user_id(7);
             line->set_from_user_id(5);
             return line;
         },
         "08 05 10 07 18 00 22 02 68 69 28 64 32 08 31 30 2E 30 2E 30 2E 32 38 C1 3E"},
        {"room line writes priority 0 and group type 1",
         []() -> std::unique_ptr<Message> {
             auto line = std::make_unique<lumo_mts::UplinkGroupMessageRequest>();
             line->set_from_user_id(5);
             line->set_allocated_group_id(group(9, COMPERE_GROUP_TYPE).release());
             line->set_message("hi", 2);
             line->set_message_type(1);
             // A priority of 0 must still reach the wire as 28 00, so the call is needed even
             // though the value is zero.
             line->set_message_priority(0);
             return line;
         },
         "08 05 12 04 08 09 10 01 1A 02 68 69 20 01 28 00"},
    };
    for (const EncodeCase& c : cases)
        expectEncode(c);
}

TEST(MessageTransferWire, HistoryQueries)
{
    const EncodeCase cases[] = {
        {"private-message query for sender 7",
         []() -> std::unique_ptr<Message> {
             auto query = std::make_unique<lumo_mts::HistoryMessageFromUserRequest>();
             query->set_to_user_id(5);
             query->set_from_user_id(7);
             query->set_begin_time(100);
             // 7200 is 56 * 128 + 32, so it is sent as A0 38: the low part 0x20 with the
             // continuation bit, then 0x38. The same two bytes recur in the other queries that use
             // this length.
             query->set_time_length(7200);
             // The repeated field is expected unpacked: each of the seven values carries its own
             // key, from 28 00 to 28 06. A packed encoding would use the key 2A once, with a
             // length.
             for (std::uint32_t type = 0; type <= 6; ++type)
                 query->add_message_types(type);
             query->set_is_equeal_message_types(true);
             query->set_message_count(3);
             return query;
         },
         "08 05 10 07 18 64 20 A0 38 28 00 28 01 28 02 28 03 28 04 28 05 28 06 30 01 38 03"},
        {"notification query leaves the sender out",
         []() -> std::unique_ptr<Message> {
             // No sender is set, so the bytes go from 08 05 straight to 18 64 with no key 10
             // between them. The default sender is not sent in its place.
             auto query = std::make_unique<lumo_mts::HistoryMessageFromUserRequest>();
             query->set_to_user_id(5);
             query->set_begin_time(100);
             query->set_time_length(7200);
             // These types need two bytes each: 5001 is 39 * 128 + 9 and becomes 89 27. The
             // following three differ just in the first byte, 8A to 8C.
             for (std::uint32_t type : {5001u, 5002u, 5003u, 5004u})
                 query->add_message_types(type);
             query->set_is_equeal_message_types(true);
             query->set_message_count(20);
             return query;
         },
         "08 05 18 64 20 A0 38 28 89 27 28 8A 27 28 8B 27 28 8C 27 30 01 38 14"},
        {"a sender set to the default value is still written",
         []() -> std::unique_ptr<Message> {
             auto query = std::make_unique<lumo_mts::HistoryMessageFromUserRequest>();
             query->set_to_user_id(5);
             // This number equals the field's declared default, 2^63 - 16. Because presence and
             // not value decides, setting it adds ten bytes: the key 10 and a nine-byte varint
             // from F0 to 7F.
             query->set_from_user_id(9223372036854775792ull);
             return query;
         },
         "08 05 10 F0 FF FF FF FF FF FF FF 7F"},
        {"count query for senders 7 and 8, unpacked",
         []() -> std::unique_ptr<Message> {
             auto query = std::make_unique<lumo_mts::HistoryMessageCountInfoRequest>();
             query->set_to_user_id(5);
             // Here the sender is a repeated field, so two calls give two entries, 10 07 and 10
             // 08, instead of the second replacing the first.
             query->add_from_user_ids(7);
             query->add_from_user_ids(8);
             query->set_begin_time(100);
             query->set_time_length(7200);
             for (std::uint32_t type = 0; type <= 6; ++type)
                 query->add_message_types(type);
             return query;
         },
         "08 05 10 07 10 08 18 64 20 A0 38 28 00 28 01 28 02 28 03 28 04 28 05 28 06"},
        {"history by user",
         []() -> std::unique_ptr<Message> {
             auto query = std::make_unique<lumo_mts::HistoryMessageRequest>();
             query->set_user_id(5);
             query->set_begin_time(100);
             query->set_time_length(7200);
             query->set_message_count(10);
             return query;
         },
         "08 05 10 64 18 A0 38 20 0A"},
        {"group history writes the generic type 0",
         []() -> std::unique_ptr<Message> {
             auto query = std::make_unique<lumo_mts::HistoryGroupMessageRequest>();
             // The group takes field 1, where the per-user history query has its user id. The
             // value 100 then shows up as 64 twice, once as begin time under key 10 and once as
             // count under key 20.
             query->set_allocated_group_id(group(9, GENERIC_GROUP_TYPE).release());
             query->set_begin_time(100);
             query->set_time_length(7200);
             query->set_message_count(100);
             return query;
         },
         "0A 04 08 09 10 00 10 64 18 A0 38 20 64"},
        {"system history with no field set is empty",
         []() -> std::unique_ptr<Message> {
             // The message has no required field, so an untouched instance is complete and
             // serializes to zero bytes.
             return std::make_unique<lumo_mts::HistorySysMessageRequest>();
         },
         ""},
        {"system history with every field",
         []() -> std::unique_ptr<Message> {
             auto query = std::make_unique<lumo_mts::HistorySysMessageRequest>();
             query->set_message_type(1);
             query->set_begin_time(100);
             query->set_time_length(7200);
             query->set_message_count(10);
             return query;
         },
         "08 01 10 64 18 A0 38 20 0A"},
    };
    for (const EncodeCase& c : cases)
        expectEncode(c);
}

TEST(MessageTransferWire, DiagnosticMessages)
{
    // Several of these messages are expected to be empty on the wire. They cannot be told apart by
    // their bodies, so a matching result says nothing about which type was sent.
    const EncodeCase cases[] = {
        {"user list request",
         []() -> std::unique_ptr<Message> {
             return std::make_unique<lumo_mts::MTS_DEBUG_ListUsersRequest>();
         },
         ""},
        {"other services request",
         []() -> std::unique_ptr<Message> {
             return std::make_unique<lumo_mts::MTS_DEBUG_ListOtherServicesRequest>();
         },
         ""},
        {"empty user list",
         []() -> std::unique_ptr<Message> {
             return std::make_unique<lumo_mts::MTS_DEBUG_ListUsersResponse>();
         },
         ""},
        {"empty service list",
         []() -> std::unique_ptr<Message> {
             return std::make_unique<lumo_mts::MTS_DEBUG_ListOtherServicesResponse>();
         },
         ""},
        {"groups of user 5",
         []() -> std::unique_ptr<Message> {
             auto answer = std::make_unique<lumo_mts::MTS_DEBUG_ListGroupsBelongToUserResponse>();
             answer->set_user_id(5);
             *answer->add_group_ids() = gid(7, COMPERE_GROUP_TYPE);
             return answer;
         },
         "08 05 12 04 08 07 10 01"},
        {"users of group 7",
         []() -> std::unique_ptr<Message> {
             auto request = std::make_unique<lumo_mts::MTS_DEBUG_ListUsersBelongToGroupRequest>();
             request->set_allocated_group_id(group(7, COMPERE_GROUP_TYPE).release());
             return request;
         },
         "0A 04 08 07 10 01"},
    };
    for (const EncodeCase& c : cases)
        expectEncode(c);

    // This check stands outside the table because it concerns a message that is incomplete at
    // first. IsInitialized reports whether the required fields are present without serializing
    // anything.
    lumo_mts::MTS_DEBUG_ListGroupsBelongToGroupserverRequest byServer;
    byServer.set_groupserver_port(8001);
    EXPECT_FALSE(byServer.IsInitialized()) << "the address is required, the port is not";
    // Clearing drops the port as well, so the second check proves that the address alone completes
    // the message and not the pair.
    byServer.Clear();
    byServer.set_groupserver_ip("10.0.0.3");
    EXPECT_TRUE(byServer.IsInitialized());
}

TEST(MessageTransferWire, PushedMessages)
{
    // Each entry gives a label, the full type name, the body in hex, whether it is accepted and
    // the expected text form. The flag is false both for readable bodies that lack a required
    // field, which still have a text, and for malformed ones, which have nullptr. A further hex
    // string appears where writing the message back gives other bytes than were read: a leading 48
    // 01, field 9, moves to the end.
    const ParseCase cases[] = {
        {"room chat line", "lumo_mts.DownlinkGroupMessageRequest",
         "08 07 12 04 08 09 10 01 1A 02 68 69 20 03 28 01", true,
         "from_user_id: 7 group_id { number: 9 type: COMPERE_GROUP_TYPE } message: \"hi\" "
         "message_pts: 3 message_type: 1"},
        {"room chat line without message_pts", "lumo_mts.DownlinkGroupMessageRequest",
         "08 07 12 04 08 09 10 01 1A 02 68 69 28 01", false,
         "from_user_id: 7 group_id { number: 9 type: COMPERE_GROUP_TYPE } message: \"hi\" "
         "message_type: 1"},
        {"group message without message_type", "lumo_mts.DownlinkGroupMessageRequest",
         "08 07 12 04 08 09 10 00 1A 02 68 69 20 03", true,
         "from_user_id: 7 group_id { number: 9 type: GENERIC_GROUP_TYPE } message: \"hi\" "
         "message_pts: 3"},
        {"notification bytes that are not UTF-8 stay as they are",
         "lumo_mts.DownlinkGroupMessageRequest",
         "08 07 12 04 08 09 10 00 1A 03 08 96 01 20 03 28 EB 07", true,
         "from_user_id: 7 group_id { number: 9 type: GENERIC_GROUP_TYPE } "
         "message: \"\\010\\226\\001\" message_pts: 3 message_type: 1003"},
        {"private push with an undeclared field 9", "lumo_mts.DownlinkMessageRequest",
         "08 07 10 05 18 03 22 02 68 69 48 01", true,
         "from_user_id: 7 to_user_id: 5 message_pts: 3 message: \"hi\" 9: 1"},
        {"undeclared field first is still written after the declared ones",
         "lumo_mts.DownlinkMessageRequest", "48 01 08 07 10 05 18 03 22 02 68 69", true,
         "from_user_id: 7 to_user_id: 5 message_pts: 3 message: \"hi\" 9: 1",
         "08 07 10 05 18 03 22 02 68 69 48 01"},
        {"private push without message", "lumo_mts.DownlinkMessageRequest", "08 07 10 05 18 03",
         false, "from_user_id: 7 to_user_id: 5 message_pts: 3"},
        {"declared field with another wire type is unknown", "lumo_mts.DownlinkMessageRequest",
         "08 07 10 05 18 03 22 02 68 69 2A 01 64", true,
         "from_user_id: 7 to_user_id: 5 message_pts: 3 message: \"hi\" 5: \"d\""},
        {"length beyond the end of the body", "lumo_mts.DownlinkGroupMessageRequest",
         "08 07 12 04 08 09 10 01 1A 09 68 69", false, nullptr},
        {"stray end-group key", "lumo_mts.DownlinkMessageRequest",
         "08 07 10 05 18 03 22 02 68 69 0C", false, nullptr},
    };
    // The malformed bodies break in different ways. The key 1A 09 announces nine bytes where two
    // remain, and 0C is an end-group key for field 1 with no group open. By contrast 2A 01 64 is
    // well formed, but field 5 is declared as a varint, so it is kept as an unknown field.
    for (const ParseCase& c : cases)
        expectParse(c);
}

// A group push carries another serialized message in its bytes field, so reading a notification
// takes two parses: first the envelope, then its content with the type that belongs to
// message_type.
TEST(MessageTransferWire, NotificationInsideAGroupPushParsesFromItsBytes)
{
    lumo_mts::DownlinkGroupMessageRequest push;
    // The asserts end the test on a failed parse, so the expectations below are not evaluated on a
    // half-filled message. The varint EB 07 is 107 + 7 * 128, which gives the type 1003.
    ASSERT_TRUE(
        push.ParseFromString(fromHex("08 07 12 04 08 09 10 00 1A 03 08 96 01 20 03 28 EB 07")));
    EXPECT_EQ(push.message_type(), 1003u);
    EXPECT_EQ(push.message(), std::string("\x08\x96\x01", 3));

    umsProtocol::NotifyKickoutGroupUserRequest kickout;
    // ParseFromString also fails when a required field is missing, so success on the three bytes
    // 08 96 01 shows that field 1 alone completes this notification. The value is 22 + 1 * 128 =
    // 150.
    ASSERT_TRUE(kickout.ParseFromString(push.message()));
    EXPECT_EQ(kickout.admin_user_id(), 150u);
}

TEST(MessageTransferWire, MessageTextIsCarriedByteForByte)
{
    // The explicit length matters for the first entry: built from the literal alone, the string
    // would stop at the zero byte and hold just "h". The 300-byte entry needs the length varint AC
    // 02, past the 127 that fit in one byte.
    const std::string cases[] = {
        std::string("h\0i", 3),     // a zero byte inside
        std::string("\xFF\xFE", 2), // not UTF-8
        "\xE4\xBD\xA0\xE5\xA5\xBD", // UTF-8 text
        std::string(300, 'x'),      // a two-byte length
    };
    for (const std::string& text : cases) {
        // The trace shows the failing entry as hex because its bytes may not be printable. It is
        // cut to eight bytes to keep the long entry short; substr accepts shorter strings.
        SCOPED_TRACE(toHex(text.substr(0, 8)));
        lumo_mts::UplinkMessageRequest line;
        line.set_from_user_id(5);
        line.set_to_user_id(7);
        line.set_is_online(0);
        // Passing data and size keeps embedded zero bytes. Passing a plain C string would cut
        // "h\0i" to one character before it was ever serialized.
        line.set_message(text.data(), text.size());
        std::string bytes;
        ASSERT_TRUE(line.SerializeToString(&bytes));

        // A separate object receives the bytes, so the comparison cannot succeed on content left
        // over from the message that was sent.
        lumo_mts::UplinkMessageRequest back;
        ASSERT_TRUE(back.ParseFromString(bytes));
        EXPECT_EQ(back.message(), text);
    }
}

TEST(MessageTransferWire, HistoryAnswers)
{
    // Completeness reaches down through nested messages: one stored message without message_pts,
    // or one per-type entry without count, makes the whole answer incomplete although the rest is
    // readable. An empty list or a present but empty message, 22 00, is no such gap.
    const ParseCase cases[] = {
        {"count answer with two per-type counts", "lumo_mts.HistoryMessageCountInfoResponse",
         "08 05 2A 0E 08 07 12 04 08 00 10 02 12 04 08 01 10 03", true,
         "to_user_id: 5 message_count_infos { from_user_id: 7 countinfos { message_type: 0 "
         "count: 2 } countinfos { message_type: 1 count: 3 } }"},
        {"sender without counts", "lumo_mts.HistoryMessageCountInfoResponse", "08 05 2A 02 08 07",
         true, "to_user_id: 5 message_count_infos { from_user_id: 7 }"},
        {"per-type entry without count", "lumo_mts.HistoryMessageCountInfoResponse",
         "08 05 2A 06 08 07 12 02 08 00", false,
         "to_user_id: 5 message_count_infos { from_user_id: 7 countinfos { message_type: 0 } }"},
        {"private history answer", "lumo_mts.HistoryMessageFromUserResponse",
         "08 05 10 07 18 06 20 01 2A 0A 08 07 10 05 18 03 22 02 68 69 30 C8 01 40 01", true,
         "to_user_id: 5 from_user_id: 7 message_types: 6 is_equeal_message_types: true "
         "messages { from_user_id: 7 to_user_id: 5 message_pts: 3 message: \"hi\" } "
         "current_time: 200 count: 1"},
        {"notification answer", "lumo_mts.HistoryMessageFromUserResponse",
         "08 05 18 89 27 2A 0B 08 07 10 05 18 03 22 00 28 89 27", true,
         "to_user_id: 5 message_types: 5001 messages { from_user_id: 7 to_user_id: 5 "
         "message_pts: 3 message: \"\" message_type: 5001 }"},
        {"stored message without message_pts", "lumo_mts.HistoryMessageFromUserResponse",
         "08 05 2A 08 08 07 10 05 22 02 68 69", false,
         "to_user_id: 5 messages { from_user_id: 7 to_user_id: 5 message: \"hi\" }"},
        {"group history answer", "lumo_mts.HistoryGroupMessageResponse",
         "0A 04 08 09 10 00 12 10 08 07 12 04 08 09 10 00 1A 02 68 69 20 03 28 01 18 C8 01 20 "
         "01 28 01",
         true,
         "group_id { number: 9 type: GENERIC_GROUP_TYPE } messages { from_user_id: 7 group_id "
         "{ number: 9 type: GENERIC_GROUP_TYPE } message: \"hi\" message_pts: 3 message_type: "
         "1 } current_time: 200 total_count: 1 count: 1"},
        {"group history element without message_pts", "lumo_mts.HistoryGroupMessageResponse",
         "0A 04 08 09 10 00 12 0E 08 07 12 04 08 09 10 00 1A 02 68 69 28 01 28 01", false,
         "group_id { number: 9 type: GENERIC_GROUP_TYPE } messages { from_user_id: 7 group_id "
         "{ number: 9 type: GENERIC_GROUP_TYPE } message: \"hi\" message_type: 1 } count: 1"},
        {"group history without messages", "lumo_mts.HistoryGroupMessageResponse",
         "0A 04 08 09 10 00 28 00", true,
         "group_id { number: 9 type: GENERIC_GROUP_TYPE } count: 0"},
        {"group history without group", "lumo_mts.HistoryGroupMessageResponse", "28 00", false,
         "count: 0"},
        {"zero bytes are a complete system history request", "lumo_mts.HistorySysMessageRequest",
         "", true, ""},
        {"system history answer", "lumo_mts.HistorySysMessageResponse",
         "08 01 12 0A 08 07 10 05 18 03 22 02 68 69", true,
         "message_type: 1 messages { from_user_id: 7 to_user_id: 5 message_pts: 3 message: "
         "\"hi\" }"},
        {"system history element without message_pts", "lumo_mts.HistorySysMessageResponse",
         "08 01 12 08 08 07 10 05 22 02 68 69", false,
         "message_type: 1 messages { from_user_id: 7 to_user_id: 5 message: \"hi\" }"},
    };
    for (const ParseCase& c : cases)
        expectParse(c);
}

// Readers must accept both encodings of a repeated number, while writing back uses one key per
// value. The wire type in the key tells them apart: 10 07 10 08 and 12 02 07 08 both mean the
// senders 7 and 8.
TEST(MessageTransferWire, RepeatedNumbersAreReadPackedOrNotAndWrittenUnpacked)
{
    // In the mixed case a single value, a packed pair and another single value join into 1, 2, 3,
    // 4, even with the sender field in between. Written back, the sender 10 07 moves ahead of
    // them. The last body promises three packed bytes but holds two, so it is malformed.
    const ParseCase cases[] = {
        {"senders packed", "lumo_mts.HistoryMessageCountInfoRequest", "08 05 12 02 07 08", true,
         "to_user_id: 5 from_user_ids: 7 from_user_ids: 8", "08 05 10 07 10 08"},
        {"senders unpacked", "lumo_mts.HistoryMessageCountInfoRequest", "08 05 10 07 10 08", true,
         "to_user_id: 5 from_user_ids: 7 from_user_ids: 8"},
        {"types in mixed runs keep arrival order", "lumo_mts.HistoryMessageFromUserResponse",
         "08 05 18 01 1A 02 02 03 10 07 18 04", true,
         "to_user_id: 5 from_user_id: 7 message_types: 1 message_types: 2 message_types: 3 "
         "message_types: 4",
         "08 05 10 07 18 01 18 02 18 03 18 04"},
        {"packed types of a count request", "lumo_mts.HistoryMessageCountInfoRequest",
         "08 05 2A 03 00 01 02", true,
         "to_user_id: 5 message_types: 0 message_types: 1 message_types: 2",
         "08 05 28 00 28 01 28 02"},
        {"packed run cut short", "lumo_mts.HistoryMessageCountInfoRequest", "08 05 12 03 07 08",
         false, nullptr},
    };
    for (const ParseCase& c : cases)
        expectParse(c);
}

TEST(MessageTransferWire, NotificationQueryReadsTheAnySenderDefault)
{
    lumo_mts::HistoryMessageFromUserRequest query;
    ASSERT_TRUE(query.ParseFromString(
        fromHex("08 05 18 64 20 A0 38 28 89 27 28 8A 27 28 8B 27 28 8C 27 30 01 38 14")));
    // The getter below returns the default even though nothing was received. Code that must know
    // whether the sender was really sent has to ask has_from_user_id, since an explicitly sent
    // default gives the same value.
    EXPECT_FALSE(query.has_from_user_id());
    EXPECT_EQ(query.from_user_id(), 9223372036854775792ull);
    // The size is asserted before elements are read by index, because an index past the end of a
    // repeated field is not a valid access.
    ASSERT_EQ(query.message_types_size(), 4);
    EXPECT_EQ(query.message_types(0), 5001u);
    EXPECT_EQ(query.message_types(3), 5004u);
    EXPECT_TRUE(query.is_equeal_message_types());
    EXPECT_EQ(query.message_count(), 20u);
}

TEST(MessageTransferWire, DiagnosticAnswersAndMergedGroups)
{
    // A singular message that occurs twice is merged field by field, and completeness is judged on
    // the result. So 08 07 and 10 01, each incomplete alone, form a whole group, and a later 08 08
    // changes the number to 8 while type 1 stays. An undeclared enum value such as 9 goes to the
    // unknown fields, which leaves the required type missing and the answer incomplete.
    const ParseCase cases[] = {
        {"field in an empty request is kept", "lumo_mts.MTS_DEBUG_ListUsersRequest", "08 01", true,
         "1: 1"},
        {"zero bytes", "lumo_mts.MTS_DEBUG_ListOtherServicesRequest", "", true, ""},
        {"group without type", "lumo_mts.MTS_DEBUG_ListUsersBelongToGroupRequest", "0A 02 08 07",
         false, "group_id { number: 7 }"},
        {"user without address", "lumo_mts.MTS_DEBUG_ListUsersResponse", "0A 04 08 01 18 02", false,
         "users { user_id: 1 user_port: 2 }"},
        {"complete user", "lumo_mts.MTS_DEBUG_ListUsersResponse", "0A 07 08 01 12 01 61 18 02",
         true, "users { user_id: 1 user_ip: \"a\" user_port: 2 }"},
        {"service without port", "lumo_mts.MTS_DEBUG_ListOtherServicesResponse",
         "0A 05 08 01 12 01 61", false, "services { serve_type: 1 serve_ip: \"a\" }"},
        {"two occurrences of group_id merge", "lumo_mts.MTS_DEBUG_ListUsersBelongToGroupRequest",
         "0A 02 08 07 0A 02 10 01", true, "group_id { number: 7 type: COMPERE_GROUP_TYPE }",
         "0A 04 08 07 10 01"},
        {"the later occurrence replaces what it holds",
         "lumo_mts.MTS_DEBUG_ListUsersBelongToGroupResponse", "0A 04 08 07 10 01 0A 02 08 08", true,
         "group_id { number: 8 type: COMPERE_GROUP_TYPE }", "0A 04 08 08 10 01"},
        {"one element with an unknown group type",
         "lumo_mts.MTS_DEBUG_ListGroupsBelongToUserResponse",
         "08 05 12 04 08 07 10 01 12 04 08 08 10 09", false,
         "user_id: 5 group_ids { number: 7 type: COMPERE_GROUP_TYPE } group_ids { number: 8 2: "
         "9 }"},
        {"group server port without address",
         "lumo_mts.MTS_DEBUG_ListGroupsBelongToGroupserverResponse", "10 05", false,
         "groupserver_port: 5"},
    };
    for (const ParseCase& c : cases)
        expectParse(c);
}

} // namespace
