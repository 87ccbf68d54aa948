// What a user does for an anchor or for itself in a room: flowers, hearts,
// live-start subscriptions, collections, the own black list, trumpets and
// the anchor's live-start notice.

#include "rooms/RoomProfiles.h"
#include "rooms/RoomService.h"
#include "util/WireText.h"

#include <algorithm>

namespace kora::localservice {
namespace {

// Carries out actions a user takes in its own name, so each handler compares the user named in the
// request with session.userId. Checks come first, and a refusal is answered and ends the handler
// before flower or heart counts or stored lists change. Flower and heart totals sit in the room's
// live state and in m_hearts, while subscriptions, collections and black lists go through
// m_state.store(). Where others are told, the sender's own answer goes out first and the notice
// follows, to one room, to everyone or to the anchor's subscribers.
constexpr std::uint32_t kMaxFlowers = 5;
// Counted per giver over all anchors and rooms together, because m_hearts is keyed by the user id
// alone.
constexpr std::uint32_t kHeartsPerDay = 10;
constexpr std::size_t kMaxTrumpetBytes = 512;
constexpr std::size_t kMaxRemarkBytes = 128;

std::uint32_t today()
{
    // Whole division turns the clock into a day number: 172799 gives 1 and 172800 gives 2, so all
    // moments of one day share a number.
    return ServiceState::now() / 86400;
}

} // namespace

void RoomService::giveFlowers(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::amusement_task_flower request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::send_flower_response reply;
    reply.set__user_id(request._uid());
    reply.set__anchor_id(request._operator_uid());
    const std::uint64_t roomId = request._channel_id();
    const SeedUser* anchor = m_state.seed().user(request._operator_uid());
    // Four failures share this branch, and the status tells them apart only in part: an unknown
    // anchor gives kNotFound even if the uid is wrong too, while a foreign uid, another room or
    // giving to oneself gives kForbidden.
    if (request._uid() != session.userId || session.roomId != roomId || !anchor
        || anchor->id == session.userId) {
        answer(connection, frame, anchor ? kForbidden : kNotFound, reply);
        return;
    }
    // One to five flowers pass; 0 and 6 are both refused.
    if (request._flower_count() == 0 || request._flower_count() > kMaxFlowers) {
        answer(connection, frame, kBadRequest, reply);
        return;
    }
    // Asked last, so a forbidden or malformed request never reaches the giver's flower budget.
    if (!m_state.budgets().allow(session.userId, Budget::Flowers)) {
        answer(connection, frame, kTooMany, reply);
        return;
    }
    RoomLive& live = m_state.live(roomId);
    // This is the room's total over all givers. With 7 flowers before and 3 given now, the reply
    // reports an increase of 3 and the notice below a count of 10.
    live.flowersToday += request._flower_count();
    reply.set__amusement_inc_value(request._flower_count());
    roomserver::amusement_task* task = reply.mutable__task();
    task->set__uid(session.userId);
    task->set__time(ServiceState::now());
    task->set__flower(0);
    answer(connection, frame, kStatusOk, reply);

    // Dereferenced without a test: this relies on each session belonging to a user of the seed.
    const SeedUser& giver = *m_state.seed().user(session.userId);
    roomserver::send_flower_notify notice;
    // The notice starts as a copy of the request. The setters below must stay after the copy,
    // because they replace whatever names, lumoid values and time the client sent with the seed's
    // data and the service's clock.
    roomserver::amusement_task_flower* given = notice.mutable__flower_task();
    *given = request;
    given->set__calias(giver.nickName);
    given->set__lumoid(giver.lumoid);
    given->set__operator_calias(anchor->nickName);
    given->set__operator_lumoid(anchor->lumoid);
    given->set__time(ServiceState::now());
    notice.set__vip_level(giver.vipLevel);
    notice.set__flower_count(live.flowersToday);
    m_state.notifyRoom(roomId, giver.id, RoomNotice::SendFlower, notice);
}

void RoomService::giveHeart(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::amusement_task_heart request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::click_heart_response reply;
    reply.set__user_id(request._uid());
    reply.set__anchor_id(request._operator_uid());
    const std::uint64_t roomId = request._channel_id();
    const SeedUser* anchor = m_state.seed().user(request._operator_uid());
    // The same test as for flowers: the giver must be in the room it names, and the anchor must
    // exist and be someone else.
    if (request._uid() != session.userId || session.roomId != roomId || !anchor
        || anchor->id == session.userId) {
        answer(connection, frame, anchor ? kForbidden : kNotFound, reply);
        return;
    }
    // Holds the day of the last heart and the number given that day. It must stay a reference, or
    // the count would be lost on return.
    auto& used = m_hearts[session.userId];
    // There is no timer: the count starts again with the first request of a new day. A user's
    // first entry holds day 0, so it is set up by the same step.
    if (used.first != today()) {
        used = {today(), 0};
    }
    // Tested before the increment: the tenth heart finds 9 and passes, the eleventh finds 10 and
    // is refused.
    if (used.second >= kHeartsPerDay) {
        answer(connection, frame, kTooMany, reply);
        return;
    }
    ++used.second;
    RoomLive& live = m_state.live(roomId);
    ++live.heartsToday;
    reply.set__intimate_level(1);
    // Carries the giver's own count for today, not a lasting total for this anchor.
    reply.set__intimate_value(used.second);
    reply.set__rank(0);
    reply.set__intimate_inc_value(1);
    reply.set__amusement_inc_value(1);
    reply.set__anchor_grow_inc_value(1);
    roomserver::amusement_task* task = reply.mutable__task();
    task->set__uid(session.userId);
    task->set__time(ServiceState::now());
    // This field carries the daily limit and the next one what is left of it: after the third
    // heart they are 10 and 7.
    task->set__amusement_level(kHeartsPerDay);
    task->set__heart(kHeartsPerDay - used.second);
    answer(connection, frame, kStatusOk, reply);

    const SeedUser& giver = *m_state.seed().user(session.userId);
    roomserver::click_heart_notify notice;
    roomserver::amusement_task_heart* given = notice.mutable__heart_task();
    *given = request;
    given->set__calias(giver.nickName);
    given->set__lumoid(giver.lumoid);
    given->set__operator_calias(anchor->nickName);
    given->set__operator_lumoid(anchor->lumoid);
    given->set__time(ServiceState::now());
    notice.set__anchor_grow_level(anchor->anchorLevel);
    // The room's hearts from all givers, unlike the reply above, which counts the giver's alone.
    notice.set__anchor_grow_value(live.heartsToday);
    notice.set__current_level_begin_value(0);
    notice.set__next_level_begin_value(1000);
    m_state.notifyRoom(roomId, giver.id, RoomNotice::ClickHeart, notice);
}

void RoomService::setLiveNotify(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::live_notify_me request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const SeedUser* anchor = m_state.seed().user(request._ancher_uid());
    if (request._uid() != session.userId || !anchor || anchor->id == session.userId
        || request._check_opt() > 1) {
        // The order of the tests decides the status when several things are wrong: an unknown
        // anchor with option 2 gives kNotFound, a known one with option 2 gives kBadRequest, and
        // kForbidden remains for a foreign uid or subscribing to oneself.
        answerCommand(connection, frame,
                      !anchor ? kNotFound : request._check_opt() > 1 ? kBadRequest : kForbidden,
                      request._uid(), request._channel_id(), request._ancher_uid());
        return;
    }
    const bool on = request._check_opt() == 1;
    m_state.store().setSubscribed(session.userId, anchor->id, on);
    answerCommand(connection, frame, kStatusOk, session.userId, request._channel_id(), anchor->id);
    // The subscription belongs to the anchor, not to a room, so an unknown channel does not undo
    // it; there is then just no room to tell the new count. The user need not be inside the room
    // either.
    if (m_state.seed().room(request._channel_id())) {
        roomserver::live_notify_me_count count;
        count.set__ancher_uid(anchor->id);
        count.set__channel_id(request._channel_id());
        // Read after setSubscribed, so the count includes the change just made.
        count.set__count(m_state.store().subscribers(anchor->id).size());
        m_state.notifyRoom(request._channel_id(), session.userId, RoomNotice::SubscribeLiveCount,
                           count);
    }
}

void RoomService::setCollection(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::user_collection_channel request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    // Exactly one channel is accepted. None or several become 0, which the room check below
    // answers with kBadRequest, where an unknown id other than 0 gets kNotFound.
    const std::uint64_t roomId = request._channel_id_size() == 1 ? request._channel_id(0) : 0;
    if (request._uid() != session.userId) {
        answerCommand(connection, frame, kForbidden, request._uid(), roomId);
        return;
    }
    if (!m_state.seed().room(roomId)) {
        answerCommand(connection, frame, roomId == 0 ? kBadRequest : kNotFound, session.userId,
                      roomId);
        return;
    }
    // The remark travels in GBK; it is kept, and shown on the web, as UTF-8.
    const std::optional<std::string> remarks = acceptableGbkText(request._remarks(), kMaxRemarkBytes);
    if (!remarks) {
        answerCommand(connection, frame, kBadRequest, session.userId, roomId);
        return;
    }
    // 0 collects the channel (what the client sends); any other value drops it.
    m_state.store().setCollected(session.userId, roomId, *remarks, request._set_opt() == 0);
    answerCommand(connection, frame, kStatusOk, session.userId, roomId);
}

void RoomService::setUserBlackList(Session& session, FrameConnection& connection,
                                   const Frame& frame)
{
    roomserver::user_hacker_user_list request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request._uid() != session.userId || request._operator_opt() > 1) {
        answerCommand(connection, frame, request._operator_opt() > 1 ? kBadRequest : kForbidden,
                      request._uid(), session.roomId);
        return;
    }
    // Both lists are flattened into pairs of user and list kind, 0 for the message list and 1 for
    // the voice list, so one loop can check them and one can store them. A user named in both
    // gives two entries.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> changes;
    for (std::uint64_t id : request._hacker_msg_u()) {
        changes.emplace_back(id, 0);
    }
    for (std::uint64_t id : request._hacker_voice_u()) {
        changes.emplace_back(id, 1);
    }
    // Every entry is checked before the first write, so a single unknown id, or the user's own,
    // refuses the whole request and leaves the lists as they were.
    for (const auto& change : changes) {
        if (!m_state.seed().user(change.first) || change.first == session.userId) {
            answerCommand(connection, frame, kNotFound, session.userId, session.roomId);
            return;
        }
    }
    // An empty request passes the loop above untouched, so it needs its own refusal.
    if (changes.empty()) {
        answerCommand(connection, frame, kBadRequest, session.userId, session.roomId);
        return;
    }
    // 0 adds the users to the own lists, 1 takes them off, all in one go.
    Transaction transaction(m_state.store().database());
    for (const auto& change : changes) {
        m_state.store().setUserBlackListed(session.userId, change.first, change.second,
                                           request._operator_opt() == 0);
    }
    // The commit comes before the answer, so success is not reported while the changes are still
    // pending.
    transaction.commit();
    answerCommand(connection, frame, kStatusOk, session.userId, session.roomId);
}

void RoomService::shoutTrumpet(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::shout_trumpet request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request._uid() != session.userId || session.roomId != request._channel_id()) {
        answerCommand(connection, frame, kForbidden, request._uid(), request._channel_id());
        return;
    }
    // The shout travels in GBK, and is handed on as it came once it reads as text.
    if (!acceptableGbkText(request._msg(), kMaxTrumpetBytes, false)) {
        answerCommand(connection, frame, kBadRequest, session.userId, request._channel_id());
        return;
    }
    // Comes after the text check, so a shout that does not read as text never reaches the trumpet
    // budget.
    if (!m_state.budgets().allow(session.userId, Budget::Trumpets)) {
        answerCommand(connection, frame, kTooMany, session.userId, request._channel_id());
        return;
    }
    answerCommand(connection, frame, kStatusOk, session.userId, request._channel_id());
    const SeedUser& user = *m_state.seed().user(session.userId);
    // Copied so that the text goes on as received; time, name and lumoid are then overwritten with
    // the service's own values and must be set after the copy.
    roomserver::shout_trumpet notice = request;
    notice.set__time(ServiceState::now());
    // The shouter's name travels in GBK like the shout (the clients read both so).
    notice.set__calias(toWireGbk(user.nickName));
    notice.set__lumoid(user.lumoid);
    // A trumpet is heard in every room.
    m_state.notifyEveryone(user.id, RoomNotice::ShoutTrumpet, notice);
}

void RoomService::notifyLiveStart(Session& session, FrameConnection& connection,
                                  const Frame& frame)
{
    roomserver::notify_live_start request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::notify_live_start_response reply;
    reply.set__anchor_id(request._anchor_id());
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    // The room is tested before its id is used, and the queue for being empty before front() is
    // read, which is undefined on an empty vector. The front of the queue is the user on the first
    // microphone.
    const bool onMic = room && !m_state.live(room->id).queue.empty()
                       && m_state.live(room->id).queue.front() == session.userId;
    // Either the room's own anchor or whoever is first in the queue may announce a start, and only
    // for itself. The test for a missing room must stand before room->anchor.
    if (request._anchor_id() != session.userId || !room
        || (room->anchor != session.userId && !onMic)) {
        // The outcome is sent twice, in the reply's result and as the frame's status. On success
        // the result is 0, while the frame carries kStatusOk.
        reply.set__result(room ? kForbidden : kNotFound);
        answer(connection, frame, room ? kForbidden : kNotFound, reply);
        return;
    }
    reply.set__result(0);
    answer(connection, frame, kStatusOk, reply);

    const SeedUser& anchor = *m_state.seed().user(session.userId);
    roomserver::live_started_notify notice;
    notice.set__anchor_id(anchor.id);
    notice.set__channel_id(room->id);
    notice.set__anchor_calias(anchor.nickName);
    notice.set__anchor_header_pic_id(anchor.avatar);
    notice.set__lumoid(anchor.lumoid);
    notice.set__anchor_union_id(0);
    // To the anchor's subscribers, wherever they are.
    m_state.notifyUsers(m_state.store().subscribers(anchor.id), anchor.id, anchor.id,
                        RoomNotice::LiveStarted, notice, kLiveNotifyGroupType);
}

} // namespace kora::localservice
