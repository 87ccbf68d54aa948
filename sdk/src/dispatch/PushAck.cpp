/*
 * Turns the header of a received push into a bodyless answer; the push's sequence is written after
 * MakeHeader, so it is the one sent.
 */
#include "dispatch/PushAck.h"

#include "transport/CKoraSocket.h"

namespace kora::dispatch {

int acknowledgePush(CKoraSocket& connection, const PacketHeader& push)
{
    PacketHeader ack;
    connection.packetBuilder().MakeHeader(&ack, 0, push.commandId, FrameKind::Answer);
    ack.sequence = push.sequence;
    ack.status = kStatusOk;
    return connection.Send(reinterpret_cast<const char*>(&ack), kHeaderSize);
}

} // namespace kora::dispatch
