// Alone in its program, so that no frame was built before it runs.

#include "transport/CPacketBuilder.h"

#include <gtest/gtest.h>

namespace kora {
namespace {

TEST(SequenceStart, FirstHeaderAfterLoadCarriesOneAndTheNextTwo)
{
    PacketHeader first;
    PacketHeader second;
    CPacketBuilder().MakeHeader(&first, 0, 0x4101, FrameKind::Request);
    CPacketBuilder().MakeHeader(&second, 0, 0x4200, FrameKind::Request);
    EXPECT_EQ(first.sequence, 1u);
    EXPECT_EQ(second.sequence, 2u);
}

} // namespace
} // namespace kora
