// The microphone and speaker volumes on a live sound server of the test's
// own (PulseAudio in user mode, see testsupport/SoundServer.h): what the
// engine sets is what the server holds, read back through the server's own
// tool (pactl) and through the engine, over the whole range, for the tool
// bar's mute (volume 0) and for a microphone that records in mono.

#include "AV_ControlInterface.h"
#include "MixerVolume.h"
#include "PulseMixerBackend.h"
#include "testsupport/SoundServer.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <vector>

using playview::detail::PulseMixerBackend;
using testsupport::SoundServer;

namespace {

// The server's normal (100 %) volume.
constexpr long kServerNorm = 65536;

// The raw volume of each channel of a device as the server reports it
// ("Volume: front-left: 32768 /  50% / ..."); empty when it cannot be read.
std::vector<long> serverVolumes(const SoundServer& server, const std::string& query,
                                const std::string& device)
{
    std::vector<long> volumes;
    const auto out = server.pactl({query, device});
    if (!out) {
        return volumes;
    }
    static const std::regex channel(R"(:\s*(\d+)\s*/\s*\d+%)");
    for (auto it = std::sregex_iterator(out->begin(), out->end(), channel);
         it != std::sregex_iterator(); ++it) {
        volumes.push_back(std::stol((*it)[1].str()));
    }
    return volumes;
}

// What the server should hold for a mixer value (0..65535 spans the server's
// 0..100 %).
long expectedServerVolume(long value)
{
    return (value * kServerNorm + 65535 / 2) / 65535;
}

class PulseMixerSoundServerTest : public ::testing::Test
{
protected:
    // One server for the whole program: the engine's core finds its mixer
    // once, when it is made.
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir();
        s_server = new SoundServer((s_dir->path() / "stereo").string());
        if (s_server->start()) {
            setenv("PULSE_SERVER", s_server->address().c_str(), 1);
        }
    }
    static void TearDownTestSuite()
    {
        unsetenv("PULSE_SERVER");
        delete s_server;
        delete s_dir;
    }

    void SetUp() override
    {
        if (!s_server->running()) {
            GTEST_SKIP() << "no sound server could be started on this machine: "
                         << s_server->error();
        }
        setenv("PULSE_SERVER", s_server->address().c_str(), 1);
    }

    static testsupport::TempDir* s_dir;
    static SoundServer* s_server;
};

testsupport::TempDir* PulseMixerSoundServerTest::s_dir = nullptr;
SoundServer* PulseMixerSoundServerTest::s_server = nullptr;

struct VolumeCase
{
    int value;
    int readBack; // what the engine reads back
};

const VolumeCase kVolumes[] = {
    {0, 0},          // off, the tool bar's mute
    {1, 1},          // the smallest step
    {21000, 21000},  // the engine's start value
    {32768, 32768},  // half
    {65534, 65534},  //
    {65535, 65535},  // full: the server's 100 %
    {70000, 65535},  // above full: full
};

TEST_F(PulseMixerSoundServerTest, TheMicrophoneVolumeIsTheDefaultSourcesOnTheServer)
{
    AV_ControlInterface* core = AV_CreateInstance();
    ASSERT_NE(core, nullptr);
    MixerVolume mixer(std::make_unique<PulseMixerBackend>());
    mixer.Open(0);
    ASSERT_TRUE(mixer.HasRecordControl());
    for (const VolumeCase& c : kVolumes) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(core->AV_SetHostVolume(c.value));
        const long expected = expectedServerVolume(c.readBack);
        EXPECT_EQ(serverVolumes(*s_server, "get-source-volume", SoundServer::kMicrophone),
                  std::vector<long>(2, expected));
        int value = -1;
        EXPECT_TRUE(mixer.GetControlValue(mixer.m_recordMixerIndex, mixer.m_recordControlId, &value));
        EXPECT_EQ(value, c.readBack);
    }
}

TEST_F(PulseMixerSoundServerTest, MuteAndBackKeepTheServersMuteSwitchAlone)
{
    // The tool bar mutes the microphone by setting its volume to 0, and
    // gives it back its slider's value; the server's own mute switch is the
    // user's and stays off.
    AV_ControlInterface* core = AV_CreateInstance();
    ASSERT_NE(core, nullptr);
    core->AV_SetHostVolume(30000);
    core->AV_SetHostVolume(0);
    EXPECT_EQ(serverVolumes(*s_server, "get-source-volume", SoundServer::kMicrophone),
              std::vector<long>(2, 0));
    core->AV_SetHostVolume(30000);
    EXPECT_EQ(serverVolumes(*s_server, "get-source-volume", SoundServer::kMicrophone),
              std::vector<long>(2, expectedServerVolume(30000)));
    const auto mute = s_server->pactl({"get-source-mute", SoundServer::kMicrophone});
    ASSERT_TRUE(mute);
    EXPECT_NE(mute->find("Mute: no"), std::string::npos) << *mute;
}

TEST_F(PulseMixerSoundServerTest, TheSpeakerVolumeIsTheDefaultSinksOnTheServer)
{
    MixerVolume mixer(std::make_unique<PulseMixerBackend>());
    mixer.Open(0);
    ASSERT_EQ(mixer.m_mixerCount, 1);
    ASSERT_EQ(mixer.m_playControlId, PulseMixerBackend::kSpeakerVolume);
    for (const VolumeCase& c : kVolumes) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(mixer.SetControlValue(mixer.m_playMixerIndex, mixer.m_playControlId, c.value));
        EXPECT_EQ(serverVolumes(*s_server, "get-sink-volume", SoundServer::kSpeaker),
                  std::vector<long>(2, expectedServerVolume(c.readBack)));
        int value = -1;
        EXPECT_TRUE(mixer.GetControlValue(mixer.m_playMixerIndex, mixer.m_playControlId, &value));
        EXPECT_EQ(value, c.readBack);
    }
}

TEST_F(PulseMixerSoundServerTest, AMonoMicrophoneTakesTheVolumeToo)
{
    testsupport::TempDir dir;
    SoundServer mono((dir.path() / "mono").string(), 1);
    ASSERT_TRUE(mono.start()) << mono.error();
    setenv("PULSE_SERVER", mono.address().c_str(), 1);
    MixerVolume mixer(std::make_unique<PulseMixerBackend>());
    mixer.Open(0);
    ASSERT_TRUE(mixer.HasRecordControl());
    EXPECT_TRUE(mixer.SetControlValue(mixer.m_recordMixerIndex, mixer.m_recordControlId, 40000));
    EXPECT_EQ(serverVolumes(mono, "get-source-volume", SoundServer::kMicrophone),
              std::vector<long>(1, expectedServerVolume(40000)));
    int value = -1;
    EXPECT_TRUE(mixer.GetControlValue(mixer.m_recordMixerIndex, mixer.m_recordControlId, &value));
    EXPECT_EQ(value, 40000);
}

} // namespace
