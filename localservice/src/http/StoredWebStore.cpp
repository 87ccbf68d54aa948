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
    if (value) {
        object[key] = *value;
    }
}

void take(const Json::Value& object, const char* key, std::optional<std::string>& target)
{
    if (object[key].isString()) {
        target = object[key].asString();
    }
}

template <typename Number>
void take(const Json::Value& object, const char* key, std::optional<Number>& target)
{
    if (object[key].isInt64() || object[key].isUInt64()) {
        target = static_cast<Number>(object[key].asLargestInt());
    }
}

Json::Value readObject(const std::string& text)
{
    Json::Value object;
    std::string errors;
    return parseJson(text, object, errors) && object.isObject() ? object
                                                                : Json::Value(Json::objectValue);
}

// The JSON text stored for a key of a table, "" when none.
std::string storedText(Database& database, const char* sql, std::uint64_t key)
{
    Statement query = database.prepare(sql);
    query.bind(1, key);
    return query.step() ? query.text(0) : std::string();
}

} // namespace

StoredWebStore::StoredWebStore(ServiceStore& store)
    : m_store(store)
{
    Database& database = m_store.database();
    database.execute("CREATE TABLE IF NOT EXISTS web_profiles ("
                     "user_id INTEGER PRIMARY KEY, edit TEXT NOT NULL)");
    database.execute("CREATE TABLE IF NOT EXISTS web_channels ("
                     "room_id INTEGER PRIMARY KEY, edit TEXT NOT NULL)");
    database.execute("CREATE TABLE IF NOT EXISTS web_remarks ("
                     "user_id INTEGER NOT NULL, room_id INTEGER NOT NULL, remark TEXT NOT NULL, "
                     "PRIMARY KEY (user_id, room_id))");
    database.execute("CREATE TABLE IF NOT EXISTS web_reports ("
                     "id INTEGER PRIMARY KEY AUTOINCREMENT, reporter INTEGER NOT NULL, "
                     "room_id INTEGER NOT NULL, reported INTEGER NOT NULL, type INTEGER NOT NULL, "
                     "describe TEXT NOT NULL, evidence TEXT NOT NULL)");
}

ProfileEdit StoredWebStore::profile(std::uint64_t userId) const
{
    const Json::Value object = readObject(
        storedText(m_store.database(), "SELECT edit FROM web_profiles WHERE user_id = ?", userId));
    ProfileEdit edit;
    take(object, "nickName", edit.nickName);
    take(object, "sign", edit.sign);
    take(object, "birthday", edit.birthday);
    take(object, "explain", edit.explain);
    take(object, "logo", edit.logo);
    take(object, "sex", edit.sex);
    take(object, "province", edit.provinceId);
    take(object, "city", edit.cityId);
    take(object, "constellation", edit.constellation);
    take(object, "zodiac", edit.zodiac);
    return edit;
}

void StoredWebStore::saveProfile(std::uint64_t userId, const ProfileEdit& edit)
{
    Json::Value object(Json::objectValue);
    put(object, "nickName", edit.nickName);
    put(object, "sign", edit.sign);
    put(object, "birthday", edit.birthday);
    put(object, "explain", edit.explain);
    put(object, "logo", edit.logo);
    put(object, "sex", edit.sex);
    put(object, "province", edit.provinceId);
    put(object, "city", edit.cityId);
    put(object, "constellation", edit.constellation);
    put(object, "zodiac", edit.zodiac);
    m_store.database()
        .prepare("INSERT OR REPLACE INTO web_profiles VALUES (?, ?)")
        .bind(1, userId)
        .bind(2, compactJson(object))
        .run();
}

ChannelEdit StoredWebStore::channel(std::uint64_t channelId) const
{
    const Json::Value object = readObject(
        storedText(m_store.database(), "SELECT edit FROM web_channels WHERE room_id = ?", channelId));
    ChannelEdit edit;
    take(object, "name", edit.name);
    take(object, "introduce", edit.introduce);
    take(object, "pic", edit.pic);
    take(object, "iconId", edit.iconId);
    take(object, "type", edit.type);
    return edit;
}

void StoredWebStore::saveChannel(std::uint64_t channelId, const ChannelEdit& edit)
{
    Json::Value object(Json::objectValue);
    put(object, "name", edit.name);
    put(object, "introduce", edit.introduce);
    put(object, "pic", edit.pic);
    put(object, "iconId", edit.iconId);
    put(object, "type", edit.type);
    m_store.database()
        .prepare("INSERT OR REPLACE INTO web_channels VALUES (?, ?)")
        .bind(1, channelId)
        .bind(2, compactJson(object))
        .run();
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
    database.prepare("UPDATE collections SET remarks = ? WHERE user_id = ? AND room_id = ?")
        .bind(1, mark)
        .bind(2, userId)
        .bind(3, channelId)
        .run();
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
    m_store.database()
        .prepare("INSERT OR REPLACE INTO web_remarks VALUES (?, ?, ?)")
        .bind(1, userId)
        .bind(2, channelId)
        .bind(3, remark)
        .run();
}

void StoredWebStore::addReport(const Report& report)
{
    Database& database = m_store.database();
    Transaction transaction(database);
    database.prepare("INSERT INTO web_reports (reporter, room_id, reported, type, describe, evidence) "
                     "VALUES (?, ?, ?, ?, ?, ?)")
        .bind(1, report.reporter)
        .bind(2, report.channelId)
        .bind(3, report.reported)
        .bind(4, report.type)
        .bind(5, report.describe)
        .bind(6, report.evidence)
        .run();
    // The oldest go beyond the cap.
    database.prepare("DELETE FROM web_reports WHERE id <= "
                     "(SELECT MAX(id) FROM web_reports) - ?")
        .bind(1, static_cast<std::int64_t>(kMaxReports))
        .run();
    transaction.commit();
}

std::size_t StoredWebStore::reportCount() const
{
    Statement query = m_store.database().prepare("SELECT COUNT(*) FROM web_reports");
    return query.step() ? static_cast<std::size_t>(query.int64(0)) : 0;
}

} // namespace kora::localservice
