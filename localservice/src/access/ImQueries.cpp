/*
 * Answers the instant-messaging requests of a logged-in user and tells friends when that user's
 * presence changes. A table maps command ids to member functions; the dispatcher looks up the
 * command, insists on a session and turns a store failure into an error status. Handlers parse the
 * body, fill a reply and post it on the connection the request came from. Profiles come from the
 * seed, friends and branches from the store, and presence from the open sessions. No lock is taken
 * here: AccessProtocol already holds the state lock when it calls in.
 */
#include "access/ImQueries.h"

#include "terminal_protocol.pb.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace kora::localservice {
namespace {

// Sent by the service only. It is not in the handler table, so a client that sends it is treated
// as sending an unserved command.
constexpr std::uint16_t kFriendStateNotify = 0x4115;

} // namespace

ImQueries::ImQueries(ServiceState& state)
    : m_state(state)
    , m_history(state.store())
{
    // A handler is reachable only through its entry here. Without one, handle returns false and
    // AccessProtocol logs the command as not served.
    m_handlers = {
        {0x4105, &ImQueries::friendIds},
        {0x4106, &ImQueries::groupList},
        {0x4107, &ImQueries::addFriend},
        {0x4108, &ImQueries::deleteFriend},
        {0x4109, &ImQueries::changeBranch},
        {0x410a, &ImQueries::userInfo},
        {0x410b, &ImQueries::updateRemark},
        {0x410c, &ImQueries::friendBasicInfo},
        {0x410f, &ImQueries::friendVerification},
        {0x4111, &ImQueries::addBranch},
        {0x4112, &ImQueries::deleteBranch},
        {0x4113, &ImQueries::updateBranch},
        {0x4114, &ImQueries::changeOnlineState},
        {0x4117, &ImQueries::updateUserInfo},
        {0x4118, &ImQueries::updateMood},
        {0x4119, &ImQueries::updateNickname},
        {0x411a, &ImQueries::updateAvatar},
        {0x411b, &ImQueries::branchList},
        {0x4121, &ImQueries::joinGroup},
        {0x4122, &ImQueries::quitGroup},
        {0x4123, &ImQueries::groupMembers},
        {0x4124, &ImQueries::kickGroupMember},
        {0x4125, &ImQueries::setGroupManager},
        {0x4126, &ImQueries::createGroup},
        {0x4127, &ImQueries::dropGroup},
        {0x4128, &ImQueries::updateGroupRemark},
        {0x4129, &ImQueries::updateGroupNotice},
        {0x412b, &ImQueries::groupInfo},
        {0x412c, &ImQueries::updateGroupInfo},
        {0x412d, &ImQueries::groupCard},
        {0x412e, &ImQueries::updateGroupCard},
        {0x412f, &ImQueries::updateGroupOption},
        {0x4131, &ImQueries::groupUserInfo},
        {0x4143, &ImQueries::addFriendConfirm},
        {0x4144, &ImQueries::setGroupMsgMode},
        {0x4145, &ImQueries::setGroupTalkMode},
        {0x4146, &ImQueries::setFriendOption},
        {0x4147, &ImQueries::getFriendOption},
        {0x4148, &ImQueries::groupOption},
        {0x4149, &ImQueries::onlineStates},
        {0x414a, &ImQueries::groupManagers},
        {0x414b, &ImQueries::joinGroupVerify},
        {0x414c, &ImQueries::joinGroupConfirm},
    };
}

// Read from the handler table itself, so the list cannot drift from what handle accepts.
std::vector<std::uint16_t> ImQueries::commands() const
{
    std::vector<std::uint16_t> served;
    for (const auto& entry : m_handlers) {
        served.push_back(entry.first);
    }
    return served;
}

// True means that the command is known, even when the request was refused; false means that
// nothing was posted and the caller decides what to do.
bool ImQueries::handle(Session* session, FrameConnection& connection, const Frame& frame)
{
    const auto it = m_handlers.find(frame.header.commandId);
    if (it == m_handlers.end()) {
        return false;
    }
    // Checked after the table, so an unknown command is reported as unserved whether or not the
    // peer is logged in.
    if (!session) {
        connection.post(encodeAnswer(frame, kNotLoggedIn));
        return true;
    }
    // A StoreError that a handler lets through ends here as a status, so that it does not travel
    // on into the connection's frame handling.
    try {
        (this->*(it->second))(*session, connection, frame);
    } catch (const StoreError& e) {
        // Nothing was acknowledged: the change did not happen.
        noteStoreFailure(connection.log(), e);
        connection.post(encodeAnswer(frame, kStoreFailed));
    }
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
    // Constant: it does not change when the friend list does.
    reply.set_version_id(1);
    // A user may read only their own list. The refusal still carries the reply, with the requested
    // user id but no friends.
    if (request.user_id() != session.userId) {
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    // A user without friends gets kStatusOk and an empty list, not an error.
    for (const StoredFriend& entry : m_state.store().friends(session.userId)) {
        reply.add_friend_id(entry.friendId);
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
            // Unknown ids are left out without an error, so entries must be matched by user id and
            // not by position: asked for 5, 9 and 7 with 9 unknown, the reply holds 5 and 7.
            continue;
        }
        TerminalProtocol::FriendBasicInfo* info = reply.add_friend_info();
        info->set_user_id(user->id);
        info->set_nick_name(user->nickName);
        // The seed keeps the avatar id as text, but this message wants a number: "12" becomes 12,
        // and text that does not start with a number becomes 0. The login reply sends the text
        // itself.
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
    // user_id is the asker and friend_id the user asked about. When that user is unknown the
    // status is kNotFound, even if the asker's id is wrong as well; kForbidden is left for a known
    // user asked about under another's id. Either refusal carries just the two ids.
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

// The session goes unused: the request names only the users asked about, so there is no asker's id
// to compare.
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
            // An id the seed does not know gets no entry, while a known user without a session
            // gets one that says offline.
            continue;
        }
        const Session* other = m_state.session(id);
        TerminalProtocol::UserOnlineStateInfo* info = reply.add_user_info();
        info->set_user_id(id);
        // Without a session the entry has kOffline, an empty address, port 0 and terminal type 0.
        // With one, the address is this service's own transfer server, the same for each user.
        info->set_online_state(other ? other->onlineState : kOffline);
        info->set_mts_ip(other ? m_state.endpoints().host : std::string());
        info->set_mts_port(other ? m_state.endpoints().mtsPort : 0);
        info->set_has_camera(false);
        info->set_terminal_type(other ? other->terminalType : 0);
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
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
    // Read once before the loop, so that sorting friends into branches needs no further store call
    // per branch.
    const std::vector<StoredFriend> friends = m_state.store().friends(session.userId);
    for (const StoredBranch& stored : m_state.store().branches(session.userId)) {
        TerminalProtocol::BranchListItem* branch = reply.add_list_item();
        branch->set_branch_id(stored.id);
        branch->set_branch_name(stored.name);
        branch->set_branch_sort(stored.sort);
        for (const StoredFriend& entry : friends) {
            // With branches 1 and 2 and friends in 1, 2 and 1, the first branch gets two users and
            // the second one. A branch without friends is still sent, empty. A friend whose branch
            // id matches no branch is missing here, though friendIds still lists it.
            if (entry.branchId == stored.id) {
                TerminalProtocol::UserIdRemarkItem* item = branch->add_users();
                item->set_user_id(entry.friendId);
                item->set_user_remark(entry.remark);
            }
        }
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
    // The session has to change before announcePresence runs, because the notice takes its state
    // and terminal type from there.
    session.onlineState = request.online_state();
    session.terminalType = request.terminal_type();
    connection.post(encodeAnswer(frame, kStatusOk));
    // True says that the user has a session, whatever state was chosen; the chosen state itself
    // goes out in the notice.
    announcePresence(session.userId, true);
}

// Called with true once a session is open and with false once it is closed. It changes no state,
// only posts a push to the friends who are logged in.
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
    // The session's state is used only when the user is online and has a session. After endSession
    // there is none, so friends get kOffline, terminal type 0, an empty address and port 0.
    notice.set_online_state(online && own ? own->onlineState : kOffline);
    notice.set_mts_ip(online ? m_state.endpoints().host : std::string());
    notice.set_mts_port(online ? m_state.endpoints().mtsPort : 0);
    // Encoded once, since each friend receives the same bytes.
    const std::string frame = encodePush(kFriendStateNotify, notice);
    for (const StoredFriend& entry : m_state.store().friends(userId)) {
        const Session* target = m_state.session(entry.friendId);
        // Friends without a session are passed over and nothing is kept for them; after logging in
        // they can ask through onlineStates.
        if (target && target->access) {
            target->access->post(frame);
        }
    }
}

} // namespace kora::localservice
