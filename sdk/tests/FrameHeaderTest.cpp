// The 24-byte frame header, the library-wide sequence counter and the
// received-frame buffer.

#include "transport/CPacketBuilder.h"
#include "transport/KoraMessage.h"
#include "transport/PacketHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace kora {
namespace {

// Reads the struct's memory as it lies, so any padding or reordered field would show up in the
// comparisons below.
std::vector<unsigned char> bytesOf(const PacketHeader& header)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&header);
    return std::vector<unsigned char>(p, p + sizeof header);
}

TEST(FrameHeader, TransmitKeepAliveHeaderIsByteForByteTheWireLayout)
{
    // The counter holds the last number given out, so the header gets one more, 0x01020304. Its
    // four bytes all differ, which makes the byte order visible.
    detail::setSequenceCounter(0x01020303);
    PacketHeader header;
    CPacketBuilder().MakeHeader(&header, 0, 0x4200, FrameKind::Request);
    const std::vector<unsigned char> expected = {
        'K',  'R',  1,    1,    // magic, constants
        0,    0,    0,    0,    // body length 0
        1,    2,                // kind 1, constant 2
        0x00, 0x42,             // command 0x4200
        4,    0,                // constant 4
        200,  0,                // status 200
        0x04, 0x03, 0x02, 0x01, // sequence 0x01020304
        0,    0,    0,    0,    // reserved
    };
    EXPECT_EQ(bytesOf(header), expected);
}

TEST(FrameHeader, ArgumentsLandInTheirFieldsLittleEndian)
{
    detail::setSequenceCounter(41);
    PacketHeader header;
    // Filling the header with 0xEE first shows that MakeHeader does not rely on cleared memory:
    // the reserved field must still come out as 0.
    std::memset(&header, 0xEE, sizeof header);
    PacketHeader* returned =
        CPacketBuilder().MakeHeader(&header, 0x00ABCDEF, 0x4101, FrameKind::Answer);
    EXPECT_EQ(returned, &header);
    const std::vector<unsigned char> bytes = bytesOf(header);
    // 0x00ABCDEF is stored lowest byte first as EF CD AB 00, and the command 0x4101 as 01 41.
    EXPECT_EQ(bytes[4], 0xEF);
    EXPECT_EQ(bytes[5], 0xCD);
    EXPECT_EQ(bytes[6], 0xAB);
    EXPECT_EQ(bytes[7], 0x00);
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(bytes[10], 0x01);
    EXPECT_EQ(bytes[11], 0x41);
    EXPECT_EQ(header.sequence, 42u);
    EXPECT_EQ(header.reserved, 0u);

    const PacketHeader read = readHeader(reinterpret_cast<const char*>(bytes.data()));
    EXPECT_EQ(read.bodyLength, 0x00ABCDEFu);
    EXPECT_EQ(read.commandId, 0x4101);
    EXPECT_EQ(read.status, 200);
}

TEST(SequenceCounter, SuccessiveHeadersOnAnyBuilderCountUpByOne)
{
    // Two builders are used because the counter belongs to the library: with one per builder, both
    // headers would carry the same number.
    detail::setSequenceCounter(1000);
    PacketHeader a;
    PacketHeader b;
    CPacketBuilder first;
    CPacketBuilder second;
    first.MakeHeader(&a, 0, 0x4105, FrameKind::Request);
    second.MakeHeader(&b, 0, 0x4221, FrameKind::Request);
    EXPECT_EQ(a.sequence, 1001u);
    EXPECT_EQ(b.sequence, 1002u);
}

// Zero means "nothing sent" to every caller, so a wrapped counter skips it.
TEST(SequenceCounter, WrapSkipsZero)
{
    // The first step reaches the largest 32-bit value; the next would give 0 and yields 1 instead.
    detail::setSequenceCounter(0xFFFFFFFEu);
    EXPECT_EQ(detail::nextSequence(), 0xFFFFFFFFu);
    EXPECT_EQ(detail::nextSequence(), 1u);
    EXPECT_EQ(detail::nextSequence(), 2u);
}

TEST(SequenceCounter, EightThreadsNeverGetTheSameNumberAcrossAWrap)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 20000;
    // 8 threads draw 20000 numbers each, 160000 in all. Starting 80000 below the largest value
    // puts the wrap in the middle: half of the numbers lie before it, and the rest run from 1 to
    // 80000.
    detail::setSequenceCounter(0xFFFFFFFFu - kThreads * kPerThread / 2);
    // The outer vector gets its full size before the threads start and each thread appends only to
    // its own inner vector, so no lock is needed.
    std::vector<std::vector<std::uint32_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&seen, t] {
            CPacketBuilder builder;
            PacketHeader header;
            for (int i = 0; i < kPerThread; ++i) {
                builder.MakeHeader(&header, 0, 0x4102, FrameKind::Request);
                seen[t].push_back(header.sequence);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::uint32_t> all;
    for (const auto& numbers : seen) {
        all.insert(numbers.begin(), numbers.end());
    }
    // A set keeps equal numbers once, so a single repeated number would make it smaller than
    // 160000.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(all.count(0u), 0u);
}

TEST(KoraMessage, HoldsTheWholeFrameInOneBuffer)
{
    struct Case
    {
        std::int32_t requested;
        std::int32_t held;
    };
    // Zero and negative sizes are raised to 1, so there is always a buffer. The size counts the
    // header too: 24 + 300 gives 324.
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{24, 24}, Case{24 + 300, 324}}) {
        KoraMessage message(c.requested);
        ASSERT_NE(message.GetBuffer(), nullptr);
        EXPECT_EQ(message.size(), c.held) << c.requested;
        // Writes to each byte the message claims to hold, so that a memory checker can catch a
        // buffer shorter than its size.
        std::memset(message.GetBuffer(), 0x5A, static_cast<std::size_t>(message.size()));
    }
}

} // namespace
} // namespace kora
