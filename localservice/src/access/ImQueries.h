#pragma once

// The instant-messaging requests of the access connection: friends, their
// profiles and online states, branches and remarks, the add-friend exchange,
// the own profile, and groups with their members, cards and settings. What
// changes is stored before it is answered; the users concerned are told by
// pushes on their access connections (or, when they are offline, by stored
// notices that their history query replays) and by group notices.

#include "net/FrameConnection.h"
#include "state/MessageHistory.h"
#include "state/ServiceState.h"
#include "store/ServiceStore.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace google::protobuf {
class MessageLite;
}

namespace kora::localservice {

class ImQueries
{
public:
    explicit ImQueries(ServiceState& state);

    // Called with the state lock held; false for a command it does not serve.
    bool handle(Session* session, FrameConnection& connection, const Frame& frame);

    // Tells the online friends of `userId` its state (0x4115 on their access
    // connections). `online` false announces it gone.
    void announcePresence(std::uint64_t userId, bool online);

    // Every command this class answers.
    std::vector<std::uint16_t> commands() const;

    // Online states as this service uses them.
    static constexpr std::uint32_t kOffline = 0;
    static constexpr std::uint32_t kOnline = 1;

    static constexpr std::uint16_t kBadRequest = 400;
    static constexpr std::uint16_t kNotLoggedIn = 401;
    static constexpr std::uint16_t kForbidden = 403;
    static constexpr std::uint16_t kNotFound = 404;
    static constexpr std::uint16_t kConflict = 409;
    static constexpr std::uint16_t kTooMany = 429;
    static constexpr std::uint16_t kStoreFailed = 500;

private:
    using Handler = void (ImQueries::*)(Session&, FrameConnection&, const Frame&);

    // Friends and users (ImQueries.cpp).
    void friendIds(Session&, FrameConnection&, const Frame&);
    void friendBasicInfo(Session&, FrameConnection&, const Frame&);
    void userInfo(Session&, FrameConnection&, const Frame&);
    void onlineStates(Session&, FrameConnection&, const Frame&);
    void branchList(Session&, FrameConnection&, const Frame&);
    void changeOnlineState(Session&, FrameConnection&, const Frame&);

    // Changes of friends, branches and the own profile (ImQueries_Friends.cpp).
    void addFriend(Session&, FrameConnection&, const Frame&);
    void friendVerification(Session&, FrameConnection&, const Frame&);
    void addFriendConfirm(Session&, FrameConnection&, const Frame&);
    void deleteFriend(Session&, FrameConnection&, const Frame&);
    void changeBranch(Session&, FrameConnection&, const Frame&);
    void updateRemark(Session&, FrameConnection&, const Frame&);
    void setFriendOption(Session&, FrameConnection&, const Frame&);
    void getFriendOption(Session&, FrameConnection&, const Frame&);
    void addBranch(Session&, FrameConnection&, const Frame&);
    void deleteBranch(Session&, FrameConnection&, const Frame&);
    void updateBranch(Session&, FrameConnection&, const Frame&);
    void updateUserInfo(Session&, FrameConnection&, const Frame&);
    void updateMood(Session&, FrameConnection&, const Frame&);
    void updateNickname(Session&, FrameConnection&, const Frame&);
    void updateAvatar(Session&, FrameConnection&, const Frame&);

    // Groups (ImQueries_Groups.cpp).
    void groupList(Session&, FrameConnection&, const Frame&);
    void createGroup(Session&, FrameConnection&, const Frame&);
    void joinGroup(Session&, FrameConnection&, const Frame&);
    void joinGroupVerify(Session&, FrameConnection&, const Frame&);
    void joinGroupConfirm(Session&, FrameConnection&, const Frame&);
    void quitGroup(Session&, FrameConnection&, const Frame&);
    void groupMembers(Session&, FrameConnection&, const Frame&);
    void groupUserInfo(Session&, FrameConnection&, const Frame&);
    void kickGroupMember(Session&, FrameConnection&, const Frame&);
    void setGroupManager(Session&, FrameConnection&, const Frame&);
    void dropGroup(Session&, FrameConnection&, const Frame&);
    void updateGroupRemark(Session&, FrameConnection&, const Frame&);
    void updateGroupInfo(Session&, FrameConnection&, const Frame&);
    void updateGroupOption(Session&, FrameConnection&, const Frame&);
    void groupInfo(Session&, FrameConnection&, const Frame&);
    void updateGroupNotice(Session&, FrameConnection&, const Frame&);
    void groupCard(Session&, FrameConnection&, const Frame&);
    void updateGroupCard(Session&, FrameConnection&, const Frame&);
    void setGroupMsgMode(Session&, FrameConnection&, const Frame&);
    void setGroupTalkMode(Session&, FrameConnection&, const Frame&);
    void groupOption(Session&, FrameConnection&, const Frame&);
    void groupManagers(Session&, FrameConnection&, const Frame&);

    // Parses the request; a body that does not parse is answered 400.
    template <typename Message>
    static bool readRequest(FrameConnection& connection, const Frame& frame, Message& message)
    {
        if (parseBody(frame, message)) {
            return true;
        }
        connection.post(encodeAnswer(frame, kBadRequest));
        return false;
    }
    static void answerStatus(FrameConnection& connection, const Frame& frame, std::uint16_t status)
    {
        connection.post(encodeAnswer(frame, status));
    }

    // A push to the user's access connection; when the user is offline and
    // the push has a stored form (`storedType` not 0), it waits in the
    // user's history as a notice from `fromUserId`.
    void pushOrKeep(std::uint64_t userId, std::uint16_t command, std::uint32_t storedType,
                    std::uint64_t fromUserId, const google::protobuf::MessageLite& body);
    // A group notice (types 1001 to 1009) to the group's members and to
    // `alsoTo` (a user leaving the group), sent by `subjectId`.
    void notifyGroup(std::uint64_t groupId, std::uint64_t subjectId, std::uint32_t type,
                     const google::protobuf::MessageLite& body, std::uint64_t alsoTo = 0);
    // The member's role in the group, or -1 when not a member.
    int roleIn(std::uint64_t groupId, std::uint64_t userId);
    // The group a change request names, when the session's user, asking in
    // its own name (`askerId`), is one of its managers; otherwise the
    // request is answered (404 no such group, 403 not allowed) and nothing
    // is returned.
    std::optional<StoredGroup> managedGroup(const Session& session, FrameConnection& connection,
                                            const Frame& frame, std::uint64_t groupId,
                                            std::uint64_t askerId);

    ServiceState& m_state;
    MessageHistory m_history;
    std::map<std::uint16_t, Handler> m_handlers;
};

} // namespace kora::localservice
