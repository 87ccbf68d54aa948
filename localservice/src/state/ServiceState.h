#pragma once

// Everything that changes while the service runs: who is logged in on which
// connection, the token of each login, the interest groups, who sits in which
// room and what each user has left to spend. One mutex guards it all; every
// protocol handler holds it from the first look-up to the last frame it
// posts, so the frames that one change produces are queued in the order of
// the changes (posting only queues: see FrameConnection). Chat lines to a
// group are the exception: their handler only checks them and hands them to
// the line writer (mts/LineWriter.h), which stores them under the lock in
// batches and acknowledges and hands them out after it, in the order they
// came.

#include "net/FrameConnection.h"
#include "seed/SeedStore.h"
#include "state/RoomLive.h"
#include "state/UserBudgets.h"
#include "store/ServiceStore.h"
#include "util/RateLimit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include "util/RateLimit.h"

#include <set>
#include <string>
#include <vector>

namespace google::protobuf {
class MessageLite;
}
namespace lumo_mts {
class DownlinkGroupMessageRequest;
}

namespace kora::localservice {

// A group of the message transfer server: a number within a group type.
struct GroupKey
{
    std::uint64_t number = 0;
    std::uint32_t type = 0;

    bool operator<(const GroupKey& other) const
    {
        return number != other.number ? number < other.number : type < other.type;
    }
    bool operator==(const GroupKey& other) const
    {
        return number == other.number && type == other.type;
    }
};

// The group type of a live room (its number is the channel id).
constexpr std::uint32_t kRoomGroupType = 1;
// The group type of an anchor's live-start notices (its number is the anchor).
constexpr std::uint32_t kLiveNotifyGroupType = 3;
// The group type of instant-messaging groups (their number is the group id).
constexpr std::uint32_t kImGroupType = 0;
// The number of the room-type group that every room's members register:
// notices for the whole service travel in it.
constexpr std::uint64_t kAllRoomsGroup = ~std::uint64_t{0};
// A session registers at most this many interest groups.
constexpr std::size_t kMaxInterests = 64;

struct Session
{
    std::uint64_t userId = 0;
    FrameConnection::Pointer access;
    FrameConnection::Pointer mts; // set by the message-transfer login
    std::string token;
    std::uint32_t terminalType = 0;
    std::uint32_t onlineState = 0;
    std::uint64_t roomId = 0; // 0: in no room
    std::set<GroupKey> interests;
};

// A room a user entered, and when (seconds since the epoch).
struct Visit
{
    std::uint64_t roomId = 0;
    std::uint32_t time = 0;
};

// A group message as the service pushes it, stamped now.
lumo_mts::DownlinkGroupMessageRequest downlinkGroupMessage(const GroupKey& group,
                                                           std::uint64_t fromUserId,
                                                           const std::string& message,
                                                           std::uint32_t messageType);

// Where the service can be reached; the login answer and the load balancer
// hand these out.
struct Endpoints
{
    std::string host = "127.0.0.1";
    std::uint16_t accessPort = 0;
    std::uint16_t mtsPort = 0;
    std::string mediaAddress; // "ip:port" text of the media look-up
};

class ServiceState
{
public:
    // Fills a new store from the seed, then reads the world from the store.
    ServiceState(const SeedStore& seed, ServiceStore& store);

    // Every other member must be called with this lock held.
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }

    // The world as it is now: the seed with every stored change applied.
    const SeedStore& seed() const { return m_world; }
    // Change it only together with the store (write the store first).
    SeedStore& world() { return m_world; }
    ServiceStore& store() { return m_store; }
    Endpoints& endpoints() { return m_endpoints; }
    // What each user may still do of the requests that reach many users;
    // kept per user, so that a new login does not refill it. It has a lock
    // of its own: callable with or without this one.
    UserBudgets& budgets() { return m_budgets; }

    // ---- sessions ------------------------------------------------------
    Session* session(std::uint64_t userId);
    Session* sessionOfAccess(std::uint64_t connectionId);
    Session* sessionOfMts(std::uint64_t connectionId);
    // Starts a session with a fresh token. The caller has ended any earlier
    // session of the user first.
    Session& openSession(std::uint64_t userId, const FrameConnection::Pointer& access);
    void closeSession(std::uint64_t userId);
    void bindMts(Session& session, const FrameConnection::Pointer& mts);
    void unbindMts(Session& session);
    // True when `token` is the token of the live session of `userId`.
    bool tokenValid(std::uint64_t userId, const std::string& token) const;
    std::vector<std::uint64_t> onlineUsers() const;

    // ---- rooms -----------------------------------------------------------
    // Members of a room in the order they entered.
    const std::vector<std::uint64_t>& roomMembers(std::uint64_t roomId) const;
    void addToRoom(Session& session, std::uint64_t roomId);
    void removeFromRoom(Session& session);
    // The room's live state, made on first use.
    RoomLive& live(std::uint64_t roomId);
    // The room's live state when it has one (nothing when nobody came in).
    const RoomLive* findLive(std::uint64_t roomId) const;
    // The user's manage level in the room (0 when not listed).
    std::uint32_t manageLevel(std::uint64_t roomId, std::uint64_t userId) const;

    // Rooms the user entered, latest first, each once.
    std::vector<Visit> visits(std::uint64_t userId);

    // ---- balances --------------------------------------------------------
    double balance(std::uint64_t userId, std::uint32_t currency) const;
    std::map<std::uint32_t, double> balances(std::uint64_t userId) const;
    // Takes `amount` when the balance covers it.
    bool spend(std::uint64_t userId, std::uint32_t currency, double amount);

    // ---- delivery --------------------------------------------------------
    // The message-transfer connections a message to `group` reaches: a
    // room's users inside it, an instant-messaging group's members, for
    // other groups the users who registered interest in it; `except` (a
    // user id, or 0) is left out.
    std::vector<FrameConnection::Pointer> groupRecipients(const GroupKey& group,
                                                          std::uint64_t except = 0);
    using Recipients = std::shared_ptr<const std::vector<FrameConnection::Pointer>>;
    // The same for a room's group (every user inside, the sender too), kept
    // until someone enters, leaves or changes connection: a line to a full
    // room does not copy a thousand pointers under the lock.
    Recipients roomRecipients(std::uint64_t roomId);
    // A downlink group message (0x4224) to groupRecipients(group, except).
    // Returns the number of users reached.
    std::size_t deliverToGroup(const GroupKey& group,
                               const lumo_mts::DownlinkGroupMessageRequest& message,
                               std::uint64_t except = 0);
    std::size_t notifyRoom(std::uint64_t roomId, std::uint64_t fromUserId,
                           std::uint32_t messageType, const google::protobuf::MessageLite& payload,
                           std::uint64_t except = 0);
    // A room notice to every session that registered the all-rooms group
    // (trumpets, live-start notices).
    std::size_t notifyEveryone(std::uint64_t fromUserId, std::uint32_t messageType,
                               const google::protobuf::MessageLite& payload);
    // A notice to some users, each on its own, in the group `number` of
    // `groupType` (a room's group unless said otherwise).
    void notifyUsers(const std::vector<std::uint64_t>& userIds, std::uint64_t number,
                     std::uint64_t fromUserId, std::uint32_t messageType,
                     const google::protobuf::MessageLite& payload,
                     std::uint32_t groupType = kRoomGroupType);
    // A push on the user's message-transfer connection; false when it has none.
    bool pushToMts(std::uint64_t userId, const std::string& frame);

    // Message time stamps: seconds since the epoch.
    static std::uint32_t now();

private:
    std::string newToken();

    std::mutex m_mutex;
    SeedStore m_world;
    ServiceStore& m_store;
    Endpoints m_endpoints;
    UserBudgets m_budgets;
    std::map<std::uint64_t, Session> m_sessions;
    std::map<std::uint64_t, std::uint64_t> m_accessOwner; // connection id -> user id
    std::map<std::uint64_t, std::uint64_t> m_mtsOwner;
    std::map<std::uint64_t, std::vector<std::uint64_t>> m_rooms;
    std::map<std::uint64_t, std::map<std::uint32_t, double>> m_balances;
    std::map<std::uint64_t, RoomLive> m_live;
    std::map<std::uint64_t, Recipients> m_roomRecipients;
    std::mt19937_64 m_random;
};

} // namespace kora::localservice
