#include "state/ServiceState.h"

#include "MessageTransferServer.pb.h"
#include "net/FrameCodec.h"

#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kora::localservice {
namespace {

constexpr std::uint16_t kDownlinkGroupMessage = 0x4224;

} // namespace

ServiceState::ServiceState(const SeedStore& seed)
    : m_seed(seed)
    , m_random(std::random_device{}())
{
    for (const SeedUser& user : seed.users()) {
        m_balances[user.id] = user.balances;
    }
}

Session* ServiceState::session(std::uint64_t userId)
{
    const auto it = m_sessions.find(userId);
    return it == m_sessions.end() ? nullptr : &it->second;
}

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
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx",
                  static_cast<unsigned long long>(m_random()),
                  static_cast<unsigned long long>(m_random()));
    return text;
}

Session& ServiceState::openSession(std::uint64_t userId, const FrameConnection::Pointer& access)
{
    closeSession(userId);
    Session& session = m_sessions[userId];
    session.userId = userId;
    session.access = access;
    session.token = newToken();
    m_accessOwner[access->id()] = userId;
    return session;
}

void ServiceState::closeSession(std::uint64_t userId)
{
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
    unbindMts(session);
    session.mts = mts;
    m_mtsOwner[mts->id()] = session.userId;
}

void ServiceState::unbindMts(Session& session)
{
    if (session.mts) {
        m_mtsOwner.erase(session.mts->id());
        session.mts.reset();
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

const std::vector<std::uint64_t>& ServiceState::roomMembers(std::uint64_t roomId) const
{
    static const std::vector<std::uint64_t> kEmpty;
    const auto it = m_rooms.find(roomId);
    return it == m_rooms.end() ? kEmpty : it->second;
}

void ServiceState::addToRoom(Session& session, std::uint64_t roomId)
{
    if (session.roomId == roomId) {
        return;
    }
    removeFromRoom(session);
    m_rooms[roomId].push_back(session.userId);
    session.roomId = roomId;
    auto& visited = m_visits[session.userId];
    visited.erase(std::remove_if(visited.begin(), visited.end(),
                                 [roomId](const Visit& visit) { return visit.roomId == roomId; }),
                  visited.end());
    visited.insert(visited.begin(), Visit{roomId, now()});
}

const std::vector<Visit>& ServiceState::visits(std::uint64_t userId) const
{
    static const std::vector<Visit> kNone;
    const auto it = m_visits.find(userId);
    return it == m_visits.end() ? kNone : it->second;
}

void ServiceState::removeFromRoom(Session& session)
{
    if (session.roomId == 0) {
        return;
    }
    auto& members = m_rooms[session.roomId];
    members.erase(std::remove(members.begin(), members.end(), session.userId), members.end());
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

bool ServiceState::spend(std::uint64_t userId, std::uint32_t currency, double amount)
{
    auto& accounts = m_balances[userId];
    const auto it = accounts.find(currency);
    if (amount < 0 || it == accounts.end() || it->second < amount) {
        return false;
    }
    it->second -= amount;
    return true;
}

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

std::size_t ServiceState::deliverToGroup(const GroupKey& group,
                                         const lumo_mts::DownlinkGroupMessageRequest& message,
                                         std::uint64_t except)
{
    std::set<std::uint64_t> recipients;
    for (const auto& entry : m_sessions) {
        if (entry.second.mts && entry.second.interests.count(group)) {
            recipients.insert(entry.first);
        }
    }
    if (group.type == kRoomGroupType) {
        for (std::uint64_t member : roomMembers(group.number)) {
            recipients.insert(member);
        }
    }
    recipients.erase(except);
    std::size_t reached = 0;
    for (std::uint64_t userId : recipients) {
        // Each recipient's copy carries its own push number.
        if (pushToMts(userId, encodePush(kDownlinkGroupMessage, message))) {
            ++reached;
        }
    }
    return reached;
}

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

bool ServiceState::pushToMts(std::uint64_t userId, const std::string& frame)
{
    Session* target = session(userId);
    if (!target || !target->mts) {
        return false;
    }
    return target->mts->post(frame);
}

std::uint32_t ServiceState::now()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace kora::localservice
