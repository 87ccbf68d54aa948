// Message-transfer requests: messages, interest groups and history. Group
// types must be values of GroupType; one bad type refuses the whole request,
// and a message length beyond the record's body is refused.

#include "requests/MtsRequestOps.h"
#include "requests/RequestFields.h"

#include <array>
#include <cstddef>
#include <limits>

namespace kora::detail {
namespace {

namespace mts = lumo_mts;
namespace grp = lumo_im_group;

// sizeof on the member needs no object and gives the array's full size in bytes, so the limit
// follows the record if its body is resized.
constexpr std::uint32_t kMessageCapacity = sizeof(SendMsgRequest_t::message);
// Both send functions check against the one constant, so the build must stop if the group record's
// body ever gets another size; otherwise the check could let a read run past the smaller array.
static_assert(kMessageCapacity == sizeof(SendGroupMsgRequest_t::message));

// The message types of a private-message history, and those of the stored
// friend and group notifications. The answer is told apart by the first type
// it echoes, so both lists keep their order.
constexpr std::array<std::uint32_t, 7> kChatMessageTypes{0, 1, 2, 3, 4, 5, 6};
// The first entry, 5001, is what sets a notification answer apart from a chat answer, whose first
// type is 0. Putting another type in front changes what the answer is recognised by.
constexpr std::array<std::uint32_t, 4> kNotifyMessageTypes{5001, 5002, 5003, 5004};

// GroupType_IsValid takes an int, so the range is tested first and the && keeps larger values from
// being cast. Without it 4294967295 would typically become -1 and be judged as that number.
bool isGroupType(std::uint32_t type)
{
    return type <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) &&
           grp::GroupType_IsValid(static_cast<int>(type));
}

// The type is checked before anything is written, so a refused id is left untouched. The caller
// must pass the false on, since the enclosing message already contains the empty id by then.
bool fillGroupId(std::uint64_t number, std::uint32_t type, grp::GroupId& id)
{
    if (!isGroupType(type)) {
        return false;
    }
    id.set_number(number);
    id.set_type(static_cast<grp::GroupType>(type));
    return true;
}

bool fillSendMessage(const SendMsgRequest_t& r, mts::UplinkMessageRequest& m)
{
    // The length must be checked before the body is read. A length equal to the capacity is
    // allowed, and 0 sends an empty body.
    if (r.message_len > kMessageCapacity) {
        return false;
    }
    m.set_from_user_id(r.from_user_id);
    m.set_to_user_id(r.to_user_id);
    m.set_is_online(r.is_online);
    m.set_message_type(r.message_type);
    m.set_mts_ip(fixedText(r.mts_ip));
    m.set_mts_port(r.mts_port);
    // Pointer and length copy exactly message_len bytes, so zero bytes inside the body survive and
    // no terminator is needed, in contrast to a setter that takes a C string.
    m.set_message(r.message, r.message_len);
    return true;
}

bool fillSendGroupMsg(const SendGroupMsgRequest_t& r, mts::UplinkGroupMessageRequest& m)
{
    if (r.message_len > kMessageCapacity) {
        return false;
    }
    m.set_from_user_id(r.from_user_id);
    m.set_message_type(r.message_type);
    m.set_message_priority(r.message_priority);
    // A bad type may be found after other fields are set: buildRequest throws the half-filled
    // message away when it gets false.
    if (!fillGroupId(r.group_number, r.group_type, *m.mutable_group_id())) {
        return false;
    }
    m.set_message(r.message, r.message_len);
    return true;
}

// Registration and its undoing share one record layout and one message shape.
template <class Record, class Message> bool fillInterestGroups(const Record& r, Message& m)
{
    // Both messages need set_user_id and add_groupid_list with the same spelling, and both records
    // need count and entries, for one template to serve them.
    m.set_user_id(r.user_id);
    for (std::uint32_t i = 0; i < r.count; ++i) {
        // The entry is copied out of the trailing array before use. The caller's block must hold
        // count entries from the offset of entries on.
        const GroupIdItem_t entry = trailingElement<GroupIdItem_t>(r, offsetof(Record, entries), i);
        // The list element is added before its type is known to be good. With three entries and a
        // bad second one, the loop ends at i = 1, the third is never read and nothing is sent.
        if (!fillGroupId(entry.number, entry.type, *m.add_groupid_list())) {
            return false;
        }
    }
    return true;
}

// Counts are asked for several senders at once, and a count of 0 leaves the sender list empty. The
// message types are fixed here, so the caller cannot narrow them.
bool fillGetHistoryMessageCount(const HistoryMessageCountRequest_t& r,
                                mts::HistoryMessageCountInfoRequest& m)
{
    m.set_to_user_id(r.to_user_id);
    m.set_begin_time(r.begin_time);
    m.set_time_length(r.time_length);
    for (std::uint32_t i = 0; i < r.count; ++i) {
        m.add_from_user_ids(trailingElement<std::uint64_t>(
            r, offsetof(HistoryMessageCountRequest_t, from_user_ids), i));
    }
    for (std::uint32_t type : kChatMessageTypes) {
        m.add_message_types(type);
    }
    return true;
}

// The fields that the chat history and the notification history share.
void fillHistoryWindow(const HistoryMessageRequest_t& r, mts::HistoryMessageFromUserRequest& m)
{
    m.set_to_user_id(r.to_user_id);
    m.set_begin_time(r.begin_time);
    m.set_time_length(r.time_length);
    m.set_message_count(r.message_count);
    // The flag goes with the type list that each caller adds afterwards; the odd spelling is that
    // of the generated setter.
    m.set_is_equeal_message_types(true);
}

// Names one sender and then the seven chat types 0 to 6, which is all that separates it from the
// notification request built from the same record type.
bool fillGetHistoryMessage(const HistoryMessageRequest_t& r, mts::HistoryMessageFromUserRequest& m)
{
    m.set_from_user_id(r.from_user_id);
    fillHistoryWindow(r, m);
    for (std::uint32_t type : kChatMessageTypes) {
        m.add_message_types(type);
    }
    return true;
}

// The record's from_user_id is ignored, so a caller who fills it does not narrow the result.
bool fillGetHistoryNotifyMessage(const HistoryMessageRequest_t& r,
                                 mts::HistoryMessageFromUserRequest& m)
{
    // No sender: stored notifications come from anyone.
    fillHistoryWindow(r, m);
    for (std::uint32_t type : kNotifyMessageTypes) {
        m.add_message_types(type);
    }
    return true;
}

// The group id is tested first, so a bad type ends the work before the time window is copied. No
// message types and no user id are sent with this request.
bool fillGetHistoryGroupMessage(const HistoryGroupMessageRequest_t& r,
                                mts::HistoryGroupMessageRequest& m)
{
    if (!fillGroupId(r.group_number, r.group_type, *m.mutable_group_id())) {
        return false;
    }
    m.set_begin_time(r.begin_time);
    m.set_time_length(r.time_length);
    m.set_message_count(r.message_count);
    return true;
}

constexpr Connection kTransmit = Connection::Transmit;

} // namespace

// MtsRequestOps.h declares these objects extern, which is what lets other files link to them
// although they are const.
const RequestOp<SendMsgRequest_t, mts::UplinkMessageRequest> kSendMessage{kTransmit, 0x4221,
                                                                          &fillSendMessage};
const RequestOp<SendGroupMsgRequest_t, mts::UplinkGroupMessageRequest> kSendGroupMsg{
    kTransmit, 0x4223, &fillSendGroupMsg};
// Registering and undoing it differ only in types and id, 0x4211 against 0x4212; the filled fields
// are identical.
const RequestOp<RegisterInterestGroupIdRequest_t, mts::RegisterInterestGroupIdRequest>
    kRegisterInterestGroupId{
        kTransmit, 0x4211,
        &fillInterestGroups<RegisterInterestGroupIdRequest_t, mts::RegisterInterestGroupIdRequest>};
const RequestOp<UnRegisterInterestGroupIdRequest_t, mts::UnRegisterInterestGroupIdRequest>
    kUnRegisterInterestGroupId{kTransmit, 0x4212,
                               &fillInterestGroups<UnRegisterInterestGroupIdRequest_t,
                                                   mts::UnRegisterInterestGroupIdRequest>};
const RequestOp<HistoryMessageCountRequest_t, mts::HistoryMessageCountInfoRequest>
    kGetHistoryMessageCount{kTransmit, 0x4231, &fillGetHistoryMessageCount};
const RequestOp<HistoryMessageRequest_t, mts::HistoryMessageFromUserRequest> kGetHistoryMessage{
    kTransmit, 0x4232, &fillGetHistoryMessage};
const RequestOp<HistoryGroupMessageRequest_t, mts::HistoryGroupMessageRequest>
    kGetHistoryGroupMessage{kTransmit, 0x4227, &fillGetHistoryGroupMessage};
// Uses the same command id, 0x4232, and the same message as kGetHistoryMessage, so an answer
// cannot be assigned to one of the two by its command; the first echoed message type decides.
const RequestOp<HistoryMessageRequest_t, mts::HistoryMessageFromUserRequest>
    kGetHistoryNotifyMessage{kTransmit, 0x4232, &fillGetHistoryNotifyMessage};

} // namespace kora::detail
