// Notifications that arrive while a program releases its data managers, as
// both the terminal host and the desktop client release them
// (datahub::releaseDataManagers). A room
// notification's handler runs on the callback worker, and the programs'
// slots connected to the hub directly run there during the emission: the
// terminal host's gift slot takes the received gifts out of the room manager,
// other slots ask the login and friends managers. Meanwhile a thread of the
// desktop client (a gift worker of the room panel) asks for the room manager.
//
// Neither may wait for the GUI thread, which waits for the callback worker in
// the release, nor build a manager again once it has been released. Many
// rounds; built to run under ThreadSanitizer as well. A round that does not
// end within its watchdog's time has dead-locked: the program is aborted.

#include "CallbackData.h"
#include "CoreTestEnvironment.h"
#include "DataIntActGlobalSignal.h"
#include "DataManagersRelease.h"
#include "ImSeCodeLink.h"
#include "QChanelDateManger.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "QUserManger.h"
#include "Room2TsanQtMutex.h"
#include "ShowDataManager.h"
#include "show/ShowCallbackTypes.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kReleaseRounds = 25;
constexpr int kReleaseGiftsPerRound = 200;
constexpr int kReleaseWatchdogSeconds = 60;

// Aborts the program when a round has not ended in time: a dead-lock cannot
// be ended from inside.
class ReleaseWatchdog
{
public:
    explicit ReleaseWatchdog(const char* what)
        : m_thread([this, what] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_changed.wait_for(lock, std::chrono::seconds(kReleaseWatchdogSeconds),
                                      [this] { return m_done; })) {
                  std::fprintf(stderr, "dead-lock: %s did not end within %d s\n", what,
                               kReleaseWatchdogSeconds);
                  std::abort();
              }
          })
    {}
    ~ReleaseWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

bool anyReleasedManagerExists()
{
    return ShowDataManager::isInstance() || QGroupManger::isInstance() ||
           QUserManger::isInstance() || QLoginManger::isInstance() ||
           QChanelDateManger::isInstance() || QUpdateManger::isInstance();
}

CALLBACK_DATA releaseGiftNotification(quint32 sender)
{
    SendGiftNotify_s gift{};
    gift.uid = sender;
    gift.gift_id = 1;
    gift.count = 1;
    // Channel and anchor 0: the room a fresh manager is in.
    return showcallback::makeCallbackData<39>(gift, 0, nullptr);
}

class CoreReleaseNotifyTest : public CoreManagersTest
{
};

TEST_F(CoreReleaseNotifyTest, ANotificationDuringTheReleaseNeitherWaitsForTheGuiThreadNorRebuilds)
{
    {
        for (int round = 0; round < kReleaseRounds; ++round) {
            SCOPED_TRACE(round);
            // What the start-up makes, on this (the application's) thread.
            DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
            QImDataGlobalSingle::instance();
            ShowDataManager* room = ShowDataManager::instance();
            QUserManger::instance();
            QGroupManger::instance();
            QLoginManger::instance();
            QChanelDateManger::instance();
            QUpdateManger::instance();

            std::atomic<int> slotCalls{0};
            std::atomic<int> foreignManagers{0}; // an instance other than the published one
            // The host's gift slot, and the asks other direct slots make.
            QObject receiver;
            QObject::connect(
                hub, &DataIntActGlobalSignal::UpDateUI_ReceiveGift_signle, &receiver,
                [&, room] {
                    ShowDataManager* const found = ShowDataManager::instance();
                    if (found) {
                        if (found != room) {
                            ++foreignManagers;
                        }
                        QMutexLocker locker(&found->m_giftMutex);
                        found->m_recvGiftList.clear();
                    }
                    QUserManger::instance();
                    QLoginManger::instance();
                    QGroupManger::instance();
                    ++slotCalls;
                },
                Qt::DirectConnection);

            // A thread of the program that asks for the room manager
            // throughout the release.
            std::atomic<bool> stopAsking{false};
            std::atomic<int> asked{0};
            std::thread asker([&] {
                while (!stopAsking) {
                    ShowDataManager* const found = ShowDataManager::instance();
                    if (found && found != room) {
                        ++foreignManagers;
                    }
                    ++asked;
                    std::this_thread::yield();
                }
            });

            // The network thread queues the notifications; the release begins
            // while the worker handles them.
            std::thread network([room] {
                for (int i = 0; i < kReleaseGiftsPerRound; ++i) {
                    room->AddCallbackTask(releaseGiftNotification(static_cast<quint32>(1000 + i)));
                }
            });
            network.join();
            EXPECT_TRUE(testsupport::qtWaitUntil([&] { return slotCalls > 0 && asked > 0; }));
            {
                ReleaseWatchdog watchdog("the release");
                datahub::releaseDataManagers();
                stopAsking = true;
                asker.join();
            }
            // A build the threads asked for would be made now.
            QCoreApplication::processEvents();

            EXPECT_EQ(foreignManagers, 0) << "a manager was built again during the release";
            EXPECT_FALSE(anyReleasedManagerExists())
                << "a manager was built again after its release";
            EXPECT_EQ(g_pGlobal_Data, nullptr);
            if (HasFailure()) {
                return;
            }
        }
    }
}

// A thread that is not the application's never builds a manager and never
// waits for the application's thread to build one: it is told there is none.
// The application's thread is busy meanwhile (it runs no event loop).
TEST_F(CoreReleaseNotifyTest, AnotherThreadNeverBuildsAManagerNorWaitsForOne)
{
    struct Ask
    {
        const char* manager;
        std::function<bool()> found;
        std::function<bool()> exists;
    };
    const std::vector<Ask> asks = {
        {"room", [] { return ShowDataManager::instance() != nullptr; },
         &ShowDataManager::isInstance},
        {"login", [] { return QLoginManger::instance() != nullptr; }, &QLoginManger::isInstance},
        {"friends", [] { return QUserManger::instance() != nullptr; }, &QUserManger::isInstance},
        {"groups", [] { return QGroupManger::instance() != nullptr; }, &QGroupManger::isInstance},
        {"look-up", [] { return QChanelDateManger::instance() != nullptr; },
         &QChanelDateManger::isInstance},
        {"update", [] { return QUpdateManger::instance() != nullptr; }, &QUpdateManger::isInstance},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.manager);
        std::atomic<bool> found{true};
        {
            ReleaseWatchdog watchdog(ask.manager);
            std::thread other([&] { found = ask.found(); });
            other.join(); // without an event loop on this thread
        }
        EXPECT_FALSE(found);
        QCoreApplication::processEvents();
        EXPECT_FALSE(ask.exists());
        // Built on the application's thread, it is found from anywhere.
        ASSERT_TRUE(ask.found());
        std::thread other([&] { found = ask.found(); });
        other.join();
        EXPECT_TRUE(found);
    }
}

} // namespace
