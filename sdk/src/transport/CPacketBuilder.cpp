/*
 * Fills the headers of outgoing frames from fixed values, the caller's arguments and a
 * process-wide atomic counter, and copies headers out of received bytes.
 */
#include "transport/CPacketBuilder.h"

#include <atomic>
#include <cstring>

namespace kora {
namespace {

std::atomic<std::uint32_t>& sequenceCounter()
{
    static std::atomic<std::uint32_t> counter{0};
    return counter;
}

} // namespace

namespace detail {

std::uint32_t nextSequence()
{
    // A second round is needed only at the wrap: with the counter at 4294967295, fetch_add returns
    // that value, adding 1 gives 0, and the next draw yields 1 or higher.
    for (;;) {
        const std::uint32_t value = sequenceCounter().fetch_add(1, std::memory_order_relaxed) + 1;
        if (value != 0) {
            return value;
        }
    }
}

void setSequenceCounter(std::uint32_t lastIssued)
{
    sequenceCounter().store(lastIssued, std::memory_order_relaxed);
}

} // namespace detail

PacketHeader readHeader(const char* frame)
{
    PacketHeader header;
    // At least 24 bytes must be readable at `frame`; the length is the caller's to check.
    std::memcpy(&header, frame, sizeof header);
    return header;
}

PacketHeader* CPacketBuilder::MakeHeader(PacketHeader* header, std::uint32_t bodyLength,
                                         std::uint16_t commandId, std::uint8_t kind) const
{
    header->magic[0] = 'K';
    header->magic[1] = 'R';
    header->fixed2 = 1;
    header->fixed3 = 1;
    header->bodyLength = bodyLength;
    header->kind = kind;
    header->fixed9 = 2;
    header->commandId = commandId;
    header->fixed12 = 4;
    header->status = kStatusOk;
    header->sequence = detail::nextSequence();
    header->reserved = 0;
    return header;
}

} // namespace kora
