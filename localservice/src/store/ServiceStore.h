#pragma once

// What the service keeps across restarts, in one SQLite file of its run
// folder: profiles and balances, the rooms' changeable settings (notice,
// welcome, managers, black list, limits), the users' collections, live-start
// subscriptions, own black lists and visits, friends and branches, groups
// with their members, and the message histories. A new database is filled
// from the seed once; from then on the database wins over the seed.
//
// Every write is one transaction: when a call returns, the change survives
// the process being killed. Every call throws StoreError when the database
// fails. Not thread-safe by itself: the service calls it with the state lock
// held (the web API included).
//
//     ServiceStore store(runFolder + "/localservice.db");  // or ":memory:"
//     if (store.isEmpty()) store.fillFromSeed(seed);
//     store.loadInto(world, balances);

#include "seed/SeedStore.h"
#include "store/Database.h"
#include "store/WalCheckpointer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kora::localservice {

struct StoredFriend
{
    std::uint64_t friendId = 0;
    std::uint64_t branchId = 0;
    std::string remark;
};

struct StoredBranch
{
    std::uint64_t id = 0;
    std::string name;
    std::uint32_t sort = 0;
};

// How a user wants friend requests handled.
struct FriendOptions
{
    std::uint32_t verifyType = 0;
    std::uint32_t questionType = 0;
    std::string answer;
};

struct StoredGroup
{
    std::uint64_t id = 0;
    std::string name;
    std::string remark;
    std::uint32_t type = 0;
    std::string intro;
    std::string notice;
    std::string avatar;
    std::uint32_t avatarId = 0;
    std::uint32_t subType = 0;
    std::uint64_t ownerId = 0;
    std::uint32_t verifyType = 0; // 0: anyone joins, 1: a manager confirms, 2: nobody joins
    std::uint64_t channelId = 0;
    std::uint32_t talkMode = 0;
};

struct StoredMember
{
    std::uint64_t groupId = 0;
    std::uint64_t userId = 0;
    std::uint32_t role = 0; // 0 member, 1 manager, 2 owner
    std::string remark;     // the owner's remark on the member
    std::string cardNickname;
    std::string cardTel;
    std::string cardEmail;
    std::string cardRemark;
    std::uint32_t msgMode = 0;
};

struct StoredCollection
{
    std::uint64_t roomId = 0;
    std::string remarks;
};

struct StoredVisit
{
    std::uint64_t roomId = 0;
    std::uint32_t time = 0;
};

// One stored private message and whether its receiver has yet to read it.
struct StoredPrivateMessage
{
    std::int64_t id = 0;
    std::string bytes;
    bool left = false;
};

// One chat line of a group, serialized, as the store keeps it.
struct StoredGroupMessage
{
    std::uint64_t number = 0;
    std::uint32_t type = 0;
    std::string bytes;
};

class ServiceStore
{
public:
    // Bounds of what is kept.
    static constexpr std::size_t kPrivateMessagesPerUser = 500;
    static constexpr std::size_t kMessagesPerGroup = 200;
    static constexpr std::size_t kVisitsPerUser = 50;

    // The database file inside a run folder.
    static std::string pathIn(const std::string& runFolder);

    // Opens or creates the database and its tables.
    explicit ServiceStore(const std::string& path);

    // True until fillFromSeed() ran on this database.
    bool isEmpty();
    // Writes the seed's users, rooms, friends and groups, in one transaction.
    void fillFromSeed(const SeedStore& seed);
    // Overlays the stored profiles and rooms on `world` (users and rooms the
    // seed does not know are skipped) and reads the balances.
    void loadInto(SeedStore& world, std::map<std::uint64_t, std::map<std::uint32_t, double>>& balances);

    // ---- profiles, balances, rooms --------------------------------------
    void saveProfile(const SeedUser& user);
    void saveBalance(std::uint64_t userId, std::uint32_t currency, double amount);
    // The room's texts, managers and black list, as one change.
    void saveRoom(const SeedRoom& room);
    // Small named values of a room (its settings text, its typing limit).
    void setRoomValue(std::uint64_t roomId, const std::string& key, const std::string& value);
    std::map<std::string, std::string> roomValues(std::uint64_t roomId);
    // Users barred from talking (kind 0: messages, 1: voice) in a room.
    void setRoomLimit(std::uint64_t roomId, std::uint64_t userId, std::uint32_t kind, bool on);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> roomLimits(std::uint64_t roomId);

    // ---- a user's own lists ---------------------------------------------
    // kind 0: messages, 1: voice.
    void setUserBlackListed(std::uint64_t ownerId, std::uint64_t targetId, std::uint32_t kind,
                            bool on);
    std::vector<std::uint64_t> userBlackList(std::uint64_t ownerId, std::uint32_t kind);
    void setCollected(std::uint64_t userId, std::uint64_t roomId, const std::string& remarks,
                      bool on);
    std::vector<StoredCollection> collections(std::uint64_t userId);
    void setSubscribed(std::uint64_t userId, std::uint64_t anchorId, bool on);
    bool subscribed(std::uint64_t userId, std::uint64_t anchorId);
    std::vector<std::uint64_t> subscribers(std::uint64_t anchorId);
    // Latest first, each room once.
    void saveVisit(std::uint64_t userId, std::uint64_t roomId, std::uint32_t time);
    std::vector<StoredVisit> visits(std::uint64_t userId);

    // ---- friends and branches -------------------------------------------
    // The branch every user has and new friends go to.
    static constexpr std::uint64_t kDefaultBranchId = 1;
    static const char* const kDefaultBranchName;

    std::vector<StoredFriend> friends(std::uint64_t userId);
    bool isFriend(std::uint64_t userId, std::uint64_t friendId);
    // Both directions, each into the default branch.
    void addFriendship(std::uint64_t a, std::uint64_t b);
    void removeFriendship(std::uint64_t a, std::uint64_t b);
    void setFriendBranch(std::uint64_t userId, std::uint64_t friendId, std::uint64_t branchId);
    void setFriendRemark(std::uint64_t userId, std::uint64_t friendId, const std::string& remark);
    std::vector<StoredBranch> branches(std::uint64_t userId);
    std::optional<StoredBranch> branch(std::uint64_t userId, std::uint64_t branchId);
    StoredBranch addBranch(std::uint64_t userId, const std::string& name, std::uint32_t sort);
    // Its friends go back to the default branch.
    void removeBranch(std::uint64_t userId, std::uint64_t branchId);
    void saveBranch(std::uint64_t userId, const StoredBranch& branch);
    FriendOptions friendOptions(std::uint64_t userId);
    void saveFriendOptions(std::uint64_t userId, const FriendOptions& options);

    // ---- requests waiting for an answer -----------------------------------
    // kind 0: `fromId` asked `toId` to be friends; kind 1: user `fromId`
    // asked to join group `toId`.
    static constexpr std::uint32_t kFriendRequest = 0;
    static constexpr std::uint32_t kJoinRequest = 1;
    void setPending(std::uint32_t kind, std::uint64_t fromId, std::uint64_t toId, bool on);
    bool pending(std::uint32_t kind, std::uint64_t fromId, std::uint64_t toId);

    // ---- groups ----------------------------------------------------------
    // Gives the group a fresh id (in `group.id`) and makes the owner a member.
    void createGroup(StoredGroup& group);
    std::optional<StoredGroup> group(std::uint64_t groupId);
    void saveGroup(const StoredGroup& group);
    // The group, its members and its history.
    void dropGroup(std::uint64_t groupId);
    std::vector<StoredGroup> groupsOf(std::uint64_t userId);
    std::vector<StoredMember> members(std::uint64_t groupId);
    std::optional<StoredMember> member(std::uint64_t groupId, std::uint64_t userId);
    void saveMember(const StoredMember& member);
    void removeMember(std::uint64_t groupId, std::uint64_t userId);

    // ---- message history (serialised messages, oldest first) -------------
    // `left`: the receiver was not reached when it was sent, so the message
    // counts as unread until a history answer has carried it. Returns the
    // message's id.
    std::int64_t addPrivateMessage(std::uint64_t receiverId, const std::string& bytes, bool left);
    std::vector<StoredPrivateMessage> privateMessages(std::uint64_t receiverId);
    void markPrivateMessagesRead(const std::vector<std::int64_t>& ids);
    // The message (while kept) counts as unread again: it did not reach its
    // receiver after all.
    void markPrivateMessageUnread(std::int64_t id);
    // Chat lines in their order, in one transaction; each group
    // they reach is cut back to its newest kMessagesPerGroup once, not once
    // per line.
    void addGroupMessages(const std::vector<StoredGroupMessage>& messages);
    std::vector<std::string> groupMessages(std::uint64_t number, std::uint32_t type);

    Database& database() { return m_database; }

private:
    void createTables();
    void writeProfile(const SeedUser& user);
    void writeRoom(const SeedRoom& room);
    void writeGroup(const StoredGroup& group, bool insert);
    void writeMember(const StoredMember& member);
    void writeFriend(std::uint64_t userId, std::uint64_t friendId);
    void ensureDefaultBranch(std::uint64_t userId);

    Database m_database;
    // After the database: it ends first. Absent for a database in memory.
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};

} // namespace kora::localservice
