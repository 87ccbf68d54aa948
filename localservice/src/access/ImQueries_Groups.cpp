// Instant-messaging groups: creating and dropping them, joining (at once, or
// with a verification that the group's managers confirm), quitting, members,
// managers, cards, settings and notices. Every change is told to the members
// as a group notice (types 1001 to 1009) inside a downlink group message.

#include "access/ImQueries.h"
#include "access/ImReplies.h"
#include "util/Utf8Text.h"

#include "MessageTransferServer.pb.h"
#include "terminal_protocol.pb.h"
#include "user_management_service.pb.h"

#include <algorithm>

namespace kora::localservice {
namespace {

using im::addResult;
using im::kMaxNameBytes;
using im::kMaxTextBytes;

// Used directly for receivers whom the group's current membership no longer covers: the leaving
// user in notifyGroup and the former members in dropGroup. Current members are served through
// deliverToGroup.
constexpr std::uint16_t kDownlinkGroupMessage = 0x4224;
// Carries an application to the owner and the managers of the group.
constexpr std::uint16_t kJoinVerifyPush = 0x414b;
// Carries the decision back to the applicant, whether it was accepted or refused.
constexpr std::uint16_t kJoinAuditPush = 0x414d;
// The two stored types serve receivers who are not connected: this one keeps an application for
// those who decide, the next one keeps the decision for the applicant.
constexpr std::uint32_t kStoredJoinVerify = 5002;
constexpr std::uint32_t kStoredJoinAudit = 5004;

namespace Notice {
// The type tells the receiver which umsProtocol message the notice's bytes hold, so a type and its
// body have to be changed together. Type 1003, for example, goes with
// NotifyKickoutGroupUserRequest.
constexpr std::uint32_t Join = 1001;
constexpr std::uint32_t Exit = 1002;
constexpr std::uint32_t Kickout = 1003;
constexpr std::uint32_t SetManager = 1004;
constexpr std::uint32_t Drop = 1005;
constexpr std::uint32_t Remark = 1006;
constexpr std::uint32_t Info = 1007;
constexpr std::uint32_t Option = 1008;
constexpr std::uint32_t GroupNotice = 1009;
} // namespace Notice

// Member roles.
constexpr int kNotMember = -1;
// The order of the role values carries the rights. A test for at least kManager admits 1 and 2,
// and the -1 of a user outside the group fails it as well.
constexpr std::uint32_t kMember = 0;
constexpr std::uint32_t kManager = 1;
// The owner is also recorded in the group itself as ownerId. createGroup and dropGroup go by that
// field, while quitGroup, kickGroupMember and setGroupManager go by the role.
constexpr std::uint32_t kOwner = 2;

// How a group is joined.
constexpr std::uint32_t kJoinAtOnce = 0;
constexpr std::uint32_t kJoinConfirmed = 1;
// The highest verify type that createGroup and updateGroupOption accept. joinGroup also reports it
// when the request fails before a group's own type can be used.
constexpr std::uint32_t kNobodyJoins = 2;

// Limits the groups a user owns, not those it has joined.
constexpr std::size_t kMaxOwnedGroups = 20;
// Checked with >= both when a user joins at once and when a manager accepts an applicant: 499
// members leave one place, 500 give 429.
constexpr std::size_t kMaxMembers = 500;

} // namespace

// Turns a missing membership into -1, so that one comparison answers both whether the user belongs
// to the group and how high it ranks. Callers cast the role constants to int for this: compared
// with an unsigned value, -1 would become a very large number and pass as a high rank.
int ImQueries::roleIn(std::uint64_t groupId, std::uint64_t userId)
{
    const std::optional<StoredMember> member = m_state.store().member(groupId, userId);
    return member ? static_cast<int>(member->role) : kNotMember;
}

// The common gate of the handlers that change a group's own data. When it returns nothing the
// answer has already been posted, so the caller must simply return; a second post would answer the
// same request twice. The group it returns is a copy, and changes to it count only after
// saveGroup.
std::optional<StoredGroup> ImQueries::managedGroup(const Session& session,
                                                   FrameConnection& connection, const Frame& frame,
                                                   std::uint64_t groupId, std::uint64_t askerId)
{
    std::optional<StoredGroup> group = m_state.store().group(groupId);
    if (!group) {
        answerStatus(connection, frame, kNotFound);
        return std::nullopt;
    }
    // A manager who sends another user's id is refused like an ordinary member. The role is read
    // for the session's user, so the id in the request cannot lend rights.
    if (askerId != session.userId || roleIn(groupId, session.userId) < static_cast<int>(kManager)) {
        answerStatus(connection, frame, kForbidden);
        return std::nullopt;
    }
    return group;
}

// Builds one downlink message and has it delivered to the group, then to `alsoTo` if needed. The
// handlers call this after changing the store, so the new membership counts: a user who has just
// joined is among the receivers, one who has just left is not.
void ImQueries::notifyGroup(std::uint64_t groupId, std::uint64_t subjectId, std::uint32_t type,
                            const google::protobuf::MessageLite& body, std::uint64_t alsoTo)
{
    const GroupKey group{groupId, kImGroupType};
    const lumo_mts::DownlinkGroupMessageRequest notice =
        downlinkGroupMessage(group, subjectId, body.SerializeAsString(), type);
    m_state.deliverToGroup(group, notice);
    // The membership test keeps a user who is still in the group from getting the notice twice.
    // After user 7 quits, member() finds nothing and 7 gets a push of its own; 0 means there is no
    // extra receiver.
    if (alsoTo != 0 && !m_state.store().member(groupId, alsoTo)) {
        m_state.pushToMts(alsoTo, encodePush(kDownlinkGroupMessage, notice));
    }
}

void ImQueries::groupList(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetGroupListRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::GetGroupListResponse reply;
    reply.set_user_id(request.user_id());
    if (request.user_id() != session.userId) {
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    for (const StoredGroup& group : m_state.store().groupsOf(session.userId)) {
        TerminalProtocol::GroupListItem* item = reply.add_group_item();
        item->set_group_id(group.id);
        item->set_group_name(group.name);
        // This remark belongs to the group, so its members see the same text; remarks about single
        // members are kept with the membership.
        item->set_remark(group.remark);
        item->set_avatar_id(group.avatarId);
        item->set_avatar(group.avatar);
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::createGroup(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::CreateGroupRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::CreateGroupResponse reply;
    reply.set_user_id(request.user_id());
    // The status goes into both the frame and the result inside the body, so a client that reads
    // either one sees the refusal.
    auto refuseWith = [&](std::uint16_t status, const char* why) {
        addResult(reply.mutable_result(), status, why);
        connection.post(encodeAnswer(frame, status, reply));
    };
    if (request.user_id() != session.userId) {
        refuseWith(kForbidden, "not in your name");
        return;
    }
    if (!isAcceptableText(request.group_name(), kMaxNameBytes, false)
        || !isAcceptableText(request.group_intro(), kMaxTextBytes)
        || !isAcceptableText(request.group_icon(), kMaxTextBytes)
        || request.verify_type() > kNobodyJoins) {
        refuseWith(kBadRequest, "bad group");
        return;
    }
    // groupsOf also yields groups that the user merely belongs to, so the owned ones are counted
    // by ownerId. A user in 30 groups who owns 19 of them may still create one.
    std::size_t owned = 0;
    for (const StoredGroup& group : m_state.store().groupsOf(session.userId)) {
        owned += group.ownerId == session.userId ? 1 : 0;
    }
    if (owned >= kMaxOwnedGroups) {
        refuseWith(kTooMany, "too many groups");
        return;
    }
    StoredGroup group;
    group.name = request.group_name();
    group.type = request.group_type();
    group.intro = request.group_intro();
    group.avatar = request.group_icon();
    group.avatarId = request.avatar_id();
    group.subType = request.sub_type();
    group.ownerId = session.userId;
    group.verifyType = request.verify_type();
    // The id in the answer is read from `group` after this call, so the call has to come first.
    m_state.store().createGroup(group);
    addResult(reply.mutable_result(), 0, "ok");
    reply.set_group_id(group.id);
    // The group number is not a value of its own: it is the group's id, narrowed to 32 bits for
    // this field.
    reply.set_group_number(static_cast<std::uint32_t>(group.id));
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

// Makes the user a member directly when the group's verify type is 0. With type 1 the answer is a
// success that carries the type but changes nothing, and the client has to go on with
// joinGroupVerify.
void ImQueries::joinGroup(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::JoinGroupRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::JoinGroupResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_group_id(request.group_id());
    const std::optional<StoredGroup> group = m_state.store().group(request.group_id());
    if (request.user_id() != session.userId || !group) {
        // Without a known group there is no type to report, so the reply says that nobody may
        // join.
        reply.set_verify_type(kNobodyJoins);
        connection.post(encodeAnswer(frame, group ? kForbidden : kNotFound, reply));
        return;
    }
    reply.set_verify_type(group->verifyType);
    // Membership is tested before the verify type, so a member of a closed group is told 409
    // instead of 403.
    if (roleIn(group->id, session.userId) != kNotMember) {
        connection.post(encodeAnswer(frame, kConflict, reply));
        return;
    }
    if (group->verifyType != kJoinAtOnce) {
        // A verification follows (0x414b), or nobody may join.
        connection.post(encodeAnswer(
            frame, group->verifyType == kNobodyJoins ? kForbidden : kStatusOk, reply));
        return;
    }
    if (m_state.store().members(group->id).size() >= kMaxMembers) {
        connection.post(encodeAnswer(frame, kTooMany, reply));
        return;
    }
    // Only the two ids are set; role, modes and card keep the defaults of StoredMember.
    StoredMember member;
    member.groupId = group->id;
    member.userId = session.userId;
    m_state.store().saveMember(member);
    connection.post(encodeAnswer(frame, kStatusOk, reply));
    // The body is empty because the enclosing message already names the joining user as its
    // subject.
    notifyGroup(group->id, session.userId, Notice::Join, umsProtocol::NotifyJoinGroupRequest());
}

// Leaves a pending mark for the user and the group, then sends the application to those who may
// decide. joinGroupConfirm works only while that mark exists.
void ImQueries::joinGroupVerify(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::JoinGroupVerifyRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::JoinGroupVerifyResponse reply;
    auto finish = [&](std::uint16_t status, const char* why) {
        // Inside the body success is code 0, not the frame's status, so kStatusOk is translated; a
        // refusal shows the same number in both places.
        addResult(reply.mutable_result(), status == kStatusOk ? 0 : status, why);
        connection.post(encodeAnswer(frame, status, reply));
    };
    const std::optional<StoredGroup> group = m_state.store().group(request.group_id());
    if (request.user_id() != session.userId || !group) {
        finish(group ? kForbidden : kNotFound, "not allowed");
        return;
    }
    if (roleIn(group->id, session.userId) != kNotMember) {
        finish(kConflict, "already a member");
        return;
    }
    // The closed group takes precedence over bad text, so it gives 403 even when the message is
    // unacceptable too. A group with verify type 0 passes here, and the application then waits for
    // a decision.
    if (group->verifyType == kNobodyJoins || !isAcceptableText(request.verify_msg(), kMaxTextBytes)) {
        finish(group->verifyType == kNobodyJoins ? kForbidden : kBadRequest, "refused");
        return;
    }
    // The applicant comes first and the group second; joinGroupConfirm must look it up in the same
    // order.
    m_state.store().setPending(ServiceStore::kJoinRequest, session.userId, group->id, true);
    finish(kStatusOk, "ok");
    // The owner and the managers decide.
    for (const StoredMember& member : m_state.store().members(group->id)) {
        if (member.role >= kManager) {
            TerminalProtocol::JoinGroupVerifyRequest told = request;
            // Each receiver gets a copy with its own id filled in, while `request` stays as the
            // applicant sent it.
            told.set_group_manager_id(member.userId);
            pushOrKeep(member.userId, kJoinVerifyPush, kStoredJoinVerify, session.userId, told);
        }
    }
}

// Decides a pending application in the name of the group. The applicant hears the result in either
// case; the members hear of it only when someone has joined.
void ImQueries::joinGroupConfirm(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::JoinGroupConfirmRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    // `user_id` decides for the group; `group_user_id` asked to join.
    const std::uint64_t applicant = request.group_user_id();
    const std::uint64_t groupId = request.group_id();
    // A group that does not exist gives role -1, so it ends here with 403 instead of 404.
    if (request.user_id() != session.userId || roleIn(groupId, session.userId) < static_cast<int>(kManager)) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!isAcceptableText(request.result().msg(), kMaxTextBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    ServiceStore& store = m_state.store();
    // The first decision settles the application. If two managers were asked and one has answered,
    // the mark is gone and the other gets 404.
    if (!store.pending(ServiceStore::kJoinRequest, applicant, groupId)) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    const bool accepted = request.result().code() == 0;
    // The limit is tested before the mark is cleared, so an application to a full group stays
    // pending and can be accepted once a place is free. A refusal needs no place and passes even
    // at 500 members.
    if (accepted && store.members(groupId).size() >= kMaxMembers) {
        answerStatus(connection, frame, kTooMany);
        return;
    }
    {
        // Clearing the mark and saving the member are committed together, so an accepted
        // application is not lost halfway. The transaction ends with this block, before anybody is
        // told.
        Transaction transaction(store.database());
        store.setPending(ServiceStore::kJoinRequest, applicant, groupId, false);
        if (accepted) {
            StoredMember member;
            member.groupId = groupId;
            member.userId = applicant;
            store.saveMember(member);
        }
        transaction.commit();
    }
    answerStatus(connection, frame, kStatusOk);
    TerminalProtocol::JoinGroupNotify audit;
    // The manager's code and text are passed on as they came, so a refused applicant can read the
    // reason.
    addResult(audit.mutable_result(), request.result().code(), request.result().msg());
    audit.set_user_id(applicant);
    audit.set_group_id(groupId);
    audit.set_group_manager_id(session.userId);
    pushOrKeep(applicant, kJoinAuditPush, kStoredJoinAudit, session.userId, audit);
    if (accepted) {
        // The subject is the applicant, not the manager who decided, so the members see who
        // joined.
        notifyGroup(groupId, applicant, Notice::Join, umsProtocol::NotifyJoinGroupRequest());
    }
}

void ImQueries::quitGroup(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::ExitGroupRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::ExitGroupResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_group_id(request.group_id());
    auto finish = [&](std::uint16_t status, const char* why) {
        addResult(reply.mutable_result(), status == kStatusOk ? 0 : status, why);
        connection.post(encodeAnswer(frame, status, reply));
    };
    // A group that does not exist also gives kNotMember, so both cases are answered 404 below. The
    // role is that of the session's user, whatever id the request names.
    const int role = roleIn(request.group_id(), session.userId);
    if (request.user_id() != session.userId || role == kNotMember) {
        finish(role == kNotMember ? kNotFound : kForbidden, "not a member");
        return;
    }
    if (role == static_cast<int>(kOwner)) {
        // The owner drops the group instead.
        finish(kForbidden, "the owner cannot quit");
        return;
    }
    m_state.store().removeMember(request.group_id(), session.userId);
    finish(kStatusOk, "ok");
    // The user is no longer a member at this point, so it is passed as `alsoTo` as well; otherwise
    // its own client would not hear the exit notice.
    notifyGroup(request.group_id(), session.userId, Notice::Exit,
                umsProtocol::NotifyExitGroupRequest(), session.userId);
}

void ImQueries::groupMembers(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetGroupUserListRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::GetGroupUserListResponse reply;
    // An outsider and a request for an unknown group get the same 403, with an empty list.
    if (request.user_id() != session.userId || roleIn(request.group_id(), session.userId) == kNotMember) {
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    // Only ids are returned; names, roles and online states come from groupUserInfo.
    for (const StoredMember& member : m_state.store().members(request.group_id())) {
        reply.add_user_id(member.userId);
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::groupUserInfo(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetGroupUserInfoRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::GetGroupUserInfoResponse reply;
    reply.set_group_id(request.group_id());
    // In this request user_id is the list of users asked about, so it names no asker to compare.
    // The right to read comes from the membership of the session's user alone.
    if (roleIn(request.group_id(), session.userId) == kNotMember) {
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    for (std::uint64_t userId : request.user_id()) {
        const std::optional<StoredMember> member = m_state.store().member(request.group_id(), userId);
        const SeedUser* user = m_state.seed().user(userId);
        // Ids outside the group or without a profile are skipped without an error. Asking for
        // three users, one of them a stranger, gives two entries, so a client must match them by
        // id and not by position.
        if (!member || !user) {
            continue;
        }
        const Session* online = m_state.session(userId);
        TerminalProtocol::GroupUserInfo* info = reply.add_user_info();
        info->set_user_id(userId);
        // The name on the group card wins; the profile's nickname fills in when the card has none.
        info->set_nick_name(member->cardNickname.empty() ? user->nickName : member->cardNickname);
        // The state comes from the live session, and a user without one counts as offline.
        info->set_online_state(online ? online->onlineState : kOffline);
        // The profile holds this id as text. strtoul gives 0 for text that does not start with a
        // number, so such a profile is sent with avatar id 0.
        info->set_avatar_id(static_cast<std::uint32_t>(std::strtoul(user->avatarId.c_str(), nullptr, 10)));
        info->set_avatar(user->avatar);
        info->set_role(member->role);
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::kickGroupMember(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::KickoutGroupUserRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const int own = roleIn(request.group_id(), session.userId);
    // The target is judged first, so a user who is not in the group gives 404 even if the asker
    // had no right to remove anybody.
    const int target = roleIn(request.group_id(), request.group_user_id());
    if (target == kNotMember) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    // The asker must rank strictly higher than the target. The owner (2) can remove managers (1)
    // and members (0), a manager can remove members but no other manager, and equal ranks also
    // keep users from removing themselves.
    if (request.user_id() != session.userId || own < static_cast<int>(kManager) || own <= target) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    m_state.store().removeMember(request.group_id(), request.group_user_id());
    answerStatus(connection, frame, kStatusOk);
    umsProtocol::NotifyKickoutGroupUserRequest notice;
    notice.set_admin_user_id(session.userId);
    // The removed user is the subject, while the one who removed it is named in the body. It is
    // passed as `alsoTo` too, because it has already left the membership.
    notifyGroup(request.group_id(), request.group_user_id(), Notice::Kickout, notice,
                request.group_user_id());
}

void ImQueries::setGroupManager(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::SetGroupManagerRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    std::optional<StoredMember> member =
        m_state.store().member(request.group_id(), request.group_user_id());
    if (!member) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    // Only the owner appoints managers. The owner's own role cannot be changed here, so this
    // request does not take it away from the group.
    if (request.user_id() != session.userId
        || roleIn(request.group_id(), session.userId) != static_cast<int>(kOwner)
        || member->role == kOwner || request.control_value() > 1) {
        // A control value above 1 gives 400 even when the asker would not have been allowed
        // either.
        answerStatus(connection, frame, request.control_value() > 1 ? kBadRequest : kForbidden);
        return;
    }
    // 1 appoints and 0 dismisses. Sending the value the member already has saves the same role and
    // sends the notice again.
    member->role = request.control_value() == 1 ? kManager : kMember;
    m_state.store().saveMember(*member);
    answerStatus(connection, frame, kStatusOk);
    umsProtocol::NotifySetGroupManagerRequest notice;
    notice.set_super_admin_user_id(session.userId);
    notice.set_control_value(request.control_value());
    notifyGroup(request.group_id(), member->userId, Notice::SetManager, notice);
}

// Removes a group for its owner and tells those who were in it. notifyGroup does not fit here,
// because it finds its receivers through the membership that the drop ends.
void ImQueries::dropGroup(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::DeleteGroupRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::DeleteGroupResponse reply;
    const std::optional<StoredGroup> group = m_state.store().group(request.group_id());
    // The right is taken from the group's ownerId, so managers are refused.
    if (!group || request.user_id() != session.userId || group->ownerId != session.userId) {
        const std::uint16_t status = group ? kForbidden : kNotFound;
        addResult(reply.mutable_result(), status, "not allowed");
        connection.post(encodeAnswer(frame, status, reply));
        return;
    }
    // The members hear it while they still are members.
    umsProtocol::NotifyDeleteGroupRequest notice;
    notice.set_super_admin_user_id(session.userId);
    const GroupKey key{group->id, kImGroupType};
    // The list must be read before the group is dropped; it is the only record of whom to tell
    // afterwards.
    const std::vector<StoredMember> members = m_state.store().members(group->id);
    m_state.store().dropGroup(group->id);
    addResult(reply.mutable_result(), 0, "ok");
    connection.post(encodeAnswer(frame, kStatusOk, reply));
    // The message is built once and the loop sends the same one to each former member, the owner
    // included if it is in the list.
    const lumo_mts::DownlinkGroupMessageRequest told =
        downlinkGroupMessage(key, session.userId, notice.SerializeAsString(), Notice::Drop);
    for (const StoredMember& member : members) {
        m_state.pushToMts(member.userId, encodePush(kDownlinkGroupMessage, told));
    }
}

void ImQueries::updateGroupRemark(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateGroupRemarkRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    // The remark is part of the membership, so one user can have different remarks in two groups.
    // The member is looked up before the asker's rights, which makes an unknown member 404 for
    // everybody.
    std::optional<StoredMember> member =
        m_state.store().member(request.group_id(), request.group_user_id());
    if (!member) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    if (request.user_id() != session.userId
        || roleIn(request.group_id(), session.userId) < static_cast<int>(kManager)) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!isAcceptableText(request.remark(), kMaxNameBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    // This is the managers' remark about the member, a different field from the cardRemark that
    // updateGroupCard writes.
    member->remark = request.remark();
    m_state.store().saveMember(*member);
    answerStatus(connection, frame, kStatusOk);
    umsProtocol::NotifyUpdateGroupRemarkRequest notice;
    notice.set_admin_user_id(session.userId);
    notice.set_remark(request.remark());
    notifyGroup(request.group_id(), member->userId, Notice::Remark, notice);
}

void ImQueries::updateGroupInfo(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateGroupInfoRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    std::optional<StoredGroup> group =
        managedGroup(session, connection, frame, request.group_id(), request.user_id());
    if (!group) {
        return;
    }
    // All texts are checked before the first is taken over, so one bad field rejects the whole
    // request. The name is the one text that is checked only when it was sent.
    if ((request.has_group_name() && !isAcceptableText(request.group_name(), kMaxNameBytes, false))
        || !isAcceptableText(request.remark(), kMaxNameBytes)
        || !isAcceptableText(request.group_intro(), kMaxTextBytes)
        || !isAcceptableText(request.group_notice(), kMaxTextBytes)
        || !isAcceptableText(request.avatar(), kMaxTextBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    // Presence decides for each field: what is missing keeps its stored value, while an empty
    // remark that was sent clears the old one.
    if (request.has_group_name()) group->name = request.group_name();
    if (request.has_remark()) group->remark = request.remark();
    if (request.has_type()) group->type = request.type();
    if (request.has_group_intro()) group->intro = request.group_intro();
    if (request.has_group_notice()) group->notice = request.group_notice();
    if (request.has_avatar()) group->avatar = request.avatar();
    if (request.has_avatar_id()) group->avatarId = request.avatar_id();
    if (request.has_sub_type()) group->subType = request.sub_type();
    m_state.store().saveGroup(*group);
    answerStatus(connection, frame, kStatusOk);
    umsProtocol::NotifyUpdateGroupInfoRequest notice;
    // The notice carries the merged values, not just the changed ones, so a client can replace
    // what it holds. Avatar and sub type are not part of it.
    notice.set_group_name(group->name);
    notice.set_remark(group->remark);
    notice.set_type(group->type);
    notice.set_group_intro(group->intro);
    notice.set_group_notice(group->notice);
    notifyGroup(group->id, session.userId, Notice::Info, notice);
}

void ImQueries::updateGroupOption(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateGroupOptionRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    std::optional<StoredGroup> group =
        managedGroup(session, connection, frame, request.group_id(), request.user_id());
    if (!group) {
        return;
    }
    // The notice below has 32 bits for the channel id, so larger values are refused here;
    // 4294967296 would otherwise be announced as 0.
    if (request.verify_type() > kNobodyJoins || request.channel_id() > 0xffffffffu) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    // Both options are replaced together, without the test for each field that updateGroupInfo
    // makes.
    group->verifyType = request.verify_type();
    group->channelId = request.channel_id();
    m_state.store().saveGroup(*group);
    answerStatus(connection, frame, kStatusOk);
    umsProtocol::NotifyUpdateGroupOptionRequest notice;
    notice.set_verify_type(group->verifyType);
    notice.set_channel_id(static_cast<std::uint32_t>(group->channelId));
    notifyGroup(group->id, session.userId, Notice::Option, notice);
}

void ImQueries::groupInfo(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetGroupInfoRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::GetGroupInfoResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_group_id(request.group_id());
    const std::optional<StoredGroup> group = m_state.store().group(request.group_id());
    // Membership is not required, so a user can look at a group before joining it; the request
    // just has to be in the user's own name.
    if (!group || request.user_id() != session.userId) {
        connection.post(encodeAnswer(frame, group ? kForbidden : kNotFound, reply));
        return;
    }
    reply.set_group_name(group->name);
    reply.set_remark(group->remark);
    reply.set_type(group->type);
    reply.set_group_intro(group->intro);
    reply.set_group_notice(group->notice);
    reply.set_avatar(group->avatar);
    reply.set_sub_type(group->subType);
    reply.set_group_number(group->id);
    reply.set_avatar_id(group->avatarId);
    reply.set_owner_id(group->ownerId);
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::updateGroupNotice(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateGroupNotice request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    std::optional<StoredGroup> group =
        managedGroup(session, connection, frame, request.group_id(), request.user_id());
    if (!group) {
        return;
    }
    if (!isAcceptableText(request.notice(), kMaxTextBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    // This is the same field that updateGroupInfo sets through group_notice. The two differ in
    // what members receive: type 1009 with the text alone here, type 1007 with the group's data
    // there.
    group->notice = request.notice();
    m_state.store().saveGroup(*group);
    answerStatus(connection, frame, kStatusOk);
    umsProtocol::NotifyUpdateGroupNoticeRequest notice;
    notice.set_notice(group->notice);
    notifyGroup(group->id, session.userId, Notice::GroupNotice, notice);
}

void ImQueries::groupCard(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetGroupUserCardRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::GetGroupUserCardResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_group_id(request.group_id());
    // Any member reads any member's card.
    const std::optional<StoredMember> member =
        m_state.store().member(request.group_id(), request.user_id());
    // In this request user_id names the owner of the card, not the asker, so it may differ from
    // the session's user. The asker's right is its own membership, and 404 means that the card's
    // owner is not in the group.
    if (!member || roleIn(request.group_id(), session.userId) == kNotMember) {
        connection.post(encodeAnswer(frame, member ? kForbidden : kNotFound, reply));
        return;
    }
    reply.set_nickname(member->cardNickname);
    reply.set_tel(member->cardTel);
    reply.set_email(member->cardEmail);
    reply.set_remark(member->cardRemark);
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::updateGroupCard(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateGroupUserCardRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    // A group_user_id of 0 means the asker's own card. User 7 sending 0 edits card 7, while
    // sending 9 edits card 9 if the ranks allow it.
    const std::uint64_t cardOf = request.group_user_id() != 0 ? request.group_user_id() : request.user_id();
    std::optional<StoredMember> member = m_state.store().member(request.group_id(), cardOf);
    if (!member) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    // The own card, or a manager's change of a member's card.
    const bool allowed = request.user_id() == session.userId
                         && (cardOf == session.userId
                             || roleIn(request.group_id(), session.userId) > static_cast<int>(member->role));
    // For another user's card the rank must be strictly higher: the owner can edit a manager's
    // card, but one manager cannot edit another's.
    if (!allowed) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!isAcceptableText(request.nickname(), kMaxNameBytes)
        || !isAcceptableText(request.tel(), kMaxNameBytes)
        || !isAcceptableText(request.email(), kMaxNameBytes)
        || !isAcceptableText(request.remark(), kMaxTextBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    // The four card fields are replaced as a set, so a client has to send back those it wants to
    // keep. With an empty nickname, groupUserInfo shows the profile's name again. No group notice
    // is sent for this change.
    member->cardNickname = request.nickname();
    member->cardTel = request.tel();
    member->cardEmail = request.email();
    member->cardRemark = request.remark();
    m_state.store().saveMember(*member);
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::setGroupMsgMode(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::SetGroupMsgModeRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    // The mode is kept with the membership of the session's user, so it applies to this user in
    // this group and other members are not told.
    std::optional<StoredMember> member = m_state.store().member(request.group_id(), session.userId);
    if (request.user_id() != session.userId || !member) {
        answerStatus(connection, frame, member ? kForbidden : kNotFound);
        return;
    }
    member->msgMode = request.msg_mode();
    m_state.store().saveMember(*member);
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::setGroupTalkMode(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::SetGroupTalkModeRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    std::optional<StoredGroup> group =
        managedGroup(session, connection, frame, request.group_id(), request.user_id());
    if (!group) {
        return;
    }
    // Unlike the message mode this is a setting of the whole group, hence the manager check above.
    // No notice goes out; members read the value through groupOption.
    group->talkMode = request.talk_mode();
    m_state.store().saveGroup(*group);
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::groupOption(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetGroupOptionRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::GetGroupOptionResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_group_id(request.group_id());
    const std::optional<StoredGroup> group = m_state.store().group(request.group_id());
    const std::optional<StoredMember> member =
        m_state.store().member(request.group_id(), session.userId);
    // The asker must be a member, since part of the answer comes from its own membership. An
    // unknown group gives 404, the other cases 403.
    if (!group || !member || request.user_id() != session.userId) {
        const std::uint16_t status = group ? kForbidden : kNotFound;
        addResult(reply.mutable_result(), status, "not a member");
        connection.post(encodeAnswer(frame, status, reply));
        return;
    }
    addResult(reply.mutable_result(), 0, "ok");
    reply.set_verify_type(group->verifyType);
    reply.set_channel_id(group->channelId);
    // The message mode is the asker's own, while verify type, channel and talk mode are shared by
    // the group, so two members can get different answers.
    reply.set_msg_mode(static_cast<std::int32_t>(member->msgMode));
    reply.set_talk_mode(static_cast<std::int32_t>(group->talkMode));
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::groupManagers(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetGroupManagerListRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::GetGroupManagerListResponse reply;
    reply.set_group_id(request.group_id());
    if (request.user_id() != session.userId || roleIn(request.group_id(), session.userId) == kNotMember) {
        addResult(reply.mutable_result(), kForbidden, "not a member");
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    for (const StoredMember& member : m_state.store().members(request.group_id())) {
        // The owner's role is above kManager, so the owner is listed along with the managers.
        if (member.role >= kManager) {
            reply.add_group_user_id(member.userId);
        }
    }
    // Counted from the filtered list, not from the membership: a group of 40 with one owner and
    // two managers reports 3.
    reply.set_sum_num(static_cast<std::uint32_t>(reply.group_user_id_size()));
    addResult(reply.mutable_result(), 0, "ok");
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

} // namespace kora::localservice
