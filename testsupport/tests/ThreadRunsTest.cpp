// The run counter sees every run of a restarted thread, and never goes away
// while the thread is still telling its receivers that it finished.

#include "testsupport/qt/ThreadRuns.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class Worker : public QThread
{
protected:
    void run() override {}
};

TEST(ThreadRunsTest, CountsEachRunOfARestartedThread)
{
    Worker worker;
    testsupport::ThreadRuns runs(worker);
    for (int run = 1; run <= 3; ++run) {
        worker.start();
        ASSERT_TRUE(runs.waitFor(run)) << "run " << run;
        worker.wait();
    }
    EXPECT_EQ(runs.count(), 3);
}

TEST(ThreadRunsTest, OutlivesTheFinishedSignalThatItCounted)
{
    Worker worker;
    std::atomic<bool> emissionOver{false};
    auto runs = std::make_unique<testsupport::ThreadRuns>(worker);
    // A receiver after the counter keeps the emission going once the count
    // is visible, as a slow receiver on a busy machine would.
    QObject::connect(
        &worker, &QThread::finished, &worker,
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            emissionOver = true;
        },
        Qt::DirectConnection);
    worker.start();
    ASSERT_TRUE(runs->waitFor(1));
    runs.reset();
    EXPECT_TRUE(emissionOver.load());
}

} // namespace
