// Answers of the message transfer server's history: stored group messages,
// message counts per sender, and stored private messages or notifications.

#include "ImAnswerRecords.h"
#include "MessageTransferServer.pb.h"
#include "dispatch/im/BlockFills.h"
#include "dispatch/im/Delivery.h"
#include "terminal_protocol.pb.h"

#include <algorithm>
#include <limits>

namespace kora::dispatch::im {
namespace {

namespace tp = TerminalProtocol;
using Notify = IKoraCallBackNotify;

// The message types that the two history requests ask for: private messages
// (0 to 6) and stored notifications (5001 to 5004). The answer echoes them.
constexpr std::uint32_t kLastPrivateMessageType = 6;
constexpr std::uint32_t kStoredAddFriendNotify = 5001;
constexpr std::uint32_t kStoredJoinGroupVerifyRequest = 5002;
constexpr std::uint32_t kStoredAddFriendVerifyRequest = 5003;
constexpr std::uint32_t kStoredJoinGroupNotify = 5004;

// The count to walk: the answer's own count, never more than it carries.
std::uint32_t walkCount(std::uint32_t announced, int carried)
{
    return std::min(announced, static_cast<std::uint32_t>(carried));
}

ListBlock<RecvGroupMsgRequest_t> groupHistory(const lumo_mts::HistoryGroupMessageResponse& message)
{
    return makeListBlock<HistoryGroupMessageResponse_t, RecvGroupMsgRequest_t>(
        offsetof(HistoryGroupMessageResponse_t, messages), message.messages(),
        [&](HistoryGroupMessageResponse_t& head) {
            head.group_id = message.group_id().number();
            head.group_type = static_cast<std::uint32_t>(message.group_id().type());
            head.current_time = message.current_time();
            head.total_count = message.total_count();
            head.count = walkCount(message.count(), message.messages_size());
            head.index = message.index();
        },
        &fillRecvGroupMsg);
}

// The messages of one sender, added up over their types in 64 bits and held
// at the largest 32-bit value: a sum that wraps would report a small count
// for a large one.
void fillHistoryCount(
    HistoryCountItem_t& element,
    const lumo_mts::HistoryMessageCountInfoResponse::HistoryMessageUser2CountInfo& info)
{
    std::uint64_t sum = 0;
    for (const auto& typeCount : info.countinfos()) {
        sum += typeCount.count();
    }
    element.from_user_id = info.from_user_id();
    element.count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

ListBlock<HistoryCountItem_t>
historyCounts(const lumo_mts::HistoryMessageCountInfoResponse& message)
{
    return makeListBlock<GetHistoryMessageCountResponse_t, HistoryCountItem_t>(
        offsetof(GetHistoryMessageCountResponse_t, message_count_infos),
        message.message_count_infos(),
        [&](GetHistoryMessageCountResponse_t& head) {
            head.to_user_id = message.to_user_id();
            head.begin_time = message.begin_time();
            head.time_length = message.time_length();
            head.user_count = static_cast<std::uint32_t>(message.message_count_infos_size());
        },
        &fillHistoryCount);
}

ListBlock<RecvMsgRequest_t> privateHistory(const lumo_mts::HistoryMessageFromUserResponse& message)
{
    return makeListBlock<HistoryMessageResponse_t, RecvMsgRequest_t>(
        offsetof(HistoryMessageResponse_t, messages), message.messages(),
        [&](HistoryMessageResponse_t& head) {
            head.from_user_id = message.from_user_id();
            head.to_user_id = message.to_user_id();
            head.current_time = message.current_time();
            head.total_count = message.total_count();
            head.count = walkCount(message.count(), message.messages_size());
            head.index = message.index();
        },
        &fillRecvMsg);
}

// ---- Stored notifications, replayed as the live push would deliver them ------
// Each is parsed from the stored message's complete bytes: a serialised
// message routinely holds zero bytes (an id field of 0, a length byte of 0),
// so cutting it at its first zero would lose it.

int ReplayAddFriendNotify(const Context& context, const std::string& bytes)
{
    return replayWith<AddFriendNotify_t, tp::AddFriendNotify>(
        context, bytes, &Notify::RecvMsg_AddFriendNotify, &fillAddFriendNotify);
}

int ReplayJoinGroupVerifyRequest(const Context& context, const std::string& bytes)
{
    return replayWith<JoinGroupVerifyRequest_t, tp::JoinGroupVerifyRequest>(
        context, bytes, &Notify::RecvMsg_JoinGroupVerifyRequest, &fillJoinGroupVerifyRequest);
}

int ReplayAddFriendVerifyRequest(const Context& context, const std::string& bytes)
{
    return replayWith<FriendVerificationRequest_t, tp::AddFriendVerifyRequest>(
        context, bytes, &Notify::RecvMsg_FriendVerificationRequest, &fillFriendVerificationRequest);
}

int ReplayJoinGroupNotify(const Context& context, const std::string& bytes)
{
    return replayWith<JoinGroupAuditNotify_t, tp::JoinGroupNotify>(
        context, bytes, &Notify::RecvMsg_JoinGroupAuditNotify, &fillJoinGroupAuditNotify);
}

// The answer to the private-message history: one call with the whole list.
int DeliverHistoryMessage(const Context& context, const FrameView& view,
                          const lumo_mts::HistoryMessageFromUserResponse& message)
{
    const ListBlock<RecvMsgRequest_t> list = privateHistory(message);
    if (!list.ok()) {
        return 0;
    }
    context.notify.call([&](IKoraCallBackNotify& n) {
        n.RecvMsg_GetHistoryMessageResponse(list.data(), view.seq());
    });
    return 1;
}

// The answer to the notification history: each stored notification of a
// known type is delivered on its own; one that does not parse, or of another
// type, is passed over.
int ReplayHistoryNotify(const Context& context,
                        const lumo_mts::HistoryMessageFromUserResponse& message)
{
    for (const lumo_mts::DownlinkMessageRequest& stored : message.messages()) {
        switch (stored.message_type()) {
        case kStoredAddFriendNotify:
            ReplayAddFriendNotify(context, stored.message());
            break;
        case kStoredJoinGroupVerifyRequest:
            ReplayJoinGroupVerifyRequest(context, stored.message());
            break;
        case kStoredAddFriendVerifyRequest:
            ReplayAddFriendVerifyRequest(context, stored.message());
            break;
        case kStoredJoinGroupNotify:
            ReplayJoinGroupNotify(context, stored.message());
            break;
        default:
            break;
        }
    }
    return 1;
}

int HandleGetHistoryMessageResponse(const Context& context, const char* frame)
{
    const FrameView view(frame);
    lumo_mts::HistoryMessageFromUserResponse message;
    if (!view.parse(message) || message.message_types_size() == 0) {
        return 0;
    }
    if (message.message_types(0) <= kLastPrivateMessageType) {
        return DeliverHistoryMessage(context, view, message);
    }
    return ReplayHistoryNotify(context, message);
}

int HandleGetHistoryGroupMessageResponse(const Context& context, const char* frame)
{
    return deliverAnswer<lumo_mts::HistoryGroupMessageResponse>(
        context, frame, &Notify::RecvMsg_GetHistoryGroupMessageResponse, &groupHistory);
}

int HandleGetHistoryMessageCountResponse(const Context& context, const char* frame)
{
    return deliverAnswer<lumo_mts::HistoryMessageCountInfoResponse>(
        context, frame, &Notify::RecvMsg_GetHistoryMessageCountResponse, &historyCounts);
}

const Registration kHistoryHandlersRows{
    {Table::Answer, 0x4227, &HandleGetHistoryGroupMessageResponse},
    {Table::Answer, 0x4231, &HandleGetHistoryMessageCountResponse},
    {Table::Answer, 0x4232, &HandleGetHistoryMessageResponse},
};

} // namespace
} // namespace kora::dispatch::im
