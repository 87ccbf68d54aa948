#pragma once

// What the engine offers beside the engine functions of PlayerApi.h: where the
// pictures of a window go, the test devices, and what a player has received
// (for tests and benchmarks).

#include "PlayerApiExport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace playerapi {

// One decoded picture, 4 bytes a pixel in memory order B, G, R, unused.
struct VideoFrame
{
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels; // width * height * 4 bytes
};

// The engine draws into a window by handing each picture meant for it to the
// sink registered for its window id (the value the caller passes to the
// engine as the window). The sink runs on a streaming thread of the engine
// while the registry's own lock is held: it must only hand the picture on (to
// the window's thread) and never call the engine. Pictures for a window
// without a sink are dropped.
using WindowSink = std::function<void(const VideoFrame&)>;
PLAYERAPI_EXPORT void setWindowSink(void* window, WindowSink sink);
// After it returns the sink of `window` is never called again.
PLAYERAPI_EXPORT void clearWindowSink(void* window);
// Hands `frame` to the sink of `window`, as the engine does with each
// picture; false when the window has no sink. (Test doubles of the engine
// draw with it too.)
PLAYERAPI_EXPORT bool drawIntoWindow(void* window, const VideoFrame& frame);

// Adds a test-pattern camera, a tone microphone and a null speaker to the
// device lists (first in each list), for machines without devices. Also on
// when the environment variable KORA_MEDIA_TEST_DEVICES is 1 at Lumo_init.
PLAYERAPI_EXPORT void setTestDevices(bool on);

// The test speaker plays each sound this many milliseconds after its time,
// as an output that holds a long stretch of sound does (0, the default: on
// time). Applies to the players started afterwards.
PLAYERAPI_EXPORT void setTestSpeakerDelay(int milliseconds);

// The test devices' names.
constexpr const char* kTestCamera = "Test Pattern Camera";
constexpr const char* kTestMicrophone = "Test Tone Microphone";
constexpr const char* kTestSpeaker = "Null Speaker";

struct PlayerStats
{
    std::uint64_t videoFrames = 0; // pictures decoded
    int width = 0;                 // of the last picture
    int height = 0;
    std::uint64_t soundBuffers = 0; // sound buffers decoded
    double peakLevel = 0.0;         // highest sound level heard, 0 (silence) to 1
    double lastLevel = 0.0;         // level of the last sound buffer
};

// The test camera writes the number of each picture (counting from 0, modulo
// 2^16) into a bar of 16 black or white blocks along the top edge of the
// picture, so that a picture can be followed from camera to window.
// frameNumber reads it back from a picture; -1 when the bar is not there.
PLAYERAPI_EXPORT int frameNumber(const VideoFrame& frame);

// What a player (or, for a group chat, its listeners together) has received
// so far; false for an unknown handle.
PLAYERAPI_EXPORT bool playerStats(void* player, PlayerStats& stats);
PLAYERAPI_EXPORT bool groupChatStats(void* chat, PlayerStats& stats);

} // namespace playerapi
