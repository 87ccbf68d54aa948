// The event loop's end-of-round work: what the round's tasks ask for runs
// once they are all done, before the loop waits again (a connection that
// several batches reach in one round is written once, and at once).

#include "net/EventLoop.h"

#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace kora::localservice {
namespace {

using namespace std::chrono_literals;

TEST(EventLoopTest, RoundEndWorkRunsAfterTheRoundsTasksAndBeforeTheLoopWaits)
{
    // A tick far away: work left for a later round would wait for it.
    EventLoop loop("test loop", std::chrono::hours(1), [] {});
    loop.start();
    std::mutex mutex;
    std::vector<std::string> ran;
    auto note = [&](const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        ran.push_back(what);
    };
    // The loop is held in a task of its own while the three are posted, so
    // that it takes them up together, in one round.
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<bool> held{false};
    loop.post([&] {
        held = true;
        std::lock_guard<std::mutex> wait(gate);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.load(); }, 5s));
    loop.post([&] {
        note("first");
        loop.atRoundEnd([&] {
            note("end of round");
            // Asked for at the end of the round: still before the wait.
            loop.atRoundEnd([&] { note("asked at the end"); });
        });
    });
    loop.post([&] { note("second"); });
    loop.post([&] { note("third"); });
    closed.unlock();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return ran.size() == 5;
        },
        5s));
    loop.stop();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "end of round",
                                             "asked at the end"}));
}

TEST(EventLoopTest, RoundEndWorkOfTheTasksBeforeAStopIsDone)
{
    bool written = false;
    {
        EventLoop loop("test loop", std::chrono::hours(1), [] {});
        loop.post([&] { loop.atRoundEnd([&] { written = true; }); });
        // Stopped before its thread runs: the thread finds the stop at once
        // and runs only what was posted before it.
        loop.stop();
        loop.start();
    } // joins the loop's thread
    EXPECT_TRUE(written);
}

} // namespace
} // namespace kora::localservice
