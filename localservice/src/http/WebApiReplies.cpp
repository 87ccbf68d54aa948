// The replies of the web API's kinds, built from the seed and the live state.

#include "http/WebApi.h"

#include "rooms/RoomProfiles.h"

#include <json/json.h>

#include <charconv>

namespace kora::localservice {
namespace {

// Reads a field as an unsigned decimal number. A missing field, empty text, a sign, a leading
// space, trailing characters and a value beyond 64 bits all give 0, so callers cannot tell any of
// these from a sent "0". For example "12" gives 12, while "12a" and "-1" give 0.
std::uint64_t numberField(const FormFields& form, const char* key)
{
    const auto it = form.find(key);
    if (it == form.end()) {
        return 0;
    }
    std::uint64_t value = 0;
    const std::string& text = it->second;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars reports success for "12a" as well, having stopped at the
    // "a", and only the end pointer shows that text was left over.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

// The common start of a successful reply; a kind adds its own "result" to the returned object.
Json::Value ok()
{
    Json::Value reply(Json::objectValue);
    reply["resultcode"] = 200;
    reply["errormsg"] = "";
    return reply;
}

// `what` opens the message, so "user" gives "user not found". The reply has no "result" member.
Json::Value notFound(const std::string& what)
{
    Json::Value reply(Json::objectValue);
    reply["resultcode"] = 404;
    reply["errormsg"] = what + " not found";
    return reply;
}

// A room as the channel lists show it.
Json::Value roomEntry(const ServiceState& state, const SeedRoom& room, std::uint64_t userId)
{
    Json::Value entry(Json::objectValue);
    entry["roomiD"] = std::to_string(room.id);
    entry["roomname"] = room.name;
    entry["pic"] = room.pic;
    entry["iconid"] = room.iconId;
    // Counted from the live state at the time of the call, unlike the name and pictures, which
    // come from the seed. The cast picks the JSON integer type outright, as the width of size_t
    // differs between platforms.
    entry["online"] = static_cast<Json::UInt>(state.roomMembers(room.id).size());
    entry["remark"] = room.introduce;
    // This is the asking user's level in the room and no property of the room itself, so two users
    // can get different entries for the same room.
    entry["vestlevel"] = manageLevel(room, userId);
    entry["islive"] = 1;
    return entry;
}

} // namespace

// Describes the user named in the form, who need not be the one asking. Fields without a source in
// the seed user are still sent, as blanks or zeros, so the reply has the same members for every
// user found.
Json::Value WebApi::userInfo(const FormFields& form, std::uint64_t)
{
    const SeedUser* user = m_state.seed().user(numberField(form, "userid"));
    if (!user) {
        return notFound("user");
    }
    Json::Value reply = ok();
    // The reference points at the member stored inside `reply`, so everything written to `result`
    // below lands in the reply that is returned.
    Json::Value& result = reply["result"] = Json::Value(Json::objectValue);
    result["userID"] = Json::UInt64(user->id);
    result["userName"] = user->login;
    // This number travels as text, while "userID" above is a JSON number.
    result["Lumonum"] = std::to_string(user->lumoid);
    result["nickName"] = user->nickName;
    result["sign"] = user->sign;
    result["email"] = user->email;
    result["sex"] = user->sex;
    // One avatar serves all three logo sizes.
    result["smalllogo"] = user->avatar;
    result["logo"] = user->avatar;
    result["biglogo"] = user->avatar;
    result["telephone"] = "";
    result["qq"] = "";
    // An unset birthday is sent as JSON null and not as an empty string.
    result["birthday"] = user->birthday.empty() ? Json::Value() : Json::Value(user->birthday);
    result["constellation"] = 0;
    result["zodiac"] = 0;
    result["emotion"] = "";
    result["province"] = 0;
    result["city"] = 0;
    result["provinceName"] = "";
    result["cityName"] = user->city;
    result["address"] = "";
    result["education"] = "";
    result["profession"] = "";
    result["industry"] = "";
    result["preferred"] = "";
    result["income"] = 0;
    result["explain"] = user->sign;
    result["level"] = user->level;
    result["exp"] = 0;
    result["lackexp"] = 0;
    result["openbuss"] = "";
    return reply;
}

Json::Value WebApi::channelInfo(const FormFields& form, std::uint64_t)
{
    const SeedRoom* room = m_state.seed().room(numberField(form, "channelid"));
    if (!room) {
        return notFound("channel");
    }
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::objectValue);
    result["channelid"] = Json::UInt64(room->id);
    result["title"] = room->name;
    result["pic"] = room->pic;
    result["iconid"] = room->iconId;
    result["introduce"] = room->introduce;
    result["classification"] = room->classification;
    result["sequence"] = 0;
    // The icon is sent twice, inside "result" and beside it; a change to one has to be made to the
    // other as well.
    reply["iconid"] = room->iconId;
    return reply;
}

// Lists the managers in the order the room holds them. One whose id has no seed user is still
// listed, with an empty name and sex 0, so the list always has as many entries as the room has
// managers.
Json::Value WebApi::managerList(const FormFields& form, std::uint64_t)
{
    const SeedRoom* room = m_state.seed().room(numberField(form, "channelid"));
    if (!room) {
        return notFound("channel");
    }
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::arrayValue);
    for (const SeedManager& manager : room->managers) {
        const SeedUser* user = m_state.seed().user(manager.userId);
        Json::Value entry(Json::objectValue);
        entry["userid"] = Json::UInt64(manager.userId);
        entry["vestlevel"] = manager.level;
        entry["nickName"] = user ? user->nickName : std::string();
        entry["sex"] = user ? user->sex : 0;
        result.append(entry);
    }
    return reply;
}

// Goes through all seed rooms and keeps their order. A user who manages none gets code 200 with an
// empty array.
Json::Value WebApi::channelList(const FormFields&, std::uint64_t userId)
{
    // The user's own channels: the rooms where the user holds a manage level.
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::arrayValue);
    for (const SeedRoom& room : m_state.seed().rooms()) {
        if (manageLevel(room, userId) > 0) {
            result.append(roomEntry(m_state, room, userId));
        }
    }
    return reply;
}

// Only actions 1 and 2 list visits, and both give the same list. Any other action, or none, gets
// code 200 with an empty array, and the number read is echoed in "action".
Json::Value WebApi::visitRecords(const FormFields& form, std::uint64_t userId)
{
    const std::uint64_t action = numberField(form, "action");
    const std::uint64_t rows = numberField(form, "rows");
    Json::Value reply = ok();
    reply["action"] = Json::UInt64(action);
    Json::Value& result = reply["result"] = Json::Value(Json::arrayValue);
    if (action == 1 || action == 2) {
        for (const Visit& visit : m_state.visits(userId)) {
            // The limit counts entries already listed, not visits read, and 0 (also a missing or
            // malformed "rows") means no limit. With rows=2 and visits to A, an unknown room and
            // B, the reply holds A and B.
            if (rows != 0 && result.size() >= rows) {
                break;
            }
            // A visit whose room is not in the seed is passed over, as there would be nothing to
            // show for it.
            if (const SeedRoom* room = m_state.seed().room(visit.roomId)) {
                result.append(roomEntry(m_state, *room, userId));
            }
        }
    }
    return reply;
}

Json::Value WebApi::collections(const FormFields&, std::uint64_t)
{
    // Nothing is collected here: the list is empty.
    Json::Value reply = ok();
    reply["result"] = Json::Value(Json::arrayValue);
    return reply;
}

// The reply is a bare array, without the "resultcode" wrapper that ok() gives.
Json::Value WebApi::categories(const FormFields&, std::uint64_t)
{
    return Json::Value(Json::arrayValue);
}

// Only the level comes from the seed user; the two value fields are fixed at zero.
Json::Value WebApi::anchorLevel(const FormFields& form, std::uint64_t)
{
    const SeedUser* user = m_state.seed().user(numberField(form, "userid"));
    if (!user) {
        return notFound("user");
    }
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::objectValue);
    result["userid"] = Json::UInt64(user->id);
    result["level"] = user->anchorLevel;
    result["accumulatedvalue"] = 0;
    result["remaindervalue"] = 0;
    return reply;
}

Json::Value WebApi::anchorPictures(const FormFields&, std::uint64_t)
{
    // No picture host behind this service.
    Json::Value reply(Json::objectValue);
    reply["resultcode"] = 100;
    reply["errormsg"] = "no pictures";
    return reply;
}

Json::Value WebApi::videoBackground(const FormFields&, std::uint64_t)
{
    Json::Value reply(Json::objectValue);
    // Indexing the absent "rs" creates it as an object, so it needs no setup of its own. The flag
    // is the text "0", not a number.
    reply["rs"]["issta"] = "0"; // no activity runs
    return reply;
}

Json::Value WebApi::cityList(const FormFields&, std::uint64_t)
{
    return Json::Value(Json::arrayValue);
}

// The code goes under "status" here, where most replies in this file use "resultcode".
Json::Value WebApi::updateInfo(const FormFields&, std::uint64_t)
{
    Json::Value reply(Json::objectValue);
    reply["status"] = 100;
    reply["errormsg"] = "no update";
    return reply;
}

// Refuses without reading the form or the user id, so the answer is the same for everyone.
Json::Value WebApi::readOnly(const FormFields&, std::uint64_t)
{
    Json::Value reply(Json::objectValue);
    reply["resultcode"] = 403;
    reply["errormsg"] = "profiles cannot be changed here";
    return reply;
}

Json::Value WebApi::accepted(const FormFields&, std::uint64_t)
{
    Json::Value reply = ok();
    reply["result"] = 0;
    return reply;
}

Json::Value WebApi::report(const FormFields&, std::uint64_t)
{
    Json::Value reply = ok();
    reply["result"]["sta"] = 1;
    reply["result"]["type"] = 1;
    return reply;
}

// The empty list sits under "data" and carries no result code.
Json::Value WebApi::liveNotifyList(const FormFields&, std::uint64_t)
{
    Json::Value reply(Json::objectValue);
    reply["data"] = Json::Value(Json::arrayValue);
    return reply;
}

// Matches a room by a piece of its name, compared byte by byte and so case-sensitively, or by its
// whole id. The key "12" finds room 12 and a room called "Club 12", but not room 123 unless its
// name contains "12".
Json::Value WebApi::searchChannels(const FormFields& form, std::uint64_t)
{
    const auto keyField = form.find("keyes");
    const std::string key = keyField == form.end() ? std::string() : keyField->second;
    Json::Value result(Json::arrayValue);
    for (const SeedRoom& room : m_state.seed().rooms()) {
        // The test for an empty key must stay: find() of an empty string succeeds at position 0,
        // so every room would match.
        const bool matches = !key.empty()
                             && (room.name.find(key) != std::string::npos
                                 || std::to_string(room.id) == key);
        if (!matches) {
            continue;
        }
        Json::Value entry(Json::objectValue);
        // The id and the picture number are sent as text, the head count as a number.
        entry["channelid"] = std::to_string(room.id);
        entry["name"] = room.name;
        entry["channelpic"] = std::to_string(room.iconId);
        entry["personcount"] = static_cast<Json::UInt>(m_state.roomMembers(room.id).size());
        result.append(entry);
    }
    return result;
}

} // namespace kora::localservice
