// The web API's channel kinds: channel information and managers, the user's
// channel lists (own channels, visit records, collection), remarks, and the
// changes that a channel's owners make (name and description, head picture).

#include "http/WebApi.h"
#include "http/WebReplies.h"

#include "rooms/RoomProfiles.h"
#include "util/JsonText.h"
#include "util/Utf8Text.h"

#include <json/json.h>

#include <algorithm>

namespace kora::localservice {
namespace {

using namespace webreply;

// The manage level from which a user may change a channel (vice owner).
constexpr std::uint32_t kEditChannelLevel = 5;
// Bounds both the remark on a channel and the note on a collected one.
constexpr std::size_t kMaxRemarkBytes = 256;
constexpr std::size_t kMaxChannelNameBytes = 64;
constexpr std::size_t kMaxChannelTextBytes = 1024;
// The limit is inclusive: channelIcon() takes 999 and refuses 1000. It also keeps the number small
// enough for the cast to 32 bits there.
constexpr std::uint64_t kMaxIconId = 999;

// A room is live ("正在播放" in the lists) while the user on its first
// microphone has video or audio open.
bool onAir(const ServiceState& state, std::uint64_t roomId)
{
    // No live state and an empty queue both mean that nobody is on the first microphone. The queue
    // has to be tested before front() is called below, which needs at least one entry.
    const RoomLive* live = state.findLive(roomId);
    if (!live || live->queue.empty()) {
        return false;
    }
    // Only the user at the front counts; media opened by others in the queue do not make the room
    // live. A missing entry and an entry of 0 are treated alike, as nothing open.
    const auto open = live->openMedia.find(live->queue.front());
    return open != live->openMedia.end() && open->second != 0;
}

// A room as the channel lists show it.
Json::Value listEntry(const ServiceState& state, const WebStore& store, const SeedRoom& room,
                      std::uint64_t userId, const std::string& remark)
{
    // Name, picture, icon and head count are taken from the view, which is built with the store at
    // hand, and not straight from the seed room.
    const RoomView view = roomView(state, store, room);
    Json::Value entry(Json::objectValue);
    entry["roomiD"] = std::to_string(room.id);
    entry["roomname"] = view.name;
    entry["pic"] = view.pic;
    entry["iconid"] = view.iconId;
    entry["online"] = static_cast<Json::UInt>(view.online);
    // The caller chooses the text: channelList() and visitRecords() pass the user's remark on the
    // channel, collections() the note kept with the collected entry.
    entry["remark"] = remark;
    entry["vestlevel"] = manageLevel(room, userId);
    entry["islive"] = onAir(state, room.id) ? 1 : 0;
    return entry;
}

// The success reply shared by channelRemark() and collect(), neither of which sends back what it
// stored.
Json::Value acknowledged()
{
    Json::Value reply = ok();
    reply["result"] = 0;
    return reply;
}

} // namespace

// The classification is read from the seed room, while the title, pictures and description come
// from the view. The icon is sent both inside "result" and at the top level.
Json::Value WebApi::channelInfo(const WebRequest& request)
{
    const SeedRoom* room = m_state.seed().room(number(request.form, "channelid"));
    if (!room) {
        return notFound("channel");
    }
    const RoomView view = roomView(m_state, m_store, *room);
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::objectValue);
    result["channelid"] = Json::UInt64(room->id);
    result["title"] = view.name;
    result["pic"] = view.pic;
    result["iconid"] = view.iconId;
    result["introduce"] = view.introduce;
    result["classification"] = room->classification;
    result["sequence"] = 0;
    reply["iconid"] = view.iconId;
    return reply;
}

Json::Value WebApi::managerList(const WebRequest& request)
{
    const SeedRoom* room = m_state.seed().room(number(request.form, "channelid"));
    if (!room) {
        return notFound("channel");
    }
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::arrayValue);
    for (const SeedManager& manager : room->managers) {
        const SeedUser* user = m_state.seed().user(manager.userId);
        // A stored profile edit wins over the seed user, field by field, and blanks stand in where
        // neither has a value. A manager who edited only the nickname is listed with the new name
        // and the seed's sex.
        const ProfileEdit edit = m_store.profile(manager.userId);
        Json::Value entry(Json::objectValue);
        entry["userid"] = Json::UInt64(manager.userId);
        entry["vestlevel"] = manager.level;
        entry["nickName"] = edit.nickName.value_or(user ? user->nickName : std::string());
        entry["sex"] = edit.sex.value_or(user ? user->sex : 0);
        result.append(entry);
    }
    return reply;
}

Json::Value WebApi::channelList(const WebRequest& request)
{
    // The user's own channels: the rooms where the user holds a manage level.
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::arrayValue);
    for (const SeedRoom& room : m_state.seed().rooms()) {
        if (manageLevel(room, request.userId) > 0) {
            result.append(listEntry(m_state, m_store, room, request.userId,
                                    m_store.channelRemark(request.userId, room.id)));
        }
    }
    return reply;
}

// Action 2 stores a remark; any other action only runs the checks and is acknowledged. All checks
// come before the store is touched, so a refused request changes nothing.
Json::Value WebApi::channelRemark(const WebRequest& request)
{
    // The form names a user besides the session's own; the two must agree, and it is the session's
    // id that is used for storing.
    if (number(request.form, "userid") != request.userId) {
        return status(403, "not your remark");
    }
    const std::uint64_t channelId = number(request.form, "channelid");
    if (!m_state.seed().room(channelId)) {
        return notFound("channel");
    }
    if (number(request.form, "action") == 2) {
        // A request without "channelmark" is taken as an empty remark and goes through the same
        // check as a sent one.
        const std::string mark = text(request.form, "channelmark").value_or("");
        if (!isAcceptableText(mark, kMaxRemarkBytes)) {
            return status(400, "the remark is too long or no text");
        }
        m_store.setChannelRemark(request.userId, channelId, mark);
    }
    return acknowledged();
}

Json::Value WebApi::visitRecords(const WebRequest& request)
{
    const std::uint64_t action = number(request.form, "action");
    const std::uint64_t rows = number(request.form, "rows");
    Json::Value reply = ok();
    reply["action"] = Json::UInt64(action);
    Json::Value& result = reply["result"] = Json::Value(Json::arrayValue);
    if (action == 1 || action == 2) {
        for (const Visit& visit : m_state.visits(request.userId)) {
            // The limit is compared with the entries listed so far, so visits to rooms the seed
            // does not know use up none of it. A value of 0 lists everything.
            if (rows != 0 && result.size() >= rows) {
                break;
            }
            if (const SeedRoom* room = m_state.seed().room(visit.roomId)) {
                result.append(listEntry(m_state, m_store, *room, request.userId,
                                        m_store.channelRemark(request.userId, room->id)));
            }
        }
    }
    return reply;
}

// Lists what collect() stored for this user. Collected channels without a seed room are left out
// and do not count towards "rows".
Json::Value WebApi::collections(const WebRequest& request)
{
    const std::uint64_t rows = number(request.form, "rows");
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::arrayValue);
    for (const Collected& entry : m_store.collections(request.userId)) {
        if (rows != 0 && result.size() >= rows) {
            break;
        }
        if (const SeedRoom* room = m_state.seed().room(entry.channelId)) {
            result.append(listEntry(m_state, m_store, *room, request.userId, entry.mark));
        }
    }
    return reply;
}

// Action 0 takes the channel out of the collection, 1 puts it in and 2 sets its note. The user and
// the channel are checked first, so all three act only on the caller's own collection and on a
// room of the seed.
Json::Value WebApi::collect(const WebRequest& request)
{
    if (number(request.form, "userid") != request.userId) {
        return status(403, "not your collection");
    }
    const std::uint64_t channelId = number(request.form, "channelid");
    if (!m_state.seed().room(channelId)) {
        return notFound("channel");
    }
    switch (number(request.form, "action")) {
    case 0:
        m_store.setCollected(request.userId, channelId, false);
        break;
    case 1:
        m_store.setCollected(request.userId, channelId, true);
        break;
    case 2: {
        const std::string mark = text(request.form, "channelmark").value_or("");
        if (!isAcceptableText(mark, kMaxRemarkBytes)) {
            return status(400, "the note is too long or no text");
        }
        // A false result is answered as a channel that is not collected, so a client has to send
        // action 1 before it can attach a note.
        if (!m_store.setCollectionMark(request.userId, channelId, mark)) {
            return notFound("collected channel");
        }
        break;
    }
    default:
        return status(400, "unknown action");
    }
    return acknowledged();
}

Json::Value WebApi::channelSettings(const WebRequest& request)
{
    // Only who may change some channel gets its settings read at all.
    const auto& rooms = m_state.seed().rooms();
    if (std::none_of(rooms.begin(), rooms.end(), [&request](const SeedRoom& room) {
            return manageLevel(room, request.userId) >= kEditChannelLevel;
        })) {
        return status(403, "only the channel's owners change it");
    }
    // The form's standard fields are followed by a JSON object.
    const std::optional<Json::Value> settings = objectAfterForm(request.body);
    // `settings` is const, so looking up a missing "channelid" yields a null value and adds no
    // member; null is not integral and ends here too.
    if (!settings || !(*settings)["channelid"].isIntegral()) {
        return status(400, "no channel settings");
    }
    const Json::Value& object = *settings;
    // The channel id travels as its low 32 bits, signed.
    const std::uint64_t channelId =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(object["channelid"].asLargestInt()));
    // Going through 32 bits undoes the sign: a channelid of -1294967296 in the JSON is looked up
    // as room 3000000000.
    const SeedRoom* room = m_state.seed().room(channelId);
    if (!room) {
        return notFound("channel");
    }
    // The check at the top only showed that the user may edit some room. Without this second one,
    // an owner of one room could name any other room and change it.
    if (manageLevel(*room, request.userId) < kEditChannelLevel) {
        return status(403, "only the channel's owners change it");
    }
    // A member that is present but null counts as a change here, yet it is skipped below, so such
    // a request saves the stored edit again as it was.
    const bool changes = object.isMember("channelname") || object.isMember("strChnDesc")
                         || object.isMember("type");
    if (!changes) {
        return ok(); // the settings were only looked at
    }
    // Starts from the stored edit so that values the request does not name survive, such as the
    // icon set by channelIcon(); saving a fresh ChannelEdit would drop them.
    ChannelEdit edit = m_store.channel(channelId);
    const Json::Value& name = object["channelname"];
    const Json::Value& description = object["strChnDesc"];
    const Json::Value& type = object["type"];
    // A "\udc00" escape reads as a lone surrogate, which the check refuses.
    if ((!name.isNull()
         && (!name.isString() || !isAcceptableText(name.asString(), kMaxChannelNameBytes, false)))
        || (!description.isNull()
            && (!description.isString()
                || !isAcceptableText(description.asString(), kMaxChannelTextBytes)))
        || (!type.isNull() && !type.isInt())) {
        return status(400, "a value is out of range");
    }
    // All three values have passed by now, so one bad value has already refused the whole request.
    // A value that is no string here is null or absent, and the stored one stays.
    if (name.isString()) {
        edit.name = name.asString();
    }
    if (description.isString()) {
        edit.introduce = description.asString();
    }
    if (type.isInt()) {
        edit.type = type.asInt();
    }
    m_store.saveChannel(channelId, edit);
    return ok();
}

Json::Value WebApi::channelIcon(const WebRequest& request)
{
    const std::uint64_t channelId = number(request.form, "channelid");
    const SeedRoom* room = m_state.seed().room(channelId);
    if (!room) {
        return notFound("channel");
    }
    // Loaded before the permission check because the refusals also need it, to name the current
    // picture.
    ChannelEdit edit = m_store.channel(channelId);
    const std::uint64_t iconId = number(request.form, "iconid");
    Json::Value reply;
    // The level is tested first, so a user without rights gets 403 whatever icon was asked for.
    if (manageLevel(*room, request.userId) < kEditChannelLevel) {
        reply = status(403, "only the channel's owners change it");
    } else if (!text(request.form, "iconid") || iconId > kMaxIconId) {
        reply = status(400, "no such head picture");
    } else {
        // Changing `edit` itself is what makes the shared ending below name the new icon after a
        // success and the kept one after a refusal.
        edit.iconId = static_cast<std::uint32_t>(iconId);
        m_store.saveChannel(channelId, edit);
        reply = ok();
    }
    // A refusal names the picture the channel keeps, which the client puts back.
    reply["result"]["channelid"] = Json::UInt64(channelId);
    // The stored edit wins; a channel whose icon was never edited falls back to the seed's.
    reply["result"]["iconid"] = edit.iconId.value_or(room->iconId);
    return reply;
}

// The level is checked before the picture is handed to the uploads, so a user without rights
// causes no file to be saved.
Json::Value WebApi::channelPhoto(const WebRequest& request)
{
    const std::uint64_t channelId = number(request.form, "channelid");
    const SeedRoom* room = m_state.seed().room(channelId);
    if (!room) {
        return notFound("channel");
    }
    if (manageLevel(*room, request.userId) < kEditChannelLevel) {
        return status(403, "only the channel's owners change it");
    }
    const Uploads::Result saved =
        m_uploads.savePicture("channel", channelId, text(request.form, "picname").value_or(""));
    // Leaves before the channel's edit is touched, so a refused picture keeps the previous one in
    // place.
    if (std::optional<Json::Value> refusal = pictureRefusal(saved)) {
        return *refusal;
    }
    ChannelEdit edit = m_store.channel(channelId);
    edit.pic = saved.name;
    m_store.saveChannel(channelId, edit);
    Json::Value reply = ok();
    // The id is sent as text here, while channelIcon() sends it as a number.
    reply["result"]["channelid"] = std::to_string(channelId);
    reply["result"]["picname"] = saved.name;
    return reply;
}

} // namespace kora::localservice
