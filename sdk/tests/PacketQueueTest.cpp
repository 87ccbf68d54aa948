// The received-frame queue holds a bounded number of frames and bytes: a
// receive thread that finds it full waits a bounded time for the process
// thread, then drops the frame; a stop ends that wait at once.

#include "transport/PacketQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

using kora::KoraMessage;
using kora::PacketQueue;
using namespace std::chrono_literals;

std::unique_ptr<KoraMessage> frameOf(std::int32_t size)
{
    return std::make_unique<KoraMessage>(size);
}

TEST(PacketQueueTest, AFullQueueDropsTheFrameAfterItsWait)
{
    struct Case
    {
        const char* name;
        std::size_t maxFrames;
        std::size_t maxBytes;
        std::vector<std::int32_t> sizes; // pushed in order
        std::vector<bool> accepted;
    };
    const Case cases[] = {
        {"by frames", 3, 1 << 20, {24, 24, 24, 24}, {true, true, true, false}},
        {"by bytes", 100, 100, {60, 40, 1}, {true, true, false}},
        {"one large frame fits an empty queue", 100, 100, {500, 24}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacketQueue queue(c.maxFrames, c.maxBytes, 20ms);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(queue.Push(frameOf(c.sizes[i])), c.accepted[i]) << "frame " << i;
            kept += c.accepted[i] ? 1 : 0;
        }
        EXPECT_EQ(queue.size(), kept);
        // Taking a frame makes room again.
        ASSERT_NE(queue.Pop(), nullptr);
        EXPECT_TRUE(queue.Push(frameOf(1)));
    }
}

TEST(PacketQueueTest, AWaitingFrameIsTakenOnceTheProcessThreadMakesRoom)
{
    PacketQueue queue(1, 1 << 20, 10s);
    ASSERT_TRUE(queue.Push(frameOf(24)));
    auto pushed = std::async(std::launch::async, [&] { return queue.Push(frameOf(48)); });
    EXPECT_EQ(pushed.wait_for(50ms), std::future_status::timeout) << "it waits for room";
    ASSERT_NE(queue.waitPop(1s), nullptr);
    ASSERT_EQ(pushed.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(pushed.get());
    const auto second = queue.waitPop(1s);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->size(), 48);
}

TEST(PacketQueueTest, AStopEndsTheWaitForRoomAtOnce)
{
    PacketQueue queue(1, 1 << 20, 60s);
    ASSERT_TRUE(queue.Push(frameOf(24)));
    auto pushed = std::async(std::launch::async, [&] { return queue.Push(frameOf(24)); });
    EXPECT_EQ(pushed.wait_for(50ms), std::future_status::timeout);
    queue.wake();
    ASSERT_EQ(pushed.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(pushed.get());
    EXPECT_EQ(queue.size(), 1u);
}

// A stop that comes before the push (the receive thread had not reached the
// queue yet) holds: the push on a full queue does not wait its full time.
// After reopen (the threads start again) a push waits for room again.
TEST(PacketQueueTest, AStopBeforeThePushHoldsUntilTheQueueIsReopened)
{
    PacketQueue queue(1, 1 << 20, 60s);
    ASSERT_TRUE(queue.Push(frameOf(24)));
    queue.wake();
    auto pushed = std::async(std::launch::async, [&] { return queue.Push(frameOf(24)); });
    ASSERT_EQ(pushed.wait_for(5s), std::future_status::ready) << "the stop was forgotten";
    EXPECT_FALSE(pushed.get());

    // With room, a stopped queue still keeps the frame.
    ASSERT_NE(queue.Pop(), nullptr);
    EXPECT_TRUE(queue.Push(frameOf(24)));

    queue.reopen();
    auto waiting = std::async(std::launch::async, [&] { return queue.Push(frameOf(48)); });
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "it waits for room";
    ASSERT_NE(queue.waitPop(1s), nullptr);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
}

} // namespace
