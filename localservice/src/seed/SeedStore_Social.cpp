// The seed's social side: instant-messaging groups, the microphone queues
// and the contribution rankings that make a room look alive at start.

#include "seed/SeedFields.h"
#include "seed/SeedStore.h"

#include <json/json.h>

namespace kora::localservice {
namespace {

using seedfields::fail;
using seedfields::readText;

// A missing key reads as null, which isUInt64() refuses just as it refuses a negative number or a
// string, so all of these end in fail() with `where` telling which entry is wrong. 0 is refused
// too, because elsewhere in the seed it stands for "none".
std::uint64_t positiveId(const Json::Value& value, const std::string& where)
{
    if (!value.isUInt64() || value.asUInt64() == 0) {
        fail(where + " must be a positive integer");
    }
    return value.asUInt64();
}

// A JSON object whose keys are room ids.
template <typename Read>
void forEachRoom(const Json::Value& root, const char* key, const Read& read)
{
    const Json::Value& rooms = root[key];
    // The whole section is optional: without the key no room is visited and the store's map stays
    // empty.
    if (rooms.isNull()) {
        return;
    }
    if (!rooms.isObject()) {
        fail(std::string("\"") + key + "\" must map room ids to lists");
    }
    for (const std::string& name : rooms.getMemberNames()) {
        std::uint64_t roomId = 0;
        try {
            std::size_t used = 0;
            roomId = std::stoull(name, &used);
            // stoull stops at the first character that is no digit, so "12a" gives 12 with used =
            // 2 against a size of 3. Such a key is turned into 0, the value that marks a bad id
            // below.
            if (used != name.size()) {
                roomId = 0;
            }
        } catch (const std::exception&) {
            // Text without a leading number and numbers too large for 64 bits make stoull throw;
            // both join the bad-id case, so the message names the section and the key.
            roomId = 0;
        }
        if (roomId == 0 || !rooms[name].isArray()) {
            fail(std::string("\"") + key + "\": \"" + name + "\" is no room id with a list");
        }
        read(roomId, rooms[name]);
    }
}

} // namespace

// Looks up each member, queued user and ranked user with user(), so the users must be loaded and
// findable before this runs.
void SeedStore::readSocial(const Json::Value& root)
{
    const Json::Value& groups = root["groups"];
    if (!groups.isNull() && !groups.isArray()) {
        fail("\"groups\" must be an array");
    }
    for (const Json::Value& entry : groups) {
        SeedGroup group;
        group.id = positiveId(entry["id"], "a group's \"id\"");
        const std::string where = "group " + std::to_string(group.id);
        group.name = readText(entry, "name");
        group.intro = readText(entry, "intro");
        group.notice = readText(entry, "notice");
        group.owner = positiveId(entry["owner"], where + ": \"owner\"");
        group.verifyType = entry["verify_type"].isUInt() ? entry["verify_type"].asUInt() : 0;
        // The owner goes in first and is skipped in the list, so it appears once whether or not
        // the document repeats it: owner 5 with members 7, 5, 9 gives 5, 7, 9.
        group.members.push_back(group.owner);
        for (const Json::Value& member : entry["members"]) {
            const std::uint64_t id = positiveId(member, where + ": a member");
            if (id != group.owner) {
                group.members.push_back(id);
            }
        }
        // The owner is part of this list by now, so an unknown owner is caught here as well.
        for (std::uint64_t id : group.members) {
            if (!user(id)) {
                fail(where + " names an unknown user " + std::to_string(id));
            }
        }
        m_groups.push_back(group);
    }
    forEachRoom(root, "mic_queues", [this](std::uint64_t roomId, const Json::Value& list) {
        for (const Json::Value& id : list) {
            const std::uint64_t userId = positiveId(id, "a queued user");
            if (!user(userId)) {
                fail("the queue of room " + std::to_string(roomId) + " names an unknown user");
            }
            // The entry is created with its first user; a room with an empty list gets none, and
            // micQueue() answers both cases with an empty list.
            m_micQueues[roomId].push_back(userId);
        }
    });
    forEachRoom(root, "rankings", [this](std::uint64_t roomId, const Json::Value& list) {
        for (const Json::Value& entry : list) {
            SeedRanking place;
            place.userId = positiveId(entry["uid"], "a ranked user");
            place.sum = entry["sum"].isUInt64() ? entry["sum"].asUInt64() : 0;
            if (!user(place.userId)) {
                fail("the ranking of room " + std::to_string(roomId) + " names an unknown user");
            }
            // Places are kept in document order and ranking() does not sort, so the document has
            // to list the highest first.
            m_rankings[roomId].push_back(place);
        }
    });
}

// Returns a copy, so a caller can consume its queue without changing the seed.
std::vector<std::uint64_t> SeedStore::micQueue(std::uint64_t roomId) const
{
    const auto it = m_micQueues.find(roomId);
    return it == m_micQueues.end() ? std::vector<std::uint64_t>() : it->second;
}

std::vector<SeedRanking> SeedStore::ranking(std::uint64_t roomId) const
{
    const auto it = m_rankings.find(roomId);
    return it == m_rankings.end() ? std::vector<SeedRanking>() : it->second;
}

} // namespace kora::localservice
