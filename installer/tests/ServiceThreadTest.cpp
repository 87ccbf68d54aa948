/*
 * Checks how CServiceThread starts, repeats its rounds, stops and survives an exception. The
 * worker subclass holds each round at a gate, so a test decides when the thread may move on and
 * can look at it in between. Rounds, entries and exits are counted on the worker's side, and the
 * tests poll those counts or IsRunning() instead of relying on fixed sleeps.
 */
#include "ServiceThread.h"

#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

// A worker whose rounds wait for the test to let them go.
class GatedThread : public CServiceThread
{
public:
    // The gate opens before Stop(), since a round held there could not finish. Stopping here, not
    // in the base destructor, keeps the mutex, the gate and the Run override alive while the
    // thread may still use them.
    ~GatedThread() override
    {
        open();
        Stop();
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_gate.notify_all();
    }

    bool startResult = true;
    int rounds = 0;         // guarded by m_mutex
    int roundsUntilEnd = 1; // Run returns false in this round
    int throwInRound = 0;   // Run throws in this round (0: never)
    std::atomic<int> exits{0};
    std::atomic<int> entered{0}; // rounds that have begun

    int roundCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return rounds;
    }

protected:
    bool OnStart() override { return startResult; }
    bool OnExit() override
    {
        ++exits;
        return true;
    }
    bool Run() override
    {
        ++entered;
        std::unique_lock<std::mutex> lock(m_mutex);
        // The gate is never closed again, so later rounds and later starts pass straight through.
        m_gate.wait(lock, [this] { return m_open; });
        // Counted before the throw, so a failed round counts too.
        const int round = ++rounds;
        if (round == throwInRound) {
            throw std::runtime_error("round failed");
        }
        // With roundsUntilEnd 2, round 1 returns true and round 2 returns false.
        return round < roundsUntilEnd;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_open = false;
};

TEST(ServiceThreadTest, RunsOnceThroughAndCanBeStartedAgain)
{
    GatedThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start()); // running already: nothing more starts
    thread.open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !thread.IsRunning(); }));
    EXPECT_EQ(1, thread.roundCount());
    EXPECT_EQ(1, thread.exits);

    ASSERT_TRUE(thread.Start());
    // The count carries over from the first start: this is round 2, and 2 < 1 is false, so one
    // round ends it again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return thread.roundCount() == 2; }));
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(2, thread.exits);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ServiceThreadTest, ARefusedStartEndsTheThread)
{
    GatedThread thread;
    thread.startResult = false;
    EXPECT_FALSE(thread.Start());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(0, thread.roundCount());
    EXPECT_EQ(1, thread.exits);
}

TEST(ServiceThreadTest, StopWaitsForTheRoundUpToItsTimeOut)
{
    GatedThread thread;
    thread.roundsUntilEnd = 1000;
    ASSERT_TRUE(thread.Start());
    // Without this wait, Stop(20) could come before the round had begun.
    ASSERT_TRUE(testsupport::waitUntil([&] { return thread.entered == 1; }));
    EXPECT_FALSE(thread.Stop(20)); // the round is still waiting
    EXPECT_TRUE(thread.IsRunning());
    thread.open();
    EXPECT_TRUE(thread.Stop()); // the cleared run flag ends the loop
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_LT(thread.roundCount(), 1000);
    EXPECT_TRUE(thread.Stop()); // nothing left to stop
}

TEST(ServiceThreadTest, AnExceptionEndsOnlyItsRound)
{
    GatedThread thread;
    thread.throwInRound = 1;
    thread.roundsUntilEnd = 2;
    thread.open();
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !thread.IsRunning(); }));
    // Round 1 throws, yet round 2 still runs and ends the loop, with a single OnExit.
    EXPECT_EQ(2, thread.roundCount());
    EXPECT_EQ(1, thread.exits);
}

} // namespace
