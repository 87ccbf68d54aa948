/*
 * Keeps the web pages' data in the service's database. Profile and channel edits are stored as one
 * JSON text per row: a field list names each member once, and loadEdit and saveEdit walk that list
 * with take or put. Remarks and reports have tables of their own, while collections go through the
 * ServiceStore's own list. The constructor creates the web tables, so the other methods can count
 * on them.
 */
#include "http/WebStore.h"
#include "store/ServiceStore.h"
#include "util/JsonText.h"

#include <json/json.h>

namespace kora::localservice {
namespace {

// An edit is kept as one JSON object of the fields it sets.
template <typename Value>
void put(Json::Value& object, const char* key, const std::optional<Value>& value)
{
    // An unset field gets no key at all, so it is still unset after loading, whereas a field set
    // to an empty string is written and comes back as set.
    if (value) {
        object[key] = *value;
    }
}

void take(const Json::Value& object, const char* key, std::optional<std::string>& target)
{
    // Reading a missing key from a const object gives null and adds nothing, so absent fields and
    // values of another type leave the target as it was.
    if (object[key].isString()) {
        target = object[key].asString();
    }
}

template <typename Number>
void take(const Json::Value& object, const char* key, std::optional<Number>& target)
{
    // Text, null and fractions such as 2.5 fail this test and leave the field unset. For a text
    // field the overload above is chosen, because a plain function wins over a template that fits
    // equally well.
    if (object[key].isInt64() || object[key].isUInt64()) {
        target = static_cast<Number>(object[key].asLargestInt());
    }
}

Json::Value readObject(const std::string& text)
{
    Json::Value object;
    std::string errors;
    // Text that does not parse, or holds something other than an object, reads as an empty object.
    // The take functions index by name, which JsonCpp refuses for an array or a string by
    // throwing.
    return parseJson(text, object, errors) && object.isObject() ? object
                                                                : Json::Value(Json::objectValue);
}

// The JSON text stored for a key of a table, "" when none.
std::string storedText(Database& database, const char* sql, std::uint64_t key)
{
    Statement query = database.prepare(sql);
    // Parameters count from 1, result columns from 0.
    query.bind(1, key);
    return query.step() ? query.text(0) : std::string();
}

// The fields each kind of edit keeps, with their names in the stored object.
struct ProfileFields
{
    // Edit is deduced as const when saving and as mutable when loading, so one list serves both
    // ways and the names cannot drift apart. Changing a name here makes values already stored
    // under the old one read as unset.
    template <typename Edit, typename Visit> void operator()(Edit& edit, Visit visit) const
    {
        visit("nickName", edit.nickName);
        visit("sign", edit.sign);
        visit("birthday", edit.birthday);
        visit("explain", edit.explain);
        visit("logo", edit.logo);
        visit("sex", edit.sex);
        visit("province", edit.provinceId);
        visit("city", edit.cityId);
        visit("constellation", edit.constellation);
        visit("zodiac", edit.zodiac);
    }
};

struct ChannelFields
{
    // A member of the edit that is not visited here is lost on saving without any error, so a new
    // field needs its line.
    template <typename Edit, typename Visit> void operator()(Edit& edit, Visit visit) const
    {
        visit("name", edit.name);
        visit("introduce", edit.introduce);
        visit("pic", edit.pic);
        visit("iconId", edit.iconId);
        visit("type", edit.type);
    }
};

// The edit stored under `key` (`sql` selects its text); an empty edit when
// none is stored.
template <typename Edit, typename Fields>
Edit loadEdit(Database& database, const char* sql, std::uint64_t key, Fields fields)
{
    const Json::Value object = readObject(storedText(database, sql, key));
    Edit edit;
    // The generic lambda is instantiated for each field type and so picks the fitting take. A row
    // holding {"name":"Hall"} gives an edit with the name set and the rest unset.
    fields(edit, [&object](const char* name, auto& field) { take(object, name, field); });
    return edit;
}

template <typename Edit, typename Fields>
void saveEdit(Database& database, const char* sql, std::uint64_t key, const Edit& edit,
              Fields fields)
{
    // Starting as an object rather than null makes an edit without fields an empty object, which
    // readObject accepts.
    Json::Value object(Json::objectValue);
    fields(edit, [&object](const char* name, const auto& field) { put(object, name, field); });
    // With the statements used below the new text replaces the row and is not merged with it: a
    // field left unset in this edit is gone afterwards, so callers pass the complete edit.
    database.run(sql, key, compactJson(object));
}

} // namespace

StoredWebStore::StoredWebStore(ServiceStore& store) : m_store(store)
{
    // The collections table that setCollectionMark updates is not among these; the store has to
    // provide it.
    Database& database = m_store.database();
    database.execute("CREATE TABLE IF NOT EXISTS web_profiles ("
                     "user_id INTEGER PRIMARY KEY, edit TEXT NOT NULL)");
    database.execute("CREATE TABLE IF NOT EXISTS web_channels ("
                     "room_id INTEGER PRIMARY KEY, edit TEXT NOT NULL)");
    // The key over both columns allows one remark per user and room, and is what makes INSERT OR
    // REPLACE overwrite the earlier one.
    database.execute("CREATE TABLE IF NOT EXISTS web_remarks ("
                     "user_id INTEGER NOT NULL, room_id INTEGER NOT NULL, remark TEXT NOT NULL, "
                     "PRIMARY KEY (user_id, room_id))");
    // AUTOINCREMENT keeps ids growing and never hands out a deleted one again, so a lower id is an
    // older report; the trimming in addReport relies on that.
    database.execute("CREATE TABLE IF NOT EXISTS web_reports ("
                     "id INTEGER PRIMARY KEY AUTOINCREMENT, reporter INTEGER NOT NULL, "
                     "room_id INTEGER NOT NULL, reported INTEGER NOT NULL, type INTEGER NOT NULL, "
                     "describe TEXT NOT NULL, evidence TEXT NOT NULL)");
}

ProfileEdit StoredWebStore::profile(std::uint64_t userId) const
{
    return loadEdit<ProfileEdit>(m_store.database(),
                                 "SELECT edit FROM web_profiles WHERE user_id = ?", userId,
                                 ProfileFields());
}

void StoredWebStore::saveProfile(std::uint64_t userId, const ProfileEdit& edit)
{
    saveEdit(m_store.database(), "INSERT OR REPLACE INTO web_profiles VALUES (?, ?)", userId, edit,
             ProfileFields());
}

ChannelEdit StoredWebStore::channel(std::uint64_t channelId) const
{
    return loadEdit<ChannelEdit>(m_store.database(),
                                 "SELECT edit FROM web_channels WHERE room_id = ?", channelId,
                                 ChannelFields());
}

void StoredWebStore::saveChannel(std::uint64_t channelId, const ChannelEdit& edit)
{
    saveEdit(m_store.database(), "INSERT OR REPLACE INTO web_channels VALUES (?, ?)", channelId,
             edit, ChannelFields());
}

std::vector<Collected> StoredWebStore::collections(std::uint64_t userId) const
{
    std::vector<Collected> list;
    for (const StoredCollection& entry : m_store.collections(userId)) {
        list.push_back(Collected{entry.roomId, entry.remarks});
    }
    return list;
}

void StoredWebStore::setCollected(std::uint64_t userId, std::uint64_t channelId, bool collected)
{
    // Only adding needs this look first, since the call below passes an empty note; a removal goes
    // straight to the store.
    if (collected) {
        for (const StoredCollection& entry : m_store.collections(userId)) {
            if (entry.roomId == channelId) {
                return; // already collected: the note and the place stay
            }
        }
    }
    m_store.setCollected(userId, channelId, std::string(), collected);
}

bool StoredWebStore::setCollectionMark(std::uint64_t userId, std::uint64_t channelId,
                                       const std::string& mark)
{
    // The note changes in place: the channel keeps its place in the list.
    Database& database = m_store.database();
    // An UPDATE that matches no row is no error, so the list is searched afterwards to tell
    // whether the channel is collected at all.
    database.run("UPDATE collections SET remarks = ? WHERE user_id = ? AND room_id = ?", mark,
                 userId, channelId);
    for (const StoredCollection& entry : m_store.collections(userId)) {
        if (entry.roomId == channelId) {
            return true;
        }
    }
    return false;
}

std::string StoredWebStore::channelRemark(std::uint64_t userId, std::uint64_t channelId) const
{
    Statement query = m_store.database().prepare(
        "SELECT remark FROM web_remarks WHERE user_id = ? AND room_id = ?");
    query.bind(1, userId).bind(2, channelId);
    return query.step() ? query.text(0) : std::string();
}

void StoredWebStore::setChannelRemark(std::uint64_t userId, std::uint64_t channelId,
                                      const std::string& remark)
{
    // An empty remark is stored as a row too, and channelRemark reads it the same as none.
    m_store.database().run("INSERT OR REPLACE INTO web_remarks VALUES (?, ?, ?)", userId, channelId,
                           remark);
}

void StoredWebStore::addReport(const Report& report)
{
    Database& database = m_store.database();
    // Adding and trimming take effect together at the commit. With a cap of 3 and a newest id of
    // 10, ids up to 7 are deleted and 8, 9 and 10 stay.
    Transaction transaction(database);
    database.run("INSERT INTO web_reports (reporter, room_id, reported, type, describe, evidence) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 report.reporter, report.channelId, report.reported, report.type, report.describe,
                 report.evidence);
    // The oldest go beyond the cap.
    database.run("DELETE FROM web_reports WHERE id <= (SELECT MAX(id) FROM web_reports) - ?",
                 static_cast<std::int64_t>(kMaxReports));
    transaction.commit();
}

std::size_t StoredWebStore::reportCount() const
{
    Statement query = m_store.database().prepare("SELECT COUNT(*) FROM web_reports");
    // COUNT gives a row even for an empty table, so the 0 only covers a step that yields none.
    return query.step() ? static_cast<std::size_t>(query.int64(0)) : 0;
}

} // namespace kora::localservice
