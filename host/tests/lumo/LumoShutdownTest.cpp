// The desktop client's shut-down order: the media engine goes before the room
// manager, so that a player callback still running on an engine thread (here
// one waiting out its restart delay) ends against a living manager, and none
// runs once the manager is gone.

#include "AudioAndVideoControl.h"
#include "DataIntActGlobalSignal.h"
#include "LumoApp.h"
#include "PlayerApi.h"
#include "PlayerApiModel.h"
#include "ShowDataManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace lumo {

struct LumoAppTestAccess
{
    static void setHasMedia(LumoApp& app, bool hasMedia) { app.m_hasMedia = hasMedia; }
};

} // namespace lumo

namespace {

TEST(LumoShutdownTest, APlayerCallbackUnderWayEndsBeforeTheRoomManagerGoes)
{
    testsupport::TempDir folder;
    testsupport::ScopedCurrentDir inFolder(folder.path()); // the logs land here

    // What the start-up makes on this thread: the hub, the room manager and
    // the engine (the model), with a player in a room.
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    ShowDataManager* manager = ShowDataManager::instance();
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    ASSERT_NE(engine, nullptr);
    char address[] = "10.0.0.8";
    ASSERT_EQ(Lumo_serverConnect(100, address, 7000), 0);
    ASSERT_EQ(Lumo_enterRoom(500, 0), 0);
    int inOut = 3;
    void* player = engine->PlayerCreate(9, &inOut, nullptr, nullptr, nullptr);
    ASSERT_NE(player, nullptr);

    std::atomic<bool> restarted{false};
    // Direct: runs on the engine thread, while the hub still exists.
    QObject::connect(hub, &DataIntActGlobalSignal::signal_ReconnectAVServer,
                     [&restarted] { restarted = true; });
    {
        lumo::LumoApp app;
        lumo::LumoAppTestAccess::setHasMedia(app, true);
        // A lost connection: the callback takes its chance to restart, then
        // waits its restart delay (a second) before it takes the manager
        // again.
        playerapi::model::raisePlayerEvent(player, -1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return manager->m_nOperateCallbackCount == 1; }));
    } // the application object goes: its shut-down
    EXPECT_TRUE(restarted) << "the room manager went while an engine callback still needed it";
    EXPECT_FALSE(ShowDataManager::isInstance());
    EXPECT_EQ(playerapi::model::callsOf("Lumo_destroy").size(), 1u);
}

} // namespace
