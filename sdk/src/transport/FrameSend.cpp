/*
 * Turns a protobuf message into one contiguous frame and sends it on the chosen connection. The
 * checks and the serialisation come first and the header second, so a message that fails early
 * uses up no sequence number. The number returned is the one written into the header.
 */
#include "transport/FrameSend.h"

#include "log/TraceOut.h"

#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"

#include <google/protobuf/message_lite.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace kora::detail {

std::uint32_t sendRequest(Connection connection, std::uint16_t commandId,
                          const google::protobuf::MessageLite& message)
{
    // A message with a required field unset is refused before it takes a
    // sequence number (serialising it would fail).
    if (!message.IsInitialized()) {
        return 0;
    }
    const std::size_t bodySize = message.ByteSizeLong();
    // Header and body together must fit in 32 bits, so the largest body let through here is
    // 4294967295 - 24 = 4294967271 bytes.
    if (bodySize > 0xFFFFFFFFu - kHeaderSize) {
        return 0;
    }
    CKoraSocket* socket = connection == Connection::Transmit
                              ? static_cast<CKoraSocket*>(CKoraSocketTransmit::GetInstance())
                              : static_cast<CKoraSocket*>(CKoraSocketAccess::GetInstance());

    const std::size_t frameSize = kHeaderSize + bodySize;
    std::unique_ptr<char[]> frame(new char[frameSize]);
    // The body is written behind a 24-byte gap, which the header fills once its number is drawn.
    if (!message.SerializeToArray(frame.get() + kHeaderSize, static_cast<int>(bodySize))) {
        return 0;
    }
    PacketHeader header;
    socket->packetBuilder().MakeHeader(&header, static_cast<std::uint32_t>(bodySize), commandId,
                                       FrameKind::Request);
    std::memcpy(frame.get(), &header, kHeaderSize);
    const int sent = socket->Send(frame.get(), static_cast<std::uint32_t>(frameSize));

    // An empty line first keeps each frame's trace apart from what came before.
    char trace[64];
    std::snprintf(trace, sizeof trace, "\nsend cmd:%x seq:%u len:%u\n",
                  static_cast<unsigned>(commandId), static_cast<unsigned>(header.sequence),
                  static_cast<unsigned>(bodySize));
    traceOut(trace);
    // A failed send has still used its number and been traced, so the numbers sent can have gaps.
    return sent == 1 ? header.sequence : 0;
}

} // namespace kora::detail
