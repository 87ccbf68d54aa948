// The social side of the store: friends and branches, requests waiting for
// an answer, and groups with their members.

#include "store/ServiceStore.h"

#include <algorithm>

namespace kora::localservice {
namespace {

// Group ids handed out by the service start here, clear of the seed's.
constexpr std::uint64_t kFirstGroupId = 500001;

} // namespace

// The name a default branch gets both when ensureDefaultBranch() stores it and when branches()
// makes one up for a user without rows, so the two agree.
const char* const ServiceStore::kDefaultBranchName = "我的好友";

// ---- friends and branches ---------------------------------------------------

void ServiceStore::ensureDefaultBranch(std::uint64_t userId)
{
    // OR IGNORE leaves a row that is already there untouched, so a default branch given another
    // name or sort through saveBranch() keeps them.
    m_database.run("INSERT OR IGNORE INTO branches VALUES (?, ?, ?, 0)", userId, kDefaultBranchId,
                   std::string(kDefaultBranchName));
}

// Writes one direction only; addFriendship() calls it once for each side. The default branch is
// stored first, so the friend row refers to a branch that exists. For someone already a friend the
// insert is ignored, which keeps the branch and remark chosen earlier.
void ServiceStore::writeFriend(std::uint64_t userId, std::uint64_t friendId)
{
    ensureDefaultBranch(userId);
    m_database.run("INSERT OR IGNORE INTO friends VALUES (?, ?, ?, '')", userId, friendId,
                   kDefaultBranchId);
}

std::vector<StoredFriend> ServiceStore::friends(std::uint64_t userId)
{
    return m_database.rows(
        "SELECT friend_id, branch_id, remark FROM friends WHERE user_id = ? ORDER BY rowid",
        [](const Statement& row) {
            return StoredFriend{row.uint64(0), row.uint64(1), row.text(2)};
        },
        userId);
}

// Looks at userId's own list only. addFriendship() and removeFriendship() change both directions
// together, so either order of the ids gives the same answer for rows written through them.
bool ServiceStore::isFriend(std::uint64_t userId, std::uint64_t friendId)
{
    Statement query =
        m_database.prepare("SELECT 1 FROM friends WHERE user_id = ? AND friend_id = ?");
    query.bind(1, userId).bind(2, friendId);
    return query.step();
}

void ServiceStore::addFriendship(std::uint64_t a, std::uint64_t b)
{
    // One transaction around both rows, so that a friendship is not stored for one side only.
    Transaction transaction(m_database);
    writeFriend(a, b);
    writeFriend(b, a);
    transaction.commit();
}

void ServiceStore::removeFriendship(std::uint64_t a, std::uint64_t b)
{
    Transaction transaction(m_database);
    // Each side has its own row, with its own branch and remark, so the delete runs once per
    // direction. A row that does not exist is no error.
    for (const auto& pair : {std::make_pair(a, b), std::make_pair(b, a)}) {
        m_database.run("DELETE FROM friends WHERE user_id = ? AND friend_id = ?", pair.first,
                       pair.second);
    }
    transaction.commit();
}

// An UPDATE alone: when the two are not friends nothing is written. The branch id is stored as
// given, so the caller must pass one that the user has.
void ServiceStore::setFriendBranch(std::uint64_t userId, std::uint64_t friendId,
                                   std::uint64_t branchId)
{
    m_database.run("UPDATE friends SET branch_id = ? WHERE user_id = ? AND friend_id = ?", branchId,
                   userId, friendId);
}

void ServiceStore::setFriendRemark(std::uint64_t userId, std::uint64_t friendId,
                                   const std::string& remark)
{
    m_database.run("UPDATE friends SET remark = ? WHERE user_id = ? AND friend_id = ?", remark,
                   userId, friendId);
}

std::vector<StoredBranch> ServiceStore::branches(std::uint64_t userId)
{
    std::vector<StoredBranch> found = m_database.rows(
        "SELECT branch_id, name, sort FROM branches WHERE user_id = ? ORDER BY sort, branch_id",
        [](const Statement& row) {
            return StoredBranch{row.uint64(0), row.text(1), row.uint32(2)};
        },
        userId);
    // A user for whom nothing was stored still sees one branch. It is only returned, not written,
    // and has the same id, name and sort 0 that ensureDefaultBranch() would store.
    if (found.empty()) {
        found.push_back(StoredBranch{kDefaultBranchId, kDefaultBranchName, 0});
    }
    return found;
}

std::optional<StoredBranch> ServiceStore::branch(std::uint64_t userId, std::uint64_t branchId)
{
    // Goes through branches() rather than a query of its own, so that the made-up default branch
    // is found for a user without rows too.
    for (const StoredBranch& branch : branches(userId)) {
        if (branch.id == branchId) {
            return branch;
        }
    }
    return std::nullopt;
}

StoredBranch ServiceStore::addBranch(std::uint64_t userId, const std::string& name,
                                     std::uint32_t sort)
{
    Transaction transaction(m_database);
    // Must come before the new row: once a user has any branch stored, branches() no longer makes
    // up the default one, and it would vanish from the list.
    ensureDefaultBranch(userId);
    // The next id counts per user: with 4 as the user's highest branch id, the new branch gets 5.
    // The id of a removed branch is given out again if it was the highest.
    Statement next = m_database.prepare(
        "SELECT COALESCE(MAX(branch_id), 0) + 1 FROM branches WHERE user_id = ?");
    next.bind(1, userId);
    next.step();
    const StoredBranch branch{next.uint64(0), name, sort};
    m_database.run("INSERT INTO branches VALUES (?, ?, ?, ?)", userId, branch.id, name, sort);
    transaction.commit();
    return branch;
}

void ServiceStore::removeBranch(std::uint64_t userId, std::uint64_t branchId)
{
    Transaction transaction(m_database);
    // Friends move to the default branch before their own is deleted, in the same transaction, so
    // removing any other branch leaves no friend filed under a missing one.
    m_database.run("UPDATE friends SET branch_id = ? WHERE user_id = ? AND branch_id = ?",
                   kDefaultBranchId, userId, branchId);
    m_database.run("DELETE FROM branches WHERE user_id = ? AND branch_id = ?", userId, branchId);
    transaction.commit();
}

void ServiceStore::saveBranch(std::uint64_t userId, const StoredBranch& branch)
{
    // Takes the id from the caller, unlike addBranch(), and replaces the whole row, so name and
    // sort must both be filled in.
    m_database.run("INSERT OR REPLACE INTO branches VALUES (?, ?, ?, ?)", userId, branch.id,
                   branch.name, branch.sort);
}

FriendOptions ServiceStore::friendOptions(std::uint64_t userId)
{
    Statement query = m_database.prepare(
        "SELECT verify_type, question_type, answer FROM friend_options WHERE user_id = ?");
    query.bind(1, userId);
    // A user who never saved options gets the defaults of FriendOptions.
    if (!query.step()) {
        return FriendOptions{};
    }
    return FriendOptions{query.uint32(0), query.uint32(1), query.text(2)};
}

void ServiceStore::saveFriendOptions(std::uint64_t userId, const FriendOptions& options)
{
    m_database.run("INSERT OR REPLACE INTO friend_options VALUES (?, ?, ?, ?)", userId,
                   options.verifyType, options.questionType, options.answer);
}

// ---- requests -----------------------------------------------------------------

void ServiceStore::setPending(std::uint32_t kind, std::uint64_t fromId, std::uint64_t toId, bool on)
{
    // Both statements take kind, from and to in the same order, so one argument list serves
    // either. Clearing a request that is not there deletes nothing.
    m_database.run(on ? "INSERT OR REPLACE INTO pending_requests VALUES (?, ?, ?)"
                      : "DELETE FROM pending_requests WHERE kind = ? AND from_id = ? AND to_id = ?",
                   kind, fromId, toId);
}

// Direction counts: a request from one id to another is not found with the two swapped.
bool ServiceStore::pending(std::uint32_t kind, std::uint64_t fromId, std::uint64_t toId)
{
    Statement query = m_database.prepare(
        "SELECT 1 FROM pending_requests WHERE kind = ? AND from_id = ? AND to_id = ?");
    query.bind(1, kind).bind(2, fromId).bind(3, toId);
    return query.step();
}

// ---- groups -------------------------------------------------------------------

void ServiceStore::writeGroup(const StoredGroup& group, bool insert)
{
    // The values go in by position, in the column order that readGroup() reads back; a new column
    // means changing both statements, the arguments and readGroup() together. The plain INSERT
    // fails on an id already taken, where the other form overwrites that group.
    m_database.run(
        insert ? "INSERT INTO im_groups VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
               : "INSERT OR REPLACE INTO im_groups VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        group.id, group.name, group.remark, group.type, group.intro, group.notice, group.avatar,
        group.avatarId, group.subType, group.ownerId, group.verifyType, group.channelId,
        group.talkMode);
}

// Fills the columns by position, in the order readMember() expects, and replaces the whole row of
// a member already stored.
void ServiceStore::writeMember(const StoredMember& member)
{
    m_database.run("INSERT OR REPLACE INTO im_group_members VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   member.groupId, member.userId, member.role, member.remark, member.cardNickname,
                   member.cardTel, member.cardEmail, member.cardRemark, member.msgMode);
}

// The caller sets ownerId and the other fields; the id is chosen here and written back into the
// argument.
void ServiceStore::createGroup(StoredGroup& group)
{
    Transaction transaction(m_database);
    Statement next = m_database.prepare("SELECT MAX(group_id) FROM im_groups");
    next.step();
    // Without groups MAX is NULL, which SQLite converts to 0, so the first id is max(500001, 1) =
    // 500001. With 500007 as the highest, the next is 500008.
    group.id = std::max<std::uint64_t>(kFirstGroupId, next.uint64(0) + 1);
    writeGroup(group, true);
    // The owner also needs a member row, since groupsOf() finds groups through the member table
    // alone.
    StoredMember owner;
    owner.groupId = group.id;
    owner.userId = group.ownerId;
    owner.role = 2;
    writeMember(owner);
    transaction.commit();
}

namespace {

// Column numbers follow the table, because the queries select every column: ownerId is the tenth
// value in writeGroup() and so column 9 here.
StoredGroup readGroup(const Statement& row)
{
    StoredGroup group;
    group.id = row.uint64(0);
    group.name = row.text(1);
    group.remark = row.text(2);
    group.type = row.uint32(3);
    group.intro = row.text(4);
    group.notice = row.text(5);
    group.avatar = row.text(6);
    group.avatarId = row.uint32(7);
    group.subType = row.uint32(8);
    group.ownerId = row.uint64(9);
    group.verifyType = row.uint32(10);
    group.channelId = row.uint64(11);
    group.talkMode = row.uint32(12);
    return group;
}

StoredMember readMember(const Statement& row)
{
    StoredMember member;
    member.groupId = row.uint64(0);
    member.userId = row.uint64(1);
    member.role = row.uint32(2);
    member.remark = row.text(3);
    member.cardNickname = row.text(4);
    member.cardTel = row.text(5);
    member.cardEmail = row.text(6);
    member.cardRemark = row.text(7);
    member.msgMode = row.uint32(8);
    return member;
}

} // namespace

std::optional<StoredGroup> ServiceStore::group(std::uint64_t groupId)
{
    Statement query = m_database.prepare("SELECT * FROM im_groups WHERE group_id = ?");
    query.bind(1, groupId);
    if (!query.step()) {
        return std::nullopt;
    }
    return readGroup(query);
}

void ServiceStore::saveGroup(const StoredGroup& group)
{
    writeGroup(group, false);
}

void ServiceStore::dropGroup(std::uint64_t groupId)
{
    // All traces go in one transaction. createGroup() can give the highest id out again, and a new
    // group must not inherit members, messages or requests.
    Transaction transaction(m_database);
    m_database.run("DELETE FROM im_group_members WHERE group_id = ?", groupId);
    m_database.run("DELETE FROM im_groups WHERE group_id = ?", groupId);
    // Rows with the same number but another type are left alone.
    m_database.run("DELETE FROM group_messages WHERE number = ? AND type = 0", groupId);
    // The kind keeps requests of other kinds that carry the same number in to_id.
    m_database.run("DELETE FROM pending_requests WHERE kind = ? AND to_id = ?", kJoinRequest,
                   groupId);
    transaction.commit();
}

std::vector<StoredGroup> ServiceStore::groupsOf(std::uint64_t userId)
{
    // g.* keeps the member columns out of the result, so the positions that readGroup() relies on
    // hold.
    return m_database.rows(
        "SELECT g.* FROM im_groups g JOIN im_group_members m ON m.group_id = g.group_id WHERE "
        "m.user_id = ? ORDER BY g.group_id",
        [](const Statement& row) { return readGroup(row); }, userId);
}

std::vector<StoredMember> ServiceStore::members(std::uint64_t groupId)
{
    return m_database.rows(
        "SELECT * FROM im_group_members WHERE group_id = ? ORDER BY rowid",
        [](const Statement& row) { return readMember(row); }, groupId);
}

std::optional<StoredMember> ServiceStore::member(std::uint64_t groupId, std::uint64_t userId)
{
    Statement query = m_database.prepare(
        "SELECT * FROM im_group_members WHERE group_id = ? AND user_id = ?");
    query.bind(1, groupId).bind(2, userId);
    if (!query.step()) {
        return std::nullopt;
    }
    return readMember(query);
}

void ServiceStore::saveMember(const StoredMember& member)
{
    writeMember(member);
}

// Deletes the member row alone: the group's ownerId stays as it was, even when the owner is the
// one removed.
void ServiceStore::removeMember(std::uint64_t groupId, std::uint64_t userId)
{
    m_database.run("DELETE FROM im_group_members WHERE group_id = ? AND user_id = ?", groupId,
                   userId);
}

} // namespace kora::localservice
