// The engine's device lists: the two-pass protocol (count first, then names
// into the caller's buffers) and the test devices a setting adds.

#include "PlayerApi.h"
#include "PlayerApiMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace playerapi;

namespace {

using ListFunction = int (*)(char**, int, int);

// Runs the same checks over the camera, microphone and speaker lists, then tests the engine's
// behaviour before init, its address checks and quick init/destroy cycles. Each ListCase pairs a
// list function with the test device expected at its front, and names() performs the two calls
// that fetch a list. The engine and its test-device switch are shared by the whole process, so
// every test sets the switch it needs and the fixture turns it off afterwards.
struct ListCase
{
    const char* name;
    ListFunction list;
    const char* testDevice;
};

std::vector<std::string> names(ListFunction list, int size = 512)
{
    const int count = list(nullptr, 0, 0);
    // Filled with 'x' rather than zeros, so the terminator that ends each string below has to come
    // from the list function.
    std::vector<std::vector<char>> buffers(count, std::vector<char>(size, 'x'));
    std::vector<char*> pointers;
    for (auto& buffer : buffers) {
        pointers.push_back(buffer.data());
    }
    // The second call must report the same total as the first; a device plugged in or removed
    // between the two would fail here.
    EXPECT_EQ(list(pointers.data(), count, size), count);
    std::vector<std::string> result;
    for (auto& buffer : buffers) {
        result.emplace_back(buffer.data());
    }
    return result;
}

class EngineDevicesTest : public ::testing::TestWithParam<ListCase>
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(Lumo_init(32, nullptr), 0); }
    static void TearDownTestSuite() { Lumo_destroy(); }
    void TearDown() override { setTestDevices(false); }
};

TEST_P(EngineDevicesTest, TestDevicesComeFirstAndOnlyWhenSwitchedOn)
{
    setTestDevices(false);
    const std::vector<std::string> plain = names(GetParam().list);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), GetParam().testDevice), 0);
    setTestDevices(true);
    const std::vector<std::string> withTest = names(GetParam().list);
    // Compared with the machine's own list, because the number of real devices differs from one
    // machine to the next.
    ASSERT_EQ(withTest.size(), plain.size() + 1);
    EXPECT_EQ(withTest.front(), GetParam().testDevice);
}

TEST_P(EngineDevicesTest, NamesAreCutToTheBufferAndTerminated)
{
    setTestDevices(true);
    const std::vector<std::string> cut = names(GetParam().list, 5);
    ASSERT_FALSE(cut.empty());
    // A buffer of 5 bytes holds 4 characters and the terminator.
    EXPECT_EQ(cut.front(), std::string(GetParam().testDevice).substr(0, 4));
}

TEST_P(EngineDevicesTest, FewerBuffersThanDevicesAreFilledAndTheCountIsStillGiven)
{
    setTestDevices(true);
    const int count = GetParam().list(nullptr, 0, 0);
    char buffer[64] = {};
    char* one[] = {buffer};
    // The result is the number of devices, not of names written, so a caller with too few buffers
    // can tell that some are missing.
    EXPECT_EQ(GetParam().list(one, 1, sizeof buffer), count);
    EXPECT_STREQ(buffer, GetParam().testDevice);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EngineDevicesTest,
    ::testing::Values(ListCase{"Cameras", &Lumo_getVideoDeviceList, kTestCamera},
                      ListCase{"Microphones", &Lumo_getAudioMicDeviceList, kTestMicrophone},
                      ListCase{"Speakers", &Lumo_getAudioSpeakerDeviceList, kTestSpeaker}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// Relies on no engine being initialised at this point, which is why the other suites end with
// Lumo_destroy().
TEST(EngineWithoutInitTest, CallsBeforeInitFail)
{
    std::string address = "127.0.0.1";
    EXPECT_NE(Lumo_serverConnect(1, address.data(), 1935), 0);
    EXPECT_NE(Lumo_enterRoom(1, 0), 0);
    EXPECT_EQ(Lumo_playerCreate(1, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A list asked for before init is empty rather than an error: the count is 0.
    EXPECT_EQ(Lumo_getVideoDeviceList(nullptr, 0, 0), 0);
}

TEST(EngineAddressTest, OnlyNumericAddressesAndValidPortsAreTried)
{
    ASSERT_EQ(Lumo_init(32, nullptr), 0);
    // Each text fails as a numeric IPv4 address: nothing at all, a host name, trailing text after
    // a good address, and a first part above 255.
    for (const char* address : {"", "media.example", "127.0.0.1; rm -rf /", "300.1.1.1"}) {
        // The function takes a mutable char*, so the literal is copied into a string first.
        std::string text = address;
        EXPECT_NE(Lumo_serverConnect(1, text.data(), 1935), 0) << address;
    }
    std::string loopback = "127.0.0.1";
    EXPECT_NE(Lumo_serverConnect(1, loopback.data(), 0), 0);
    // Ports end at 65535. Cut to 16 bits, 70000 would become 4464 and look valid, so the range has
    // to be checked on the full value.
    EXPECT_NE(Lumo_serverConnect(1, loopback.data(), 70000), 0);
    EXPECT_NE(Lumo_serverConnect(1, nullptr, 1935), 0);
    Lumo_destroy();
}

} // namespace

namespace {

// A destroy that follows init at once must still find the engine's loop
// running: a quit sent before the loop started was lost and the join hung.
TEST(EngineLifetimeTest, DestroyRightAfterInitNeverWaitsForEver)
{
    // Whether destroy overtakes the starting loop depends on thread timing, so one pass proves
    // little; many rounds make a bad ordering likely to show, as a test that does not end.
    for (int round = 0; round < 300; ++round) {
        ASSERT_EQ(Lumo_init(32, nullptr), 0) << round;
        Lumo_destroy();
    }
}

} // namespace
