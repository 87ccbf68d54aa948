// The microphones of a room: the queue (joining, leaving, going up, the
// modes, control and ban), a manager's moves in the queue, and free voice.
// Every executed command goes to the whole room with the queue after it.
//
// Who may do what follows what the clients offer: the microphone panel's
// mode, control and ban buttons from manage level 4, its take button by the
// room's take permission, the queue rows' menu from level 3 with some
// commands kept for the room's owner or for the user on the first
// microphone, and putting a user into the queue by the rights table.

#include "rooms/MicQueue.h"
#include "rooms/RoomProfiles.h"
#include "rooms/RoomService.h"
#include "util/JsonText.h"

#include <json/json.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace kora::localservice {
namespace {

// Actions of the manager's microphone menu.
enum MenuAction : std::uint32_t {
    kLink = 0,
    kUnlink = 1,
    kToSecond = 2,
    kDownOne = 3,
    kUpOne = 4,
    kClear = 5,
    kRemove = 6,
    kMoreTime = 7,
    kPutInQueue = 8,
};

// Free voice results.
constexpr std::uint32_t kGranted = 0;
constexpr std::uint32_t kNotGranted = 1;

// The panel's mode, control and ban buttons serve this level and above.
constexpr std::uint32_t kPanelLevel = roomserver::manage_level_ma;
// The queue rows' menu serves this level and above.
constexpr std::uint32_t kRowMenuLevel = roomserver::manage_level_ca;

// The room's take permission ("channelforbidpower" of its set-up): 2 keeps
// visitors off the queue, 3 everyone below the panel's level; any other
// value lets everyone take the microphone.
bool mayTake(const std::string& setupJson, std::uint32_t level)
{
    Json::Value setup;
    std::string errors;
    if (setupJson.empty() || !parseJson(setupJson, setup, errors) || !setup.isObject()) {
        return true;
    }
    const Json::Value& power = setup["memberlimit"]["channelforbidpower"];
    const std::int64_t permission = power.isIntegral() ? power.asInt64() : 0;
    switch (permission) {
    case 2:
        return level >= roomserver::manage_level_vip;
    case 3:
        return level >= kPanelLevel;
    default:
        return true;
    }
}

// What a refused queue command answers in its processing flag. The client
// shows a refused queue command's flag as the audio/video state of that
// number, so each of the user's own queue steps answers the state that names
// its failure: taking a place 36 ("请求发言失败"), leaving 37 ("停止发言失败"),
// going up onto the first microphone 20 ("开始上麦模式失败"). Other commands
// answer the frame's status.
std::uint64_t refusalFlag(const roomserver::control_mic& request, std::uint16_t status)
{
    constexpr std::uint64_t kTakeFailed = 36;
    constexpr std::uint64_t kLeaveFailed = 37;
    constexpr std::uint64_t kGoUpFailed = 20;
    if (request._type() != roomserver::queue_mic_mode) {
        return status;
    }
    switch (request._action()) {
    case QueueAction::Take:
        return kTakeFailed;
    case QueueAction::Leave:
        return kLeaveFailed;
    case QueueAction::GoUp:
        return kGoUpFailed;
    default:
        return status;
    }
}

// What the room's clients are told of its microphones. A command that
// leaves it as it was (closing media that are closed, going up again) is
// answered but not told to the room: the clients act on what they are told,
// and some of them answer a notice with a command of their own, so a
// repeated command must not come back to them as news.
using MicPicture = std::tuple<std::vector<std::uint64_t>, std::int32_t, bool, bool, std::uint64_t,
                              bool, std::map<std::uint64_t, std::uint8_t>>;

MicPicture pictureOf(const RoomLive& live)
{
    return {live.queue,    live.micMode, live.controlled, live.forbidden,
            live.linkedId, live.wentUp,  live.openMedia};
}

// The live state of a user on the microphones as the state answer tells it:
// 1 (live) while his video or audio is open, 0 otherwise. A client that
// comes in later draws the user's light and picture from it, as those who
// heard him open them do.
std::uint64_t mediaStateOf(const RoomLive& live, std::uint64_t userId)
{
    constexpr std::uint64_t kLive = 1;
    return userId != 0 && live.openMedia.count(userId) ? kLive : 0;
}

std::vector<std::uint64_t>::iterator findIn(std::vector<std::uint64_t>& queue, std::uint64_t id)
{
    return std::find(queue.begin(), queue.end(), id);
}

} // namespace

void RoomService::micState(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req_by_channel request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::mic_state_info reply;
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    const RoomLive& live = m_state.live(room->id);
    const std::uint64_t first = live.queue.empty() ? 0 : live.queue.front();
    const std::uint32_t now = ServiceState::now();
    const std::uint64_t upFor = first != 0 && now > live.firstUpTime ? now - live.firstUpTime : 0;
    reply.set__current_mic_mode(live.micMode);
    reply.set__current_link_mic_mode(live.linkedId != 0);
    reply.set__control_mic_state(live.controlled);
    reply.set__forbid_mic_state(live.forbidden);
    const std::uint64_t turn = room->micTime + live.addedTime;
    reply.set__anchor_up_mic_time(upFor);
    reply.set__anchor_remain_mic_time(turn > upFor ? turn - upFor : 0);
    reply.set__current_first_up_mic_id(first);
    reply.set__first_id_media_state(mediaStateOf(live, first));
    reply.set__current_link_mic_id(live.linkedId);
    reply.set__link_id_media_state(mediaStateOf(live, live.linkedId));
    for (std::uint64_t speaker : live.speakers) {
        reply.add__current_speech_id(speaker);
    }
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::micQueue(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req_by_channel request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::queue_mic_user_list reply;
    reply.set__channel_id(request._channel_id());
    if (!m_state.seed().room(request._channel_id())) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    fillMicQueue(m_state, request._channel_id(), *reply.mutable__queue_mic());
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::controlMicQueue(Session& session, FrameConnection& connection,
                                  const Frame& frame)
{
    roomserver::control_mic request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::control_mic_resp reply;
    reply.set__uid(request._uid());
    reply.set__channel_id(request._channel_id());
    reply.set__type(request._type());
    reply.set__action(request._action());
    reply.set__serial_num(request._serial_num());
    const MicPicture before = pictureOf(m_state.live(request._channel_id()));
    const std::uint16_t status = m_state.budgets().allow(session.userId, Budget::Microphone)
                                     ? queueCommandStatus(session, request)
                                     : kTooMany;
    reply.set__process_flag(status == kStatusOk ? 0 : refusalFlag(request, status));
    answer(connection, frame, status, reply);
    const std::uint64_t roomId = request._channel_id();
    if (status != kStatusOk || pictureOf(m_state.live(roomId)) == before) {
        return;
    }
    const std::uint64_t action = request._action();
    announceMicCommand(m_state, roomId, session.userId, request._type(), action);

    // The user who went up is the room's anchor now.
    if (request._type() == roomserver::queue_mic_mode && action == QueueAction::GoUp) {
        announceAnchorStarted(m_state, roomId, session.userId);
    }
}

std::uint16_t RoomService::queueCommandStatus(const Session& session,
                                              const roomserver::control_mic& request)
{
    const std::uint64_t roomId = request._channel_id();
    if (request._uid() != session.userId || session.roomId != roomId) {
        return kForbidden;
    }
    RoomLive& live = m_state.live(roomId);
    const std::uint32_t level = m_state.manageLevel(roomId, session.userId);
    const bool panel = level >= kPanelLevel;
    const std::uint64_t action = request._action();
    auto& queue = live.queue;
    const auto mine = findIn(queue, session.userId);
    switch (request._type()) {
    case roomserver::video_mode:
    case roomserver::audio_mode:
        // Only who is on the microphones switches its own media.
        if (action > 1) {
            return kBadRequest;
        }
        if (mine == queue.end() && live.linkedId != session.userId) {
            return kForbidden;
        }
        {
            const std::uint8_t bit = request._type() == roomserver::video_mode ? 1 : 2;
            std::uint8_t& open = live.openMedia[session.userId];
            open = action == 0 ? std::uint8_t(open | bit) : std::uint8_t(open & ~bit);
            if (open == 0) {
                live.openMedia.erase(session.userId);
            }
        }
        return kStatusOk;
    case roomserver::choose_mic_mode:
        if (action > static_cast<std::uint64_t>(MicMode::Queue)) {
            return kBadRequest;
        }
        if (!panel) {
            return kForbidden;
        }
        live.micMode = static_cast<std::int32_t>(action);
        return kStatusOk;
    case roomserver::queue_mic_mode:
        if (action == QueueAction::Take) {
            if (mine != queue.end()) {
                return kConflict;
            }
            if (!mayTake(m_state.store().roomValues(roomId)["setup"], level)
                || (live.forbidden && !panel) || live.voiceLimited.count(session.userId)
                || (live.micMode == MicMode::Chairman && !panel)) {
                return kForbidden;
            }
            return appendToQueue(live, session.userId) ? kStatusOk : kTooMany;
        }
        if (action == QueueAction::Leave) {
            if (mine == queue.end()) {
                return kNotFound;
            }
            if (mine == queue.begin()) {
                live.firstUpTime = ServiceState::now();
            }
            queue.erase(mine);
            settleMicrophones(live);
            return kStatusOk;
        }
        if (action == QueueAction::GoUp) {
            if (queue.empty() || mine != queue.begin()) {
                return kForbidden;
            }
            if (!live.wentUp) {
                live.wentUp = true;
                live.firstUpTime = ServiceState::now();
            }
            return kStatusOk;
        }
        return kBadRequest;
    case roomserver::control_mic_mode:
    case roomserver::forbid_mic_mode:
        if (action > 1) {
            return kBadRequest;
        }
        if (!panel) {
            return kForbidden;
        }
        (request._type() == roomserver::control_mic_mode ? live.controlled : live.forbidden) =
            action == 0;
        return kStatusOk;
    default:
        return kBadRequest;
    }
}

void RoomService::controlMenuMic(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::mic_control_menu request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::mic_control_menu_resp reply;
    reply.set__to_uid(request._to_uid());
    reply.set__channel_id(request._channel_id());
    reply.set__operator_id(request._operator_id());
    reply.set__action_(request._action_());
    const std::uint16_t status = m_state.budgets().allow(session.userId, Budget::Microphone)
                                     ? menuCommandStatus(session, request)
                                     : kTooMany;
    reply.set__process_flag(status == kStatusOk ? 0 : status);
    answer(connection, frame, status, reply);
    if (status != kStatusOk) {
        return;
    }
    const std::uint64_t roomId = request._channel_id();
    settleMicrophones(m_state.live(roomId));
    const SeedUser& by = *m_state.seed().user(session.userId);
    const SeedUser& target = *m_state.seed().user(request._to_uid());
    roomserver::notify_mic_control_menu notice;
    notice.set__operator_id(by.id);
    notice.set__nick_name(by.nickName);
    notice.set__lumoid(by.lumoid);
    notice.set__to_uid(target.id);
    notice.set__to_nick_name(target.nickName);
    notice.set__to_lumoid(target.lumoid);
    notice.set__channel_id(roomId);
    notice.set__action_(request._action_());
    fillMicQueue(m_state, roomId, *notice.mutable__mic_users());
    m_state.notifyRoom(roomId, by.id, RoomNotice::MicControlMenu, notice);
}

std::uint16_t RoomService::menuCommandStatus(const Session& session,
                                             const roomserver::mic_control_menu& request)
{
    const std::uint64_t roomId = request._channel_id();
    const SeedRoom* room = m_state.seed().room(roomId);
    const SeedUser* target = m_state.seed().user(request._to_uid());
    if (!room || !target) {
        return kNotFound;
    }
    const std::uint64_t by = session.userId;
    if (request._operator_id() != by || session.roomId != roomId) {
        return kForbidden;
    }
    const std::uint32_t level = m_state.manageLevel(roomId, by);
    RoomLive& live = m_state.live(roomId);
    auto& queue = live.queue;
    const auto place = findIn(queue, target->id);
    const bool queued = place != queue.end();
    const std::size_t index = static_cast<std::size_t>(place - queue.begin());
    // The user on the first microphone: the room's anchor of the moment.
    const bool anchor = !queue.empty() && queue.front() == by;

    if (request._action_() == kPutInQueue) {
        // The audience list's menu, by the rights table; a row is a user
        // inside the room.
        if (!mayUse(roomId, by, Right::AddToQueue)) {
            return kForbidden;
        }
        const Session* inside = m_state.session(target->id);
        if (!inside || inside->roomId != roomId) {
            return kNotFound;
        }
        if (queued) {
            return kConflict;
        }
        return appendToQueue(live, target->id) ? kStatusOk : kTooMany;
    }
    if (request._action_() > kPutInQueue) {
        return kBadRequest;
    }
    if (level < kRowMenuLevel) {
        return kForbidden;
    }
    switch (request._action_()) {
    case kLink:
        // Offered to the anchor, on a later row that is not linked yet.
        if (!anchor) {
            return kForbidden;
        }
        if (!queued) {
            return kNotFound;
        }
        if (index == 0) {
            return kBadRequest;
        }
        // Only a star anchor is linked (the clients show no other).
        if (target->anchorType < roomserver::anchor_star) {
            return kForbidden;
        }
        if (live.linkedId == target->id) {
            return kConflict;
        }
        live.linkedId = target->id;
        return kStatusOk;
    case kUnlink:
        // Offered to the anchor and to the linked user.
        if (!anchor && live.linkedId != by) {
            return kForbidden;
        }
        if (live.linkedId == 0) {
            return kConflict;
        }
        live.linkedId = 0;
        return kStatusOk;
    case kClear:
        // Offered to the room's owner only.
        if (level != roomserver::manage_level_ow) {
            return kForbidden;
        }
        if (queue.empty()) {
            return kConflict;
        }
        queue.clear();
        live.linkedId = 0;
        return kStatusOk;
    case kMoreTime:
        // Offered to the anchor, for the own turn: the room's microphone
        // time once more on top of what is left of it, as every client
        // counts it on the notice.
        if (!anchor || target->id != by) {
            return kForbidden;
        }
        live.addedTime += room->micTime;
        return kStatusOk;
    default:
        break;
    }
    if (!queued) {
        return kNotFound;
    }
    switch (request._action_()) {
    case kToSecond:
        // Offered from the third row on; the first row keeps its place.
        if (index == 0) {
            return kForbidden;
        }
        if (index == 1) {
            return kConflict;
        }
        queue.erase(place);
        queue.insert(queue.begin() + 1, target->id);
        return kStatusOk;
    case kDownOne:
        if (index == 0) {
            return kForbidden;
        }
        if (index + 1 == queue.size()) {
            return kConflict;
        }
        std::swap(queue[index], queue[index + 1]);
        return kStatusOk;
    case kUpOne:
        // Offered from the third row on: nobody is moved onto the first
        // microphone past its user.
        if (index < 2) {
            return kForbidden;
        }
        std::swap(queue[index], queue[index - 1]);
        return kStatusOk;
    default: // kRemove
        if (index == 0) {
            live.firstUpTime = ServiceState::now();
        }
        if (live.linkedId == target->id) {
            live.linkedId = 0;
        }
        queue.erase(place);
        return kStatusOk;
    }
}

void RoomService::freeVoiceUsers(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::request_free_audio_users request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::free_audio_response reply;
    reply.set__channel_id(request._channel_id());
    if (!m_state.seed().room(request._channel_id())) {
        reply.set__result(kNotGranted);
        answer(connection, frame, kNotFound, reply);
        return;
    }
    reply.set__result(kGranted);
    for (std::uint64_t speaker : m_state.live(request._channel_id()).speakers) {
        reply.add__user_ids(speaker);
    }
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::requestFreeVoice(Session& session, FrameConnection& connection,
                                   const Frame& frame)
{
    roomserver::request_free_audio request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channel_id();
    roomserver::free_audio_response reply;
    reply.set__channel_id(roomId);
    if (request._user_id() != session.userId || session.roomId != roomId || request._action() > 1) {
        reply.set__result(kNotGranted);
        answer(connection, frame, request._action() > 1 ? kBadRequest : kForbidden, reply);
        return;
    }
    if (!m_state.budgets().allow(session.userId, Budget::Microphone)) {
        reply.set__result(kNotGranted);
        answer(connection, frame, kTooMany, reply);
        return;
    }
    RoomLive& live = m_state.live(roomId);
    bool changed = false;
    if (request._action() == 0) {
        // The floor is free to take only in free mode, for those allowed to speak.
        const bool allowed = live.micMode == MicMode::Free && !live.forbidden
                             && !live.voiceLimited.count(session.userId);
        reply.set__result(allowed ? kGranted : kNotGranted);
        changed = allowed && live.speakers.insert(session.userId).second;
    } else {
        reply.set__result(kGranted);
        changed = live.speakers.erase(session.userId) > 0;
    }
    for (std::uint64_t speaker : live.speakers) {
        reply.add__user_ids(speaker);
    }
    answer(connection, frame, kStatusOk, reply);
    if (changed) {
        roomserver::free_audio_response notice = reply;
        notice.set__result(kGranted);
        m_state.notifyRoom(roomId, session.userId, RoomNotice::VoiceUserChanged, notice);
    }
}

} // namespace kora::localservice
