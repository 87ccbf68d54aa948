// Releasing the network owner while network threads still send: a sender
// that comes during the release is dropped (no second network object, no wait
// for the GUI thread that is itself waiting in Release), and a send under way
// finishes before the network object is deleted. Built to be run under
// AddressSanitizer and ThreadSanitizer as well.

#include "CoreFakeKoraCommon.h"
#include "CoreTestEnvironment.h"
#include "DataManager.h"
#include "QUserManger.h"
#include "Room2TsanQtMutex.h"
#include "show/room1/RoomRequests.h"
#include "testsupport/qt/QtWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A one-shot mark that threads wait for with a time-out.
class Mark
{
public:
    void set()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        m_changed.notify_all();
    }
    bool waitFor(int limitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(limitMs),
                                  [this] { return m_set; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

class CoreReleaseRaceTest : public CoreManagersTest
{
protected:
    std::shared_ptr<CoreFakeJournal> m_journal = std::make_shared<CoreFakeJournal>();
};

struct LateSender
{
    const char* name;
    const char* operation; // what it would send
    std::function<void(IKoraCallBackNotify&)> send;
};

// Senders that run on a network thread: the re-login after a recovered
// connection, and a friends request as the login and friend answers make.
std::vector<LateSender> lateSenders()
{
    return {
        {"re-login after recovery", "Login",
         [](IKoraCallBackNotify& receiver) { receiver.OnServerRecovered(); }},
        {"friends request from an answer", "GetFriendIdList",
         [](IKoraCallBackNotify&) {
             GetFriendIdListRequest_t request{};
             request.user_id = 7;
             QUserManger::instance()->Send_GetFriendIdListRequest(request);
         }},
    };
}

TEST_F(CoreReleaseRaceTest, ASenderOnANetworkThreadDuringTheReleaseIsDroppedWithoutAHang)
{
    for (const LateSender& sender : lateSenders()) {
        SCOPED_TRACE(sender.name);
        m_journal = std::make_shared<CoreFakeJournal>();
        CoreFakeInstall install(m_journal);
        ASSERT_NE(DataManager::CreateInstance(), nullptr);
        QUserManger::instance();
        // The connection was lost, so that its recovery logs in again.
        m_journal->notify()->OnServerDisconnected("");

        Mark stopping;
        m_journal->setRecordHook([&](const CoreFakeCall& call) {
            if (call.operation == "Stop") {
                stopping.set();
            }
        });
        std::atomic<bool> returned{false};
        std::thread network = m_journal->fireInBackground([&](IKoraCallBackNotify& receiver) {
            // The callback arrives while the owner is being released.
            if (stopping.waitFor(5000)) {
                sender.send(receiver);
            }
            returned = true;
        });
        ASSERT_TRUE(network.joinable());

        DataManager::release();
        // A sender that waited for this thread is served now, as it would be
        // once the program's event loop runs again.
        EXPECT_TRUE(testsupport::qtWaitUntil([&] { return returned.load(); }));
        network.join();
        m_journal->setRecordHook(nullptr);

        const std::vector<std::string> operations = m_journal->operations();
        EXPECT_EQ(std::count(operations.begin(), operations.end(), "ReleaseWaitTimedOut"), 0)
            << "the release waited for a callback that waited for the GUI thread";
        EXPECT_EQ(std::count(operations.begin(), operations.end(), sender.operation), 0)
            << "nothing is sent once the release has begun";
        EXPECT_EQ(m_journal->created(), 1) << "no network object is made after the release";
        EXPECT_FALSE(DataManager::isInstance());
        DataManager::release();
    }
}

TEST_F(CoreReleaseRaceTest, TheReleaseWaitsForARoomRequestBeingSent)
{
    CoreFakeInstall install(m_journal);
    ASSERT_NE(DataManager::CreateInstance(), nullptr);

    Mark sending;
    Mark stopped;
    std::atomic<bool> stopSeenDuringSend{false};
    m_journal->setRecordHook([&](const CoreFakeCall& call) {
        if (call.operation == "Stop") {
            stopped.set();
        } else if (call.operation == "GetGift") {
            sending.set();
            // The release must not go ahead while this send is under way; it
            // is given time to do so wrongly.
            stopSeenDuringSend = stopped.waitFor(500);
        }
    });
    std::thread worker([] {
        room1::detail::sendRoomRequest(991, QStringLiteral("failed"), [](DataManager& manager) {
            return manager.Send_GetGiftRequest(GetGiftRequest_s{});
        });
    });
    ASSERT_TRUE(sending.waitFor(5000));
    DataManager::release();
    worker.join();
    m_journal->setRecordHook(nullptr);

    EXPECT_FALSE(stopSeenDuringSend) << "the network object was stopped during a send";
    const std::vector<std::string> operations = m_journal->operations();
    const auto gift = std::find(operations.begin(), operations.end(), "GetGift");
    const auto stop = std::find(operations.begin(), operations.end(), "Stop");
    ASSERT_NE(gift, operations.end());
    EXPECT_LT(gift, stop);
}

TEST_F(CoreReleaseRaceTest, RoomRequestsAfterTheReleaseSendNothingAndMakeNoNetworkObject)
{
    CoreFakeInstall install(m_journal);
    ASSERT_NE(DataManager::CreateInstance(), nullptr);
    QUserManger::instance();
    DataManager::release();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const auto sequence =
            room1::detail::sendRoomRequest(991, QStringLiteral("failed"), [](DataManager& manager) {
                return manager.Send_GetGiftRequest(GetGiftRequest_s{});
            });
        EXPECT_FALSE(sequence.has_value());
        GetFriendIdListRequest_t request{};
        EXPECT_EQ(QUserManger::instance()->Send_GetFriendIdListRequest(request), 0);
        done = true;
    });
    // The event loop turns meanwhile: a sender that asked the GUI thread to
    // make a new network object would be served, and seen below.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(m_journal->created(), 1);
    EXPECT_FALSE(DataManager::isInstance());
}

} // namespace
