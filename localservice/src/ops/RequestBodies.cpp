/*
 * Turns a request's bytes into the message its handler reads, and refuses a body that is broken or
 * overfills a list. readRequestBody() finds the command's prototype, has listsWithinBounds() walk
 * the wire form along the prototype's descriptor, and only then parses into a new message, which
 * it hangs on the frame. The walk builds no message: withinBounds() calls itself for nested
 * messages, packedEntries() counts packed runs, and mostEntries() supplies the bounds. The table
 * of commands is made once and only read afterwards, so workers share it without a lock.
 */
#include "ops/RequestBodies.h"

#include "state/ServiceState.h"

#include "MessageTransferServer.pb.h"
#include "roomserver-v1.74.pb.h"
#include "terminal_protocol.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace kora::localservice {
namespace {

namespace tp = TerminalProtocol;
namespace rs = roomserver;
namespace mts = lumo_mts;
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::CodedInputStream;

// Message types of a history: the client asks for seven (or four) at once.
constexpr std::size_t kMostMessageTypes = 16;
// The manage levels a broadcast is addressed to: 0 to 8.
constexpr std::size_t kMostManageLevels = 9;
// Messages within messages: as deep as the parser goes.
constexpr int kMostDepth = 100;

// Ties a list to its bound by the field's full protobuf name. A field renamed in its schema but
// not here no longer matches its row and falls to the bound of 0.
struct ListBound
{
    const char* field; // full name
    std::size_t most;
};

// Every list of every request, with what the client sends at most.
constexpr ListBound kListBounds[] = {
    {"TerminalProtocol.GetFriendBasicInfoRequest.friend_id", kMostListedIds},
    {"TerminalProtocol.GetUserOnlineStateRequest.user_id", kMostListedIds},
    {"TerminalProtocol.GetGroupUserInfoRequest.user_id", kMostListedIds},
    {"lumo_mts.HistoryMessageCountInfoRequest.from_user_ids", kMostListedIds},
    {"lumo_mts.HistoryMessageCountInfoRequest.message_types", kMostMessageTypes},
    {"lumo_mts.HistoryMessageFromUserRequest.message_types", kMostMessageTypes},
    // As many as a session may register.
    {"lumo_mts.RegisterInterestGroupIdRequest.groupid_list", kMaxInterests},
    // No request of the client fills it, and no handler reads it.
    {"roomserver.cmd_req._uid_list", kMostListedIds},
    // One room is collected or dropped at a time.
    {"roomserver.user_collection_channel._channel_id", 1},
    // One user goes on or off the own black lists at a time.
    {"roomserver.user_hacker_user_list._hacker_msg_u", 1},
    {"roomserver.user_hacker_user_list._hacker_voice_u", 1},
    {"roomserver.global_gift_info_request._gift_id", kMostListedIds},
    {"roomserver.channel_broadcast._channel_manage_level", kMostManageLevels},
};

// Gives the default instance of a generated type, which nobody has to free. It serves as a
// prototype: its descriptor guides the walk over the bytes, and its New() makes the message to
// parse into.
template <typename Message> const google::protobuf::Message* reads()
{
    return &Message::default_instance();
}

// A command whose body is not read still has its row, with `none`: requestKind() can then tell it
// from a command that is not served there, though readRequestBody() leaves the frame alone in both
// cases.
std::vector<detail::RequestKind> makeRequestKinds()
{
    constexpr Server A = Server::Access;
    constexpr Server T = Server::MessageTransfer;
    const google::protobuf::Message* const none = nullptr;
    return {
        {A, 0x4101, reads<tp::LoginRequest>()},
        {A, 0x4102, none}, // keep-alive
        {A, 0x4103, reads<tp::LogoutRequest>()},
        {A, 0x4105, reads<tp::GetFriendListRequest>()},
        {A, 0x4106, reads<tp::GetGroupListRequest>()},
        {A, 0x4107, reads<tp::AddFriendRequest>()},
        {A, 0x4108, reads<tp::DeleteFriendRequest>()},
        {A, 0x4109, reads<tp::UpdateFriendBranchRequest>()},
        {A, 0x410a, reads<tp::GetUserInfoRequest>()},
        {A, 0x410b, reads<tp::UpdateFriendRemarkRequest>()},
        {A, 0x410c, reads<tp::GetFriendBasicInfoRequest>()},
        {A, 0x410f, reads<tp::AddFriendVerifyRequest>()},
        {A, 0x4111, reads<tp::AddBranchRequest>()},
        {A, 0x4112, reads<tp::DeleteBranchRequest>()},
        {A, 0x4113, reads<tp::UpdateBranchNameRequest>()},
        {A, 0x4114, reads<tp::ChangeOnlineStateRequest>()},
        {A, 0x4117, reads<tp::UpdateUserInfoRequest>()},
        {A, 0x4118, reads<tp::UpdateUserMoodRequest>()},
        {A, 0x4119, reads<tp::UpdateUserNickNameRequest>()},
        {A, 0x411a, reads<tp::UpdateAvatarRequest>()},
        {A, 0x411b, reads<tp::GetBranchListRequest>()},
        {A, 0x4121, reads<tp::JoinGroupRequest>()},
        {A, 0x4122, reads<tp::ExitGroupRequest>()},
        {A, 0x4123, reads<tp::GetGroupUserListRequest>()},
        {A, 0x4124, reads<tp::KickoutGroupUserRequest>()},
        {A, 0x4125, reads<tp::SetGroupManagerRequest>()},
        {A, 0x4126, reads<tp::CreateGroupRequest>()},
        {A, 0x4127, reads<tp::DeleteGroupRequest>()},
        {A, 0x4128, reads<tp::UpdateGroupRemarkRequest>()},
        {A, 0x4129, reads<tp::UpdateGroupNotice>()},
        {A, 0x412b, reads<tp::GetGroupInfoRequest>()},
        {A, 0x412c, reads<tp::UpdateGroupInfoRequest>()},
        {A, 0x412d, reads<tp::GetGroupUserCardRequest>()},
        {A, 0x412e, reads<tp::UpdateGroupUserCardRequest>()},
        {A, 0x412f, reads<tp::UpdateGroupOptionRequest>()},
        {A, 0x4131, reads<tp::GetGroupUserInfoRequest>()},
        {A, 0x4143, reads<tp::AddFriendConfirmRequest>()},
        {A, 0x4144, reads<tp::SetGroupMsgModeRequest>()},
        {A, 0x4145, reads<tp::SetGroupTalkModeRequest>()},
        {A, 0x4146, reads<tp::SetFriendOptionRequest>()},
        {A, 0x4147, reads<tp::GetFriendVerifyInfoRequest>()},
        {A, 0x4148, reads<tp::GetGroupOptionRequest>()},
        {A, 0x4149, reads<tp::GetUserOnlineStateRequest>()},
        {A, 0x414a, reads<tp::GetGroupManagerListRequest>()},
        {A, 0x414b, reads<tp::JoinGroupVerifyRequest>()},
        {A, 0x414c, reads<tp::JoinGroupConfirmRequest>()},
        {A, 0x3001, reads<rs::channel_master_info>()},
        {A, 0x3002, reads<rs::user_info>()},
        {A, 0x3004, reads<rs::hacker_user>()},
        {A, 0x3007, reads<rs::amusement_task_flower>()},
        {A, 0x3008, reads<rs::enter_info>()},
        {A, 0x3009, reads<rs::channel_base_info>()},
        {A, 0x300a, none}, // the own black lists
        {A, 0x300d, reads<rs::gift_expand_req>()},
        {A, 0x300e, reads<rs::live_notify_me>()},
        {A, 0x3016, reads<rs::amusement_task_heart>()},
        {A, 0x3017, reads<rs::channel_manage_user_info>()},
        {A, 0x301e, reads<rs::user_collection_channel>()},
        {A, 0x3020, reads<rs::channel_broadcast>()},
        {A, 0x3022, none}, // the own collections
        {A, 0x3023, reads<rs::cmd_req>()},
        {A, 0x303e, reads<rs::cmd_req>()},
        {A, 0x303f, reads<rs::usr_account_query_req>()},
        {A, 0x3040, reads<rs::kick_channel_user>()},
        {A, 0x3041, none}, // the car catalogue
        {A, 0x3043, reads<rs::request_free_audio_users>()},
        {A, 0x3044, reads<rs::request_free_audio>()},
        {A, 0x3050, reads<rs::notify_live_start>()},
        {A, 0x3051, reads<rs::shout_trumpet>()},
        {A, 0x3052, reads<rs::cmd_req>()},
        {A, 0x3053, reads<rs::channel_limit_user>()},
        {A, 0x3054, reads<rs::cmd_req>()},
        {A, 0x3055, reads<rs::channel_typewriting>()},
        {A, 0x3056, reads<rs::global_gift_conf_request>()},
        {A, 0x3057, reads<rs::global_gift_info_request>()},
        {A, 0x3058, reads<rs::level_control_vest_request>()},
        {A, 0x3059, reads<rs::level_control_vip_request>()},
        {A, 0x3062, reads<rs::level_control_noble_request>()},
        {A, 0x3063, reads<rs::level_control_anchor_request>()},
        {A, 0x3101, reads<rs::channel_manage_req>()},
        {A, 0x3102, reads<rs::cmd_req>()},
        {A, 0x3103, reads<rs::channel_master_req>()},
        {A, 0x3104, reads<rs::cmd_req>()},
        {A, 0x3107, reads<rs::cmd_req>()},
        {A, 0x3108, reads<rs::user_close>()},
        {A, 0x3109, reads<rs::cmd_req>()},
        {A, 0x310c, reads<rs::cmd_req_by_channel>()},
        {A, 0x310d, none}, // the gift catalogue
        {A, 0x3110, reads<rs::cmd_req>()},
        {A, 0x3112, reads<rs::cmd_req>()},
        {A, 0x3119, none}, // the rights table
        {A, 0x311b, reads<rs::cmd_req>()},
        {A, 0x311c, none}, // the own visits
        {A, 0x311f, reads<rs::cmd_req>()},
        {A, 0x3120, none}, // the unions
        {A, 0x3121, reads<rs::user_hacker_user_list>()},
        {A, 0x3501, reads<rs::mic_control_menu>()},
        {A, 0x3502, reads<rs::cmd_req_by_channel>()},
        {A, 0x3503, reads<rs::control_mic>()},
        {T, 0x4200, none}, // keep-alive
        {T, 0x4201, reads<mts::LoginRequest>()},
        {T, 0x4202, reads<mts::LogoutRequest>()},
        // Registration and its undoing: one layout, read as the first.
        {T, 0x4211, reads<mts::RegisterInterestGroupIdRequest>()},
        {T, 0x4212, reads<mts::RegisterInterestGroupIdRequest>()},
        {T, 0x4221, reads<mts::UplinkMessageRequest>()},
        {T, 0x4223, reads<mts::UplinkGroupMessageRequest>()},
        {T, 0x4227, reads<mts::HistoryGroupMessageRequest>()},
        {T, 0x4231, reads<mts::HistoryMessageCountInfoRequest>()},
        {T, 0x4232, reads<mts::HistoryMessageFromUserRequest>()},
    };
}

// Entries in a packed run of `length` bytes of `field`, or 0 when the run
// is broken. Reads no further than the entry past `most`.
std::size_t packedEntries(CodedInputStream& in, const FieldDescriptor& field, std::uint32_t length,
                          std::size_t most)
{
    // The element's type decides how to count: fixed-width elements by dividing the length, the
    // others by reading varints one after the other.
    const auto wire =
        WireFormatLite::WireTypeForFieldType(static_cast<WireFormatLite::FieldType>(field.type()));
    if (wire == WireFormatLite::WIRETYPE_FIXED32 || wire == WireFormatLite::WIRETYPE_FIXED64) {
        // For 4-byte elements a run of 12 bytes holds 3 entries, while one of 10 bytes is broken
        // (10 % 4 = 2) and gives 0. The division costs the same for any length, so `most` plays no
        // part here; the caller compares the result.
        const std::uint32_t size = wire == WireFormatLite::WIRETYPE_FIXED32 ? 4 : 8;
        return length % size == 0 && in.Skip(static_cast<int>(length)) ? length / size : 0;
    }
    // The limit keeps a varint from running into the bytes after the run: one that is cut off at
    // the run's end fails to read, and the whole run counts as broken.
    const auto limit = in.PushLimit(static_cast<int>(length));
    std::size_t entries = 0;
    std::uint64_t value = 0;
    // With `most` at 2, a run of five entries is left after the third, which is enough for the
    // caller to refuse it. Even with `most` at 0 one entry is read, so a result of 0 from a run
    // that has bytes can only mean a broken one.
    while (in.BytesUntilLimit() > 0 && entries <= most) {
        if (!in.ReadVarint64(&value)) {
            entries = 0;
            break;
        }
        ++entries;
    }
    in.PopLimit(limit);
    return entries;
}

// The length of a length-delimited field, false when it runs past what is
// left of its message (the parser refuses it then).
bool readLength(CodedInputStream& in, std::uint32_t& length)
{
    // The test against INT_MAX comes before the cast, which could otherwise turn a huge length
    // negative and let it pass as small. With 10 bytes left in the message, a length of 10 is
    // accepted and 11 is not.
    return in.ReadVarint32(&length) && length <= static_cast<std::uint32_t>(INT_MAX) &&
           static_cast<int>(length) <= in.BytesUntilLimit();
}

// Walks the fields of one message tag by tag and gives up at the first breach. The stream's limit
// must already stand at the message's end. `lists` and `unknown` belong to one call, so the
// entries of a nested message do not count toward the lists of the message around it. After false
// the stream may stand in the middle of a field, so the callers stop reading.
bool withinBounds(const Descriptor& type, CodedInputStream& in, int depth)
{
    // The outermost message has depth 0, so depths 0 to 100 are read and 101 is refused. This
    // bounds the recursion, and with it the stack, however deep a body nests.
    if (depth > kMostDepth) {
        return false;
    }
    // The lists of this message seen so far, with their entries.
    struct List
    {
        const FieldDescriptor* field;
        std::size_t most;
        std::size_t entries;
    };
    // Filled as lists turn up, one element per repeated field, so the search below stays short
    // however many entries a list has.
    std::vector<List> lists;
    std::size_t unknown = 0;
    while (const std::uint32_t tag = in.ReadTag()) {
        const FieldDescriptor* field =
            type.FindFieldByNumber(WireFormatLite::GetTagFieldNumber(tag));
        const auto wire = WireFormatLite::GetTagWireType(tag);
        const auto natural = field ? WireFormatLite::WireTypeForFieldType(
                                         static_cast<WireFormatLite::FieldType>(field->type()))
                                   : wire;
        // The parser takes a repeated number packed or with a tag for each value, whichever form
        // the schema declares. Both forms must therefore count toward the same list, even when one
        // body mixes them.
        const bool packed =
            field && field->is_packable() && wire == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
        // The count is raised before the field is skipped: 64 such fields pass and the 65th ends
        // the walk. A varint sent for a string field lands here too, as its wire type is not the
        // natural one.
        if (!field || (wire != natural && !packed)) {
            if (++unknown > kMostUnknownEntries || !WireFormatLite::SkipField(&in, tag)) {
                return false;
            }
            continue;
        }
        List* list = nullptr;
        if (field->is_repeated()) {
            auto seen = std::find_if(lists.begin(), lists.end(),
                                     [field](const List& known) { return known.field == field; });
            if (seen == lists.end()) {
                // mostEntries() compares names, so the bound is looked up once per list and
                // message and then kept beside the count.
                seen = lists.insert(lists.end(), List{field, detail::mostEntries(*field), 0});
            }
            // Good for this pass of the loop only, since a later insert may move the elements. The
            // nested call below has a vector of its own and does not disturb it.
            list = &*seen;
        }
        // What the list may still take: with a bound of 500 and 480 entries seen, a packed run is
        // read no further than its 21st varint. The min keeps the unsigned subtraction from
        // wrapping.
        const std::size_t most = list ? list->most - std::min(list->most, list->entries) : 1;
        // Holds for a field that is not packed, where each tag brings one entry.
        std::size_t entries = 1;
        if (packed) {
            std::uint32_t length = 0;
            if (!readLength(in, length)) {
                return false;
            }
            entries = packedEntries(in, *field, length, most);
            // A packed run of length 0 is valid and adds nothing; only a run that has bytes but
            // yields no entry is broken.
            if (entries == 0 && length > 0) {
                return false;
            }
        } else if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
            std::uint32_t length = 0;
            if (!readLength(in, length)) {
                return false;
            }
            // The limit ends the nested walk at the nested message's own length, and the test for
            // 0 bytes left makes sure that it got there. PopLimit() then gives the outer message
            // its own end back.
            const auto limit = in.PushLimit(static_cast<int>(length));
            const bool inside =
                withinBounds(*field->message_type(), in, depth + 1) && in.BytesUntilLimit() == 0;
            in.PopLimit(limit);
            if (!inside) {
                return false;
            }
        } else if (!WireFormatLite::SkipField(&in, tag)) {
            return false;
        }
        // Adds first and compares after: a list with a bound of 1 passes its first entry (1 > 1 is
        // false) and fails on the second, while a list with a bound of 0 fails on its first.
        if (list && (list->entries += entries) > list->most) {
            return false;
        }
    }
    // ReadTag gives 0 at the end of the message, and for a broken tag.
    return in.ConsumedEntireMessage();
}

} // namespace

// Leaves the frame in one of three states: untouched when there is no body to read, `refused` set,
// or `request` set. The last two exclude each other here, so a handler can tell a bad body from
// one that was not meant to be read.
void readRequestBody(Server server, Frame& frame)
{
    if (frame.header.kind == FrameKind::Answer) {
        return; // a client's acknowledgement of a push: nothing is read
    }
    const detail::RequestKind* kind = detail::requestKind(server, frame.header.commandId);
    if (!kind || !kind->prototype) {
        return;
    }
    // Must come before the parse, which makes room for each entry it meets: a count taken
    // afterwards would come when the memory and time are already spent.
    if (!detail::listsWithinBounds(*kind->prototype->GetDescriptor(), frame.body)) {
        frame.refused = true;
        return;
    }
    // New() makes an empty message of the prototype's type, owned by this pointer from the start.
    // The prototype itself is shared by all frames of the command and must stay unchanged.
    std::shared_ptr<google::protobuf::Message> request(kind->prototype->New());
    // The walk looks at wire form and counts only, so the parse has the last word. When it fails,
    // the partly filled message goes with the pointer and `frame.request` is not set.
    if (!parseBodyNow(frame, *request)) {
        frame.refused = true;
        return;
    }
    frame.request = std::move(request);
}

namespace detail {

const std::vector<RequestKind>& requestKinds()
{
    // Made at the first call; C++ lets one thread initialise a function's static while others
    // wait, so workers may arrive together. Nothing is added later, which keeps the pointers that
    // requestKind() returns valid.
    static const std::vector<RequestKind> kinds = makeRequestKinds();
    return kinds;
}

// Both halves of the key must match, because a command is served on one connection only: 0x4221
// has an entry for MessageTransfer, and asking for it on Access gives null.
const RequestKind* requestKind(Server server, std::uint16_t command)
{
    const std::vector<RequestKind>& kinds = requestKinds();
    const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const RequestKind& kind) {
        return kind.server == server && kind.command == command;
    });
    return it == kinds.end() ? nullptr : &*it;
}

// A list without a row gets 0, so a list newly added to a schema is refused from its first entry
// until kListBounds names a bound for it.
std::size_t mostEntries(const FieldDescriptor& field)
{
    for (const ListBound& bound : kListBounds) {
        if (field.full_name() == bound.field) {
            return bound.most;
        }
    }
    return 0;
}

// Reads the body in place, without a copy. An empty body passes: the first ReadTag() finds the end
// at once, and no list has an entry.
bool listsWithinBounds(const Descriptor& type, const std::string& body)
{
    CodedInputStream in(reinterpret_cast<const std::uint8_t*>(body.data()),
                        static_cast<int>(body.size()));
    return withinBounds(type, in, 0);
}

} // namespace detail
} // namespace kora::localservice
