// The room callback worker: one record at a time, in append order, started by
// the append that finds it idle, records freed exactly once.

#include "CoreTestEnvironment.h"
#include "show/QCallbackThread.h"
#include "show/ShowCallbackTypes.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using showcallback::detail::liveHeapCopies;

// A record that owns one heap copy and carries `value` in its error field.
CALLBACK_DATA numbered(int value)
{
    static const std::uint64_t ids[2] = {1, 2};
    RequestFreeVoiceResponse_s voice{};
    voice.user_count = 2;
    voice.user_ids = const_cast<std::uint64_t*>(ids);
    return showcallback::makeCallbackData<34>(voice, value, nullptr);
}

// Collects what the worker hands over; can hold the handler until released.
class Sink
{
public:
    void handle(const CALLBACK_DATA& data)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_started.push_back(data.error());
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_blocked; });
        // The record's copies are still there while the handler runs.
        const auto voice = data.record<RequestFreeVoiceResponse_s>();
        m_valid = m_valid && voice.user_ids && voice.user_ids[1] == 2;
        m_handled.push_back(data.error());
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }

    void block()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocked = true;
    }
    void unblock()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocked = false;
        m_changed.notify_all();
    }
    bool waitStarted(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5),
                                  [&] { return m_started.size() >= count; });
    }
    bool waitHandled(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5),
                                  [&] { return m_handled.size() >= count; });
    }
    std::vector<int> handled()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handled;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    bool copiesWereValid()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_valid;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_started;
    std::vector<int> m_handled;
    std::vector<std::thread::id> m_threads;
    bool m_blocked = false;
    bool m_valid = true;
};

void append(QCallbackThread& worker, CALLBACK_DATA data)
{
    if (worker.Append(std::move(data))) {
        worker.StartIfPending();
    }
}

TEST(CoreCallbackQueueTest, IdleAfterConstructionAndClearingNothingChangesNothing)
{
    Sink sink;
    QCallbackThread worker([&](const CALLBACK_DATA& data) { sink.handle(data); });
    EXPECT_FALSE(worker.isRunning());
    worker.ClearTasks();
    worker.StartIfPending(); // nothing marked: starts nothing
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(worker.pendingCount(), 0);
}

TEST(CoreCallbackQueueTest, BurstIsHandledInAppendOrderByOneRun)
{
    const long before = liveHeapCopies();
    Sink sink;
    QCallbackThread worker([&](const CALLBACK_DATA& data) { sink.handle(data); });
    sink.block();
    EXPECT_TRUE(worker.Append(numbered(1))) << "the first append marks the worker";
    EXPECT_FALSE(worker.Append(numbered(2))) << "later appends find it marked";
    EXPECT_FALSE(worker.Append(numbered(3)));
    worker.StartIfPending();
    ASSERT_TRUE(sink.waitStarted(1));
    worker.StartIfPending(); // while it runs: starts nothing, does not block
    sink.unblock();
    ASSERT_TRUE(sink.waitHandled(3));
    EXPECT_EQ(sink.handled(), (std::vector<int>{1, 2, 3}));
    const auto threads = sink.threads();
    EXPECT_EQ(threads[0], threads[2]) << "one run of the worker";
    EXPECT_NE(threads[0], std::this_thread::get_id());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !worker.isRunning(); }));
    EXPECT_TRUE(sink.copiesWereValid());
    EXPECT_EQ(liveHeapCopies(), before);
}

// An append at the moment the worker finds the list empty is still handled:
// many single appends, each after the previous record was handled, so that
// appends meet the worker in every phase of its ending.
TEST(CoreCallbackQueueTest, RecordAppendedWhileTheWorkerEndsIsHandled)
{
    Sink sink;
    QCallbackThread worker([&](const CALLBACK_DATA& data) { sink.handle(data); });
    constexpr int kRounds = 500;
    for (int i = 0; i < kRounds; ++i) {
        append(worker, numbered(i));
        ASSERT_TRUE(sink.waitHandled(static_cast<std::size_t>(i + 1))) << "record " << i;
    }
    EXPECT_EQ(worker.pendingCount(), 0);
}

// Several producers append concurrently while the worker drains: every
// record is handled once, and each producer's records in its own order.
TEST(CoreCallbackQueueTest, ConcurrentAppendAndDrainKeepOrderAndLoseNothing)
{
    const long before = liveHeapCopies();
    Sink sink;
    QCallbackThread worker([&](const CALLBACK_DATA& data) { sink.handle(data); });
    constexpr int kProducers = 4;
    constexpr int kEach = 400;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&worker, p] {
            for (int i = 0; i < kEach; ++i) {
                append(worker, numbered(p * 100000 + i));
            }
        });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    ASSERT_TRUE(sink.waitHandled(kProducers * kEach));
    std::vector<int> last(kProducers, -1);
    for (int value : sink.handled()) {
        const int producer = value / 100000;
        const int index = value % 100000;
        EXPECT_EQ(index, last[producer] + 1) << "producer " << producer;
        last[producer] = index;
    }
    EXPECT_EQ(sink.handled().size(), static_cast<std::size_t>(kProducers * kEach));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !worker.isRunning(); }));
    EXPECT_EQ(liveHeapCopies(), before);
}

// Clearing while a handler runs: that handler finishes with valid copies;
// the waiting records are dropped and their copies freed; the next append
// starts the worker again.
TEST(CoreCallbackQueueTest, ClearTasksWhileAHandlerRuns)
{
    const long before = liveHeapCopies();
    Sink sink;
    QCallbackThread worker([&](const CALLBACK_DATA& data) { sink.handle(data); });
    sink.block();
    append(worker, numbered(1));
    append(worker, numbered(2));
    append(worker, numbered(3));
    ASSERT_TRUE(sink.waitStarted(1));
    EXPECT_EQ(worker.pendingCount(), 2);
    worker.ClearTasks();
    EXPECT_EQ(worker.pendingCount(), 0);
    EXPECT_EQ(liveHeapCopies(), before + 1) << "only the running record's copy is left";
    sink.unblock();
    ASSERT_TRUE(sink.waitHandled(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !worker.isRunning(); }));
    EXPECT_EQ(sink.handled(), (std::vector<int>{1}));
    EXPECT_TRUE(sink.copiesWereValid());
    EXPECT_EQ(liveHeapCopies(), before);

    append(worker, numbered(4));
    ASSERT_TRUE(sink.waitHandled(2));
    EXPECT_EQ(sink.handled(), (std::vector<int>{1, 4}));
}

TEST(CoreCallbackQueueTest, RecordsWithoutATypeAreSkipped)
{
    Sink sink;
    QCallbackThread worker([&](const CALLBACK_DATA& data) { sink.handle(data); });
    append(worker, CALLBACK_DATA());
    append(worker, numbered(7));
    ASSERT_TRUE(sink.waitHandled(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !worker.isRunning(); }));
    EXPECT_EQ(sink.handled(), (std::vector<int>{7}));
}

// Shutting down waits for the running handler, drops the rest and refuses
// later records; deleting the worker afterwards is safe.
TEST(CoreCallbackQueueTest, ShutdownWaitsForTheRunningHandlerAndRefusesLaterRecords)
{
    const long before = liveHeapCopies();
    Sink sink;
    auto worker = std::make_unique<QCallbackThread>(
        [&](const CALLBACK_DATA& data) { sink.handle(data); });
    sink.block();
    append(*worker, numbered(1));
    append(*worker, numbered(2));
    ASSERT_TRUE(sink.waitStarted(1));
    // The handler is released only once Shutdown has dropped the waiting
    // record, which the blocked worker cannot have taken.
    std::thread releaser([&] {
        testsupport::waitUntil([&] { return worker->pendingCount() == 0; });
        sink.unblock();
    });
    worker->Shutdown();
    releaser.join();
    EXPECT_FALSE(worker->isRunning());
    EXPECT_EQ(sink.handled(), (std::vector<int>{1}));
    EXPECT_FALSE(worker->Append(numbered(3)));
    worker.reset();
    EXPECT_EQ(liveHeapCopies(), before);
}

// A handler that throws does not end the worker with records waiting.
TEST(CoreCallbackQueueTest, AThrowingHandlerDoesNotStopTheQueue)
{
    std::atomic<int> calls{0};
    QCallbackThread worker([&](const CALLBACK_DATA& data) {
        ++calls;
        if (data.error() == 1) {
            throw std::runtime_error("bad record");
        }
    });
    append(worker, numbered(1));
    append(worker, numbered(2));
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 2 && !worker.isRunning(); }));
}

} // namespace

namespace {

class CoreCallbackQueueBoundTest : public CoreManagersTest
{
};

// A stalled handler does not make the queue grow without bound: the network
// thread's records beyond the limit are dropped at once (never waited for),
// logged once per overflow, and the queue takes records again once there is
// room.
TEST_F(CoreCallbackQueueBoundTest, RecordsBeyondTheLimitAreDroppedAndLogged)
{
    const long before = liveHeapCopies();
    {
        Sink sink;
        QCallbackThread worker([&](const CALLBACK_DATA& data) { sink.handle(data); });
        sink.block();
        append(worker, numbered(0));
        ASSERT_TRUE(sink.waitStarted(1)); // the handler stalls on the first record
        const int limit = static_cast<int>(QCallbackThread::kMaxWaiting);
        for (int i = 1; i <= limit + 50; ++i) {
            append(worker, numbered(i));
        }
        EXPECT_EQ(worker.pendingCount(), limit);
        QStringList lines = logLines(QStringLiteral("CallbackThread.txt"));
        ASSERT_EQ(lines.size(), 1) << "one line per overflow";
        EXPECT_TRUE(lines[0].contains(QStringLiteral("callback type 34 dropped")));

        sink.unblock();
        ASSERT_TRUE(sink.waitHandled(static_cast<std::size_t>(limit) + 1));
        append(worker, numbered(-1));
        ASSERT_TRUE(sink.waitHandled(static_cast<std::size_t>(limit) + 2));
        const std::vector<int> handled = sink.handled();
        EXPECT_EQ(handled[static_cast<std::size_t>(limit)], limit) << "the first ones were kept";
        EXPECT_EQ(handled.back(), -1);
        lines = logLines(QStringLiteral("CallbackThread.txt"));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[1].contains(QStringLiteral("50 were dropped")));
        worker.Shutdown();
    }
    EXPECT_EQ(liveHeapCopies(), before) << "dropped records free their copies";
}

} // namespace
