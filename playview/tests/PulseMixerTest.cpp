// The sound server as the microphone's mixer: without a server (nothing
// listens where the server is looked for) there is no mixer, no control is
// found and a volume change reports failure instead of hanging or crashing.

#include "MixerVolume.h"
#include "PulseMixerBackend.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

using namespace playview::detail;

namespace {

class PulseMixerTest : public ::testing::Test
{
protected:
    PulseMixerTest()
    {
        // A server address where nothing listens; no server is started.
        const std::string server = "unix:" + (m_dir.path() / "no-server").string();
        setenv("PULSE_SERVER", server.c_str(), 1);
    }
    ~PulseMixerTest() override { unsetenv("PULSE_SERVER"); }

    testsupport::TempDir m_dir;
};

TEST_F(PulseMixerTest, WithoutASoundServerThereIsNoMixerAndNoControl)
{
    const auto start = std::chrono::steady_clock::now();
    MixerVolume mixer(std::make_unique<PulseMixerBackend>());
    mixer.Open(0);
    EXPECT_EQ(mixer.m_mixerCount, 0);
    EXPECT_FALSE(mixer.HasRecordControl());
    EXPECT_FALSE(mixer.SetControlValue(0, PulseMixerBackend::kMicrophoneVolume, 21000));
    int value = 0;
    EXPECT_FALSE(mixer.GetControlValue(0, PulseMixerBackend::kMicrophoneVolume, &value));
    EXPECT_EQ(value, -1);
    // Failing to find a server takes no noticeable time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(PulseMixerTest, TheServersTwoVolumesAreTheRecordingAndSpeakerLines)
{
    // The line layout MixerVolume searches, as the server's mixer offers it.
    PulseMixerBackend backend;
    quintptr handle = 0;
    ASSERT_TRUE(backend.open(0, 0, handle));
    MixerLine record;
    ASSERT_TRUE(backend.destinationLine(handle, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, record));
    MixerLine microphone;
    ASSERT_TRUE(backend.sourceLine(handle, record, 0, microphone));
    EXPECT_EQ(microphone.componentType, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
    quint32 control = 0;
    ASSERT_TRUE(backend.lineControl(handle, microphone, MIXERCONTROL_CONTROLTYPE_VOLUME, control));
    EXPECT_EQ(control, PulseMixerBackend::kMicrophoneVolume);
    MixerLine speakers;
    ASSERT_TRUE(backend.destinationLine(handle, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, speakers));
    MixerLine waveOut;
    ASSERT_TRUE(backend.sourceLine(handle, speakers, 0, waveOut));
    EXPECT_EQ(waveOut.componentType, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT);
    ASSERT_TRUE(backend.lineControl(handle, waveOut, MIXERCONTROL_CONTROLTYPE_VOLUME, control));
    EXPECT_EQ(control, PulseMixerBackend::kSpeakerVolume);
    EXPECT_FALSE(backend.open(1, 0, handle));
}

} // namespace
