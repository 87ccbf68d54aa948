// What the message-transfer request operations send: message bodies of an
// exact length (NUL bytes included), group ids checked against GroupType,
// interest-group lists in record order, and the fixed message types that
// tell the two history answers apart.

#include "RequestCheck.h"
#include "requests/MtsRequestOps.h"

#include <cstddef>

namespace {

using namespace request_check;
using namespace kora::detail;

constexpr Connection kTransmit = Connection::Transmit;

// Spliced into the expected text of the history cases. A repeated field prints its name again for
// each element, so the seven types 0 to 6 make seven entries. Adding or dropping a type in the
// operation means editing this string too.
constexpr const char* kChatTypes =
    "message_types: 0 message_types: 1 message_types: 2 message_types: 3 message_types: 4 "
    "message_types: 5 message_types: 6";
// The chat and notification histories go out under the same id, 0x4232, so these four types and
// the missing from_user_id are what set the second apart in the expected text.
constexpr const char* kNotifyTypes =
    "message_types: 5001 message_types: 5002 message_types: 5003 message_types: 5004";

// The length is stored as given and never checked against the five bytes written, which lets one
// helper serve an empty body (0), a cut one (2 gives 'ab'), a full one (8192) and one that must be
// refused (8193).
SendMsgRequest_t chatMessage(std::uint32_t length)
{
    SendMsgRequest_t r{};
    r.from_user_id = 5;
    r.to_user_id = 6;
    r.is_online = 1;
    setText(r.mts_ip, "10.0.0.2");
    r.mts_port = 9000;
    r.message_type = 100;
    r.message_len = length;
    // A string copy would stop at the embedded NUL, so the bytes are copied by count. Five covers
    // a, b, NUL, c and d and leaves out the literal's own terminator. The expected text shows the
    // NUL as the octal escape \000.
    std::memcpy(r.message, "ab\0cd", 5);
    return r;
}

// The type is a raw integer, not an enum, so a case can carry values outside GroupType, such as 4
// or 0x80000000, which is one more than a signed 32-bit integer can hold.
SendGroupMsgRequest_t groupMessage(std::uint32_t type, std::uint32_t length)
{
    SendGroupMsgRequest_t r{};
    r.from_user_id = 5;
    r.group_number = 1001;
    r.group_type = type;
    r.message_type = 1;
    r.message_priority = 0;
    r.message_len = length;
    std::memcpy(r.message, "hi", 2);
    return r;
}

// An interest-group record holding `entries` in order.
template <class Record> VarRecord<Record> interestGroups(const std::vector<GroupIdItem_t>& entries)
{
    VarRecord<Record> v(entries.size() * sizeof(GroupIdItem_t));
    v.record().user_id = 5;
    // The count has to match the entries put below, because it decides how many are sent, whatever
    // the storage holds.
    v.record().count = static_cast<std::uint32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Inside offsetof, `entries` names the record's member, not the vector parameter. The
        // index i then picks the slot, so vector order becomes record order.
        v.put(offsetof(Record, entries), i, entries[i]);
    }
    return v;
}

// Shared by the chat and notification cases. Sender 6 should appear in the first request and be
// absent from the second, although both start from this same record.
HistoryMessageRequest_t historyWindow()
{
    HistoryMessageRequest_t r{};
    r.from_user_id = 6;
    r.to_user_id = 5;
    r.begin_time = 1700000000;
    r.time_length = 3600;
    r.message_count = 20;
    return r;
}

HistoryGroupMessageRequest_t groupHistory(std::uint32_t type)
{
    HistoryGroupMessageRequest_t r{};
    r.group_number = 1001;
    r.group_type = type;
    r.begin_time = 1700000000;
    r.time_length = 60;
    r.message_count = 10;
    return r;
}

// Each row holds a test name, a callable that builds the record and runs the operation, the
// expected connection and message id, and the expected message as text. std::nullopt in the last
// place means the operation must refuse the record. The callables run with their test, not while
// the table is built.
std::vector<RequestCase> mtsCases()
{
    // The largest 64-bit unsigned value, 2^64 - 1, which is what ~std::uint64_t{0} prints as. A
    // group number narrowed or turned signed on the way would not match it.
    const std::string allOnes = "18446744073709551615";
    return {
        {"SendMessage_BodyOfExactLengthWithNul",
         [] { return outcomeOf(kSendMessage, chatMessage(5)); }, kTransmit, 0x4221,
         "from_user_id: 5 to_user_id: 6 is_online: 1 message: 'ab\\000cd' message_type: 100 "
         "mts_ip: '10.0.0.2' mts_port: 9000"},
        {"SendMessage_EmptyBodyStillPresent",
         [] { return outcomeOf(kSendMessage, chatMessage(0)); }, kTransmit, 0x4221,
         "from_user_id: 5 to_user_id: 6 is_online: 1 message: '' message_type: 100 "
         "mts_ip: '10.0.0.2' mts_port: 9000"},
        {"SendMessage_EmptyServerAddressPresent",
         [] {
             SendMsgRequest_t r = chatMessage(2);
             r.mts_ip[0] = '\0';
             return outcomeOf(kSendMessage, r);
         },
         kTransmit, 0x4221,
         "from_user_id: 5 to_user_id: 6 is_online: 1 message: 'ab' message_type: 100 "
         "mts_ip: '' mts_port: 9000"},
        {"SendMessage_WholeBody",
         [] {
             auto r = std::make_unique<SendMsgRequest_t>(chatMessage(8192));
             // Overwrites the whole array, including the five bytes chatMessage put there, so the
             // body is 8192 equal characters with no terminator.
             std::memset(r->message, 'm', sizeof r->message);
             return outcomeOf(kSendMessage, *r);
         },
         kTransmit, 0x4221,
         "from_user_id: 5 to_user_id: 6 is_online: 1 message: '" + std::string(8192, 'm') +
             "' message_type: 100 mts_ip: '10.0.0.2' mts_port: 9000"},
        {"SendMessage_LengthBeyondBodyRefused",
         [] { return outcomeOf(kSendMessage, chatMessage(8193)); }, kTransmit, 0x4221,
         std::nullopt},
        {"SendGroupMsg_NestedGroupId", [] { return outcomeOf(kSendGroupMsg, groupMessage(1, 2)); },
         kTransmit, 0x4223,
         "from_user_id: 5 group_id { number: 1001 type: COMPERE_GROUP_TYPE } message: 'hi' "
         "message_type: 1 message_priority: 0"},
        {"SendGroupMsg_FreeGroupType",
         [] { return outcomeOf(kSendGroupMsg, groupMessage(2147483647, 0)); }, kTransmit, 0x4223,
         "from_user_id: 5 group_id { number: 1001 type: FREE_GROUP_TYPE } message: '' "
         "message_type: 1 message_priority: 0"},
        {"SendGroupMsg_UnknownGroupTypeRefused",
         [] { return outcomeOf(kSendGroupMsg, groupMessage(4, 2)); }, kTransmit, 0x4223,
         std::nullopt},
        {"SendGroupMsg_GroupTypeBeyondSignedRangeRefused",
         [] { return outcomeOf(kSendGroupMsg, groupMessage(0x80000000u, 2)); }, kTransmit, 0x4223,
         std::nullopt},
        {"SendGroupMsg_LengthBeyondBodyRefused",
         [] { return outcomeOf(kSendGroupMsg, groupMessage(1, 8193)); }, kTransmit, 0x4223,
         std::nullopt},
        {"RegisterInterestGroupId_EntriesInOrder",
         [] {
             auto v = interestGroups<RegisterInterestGroupIdRequest_t>(
                 {{1001, 1}, {~std::uint64_t{0}, 1}, {42, 3}});
             return outcomeOf(kRegisterInterestGroupId, v.get());
         },
         kTransmit, 0x4211,
         "user_id: 5 groupid_list { number: 1001 type: COMPERE_GROUP_TYPE } "
         "groupid_list { number: " +
             allOnes +
             " type: COMPERE_GROUP_TYPE } "
             "groupid_list { number: 42 type: LIVE_NOTIFY_GROUP_TYPE }"},
        {"RegisterInterestGroupId_NoEntries",
         [] {
             // With a count of zero the repeated field prints nothing, which leaves only the user
             // id.
             auto v = interestGroups<RegisterInterestGroupIdRequest_t>({});
             return outcomeOf(kRegisterInterestGroupId, v.get());
         },
         kTransmit, 0x4211, "user_id: 5"},
        {"RegisterInterestGroupId_OneBadEntryRefusesAll",
         [] {
             // The first entry is valid and the second has the unknown type 5. The result must be
             // no request at all, not a list holding just the valid entry.
             auto v = interestGroups<RegisterInterestGroupIdRequest_t>({{1001, 1}, {7, 5}});
             return outcomeOf(kRegisterInterestGroupId, v.get());
         },
         kTransmit, 0x4211, std::nullopt},
        {"UnRegisterInterestGroupId_EntriesInOrder",
         [] {
             auto v = interestGroups<UnRegisterInterestGroupIdRequest_t>({{1001, 1}, {9, 0}});
             return outcomeOf(kUnRegisterInterestGroupId, v.get());
         },
         kTransmit, 0x4212,
         "user_id: 5 groupid_list { number: 1001 type: COMPERE_GROUP_TYPE } "
         "groupid_list { number: 9 type: GENERIC_GROUP_TYPE }"},
        {"UnRegisterInterestGroupId_OneBadEntryRefusesAll",
         [] {
             // 2147483646 is one below the accepted FREE_GROUP_TYPE value, 2147483647, so a plain
             // range check up to the largest type would wrongly let it through.
             auto v = interestGroups<UnRegisterInterestGroupIdRequest_t>({{9, 2147483646}});
             return outcomeOf(kUnRegisterInterestGroupId, v.get());
         },
         kTransmit, 0x4212, std::nullopt},
        {"GetHistoryMessageCount_SendersAndChatTypes",
         [] {
             // Asks for one extra id's room although two are stored, since the record itself
             // already declares the first element of from_user_ids.
             VarRecord<HistoryMessageCountRequest_t> v(sizeof(std::uint64_t));
             v.record().to_user_id = 5;
             v.record().begin_time = 100;
             v.record().time_length = 200;
             v.record().count = 2;
             v.put(offsetof(HistoryMessageCountRequest_t, from_user_ids), 0, std::uint64_t{6});
             v.put(offsetof(HistoryMessageCountRequest_t, from_user_ids), 1, std::uint64_t{7});
             return outcomeOf(kGetHistoryMessageCount, v.get());
         },
         kTransmit, 0x4231,
         std::string("to_user_id: 5 from_user_ids: 6 from_user_ids: 7 begin_time: 100 "
                     "time_length: 200 ") +
             kChatTypes},
        {"GetHistoryMessageCount_NoSendersStillAllTypes",
         [] {
             HistoryMessageCountRequest_t r{};
             r.to_user_id = 5;
             // The count stays zero from the initialiser, so this id must not reach the message.
             // The zero times still appear in the expected text, as they are set explicitly.
             r.from_user_ids[0] = 6;
             return outcomeOf(kGetHistoryMessageCount, r);
         },
         kTransmit, 0x4231,
         std::string("to_user_id: 5 begin_time: 0 time_length: 0 ") + kChatTypes},
        {"GetHistoryMessage_FromOneSender",
         [] { return outcomeOf(kGetHistoryMessage, historyWindow()); }, kTransmit, 0x4232,
         std::string("to_user_id: 5 from_user_id: 6 begin_time: 1700000000 time_length: 3600 ") +
             kChatTypes + " is_equeal_message_types: true message_count: 20"},
        {"GetHistoryNotifyMessage_AnySenderNotifyTypes",
         [] { return outcomeOf(kGetHistoryNotifyMessage, historyWindow()); }, kTransmit, 0x4232,
         std::string("to_user_id: 5 begin_time: 1700000000 time_length: 3600 ") + kNotifyTypes +
             " is_equeal_message_types: true message_count: 20"},
        {"GetHistoryGroupMessage",
         [] { return outcomeOf(kGetHistoryGroupMessage, groupHistory(0)); }, kTransmit, 0x4227,
         "group_id { number: 1001 type: GENERIC_GROUP_TYPE } begin_time: 1700000000 "
         "time_length: 60 message_count: 10"},
        {"GetHistoryGroupMessage_UnknownGroupTypeRefused",
         [] { return outcomeOf(kGetHistoryGroupMessage, groupHistory(17)); }, kTransmit, 0x4227,
         std::nullopt},
    };
}

class MtsRequests : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(MtsRequests, SendsTheRecordAsItsMessage)
{
    checkCase(GetParam());
}

// The prefix registers these as Mts/MtsRequests, apart from the plain MtsRequests test below.
// GoogleTest needs the names from caseName to be unique, so no two rows may share one.
INSTANTIATE_TEST_SUITE_P(Mts, MtsRequests, ::testing::ValuesIn(mtsCases()), caseName);

TEST(MtsRequests, NotifyHistoryLeavesTheSenderToTheDefault)
{
    // A reader of the notification request sees the schema's "any sender".
    const HistoryMessageRequest_t record = historyWindow();
    const auto notify = buildRequest(kGetHistoryNotifyMessage, &record);
    // Stops the test here if the request was refused, as the lines below dereference the optional.
    ASSERT_TRUE(notify.has_value());
    EXPECT_FALSE(notify->has_from_user_id());
    // The getter of an unset field returns the schema default, here 2^63 - 16, and not the 6
    // stored in the record.
    EXPECT_EQ(notify->from_user_id(), 9223372036854775792u);
}

} // namespace
