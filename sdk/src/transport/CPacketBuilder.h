#pragma once

#include "transport/PacketHeader.h"

#include <cstdint>

namespace kora {

// Builds the header of every outgoing frame. It holds no state of its own:
// the sequence number comes from one counter shared by the whole library, so
// any connection's builder builds any frame.
class CPacketBuilder
{
public:
    // Fills every field of `header` (magic, constants, status 200, the next
    // sequence number, reserved 0) and returns it.
    PacketHeader* MakeHeader(PacketHeader* header, std::uint32_t bodyLength,
                             std::uint16_t commandId, std::uint8_t kind) const;
};

namespace detail {

// Draws the next sequence number: the counter is incremented before use, so
// the first frame after load carries 1; 0 is skipped when the counter wraps
// (0 means "nothing sent" to every caller).
std::uint32_t nextSequence();

// Test hook: the value the counter holds now (the last number handed out).
void setSequenceCounter(std::uint32_t lastIssued);

} // namespace detail
} // namespace kora
