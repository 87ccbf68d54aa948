// Changes of a user's friends and branches, the add-friend exchange and the
// user's own profile.
//
// Adding a friend: 0x4107 tells the asker how the other user wants to be
// asked (verify type 0: at once; 1: with a verification request; 2: not at
// all). At once, both become friends and both hear 0x4142. Otherwise the
// asker sends 0x410f, which the other user receives as a push (or later as
// a stored notice) and answers with 0x4143; a code of 0 makes them friends
// and both hear 0x4142 (each client adds the other to its list); any other
// code is a refusal that only the asker hears.

#include "access/ImQueries.h"
#include "access/ImReplies.h"
#include "rooms/RoomProfiles.h"
#include "util/Utf8Text.h"

#include "terminal_protocol.pb.h"

namespace kora::localservice {
namespace {

using im::addResult;
using im::kMaxNameBytes;
using im::kMaxTextBytes;

// Pushed by the immediate add and by the confirmation. Its result code tells the receiver how
// things ended: addFriend puts 0 there, addFriendConfirm the code that the confirming user sent.
constexpr std::uint16_t kAddFriendNotify = 0x4142;
constexpr std::uint16_t kVerifyRequestPush = 0x410f;
constexpr std::uint16_t kDeleteFriendNotify = 0x4108;
// Message types of the notices kept for offline users.
constexpr std::uint32_t kStoredAddFriendNotify = 5001;
// The stored notice holds the same AddFriendVerifyRequest that a connected user gets as push
// 0x410f.
constexpr std::uint32_t kStoredVerifyRequest = 5003;

// How a user wants friend requests handled.
constexpr std::uint32_t kAddAtOnce = 0;
constexpr std::uint32_t kAddWithVerification = 1;
// The highest verify type that setFriendOption accepts. addFriend also puts it into refusals that
// have nothing to do with the other user's setting.
constexpr std::uint32_t kNobodyAdds = 2;

// Compared with >= before a branch is inserted: with 19 stored one more fits, with 20 the answer
// is 429.
constexpr std::size_t kMaxBranches = 20;
// Longest head picture name or address kept.
constexpr std::size_t kMaxAvatarBytes = 511;
// addFriend applies this to both users: 499 friends leave room for one more, while 500 on either
// side give 429.
constexpr std::size_t kMaxFriends = 500;

} // namespace

// The body takes one of two routes: a live push, or a private message record in the history. The
// callers post the answer to their own request first, so a user who is also a receiver sees the
// status before the notice. Nothing is returned, so a caller cannot tell which route was taken.
void ImQueries::pushOrKeep(std::uint64_t userId, std::uint16_t command, std::uint32_t storedType,
                           std::uint64_t fromUserId, const google::protobuf::MessageLite& body)
{
    // A session can exist without an access connection, so both are tested; such a user is handled
    // like one who is offline.
    const Session* target = m_state.session(userId);
    if (target && target->access) {
        target->access->post(encodePush(command, body));
        return;
    }
    // With type 0 the push is dropped when the user is not connected. deleteFriend relies on this:
    // a friend who is offline at that moment gets no notice.
    if (storedType == 0) {
        return;
    }
    lumo_mts::DownlinkMessageRequest notice;
    notice.set_from_user_id(fromUserId);
    notice.set_to_user_id(userId);
    notice.set_message_pts(ServiceState::now());
    // The serialised protobuf body becomes the message content, so a reader needs the message type
    // to know which message to parse it as.
    notice.set_message(body.SerializeAsString());
    notice.set_message_type(storedType);
    m_history.addPrivate(notice, true);
}

// The checks run from identity over existing friendship and the other user's verify type to the
// friend limits, and the first that fails sets the status. Only verify type 0 gets as far as
// writing a friendship; with type 1 the store stays unchanged and the client goes on with
// friendVerification.
void ImQueries::addFriend(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::AddFriendRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::AddFriendResponse reply;
    const SeedUser* other = m_state.seed().user(request.friend_id());
    // Three cases share this branch: an unknown user gives 404, while asking in another user's
    // name or adding oneself gives 403. The order matters, because `other` has to be known as
    // non-null before its id is read.
    if (request.user_id() != session.userId || !other || other->id == session.userId) {
        reply.set_verify_type(kNobodyAdds);
        connection.post(encodeAnswer(frame, other ? kForbidden : kNotFound, reply));
        return;
    }
    ServiceStore& store = m_state.store();
    if (store.isFriend(session.userId, other->id)) {
        reply.set_verify_type(kNobodyAdds);
        connection.post(encodeAnswer(frame, kConflict, reply));
        return;
    }
    // These are the options of the user being added, not of the asker. The asker learns the verify
    // and question types from them, but not the stored answer.
    const FriendOptions options = store.friendOptions(other->id);
    reply.set_verify_type(options.verifyType);
    reply.set_question_type(options.questionType);
    if (options.verifyType != kAddAtOnce) {
        // The asker goes on with a verification request, or cannot add.
        connection.post(encodeAnswer(
            frame, options.verifyType == kNobodyAdds ? kForbidden : kStatusOk, reply));
        return;
    }
    // The new friendship counts for both users, so both lists are measured before it is written.
    if (store.friends(session.userId).size() >= kMaxFriends
        || store.friends(other->id).size() >= kMaxFriends) {
        // The client reads only the verify type: "at once" would have it
        // wait for a notice that never comes.
        reply.set_verify_type(kNobodyAdds);
        connection.post(encodeAnswer(frame, kTooMany, reply));
        return;
    }
    // Stored before the answer goes out, so a client that reads success can ask for its friends
    // and find the new one.
    store.addFriendship(session.userId, other->id);
    connection.post(encodeAnswer(frame, kStatusOk, reply));
    TerminalProtocol::AddFriendNotify notice;
    addResult(notice.mutable_result(), 0, "ok");
    notice.set_user_id(session.userId);
    notice.set_friend_id(other->id);
    // Both receivers get the same notice, in which user_id is the asker and friend_id the user who
    // was added; a client has to compare them with its own id to find the other one. The added
    // user may be offline and so gets the stored form as well, while the asker has just been
    // answered and needs none.
    pushOrKeep(other->id, kAddFriendNotify, kStoredAddFriendNotify, session.userId, notice);
    pushOrKeep(session.userId, kAddFriendNotify, 0, other->id, notice);
}

// Leaves a pending mark for the asker and the other user, then passes the request on as it came.
// addFriendConfirm looks for that mark and answers 404 without it, so this step must come before a
// confirmation.
void ImQueries::friendVerification(Session& session, FrameConnection& connection,
                                   const Frame& frame)
{
    TerminalProtocol::AddFriendVerifyRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::AddFriendVerifyResponse reply;
    reply.set_user_id(request.user_id());
    reply.set_friend_id(request.friend_id());
    const SeedUser* other = m_state.seed().user(request.friend_id());
    // The reply already holds both ids when this runs, so a refusal still tells the client which
    // request it belongs to.
    auto refuseWith = [&](std::uint16_t status, const char* reason) {
        reply.set_is_allow(0);
        reply.set_reason(reason);
        connection.post(encodeAnswer(frame, status, reply));
    };
    if (request.user_id() != session.userId || !other || other->id == session.userId) {
        refuseWith(other ? kForbidden : kNotFound, "not allowed");
        return;
    }
    if (m_state.store().isFriend(session.userId, other->id)) {
        refuseWith(kConflict, "already friends");
        return;
    }
    // The setting is read again here, because a client can send this request without 0x4107 before
    // it, and the other user may have changed the setting in between. A user with verify type 0
    // passes this test too.
    if (m_state.store().friendOptions(other->id).verifyType == kNobodyAdds) {
        refuseWith(kForbidden, "refuses friend requests");
        return;
    }
    if (!isAcceptableText(request.verify_msg(), kMaxTextBytes)) {
        refuseWith(kBadRequest, "bad message");
        return;
    }
    // The mark has a direction: the asker comes first, the user who is asked second. Setting it
    // for 7 and 9 says nothing about a request from 9 to 7.
    m_state.store().setPending(ServiceStore::kFriendRequest, session.userId, other->id, true);
    reply.set_is_allow(1);
    connection.post(encodeAnswer(frame, kStatusOk, reply));
    pushOrKeep(other->id, kVerifyRequestPush, kStoredVerifyRequest, session.userId, request);
}

// Settles a pending request with the decision of the user who was asked. Whether accepted or
// refused, the mark is cleared, so a repeated confirmation gets 404 and changes nothing.
void ImQueries::addFriendConfirm(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::AddFriendConfirmRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    // The confirming user is `user_id`; the asker is `friend_id`.
    const std::uint64_t asker = request.friend_id();
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!isAcceptableText(request.result().msg(), kMaxTextBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    ServiceStore& store = m_state.store();
    // The roles are turned round compared with friendVerification. If user 7 asked user 9, the
    // mark is stored as (7, 9); now 9 is the session's user and 7 comes in as friend_id, so the
    // lookup again uses (7, 9).
    if (!store.pending(ServiceStore::kFriendRequest, asker, session.userId)) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    const bool accepted = request.result().code() == 0;
    {
        // Clearing the mark and adding the friendship belong to one transaction, so the store does
        // not end up with one without the other. The inner block ends the transaction before the
        // answer and the pushes go out.
        Transaction transaction(store.database());
        store.setPending(ServiceStore::kFriendRequest, asker, session.userId, false);
        if (accepted) {
            store.addFriendship(session.userId, asker);
        }
        transaction.commit();
    }
    answerStatus(connection, frame, kStatusOk);
    TerminalProtocol::AddFriendNotify notice;
    // The code and text of the confirming user are passed on unchanged, so a refusal reaches the
    // asker with its reason. The ids keep the meaning they have in addFriend: user_id asked,
    // friend_id was asked.
    addResult(notice.mutable_result(), request.result().code(), request.result().msg());
    notice.set_user_id(asker);
    notice.set_friend_id(session.userId);
    pushOrKeep(asker, kAddFriendNotify, kStoredAddFriendNotify, session.userId, notice);
    if (accepted) {
        // The confirming client hears no other word that the friendship
        // exists: its confirmation's answer carries no body.
        pushOrKeep(session.userId, kAddFriendNotify, 0, asker, notice);
    }
}

void ImQueries::deleteFriend(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::DeleteFriendRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!m_state.store().isFriend(session.userId, request.friend_id())) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    m_state.store().removeFriendship(session.userId, request.friend_id());
    answerStatus(connection, frame, kStatusOk);
    TerminalProtocol::DeleteFriendNotify notice;
    // The notice is written from the receiver's side. When user 7 deletes user 9, it goes to 9
    // with user_id 9 and friend_id 7.
    notice.set_user_id(request.friend_id());
    notice.set_friend_id(session.userId);
    pushOrKeep(request.friend_id(), kDeleteFriendNotify, 0, session.userId, notice);
}

void ImQueries::changeBranch(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateFriendBranchRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    ServiceStore& store = m_state.store();
    // The branch is looked up among the session user's own branches, so another user's branch id
    // is not found. One 404 covers both a missing friend and a missing branch.
    if (!store.isFriend(session.userId, request.friend_id())
        || !store.branch(session.userId, request.branch_id())) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    store.setFriendBranch(session.userId, request.friend_id(), request.branch_id());
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::updateRemark(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateFriendRemarkRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!isAcceptableText(request.remark(), kMaxNameBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    if (!m_state.store().isFriend(session.userId, request.friend_id())) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    // The remark is stored under the session user's id as this user's label for the friend. The
    // friend is not told.
    m_state.store().setFriendRemark(session.userId, request.friend_id(), request.remark());
    answerStatus(connection, frame, kStatusOk);
}

// What is saved here steers the requests of others: addFriend and friendVerification read the
// verify type of the user who is asked. Requests already pending are not affected, since
// addFriendConfirm does not look at these options.
void ImQueries::setFriendOption(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::SetFriendOptionRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    // The verify types are 0, 1 and 2, so a single comparison with the highest finds a bad one: 3
    // is answered 400.
    if (request.verify_type() > kNobodyAdds || !isAcceptableText(request.answer(), kMaxNameBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    m_state.store().saveFriendOptions(
        session.userId, FriendOptions{request.verify_type(), request.question_type(), request.answer()});
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::getFriendOption(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::GetFriendVerifyInfoRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::GetFriendVerifyInfoResponse reply;
    // The reply includes the stored answer, which addFriend keeps from the asker, so settings are
    // given out to their owner alone.
    if (request.user_id() != session.userId) {
        addResult(reply.mutable_result(), kForbidden, "not your settings");
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    const FriendOptions options = m_state.store().friendOptions(session.userId);
    reply.set_verify_type(options.verifyType);
    reply.set_question_type(options.questionType);
    reply.set_answer(options.answer);
    addResult(reply.mutable_result(), 0, "ok");
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::addBranch(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::AddBranchRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    TerminalProtocol::AddBranchResponse reply;
    reply.set_user_id(request.user_id());
    if (request.user_id() != session.userId) {
        connection.post(encodeAnswer(frame, kForbidden, reply));
        return;
    }
    if (!isAcceptableText(request.branch_name(), kMaxNameBytes, false)) {
        connection.post(encodeAnswer(frame, kBadRequest, reply));
        return;
    }
    if (m_state.store().branches(session.userId).size() >= kMaxBranches) {
        connection.post(encodeAnswer(frame, kTooMany, reply));
        return;
    }
    const StoredBranch branch =
        m_state.store().addBranch(session.userId, request.branch_name(), request.branch_sort());
    // The reply is filled from the stored branch instead of the request, which gives the client
    // the new id that changeBranch, updateBranch and deleteBranch expect.
    reply.set_branch_id(branch.id);
    reply.set_branch_name(branch.name);
    reply.set_branch_sort(branch.sort);
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void ImQueries::deleteBranch(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::DeleteBranchRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    // The default branch is refused before the store is asked, with the same 403 as a request in
    // another user's name.
    if (request.user_id() != session.userId
        || request.branch_id() == ServiceStore::kDefaultBranchId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!m_state.store().branch(session.userId, request.branch_id())) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    m_state.store().removeBranch(session.userId, request.branch_id());
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::updateBranch(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateBranchNameRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    // `branch` is a copy of the stored one. Fields missing from the request keep their value, and
    // the early return for a bad name leaves the store as it was.
    std::optional<StoredBranch> branch = m_state.store().branch(session.userId, request.branch_id());
    if (!branch) {
        answerStatus(connection, frame, kNotFound);
        return;
    }
    if (request.has_branch_name()) {
        if (!isAcceptableText(request.branch_name(), kMaxNameBytes, false)) {
            answerStatus(connection, frame, kBadRequest);
            return;
        }
        branch->name = request.branch_name();
    }
    // Presence decides, not the value: a sort of 0 that was sent is stored, while a missing one
    // keeps the old order.
    if (request.has_branch_sort()) {
        branch->sort = request.branch_sort();
    }
    m_state.store().saveBranch(session.userId, *branch);
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::updateUserInfo(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateUserInfoRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    // The changes are collected in a copy, so a request that fails the checks below leaves the
    // shared profile untouched.
    SeedUser changed = *m_state.seed().user(session.userId);
    if (request.has_nick_name()) {
        changed.nickName = request.nick_name();
    }
    if (request.has_sex()) {
        changed.sex = request.sex();
    }
    if (request.has_birthday()) {
        changed.birthday = request.birthday();
    }
    if (request.has_email()) {
        changed.email = request.email();
    }
    if (request.has_sign()) {
        changed.sign = request.sign();
    }
    if (request.has_city()) {
        changed.city = request.city();
    }
    // The check covers the merged profile, so fields that were not sent are measured as well. Sex
    // may be 0 or 1.
    if (!isAcceptableText(changed.nickName, kMaxNameBytes, false) || changed.sex > 1
        || !isAcceptableText(changed.sign, kMaxTextBytes)
        || !isAcceptableText(changed.email, kMaxNameBytes)
        || !isAcceptableText(changed.birthday, 16)
        || !isAcceptableText(changed.city, kMaxNameBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    // The four handlers that change the own profile end in this call, so storing and announcing
    // work alike for them.
    saveAndAnnounceProfile(m_state, changed);
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::updateMood(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateUserMoodRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId || !isAcceptableText(request.mood(), kMaxTextBytes)) {
        // A foreign user id takes precedence: if the text is bad as well, the answer is still 403.
        answerStatus(connection, frame, request.user_id() != session.userId ? kForbidden : kBadRequest);
        return;
    }
    SeedUser changed = *m_state.seed().user(session.userId);
    // The mood shares its field with the sign of updateUserInfo, so the later of the two requests
    // determines what is kept.
    changed.sign = request.mood();
    saveAndAnnounceProfile(m_state, changed);
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::updateNickname(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateUserNickNameRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!isAcceptableText(request.nick_name(), kMaxNameBytes, false)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    SeedUser changed = *m_state.seed().user(session.userId);
    // Replaces just the nickname. Unlike updateUserInfo, this handler does not measure the other
    // profile fields again.
    changed.nickName = request.nick_name();
    saveAndAnnounceProfile(m_state, changed);
    answerStatus(connection, frame, kStatusOk);
}

void ImQueries::updateAvatar(Session& session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::UpdateAvatarRequest request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    if (request.user_id() != session.userId) {
        answerStatus(connection, frame, kForbidden);
        return;
    }
    if (!isAcceptableText(request.avatar(), kMaxAvatarBytes)) {
        answerStatus(connection, frame, kBadRequest);
        return;
    }
    SeedUser changed = *m_state.seed().user(session.userId);
    // The profile keeps the avatar id as decimal text. groupUserInfo turns it back into a number,
    // so 12 is stored as "12" and sent to group members as 12 again.
    changed.avatarId = std::to_string(request.avatar_id());
    changed.avatar = request.avatar();
    saveAndAnnounceProfile(m_state, changed);
    answerStatus(connection, frame, kStatusOk);
}

} // namespace kora::localservice
