/*
 * Copies parsed protobuf messages field by field into the plain blocks that the receiver's
 * operations are given. Texts go through copyText into arrays of fixed size; the two message
 * bodies go through copyMessageText, which also yields the length to report. The fillers write
 * just the fields they name and leave the rest of the block as the caller prepared it.
 */
#include "dispatch/im/BlockFills.h"

#include "MessageTransferServer.pb.h"
#include "terminal_protocol.pb.h"
#include "util/TextCopy.h"

namespace kora::dispatch::im {
namespace {

// A message body into a block: the text up to its first zero byte, at most
// N-1 bytes; returns the length to report, the text's byte length but never
// more than N-1.
template <std::size_t N> std::uint32_t copyMessageText(char (&dest)[N], const std::string& text)
{
    copyText(dest, text);
    // With N = 8, a text of 5 bytes reports 5 and one of 20 bytes reports 7. The length comes from
    // the source string, so a zero byte after the second of 5 bytes ends the copied text at 2
    // while 5 is still reported.
    return static_cast<std::uint32_t>(text.size() < N - 1 ? text.size() : N - 1);
}

} // namespace

void fillAddFriendNotify(AddFriendNotify_t& block, const TerminalProtocol::AddFriendNotify& message)
{
    block.user_id = message.user_id();
    block.friend_id = message.friend_id();
    // The block keeps the low 16 bits of the code: 65537 would arrive as 1.
    // fillJoinGroupAuditNotify takes its code without this cast.
    block.code = static_cast<std::uint16_t>(message.result().code());
    copyText(block.msg, message.result().msg());
}

void fillFriendVerificationRequest(FriendVerificationRequest_t& block,
                                   const TerminalProtocol::AddFriendVerifyRequest& message)
{
    block.user_id = message.user_id();
    block.friend_id = message.friend_id();
    block.type = message.type();
    block.question_type = message.question_type();
    copyText(block.verify_msg, message.verify_msg());
}

void fillJoinGroupVerifyRequest(JoinGroupVerifyRequest_t& block,
                                const TerminalProtocol::JoinGroupVerifyRequest& message)
{
    block.group_id = message.group_id();
    block.user_id = message.user_id();
    block.verify_type = message.verify_type();
    copyText(block.verify_msg, message.verify_msg());
    block.group_manager_id = message.group_manager_id();
}

void fillJoinGroupAuditNotify(JoinGroupAuditNotify_t& block,
                              const TerminalProtocol::JoinGroupNotify& message)
{
    block.code = message.result().code();
    copyText(block.msg, message.result().msg());
    block.user_id = message.user_id();
    block.group_id = message.group_id();
    block.group_manager_id = message.group_manager_id();
}

void fillRecvMsg(RecvMsgRequest_t& block, const lumo_mts::DownlinkMessageRequest& message)
{
    block.from_user_id = message.from_user_id();
    block.to_user_id = message.to_user_id();
    block.message_pts = message.message_pts();
    block.message_type = message.message_type();
    block.message_len = copyMessageText(block.message, message.message());
}

void fillRecvGroupMsg(RecvGroupMsgRequest_t& block,
                      const lumo_mts::DownlinkGroupMessageRequest& message)
{
    // The group id is a nested message here; its number and its type land in two separate fields.
    block.group_id = message.group_id().number();
    block.from_user_id = message.from_user_id();
    block.group_type = static_cast<std::uint32_t>(message.group_id().type());
    block.message_pts = message.message_pts();
    block.message_type = message.message_type();
    block.message_len = copyMessageText(block.message, message.message());
}

} // namespace kora::dispatch::im
