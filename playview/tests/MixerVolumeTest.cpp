// The microphone volume control search: microphone source first, line-in
// source next, the wave-in destination's own control as the fallback.

#include "FakeMixer.h"

#include <gtest/gtest.h>

namespace {

using namespace pvtest;

// The name becomes the suffix of the generated test's name, so it must be unique and free of
// spaces and punctuation.
struct SearchCase
{
    const char* name;
    std::vector<std::vector<FakeLine>> mixers;
    bool found;
    int mixerIndex;
    quint32 controlId;
};

class MixerSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(MixerSearchTest, FindsTheRecordingControl)
{
    auto state = std::make_shared<FakeMixerState>();
    state->mixers = GetParam().mixers;
    MixerVolume mixer(std::make_unique<FakeMixerBackend>(state));
    mixer.Open(0);
    EXPECT_EQ(mixer.HasRecordControl(), GetParam().found);
    // Where no control is expected, only the search's failure is checked; the index and id in such
    // a case are not compared.
    if (GetParam().found) {
        EXPECT_EQ(mixer.m_recordMixerIndex, GetParam().mixerIndex);
        EXPECT_EQ(mixer.m_recordControlId, GetParam().controlId);
    }
}

// The first case lists line-in ahead of the microphone, so taking simply the first source would
// fail it. Every card here also carries the default playback control 9, so "NoRecordingSource"
// shows that a playback control is not taken for a recording one.
INSTANTIATE_TEST_SUITE_P(
    Cards, MixerSearchTest,
    ::testing::Values(
        SearchCase{"Microphone",
                   {card({{MIXERLINE_COMPONENTTYPE_SRC_LINE, 5},
                          {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 7}})},
                   true,
                   0,
                   7},
        SearchCase{
            "LineInWhenNoMicrophone", {card({{MIXERLINE_COMPONENTTYPE_SRC_LINE, 5}})}, true, 0, 5},
        SearchCase{"WaveInDestinationWhenTheMicrophoneHasNoControl",
                   {card({{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 0}}, 3)},
                   true,
                   0,
                   3},
        SearchCase{"SecondCardHasTheMicrophone",
                   {card({}), card({{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 8}})},
                   true,
                   1,
                   8},
        SearchCase{"MicrophoneOnAnyCardBeatsLineIn",
                   {card({{MIXERLINE_COMPONENTTYPE_SRC_LINE, 5}}),
                    card({{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 8}})},
                   true,
                   1,
                   8},
        SearchCase{"NoCard", {}, false, 0, 0},
        SearchCase{"NoRecordingSource", {card({})}, false, 0, 0}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST(MixerVolumeTest, ValuesAreWrittenUnscaledAndReadBack)
{
    auto state = std::make_shared<FakeMixerState>();
    state->mixers = {card({{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 7}}, 0, 9)};
    MixerVolume mixer(std::make_unique<FakeMixerBackend>(state));
    mixer.Open(0);
    // Control 9 belongs to the wave-out source under the speakers; the speakers line has no
    // control of its own.
    EXPECT_EQ(mixer.m_playControlId, 9u);
    EXPECT_TRUE(mixer.SetControlValue(mixer.m_recordMixerIndex, mixer.m_recordControlId, 21000));
    int value = 0;
    // The same control is now addressed by its literal mixer index and id. The fake stores what it
    // is given, so scaling in just one direction would show up as a number other than 21000.
    EXPECT_TRUE(mixer.GetControlValue(0, 7, &value));
    EXPECT_EQ(value, 21000);
    EXPECT_FALSE(mixer.GetControlValue(3, 7, &value)); // no such mixer
    // A failed read overwrites the caller's variable with -1 and does not leave the earlier 21000
    // in it.
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(mixer.Close());
    EXPECT_EQ(state->closed, 1);
}

// Twenty cards exceed the limit. The backend's own count is compared as well as the mixer's, so
// opening a surplus card and then dropping it would also fail.
TEST(MixerVolumeTest, OnlyTheFirstFifteenMixersAreOpened)
{
    auto state = std::make_shared<FakeMixerState>();
    state->mixers.assign(20, card({}));
    MixerVolume mixer(std::make_unique<FakeMixerBackend>(state));
    mixer.Open(0);
    EXPECT_EQ(mixer.m_mixerCount, MixerVolume::kMaxMixers);
    EXPECT_EQ(state->opened, MixerVolume::kMaxMixers);
}

} // namespace
