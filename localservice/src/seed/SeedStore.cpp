/*
 * Loads the seed document into vectors of records and answers lookups by id or login. fromFile
 * hands its text to fromJsonText, which reads each section through the seedfields readers, then
 * builds the lookup maps and the gift catalogue text in index(). Any broken rule throws, so a
 * caller gets either a complete store or none. The lookups return pointers into the vectors, or
 * null for an unknown key.
 */
#include "seed/SeedStore.h"

#include "seed/SeedFields.h"
#include "util/JsonText.h"

#include <json/json.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kora::localservice {
namespace {

using namespace seedfields;

SeedUser readUser(const Json::Value& object)
{
    if (!object.isObject()) {
        fail("every user must be an object");
    }
    SeedUser user;
    // The id is read first because the messages that take "where" name the user by it.
    user.id = readId(object, "id", "user");
    const std::string where = "user " + std::to_string(user.id);
    user.login = readText(object, "login");
    if (user.login.empty()) {
        fail(where + ": \"login\" must not be empty");
    }
    user.password = readText(object, "password");
    // A missing or wrongly typed value becomes 0 here instead of stopping the load, unlike the
    // fields read through readUInt.
    user.lumoid = object["lumoid"].isUInt64() ? object["lumoid"].asUInt64() : 0;
    user.nickName = readText(object, "nick");
    user.avatarId = readText(object, "avatar_id");
    user.avatar = readText(object, "avatar");
    user.sign = readText(object, "sign");
    user.email = readText(object, "email");
    user.birthday = readText(object, "birthday");
    user.city = readText(object, "city");
    user.sex = readUInt(object, "sex");
    user.level = readUInt(object, "level");
    user.vipLevel = readUInt(object, "vip_level");
    user.nobleLevel = readUInt(object, "noble_level");
    user.anchorType = readUInt(object, "anchor_type");
    user.anchorLevel = readUInt(object, "anchor_level");
    user.friendVerify = readUInt(object, "friend_verify");
    if (user.friendVerify > 2) {
        fail(where + ": \"friend_verify\" is 0 (at once), 1 (asked) or 2 (nobody)");
    }
    // Here the entries are only checked to be integers. Whether such a user exists is checked in
    // index(), because a friend may be listed later in the document.
    for (const Json::Value& id : readArray(object, "friends")) {
        if (!id.isUInt64()) {
            fail(where + ": friends must be user ids");
        }
        user.friends.push_back(id.asUInt64());
    }
    const Json::Value& balances = object["balances"];
    if (!balances.isNull() && !balances.isObject()) {
        fail(where + ": \"balances\" must map currencies to amounts");
    }
    // A null "balances" has no member names, so the user simply gets no balances.
    for (const std::string& currency : balances.getMemberNames()) {
        // stoul stops at the first character that is not a digit and reports how many it used. For
        // "2x" it gives 2 with 1 of 2 characters used, so the key is refused. "abc" throws and
        // leaves 0 of 3 used. An empty key also throws, and there the lengths agree, so the test
        // for number 0 refuses it. What remains is 1 to 3.
        std::size_t used = 0;
        unsigned long number = 0;
        try {
            number = std::stoul(currency, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != currency.size() || number == 0 || number > 3) {
            fail(where + ": unknown currency \"" + currency + "\"");
        }
        user.balances[static_cast<std::uint32_t>(number)] =
            readAmount(balances[currency], where + " balance " + currency);
    }
    return user;
}

SeedRoom readRoom(const Json::Value& object)
{
    if (!object.isObject()) {
        fail("every room must be an object");
    }
    SeedRoom room;
    room.id = readId(object, "id", "room");
    const std::string where = "room " + std::to_string(room.id);
    room.name = readText(object, "name");
    // The anchor is required and must be positive. That it names a known user is checked in
    // index(), once all users are in the map.
    room.anchor = readId(object, "anchor", where);
    room.notice = readText(object, "notice");
    room.welcome = readText(object, "welcome");
    room.pic = readText(object, "pic");
    room.introduce = readText(object, "introduce");
    room.classification = readText(object, "classification");
    room.iconId = readUInt(object, "icon_id");
    room.micTime = readUInt(object, "mic_time");
    room.visitorTextLength = readUInt(object, "visitor_text_length");
    for (const Json::Value& entry : readArray(object, "managers")) {
        SeedManager manager;
        manager.userId = readId(entry, "uid", where + " manager");
        manager.level = readUInt(entry, "level");
        // Levels run from 0 to 8, and an entry without "level" gets 0.
        if (manager.level > 8) {
            fail(where + ": manage level above 8");
        }
        room.managers.push_back(manager);
    }
    for (const Json::Value& entry : readArray(object, "black_list")) {
        SeedBlackListEntry listed;
        listed.userId = readId(entry, "uid", where + " black list");
        listed.why = readText(entry, "why");
        room.blackList.push_back(listed);
    }
    return room;
}

// A missing key gives an empty list. Unlike readId, this accepts 0 as an entry.
std::vector<std::uint32_t> readIdList(const Json::Value& object, const char* key,
                                      const std::string& where)
{
    std::vector<std::uint32_t> ids;
    for (const Json::Value& id : readArray(object, key)) {
        if (!id.isUInt()) {
            fail(where + ": \"" + key + "\" must hold ids");
        }
        ids.push_back(id.asUInt());
    }
    return ids;
}

SeedGift readGift(const Json::Value& object)
{
    if (!object.isObject()) {
        fail("every gift must be an object");
    }
    SeedGift gift;
    gift.id = static_cast<std::uint32_t>(readId(object, "id", "gift"));
    const std::string where = "gift " + std::to_string(gift.id);
    gift.pid = readText(object, "pid");
    gift.name = readText(object, "name");
    gift.desc = readText(object, "desc");
    // readAmount takes the value itself and refuses null, so both prices must be present in each
    // gift, even when they are 0.
    gift.priceCoin = readAmount(object["lmoney"], where + " \"lmoney\"");
    gift.priceTicket = readAmount(object["lticket"], where + " \"lticket\"");
    gift.metacs = readUInt(object, "lmetacs");
    gift.pic = readText(object, "pic");
    gift.picGif = readText(object, "pic_gif");
    gift.mpicGif = readText(object, "mpicgif");
    gift.selectPic = readText(object, "selectpic");
    gift.stype = readUInt(object, "stype");
    gift.groups = readIdList(object, "group", where);
    gift.effects = readIdList(object, "effect", where);
    return gift;
}

// Writes a price without trailing zeros: 5.0 becomes "5" and 1.5 stays "1.5". The default
// precision of 6 would turn 1234567 into "1.23457e+06", while 15 digits keep it whole and still
// print 0.1 as "0.1".
std::string numberText(double value)
{
    std::ostringstream out;
    out.precision(15);
    out << value;
    return out.str();
}

// The catalogue's list texts: ["1","2"] written inside a JSON string.
std::string listText(const std::vector<std::uint32_t>& ids)
{
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The comma goes in front of each item but the first, so there is none to remove at the
        // end, and an empty list gives [].
        text += (i ? ",\"" : "\"") + std::to_string(ids[i]) + "\"";
    }
    return text + "]";
}

// The car catalogue as the client reads it: an object whose "carconfig"
// array lists cars by positive "id" (any other key would go unread).
Json::Value readCarConfig(const Json::Value& cars)
{
    Json::Value config(Json::objectValue);
    // The array is set before the null check, so a seed without cars still yields the key with an
    // empty list.
    config["carconfig"] = Json::Value(Json::arrayValue);
    if (cars.isNull()) {
        return config;
    }
    // The object test must come first, since looking up a key in a value of another type is an
    // error in the JSON library. An object whose single key has another name fails the last test,
    // because the lookup then gives null.
    if (!cars.isObject() || cars.size() != 1 || !cars["carconfig"].isArray()) {
        fail("\"car_config\" must be an object holding the array \"carconfig\"");
    }
    for (const Json::Value& car : cars["carconfig"]) {
        if (!car.isObject()) {
            fail("every car must be an object");
        }
        // Called for its check alone: it throws on a bad id and the returned number is dropped.
        // The message below can therefore rely on the id being there.
        readId(car, "id", "car");
        for (const char* key : {"carname", "carimg", "brandimg"}) {
            // A missing key reads as an empty text, so these three are required as well as
            // non-empty.
            if (readText(car, key).empty()) {
                fail("car " + car["id"].asString() + ": \"" + key + "\" must not be empty");
            }
        }
    }
    config["carconfig"] = cars["carconfig"];
    return config;
}

Json::Value readDocument(const std::string& text)
{
    Json::Value root;
    std::string errors;
    if (!parseJson(text, root, errors)) {
        fail("not a JSON document: " + errors);
    }
    return root;
}

} // namespace

SeedStore SeedStore::fromFile(const std::string& path)
{
    // Binary mode hands the bytes to the parser as they are, without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return fromJsonText(text.str());
}

SeedStore SeedStore::fromJsonText(const std::string& text)
{
    const Json::Value root = readDocument(text);
    if (!root.isObject()) {
        fail("the document must be an object");
    }
    // The store stays local until everything has passed. An exception from any later step discards
    // it with all it holds.
    SeedStore store;
    for (const Json::Value& user : readArray(root, "users")) {
        store.m_users.push_back(readUser(user));
    }
    for (const Json::Value& room : readArray(root, "rooms")) {
        store.m_rooms.push_back(readRoom(room));
    }
    for (const Json::Value& gift : readArray(root, "gifts")) {
        store.m_gifts.push_back(readGift(gift));
    }
    for (const Json::Value& entry : readArray(root, "gift_groups")) {
        SeedGiftGroup group;
        // Groups and effects get their ids through readUInt, so a missing id becomes 0. index()
        // builds no lookup map for them and uses them just for the catalogue.
        group.id = readUInt(entry, "id");
        group.counts = readUInt(entry, "counts");
        group.name = readText(entry, "name");
        group.desc = readText(entry, "desc");
        store.m_giftGroups.push_back(group);
    }
    for (const Json::Value& entry : readArray(root, "gift_effects")) {
        SeedGiftEffect effect;
        effect.id = readUInt(entry, "id");
        effect.effectNum = readUInt(entry, "effectnum");
        effect.effectName = readText(entry, "effectname");
        store.m_giftEffects.push_back(effect);
    }
    const Json::Value& control = root["level_control"];
    if (!control.isNull() && !control.isObject()) {
        fail("\"level_control\" must be an object");
    }
    // Without the section the text is an empty object, so whoever parses it finds an object in
    // both cases.
    store.m_controlTableJson = compactJson(control.isNull() ? Json::Value(Json::objectValue) : control);
    store.m_carConfigJson = compactJson(readCarConfig(root["car_config"]));
    store.readWebParts(root);
    // Has to run after the users, rooms, gifts, groups and effects are read, because it records
    // their positions and writes the catalogue from them. Records added afterwards would be in
    // neither.
    store.index();
    store.readSocial(root);
    store.checkWebParts();
    return store;
}

// Maps each key to a position in its vector: users 10 and 20 give 10 to 0 and 20 to 1. Positions,
// unlike pointers, stay right when the store is copied or moved. emplace does not overwrite an
// existing key and reports false, which is how duplicates are found.
void SeedStore::index()
{
    for (std::size_t i = 0; i < m_users.size(); ++i) {
        if (!m_userById.emplace(m_users[i].id, i).second) {
            fail("user " + std::to_string(m_users[i].id) + " is listed twice");
        }
        if (!m_userByLogin.emplace(m_users[i].login, i).second) {
            fail("login \"" + m_users[i].login + "\" is used twice");
        }
    }
    // A separate pass, because the map must hold all users first: user 10 may name user 20, who is
    // listed after them. A user who names themselves is refused with the same message.
    for (const SeedUser& user : m_users) {
        for (std::uint64_t friendId : user.friends) {
            if (!m_userById.count(friendId) || friendId == user.id) {
                fail("user " + std::to_string(user.id) + " names an unknown friend "
                     + std::to_string(friendId));
            }
        }
    }
    for (std::size_t i = 0; i < m_rooms.size(); ++i) {
        const SeedRoom& room = m_rooms[i];
        if (!m_roomById.emplace(room.id, i).second) {
            fail("room " + std::to_string(room.id) + " is listed twice");
        }
        // Relies on the user map, so the rooms must be handled after the users.
        if (!m_userById.count(room.anchor)) {
            fail("room " + std::to_string(room.id) + " names an unknown anchor");
        }
    }
    for (std::size_t i = 0; i < m_gifts.size(); ++i) {
        if (!m_giftById.emplace(m_gifts[i].id, i).second) {
            fail("gift " + std::to_string(m_gifts[i].id) + " is listed twice");
        }
    }

    Json::Value catalogue(Json::objectValue);
    // The assignment returns a reference to the new array inside the catalogue, so append() fills
    // it in place. The key is there even when the list is empty.
    Json::Value& effects = catalogue["globalgifteffect"] = Json::Value(Json::arrayValue);
    for (const SeedGiftEffect& effect : m_giftEffects) {
        Json::Value item(Json::objectValue);
        // Numbers are written as texts throughout the catalogue, so a number in the seed such as 7
        // goes out as "7".
        item["id"] = std::to_string(effect.id);
        item["effectnum"] = std::to_string(effect.effectNum);
        item["effectname"] = effect.effectName;
        effects.append(item);
    }
    Json::Value& groups = catalogue["globalgiftgroup"] = Json::Value(Json::arrayValue);
    for (const SeedGiftGroup& group : m_giftGroups) {
        Json::Value item(Json::objectValue);
        item["id"] = std::to_string(group.id);
        item["counts"] = std::to_string(group.counts);
        item["name"] = group.name;
        item["desc"] = group.desc;
        groups.append(item);
    }
    Json::Value& gifts = catalogue["globalgiftconf"] = Json::Value(Json::arrayValue);
    for (const SeedGift& gift : m_gifts) {
        Json::Value item(Json::objectValue);
        item["id"] = std::to_string(gift.id);
        item["pid"] = gift.pid;
        // Prices may have fractions, so they go through numberText. std::to_string would write 1.5
        // as "1.500000".
        item["lmoney"] = numberText(gift.priceCoin);
        item["lticket"] = numberText(gift.priceTicket);
        item["lmetacs"] = std::to_string(gift.metacs);
        item["pic"] = gift.pic;
        item["pic_gif"] = gift.picGif;
        item["stype"] = std::to_string(gift.stype);
        item["name"] = gift.name;
        item["desc"] = gift.desc;
        item["mpicgif"] = gift.mpicGif;
        item["selectpic"] = gift.selectPic;
        item["group"] = listText(gift.groups);
        item["effect"] = listText(gift.effects);
        gifts.append(item);
    }
    // Serialised once, so each catalogue request reuses this text. A change to the gifts, groups
    // or effects after this point would not show in it.
    m_giftCatalogueJson = compactJson(catalogue);
}

// Null means an unknown id, and callers must test for it. The pointer is valid as long as the
// store lives and its user vector does not grow.
const SeedUser* SeedStore::user(std::uint64_t id) const
{
    const auto it = m_userById.find(id);
    return it == m_userById.end() ? nullptr : &m_users[it->second];
}

// index() refuses a login that is used twice, so at most one user can match.
const SeedUser* SeedStore::userByLogin(const std::string& login) const
{
    const auto it = m_userByLogin.find(login);
    return it == m_userByLogin.end() ? nullptr : &m_users[it->second];
}

const SeedRoom* SeedStore::room(std::uint64_t id) const
{
    const auto it = m_roomById.find(id);
    return it == m_roomById.end() ? nullptr : &m_rooms[it->second];
}

// Changes made through this pointer show in the next lookup, since user() reads the same record.
// The id and login must stay as they are, because the maps keep the keys they had when index()
// ran.
SeedUser* SeedStore::mutableUser(std::uint64_t id)
{
    const auto it = m_userById.find(id);
    return it == m_userById.end() ? nullptr : &m_users[it->second];
}

// The same rule holds for a room: its id must not be changed through the pointer, or room() would
// go on finding it under the old one.
SeedRoom* SeedStore::mutableRoom(std::uint64_t id)
{
    const auto it = m_roomById.find(id);
    return it == m_roomById.end() ? nullptr : &m_rooms[it->second];
}

// Gifts have no counterpart for changing them here, which keeps each record in step with the
// catalogue text written in index().
const SeedGift* SeedStore::gift(std::uint32_t id) const
{
    const auto it = m_giftById.find(id);
    return it == m_giftById.end() ? nullptr : &m_gifts[it->second];
}

} // namespace kora::localservice
