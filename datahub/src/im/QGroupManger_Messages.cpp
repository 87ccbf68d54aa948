// Group messages: the answer to a sent group message, ordinary group chat
// (to the instant-messaging hub) and a live room's public chat (to the room
// hub).

#include "DataIntActGlobalSignal.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "im/ImBlockReading.h"
#include "im/ImRequestSupport.h"
#include "im/ImRoomShare.h"
#include "managers/BoundedCopy.h"

using detail::ImKey;
using detail::kCompereGroupType;
using detail::kGenericGroupType;
using detail::readBlock;

void QGroupManger::RecvMsg_RecvSendGroupMsgResponse(const char* pData, int seq)
{
    const int code = pData ? static_cast<int>(detail::leadingCode(pData)) : 0;
    emit GroupLineAnswered(seq, code);
    if (!detail::isCurrentAnswer(ImKey::SendGroupMsg, seq)) {
        return;
    }
    QImDataGlobalSingle::instance()->RecvMsg_RecvSendGroupMsgResponse();
    emit DataIntActGlobalSignal::instance()->UpDataUI_RecvSendGroupMsgResponse_signle(code);
}

void QGroupManger::RecvMsg_RecvGroupMsg(const char* pData)
{
    if (!pData) {
        return;
    }
    // The number fields, and the text up to its NUL.
    const auto received = readBlock<RecvGroupMsgRequest_t>(pData);
    RecvGroupMsgRequest_t message = received;
    detail::copyBounded(message.message, received.message, sizeof(received.message));
    if (message.group_type == kGenericGroupType) {
        QImDataGlobalSingle::instance()->RecvMsg_RecvGroupMsg(message);
        return;
    }
    if (message.group_type != kCompereGroupType) {
        return;
    }
    const qint64 senderId = static_cast<qint64>(message.from_user_id);
    if (detail::roomHidesPublicChatOf(senderId)) {
        return;
    }
    DataIntActGlobalSignal::instance()->UpDataUI_RecvPublicChatMsg(
        senderId, detail::blockText(message.message));
}
