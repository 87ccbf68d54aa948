// The media engine model: state kept by the calls, scripted failures, the
// device list protocol, report files and events on engine threads.

#include "PlayerApiModel.h"

#include "PlayerApi.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

using namespace playerapi;

namespace {

// The engine state is shared by the whole process, so it is reset both before and after each test.
// Otherwise handles, scripted failures or device lists of one test would show up in the next.
class PlayerApiModelTest : public ::testing::Test
{
protected:
    PlayerApiModelTest() { model::reset(); }
    ~PlayerApiModelTest() override { model::reset(); }

    // Returns void because the ASSERT macros leave the function with a plain return. A failure in
    // here ends only this helper, not the test that called it.
    static void connect()
    {
        ASSERT_EQ(Lumo_init(32, nullptr), 0);
        // An array and not a literal, since the function takes a non-const char pointer.
        char address[] = "10.1.2.3";
        ASSERT_EQ(Lumo_serverConnect(5, address, 7000), 0);
    }
};

TEST_F(PlayerApiModelTest, CallsNeedAnInitialisedEngineAndAConnection)
{
    char address[] = "10.1.2.3";
    EXPECT_EQ(Lumo_serverConnect(5, address, 7000), Lumo_ErrNotInitialised);
    ASSERT_EQ(Lumo_init(32, nullptr), 0);
    EXPECT_EQ(Lumo_enterRoom(9, 0), Lumo_ErrNotConnected);
    EXPECT_EQ(Lumo_serverConnect(5, address, 0), Lumo_ErrBadArgument);
    ASSERT_EQ(Lumo_serverConnect(5, address, 7000), 0);
    EXPECT_EQ(Lumo_enterRoom(9, 0), 0);
    EXPECT_EQ(Lumo_leaveRoom(8), Lumo_ErrState);
    const EngineState state = model::engineState();
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(state.userId, 5u);
    EXPECT_EQ(state.address, "10.1.2.3");
    EXPECT_EQ(state.port, 7000u);
    EXPECT_EQ(state.rooms, std::vector<int>{9});
    // The first of the two entries is the call refused for lack of a connection: calls are
    // recorded before they are checked.
    EXPECT_EQ(model::callsOf("Lumo_enterRoom"),
              (std::vector<std::string>{"Lumo_enterRoom(9,0)", "Lumo_enterRoom(9,0)"}));
}

TEST_F(PlayerApiModelTest, ScriptedFailuresApplyOnceOrAlways)
{
    // Code 42 for two calls, so the third init goes through to the model.
    model::failNext("Lumo_init", 42, 2);
    EXPECT_EQ(Lumo_init(32, nullptr), 42);
    EXPECT_EQ(Lumo_init(32, nullptr), 42);
    EXPECT_EQ(Lumo_init(32, nullptr), 0);
    model::failAlways("Lumo_playerCreate");
    int value = 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Lumo_playerCreate(1, &value, nullptr, nullptr, nullptr, nullptr), nullptr);
    }
    model::clearFailures();
    // A player can be created without a connection; only starting it needs one.
    EXPECT_NE(Lumo_playerCreate(1, &value, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(PlayerApiModelTest, PlayerLifeAndStaleHandles)
{
    connect();
    int value = 3;
    char device[] = "Speakers";
    // The window 0x40 is just a non-null value to be stored; there is nothing behind it.
    void* player =
        Lumo_playerCreate(77, &value, reinterpret_cast<void*>(0x40), nullptr, nullptr, device);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(model::handleName(player), "player#1");
    EXPECT_EQ(Lumo_playerStartAudio(player), Lumo_ErrState); // not started yet
    EXPECT_EQ(Lumo_playerStart(player), 0);
    EXPECT_EQ(Lumo_playerStartAudio(player), 0);
    EXPECT_EQ(Lumo_playerSetVolume(player, 101), Lumo_ErrBadArgument);
    EXPECT_EQ(Lumo_playerSetVolume(player, 30), 0);
    EXPECT_EQ(Lumo_playerGetVolume(player), 30);
    const auto state = model::player(player);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->userId, 77u);
    EXPECT_EQ(state->inOutValue, 3);
    EXPECT_EQ(state->audioDevice, "Speakers");
    EXPECT_TRUE(state->started && state->audioOn && !state->videoOn);
    EXPECT_EQ(Lumo_playerDestroy(player), 0);
    // The entry is gone and its key is not handed out again, so the old handle is recognised as
    // stale.
    EXPECT_EQ(Lumo_playerStop(player), Lumo_ErrBadHandle);
    EXPECT_FALSE(model::player(player));
}

TEST_F(PlayerApiModelTest, HostCreateWritesTheCreationValue)
{
    ASSERT_EQ(Lumo_init(32, nullptr), 0);
    model::setHostCreateValue(55);
    int value = -1;
    void* host = Lumo_hostCreate(nullptr, nullptr, nullptr, &value, 0);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(value, 55);
    // The value passed in is kept with the host, although the caller's variable now holds 55.
    EXPECT_EQ(model::host(host)->inOutBefore, -1);
    EXPECT_EQ(Lumo_hostStart(host), Lumo_ErrNotConnected);
}

TEST_F(PlayerApiModelTest, DeviceListsFollowTheTwoPassProtocol)
{
    model::setDevices(DeviceKind::Speaker, {"Speakers", "A very long device name"});
    // First pass: no buffers, only the count.
    EXPECT_EQ(Lumo_getAudioSpeakerDeviceList(nullptr, 0, 0), 2);
    char first[16] = {};
    char second[8] = {};
    char* names[] = {first, second};
    // The size 8 applies to both buffers, so the first is cut to 7 bytes although it has room for
    // 16.
    EXPECT_EQ(Lumo_getAudioSpeakerDeviceList(names, 2, 8), 2);
    EXPECT_STREQ(first, "Speaker"); // cut to size - 1 bytes
    EXPECT_STREQ(second, "A very ");
    EXPECT_EQ(Lumo_getVideoDeviceList(nullptr, 0, 0), 0);
}

TEST_F(PlayerApiModelTest, ReportWritesAPictureAndAVoiceClip)
{
    testsupport::TempDir dir;
    connect();
    int value = 3;
    void* player = Lumo_playerCreate(9, &value, nullptr, nullptr, nullptr, nullptr);
    const std::string prefix = dir.str() + "/Report_9_";
    // A copy whose data() is writable, as the prefix parameter is a non-const char pointer.
    std::string writable = prefix;
    // The player was never started; a report needs only a valid handle.
    ASSERT_EQ(Lumo_playerReport(player, writable.data()), 0);
    const std::string picture = testsupport::readFile(prefix + "picture.png");
    EXPECT_EQ(picture.substr(1, 3), "PNG");
    EXPECT_FALSE(testsupport::readFile(prefix + "voice.mp3").empty());
}

// Atomic because the callbacks write these on an engine thread while the test thread reads them.
std::atomic<int> g_lastCode{0};
std::atomic<int> g_brokenCount{0};
// Not atomic, so it must be read only after waitForEvents() has returned.
std::thread::id g_callbackThread;

void playerCallback(int, void*, int code)
{
    g_callbackThread = std::this_thread::get_id();
    g_lastCode = code;
}

void netBroken()
{
    ++g_brokenCount;
}

TEST_F(PlayerApiModelTest, DroppedConnectionCallsBackOnAnEngineThread)
{
    // Globals are not covered by the fixture's reset and have to be cleared here.
    g_lastCode = 0;
    g_brokenCount = 0;
    ASSERT_EQ(Lumo_init(32, &netBroken), 0);
    char address[] = "10.1.2.3";
    ASSERT_EQ(Lumo_serverConnect(5, address, 7000), 0);
    ASSERT_EQ(Lumo_enterRoom(3, 0), 0);
    int value = 3;
    Lumo_playerCreate(9, &value, nullptr, nullptr, &playerCallback, nullptr);
    model::dropConnection();
    // Without this wait the checks below could run before the callbacks have.
    model::waitForEvents();
    EXPECT_EQ(g_lastCode, -1);
    EXPECT_EQ(g_brokenCount, 1);
    EXPECT_NE(g_callbackThread, std::this_thread::get_id());
    EXPECT_FALSE(model::engineState().connected);
    EXPECT_TRUE(model::engineState().rooms.empty());
}

// Grants the floor only for a length of 5, so a result of 0 also shows that the length reached the
// callback.
int grantFloor(char*, int length)
{
    return length == 5 ? 0 : -1;
}

TEST_F(PlayerApiModelTest, FloorRequestsReachTheStartSpeakCallback)
{
    ASSERT_EQ(Lumo_init(32, nullptr), 0);
    EXPECT_EQ(model::requestFloor().get(), -1); // no group chat yet
    ASSERT_NE(Lumo_groupChatCreate(&grantFloor, nullptr, nullptr), nullptr);
    EXPECT_EQ(model::requestFloor().get(), 0);
}

TEST_F(PlayerApiModelTest, GroupChatSpeakerMustExistBeforeSpeaking)
{
    connect();
    // Null callbacks are accepted at creation.
    void* chat = Lumo_groupChatCreate(nullptr, nullptr, nullptr);
    EXPECT_EQ(Lumo_groupChatStartSpeaker(chat), Lumo_ErrState);
    char device[] = "Mic";
    EXPECT_EQ(Lumo_groupChatCreateSpeaker(chat, device), 0);
    // Succeeds although the chat never entered a room.
    EXPECT_EQ(Lumo_groupChatStartSpeaker(chat), 0);
    EXPECT_TRUE(model::groupChat(chat)->speaking);
    EXPECT_EQ(Lumo_groupChatDestroySpeaker(chat), 0);
    // Destroying the speaker ends speaking too, without a separate stop call.
    EXPECT_FALSE(model::groupChat(chat)->speaking);
}

} // namespace
