// Private messages and the message transfer server's answers without a body
// of their own: interest-group registration and sent messages.

#include "ImAnswerRecords.h"
#include "MessageTransferServer.pb.h"
#include "dispatch/im/BlockFills.h"
#include "dispatch/im/Delivery.h"

namespace kora::dispatch::im {
namespace {

using Notify = IKoraCallBackNotify;

int HandleRegisterInterestGroupIdResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_RegisterInterestGroupIdResponse);
}

int HandleUnRegisterInterestGroupIdResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UnRegisterInterestGroupIdResponse);
}

int HandleRecvSendMessageResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_RecvSendMessageResponse);
}

int HandleRecvSendGroupMsgResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_RecvSendGroupMsgResponse);
}

// A private message; the server expects no acknowledgement.
int HandleRecvMessage(const Context& context, const char* frame)
{
    return pushWith(context, frame, &Notify::RecvMsg_RecvMessage, Ack::None, &fillRecvMsg);
}

const Registration kMessageHandlersRows{
    {Table::Answer, 0x4211, &HandleRegisterInterestGroupIdResponse},
    {Table::Answer, 0x4212, &HandleUnRegisterInterestGroupIdResponse},
    {Table::Answer, 0x4221, &HandleRecvSendMessageResponse},
    {Table::Answer, 0x4223, &HandleRecvSendGroupMsgResponse},
    {Table::Push, 0x4222, &HandleRecvMessage},
};

} // namespace
} // namespace kora::dispatch::im
