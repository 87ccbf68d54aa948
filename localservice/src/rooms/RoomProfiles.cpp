/*
 * Builds the messages that describe users and rooms, and carries out changes the room has to hear
 * about. roomUserInfo is the common source of a user's checked enum values, for the notices here
 * and for the microphone queue. The two save functions write to the store first, then to the
 * world, and notify last. A session's roomId decides where a user's own notices go, and 0 means
 * that the user is in no room. Leaving a room ends in dropFromMicrophones, which may send one more
 * notice.
 */
#include "rooms/RoomProfiles.h"

#include "rooms/MicQueue.h"

#include "util/JsonText.h"

#include <json/json.h>

#include <algorithm>

namespace kora::localservice {
namespace {

// Seed values are plain numbers, so one that the enum does not define is replaced by the fallback
// before it is cast.
template <typename Enum, typename Valid>
Enum checkedEnum(std::uint32_t value, Valid isValid, Enum fallback)
{
    return isValid(static_cast<int>(value)) ? static_cast<Enum>(value) : fallback;
}

// The room server's decoration text: noble level and anchor type as JSON
// strings (the client reads them from here, not from the plain fields).
std::string decorationJson(const SeedUser& user)
{
    Json::Value decoration(Json::objectValue);
    decoration["noblelevel"] = std::to_string(user.nobleLevel);
    decoration["anchortype"] = std::to_string(user.anchorType);
    return compactJson(decoration);
}

// Counts the members at the time of the call, so whoever enters or leaves must already have been
// added or removed.
void sendCount(ServiceState& state, std::uint64_t roomId)
{
    roomserver::online_user_count count;
    count.set__channel_id(roomId);
    count.set__user_count(state.roomMembers(roomId).size());
    state.notifyRoom(roomId, 0, RoomNotice::OnlineUserCount, count);
}

} // namespace

std::uint32_t manageLevel(const SeedRoom& room, std::uint64_t userId)
{
    // If the list names a user twice, the first entry decides.
    for (const SeedManager& manager : room.managers) {
        if (manager.userId == userId) {
            return manager.level;
        }
    }
    return 0;
}

roomserver::user_info roomUserInfo(const SeedUser& user, const SeedRoom* room)
{
    roomserver::user_info info;
    info.set__uid(user.id);
    info.set__header_pic_id(user.avatar);
    info.set__car_id(std::string());
    info.set__grow_value(std::to_string(user.level));
    info.set__gender(checkedEnum(user.sex, roomserver::GenderType_IsValid, roomserver::woman_type));
    info.set__platform_type(roomserver::platform_pc);
    info.set__vip_level(user.vipLevel);
    info.set__anchor_level(user.anchorLevel);
    info.set__noble_level(
        checkedEnum(user.nobleLevel, roomserver::NobleLel_IsValid, roomserver::null_lvl));
    // Without a room the level is 0 before the enum check, and the channel id further down is 0 as
    // well.
    info.set__channel_manage_level(checkedEnum(room ? manageLevel(*room, user.id) : 0,
                                               roomserver::manage_level_IsValid,
                                               roomserver::manage_level_null));
    info.set__anchor_type(
        checkedEnum(user.anchorType, roomserver::AnchorType_IsValid, roomserver::anchor_null));
    info.set__calias(user.nickName);
    // This text holds the seed's raw noble level and anchor type while the plain fields hold the
    // checked ones, so the two differ for a value outside the enum.
    info.set__rear_light_icon(decorationJson(user));
    info.set__cidiograph(user.sign);
    info.set__channel_id(room ? room->id : 0);
    info.set__government_level(0);
    info.set__lumoid(user.lumoid);
    info.set__car_type_id(0);
    return info;
}

std::string channelSettingsJson(const SeedRoom& room, const std::string& setupJson)
{
    Json::Value settings(Json::objectValue);
    // The references taken into `settings` stay valid while more members are added, because
    // jsoncpp keeps the members of an object in a map.
    Json::Value& info = settings["ChannelInfo"] = Json::Value(Json::objectValue);
    info["ChannelId"] = Json::UInt64(room.id);
    info["ChannelName"] = room.name;
    info["ChannelType"] = 1;
    settings["ChannelMicTime"] = room.micTime;
    settings["ChannelWelCome"] = room.welcome;
    settings["HeaderPicId"] = room.pic;
    Json::Value& setup = settings["channelsetup"] = Json::Value(Json::objectValue);
    setup["channellimitchatspeedisclock"] = 0;
    setup["channellimitchatspeedeffect"] = 0;
    setup["channellimitchatspeedtime"] = 0;
    Json::Value& limits = setup["memberlimit"] = Json::Value(Json::objectValue);
    limits["channelforbidvisitorfreemic"] = 0;
    limits["channelforbidvisitorprivatechat"] = 0;
    limits["channellimitmambertype"] = 0;
    limits["channelvisitorsendtextlength"] = room.visitorTextLength;
    limits["channelforbidpower"] = 0;
    Json::Value stored;
    std::string errors;
    // A stored set-up replaces the defaults as a whole and is not merged with them: one that holds
    // just "memberlimit" drops the three speed fields. Text that is empty, does not parse or is no
    // object leaves the defaults standing. `limits` refers into the replaced value, so it must not
    // be used after this point.
    if (!setupJson.empty() && parseJson(setupJson, stored, errors) && stored.isObject()) {
        setup = stored;
    }
    // Set to an array explicitly, so a room without managers gets an empty list and not null.
    Json::Value& managers = settings["managelist"]["channelmanageuserinfo"] =
        Json::Value(Json::arrayValue);
    for (const SeedManager& manager : room.managers) {
        Json::Value entry(Json::objectValue);
        entry["channelid"] = Json::UInt64(room.id);
        entry["vestlevel"] = manager.level;
        entry["userid"] = Json::UInt64(manager.userId);
        managers.append(entry);
    }
    return compactJson(settings);
}

void saveAndAnnounceProfile(ServiceState& state, const SeedUser& changed)
{
    // The store comes first: if it throws, neither the world nor a client has seen the change.
    state.store().saveProfile(changed);
    // The id must belong to a user the world knows, because the result is used without a check.
    SeedUser& user = *state.world().mutableUser(changed.id);
    user = changed;
    const Session* session = state.session(user.id);
    // A user who is offline or in no room skips both notices, but the anchor notices below are
    // still sent.
    if (session && session->roomId != 0) {
        const SeedRoom* room = state.seed().room(session->roomId);
        state.notifyRoom(session->roomId, user.id, RoomNotice::SetUserInfo,
                         roomUserInfo(user, room));
        roomserver::set_user_base_info base;
        base.set__uid(user.id);
        base.set__calias(user.nickName);
        // 1 is sent as man and any other value as woman.
        base.set__gerder(user.sex == 1 ? roomserver::man_type : roomserver::woman_type);
        base.set__header_pic_id(user.avatar);
        base.set__cidiograph(user.sign);
        state.notifyRoom(session->roomId, user.id, RoomNotice::UserUpdateBaseInfo, base);
    }
    // Does not depend on the session: a user who is the anchor of several rooms is announced in
    // each of them, whether inside or not.
    for (const SeedRoom& room : state.seed().rooms()) {
        if (room.anchor != user.id) {
            continue;
        }
        const roomserver::user_info profile = roomUserInfo(user, &room);
        roomserver::anchor_info anchor;
        anchor.set__user_id(user.id);
        anchor.set__anchor_calias(user.nickName);
        anchor.set__anchor_rear_light_icon(profile._rear_light_icon());
        anchor.set__anchor_type(profile._anchor_type());
        anchor.set__anchor_grow_level(user.anchorLevel);
        anchor.set__anchor_header_pic_id(user.avatar);
        anchor.set__person_explanation(user.sign);
        anchor.set__lumoid(user.lumoid);
        state.notifyRoom(room.id, user.id, RoomNotice::SetAnchorInfo, anchor);
    }
}

void saveAndAnnounceNoble(ServiceState& state, std::uint64_t userId, std::uint32_t level,
                          bool renewed)
{
    const SeedUser* user = state.seed().user(userId);
    // Ends before anything is stored. The enum check here also makes the cast of `level` in the
    // notice valid.
    if (!user || !roomserver::NobleLel_IsValid(static_cast<int>(level))) {
        return;
    }
    // The new level goes into a copy, so the user in memory keeps the old one if the store throws.
    SeedUser changed = *user;
    changed.nobleLevel = level;
    state.store().saveProfile(changed);
    *state.world().mutableUser(userId) = changed;
    const Session* session = state.session(userId);
    // The level is already stored at this point; a user outside any room just has no room to tell.
    if (!session || session->roomId == 0) {
        return;
    }
    const SeedRoom* room = state.seed().room(session->roomId);
    roomserver::set_noble notice;
    notice.set__uid(userId);
    notice.set__calias(changed.nickName);
    notice.set__lumoid(changed.lumoid);
    notice.set__channel_id(session->roomId);
    notice.set__noble_level(static_cast<roomserver::NobleLel>(level));
    notice.set__anchor_id(room ? room->anchor : 0);
    notice.set__time(ServiceState::now());
    // The renewal is a message type of its own with the same values, so they are copied across one
    // by one. One of the two notices goes out, not both.
    if (renewed) {
        roomserver::renew_noble renewal;
        renewal.set__uid(notice._uid());
        renewal.set__calias(notice._calias());
        renewal.set__lumoid(notice._lumoid());
        renewal.set__channel_id(notice._channel_id());
        renewal.set__noble_level(notice._noble_level());
        renewal.set__anchor_id(notice._anchor_id());
        renewal.set__time(notice._time());
        state.notifyRoom(session->roomId, userId, RoomNotice::RenewNoble, renewal);
    } else {
        state.notifyRoom(session->roomId, userId, RoomNotice::SetNoble, notice);
    }
}

// Sends the notice and does nothing else: the car type is neither stored nor checked here.
void announceCar(ServiceState& state, std::uint64_t userId, std::uint64_t carTypeId)
{
    const Session* session = state.session(userId);
    if (!session || session->roomId == 0) {
        return;
    }
    roomserver::user_update_car notice;
    notice.set__uid(userId);
    notice.set__car_type_id(carTypeId);
    state.notifyRoom(session->roomId, userId, RoomNotice::UserUpdateCar, notice);
}

void announceEntry(ServiceState& state, const SeedRoom& room, const SeedUser& user)
{
    // The last argument names the user who is left out, so the newcomer does not receive the
    // notice of his own entry. He must already be a member of the room, or the count that follows
    // is one short.
    state.notifyRoom(room.id, user.id, RoomNotice::UserOnline, roomUserInfo(user, &room), user.id);
    sendCount(state, room.id);
}

void leaveRoom(ServiceState& state, Session& session, std::uint64_t byOperator,
               roomserver::close_type closeType)
{
    // Copied before removeFromRoom gets the session, because the notices below still need the
    // room. With 0 the call does nothing, so enterChannel can make it without asking whether there
    // is a room to leave.
    const std::uint64_t roomId = session.roomId;
    if (roomId == 0) {
        return;
    }
    // Taken out first, so that the count sent below no longer includes the user.
    state.removeFromRoom(session);
    const SeedUser* user = state.seed().user(session.userId);
    const SeedUser* by = state.seed().user(byOperator);
    // The user the leaving was done to is the "by operator", whom the
    // clients take off their lists; the operator is who caused it: the user
    // himself, or the manager who put him out (naming the manager there
    // took the manager off every list instead).
    roomserver::user_close notice;
    notice.set__operator_uid(byOperator);
    notice.set__operator_nick_name(by ? by->nickName : std::string());
    notice.set__operator_lumoid(by ? by->lumoid : 0);
    notice.set__channel_id(roomId);
    notice.set__by_operator_uid(session.userId);
    notice.set__by_operator_nick_name(user ? user->nickName : std::string());
    notice.set__by_operator_lumoid(user ? user->lumoid : 0);
    notice.set__close_type_(closeType);
    state.notifyRoom(roomId, session.userId, RoomNotice::ExitChannel, notice, session.userId);
    sendCount(state, roomId);
    // Whoever leaves gives up the floor and the microphone queue.
    dropFromMicrophones(state, roomId, session.userId);
}

} // namespace kora::localservice
