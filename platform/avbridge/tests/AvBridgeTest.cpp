// The command relay: each posted command reaches the handler registered for
// it with the posted arguments; replacing, removing and re-entrant posting;
// the stored audio device name.

#include "AvBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Guards g_seen. Handlers run on whichever thread posts the command, so a line may be added from a
// thread other than the test's own.
std::mutex g_mutex;
std::vector<std::string> g_seen;

void seen(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_seen.push_back(line);
}

// Returns the recorded lines and empties the record in one locked step. Tests therefore use it
// both to read results and, with the result ignored, to start from a clean record.
std::vector<std::string> takeSeen()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> out;
    out.swap(g_seen);
    return out;
}

// Gives each command a handler that writes its name and arguments as one line, so a test can
// compare plain strings. The bridge is a single shared instance, so these handlers stay registered
// after the test ends; they capture nothing and so hold no reference to a finished test.
void registerAll(AvBridge* bridge)
{
    bridge->RegisterHostUpMacCallCack([](int id) { seen("HostUpMac " + std::to_string(id)); });
    bridge->RegisterHostDownMacCallCack([] { seen("HostDownMac"); });
    bridge->RegisterPlayWndControl([](quint64 id, bool show) {
        seen("PlayWndControl " + std::to_string(id) + (show ? " show" : " hide"));
    });
    bridge->RegisterAllPlayWndDown([] { seen("AllPlayWndDown"); });
    bridge->RegisterStartSpeak([] { seen("StartSpeak"); });
    bridge->RegisterStopSpeak([] { seen("StopSpeak"); });
    bridge->RegisterSetPlayVol([](int v) { seen("SetPlayVol " + std::to_string(v)); });
    bridge->RegisterSetHostVol([](int v) { seen("SetHostVol " + std::to_string(v)); });
    bridge->RegisterStartAudio([] { seen("StartAudio"); });
    bridge->RegisterStopAudio([] { seen("StopAudio"); });
    // This handler is fed by SetConnectMicFlag, so the line carries the registration's name:
    // posting 7 gives "ConnctFlag 7".
    bridge->RegisterConnctFlag([](int f) { seen("ConnctFlag " + std::to_string(f)); });
}

struct CommandCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void(AvBridge*)> post;
    const char* expected;
};

class AvBridgeCommandTest : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(AvBridgeCommandTest, PostedCommandReachesItsHandlerWithItsArguments)
{
    AvBridge* bridge = AvBridge::CreateInstance();
    registerAll(bridge);
    // Registering a volume handler can at once deliver a volume that an earlier test left waiting;
    // such lines are thrown away before the post.
    takeSeen();
    GetParam().post(bridge);
    // Comparing the whole list also catches a command that runs a second handler or runs its own
    // twice.
    EXPECT_EQ(takeSeen(), std::vector<std::string>{GetParam().expected});
}

// The arguments are picked to show damage on the way: -5 needs the sign kept, and 0x100000001 is
// 4294967297, which would arrive as 1 if the id were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Commands, AvBridgeCommandTest,
    ::testing::Values(
        CommandCase{"HostUpMac", [](AvBridge* b) { b->HostUpMac(-5); }, "HostUpMac -5"},
        CommandCase{"HostDownMac", [](AvBridge* b) { b->HostDownMac(); }, "HostDownMac"},
        CommandCase{"PlayWndControl", [](AvBridge* b) { b->PlayWndControl(0x100000001ULL, false); },
                    "PlayWndControl 4294967297 hide"},
        CommandCase{"AllPlayWndDown", [](AvBridge* b) { b->AllPlayWndDown(); }, "AllPlayWndDown"},
        CommandCase{"StartSpeak", [](AvBridge* b) { b->StartSpeak(); }, "StartSpeak"},
        CommandCase{"StopSpeak", [](AvBridge* b) { b->StopSpeak(); }, "StopSpeak"},
        CommandCase{"SetPlayVol", [](AvBridge* b) { b->SetPlayVol(30); }, "SetPlayVol 30"},
        CommandCase{"SetHostVol", [](AvBridge* b) { b->SetHostVol(21000); }, "SetHostVol 21000"},
        CommandCase{"StartAudio", [](AvBridge* b) { b->StartAudio(); }, "StartAudio"},
        CommandCase{"StopAudio", [](AvBridge* b) { b->StopAudio(); }, "StopAudio"},
        CommandCase{"SetConnectMicFlag", [](AvBridge* b) { b->SetConnectMicFlag(7); },
                    "ConnctFlag 7"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST(AvBridgeTest, OneInstanceLaterRegistrationReplacesNullRemoves)
{
    AvBridge* bridge = AvBridge::CreateInstance();
    EXPECT_EQ(bridge, AvBridge::CreateInstance());
    bridge->RegisterSetPlayVol([](int v) { seen("first " + std::to_string(v)); });
    bridge->RegisterSetPlayVol([](int v) { seen("second " + std::to_string(v)); });
    // Drops whatever "first" wrote if a volume was already waiting when it was registered.
    takeSeen();
    bridge->SetPlayVol(3);
    EXPECT_EQ(takeSeen(), std::vector<std::string>{"second 3"});
    bridge->RegisterSetPlayVol(nullptr);
    // Nobody hears this 4, so it stays in the shared bridge until a play volume handler is next
    // registered. Later tests must allow for it.
    bridge->SetPlayVol(4);
    EXPECT_TRUE(takeSeen().empty());
}

// A volume posted while no handler is registered reaches the next handler
// when it registers, once, with the last value; other commands are dropped.
struct UnheardCase
{
    const char* name;
    std::function<void(AvBridge*)> unregister;
    std::function<void(AvBridge*)> postBefore;
    std::function<void(AvBridge*)> registerHandler;
    // Lines expected from the first registration after the post; empty when the command is dropped
    // or belongs to another handler.
    std::vector<std::string> atRegistration;
};

class AvBridgeUnheardTest : public ::testing::TestWithParam<UnheardCase>
{
};

TEST_P(AvBridgeUnheardTest, TheLastVolumeWaitsForItsHandler)
{
    const UnheardCase& c = GetParam();
    AvBridge* bridge = AvBridge::CreateInstance();
    // The handler has to go before the post, because handlers from earlier tests are still
    // registered and would take the command at once.
    c.unregister(bridge);
    takeSeen();
    c.postBefore(bridge);
    EXPECT_TRUE(takeSeen().empty());
    c.registerHandler(bridge);
    EXPECT_EQ(takeSeen(), c.atRegistration);
    // Handed over once: registering again brings nothing.
    c.registerHandler(bridge);
    EXPECT_TRUE(takeSeen().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, AvBridgeUnheardTest,
    ::testing::Values(
        UnheardCase{"PlayVolume", [](AvBridge* b) { b->RegisterSetPlayVol(nullptr); },
                    [](AvBridge* b) { b->SetPlayVol(30); },
                    [](AvBridge* b) {
                        b->RegisterSetPlayVol([](int v) { seen("SetPlayVol " + std::to_string(v)); });
                    },
                    {"SetPlayVol 30"}},
        UnheardCase{"HostVolumeLastWins", [](AvBridge* b) { b->RegisterSetHostVol(nullptr); },
                    [](AvBridge* b) {
                        b->SetHostVol(21000);
                        // Replaces the waiting 21000, so only 0 is handed over. Zero counts as a
                        // real volume and must not be mistaken for nothing waiting.
                        b->SetHostVol(0);
                    },
                    [](AvBridge* b) {
                        b->RegisterSetHostVol([](int v) { seen("SetHostVol " + std::to_string(v)); });
                    },
                    {"SetHostVol 0"}},
        UnheardCase{"NullRegistrationKeepsIt",
                    [](AvBridge* b) { b->RegisterSetPlayVol(nullptr); },
                    [](AvBridge* b) {
                        b->SetPlayVol(55);
                        // Registering null while 55 waits must not use it up; the real handler
                        // registered next still receives it.
                        b->RegisterSetPlayVol(nullptr);
                    },
                    [](AvBridge* b) {
                        b->RegisterSetPlayVol([](int v) { seen("SetPlayVol " + std::to_string(v)); });
                    },
                    {"SetPlayVol 55"}},
        UnheardCase{"OtherVolumeNotHanded",
                    [](AvBridge* b) {
                        b->RegisterSetPlayVol(nullptr);
                        b->RegisterSetHostVol(nullptr);
                        // Whatever an earlier case left unheard goes first.
                        b->RegisterSetHostVol([](int) {});
                    },
                    [](AvBridge* b) { b->SetPlayVol(30); },
                    [](AvBridge* b) {
                        // The waiting 30 is a play volume, so a host volume handler gets nothing.
                        // The 30 remains in the bridge after this case.
                        b->RegisterSetHostVol([](int v) { seen("SetHostVol " + std::to_string(v)); });
                    },
                    {}},
        UnheardCase{"StartAudioIsDropped", [](AvBridge* b) { b->RegisterStartAudio(nullptr); },
                    [](AvBridge* b) { b->StartAudio(); },
                    [](AvBridge* b) { b->RegisterStartAudio([] { seen("StartAudio"); }); }, {}}),
    [](const ::testing::TestParamInfo<UnheardCase>& info) { return info.param.name; });

// A volume that a handler has already taken must not also be kept as waiting: after 12 is handled,
// the replacement handler stays silent on registration.
TEST(AvBridgeTest, AVolumeHandledAtOnceIsNotHandedAgain)
{
    AvBridge* bridge = AvBridge::CreateInstance();
    bridge->RegisterSetPlayVol([](int v) { seen("SetPlayVol " + std::to_string(v)); });
    takeSeen();
    bridge->SetPlayVol(12);
    EXPECT_EQ(takeSeen(), std::vector<std::string>{"SetPlayVol 12"});
    bridge->RegisterSetPlayVol([](int v) { seen("again " + std::to_string(v)); });
    EXPECT_TRUE(takeSeen().empty());
}

// The handler posts from inside its own call, so a bridge that held a non-recursive lock while
// calling handlers would hang here. The nested command runs after the outer handler's line is
// written, which fixes the expected order.
TEST(AvBridgeTest, AHandlerMayPostFurtherCommands)
{
    AvBridge* bridge = AvBridge::CreateInstance();
    registerAll(bridge);
    // Replaces the plain handler that registerAll has just set for this command.
    bridge->RegisterAllPlayWndDown([] {
        seen("AllPlayWndDown");
        AvBridge::CreateInstance()->HostDownMac();
    });
    takeSeen();
    bridge->AllPlayWndDown();
    EXPECT_EQ(takeSeen(), (std::vector<std::string>{"AllPlayWndDown", "HostDownMac"}));
}

TEST(AvBridgeTest, HandlersRunOnThePostingThread)
{
    // Static, so the handler can write it without a capture and it still exists if the handler,
    // which stays registered, is called after this test.
    static std::thread::id handlerThread;
    AvBridge* bridge = AvBridge::CreateInstance();
    bridge->RegisterStartAudio([] { handlerThread = std::this_thread::get_id(); });
    std::thread poster([bridge] { bridge->StartAudio(); });
    // Read before the join, because a joined std::thread reports the id of no thread.
    const std::thread::id posterId = poster.get_id();
    // Besides ending the thread, the join makes the handler's write visible here, so handlerThread
    // needs no lock.
    poster.join();
    EXPECT_EQ(handlerThread, posterId);
}

TEST(AvBridgeTest, AudioDeviceNameIsKeptAndEarlierPointersStayValid)
{
    AvBridge* bridge = AvBridge::CreateInstance();
    bridge->SetAudioDevice("Microphone (USB)");
    const char* first = bridge->GetAudioDevice();
    EXPECT_STREQ(first, "Microphone (USB)");
    bridge->SetAudioDevice("Line In");
    EXPECT_STREQ(bridge->GetAudioDevice(), "Line In");
    // Compares characters, not addresses: the text behind the earlier pointer must survive a
    // change of name, so the bridge cannot simply overwrite or free it.
    EXPECT_STREQ(first, "Microphone (USB)");
    // A null name is accepted and reads back as an empty string, not as a null pointer.
    bridge->SetAudioDevice(nullptr);
    EXPECT_STREQ(bridge->GetAudioDevice(), "");
}

} // namespace
