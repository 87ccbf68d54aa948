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
#include <future>
#include <memory>
#include <optional>

namespace lumo {

struct LumoAppTestAccess
{
    static void setHasMedia(LumoApp& app, bool hasMedia) { app.m_hasMedia = hasMedia; }
    // The device listing with `lister` in place of the engine's, and shorter
    // bounds for the waits at login and at exit.
    static void listDevicesWith(LumoApp& app, DeviceListing::Lister lister, int loginWaitMs,
                                int exitWaitMs)
    {
        app.m_deviceWaitAtLoginMs = loginWaitMs;
        app.m_deviceWaitAtExitMs = exitWaitMs;
        app.readDeviceLists(std::move(lister));
    }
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

// A device layer that never answers freezes neither the login, which goes
// on without device lists, nor the exit, which leaves the listing thread to
// end on its own and does not destroy the engine it is stuck in.
TEST(LumoShutdownTest, ADeviceLayerThatNeverAnswersFreezesNeitherLoginNorExit)
{
    testsupport::TempDir folder;
    testsupport::ScopedCurrentDir inFolder(folder.path()); // the logs land here
    constexpr int kLoginWaitMs = 200;
    constexpr int kExitWaitMs = 200;
    // Shared with the listing thread, which outlives the program's objects.
    struct Layer
    {
        std::promise<void> answer;
        std::shared_future<void> answered{answer.get_future().share()};
        std::atomic<bool> returned{false};
    };
    const auto layer = std::make_shared<Layer>();
    using Clock = std::chrono::steady_clock;
    auto app = std::make_unique<lumo::LumoApp>();
    lumo::LumoAppTestAccess::listDevicesWith(
        *app,
        [layer] {
            layer->answered.wait();
            layer->returned = true;
            return std::optional<lumo::DeviceLists>();
        },
        kLoginWaitMs, kExitWaitMs);
    const auto login = Clock::now();
    const lumo::DeviceLists& devices = app->devices();
    EXPECT_LT(Clock::now() - login, std::chrono::seconds(5)) << "the login waited on";
    EXPECT_TRUE(devices.cameras.isEmpty() && devices.microphones.isEmpty() &&
                devices.speakers.isEmpty());
    const auto exit = Clock::now();
    app.reset(); // the shut-down
    EXPECT_LT(Clock::now() - exit, std::chrono::seconds(5)) << "the exit waited on";
    EXPECT_FALSE(layer->returned) << "the listing thread is still in the device layer";
    layer->answer.set_value();
    EXPECT_TRUE(testsupport::waitUntil([&] { return layer->returned.load(); }));
}

} // namespace
