// The device lists are read on a thread of their own and handed over whole:
// whoever asks before the thread is done waits for the full lists, the
// `listed` signal comes on the owner's thread, and an owner that goes while
// the thread still lists waits for it, so that nothing of the thread runs
// after it.

#include "DeviceListing.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <testsupport/qt/QtWait.h>
#include <thread>

namespace {

using lumo::DeviceListing;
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

    // Let the thread go only once the question is about to be asked: the
    // answer must wait for it rather than give what is there so far.
    std::thread letGo([&held] { held.release.set_value(); });
    const std::optional<DeviceLists>& lists = listing.lists();
    letGo.join();
    EXPECT_TRUE(held.finished);
    ASSERT_TRUE(lists.has_value());
    EXPECT_TRUE(same(*lists, kFound));

    // The signal still comes, once, and the lists stay the same.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return listed == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(listed, 1);
    ASSERT_TRUE(listing.lists().has_value());
    EXPECT_TRUE(same(*listing.lists(), kFound));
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
        whole = listing.lists().has_value() && same(*listing.lists(), kFound);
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
        EXPECT_FALSE(listing.lists().has_value());
    }
}

TEST(DeviceListingTest, AnOwnerThatGoesWhileTheThreadListsWaitsForIt)
{
    HeldLister held;
    int listed = 0;
    QObject receiver;
    std::atomic<bool> destroying{false};
    std::thread letGo;
    {
        DeviceListing listing;
        QObject::connect(&listing, &DeviceListing::listed, &receiver, [&] { ++listed; });
        listing.start(held.lister());
        held.entered.get_future().wait();
        // The thread is let go only when the owner has begun to go.
        letGo = std::thread([&] {
            while (!destroying) {
                std::this_thread::yield();
            }
            held.release.set_value();
        });
        destroying = true;
    }
    // The owner's end waited for the thread...
    EXPECT_TRUE(held.finished);
    letGo.join();
    // ...and the signal it posted went with the owner.
    QCoreApplication::processEvents();
    EXPECT_EQ(listed, 0);
}

} // namespace
