// The microphones of a room: the queue (joining, leaving, going up, the
// modes, control and ban), a manager's moves in the queue, and free voice.
// Every executed command goes to the whole room with the queue after it.

#include "rooms/RoomProfiles.h"
#include "rooms/RoomService.h"

#include <algorithm>

namespace kora::localservice {
namespace {

// Actions of the queue-control types.
constexpr std::uint64_t kRob = 0;
constexpr std::uint64_t kLeave = 1;
constexpr std::uint64_t kGoUp = 2;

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
    kOnMicNow = 8,
};

// Free voice results.
constexpr std::uint32_t kGranted = 0;
constexpr std::uint32_t kNotGranted = 1;

// A queue holds at most this many users.
constexpr std::size_t kMaxQueue = 50;

std::vector<std::uint64_t>::iterator findIn(std::vector<std::uint64_t>& queue, std::uint64_t id)
{
    return std::find(queue.begin(), queue.end(), id);
}

} // namespace

void RoomService::fillQueue(std::uint64_t roomId,
                            google::protobuf::RepeatedPtrField<roomserver::queue_mic_user>& users)
{
    const SeedRoom* room = m_state.seed().room(roomId);
    for (std::uint64_t userId : m_state.live(roomId).queue) {
        const SeedUser* user = m_state.seed().user(userId);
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

void RoomService::announceMicCommand(std::uint64_t roomId, std::uint64_t userId,
                                     std::uint32_t type, std::uint64_t action)
{
    const SeedUser* user = m_state.seed().user(userId);
    roomserver::notify_control_mic notice;
    notice.set__uid(userId);
    notice.set__nick_name(user ? user->nickName : std::string());
    notice.set__lumoid(user ? user->lumoid : 0);
    notice.set__channnel_id(roomId);
    notice.set__type(static_cast<roomserver::mic_control_type>(type));
    notice.set__action(action);
    fillQueue(roomId, *notice.mutable__mic_users());
    m_state.notifyRoom(roomId, userId, RoomNotice::ControlMic, notice);
}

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
    reply.set__anchor_up_mic_time(upFor);
    reply.set__anchor_remain_mic_time(room->micTime > upFor ? room->micTime - upFor : 0);
    reply.set__current_first_up_mic_id(first);
    reply.set__first_id_media_state(0);
    reply.set__current_link_mic_id(live.linkedId);
    reply.set__link_id_media_state(0);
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
    fillQueue(request._channel_id(), *reply.mutable__queue_mic());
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
    auto finish = [&](std::uint16_t status) {
        reply.set__process_flag(status == kStatusOk ? 0 : status);
        answer(connection, frame, status, reply);
    };
    const std::uint64_t roomId = request._channel_id();
    if (request._uid() != session.userId || session.roomId != roomId) {
        finish(kForbidden);
        return;
    }
    RoomLive& live = m_state.live(roomId);
    const bool manager = m_state.manageLevel(roomId, session.userId) >= roomserver::manage_level_ma;
    const std::uint64_t action = request._action();
    auto& queue = live.queue;
    const auto mine = findIn(queue, session.userId);
    switch (request._type()) {
    case roomserver::video_mode:
    case roomserver::audio_mode:
        // Only who is on the microphones switches its own media.
        if (action > 1 || (mine == queue.end() && live.linkedId != session.userId)) {
            finish(action > 1 ? kBadRequest : kForbidden);
            return;
        }
        break;
    case roomserver::choose_mic_mode:
        if (action > static_cast<std::uint64_t>(MicMode::Queue) || !manager) {
            finish(action > 2 ? kBadRequest : kForbidden);
            return;
        }
        live.micMode = static_cast<std::int32_t>(action);
        break;
    case roomserver::queue_mic_mode:
        if (action == kRob) {
            if (mine != queue.end()) {
                finish(kConflict);
                return;
            }
            if ((live.forbidden && !manager) || live.voiceLimited.count(session.userId)
                || (live.micMode == MicMode::Chairman && !manager)) {
                finish(kForbidden);
                return;
            }
            if (queue.size() >= kMaxQueue) {
                finish(kTooMany);
                return;
            }
            queue.push_back(session.userId);
            if (queue.size() == 1) {
                live.firstUpTime = ServiceState::now();
            }
        } else if (action == kLeave) {
            if (mine == queue.end()) {
                finish(kNotFound);
                return;
            }
            const bool wasFirst = mine == queue.begin();
            queue.erase(mine);
            if (wasFirst) {
                live.firstUpTime = ServiceState::now();
            }
        } else if (action == kGoUp) {
            if (mine != queue.begin() || queue.empty()) {
                finish(kForbidden);
                return;
            }
            live.firstUpTime = ServiceState::now();
        } else {
            finish(kBadRequest);
            return;
        }
        break;
    case roomserver::control_mic_mode:
    case roomserver::forbid_mic_mode:
        if (action > 1 || !manager) {
            finish(action > 1 ? kBadRequest : kForbidden);
            return;
        }
        (request._type() == roomserver::control_mic_mode ? live.controlled : live.forbidden) =
            action == 0;
        break;
    default:
        finish(kBadRequest);
        return;
    }
    finish(kStatusOk);
    announceMicCommand(roomId, session.userId, request._type(), action);

    // The user who went up is the room's anchor now.
    if (request._type() == roomserver::queue_mic_mode && action == kGoUp) {
        const SeedUser& user = *m_state.seed().user(session.userId);
        const roomserver::user_info profile = roomUserInfo(user, m_state.seed().room(roomId));
        roomserver::mic_anchor_info started;
        started.set__user_id(user.id);
        started.set__anchor_calias(user.nickName);
        started.set__anchor_rear_light_icon(profile._rear_light_icon());
        started.set__anchor_type(user.anchorType);
        started.set__anchor_grow_level(user.anchorLevel);
        started.set__anchor_header_pic_id(user.avatar);
        started.set__lumoid(user.lumoid);
        m_state.notifyRoom(roomId, user.id, RoomNotice::AnchorMicStarted, started);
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
    auto finish = [&](std::uint16_t status) {
        reply.set__process_flag(status == kStatusOk ? 0 : status);
        answer(connection, frame, status, reply);
    };
    const std::uint64_t roomId = request._channel_id();
    const SeedUser* target = m_state.seed().user(request._to_uid());
    if (!m_state.seed().room(roomId) || !target) {
        finish(kNotFound);
        return;
    }
    if (request._operator_id() != session.userId
        || m_state.manageLevel(roomId, session.userId) < roomserver::manage_level_ma) {
        finish(kForbidden);
        return;
    }
    RoomLive& live = m_state.live(roomId);
    auto& queue = live.queue;
    auto place = findIn(queue, target->id);
    const bool queued = place != queue.end();
    switch (request._action_()) {
    case kLink:
    case kUnlink: {
        const Session* inside = m_state.session(target->id);
        if (request._action_() == kLink && (!inside || inside->roomId != roomId)) {
            finish(kNotFound);
            return;
        }
        live.linkedId = request._action_() == kLink ? target->id : 0;
        break;
    }
    case kToSecond:
    case kDownOne:
    case kUpOne:
    case kRemove:
    case kMoreTime: {
        if (!queued) {
            finish(kNotFound);
            return;
        }
        const std::size_t index = static_cast<std::size_t>(place - queue.begin());
        if (request._action_() == kToSecond && queue.size() > 1) {
            queue.erase(place);
            queue.insert(queue.begin() + 1, target->id);
        } else if (request._action_() == kDownOne && index + 1 < queue.size()) {
            std::swap(queue[index], queue[index + 1]);
        } else if (request._action_() == kUpOne && index > 0) {
            std::swap(queue[index], queue[index - 1]);
        } else if (request._action_() == kRemove) {
            queue.erase(place);
        }
        if (index == 0 || (request._action_() == kUpOne && index == 1)) {
            live.firstUpTime = ServiceState::now();
        }
        break;
    }
    case kClear:
        queue.clear();
        live.linkedId = 0;
        break;
    case kOnMicNow:
        if (queued) {
            queue.erase(place);
        }
        queue.insert(queue.begin(), target->id);
        live.firstUpTime = ServiceState::now();
        break;
    default:
        finish(kBadRequest);
        return;
    }
    finish(kStatusOk);

    const SeedUser& by = *m_state.seed().user(session.userId);
    roomserver::notify_mic_control_menu notice;
    notice.set__operator_id(by.id);
    notice.set__nick_name(by.nickName);
    notice.set__lumoid(by.lumoid);
    notice.set__to_uid(target->id);
    notice.set__to_nick_name(target->nickName);
    notice.set__to_lumoid(target->lumoid);
    notice.set__channel_id(roomId);
    notice.set__action_(request._action_());
    fillQueue(roomId, *notice.mutable__mic_users());
    m_state.notifyRoom(roomId, by.id, RoomNotice::MicControlMenu, notice);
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
