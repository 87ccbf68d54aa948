#pragma once

// The microphone queue of a room as the room hears about it: every change
// goes to the whole room with the complete queue after it (2006), and a
// queue row is always a user inside the room.

#include "state/ServiceState.h"

#include "roomserver-v1.74.pb.h"

#include <cstdint>

namespace kora::localservice {

// Actions of the queue-control type (queue_mic_mode).
namespace QueueAction {
constexpr std::uint64_t Take = 0;
constexpr std::uint64_t Leave = 1;
constexpr std::uint64_t GoUp = 2;
} // namespace QueueAction

// The room's queue in queue order, as the queue answers and notices carry it.
void fillMicQueue(ServiceState& state, std::uint64_t roomId,
                  google::protobuf::RepeatedPtrField<roomserver::queue_mic_user>& users);

// Tells the room that `userId` gave the queue command `type`/`action`.
void announceMicCommand(ServiceState& state, std::uint64_t roomId, std::uint64_t userId,
                        std::uint32_t type, std::uint64_t action);

// Appends the user to the queue; the first user's microphone time starts.
// False when the user is queued already or the queue is full.
bool appendToQueue(RoomLive& live, std::uint64_t userId);

// Brings the microphones in line with the queue after it changed: a user
// who is new on the first microphone has not gone up yet and is not under a
// manager's control (control holds the time of the user it was given to),
// and who is neither queued nor linked has no media open.
void settleMicrophones(RoomLive& live);

// Tells the room that `userId` is its anchor now (2030), so that every
// client fetches the anchor's card.
void announceAnchorStarted(ServiceState& state, std::uint64_t roomId, std::uint64_t userId);

// A user who has just entered the room and whom the seed lines up for its
// microphones takes a place at the end of the queue (told as a take), while
// the room is in queue mode: once, so that who leaves gives the place up.
// Taking the first place makes the user the room's anchor, told as when a
// user goes up.
void joinSeededQueue(ServiceState& state, std::uint64_t roomId, std::uint64_t userId);

// Takes the user out of the queue (and off the floor and the link) when
// leaving the room; tells the room when the queue changed.
void dropFromMicrophones(ServiceState& state, std::uint64_t roomId, std::uint64_t userId);

} // namespace kora::localservice
