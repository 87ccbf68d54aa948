#pragma once

// What a room has going on besides its stored settings: the microphone queue
// and modes, free voice, kicks, the talk and typing limits, the hearts,
// flowers and contribution ranking. Created from the seed and the store the
// first time a room is used; guarded by the state lock.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace kora::localservice {

// Microphone modes (the actions of choose_mic_mode).
namespace MicMode {
constexpr std::int32_t Free = 0;
constexpr std::int32_t Chairman = 1;
constexpr std::int32_t Queue = 2;
} // namespace MicMode

// Ban types of channel_limit_user.
namespace LimitKind {
constexpr std::uint32_t Voice = 1;
constexpr std::uint32_t Typing = 2;
} // namespace LimitKind

struct RoomLive
{
    std::int32_t micMode = MicMode::Queue;
    // The queue; its first user is on the first microphone.
    std::vector<std::uint64_t> queue;
    // The seed's queue, as far as its users have not come in yet: each takes
    // a place once, on first entering the room.
    std::vector<std::uint64_t> seededQueue;
    std::uint32_t firstUpTime = 0; // when the first microphone's user went up
    // Seconds added to the first microphone's turn (the menu's "double the
    // time"); a new user there starts without them.
    std::uint64_t addedTime = 0;
    bool controlled = false;       // microphone under a manager's control
    bool forbidden = false;        // microphone forbidden
    std::uint64_t linkedId = 0;    // user linked with the first microphone
    // The first microphone's user as the last change of the queue left it,
    // and whether that user has gone up onto it (the "go up" command).
    std::uint64_t firstId = 0;
    bool wentUp = false;
    // Whose video (bit 0) and audio (bit 1) are open on the microphones.
    std::map<std::uint64_t, std::uint8_t> openMedia;
    std::set<std::uint64_t> speakers; // free voice holders
    std::map<std::uint64_t, std::uint32_t> kickedUntil; // user -> end (seconds)
    std::uint32_t writeLimit = 0;   // 0 everyone, 1 level 3 and lower silent, 2 visitors silent
    std::set<std::uint64_t> voiceLimited;
    std::set<std::uint64_t> typingLimited;
    std::map<std::uint64_t, std::uint64_t> spending; // user -> contribution
    std::uint32_t heartsToday = 0;
    std::uint32_t flowersToday = 0;
};

} // namespace kora::localservice
