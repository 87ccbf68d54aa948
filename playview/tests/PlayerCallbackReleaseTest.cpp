// The player callback runs on an engine thread while the host may be shutting
// down: it takes the room manager in one step that never creates it (and so
// never waits for the GUI thread, which may be waiting for the engine), takes
// it again after its restart delay, and finds none once the manager has been
// released.

#include "PlayViewTestSupport.h"
#include "testsupport/Wait.h"
#include "testsupport/qt/QtWait.h"

#include <QSignalSpy>

#include <chrono>
#include <future>

namespace {

class PlayerCallbackReleaseTest : public PlayViewTest
{
protected:
    PlayerCallbackReleaseTest()
        : m_restarts(DataIntActGlobalSignal::instance(),
                     &DataIntActGlobalSignal::signal_ReconnectAVServer)
    {
        connectAndEnter();
        m_player = AudioAndVideoControl::CreateInstance()->PlayerCreate(9, &m_three, nullptr,
                                                                        nullptr, nullptr);
    }

    QSignalSpy m_restarts;
    int m_three = 3;
    void* m_player = nullptr;
};

TEST_F(PlayerCallbackReleaseTest, TheManagerIsTakenWithoutTheAccessorThatMakesIt)
{
    ShowDataManager* const manager = pvtest::data();
    // ShowDataManager::instance() sets the global again on every call; the
    // callback must not use it: on an engine thread it would make a released
    // manager again, waiting for the GUI thread.
    g_pGlobal_Data = nullptr;
    playerapi::model::raisePlayerEvent(m_player, -1);
    playerapi::model::waitForEvents();
    ShowDataManager* const seen = g_pGlobal_Data;
    g_pGlobal_Data = manager;
    EXPECT_EQ(seen, nullptr) << "the callback went through ShowDataManager::instance()";
    EXPECT_EQ(m_restarts.count(), 1) << "both takes found the manager";
}

TEST_F(PlayerCallbackReleaseTest, AManagerReleasedDuringTheRestartDelayIsNeitherUsedNorMadeAgain)
{
    playview::detail::timing().callbackRestartDelayMs = 300;
    ShowDataManager* const manager = pvtest::data();
    playerapi::model::raisePlayerEvent(m_player, -1);
    // The callback has taken its once-per-room chance and sleeps.
    ASSERT_TRUE(testsupport::waitUntil([&] { return manager->m_nOperateCallbackCount == 1; }));
    ShowDataManager::release();

    // This (the GUI) thread runs no events meanwhile, as when it waits for
    // the engine at shut-down.
    std::future<void> ended =
        std::async(std::launch::async, [] { playerapi::model::waitForEvents(); });
    const bool inTime = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(inTime) << "the callback waited for the GUI thread";
    if (!inTime) {
        testsupport::qtWaitUntil(
            [&] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    }
    EXPECT_FALSE(ShowDataManager::isInstance()) << "the callback made the manager again";
    EXPECT_EQ(m_restarts.count(), 0) << "the released manager was used";
}

} // namespace
