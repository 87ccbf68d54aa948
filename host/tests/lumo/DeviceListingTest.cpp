// The device lists are read on a thread of their own and handed over whole:
// whoever asks before the thread is done waits for the full lists, the
// `listed` signal comes on the owner's thread, and an owner that goes while
// the thread still lists waits for it. Every wait has a deadline: a device
// layer that never answers leaves the asker and the owner's end free, and
// its thread, left to end on its own, reaches nothing of the owner.

#include "DeviceListing.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <testsupport/Wait.h>
#include <testsupport/qt/QtWait.h>
#include <thread>

namespace lumo {

struct DeviceListingTestAccess
{
    // `hook` runs on the owner's thread right before it begins to wait for
    // the listing thread.
    static void onWait(DeviceListing& listing, std::function<void()> hook)
    {
        listing.m_waitHook = std::move(hook);
    }
};

} // namespace lumo

namespace {

using lumo::DeviceListing;
using lumo::DeviceListingTestAccess;

// Longer than any test runs: a wait that must not pass.
constexpr int kNoDeadlineMs = 60000;
using lumo::DeviceLists;

const DeviceLists kFound{{"USB Camera", "Test Pattern Camera"},
                         {"Built-in Mic", "Headset Mic", "Test Tone Microphone"},
                         {"Speakers"}};

bool same(const DeviceLists& a, const DeviceLists& b)
{
    return a.cameras == b.cameras && a.microphones == b.microphones && a.speakers == b.speakers;
}

// A lister that says when it runs and then waits to be let go.
struct HeldLister
{
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> finished{false};

    DeviceListing::Lister lister()
    {
        return [this] {
            entered.set_value();
            release.get_future().wait();
            finished = true;
            return std::optional<DeviceLists>(kFound);
        };
    }
};

TEST(DeviceListingTest, ListsAskedForBeforeTheThreadIsDoneAreWhole)
{
    HeldLister held;
    DeviceListing listing;
    int listed = 0;
    QObject::connect(&listing, &DeviceListing::listed, &listing, [&] { ++listed; });
    listing.start(held.lister());
    held.entered.get_future().wait();
    EXPECT_TRUE(listing.isStarted());

    // The thread goes on only once the asker has begun to wait: the answer
    // must wait for it rather than give what is there so far.
    bool finishedBeforeTheWait = true;
    DeviceListingTestAccess::onWait(listing, [&held, &finishedBeforeTheWait] {
        finishedBeforeTheWait = held.finished;
        held.release.set_value();
    });
    const std::optional<DeviceLists>& lists = listing.lists(kNoDeadlineMs);
    EXPECT_FALSE(finishedBeforeTheWait);
    EXPECT_TRUE(held.finished);
    EXPECT_FALSE(listing.timedOut());
    ASSERT_TRUE(lists.has_value());
    EXPECT_TRUE(same(*lists, kFound));

    // The signal still comes, once, and the lists stay the same.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return listed == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(listed, 1);
    ASSERT_TRUE(listing.lists(kNoDeadlineMs).has_value());
    EXPECT_TRUE(same(*listing.lists(kNoDeadlineMs), kFound));
}

TEST(DeviceListingTest, TheSignalComesOnTheOwnersThreadWithTheListsReady)
{
    DeviceListing listing;
    QThread* owner = QThread::currentThread();
    bool onOwner = false;
    bool whole = false;
    int listed = 0;
    QObject::connect(&listing, &DeviceListing::listed, &listing, [&] {
        ++listed;
        onOwner = QThread::currentThread() == owner;
        whole =
            listing.lists(kNoDeadlineMs).has_value() && same(*listing.lists(kNoDeadlineMs), kFound);
    });
    listing.start([] { return std::optional<DeviceLists>(kFound); });
    // A second start does nothing: one thread, one signal.
    listing.start([] { return std::optional<DeviceLists>(DeviceLists{}); });
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return listed == 1; }));
    EXPECT_TRUE(onOwner);
    EXPECT_TRUE(whole);
}

TEST(DeviceListingTest, NoEngineNoListsAndNoStartNoWait)
{
    struct Case
    {
        const char* name;
        bool start;
        DeviceListing::Lister lister;
    };
    const Case cases[] = {
        {"no media engine", true, [] { return std::optional<DeviceLists>(); }},
        {"the engine throws", true,
         []() -> std::optional<DeviceLists> { throw std::runtime_error("no engine"); }},
        {"never started", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceListing listing;
        if (c.start) {
            listing.start(c.lister);
        }
        EXPECT_EQ(listing.isStarted(), c.start);
        EXPECT_FALSE(listing.lists(kNoDeadlineMs).has_value());
    }
}

TEST(DeviceListingTest, AnOwnerThatGoesWhileTheThreadListsWaitsForIt)
{
    HeldLister held;
    int listed = 0;
    QObject receiver;
    bool finishedBeforeTheWait = true;
    {
        DeviceListing listing;
        QObject::connect(&listing, &DeviceListing::listed, &receiver, [&] { ++listed; });
        listing.start(held.lister());
        held.entered.get_future().wait();
        // The thread is let go only once the owner's end has begun to wait.
        DeviceListingTestAccess::onWait(listing, [&held, &finishedBeforeTheWait] {
            finishedBeforeTheWait = held.finished;
            held.release.set_value();
        });
    }
    // The owner's end waited for the thread...
    EXPECT_FALSE(finishedBeforeTheWait);
    EXPECT_TRUE(held.finished);
    // ...and the signal it posted went with the owner.
    QCoreApplication::processEvents();
    EXPECT_EQ(listed, 0);
}

// A device layer that never answers (until the test lets it): the asker
// gets no lists at its deadline and goes on; lists that come later are still
// handed over; an owner that goes meanwhile does not wait past its own
// deadline, and the thread left behind posts nothing to it.
TEST(DeviceListingTest, ADeviceLayerThatNeverAnswersFreezesNeitherTheAskerNorTheEnd)
{
    using Clock = std::chrono::steady_clock;
    struct Case
    {
        const char* name;
        bool answersWhileTheOwnerLives;
    };
    const Case cases[] = {{"the answer comes late, the owner still there", true},
                          {"no answer while the owner lives", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared with the thread, which may outlive this scope's owner.
        const auto held = std::make_shared<HeldLister>();
        std::future<void> entered = held->entered.get_future();
        int listed = 0;
        QObject receiver;
        auto listing = std::make_unique<DeviceListing>();
        QObject::connect(listing.get(), &DeviceListing::listed, &receiver, [&] { ++listed; });
        listing->start([held] { return held->lister()(); });
        entered.wait();

        const auto asked = Clock::now();
        EXPECT_FALSE(listing->lists(100).has_value());
        EXPECT_TRUE(listing->timedOut());
        EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(DeviceListing::kEndWaitMs));

        if (c.answersWhileTheOwnerLives) {
            held->release.set_value();
            ASSERT_TRUE(testsupport::qtWaitUntil([&] { return listed == 1; }));
            ASSERT_TRUE(listing->lists(0).has_value());
            EXPECT_TRUE(same(*listing->lists(0), kFound));
            EXPECT_FALSE(listing->timedOut());
        }
        // The owner's end does not wait: the thread has ended, or a deadline
        // has passed already.
        const auto ending = Clock::now();
        listing.reset();
        EXPECT_LT(Clock::now() - ending, std::chrono::milliseconds(DeviceListing::kEndWaitMs));
        if (!c.answersWhileTheOwnerLives) {
            // The owner did not wait for the thread: it is still held.
            EXPECT_FALSE(held->finished);
            held->release.set_value();
            ASSERT_TRUE(testsupport::waitUntil([&] { return held->finished.load(); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(listed, 0) << "the thread left behind reached the owner that went";
        }
    }
}

} // namespace
