#pragma once

// The 24-byte header in front of every frame on both connections.

#include <cstddef>
#include <cstdint>

namespace kora {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "PacketHeader maps the little-endian wire layout onto the host's integers"
#endif

#pragma pack(push, 1)
// Field order and widths are the wire layout (all integers little-endian).
// The constant bytes carry nothing the library interprets: it writes them in
// every frame it builds and never reads them from a received frame.
struct PacketHeader
{
    std::uint8_t magic[2];    // 'K', 'R'
    std::uint8_t fixed2;      // 1
    std::uint8_t fixed3;      // 1
    std::uint32_t bodyLength; // bytes behind the header
    std::uint8_t kind;        // see FrameKind
    std::uint8_t fixed9;      // 2
    std::uint16_t commandId;
    std::uint16_t fixed12;  // 4
    std::uint16_t status;   // 200 for success
    std::uint32_t sequence; // library-wide counter, never 0
    std::uint32_t reserved; // 0
};
#pragma pack(pop)

static_assert(sizeof(PacketHeader) == 24, "the frame header is 24 bytes on the wire");
static_assert(offsetof(PacketHeader, bodyLength) == 4 && offsetof(PacketHeader, kind) == 8 &&
                  offsetof(PacketHeader, commandId) == 10 && offsetof(PacketHeader, status) == 14 &&
                  offsetof(PacketHeader, sequence) == 16 && offsetof(PacketHeader, reserved) == 20,
              "header fields sit at their wire offsets");

constexpr std::uint32_t kHeaderSize = sizeof(PacketHeader);
// Largest body a receiver accepts; one byte more fails the connection.
constexpr std::uint32_t kMaxBodyLength = 0x200000;
constexpr std::uint16_t kStatusOk = 200;

namespace FrameKind {
constexpr std::uint8_t Request = 1; // from the client; received, it is a push
constexpr std::uint8_t Answer = 2;  // answer, or the client's push acknowledgement
constexpr std::uint8_t Push = 9;
} // namespace FrameKind

namespace Command {
constexpr std::uint16_t Login = 0x4101;
constexpr std::uint16_t AccessKeepAlive = 0x4102;
constexpr std::uint16_t Logout = 0x4103;
constexpr std::uint16_t KickUserOffline = 0x4104;
constexpr std::uint16_t TransmitKeepAlive = 0x4200;
constexpr std::uint16_t LoginMts = 0x4201;
constexpr std::uint16_t LogoutMts = 0x4202;
constexpr std::uint16_t FirstRoomCommand = 0x3001;
constexpr std::uint16_t LastRoomCommand = 0x3FFF;
} // namespace Command

inline bool isKeepAliveCommand(std::uint16_t commandId)
{
    return commandId == Command::AccessKeepAlive || commandId == Command::TransmitKeepAlive;
}

inline bool isRoomCommand(std::uint16_t commandId)
{
    return commandId >= Command::FirstRoomCommand && commandId <= Command::LastRoomCommand;
}

// Reads the header at the start of a received frame (the buffer may be
// unaligned).
PacketHeader readHeader(const char* frame);

} // namespace kora
