/*
 * Holds the two steps of delivery that need no message type: sending a push's acknowledgement on
 * the shared access or transmit socket, and reporting an answer from its header status alone.
 */
#include "dispatch/im/Delivery.h"

#include "KoraLoginRecords.h"
#include "dispatch/PushAck.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"
#include "util/TextCopy.h"

namespace kora::dispatch::im {

void acknowledge(Ack ack, const PacketHeader& push)
{
    switch (ack) {
    case Ack::None:
        return;
    case Ack::Access:
        // The send result is dropped, so a failed acknowledgement does not stop deliverPush from
        // calling the receiver.
        acknowledgePush(*CKoraSocketAccess::GetInstance(), push);
        return;
    case Ack::Transmit:
        acknowledgePush(*CKoraSocketTransmit::GetInstance(), push);
        return;
    }
}

int answerStatusOnly(const Context& context, const char* frame, AnswerOp op)
{
    const FrameView view(frame);
    ImStatusResult_t block{};
    if (view.header.status == kStatusOk) {
        block.code = 0;
        copyText(block.msg, "ok");
    } else {
        block.code = view.header.status;
        copyText(block.msg, "unknow error");
    }
    context.notify.call([&](IKoraCallBackNotify& n) {
        (n.*op)(reinterpret_cast<const char*>(&block), view.seq());
    });
    return 1;
}

} // namespace kora::dispatch::im
