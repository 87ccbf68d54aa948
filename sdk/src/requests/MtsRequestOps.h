#pragma once

// The message-transfer request operations: private and group messages,
// interest groups and history. All of them go to the message transfer server.

#include "ImRequestRecords.h"
#include "MessageTransferServer.pb.h"
#include "requests/RequestEmit.h"

namespace kora::detail {

extern const RequestOp<SendMsgRequest_t, lumo_mts::UplinkMessageRequest> kSendMessage;
extern const RequestOp<SendGroupMsgRequest_t, lumo_mts::UplinkGroupMessageRequest> kSendGroupMsg;
extern const RequestOp<RegisterInterestGroupIdRequest_t, lumo_mts::RegisterInterestGroupIdRequest>
    kRegisterInterestGroupId;
extern const RequestOp<UnRegisterInterestGroupIdRequest_t,
                       lumo_mts::UnRegisterInterestGroupIdRequest>
    kUnRegisterInterestGroupId;
extern const RequestOp<HistoryMessageCountRequest_t, lumo_mts::HistoryMessageCountInfoRequest>
    kGetHistoryMessageCount;
extern const RequestOp<HistoryMessageRequest_t, lumo_mts::HistoryMessageFromUserRequest>
    kGetHistoryMessage;
extern const RequestOp<HistoryGroupMessageRequest_t, lumo_mts::HistoryGroupMessageRequest>
    kGetHistoryGroupMessage;
extern const RequestOp<HistoryMessageRequest_t, lumo_mts::HistoryMessageFromUserRequest>
    kGetHistoryNotifyMessage;

} // namespace kora::detail
