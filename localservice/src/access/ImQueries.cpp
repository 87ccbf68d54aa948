#include "access/ImQueries.h"

#include "terminal_protocol.pb.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace kora::localservice {
namespace {

constexpr std::uint16_t kBadRequest = 400;
constexpr std::uint16_t kNotLoggedIn = 401;
constexpr std::uint16_t kForbidden = 403;
constexpr std::uint16_t kNotFound = 404;
constexpr std::uint16_t kFriendStateNotify = 0x4115;
// The one branch every friend of the seed is filed under.
constexpr std::uint64_t kDefaultBranchId = 1;
const char* const kDefaultBranchName = "我的好友";

} // namespace

ImQueries::ImQueries(ServiceState& state)
    : m_state(state)
{
    m_handlers = {
        {0x4105, &ImQueries::friendIds},
        {0x410c, &ImQueries::friendBasicInfo},
        {0x410a, &ImQueries::userInfo},
        {0x4149, &ImQueries::onlineStates},
        {0x4106, &ImQueries::groupList},
        {0x411b, &ImQueries::branchList},
        {0x4114, &ImQueries::changeOnlineState},
    };
}

bool ImQueries::handle(Session* session, FrameConnection& connection, const Frame& frame)
{
    const auto it = m_handlers.find(frame.header.commandId);
    if (it == m_handlers.end()) {
        return false;
    }
    if (!session) {
        connection.post(encodeAnswer(frame, kNotLoggedIn));
        return true;
    }
    (this->*(it->second))(*session, connection, frame);
    return true;
}

void ImQueries::friendIds(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetFriendListRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    TerminalProtocol::GetFriendListResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_version_id(1);
    if (request.user_id() != session.userId) {
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    for (std::uint64_t id : m_state.seed().user(session.userId)->friends) {
        reply.add_friend_id(id);
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::friendBasicInfo(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetFriendBasicInfoRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    TerminalProtocol::GetFriendBasicInfoResponse reply;
    reply.set_user_id(request.user_id());
    if (request.user_id() != session.userId) {
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    for (std::uint64_t id : request.friend_id()) {
        const SeedUser* user = m_state.seed().user(id);
        if (!user) {
            continue;
        }
        TerminalProtocol::FriendBasicInfo* info = reply.add_friend_info();
        info->set_user_id(user->id);
        info->set_nick_name(user->nickName);
        info->set_avatar_id(static_cast<std::uint32_t>(std::strtoul(user->avatarId.c_str(), nullptr, 10)));
        info->set_avatar(user->avatar);
        info->set_sign(user->sign);
        info->set_level(user->level);
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::userInfo(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetUserInfoRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    TerminalProtocol::GetUserInfoResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_friend_id(request.friend_id());
    const SeedUser* user = m_state.seed().user(request.friend_id());
    if (request.user_id() != session.userId || !user) {
        connection.post(encodeAnswer(frame, user ? kForbidden : kNotFound, reply));
        return;
    }
    reply.set_lumo_number(user->lumoid);
    reply.set_user_name(user->login);
    reply.set_nick_name(user->nickName);
    reply.set_sex(user->sex);
    reply.set_birthday(user->birthday);
    reply.set_email(user->email);
    reply.set_user_grade(user->level);
    reply.set_sign(user->sign);
    reply.set_city(user->city);
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::onlineStates(Session&, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetUserOnlineStateRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    TerminalProtocol::GetUserOnlineStateResponse reply;
    for (std::uint64_t id : request.user_id()) {
        if (!m_state.seed().user(id)) {
            continue;
        }
        const Session* other = m_state.session(id);
        TerminalProtocol::UserOnlineStateInfo* info = reply.add_user_info();
        info->set_user_id(id);
        info->set_online_state(other ? other->onlineState : kOffline);
        info->set_mts_ip(other ? m_state.endpoints().host : std::string());
        info->set_mts_port(other ? m_state.endpoints().mtsPort : 0);
        info->set_has_camera(false);
        info->set_terminal_type(other ? other->terminalType : 0);
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::groupList(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetGroupListRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    TerminalProtocol::GetGroupListResponse reply;
    reply.set_user_id(request.user_id());
    // The seed has no instant-messaging groups: the list is empty.
    connection.post(encodeAnswer(frame, request.user_id() == session.userId ? kStatusOk : kForbidden,
                                 reply));
}

void ImQueries::branchList(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetBranchListRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    TerminalProtocol::GetBranchListResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_version_id(1);
    if (request.user_id() != session.userId) {
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    TerminalProtocol::BranchListItem* branch = reply.add_list_item();
    branch->set_branch_id(kDefaultBranchId);
    branch->set_branch_name(kDefaultBranchName);
    branch->set_branch_sort(0);
    for (std::uint64_t id : m_state.seed().user(session.userId)->friends) {
        TerminalProtocol::UserIdRemarkItem* item = branch->add_users();
        item->set_user_id(id);
        item->set_user_remark(std::string());
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::changeOnlineState(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::ChangeOnlineStateRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    if (request.user_id() != session.userId) {
        connection.post(encodeAnswer(frame, kForbidden));
        return;
    }
    session.onlineState = request.online_state();
    session.terminalType = request.terminal_type();
    connection.post(encodeAnswer(frame, kStatusOk));
    announcePresence(session.userId, true);
}

void ImQueries::announcePresence(std::uint64_t userId, bool online)
{
    const SeedUser* user = m_state.seed().user(userId);
    const Session* own = m_state.session(userId);
    if (!user) {
        return;
    }
    TerminalProtocol::FriendOnlineStateNotify notice;
    notice.set_user_id(userId);
    notice.set_terminal_type(own ? own->terminalType : 0);
    notice.set_online_state(online && own ? own->onlineState : kOffline);
    notice.set_mts_ip(online ? m_state.endpoints().host : std::string());
    notice.set_mts_port(online ? m_state.endpoints().mtsPort : 0);
    const std::string frame = encodePush(kFriendStateNotify, notice);
    for (const SeedUser& other : m_state.seed().users()) {
        const bool isFriend =
            std::find(other.friends.begin(), other.friends.end(), userId) != other.friends.end();
        const Session* target = isFriend ? m_state.session(other.id) : nullptr;
        if (target && target->access) {
            target->access->post(frame);
        }
    }
}

} // namespace kora::localservice
