/*
 * Keeps who is logged in, who sits in which room, what each user can spend and which connections a
 * message goes to in step with one another. Connections are found by id through the owner maps,
 * which give a user id, and that gives the session. Changes to a room's members or to a member's
 * message-transfer connection drop that room's cached recipient list, so the next line to the room
 * rebuilds it. Notices are resolved to users, then to connections, and encoded once as a template
 * before being posted. Where a change is stored and must not be lost, the store is written before
 * memory.
 */
#include "state/ServiceState.h"

#include "MessageTransferServer.pb.h"
#include "net/FrameCodec.h"

#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kora::localservice {
namespace {

constexpr std::uint16_t kDownlinkGroupMessage = 0x4224;

} // namespace

// The world starts as a copy of the seed and then takes in what the store holds. Only an empty
// store is filled from the seed, so on a later start the stored changes win over the seed's
// values.
ServiceState::ServiceState(const SeedStore& seed, ServiceStore& store)
    : m_world(seed)
    , m_store(store)
    , m_random(std::random_device{}())
{
    if (m_store.isEmpty()) {
        m_store.fillFromSeed(seed);
    }
    m_store.loadInto(m_world, m_balances);
}

Session* ServiceState::session(std::uint64_t userId)
{
    const auto it = m_sessions.find(userId);
    return it == m_sessions.end() ? nullptr : &it->second;
}

// Two look-ups, connection id to user id and user id to session; a miss in either gives null.
Session* ServiceState::sessionOfAccess(std::uint64_t connectionId)
{
    const auto it = m_accessOwner.find(connectionId);
    return it == m_accessOwner.end() ? nullptr : session(it->second);
}

Session* ServiceState::sessionOfMts(std::uint64_t connectionId)
{
    const auto it = m_mtsOwner.find(connectionId);
    return it == m_mtsOwner.end() ? nullptr : session(it->second);
}

std::string ServiceState::newToken()
{
    // Two 64-bit numbers as 16 hex digits each, padded with zeros (255 becomes 00000000000000ff),
    // plus the closing zero byte: 2 * 16 + 1 = 33.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx",
                  static_cast<unsigned long long>(m_random()),
                  static_cast<unsigned long long>(m_random()));
    return text;
}

Session& ServiceState::openSession(std::uint64_t userId, const FrameConnection::Pointer& access)
{
    // Clears the user's old room place, owner entries and map entry, so the session made next
    // starts from its defaults. The returned reference stays valid until the session is closed,
    // since a std::map does not move its elements.
    closeSession(userId);
    Session& session = m_sessions[userId];
    session.userId = userId;
    session.access = access;
    session.token = newToken();
    m_accessOwner[access->id()] = userId;
    access->markLoggedIn();
    return session;
}

void ServiceState::closeSession(std::uint64_t userId)
{
    // `current` points into m_sessions, and the steps below still read its room and connections,
    // so the map entry is erased last.
    Session* current = session(userId);
    if (!current) {
        return;
    }
    removeFromRoom(*current);
    unbindMts(*current);
    if (current->access) {
        m_accessOwner.erase(current->access->id());
    }
    m_sessions.erase(userId);
}

void ServiceState::bindMts(Session& session, const FrameConnection::Pointer& mts)
{
    // Also clears the interests: they belong to one message-transfer login and have to be
    // registered again after each bind.
    unbindMts(session);
    // unbindMts drops the cached list only when there was an earlier connection. On a first bind
    // the list may have been built without this user, so it is dropped here too.
    m_roomRecipients.erase(session.roomId);
    session.mts = mts;
    m_mtsOwner[mts->id()] = session.userId;
    mts->markLoggedIn();
}

// Leaves the session logged in and in its room; only message delivery to it ends. Calling it
// without a connection just clears the interests.
void ServiceState::unbindMts(Session& session)
{
    if (session.mts) {
        m_mtsOwner.erase(session.mts->id());
        session.mts.reset();
        m_roomRecipients.erase(session.roomId);
    }
    session.interests.clear();
}

bool ServiceState::tokenValid(std::uint64_t userId, const std::string& token) const
{
    const auto it = m_sessions.find(userId);
    return it != m_sessions.end() && !token.empty() && it->second.token == token;
}

std::vector<std::uint64_t> ServiceState::onlineUsers() const
{
    std::vector<std::uint64_t> users;
    for (const auto& entry : m_sessions) {
        users.push_back(entry.first);
    }
    return users;
}

// Returns a reference into m_rooms, or to a shared empty list for a room without members. It
// changes as users come and go and dangles once the last one leaves, so copy it before changing
// membership while iterating.
const std::vector<std::uint64_t>& ServiceState::roomMembers(std::uint64_t roomId) const
{
    static const std::vector<std::uint64_t> kEmpty;
    const auto it = m_rooms.find(roomId);
    return it == m_rooms.end() ? kEmpty : it->second;
}

void ServiceState::addToRoom(Session& session, std::uint64_t roomId)
{
    // Entering the same room again keeps the user's place in the order of entry and records no new
    // visit.
    if (session.roomId == roomId) {
        return;
    }
    // Leaving first keeps a user in at most one room.
    removeFromRoom(session);
    m_rooms[roomId].push_back(session.userId);
    session.roomId = roomId;
    m_roomRecipients.erase(roomId);
    try {
        m_store.saveVisit(session.userId, roomId, now());
    } catch (const StoreError& e) {
        // A visit record is a convenience: entering goes on without it.
        if (session.access) {
            noteStoreFailure(session.access->log(), e);
        }
    }
}

std::vector<Visit> ServiceState::visits(std::uint64_t userId)
{
    std::vector<Visit> found;
    for (const StoredVisit& visit : m_store.visits(userId)) {
        found.push_back(Visit{visit.roomId, visit.time});
    }
    return found;
}

void ServiceState::removeFromRoom(Session& session)
{
    if (session.roomId == 0) {
        return;
    }
    // Needs the old room id as its key, as do the steps below, so session.roomId is set to 0 last.
    m_roomRecipients.erase(session.roomId);
    auto& members = m_rooms[session.roomId];
    members.erase(std::remove(members.begin(), members.end(), session.userId), members.end());
    // Only occupied rooms stay in m_rooms. The room's RoomLive is not touched, so its queue and
    // limits outlast the last member.
    if (members.empty()) {
        m_rooms.erase(session.roomId);
    }
    session.roomId = 0;
}

double ServiceState::balance(std::uint64_t userId, std::uint32_t currency) const
{
    const auto user = m_balances.find(userId);
    if (user == m_balances.end()) {
        return 0;
    }
    const auto it = user->second.find(currency);
    return it == user->second.end() ? 0 : it->second;
}

std::map<std::uint32_t, double> ServiceState::balances(std::uint64_t userId) const
{
    const auto user = m_balances.find(userId);
    return user == m_balances.end() ? std::map<std::uint32_t, double>() : user->second;
}

// Fails without any change for a negative amount, which would otherwise add money, and for a
// currency the user has no account in. The whole balance may be spent: with 100 left, 100 succeeds
// and leaves 0, while 101 is refused.
bool ServiceState::spend(std::uint64_t userId, std::uint32_t currency, double amount)
{
    auto& accounts = m_balances[userId];
    const auto it = accounts.find(currency);
    if (amount < 0 || it == accounts.end() || it->second < amount) {
        return false;
    }
    // Stored before the memory copy changes: if saving throws, the balance in memory is still the
    // old one.
    m_store.saveBalance(userId, currency, it->second - amount);
    it->second -= amount;
    return true;
}

// The time is taken once here, so all recipients of one notice see the same stamp.
lumo_mts::DownlinkGroupMessageRequest downlinkGroupMessage(const GroupKey& group,
                                                           std::uint64_t fromUserId,
                                                           const std::string& message,
                                                           std::uint32_t messageType)
{
    lumo_mts::DownlinkGroupMessageRequest downlink;
    downlink.set_from_user_id(fromUserId);
    downlink.mutable_group_id()->set_number(group.number);
    downlink.mutable_group_id()->set_type(static_cast<lumo_im_group::GroupType>(group.type));
    downlink.set_message(message);
    downlink.set_message_pts(ServiceState::now());
    downlink.set_message_type(messageType);
    return downlink;
}

// Unlike live(), a look-up here never creates the state.
const RoomLive* ServiceState::findLive(std::uint64_t roomId) const
{
    const auto found = m_live.find(roomId);
    return found == m_live.end() ? nullptr : &found->second;
}

// Seed and store are read only on the first call for a room; later calls return the same object,
// so changes made through the reference last.
RoomLive& ServiceState::live(std::uint64_t roomId)
{
    const auto found = m_live.find(roomId);
    if (found != m_live.end()) {
        return found->second;
    }
    // The queue starts empty: its rows are users inside the room, and the
    // seed's queue is taken up by its users as they come in.
    RoomLive& room = m_live[roomId];
    room.seededQueue = m_world.micQueue(roomId);
    // Several ranking rows of one user add up: 30 and 20 give a contribution of 50.
    for (const SeedRanking& place : m_world.ranking(roomId)) {
        room.spending[place.userId] += place.sum;
    }
    // Room values are kept as text. A text that does not start with a number reads as 0, which
    // lets everyone write.
    const auto values = m_store.roomValues(roomId);
    const auto limit = values.find("write_limit");
    if (limit != values.end()) {
        room.writeLimit = static_cast<std::uint32_t>(std::strtoul(limit->second.c_str(), nullptr, 10));
    }
    // Any kind other than Voice counts as a typing limit.
    for (const auto& entry : m_store.roomLimits(roomId)) {
        (entry.second == LimitKind::Voice ? room.voiceLimited : room.typingLimited)
            .insert(entry.first);
    }
    return room;
}

// The first entry for the user decides if the managers list names them more than once.
std::uint32_t ServiceState::manageLevel(std::uint64_t roomId, std::uint64_t userId) const
{
    const SeedRoom* room = m_world.room(roomId);
    if (!room) {
        return 0;
    }
    for (const SeedManager& manager : room->managers) {
        if (manager.userId == userId) {
            return manager.level;
        }
    }
    return 0;
}

std::vector<FrameConnection::Pointer> ServiceState::groupRecipients(const GroupKey& group,
                                                                    std::uint64_t except)
{
    // User ids are collected first and turned into connections at the end. The all-rooms number is
    // kept out of the first branch, so it falls through to the registered interests.
    std::vector<std::uint64_t> users;
    if (group.type == kRoomGroupType && group.number != kAllRoomsGroup) {
        // A room's chat and notices are for the users inside it: registering
        // interest alone does not let anyone follow a room from outside.
        users = roomMembers(group.number);
    } else if (group.type == kImGroupType) {
        // An instant-messaging group reaches its members, whatever they
        // registered.
        for (const StoredMember& member : m_store.members(group.number)) {
            users.push_back(member.userId);
        }
    } else {
        for (const auto& entry : m_sessions) {
            if (entry.second.mts && entry.second.interests.count(group)) {
                users.push_back(entry.first);
            }
        }
    }
    // A user id that came up twice must get one push only: {7, 3, 7} becomes {3, 7}. This also
    // means recipients are in order of user id, not of entry.
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    std::vector<FrameConnection::Pointer> recipients;
    recipients.reserve(users.size());
    for (std::uint64_t userId : users) {
        // Members who are offline, or have no message-transfer connection yet, are skipped.
        const Session* target = userId == except ? nullptr : session(userId);
        if (target && target->mts) {
            recipients.push_back(target->mts);
        }
    }
    return recipients;
}

ServiceState::Recipients ServiceState::roomRecipients(std::uint64_t roomId)
{
    // A null pointer means not built yet; a room that reaches nobody still caches an empty list.
    // Dropping the entry does not alter a list a caller already holds, which stays as it was when
    // taken.
    Recipients& cached = m_roomRecipients[roomId];
    if (!cached) {
        cached = std::make_shared<const std::vector<FrameConnection::Pointer>>(
            groupRecipients(GroupKey{roomId, kRoomGroupType}));
    }
    return cached;
}

std::size_t ServiceState::deliverToGroup(const GroupKey& group,
                                         const lumo_mts::DownlinkGroupMessageRequest& message,
                                         std::uint64_t except)
{
    // Each recipient's copy carries its own push number.
    return postToEach(groupRecipients(group, except),
                      encodePushTemplate(kDownlinkGroupMessage, message.SerializeAsString()));
}

// The payload is serialized into the message field of the group message, which deliverToGroup then
// serializes as a whole.
std::size_t ServiceState::notifyRoom(std::uint64_t roomId, std::uint64_t fromUserId,
                                     std::uint32_t messageType,
                                     const google::protobuf::MessageLite& payload,
                                     std::uint64_t except)
{
    const GroupKey group{roomId, kRoomGroupType};
    return deliverToGroup(
        group, downlinkGroupMessage(group, fromUserId, payload.SerializeAsString(), messageType),
        except);
}

std::size_t ServiceState::notifyEveryone(std::uint64_t fromUserId, std::uint32_t messageType,
                                         const google::protobuf::MessageLite& payload)
{
    const GroupKey group{kAllRoomsGroup, kRoomGroupType};
    return deliverToGroup(
        group, downlinkGroupMessage(group, fromUserId, payload.SerializeAsString(), messageType));
}

void ServiceState::notifyUsers(const std::vector<std::uint64_t>& userIds, std::uint64_t number,
                               std::uint64_t fromUserId, std::uint32_t messageType,
                               const google::protobuf::MessageLite& payload,
                               std::uint32_t groupType)
{
    const GroupKey group{number, groupType};
    const lumo_mts::DownlinkGroupMessageRequest message =
        downlinkGroupMessage(group, fromUserId, payload.SerializeAsString(), messageType);
    const std::string pushTemplate =
        encodePushTemplate(kDownlinkGroupMessage, message.SerializeAsString());
    // Goes through the list as given: a user named twice gets two pushes, and one without a
    // connection is passed over silently.
    for (std::uint64_t userId : userIds) {
        pushToMts(userId, stampPush(pushTemplate));
    }
}

bool ServiceState::pushToMts(std::uint64_t userId, const std::string& frame)
{
    Session* target = session(userId);
    if (!target || !target->mts) {
        return false;
    }
    // With a connection present, the result is whatever post reports.
    return target->mts->post(frame);
}

// Fractions of a second are cut off. The stamps follow the system clock, so they can go back when
// it is set back.
std::uint32_t ServiceState::now()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace kora::localservice
