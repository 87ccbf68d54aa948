// What managers change in a room: its settings and notice, its black list,
// managers, kicks, broadcasts and talk and typing limits; and a user's own
// room profile. Every change is stored before it is answered, and the room
// is told.

#include "rooms/RoomProfiles.h"
#include "rooms/RoomService.h"
#include "util/JsonText.h"
#include "util/Utf8Text.h"
#include "util/WireText.h"

#include <json/json.h>

#include <algorithm>

namespace kora::localservice {
namespace {

// Longest notice and broadcast texts kept (bytes of UTF-8).
constexpr std::size_t kMaxNoticeBytes = 1024;
// Counted in bytes of UTF-8, not characters: 128 bytes hold 128 ASCII letters but only 42
// characters of three bytes each.
constexpr std::size_t kMaxRoomNameBytes = 128;
constexpr std::size_t kMaxReasonBytes = 256;

// Whether every text of a JSON value (its strings and member names) is one
// that the service may keep: a "\udc00" escape reads as a lone surrogate.
bool holdsAcceptableTexts(const Json::Value& value)
{
    // A string is where the recursion ends: the limit applies to this one text, never to the size
    // of the whole JSON value.
    if (value.isString()) {
        return isAcceptableText(value.asString(), kMaxNoticeBytes);
    }
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            if (!isAcceptableText(name, kMaxNoticeBytes) || !holdsAcceptableTexts(value[name])) {
                return false;
            }
        }
    }
    if (value.isArray()) {
        for (const Json::Value& item : value) {
            if (!holdsAcceptableTexts(item)) {
                return false;
            }
        }
    }
    // Numbers, booleans and null hold no text and pass, so a member that is absent from the
    // request passes too.
    return true;
}

// Longest kick the service honours: a day.
constexpr std::uint32_t kMaxKickSeconds = 24 * 3600;

} // namespace

// Lays the members of the request's JSON over a copy of the room, checks the result, stores it and
// only then replaces the room in the world. A member that is missing or has another type is
// skipped without an error, so a client may send just what it wants to change.
void RoomService::setChannelInfo(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::channel_master_info request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channel_id();
    SeedRoom* room = m_state.world().mutableRoom(roomId);
    if (!room) {
        answerCommand(connection, frame, kNotFound, session.userId, roomId);
        return;
    }
    // This handler compares the manage level directly instead of asking the rights table through
    // mayUse. A user below the vp level is refused before the JSON is parsed.
    if (m_state.manageLevel(roomId, session.userId) < roomserver::manage_level_vp) {
        answerCommand(connection, frame, kForbidden, session.userId, roomId);
        return;
    }
    Json::Value settings;
    std::string errors;
    // The isObject test matters as much as the parse: JsonCpp looks up members by name only in an
    // object or null, so an array or a number must be turned away before the lookups below.
    if (!parseJson(request._channel_set_msg(), settings, errors) || !settings.isObject()) {
        answerCommand(connection, frame, kBadRequest, session.userId, roomId);
        return;
    }
    // All edits go to this copy, so every refusal further down leaves the room that others see as
    // it was.
    SeedRoom changed = *room;
    const Json::Value& info = settings["ChannelInfo"];
    // ChannelInfo is nested, so it must itself be an object before its member is looked up. The
    // other settings sit at the top level.
    if (info.isObject() && info["ChannelName"].isString()) {
        changed.name = info["ChannelName"].asString();
    }
    if (settings["ChannelWelCome"].isString()) {
        changed.welcome = settings["ChannelWelCome"].asString();
    }
    if (settings["ChannelMicTime"].isUInt()) {
        changed.micTime = settings["ChannelMicTime"].asUInt();
    }
    if (settings["HeaderPicId"].isString()) {
        changed.pic = settings["HeaderPicId"].asString();
    }
    const Json::Value& setup = settings["channelsetup"];
    // The merged copy is checked rather than the request, so texts the request left alone are
    // checked again with the new ones. This has to come before the first write to the store, since
    // nothing below can refuse.
    if (!isAcceptableText(changed.name, kMaxRoomNameBytes, false)
        || !isAcceptableText(changed.welcome, kMaxNoticeBytes)
        || !isAcceptableText(changed.pic, kMaxNoticeBytes) || !holdsAcceptableTexts(setup)) {
        answerCommand(connection, frame, kBadRequest, session.userId, roomId);
        return;
    }
    // The setup object is kept as compact JSON under its own room value, apart from the room
    // record. A request without one leaves the stored setup in place.
    if (setup.isObject()) {
        m_state.store().setRoomValue(roomId, "setup", compactJson(setup));
    }
    // The store comes before the assignment: if saving throws, the room in memory still matches
    // what was stored before.
    m_state.store().saveRoom(changed);
    *room = changed;
    answerCommand(connection, frame, kStatusOk, session.userId, roomId);

    roomserver::channel_master_info notice;
    notice.set__channel_id(roomId);
    // The room is told the full settings as they now stand, read back from the room and the stored
    // setup, not the possibly partial request.
    notice.set__channel_set_msg(
        channelSettingsJson(*room, m_state.store().roomValues(roomId)["setup"]));
    m_state.notifyRoom(roomId, session.userId, RoomNotice::SetChannelInfo, notice);
}

// Changes the sender's own profile only; another user's id is refused with 403. The presence flags
// tell a field that was not sent, which keeps its value, from one sent empty, which replaces the
// old value if the checks accept it.
void RoomService::setUserInfo(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::user_info request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request._uid() != session.userId) {
        answerCommand(connection, frame, kForbidden, request._uid(), session.roomId);
        return;
    }
    // A copy, so that a refused text leaves the user's record untouched. The logged-in user's
    // record must exist here, as it is dereferenced without a test.
    SeedUser changed = *m_state.seed().user(session.userId);
    if (request.has__calias()) {
        changed.nickName = request._calias();
    }
    if (request.has__header_pic_id()) {
        changed.avatar = request._header_pic_id();
    }
    if (request.has__gender()) {
        changed.sex = static_cast<std::uint32_t>(request._gender());
    }
    if (request.has__cidiograph()) {
        changed.sign = request._cidiograph();
    }
    if (!isAcceptableText(changed.nickName, 63, false) || !isAcceptableText(changed.sign, 255)
        || !isAcceptableText(changed.avatar, 511)) {
        answerCommand(connection, frame, kBadRequest, session.userId, session.roomId);
        return;
    }
    // Saving and telling others are one step here, and the answer follows it, so a client that
    // sees the OK can count on the profile being saved.
    saveAndAnnounceProfile(m_state, changed);
    answerCommand(connection, frame, kStatusOk, session.userId, session.roomId);
}

// Adds the target to the room's black list when the option is 1 and takes him off for any other
// value. After an addition he is also put out if he is in this room.
void RoomService::setChannelBlackList(Session& session, FrameConnection& connection,
                                      const Frame& frame)
{
    roomserver::hacker_user request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channel_id();
    const std::uint16_t allowed =
        sanctionStatus(session, roomId, request._uid(), request._hacker_u(), Right::BlackList);
    if (allowed != kStatusOk) {
        answerCommand(connection, frame, allowed, session.userId, roomId);
        return;
    }
    if (!isAcceptableText(request._why(), kMaxReasonBytes)) {
        answerCommand(connection, frame, kBadRequest, session.userId, roomId);
        return;
    }
    // The status check above answers 404 for an unknown room or user, which is why both pointers
    // are used without a null test. Keep these lookups after it.
    SeedRoom* room = m_state.world().mutableRoom(roomId);
    const SeedUser* target = m_state.seed().user(request._hacker_u());
    const bool add = request._set_opt() == 1;
    auto& list = room->blackList;
    const auto listed = std::find_if(list.begin(), list.end(), [&](const SeedBlackListEntry& e) {
        return e.userId == target->id;
    });
    // The two flags are equal in just the two cases with nothing to do: adding a user who is
    // listed (true, true) and removing one who is not (false, false). Past this line a removal
    // therefore has a valid iterator to work with.
    if (add == (listed != list.end())) {
        // Already as asked: nothing changes, and the answer says so.
        answerCommand(connection, frame, kConflict, session.userId, roomId);
        return;
    }
    SeedRoom changed = *room;
    if (add) {
        changed.blackList.push_back(
            SeedBlackListEntry{target->id, request._why()});
    } else {
        // The iterator belongs to the room's own list and may not be used on the copy, so it is
        // turned into an index first. If the target is the third entry, the offset is 2 and the
        // copy's entry 2 goes.
        changed.blackList.erase(changed.blackList.begin() + (listed - list.begin()));
    }
    m_state.store().saveRoom(changed);
    *room = changed;
    answerCommand(connection, frame, kStatusOk, session.userId, roomId);

    const SeedUser& by = *m_state.seed().user(session.userId);
    roomserver::hacker_user notice;
    notice.set__uid(by.id);
    notice.set__calias(by.nickName);
    notice.set__lumoid(by.lumoid);
    notice.set__channel_id(roomId);
    notice.set__hacker_u(target->id);
    notice.set__hacker_calias(target->nickName);
    notice.set__hacker_lumoid(target->lumoid);
    notice.set__set_opt(add ? 1 : 0);
    notice.set__why(request._why());
    m_state.notifyRoom(roomId, by.id, RoomNotice::SetChannelBlackUser, notice);
    // A black-listed user inside the room is put out at once.
    Session* inside = add ? m_state.session(target->id) : nullptr;
    // The target may be logged in but in another room, or in none; then he stays where he is and
    // only the list changes.
    if (inside && inside->roomId == roomId) {
        leaveRoom(m_state, *inside, by.id, roomserver::close_other_kick);
    }
}

// Replaces the room's notice. Clients send and receive it as GBK, while the room keeps the
// converted text, so it is converted once on the way in and once on the way out.
void RoomService::setChannelNotice(Session& session, FrameConnection& connection,
                                   const Frame& frame)
{
    roomserver::channel_base_info request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channel_id();
    SeedRoom* room = m_state.world().mutableRoom(roomId);
    if (!room) {
        answerCommand(connection, frame, kNotFound, session.userId, roomId);
        return;
    }
    if (request._uid() != session.userId || !mayUse(roomId, session.userId, Right::EditNotice)) {
        answerCommand(connection, frame, kForbidden, session.userId, roomId);
        return;
    }
    // An empty optional means the text was not accepted. An accepted empty notice is still a
    // value, so test the optional and not the string.
    const std::optional<std::string> notice =
        acceptableGbkText(request._channel_noitce(), kMaxNoticeBytes);
    if (!notice) {
        answerCommand(connection, frame, kBadRequest, session.userId, roomId);
        return;
    }
    SeedRoom changed = *room;
    changed.notice = *notice;
    m_state.store().saveRoom(changed);
    *room = changed;
    answerCommand(connection, frame, kStatusOk, session.userId, roomId);

    roomserver::channel_base_info told;
    told.set__uid(session.userId);
    told.set__channel_id(roomId);
    told.set__channel_noitce(toWireGbk(*notice));
    m_state.notifyRoom(roomId, session.userId, RoomNotice::SetChannelBaseInfo, told);
}

// Gives a user a manage level in the room, or takes it away when the level is the null one. The
// requested level decides this alone; the request's option field is merely passed on in the
// notice.
void RoomService::setManageLevel(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::channel_manage_user_info request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channel_id();
    std::uint16_t allowed = sanctionStatus(session, roomId, request._operator_uid(), request._uid(),
                                           Right::SetManageLevel);
    const std::uint32_t level = request._channel_manage_level();
    // Nobody makes a user their equal, and the owner's level is given by no
    // one.
    if (allowed == kStatusOk && (level >= m_state.manageLevel(roomId, session.userId) ||
                                 level >= roomserver::manage_level_ow)) {
        // Reached only when the first check passed, so a 404 for an unknown room or user is not
        // turned into a 403. An operator at level N can give N - 1 at most.
        allowed = kForbidden;
    }
    if (allowed != kStatusOk) {
        answerCommand(connection, frame, allowed, session.userId, roomId);
        return;
    }
    SeedRoom* room = m_state.world().mutableRoom(roomId);
    const SeedUser* target = m_state.seed().user(request._uid());
    SeedRoom changed = *room;
    auto& managers = changed.managers;
    // The old entry goes first whatever the new level is, so a user has one entry at most: a
    // change of level is a removal and an addition, and the null level is the removal alone.
    managers.erase(std::remove_if(managers.begin(), managers.end(),
                                  [&](const SeedManager& m) { return m.userId == target->id; }),
                   managers.end());
    if (level != roomserver::manage_level_null) {
        managers.push_back(SeedManager{target->id, level});
    }
    m_state.store().saveRoom(changed);
    *room = changed;
    answerCommand(connection, frame, kStatusOk, session.userId, roomId);

    const SeedUser& by = *m_state.seed().user(session.userId);
    roomserver::channel_manage_user_info notice;
    notice.set__uid(target->id);
    notice.set__vip_lvl(target->vipLevel);
    notice.set__channel_id(roomId);
    notice.set__gender(target->sex == 1 ? roomserver::man_type : roomserver::woman_type);
    notice.set__channel_manage_level(level);
    notice.set__calias(target->nickName);
    notice.set__lumoid(target->lumoid);
    notice.set__set_opt(request._set_opt());
    notice.set__operator_uid(by.id);
    notice.set__operator_calias(by.nickName);
    notice.set__operator_lumoid(by.lumoid);
    m_state.notifyRoom(roomId, by.id, RoomNotice::SetChannelManager, notice);
}

// Puts a user out of the room and, if a duration is given, notes until when the kick lasts. Text
// and presence are checked before anything changes.
void RoomService::kickUser(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::kick_channel_user request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channel_id();
    const std::uint16_t allowed =
        sanctionStatus(session, roomId, request._operator_uid(), request._uid(), Right::Kick);
    if (allowed != kStatusOk) {
        answerStatus(connection, frame, allowed);
        return;
    }
    if (!isAcceptableText(request._reason(), kMaxReasonBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    const SeedUser* target = m_state.seed().user(request._uid());
    Session* inside = m_state.session(target->id);
    // A kick needs the target in this very room. Otherwise the answer is 404 and no kick time is
    // noted.
    if (!inside || inside->roomId != roomId) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    // A request for 100000 seconds becomes 86400, and one for 3600 stays as it is. The notice
    // below carries this shortened value, so clients show the time that really applies.
    const std::uint32_t duration = std::min(request._duration(), kMaxKickSeconds);
    // A duration of 0 puts the user out without noting an end time; one noted by an earlier kick
    // is left alone.
    if (duration > 0) {
        m_state.live(roomId).kickedUntil[target->id] = ServiceState::now() + duration;
    }
    answerStatus(connection, frame, kStatusOk);

    const SeedUser& by = *m_state.seed().user(session.userId);
    roomserver::kick_user_notify notice;
    notice.set__uid(target->id);
    notice.set__operator_uid(by.id);
    notice.set__calias(target->nickName);
    notice.set__operator_calias(by.nickName);
    notice.set__lumoid(target->lumoid);
    notice.set__operator_lumoid(by.lumoid);
    notice.set__channel_id(roomId);
    notice.set__duration(duration);
    notice.set__reason(request._reason());
    // The kicked user hears it too, before being put out.
    m_state.notifyRoom(roomId, by.id, RoomNotice::KickChannelUser, notice);
    // Must stay after the notice, which goes to the room's members: once he has left, the target
    // would no longer be one of them.
    leaveRoom(m_state, *inside, by.id, roomserver::close_other_kick);
}

// Sends a text to the members whose manage level the request lists. Nothing is stored and the room
// does not change, so a read-only lookup is enough.
void RoomService::setBroadcast(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::channel_broadcast request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channel_id();
    const SeedRoom* room = m_state.seed().room(roomId);
    if (!room) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    if (request._uid() != session.userId || !mayUse(roomId, session.userId, Right::Broadcast)) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    // An empty level list would reach nobody, so it is refused as a bad request rather than
    // answered with OK.
    if (request._channel_manage_level_size() == 0
        || !isAcceptableText(request._broadcast_msg(), kMaxNoticeBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    answerStatus(connection, frame, kStatusOk);

    const SeedUser& by = *m_state.seed().user(session.userId);
    // The notice starts as the request, levels and text included, but the sender's name and number
    // are overwritten from his user record, so whatever the request said there is not shown.
    roomserver::channel_broadcast notice = request;
    notice.set__calias(by.nickName);
    notice.set__lumoid(by.lumoid);
    // Only the users of the levels it names. The sender is not among them:
    // his client shows him his own broadcast from the answer.
    std::vector<std::uint64_t> audience;
    for (std::uint64_t member : m_state.roomMembers(roomId)) {
        if (member == session.userId) {
            continue;
        }
        // The levels come from the message as plain ints, hence the cast for the comparison. The
        // match is exact: a member ranking above a listed level hears nothing unless his own level
        // is listed too.
        const int level = static_cast<int>(m_state.manageLevel(roomId, member));
        const auto& levels = request._channel_manage_level();
        if (std::find(levels.begin(), levels.end(), level) != levels.end()) {
            audience.push_back(member);
        }
    }
    m_state.notifyUsers(audience, roomId, by.id, RoomNotice::SetBroadcast, notice);
}

// Sets (option 1) or lifts (option 0) a limit on one user's voice or typing. Answers carry the
// target's id, not the sender's as in most handlers here.
void RoomService::setLimitUser(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::channel_limit_user request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channelid();
    const std::uint64_t kind = request._operator_type();
    const std::uint64_t operation = request._operator_opt();
    // The kind has to be known good before the rights check, because it picks the right to ask
    // for: anything other than Voice would otherwise be taken for Typing.
    if ((kind != LimitKind::Voice && kind != LimitKind::Typing) || operation > 1) {
        answerCommand(connection, frame, kBadRequest, request._uid(), roomId);
        return;
    }
    const std::uint16_t allowed =
        sanctionStatus(session, roomId, request._operator_uid(), request._uid(),
                       kind == LimitKind::Voice ? Right::ForbidTalk : Right::ForbidTyping);
    if (allowed != kStatusOk) {
        answerCommand(connection, frame, allowed, request._uid(), roomId);
        return;
    }
    const SeedUser* target = m_state.seed().user(request._uid());
    // The store keeps the limit and the live sets below mirror it, so both must change together.
    m_state.store().setRoomLimit(roomId, target->id, static_cast<std::uint32_t>(kind),
                                 operation == 1);
    RoomLive& live = m_state.live(roomId);
    auto& limited = kind == LimitKind::Voice ? live.voiceLimited : live.typingLimited;
    // Inserting a user who is already in the set, or erasing one who is not, changes nothing.
    // Repeating a request is thus answered OK and told to the room again, unlike the black list,
    // which answers 409.
    if (operation == 1) {
        limited.insert(target->id);
    } else {
        limited.erase(target->id);
    }
    answerCommand(connection, frame, kStatusOk, target->id, roomId);

    const SeedUser& by = *m_state.seed().user(session.userId);
    roomserver::channel_limit_user notice = request;
    notice.set__calias(target->nickName);
    notice.set__lumoid(target->lumoid);
    notice.set__operator_calias(by.nickName);
    notice.set__operator_lumoid(by.lumoid);
    m_state.notifyRoom(roomId, by.id, RoomNotice::SetChannelLimitUser, notice);
}

// Sets the typing limit of the whole room, not of one user. Checks run in the order room (404),
// value (400), right (403), so a bad value is reported even to someone without the right.
void RoomService::setWriteLimit(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::channel_typewriting request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const std::uint64_t roomId = request._channelid();
    if (!m_state.seed().room(roomId)) {
        answerCommand(connection, frame, kNotFound, session.userId, roomId);
        return;
    }
    if (request._operator_opt() > 2) {
        answerCommand(connection, frame, kBadRequest, session.userId, roomId);
        return;
    }
    if (request._uid() != session.userId ||
        !mayUse(roomId, session.userId, Right::TypingSettings)) {
        answerCommand(connection, frame, kForbidden, session.userId, roomId);
        return;
    }
    const auto limit = static_cast<std::uint32_t>(request._operator_opt());
    // Room values are texts, so a limit of 2 is stored as "2", while the live state keeps the
    // number.
    m_state.store().setRoomValue(roomId, "write_limit", std::to_string(limit));
    m_state.live(roomId).writeLimit = limit;
    answerCommand(connection, frame, kStatusOk, session.userId, roomId);

    const SeedUser& by = *m_state.seed().user(session.userId);
    roomserver::channel_typewriting notice = request;
    notice.set__calias(by.nickName);
    notice.set__lumoid(by.lumoid);
    m_state.notifyRoom(roomId, by.id, RoomNotice::ChannelWriteLimit, notice);
}

} // namespace kora::localservice
