// The parts of the seed that the web API shows: the lobby's categories, the
// provinces and cities of the profile form, and the users' and rooms' web
// fields (province and city, anchor pictures and values, followed anchors,
// categories, video backgrounds).

#include "seed/SeedStore.h"

#include "seed/SeedFields.h"

#include <json/json.h>

#include <set>

namespace kora::localservice {
namespace {

using namespace seedfields;

// Calls itself once for the sub-categories with withSons false, which limits the tree to two
// levels.
SeedCategory readCategory(const Json::Value& object, bool withSons)
{
    if (!object.isObject()) {
        fail("every category must be an object");
    }
    SeedCategory category;
    category.id = static_cast<std::uint32_t>(readId(object, "id", "category"));
    const std::string where = "category " + std::to_string(category.id);
    category.name = readText(object, "name");
    if (category.name.empty()) {
        fail(where + ": \"name\" must not be empty");
    }
    category.picture = readText(object, "picture");
    const Json::Value& sons = readArray(object, "sons");
    // Only an absent or null "sons" passes in a sub-category; even an empty array is refused.
    if (!withSons && !sons.isNull()) {
        fail(where + ": a sub-category has no sub-categories");
    }
    for (const Json::Value& son : sons) {
        category.sons.push_back(readCategory(son, false));
    }
    return category;
}

SeedProvince readProvince(const Json::Value& object)
{
    if (!object.isObject()) {
        fail("every province must be an object");
    }
    SeedProvince province;
    province.id = static_cast<std::uint32_t>(readId(object, "id", "province"));
    province.name = readText(object, "name");
    for (const Json::Value& entry : readArray(object, "cities")) {
        SeedCity city;
        city.id = static_cast<std::uint32_t>(readId(entry, "id", "city"));
        city.name = readText(entry, "name");
        province.cities.push_back(city);
    }
    return province;
}

void readUserWebFields(const Json::Value& object, SeedUser& user)
{
    // 0 means that no province or city is set; checkWebParts() skips its lookups for that value.
    user.provinceId = readUInt(object, "province_id");
    user.cityId = readUInt(object, "city_id");
    user.starPicture = readText(object, "star_pic");
    user.anchorValue = readUInt(object, "anchor_value");
    for (const Json::Value& id : readArray(object, "follows")) {
        // Only the form of the id is checked here. Whether such a user exists is checked in
        // checkWebParts().
        if (!id.isUInt64() || id.asUInt64() == 0) {
            fail("user " + std::to_string(user.id) + ": \"follows\" must hold user ids");
        }
        user.liveFollows.push_back(id.asUInt64());
    }
}

void readRoomWebFields(const Json::Value& object, SeedRoom& room)
{
    room.categoryId = readUInt(object, "category");
    room.subCategoryId = readUInt(object, "sub_category");
    const Json::Value& background = object["video_background"];
    // Without the object the defaults stay, and `running` remains false.
    if (background.isNull()) {
        return;
    }
    if (!background.isObject()) {
        fail("room " + std::to_string(room.id) + ": \"video_background\" must be an object");
    }
    // The presence of the object alone switches the background on. The start and end times are
    // stored as text and are not compared with the clock here.
    room.videoBackground.running = true;
    room.videoBackground.pic1 = readText(background, "pic1");
    room.videoBackground.pic2 = readText(background, "pic2");
    room.videoBackground.pic3 = readText(background, "pic3");
    room.videoBackground.startTime = readText(background, "stime");
    room.videoBackground.endTime = readText(background, "etime");
}

} // namespace

// Pairs entry i of the document with element i of m_users and m_rooms, so both vectors must
// already be filled, with no entry skipped or moved; otherwise the web fields would land on the
// wrong user or room.
void SeedStore::readWebParts(const Json::Value& root)
{
    // The users and rooms were read in document order.
    const Json::Value& users = readArray(root, "users");
    for (Json::ArrayIndex i = 0; i < users.size() && i < m_users.size(); ++i) {
        readUserWebFields(users[i], m_users[i]);
    }
    const Json::Value& rooms = readArray(root, "rooms");
    for (Json::ArrayIndex i = 0; i < rooms.size() && i < m_rooms.size(); ++i) {
        readRoomWebFields(rooms[i], m_rooms[i]);
    }
    for (const Json::Value& entry : readArray(root, "categories")) {
        m_categories.push_back(readCategory(entry, true));
    }
    for (const Json::Value& entry : readArray(root, "provinces")) {
        m_provinces.push_back(readProvince(entry));
    }
}

// Checks the references between the parts, so it has to run after readWebParts() has filled them
// and once user() can find the users. It changes nothing and reports the first mismatch through
// fail().
void SeedStore::checkWebParts() const
{
    // Categories and sub-categories share one set of ids: a category 3 with a sub-category 3 is
    // refused, and so is a sub-category 7 listed under two categories.
    std::set<std::uint32_t> categoryIds;
    for (const SeedCategory& category : m_categories) {
        if (!categoryIds.insert(category.id).second) {
            fail("category " + std::to_string(category.id) + " is listed twice");
        }
        for (const SeedCategory& son : category.sons) {
            if (!categoryIds.insert(son.id).second) {
                fail("category " + std::to_string(son.id) + " is listed twice");
            }
        }
    }
    for (const SeedRoom& room : m_rooms) {
        const std::string where = "room " + std::to_string(room.id);
        const SeedCategory* category = nullptr;
        for (const SeedCategory& candidate : m_categories) {
            // The ids were proved unique above, so at most one candidate matches and the loop
            // needs no break.
            if (candidate.id == room.categoryId) {
                category = &candidate;
            }
        }
        if (room.categoryId != 0 && !category) {
            fail(where + " names an unknown category");
        }
        if (room.subCategoryId != 0) {
            bool found = false;
            // A room without a known category gets an empty list here, so a sub-category given
            // without a category also ends in the fail() below. The temporary vector lives until
            // the loop ends.
            for (const SeedCategory& son : category ? category->sons : std::vector<SeedCategory>()) {
                found = found || son.id == room.subCategoryId;
            }
            if (!found) {
                fail(where + " names a sub-category outside its category");
            }
        }
    }
    for (const SeedUser& user : m_users) {
        const std::string where = "user " + std::to_string(user.id);
        if (user.provinceId != 0 && !province(user.provinceId)) {
            fail(where + " names an unknown province");
        }
        const SeedProvince* home = nullptr;
        // The order matters: city() sets `home` only when it finds the city, and `home` is read
        // only after that succeeded. A city of province 3 needs provinceId 3 in the user; a
        // provinceId of 0 with that city is refused.
        if (user.cityId != 0 && (!city(user.cityId, &home) || home->id != user.provinceId)) {
            fail(where + " names a city outside its province");
        }
        for (std::uint64_t anchor : user.liveFollows) {
            // The loop variable `user` hides the method of the same name, hence this->.
            if (!this->user(anchor)) {
                fail(where + " follows an unknown user");
            }
        }
    }
}

// Searches the list from the front and returns a pointer into m_provinces, which holds only as
// long as that vector is not changed. An unknown id gives nullptr.
const SeedProvince* SeedStore::province(std::uint32_t id) const
{
    for (const SeedProvince& province : m_provinces) {
        if (province.id == id) {
            return &province;
        }
    }
    return nullptr;
}

// Walks the provinces in document order and returns the first city with the id. On a miss
// *province is left untouched, so callers should set it beforehand or test the result first, as
// checkWebParts() does.
const SeedCity* SeedStore::city(std::uint32_t id, const SeedProvince** province) const
{
    for (const SeedProvince& candidate : m_provinces) {
        for (const SeedCity& city : candidate.cities) {
            if (city.id == id) {
                // The province is optional; callers that want only the city leave the argument
                // out.
                if (province) {
                    *province = &candidate;
                }
                return &city;
            }
        }
    }
    return nullptr;
}

} // namespace kora::localservice
