#pragma once

// Fills of the blocks that more than one path builds: a live push and the
// same notification replayed from the history, a private message pushed and
// one carried by a history answer, a group message routed and one carried by
// a group history answer. Each takes a zero-filled block.

#include "ImAnswerRecords.h"

namespace TerminalProtocol {
class AddFriendNotify;
class AddFriendVerifyRequest;
class JoinGroupNotify;
class JoinGroupVerifyRequest;
} // namespace TerminalProtocol

namespace lumo_mts {
class DownlinkGroupMessageRequest;
class DownlinkMessageRequest;
} // namespace lumo_mts

namespace kora::dispatch::im {

void fillAddFriendNotify(AddFriendNotify_t& block,
                         const TerminalProtocol::AddFriendNotify& message);
void fillFriendVerificationRequest(FriendVerificationRequest_t& block,
                                   const TerminalProtocol::AddFriendVerifyRequest& message);
void fillJoinGroupVerifyRequest(JoinGroupVerifyRequest_t& block,
                                const TerminalProtocol::JoinGroupVerifyRequest& message);
void fillJoinGroupAuditNotify(JoinGroupAuditNotify_t& block,
                              const TerminalProtocol::JoinGroupNotify& message);

void fillRecvMsg(RecvMsgRequest_t& block, const lumo_mts::DownlinkMessageRequest& message);
void fillRecvGroupMsg(RecvGroupMsgRequest_t& block,
                      const lumo_mts::DownlinkGroupMessageRequest& message);

} // namespace kora::dispatch::im
