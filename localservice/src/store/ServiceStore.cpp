/*
 * Keeps the service's state in SQLite tables and turns rows back into the Seed and Stored values
 * the callers work with. The constructor creates the tables; the caller then asks isEmpty(), fills
 * a new database with fillFromSeed() and overlays the stored state on its world with loadInto().
 * writeProfile() and writeRoom() issue bare statements, so that both the public save methods and
 * the seed fill can wrap them in a transaction of their own choosing. Most inserts give values by
 * position, which ties their argument order to the column order in the schema. Visits and message
 * histories are cut back to their bounds in the same transaction that adds to them.
 */
#include "store/ServiceStore.h"

#include <algorithm>

namespace kora::localservice {
namespace {

// The tables. Ids are stored as SQLite integers with their 64 bits kept.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS profiles (
    user_id INTEGER PRIMARY KEY, nick TEXT NOT NULL, avatar_id TEXT NOT NULL,
    avatar TEXT NOT NULL, sign TEXT NOT NULL, email TEXT NOT NULL, birthday TEXT NOT NULL,
    city TEXT NOT NULL, sex INTEGER NOT NULL, level INTEGER NOT NULL,
    vip_level INTEGER NOT NULL, noble_level INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS balances (
    user_id INTEGER NOT NULL, currency INTEGER NOT NULL, amount REAL NOT NULL,
    PRIMARY KEY (user_id, currency));
CREATE TABLE IF NOT EXISTS rooms (
    room_id INTEGER PRIMARY KEY, name TEXT NOT NULL, notice TEXT NOT NULL,
    welcome TEXT NOT NULL, pic TEXT NOT NULL, introduce TEXT NOT NULL,
    mic_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS room_managers (
    room_id INTEGER NOT NULL, user_id INTEGER NOT NULL, level INTEGER NOT NULL,
    position INTEGER NOT NULL, PRIMARY KEY (room_id, user_id));
CREATE TABLE IF NOT EXISTS room_black_list (
    room_id INTEGER NOT NULL, user_id INTEGER NOT NULL, why TEXT NOT NULL,
    position INTEGER NOT NULL, PRIMARY KEY (room_id, user_id));
CREATE TABLE IF NOT EXISTS room_values (
    room_id INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
    PRIMARY KEY (room_id, key));
CREATE TABLE IF NOT EXISTS room_limits (
    room_id INTEGER NOT NULL, user_id INTEGER NOT NULL, kind INTEGER NOT NULL,
    PRIMARY KEY (room_id, user_id, kind));
CREATE TABLE IF NOT EXISTS user_black_list (
    owner_id INTEGER NOT NULL, target_id INTEGER NOT NULL, kind INTEGER NOT NULL,
    PRIMARY KEY (owner_id, target_id, kind));
CREATE TABLE IF NOT EXISTS collections (
    user_id INTEGER NOT NULL, room_id INTEGER NOT NULL, remarks TEXT NOT NULL,
    added INTEGER NOT NULL, PRIMARY KEY (user_id, room_id));
CREATE TABLE IF NOT EXISTS subscriptions (
    user_id INTEGER NOT NULL, anchor_id INTEGER NOT NULL, PRIMARY KEY (user_id, anchor_id));
CREATE TABLE IF NOT EXISTS visits (
    user_id INTEGER NOT NULL, room_id INTEGER NOT NULL, time INTEGER NOT NULL,
    PRIMARY KEY (user_id, room_id));
CREATE TABLE IF NOT EXISTS branches (
    user_id INTEGER NOT NULL, branch_id INTEGER NOT NULL, name TEXT NOT NULL,
    sort INTEGER NOT NULL, PRIMARY KEY (user_id, branch_id));
CREATE TABLE IF NOT EXISTS friends (
    user_id INTEGER NOT NULL, friend_id INTEGER NOT NULL, branch_id INTEGER NOT NULL,
    remark TEXT NOT NULL, PRIMARY KEY (user_id, friend_id));
CREATE TABLE IF NOT EXISTS friend_options (
    user_id INTEGER PRIMARY KEY, verify_type INTEGER NOT NULL, question_type INTEGER NOT NULL,
    answer TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS pending_requests (
    kind INTEGER NOT NULL, from_id INTEGER NOT NULL, to_id INTEGER NOT NULL,
    PRIMARY KEY (kind, from_id, to_id));
CREATE TABLE IF NOT EXISTS im_groups (
    group_id INTEGER PRIMARY KEY, name TEXT NOT NULL, remark TEXT NOT NULL,
    type INTEGER NOT NULL, intro TEXT NOT NULL, notice TEXT NOT NULL, avatar TEXT NOT NULL,
    avatar_id INTEGER NOT NULL, sub_type INTEGER NOT NULL, owner_id INTEGER NOT NULL,
    verify_type INTEGER NOT NULL, channel_id INTEGER NOT NULL, talk_mode INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS im_group_members (
    group_id INTEGER NOT NULL, user_id INTEGER NOT NULL, role INTEGER NOT NULL,
    remark TEXT NOT NULL, card_nickname TEXT NOT NULL, card_tel TEXT NOT NULL,
    card_email TEXT NOT NULL, card_remark TEXT NOT NULL, msg_mode INTEGER NOT NULL,
    PRIMARY KEY (group_id, user_id));
CREATE TABLE IF NOT EXISTS private_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT, receiver_id INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS private_messages_receiver ON private_messages (receiver_id, id);
CREATE TABLE IF NOT EXISTS private_messages_left (id INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS group_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT, number INTEGER NOT NULL, type INTEGER NOT NULL,
    body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS group_messages_group ON group_messages (number, type, id);
)sql";

} // namespace


std::string ServiceStore::pathIn(const std::string& runFolder)
{
    // The folder is joined with a slash as it stands: "run" gives "run/localservice.db", and an
    // empty folder would point at the file system root.
    return runFolder + "/localservice.db";
}

ServiceStore::ServiceStore(const std::string& path)
    : m_database(path)
{
    createTables();
    // A database in memory has no file whose write-ahead log could be checkpointed, so
    // m_checkpointer stays null there. For a file it is made only after the tables are committed.
    if (path != ":memory:") {
        m_checkpointer = std::make_unique<WalCheckpointer>(m_database, path);
    }
}

void ServiceStore::createTables()
{
    // SQLite rolls back schema changes like any others, so a failure partway leaves no half-made
    // set of tables. This runs on every open: IF NOT EXISTS leaves a table that is already there
    // with the columns it has, so editing a column in kSchema does not change an existing file.
    Transaction transaction(m_database);
    m_database.execute(kSchema);
    transaction.commit();
}

bool ServiceStore::isEmpty()
{
    // Looks for the marker row, not for missing users or rooms. The marker is committed together
    // with the seed data, so a fill that was cut short still counts as empty and is done again
    // from the start.
    Statement query = m_database.prepare("SELECT value FROM meta WHERE key = 'seeded'");
    return !query.step();
}

void ServiceStore::fillFromSeed(const SeedStore& seed)
{
    // One transaction spans the whole fill, so either all the seed data and the marker are stored
    // or none of it is. A transaction opened by a method called from here joins this one and does
    // not commit by itself.
    Transaction transaction(m_database);
    for (const SeedUser& user : seed.users()) {
        writeProfile(user);
        for (const auto& account : user.balances) {
            // The pair holds the currency first and the amount second, matching the columns after
            // user_id.
            m_database.run("INSERT OR REPLACE INTO balances VALUES (?, ?, ?)", user.id,
                           account.first, account.second);
        }
        ensureDefaultBranch(user.id);
        // Zero is already the default verifyType in FriendOptions, so a row is stored only for
        // users whose setting differs.
        if (user.friendVerify != 0) {
            saveFriendOptions(user.id, FriendOptions{user.friendVerify, 0, std::string()});
        }
    }
    // A friendship is mutual, whichever side the seed lists it on.
    for (const SeedUser& user : seed.users()) {
        for (std::uint64_t friendId : user.friends) {
            // An id the seed has no user for is dropped, and so is a user listed as their own
            // friend. When two users list each other, both directions are written twice, so
            // writeFriend() has to cope with a row that already exists. The pass comes after the
            // first loop so that both sides have been given their default branch.
            if (seed.user(friendId) && friendId != user.id) {
                writeFriend(user.id, friendId);
                writeFriend(friendId, user.id);
            }
        }
    }
    for (const SeedRoom& room : seed.rooms()) {
        writeRoom(room);
    }
    for (const SeedGroup& seeded : seed.groups()) {
        // Fields not copied below, such as type, channelId and talkMode, keep the zero or empty
        // defaults of StoredGroup.
        StoredGroup group;
        group.id = seeded.id;
        group.name = seeded.name;
        group.intro = seeded.intro;
        group.notice = seeded.notice;
        group.ownerId = seeded.owner;
        group.verifyType = seeded.verifyType;
        writeGroup(group, true);
        for (std::uint64_t userId : seeded.members) {
            StoredMember member;
            member.groupId = group.id;
            member.userId = userId;
            // Role 2 marks the owner and 0 a plain member; no manager comes from the seed. With
            // owner 7 and members 5, 7 and 9, the roles are 0, 2 and 0.
            member.role = userId == seeded.owner ? 2 : 0;
            writeMember(member);
        }
    }
    m_database.execute("INSERT OR REPLACE INTO meta VALUES ('seeded', '1')");
    transaction.commit();
}

// Changes `world` and `balances` in place and clears neither as a whole: a user or room without a
// stored row keeps what it had, and a balance without a row stays as it was.
void ServiceStore::loadInto(SeedStore& world,
                            std::map<std::uint64_t, std::map<std::uint32_t, double>>& balances)
{
    Statement profiles = m_database.prepare(
        "SELECT user_id, nick, avatar_id, avatar, sign, email, birthday, city, sex, level, "
        "vip_level, noble_level FROM profiles");
    while (profiles.step()) {
        // The column numbers here and below follow the order of the SELECT list, so a column added
        // in the middle shifts the ones after it.
        SeedUser* user = world.mutableUser(profiles.uint64(0));
        if (!user) {
            continue;
        }
        user->nickName = profiles.text(1);
        user->avatarId = profiles.text(2);
        user->avatar = profiles.text(3);
        user->sign = profiles.text(4);
        user->email = profiles.text(5);
        user->birthday = profiles.text(6);
        user->city = profiles.text(7);
        user->sex = profiles.uint32(8);
        user->level = profiles.uint32(9);
        user->vipLevel = profiles.uint32(10);
        user->nobleLevel = profiles.uint32(11);
    }
    Statement accounts = m_database.prepare("SELECT user_id, currency, amount FROM balances");
    while (accounts.step()) {
        // Both levels of the map are created on demand. Unlike profiles, balances are not checked
        // against `world`, so an account of a user it does not know is read too.
        balances[accounts.uint64(0)][accounts.uint32(1)] = accounts.real(2);
    }
    Statement rooms = m_database.prepare(
        "SELECT room_id, name, notice, welcome, pic, introduce, mic_time FROM rooms");
    while (rooms.step()) {
        SeedRoom* room = world.mutableRoom(rooms.uint64(0));
        if (!room) {
            continue;
        }
        room->name = rooms.text(1);
        room->notice = rooms.text(2);
        room->welcome = rooms.text(3);
        room->pic = rooms.text(4);
        room->introduce = rooms.text(5);
        room->micTime = rooms.uint32(6);
        // The stored list replaces the seed's list instead of adding to it; otherwise a manager
        // removed while the service ran would come back after a restart. The black list below is
        // handled the same way.
        room->managers.clear();
        // This query runs while the outer one over rooms is still being stepped, which SQLite
        // allows on one connection. Ordering by position restores the vector order that
        // writeRoom() stored.
        Statement managers = m_database.prepare(
            "SELECT user_id, level FROM room_managers WHERE room_id = ? ORDER BY position");
        managers.bind(1, room->id);
        while (managers.step()) {
            room->managers.push_back(SeedManager{managers.uint64(0), managers.uint32(1)});
        }
        room->blackList.clear();
        Statement listed = m_database.prepare(
            "SELECT user_id, why FROM room_black_list WHERE room_id = ? ORDER BY position");
        listed.bind(1, room->id);
        while (listed.step()) {
            room->blackList.push_back(SeedBlackListEntry{listed.uint64(0), listed.text(1)});
        }
    }
}

// Replaces the whole row, so `user` must carry its complete profile and not just the changed
// fields. It opens no transaction; saveProfile() and fillFromSeed() provide one.
void ServiceStore::writeProfile(const SeedUser& user)
{
    m_database.run("INSERT OR REPLACE INTO profiles VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   user.id, user.nickName, user.avatarId, user.avatar, user.sign, user.email,
                   user.birthday, user.city, user.sex, user.level, user.vipLevel, user.nobleLevel);
}

void ServiceStore::saveProfile(const SeedUser& user)
{
    Transaction transaction(m_database);
    writeProfile(user);
    transaction.commit();
}

void ServiceStore::saveBalance(std::uint64_t userId, std::uint32_t currency, double amount)
{
    // A single statement is atomic in SQLite, so no explicit transaction is needed. The amount
    // replaces the stored one for this user and currency; it is not added to it.
    m_database.run("INSERT OR REPLACE INTO balances VALUES (?, ?, ?)", userId, currency, amount);
}

// Stores the room as it is now, rewriting both lists in full. It takes several statements, so the
// caller must hold a transaction.
void ServiceStore::writeRoom(const SeedRoom& room)
{
    m_database.run("INSERT OR REPLACE INTO rooms VALUES (?, ?, ?, ?, ?, ?, ?)", room.id, room.name,
                   room.notice, room.welcome, room.pic, room.introduce, room.micTime);
    // The inserts below only add or replace rows, so without this delete a manager taken off the
    // list would stay stored.
    m_database.run("DELETE FROM room_managers WHERE room_id = ?", room.id);
    int position = 0;
    for (const SeedManager& manager : room.managers) {
        // A user listed twice keeps only the last entry, because the key is room and user.
        // Managers 5, 7, 5 get positions 0, 1 and 2; the third insert replaces the first row, and
        // loading gives 7, 5. The gap does no harm, since only the order of positions is used.
        m_database.run("INSERT OR REPLACE INTO room_managers VALUES (?, ?, ?, ?)", room.id,
                       manager.userId, manager.level, position++);
    }
    m_database.run("DELETE FROM room_black_list WHERE room_id = ?", room.id);
    position = 0;
    for (const SeedBlackListEntry& entry : room.blackList) {
        m_database.run("INSERT OR REPLACE INTO room_black_list VALUES (?, ?, ?, ?)", room.id,
                       entry.userId, entry.why, position++);
    }
}

void ServiceStore::saveRoom(const SeedRoom& room)
{
    // Keeps the deletes and re-inserts of writeRoom() together: a process killed between them
    // leaves the old lists, not empty ones.
    Transaction transaction(m_database);
    writeRoom(room);
    transaction.commit();
}

void ServiceStore::setRoomValue(std::uint64_t roomId, const std::string& key,
                                const std::string& value)
{
    m_database.run("INSERT OR REPLACE INTO room_values VALUES (?, ?, ?)", roomId, key, value);
}

std::map<std::string, std::string> ServiceStore::roomValues(std::uint64_t roomId)
{
    std::map<std::string, std::string> values;
    Statement query = m_database.prepare("SELECT key, value FROM room_values WHERE room_id = ?");
    // A room with no stored values yields an empty map, the same as a room that does not exist.
    query.bind(1, roomId);
    while (query.step()) {
        values[query.text(0)] = query.text(1);
    }
    return values;
}

void ServiceStore::setRoomLimit(std::uint64_t roomId, std::uint64_t userId, std::uint32_t kind,
                                bool on)
{
    // Both texts take the same three values in the same order, so the WHERE terms must stay in the
    // table's column order. Clearing a limit that is not set deletes nothing.
    m_database.run(on ? "INSERT OR REPLACE INTO room_limits VALUES (?, ?, ?)"
                      : "DELETE FROM room_limits WHERE room_id = ? AND user_id = ? AND kind = ?",
                   roomId, userId, kind);
}

std::vector<std::pair<std::uint64_t, std::uint32_t>> ServiceStore::roomLimits(std::uint64_t roomId)
{
    // The rowid grows with each insert, so the limits come back in the order they were set.
    // Setting one again replaces its row under a new rowid and moves it to the end.
    return m_database.rows(
        "SELECT user_id, kind FROM room_limits WHERE room_id = ? ORDER BY rowid",
        [](const Statement& row) { return std::make_pair(row.uint64(0), row.uint32(1)); }, roomId);
}

void ServiceStore::setUserBlackListed(std::uint64_t ownerId, std::uint64_t targetId,
                                      std::uint32_t kind, bool on)
{
    // As in setRoomLimit(), one argument list serves both texts, and listing a target again moves
    // it to the end of userBlackList().
    m_database.run(
        on ? "INSERT OR REPLACE INTO user_black_list VALUES (?, ?, ?)"
           : "DELETE FROM user_black_list WHERE owner_id = ? AND target_id = ? AND kind = ?",
        ownerId, targetId, kind);
}

std::vector<std::uint64_t> ServiceStore::userBlackList(std::uint64_t ownerId, std::uint32_t kind)
{
    return m_database.rows(
        "SELECT target_id FROM user_black_list WHERE owner_id = ? AND kind = ? ORDER BY rowid",
        [](const Statement& row) { return row.uint64(0); }, ownerId, kind);
}

void ServiceStore::setCollected(std::uint64_t userId, std::uint64_t roomId,
                                const std::string& remarks, bool on)
{
    // `remarks` plays no part in a removal.
    if (!on) {
        m_database.run("DELETE FROM collections WHERE user_id = ? AND room_id = ?", userId, roomId);
        return;
    }
    // `added` is a counter per user, not a time: the first room gets 0 + 1, and after 1, 2 and 3
    // the next gets 4. The subquery still sees the old row when a room is collected again, so that
    // room also gets a number above the rest and moves to the end. userId is bound twice, once for
    // the column and once for the subquery.
    m_database.run("INSERT OR REPLACE INTO collections VALUES (?, ?, ?, (SELECT "
                   "COALESCE(MAX(added), 0) + 1 FROM collections WHERE user_id = ?))",
                   userId, roomId, remarks, userId);
}

std::vector<StoredCollection> ServiceStore::collections(std::uint64_t userId)
{
    return m_database.rows(
        "SELECT room_id, remarks FROM collections WHERE user_id = ? ORDER BY added",
        [](const Statement& row) {
            return StoredCollection{row.uint64(0), row.text(1)};
        },
        userId);
}

void ServiceStore::setSubscribed(std::uint64_t userId, std::uint64_t anchorId, bool on)
{
    m_database.run(on ? "INSERT OR REPLACE INTO subscriptions VALUES (?, ?)"
                      : "DELETE FROM subscriptions WHERE user_id = ? AND anchor_id = ?",
                   userId, anchorId);
}

bool ServiceStore::subscribed(std::uint64_t userId, std::uint64_t anchorId)
{
    Statement query =
        m_database.prepare("SELECT 1 FROM subscriptions WHERE user_id = ? AND anchor_id = ?");
    query.bind(1, userId).bind(2, anchorId);
    // Only the presence of a row matters, so the result of step() is the answer and no column is
    // read.
    return query.step();
}

std::vector<std::uint64_t> ServiceStore::subscribers(std::uint64_t anchorId)
{
    // SQLite compares integers as signed, so an id with its top bit set would sort before the
    // others.
    return m_database.rows(
        "SELECT user_id FROM subscriptions WHERE anchor_id = ? ORDER BY user_id",
        [](const Statement& row) { return row.uint64(0); }, anchorId);
}

void ServiceStore::saveVisit(std::uint64_t userId, std::uint64_t roomId, std::uint32_t time)
{
    Transaction transaction(m_database);
    // The key is user and room, so a repeated visit replaces the old time and does not take a
    // second place among the kept visits.
    m_database.run("INSERT OR REPLACE INTO visits VALUES (?, ?, ?)", userId, roomId, time);
    // Keeps the user's newest kVisitsPerUser rows by time, with the later insert winning a tie. A
    // visit older than a full set of kept ones is therefore removed right after it was added. The
    // cast selects the signed 64-bit bind() whatever type size_t is.
    m_database.run("DELETE FROM visits WHERE user_id = ? AND rowid NOT IN (SELECT rowid FROM "
                   "visits WHERE user_id = ? ORDER BY time DESC, rowid DESC LIMIT ?)",
                   userId, userId, static_cast<std::int64_t>(kVisitsPerUser));
    transaction.commit();
}

std::vector<StoredVisit> ServiceStore::visits(std::uint64_t userId)
{
    return m_database.rows(
        "SELECT room_id, time FROM visits WHERE user_id = ? ORDER BY time DESC, rowid DESC",
        [](const Statement& row) {
            return StoredVisit{row.uint64(0), row.uint32(1)};
        },
        userId);
}

// ---- history --------------------------------------------------------------------

std::int64_t ServiceStore::addPrivateMessage(std::uint64_t receiverId, const std::string& bytes,
                                             bool left)
{
    Transaction transaction(m_database);
    // Bound by hand because Database::run() would pass a std::string to the text overload of
    // bind(), while the body is serialized bytes and belongs in a blob.
    m_database.prepare("INSERT INTO private_messages (receiver_id, body) VALUES (?, ?)")
        .bind(1, receiverId)
        .bindBlob(2, bytes)
        .run();
    // AUTOINCREMENT does not hand out the id of a deleted row again, so an id a caller still holds
    // cannot come to mean a newer message after its own was trimmed.
    const std::int64_t id = m_database.lastInsertId();
    if (left) {
        m_database.run("INSERT INTO private_messages_left VALUES (?)", id);
    }
    // Ids grow with time, so ordering by id keeps the newest messages of this receiver: with 500
    // stored, the 501st pushes out the oldest. Other receivers' messages are untouched.
    m_database.run("DELETE FROM private_messages WHERE receiver_id = ? AND id NOT IN (SELECT id "
                   "FROM private_messages WHERE receiver_id = ? ORDER BY id DESC LIMIT ?)",
                   receiverId, receiverId, static_cast<std::int64_t>(kPrivateMessagesPerUser));
    // The schema has no foreign key between the two tables, so unread marks of trimmed messages
    // have to be removed here. It must follow the trim above, or the marks of the messages just
    // deleted would stay until the next call.
    m_database.run("DELETE FROM private_messages_left WHERE id NOT IN (SELECT id FROM "
                   "private_messages)");
    transaction.commit();
    return id;
}

std::vector<StoredPrivateMessage> ServiceStore::privateMessages(std::uint64_t receiverId)
{
    // The mark's row is the unread flag: the left join gives a null l.id for a message without
    // one, and the IS NOT NULL test turns that into 0 or 1.
    return m_database.rows(
        "SELECT m.id, m.body, l.id IS NOT NULL FROM private_messages m LEFT JOIN "
        "private_messages_left l ON l.id = m.id WHERE m.receiver_id = ? ORDER BY m.id",
        [](const Statement& row) {
            return StoredPrivateMessage{row.int64(0), row.blob(1), row.int64(2) != 0};
        },
        receiverId);
}

void ServiceStore::markPrivateMessagesRead(const std::vector<std::int64_t>& ids)
{
    Transaction transaction(m_database);
    for (std::int64_t id : ids) {
        // Reading a message removes only its mark; the message stays in the history. An id without
        // a mark changes nothing, so repeating a call does no harm.
        m_database.run("DELETE FROM private_messages_left WHERE id = ?", id);
    }
    transaction.commit();
}

void ServiceStore::markPrivateMessageUnread(std::int64_t id)
{
    // Selecting the id from private_messages means a message that was trimmed in the meantime gets
    // no mark. OR IGNORE covers one that is already marked.
    m_database.run("INSERT OR IGNORE INTO private_messages_left SELECT id FROM private_messages "
                   "WHERE id = ?",
                   id);
}

void ServiceStore::addGroupMessages(const std::vector<StoredGroupMessage>& messages)
{
    Transaction transaction(m_database);
    // The distinct groups this batch touches, so that the trim below runs once for each. The
    // search is linear, which suits batches that reach few groups.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> groups;
    for (const StoredGroupMessage& message : messages) {
        m_database.prepare("INSERT INTO group_messages (number, type, body) VALUES (?, ?, ?)")
            .bind(1, message.number)
            .bind(2, message.type)
            .bindBlob(3, message.bytes)
            .run();
        // Number and type together name a history: the same number under two types is kept and
        // trimmed as two separate ones.
        const std::pair<std::uint64_t, std::uint32_t> group{message.number, message.type};
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
            groups.push_back(group);
        }
    }
    // Everything at or below the newest line the group no longer keeps: the
    // index walks the kept lines once, from the newest.
    for (const auto& group : groups) {
        m_database.run("DELETE FROM group_messages WHERE number = ? AND type = ? AND id <= (SELECT "
                       "id FROM group_messages WHERE number = ? AND type = ? ORDER BY id DESC "
                       "LIMIT 1 OFFSET ?)",
                       group.first, group.second, group.first, group.second,
                       static_cast<std::int64_t>(kMessagesPerGroup));
    }
    transaction.commit();
}

std::vector<std::string> ServiceStore::groupMessages(std::uint64_t number, std::uint32_t type)
{
    // Ordered by id, which is the order in which addGroupMessages() received the lines, so the
    // oldest kept line comes first.
    return m_database.rows(
        "SELECT body FROM group_messages WHERE number = ? AND type = ? ORDER BY id",
        [](const Statement& row) { return row.blob(0); }, number, type);
}

} // namespace kora::localservice
