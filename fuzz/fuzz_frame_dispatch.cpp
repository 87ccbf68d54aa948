// Arbitrary received frames through the dispatch of both connections: the
// room answer decoder, the instant-messaging answers and pushes, the history
// replay and the group message router with the room notification decoder.
//
// Input: one byte choosing the connection (bit 0: 0 access, 1 message
// transfer), then the frame (24-byte header and body). The header's body
// length is set to the bytes that follow it, as the receive path guarantees.
// Neither connection is connected, so acknowledgements are built but not
// written.

#include "IKoraCallBackNotify.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"
#include "transport/PacketHeader.h"

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

class SilentReceiver : public IKoraCallBackNotify
{
public:
    virtual ~SilentReceiver() = default;
    void OnSocketError(int, const char*, int) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Bodies that do not parse are the common case here; their log lines
    // would drown the fuzzer's output.
    google::protobuf::SetLogHandler(nullptr);
    static SilentReceiver receiver;
    kora::CKoraSocketAccess* access = kora::CKoraSocketAccess::GetInstance();
    kora::CKoraSocketTransmit* transmit = kora::CKoraSocketTransmit::GetInstance();
    access->Init(transmit, &receiver);
    transmit->Init(access, &receiver);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kora;
    if (size < 1 + kHeaderSize || size - 1 - kHeaderSize > kMaxBodyLength) {
        return 0; // the receive path never hands on such a frame
    }
    std::string frame(reinterpret_cast<const char*>(data) + 1, size - 1);
    PacketHeader header = readHeader(frame.data());
    // An accepted login answer connects to the address it names: not a
    // place for invented addresses.
    if (header.commandId == Command::Login && header.kind == FrameKind::Answer) {
        return 0;
    }
    header.bodyLength = static_cast<std::uint32_t>(frame.size() - kHeaderSize);
    std::memcpy(&frame[0], &header, kHeaderSize);

    CKoraSocket* connection = (data[0] & 1) != 0
                                  ? static_cast<CKoraSocket*>(CKoraSocketTransmit::GetInstance())
                                  : static_cast<CKoraSocket*>(CKoraSocketAccess::GetInstance());
    connection->ProcessPacket(frame.data(), 0);
    return 0;
}
