// Downlink group messages: everything the service says to a group of users.
// The envelope names the group, the sender and a message type; the type says
// whether the message text is chat, a group notification, a room
// notification or a member's state. Each frame is acknowledged once, on the
// message-transfer connection, whatever its type.

#include "ImAnswerRecords.h"
#include "MessageTransferServer.pb.h"
#include "dispatch/im/BlockFills.h"
#include "dispatch/im/Delivery.h"
#include "dispatch/room/RoomNotifyDecoder.h"
#include "user_management_service.pb.h"
#include "util/TextCopy.h"

#include <cctype>
#include <limits>

namespace kora::dispatch::im {
namespace {

// The leading decimal number of a text (optional blanks, optional sign,
// digits), 0 when it has none, held inside the 32-bit range.
std::int32_t leadingDecimal(const std::string& text)
{
    std::size_t i = 0;
    // std::isspace is undefined for negative values, which bytes above 127 become where char is
    // signed; hence the cast.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    bool negative = false;
    // At most one sign is taken and digits must follow directly: "-12abc" gives -12, while "- 5"
    // and "+-5" give 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // This is 2147483648, the magnitude of the smallest 32-bit value. A limit of 2147483647 would
    // turn "-2147483648" into -2147483647.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the 64-bit value from overflowing however long the text is:
        // the largest intermediate is 2147483648 * 10 + 9.
        if (value > kLimit) {
            value = kLimit;
        }
    }
    value = negative ? -value : value;
    // Just the positive side can still be one too large: "99999999999" is held at 2147483648 and
    // lowered here, while its negative counterpart already fits.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

namespace ums = umsProtocol;
using Notify = IKoraCallBackNotify;
using Envelope = lumo_mts::DownlinkGroupMessageRequest;

namespace GroupMessageType {
// routeByType matches these two as separate case labels, not as a range, so raising DroppedLast to
// 18 would let 17 through.
constexpr std::uint32_t DroppedFirst = 16;
constexpr std::uint32_t DroppedLast = 17;
constexpr std::uint32_t JoinGroup = 1001;
constexpr std::uint32_t QuitGroup = 1002;
constexpr std::uint32_t KickoutGroupMember = 1003;
constexpr std::uint32_t SetGroupManager = 1004;
constexpr std::uint32_t DropGroup = 1005;
constexpr std::uint32_t UpdateGroupUserRemark = 1006;
constexpr std::uint32_t UpdateGroupInfo = 1007;
constexpr std::uint32_t UpdateGroupSetting = 1008;
constexpr std::uint32_t UpdateGroupNotice = 1009;
constexpr std::uint32_t GroupUserState = 3001;
} // namespace GroupMessageType

void call(const Context& context, PushOp op, const char* block)
{
    // The lambda holds op and block by reference, so it has to run before this function returns.
    context.notify.call([&](IKoraCallBackNotify& n) { (n.*op)(block); });
}

template <typename Block> int deliver(const Context& context, PushOp op, const Block& block)
{
    // The callback gets a bare pointer with no length or type. The compiler cannot check that op
    // expects this Block, so each pairing in routeByType must be right. The block is a local of
    // the caller, so the pointer must not be kept after the callback.
    call(context, op, reinterpret_cast<const char*>(&block));
    return 1;
}

// A group notification whose details travel as a serialised message inside
// the envelope's text: parsed completely, or dropped (0).
template <typename Message, typename Block>
int deliverNotification(const Context& context, const Envelope& envelope, PushOp op,
                        void (*fill)(Block&, const Envelope&, const Message&))
{
    Message message;
    const std::string& text = envelope.message();
    // Parsed by length, so zero bytes in the text do not cut it short. An empty text also parses
    // when the message has no required fields, and yields defaults.
    if (!message.ParseFromArray(text.data(), static_cast<int>(text.size()))) {
        return 0;
    }
    Block block{};
    fill(block, envelope, message);
    return deliver(context, op, block);
}

// The notification fillers take the group from the envelope and the details from the parsed text.
// Here user_id is the envelope's sender, while the admin's id comes from the text.
void fillKickout(KickoutGroupMemberNotify_t& block, const Envelope& envelope,
                 const ums::NotifyKickoutGroupUserRequest& message)
{
    block.group_id = envelope.group_id().number();
    block.user_id = envelope.from_user_id();
    block.admin_user_id = message.admin_user_id();
}

void fillSetManager(SetGroupManagerNotify_t& block, const Envelope& envelope,
                    const ums::NotifySetGroupManagerRequest& message)
{
    block.group_id = envelope.group_id().number();
    block.user_id = envelope.from_user_id();
    block.super_admin_user_id = message.super_admin_user_id();
    block.control_value = static_cast<std::uint16_t>(message.control_value());
}

// The one notification filler that leaves out the envelope's sender; super_admin_user_id is the
// block's only user id.
void fillDropGroup(DropGroupNotify_t& block, const Envelope& envelope,
                   const ums::NotifyDeleteGroupRequest& message)
{
    block.super_admin_user_id = message.super_admin_user_id();
    block.group_id = envelope.group_id().number();
}

void fillUserRemark(UpdateGroupUserRemarkNotify_t& block, const Envelope& envelope,
                    const ums::NotifyUpdateGroupRemarkRequest& message)
{
    block.admin_user_id = message.admin_user_id();
    block.user_id = envelope.from_user_id();
    block.group_id = envelope.group_id().number();
    copyText(block.remark, message.remark());
}

void fillGroupInfo(UpdateGroupInfoNotify_t& block, const Envelope& envelope,
                   const ums::NotifyUpdateGroupInfoRequest& message)
{
    block.user_id = envelope.from_user_id();
    block.group_id = envelope.group_id().number();
    copyText(block.group_name, message.group_name());
    copyText(block.remark, message.remark());
    block.type = message.type();
    copyText(block.group_intro, message.group_intro());
    copyText(block.group_notice, message.group_notice());
}

void fillGroupSetting(UpdateGroupSettingNotify_t& block, const Envelope& envelope,
                      const ums::NotifyUpdateGroupOptionRequest& message)
{
    block.group_id = envelope.group_id().number();
    block.user_id = envelope.from_user_id();
    block.verify_type = static_cast<std::uint16_t>(message.verify_type());
    block.channel_id = message.channel_id();
}

void fillGroupNotice(UpdateGroupNoticeNotify_t& block, const Envelope& envelope,
                     const ums::NotifyUpdateGroupNoticeRequest& message)
{
    block.user_id = envelope.from_user_id();
    block.group_id = envelope.group_id().number();
    copyText(block.notice, message.notice());
}

// Returns 1 once a block is handed to a callback, and 0 for dropped types, unparsable
// notifications and room types. A number that neither the switch nor IsRoomNotifyType claims is
// delivered as chat.
int routeByType(const Context& context, const Envelope& envelope)
{
    namespace T = GroupMessageType;
    const std::uint32_t type = envelope.message_type();
    switch (type) {
    case T::DroppedFirst:
    case T::DroppedLast:
        return 0;
    // Joining and quitting need nothing beyond the envelope, so the text is not parsed and cannot
    // cause a drop.
    case T::JoinGroup: {
        JoinGroupNotify_t block{};
        block.group_id = envelope.group_id().number();
        block.user_id = envelope.from_user_id();
        return deliver(context, &Notify::RecvMsg_JoinGroupNotify, block);
    }
    case T::QuitGroup: {
        QuitGroupNotify_t block{};
        block.group_id = envelope.group_id().number();
        block.user_id = envelope.from_user_id();
        return deliver(context, &Notify::RecvMsg_QuitGroupNotify, block);
    }
    case T::KickoutGroupMember:
        return deliverNotification(context, envelope, &Notify::RecvMsg_KickoutGroupMemberNotify,
                                   &fillKickout);
    case T::SetGroupManager:
        return deliverNotification(context, envelope, &Notify::RecvMsg_SetGroupManagerNotify,
                                   &fillSetManager);
    case T::DropGroup:
        return deliverNotification(context, envelope, &Notify::RecvMsg_DropGroupNotify,
                                   &fillDropGroup);
    case T::UpdateGroupUserRemark:
        return deliverNotification(context, envelope, &Notify::RecvMsg_UpdateGroupUserRemarkNotify,
                                   &fillUserRemark);
    case T::UpdateGroupInfo:
        return deliverNotification(context, envelope, &Notify::RecvMsg_UpdateGroupInfoNotify,
                                   &fillGroupInfo);
    case T::UpdateGroupSetting:
        return deliverNotification(context, envelope, &Notify::RecvMsg_UpdateGroupSettingNotify,
                                   &fillGroupSetting);
    case T::UpdateGroupNotice:
        return deliverNotification(context, envelope, &Notify::RecvMsg_UpdateGroupNoticeNotify,
                                   &fillGroupNotice);
    case T::GroupUserState: {
        GroupUserStateNotify_t block{};
        block.user_id = envelope.from_user_id();
        block.group_id = envelope.group_id().number();
        // The state travels as decimal text, not as a serialised message: "2" gives 2. A text
        // without a number gives 0 and is still delivered.
        block.state = leadingDecimal(envelope.message());
        return deliver(context, &Notify::RecvMsg_GroupUserStateNotify, block);
    }
    default:
        break;
    }
    // Asked after the switch, so the types handled there never reach the room decoder.
    if (room::IsRoomNotifyType(type)) {
        room::DecodeRoomNotify(context, envelope.group_id().number(), envelope.from_user_id(), type,
                               envelope.message(), envelope.message_pts());
        // Returned whatever the decoder did, so 0 does not mean here that the message was lost.
        return 0;
    }
    RecvGroupMsgRequest_t block{};
    // The group history list uses the same filler, which keeps live and stored messages alike.
    fillRecvGroupMsg(block, envelope);
    return deliver(context, &Notify::RecvMsg_RecvGroupMsg, block);
}

int RouteGroupMessage(const Context& context, const char* frame)
{
    const FrameView view(frame);
    // Runs before the parse, so the application is told of a frame even if its body proves
    // unreadable.
    context.notify.call([&](IKoraCallBackNotify& n) {
        n.OnNotifyMessageRecv(view.header.commandId, "group notify message received");
    });
    Envelope envelope;
    // Leaving here skips the acknowledgement, so an unparsable frame gets none.
    if (!view.parse(envelope)) {
        return 0;
    }
    // Whichever connection carried it, the message transfer server expects
    // the acknowledgement.
    acknowledge(Ack::Transmit, view.header);
    // Routing follows the acknowledgement, so a message that is dropped by type or has an
    // unparsable text has been acknowledged all the same.
    return routeByType(context, envelope);
}

// Both commands share one handler. Routing looks at the envelope's message type; the command id is
// merely reported through OnNotifyMessageRecv and kept in the header used to acknowledge.
const Registration kGroupRouterRows{
    {Table::Push, 0x4224, &RouteGroupMessage},
    {Table::Push, 0x4411, &RouteGroupMessage},
};

} // namespace
} // namespace kora::dispatch::im
