/*
 * Keeps a room's microphone queue and the state that hangs on it in step, and tells the room what
 * changed. Functions that take RoomLive alter state and send nothing; those that take ServiceState
 * look users up or send notices. A seeded user comes in through joinSeededQueue and appendToQueue,
 * and a leaving user goes out through dropFromMicrophones. Both ways pass settleMicrophones before
 * the notice is built, because the notice carries the queue as it stands at that moment.
 */
#include "rooms/MicQueue.h"

#include "rooms/RoomProfiles.h"

#include <algorithm>

namespace kora::localservice {
namespace {

// A queue holds at most this many users.
constexpr std::size_t kMaxQueue = 50;

} // namespace

// Adds rows to `users` without clearing it first. Values that depend on the room or need an enum
// check come from roomUserInfo, the others straight from the seed user.
void fillMicQueue(ServiceState& state, std::uint64_t roomId,
                  google::protobuf::RepeatedPtrField<roomserver::queue_mic_user>& users)
{
    const SeedRoom* room = state.seed().room(roomId);
    for (std::uint64_t userId : state.live(roomId).queue) {
        const SeedUser* user = state.seed().user(userId);
        // A queued id without a seed user gets no row, so the list can be shorter than the queue.
        if (!user) {
            continue;
        }
        const roomserver::user_info profile = roomUserInfo(*user, room);
        roomserver::queue_mic_user* entry = users.Add();
        entry->set__uid(user->id);
        entry->set__gender(profile._gender());
        entry->set__channel_manage_level(profile._channel_manage_level());
        entry->set__calias(user->nickName);
        entry->set__lumoid(user->lumoid);
        entry->set__rear_light_icon(profile._rear_light_icon());
        entry->set__header_pic_id(user->avatar);
        entry->set__noble_level(profile._noble_level());
        entry->set__anchor_type(profile._anchor_type());
    }
}

void announceMicCommand(ServiceState& state, std::uint64_t roomId, std::uint64_t userId,
                        std::uint32_t type, std::uint64_t action)
{
    // An unknown user is still announced, with an empty name and a lumoid of 0, because the notice
    // also carries the queue.
    const SeedUser* user = state.seed().user(userId);
    roomserver::notify_control_mic notice;
    notice.set__uid(userId);
    notice.set__nick_name(user ? user->nickName : std::string());
    notice.set__lumoid(user ? user->lumoid : 0);
    notice.set__channnel_id(roomId);
    notice.set__type(static_cast<roomserver::mic_control_type>(type));
    notice.set__action(action);
    fillMicQueue(state, roomId, *notice.mutable__mic_users());
    state.notifyRoom(roomId, userId, RoomNotice::ControlMic, notice);
}

void announceAnchorStarted(ServiceState& state, std::uint64_t roomId, std::uint64_t userId)
{
    const SeedUser* user = state.seed().user(userId);
    if (!user) {
        return;
    }
    const roomserver::user_info profile = roomUserInfo(*user, state.seed().room(roomId));
    roomserver::mic_anchor_info started;
    started.set__user_id(user->id);
    started.set__anchor_calias(user->nickName);
    started.set__anchor_rear_light_icon(profile._rear_light_icon());
    started.set__anchor_type(user->anchorType);
    started.set__anchor_grow_level(user->anchorLevel);
    started.set__anchor_header_pic_id(user->avatar);
    started.set__lumoid(user->lumoid);
    state.notifyRoom(roomId, user->id, RoomNotice::AnchorMicStarted, started);
}

bool appendToQueue(RoomLive& live, std::uint64_t userId)
{
    auto& queue = live.queue;
    // With 49 users the push goes through, with 50 it is refused. The duplicate check matters to
    // dropFromMicrophones, which erases a single entry.
    if (queue.size() >= kMaxQueue || std::find(queue.begin(), queue.end(), userId) != queue.end()) {
        return false;
    }
    queue.push_back(userId);
    // Size 1 after the push means that the queue was empty. Later arrivals must not restart the
    // first user's time.
    if (queue.size() == 1) {
        live.firstUpTime = ServiceState::now();
    }
    settleMicrophones(live);
    return true;
}

void settleMicrophones(RoomLive& live)
{
    // 0 stands for nobody, so emptying the queue also counts as a change. With queue {7, 9} and
    // firstId 7, removing 7 makes 9 first and clears what was held for 7; appending 12 leaves it
    // alone.
    const std::uint64_t first = live.queue.empty() ? 0 : live.queue.front();
    if (first != live.firstId) {
        live.firstId = first;
        live.wentUp = false;
        live.controlled = false;
        live.addedTime = 0;
    }
    for (auto media = live.openMedia.begin(); media != live.openMedia.end();) {
        const bool onMicrophone =
            media->first == live.linkedId ||
            std::find(live.queue.begin(), live.queue.end(), media->first) != live.queue.end();
        // erase invalidates its iterator and returns the next one, so the loop steps by hand.
        media = onMicrophone ? std::next(media) : live.openMedia.erase(media);
    }
}

void joinSeededQueue(ServiceState& state, std::uint64_t roomId, std::uint64_t userId)
{
    RoomLive& live = state.live(roomId);
    auto& seeded = live.seededQueue;
    const auto place = std::find(seeded.begin(), seeded.end(), userId);
    if (place == seeded.end()) {
        return;
    }
    // The seeded place is used up before the checks below, so it is gone even if the room is in
    // another mode or the queue is full.
    seeded.erase(place);
    if (live.micMode != MicMode::Queue || !appendToQueue(live, userId)) {
        return;
    }
    announceMicCommand(state, roomId, userId, roomserver::queue_mic_mode, QueueAction::Take);
    if (live.queue.size() == 1) {
        announceAnchorStarted(state, roomId, userId);
    }
}

void dropFromMicrophones(ServiceState& state, std::uint64_t roomId, std::uint64_t userId)
{
    RoomLive& live = state.live(roomId);
    live.speakers.erase(userId);
    if (live.linkedId == userId) {
        live.linkedId = 0;
    }
    const auto queued = std::find(live.queue.begin(), live.queue.end(), userId);
    if (queued == live.queue.end()) {
        // The link may just have been cleared, so open media must be settled here too. The queue
        // is unchanged, so no notice is sent.
        settleMicrophones(live);
        return;
    }
    // Has to be tested before the erase, which invalidates `queued`. A departure further back
    // leaves the first user's time running.
    if (queued == live.queue.begin()) {
        live.firstUpTime = ServiceState::now();
    }
    live.queue.erase(queued);
    settleMicrophones(live);
    announceMicCommand(state, roomId, userId, roomserver::queue_mic_mode, QueueAction::Leave);
}

} // namespace kora::localservice
