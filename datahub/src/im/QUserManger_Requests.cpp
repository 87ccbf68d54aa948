// The user manager's requests: each passes the caller's record unchanged to
// the network bridge and returns its sequence number (0 when nothing was
// sent); the kinds with a key store the number in the same step as the send.

#include "DataManager.h"
#include "QUserManger.h"
#include "im/ImRequestSupport.h"

#include <QMutexLocker>

using detail::ImKey;
using detail::sendAndStore;
using detail::sendOnly;

namespace {

// Requests remembered by sequence number while their answers are awaited;
// the oldest is forgotten beyond this.
constexpr int kMaxRemembered = 256;

// The online-state request that asks for a room partner's address.
constexpr int kRoomPartnerMode = 2;

} // namespace

// Sends the user manager's instant-messaging records through DataManager and keeps what is needed
// to recognise the answers. Control passes from a method into sendAndStore or sendOnly, which runs
// the lambda with a DataManager, which calls the network object. The lambdas capture the record by
// reference, which holds because the returned number is only known once the send has run.
// Online-state and history requests also note their numbers in members guarded by m_dataMutex,
// under a limit of 256. takePendingHistory and takeHistoryRequest later remove those history
// entries again.
int QUserManger::Send_AddBranchRequest(AddBranchRequest_t request)
{
    return sendAndStore(ImKey::AddBranch,
                        [&](DataManager& m) { return m.Send_AddBranchRequest(request); });
}

int QUserManger::Send_DeleteBranchRequest(DeleteBranchRequest_t request)
{
    return sendAndStore(ImKey::DeleteBranch,
                        [&](DataManager& m) { return m.Send_DeleteBranchRequest(request); });
}

int QUserManger::Send_UpdateBranchNameRequest(UpdateBranchNameRequest_t request)
{
    return sendAndStore(ImKey::UpdateBranchName,
                        [&](DataManager& m) { return m.Send_UpdateBranchNameRequest(request); });
}

int QUserManger::Send_GetBranchListRequest(GetBranchListRequest_t request)
{
    return sendAndStore(ImKey::GetBranchList,
                        [&](DataManager& m) { return m.Send_GetBranchListRequest(request); });
}

int QUserManger::Send_GetFriendIdListRequest(GetFriendIdListRequest_t request)
{
    return sendAndStore(ImKey::GetFriendIdList,
                        [&](DataManager& m) { return m.Send_GetFriendIdListRequest(request); });
}

// The caller's own pointer travels through the bridge to the network object without a copy, so the
// record must stay alive until this returns.
int QUserManger::Send_GetFriendBaseInfoListRequest(GetFriendBaseInfoListRequest_t* request)
{
    return sendAndStore(ImKey::GetFriendBaseInfoList, [&](DataManager& m) {
        return m.Send_GetFriendBaseInfoListRequest(request);
    });
}

int QUserManger::Send_DeleteFrientRequest(DeleteFrientRequest_t request)
{
    return sendAndStore(ImKey::DeleteFrient,
                        [&](DataManager& m) { return m.Send_DeleteFrientRequest(request); });
}

int QUserManger::Send_ChangeBranchRequest(ChangeBranchRequest_t request)
{
    return sendAndStore(ImKey::ChangeBranch,
                        [&](DataManager& m) { return m.Send_ChangeBranchRequest(request); });
}

int QUserManger::Send_GetUserInfoRequest(GetUserInfoRequest_t request)
{
    return sendAndStore(ImKey::GetUserInfo,
                        [&](DataManager& m) { return m.Send_GetUserInfoRequest(request); });
}

int QUserManger::Send_UpdateFriendRemarkRequest(UpdateFriendRemarkRequest_t request)
{
    return sendAndStore(ImKey::UpdateFriendRemark,
                        [&](DataManager& m) { return m.Send_UpdateFriendRemarkRequest(request); });
}

// A partner is picked out only in mode 2 with at least one user: user_id[0] counts, and further
// ids are sent but not tracked. In another mode, or with a null or empty request, partnerId is 0,
// which stands for no partner throughout this method.
int QUserManger::Send_GetUserOnlineStateRequest(GetUserOnlineStateRequest_t* request, int mode)
{
    {
        // The lock ends with this block because the callback below takes the same mutex during the
        // send. This member holds just the latest mode; the map filled below keeps one for each
        // request.
        QMutexLocker locker(&m_dataMutex);
        m_nOnlineStateMode = mode;
    }
    // A room-partner request names the one partner whose address the room
    // waits for; its answer is matched to him by the request's number.
    const qint64 partnerId = mode == kRoomPartnerMode && request && request->user_count >= 1
                                 ? static_cast<qint64>(request->user_id[0])
                                 : 0;
    // Collects partners to report once the locks are gone. It gets one id at most: a forgotten
    // partner when the send worked, or this request's own when it gave 0.
    QList<qint64> failed;
    // The purpose also goes with the request's number: a friend-list request
    // and a room-partner request may be under way together.
    const int sequence = sendAndStore(
        ImKey::GetUserOnlineState,
        [&](DataManager& m) { return m.Send_GetUserOnlineStateRequest(request); },
        [&](int sequence) {
            // Number 0 means nothing went out, so no entry is made and no older one is pushed out
            // for it.
            if (sequence == 0) {
                return;
            }
            QMutexLocker locker(&m_dataMutex);
            // Checked before the insert, so the map stays at 256 entries: with 256 present, the
            // one with the smallest number goes and the new one takes its place.
            if (m_onlineStateModes.size() >= kMaxRemembered) {
                // A partner whose request is forgotten would wait for ever.
                const int oldest = m_onlineStateModes.firstKey();
                m_onlineStateModes.erase(m_onlineStateModes.begin());
                // take gives 0 when the forgotten number belonged to a request without a partner;
                // then there is nobody to report.
                const qint64 forgotten = m_roomPartnerRequests.take(oldest);
                if (forgotten != 0) {
                    failed.append(forgotten);
                }
            }
            m_onlineStateModes.insert(sequence, mode);
            if (partnerId != 0) {
                m_roomPartnerRequests.insert(sequence, partnerId);
            }
        });
    // With no number there will be no answer to match, so the partner is reported as failed
    // straight away.
    if (sequence == 0 && partnerId != 0) {
        failed.append(partnerId);
    }
    // Told outside the locks: the room's receivers may ask again at once.
    for (const qint64 id : failed) {
        roomPartnerFailed(id);
    }
    return sequence;
}

int QUserManger::Send_UpdateOnlineStateRequest(UpdateOnlineStateRequest_t request)
{
    return sendAndStore(ImKey::UpdateOnlineState,
                        [&](DataManager& m) { return m.Send_UpdateOnlineStateRequest(request); });
}

int QUserManger::Send_SendMessageRequest(SendMsgRequest_t request)
{
    return sendAndStore(ImKey::SendMessage,
                        [&](DataManager& m) { return m.Send_SendMessageRequest(request); });
}

// Besides its number, the whole record is kept, so that takeHistoryRequest can give the answer's
// handler what was asked for.
int QUserManger::Send_GetHistoryMessageRequest(HistoryMessageRequest_t request)
{
    return sendHistoryRequest(
        static_cast<int>(ImKey::GetHistoryMessage),
        [&](DataManager& m) { return m.Send_GetHistoryMessageRequest(request); },
        [&](int sequence) {
            // Runs inside sendHistoryRequest's callback with m_dataMutex already held, so it must
            // not lock it again.
            if (m_historyRequests.size() >= kMaxRemembered) {
                m_historyRequests.erase(m_historyRequests.begin());
            }
            // Stores the record as the caller filled it: the bridge takes its own copy and gives
            // the network object that copy's address.
            m_historyRequests.insert(sequence, request);
        });
}

int QUserManger::SendMsg_GetHistoryGroupMessageRequest(HistoryGroupMessageRequest_t request)
{
    // No callback is given, so only the number is kept; the record of a group request can't be
    // fetched back later.
    return sendHistoryRequest(static_cast<int>(ImKey::GetHistoryGroupMessage), [&](DataManager& m) {
        return m.SendMsg_GetHistoryGroupMessageRequest(request);
    });
}

int QUserManger::SendMsg_GetHistoryMessageCountRequest(HistoryMessageCountRequest_t* request)
{
    return sendAndStore(ImKey::GetHistoryMessageCount, [&](DataManager& m) {
        return m.SendMsg_GetHistoryMessageCountRequest(request);
    });
}

// Profile, mood, nickname and avatar updates each have their own key, so their stored numbers stay
// apart.
int QUserManger::Send_UpdateUserInfoResquest(UpdateUserInfo_t request)
{
    return sendAndStore(ImKey::UpdateUserInfo,
                        [&](DataManager& m) { return m.Send_UpdateUserInfoResquest(request); });
}

int QUserManger::Send_UpdateUserMoodRequest(UpdateUserMoodRequest_t request)
{
    return sendAndStore(ImKey::UpdateUserMood,
                        [&](DataManager& m) { return m.Send_UpdateUserMoodRequest(request); });
}

int QUserManger::Send_UpdateUserNicknameResquest(UpdateUserNickNameRequest_t request)
{
    return sendAndStore(ImKey::UpdateUserNickname,
                        [&](DataManager& m) { return m.Send_UpdateUserNicknameResquest(request); });
}

int QUserManger::Send_UpdateUserAvatarResquest(UpdateAvatarRequest_t request)
{
    return sendAndStore(ImKey::UpdateUserAvatar,
                        [&](DataManager& m) { return m.Send_UpdateUserAvatarResquest(request); });
}

int QUserManger::Send_AddFriendRequest(AddFriendRequest_t request)
{
    {
        // Set before the send, so an answer arriving on another thread already finds the id. There
        // is one slot: a second request replaces the first one's id, and the id stays even if the
        // send gives 0.
        QMutexLocker locker(&m_dataMutex);
        m_nAddFriendId = static_cast<qint64>(request.friend_id);
    }
    return sendOnly([&](DataManager& m) { return m.Send_AddFriendRequest(request); });
}

int QUserManger::Send_AddFriendConfirmRequest(AddFriendConfirmRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_AddFriendConfirmRequest(request); });
}

int QUserManger::Send_FriendSettingRequest(SetFriendSettingRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_FriendSettingRequest(request); });
}

int QUserManger::Send_FriendVerificationRequest(FriendVerificationRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_FriendVerificationRequest(request); });
}

int QUserManger::Send_FriendVerificationResponse(FriendVerificationResponse_t request)
{
    // The bridge has no network operation for this record and returns 0 even when connected; the
    // attention-list, attention and authority requests below behave the same way.
    return sendOnly([&](DataManager& m) { return m.Send_FriendVerificationResponse(request); });
}

int QUserManger::Send_GetAttentionIDListRequest(GetAttentionIDListRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_GetAttentionIDListRequest(request); });
}

int QUserManger::Send_GetFriendSettingRequest(GetFriendSettingRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_GetFriendSettingRequest(request); });
}

int QUserManger::Send_SetAttentionRequest(SetAttentionRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_SetAttentionRequest(request); });
}

int QUserManger::Send_SetAuthorityRequest(SetAuthorityRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_SetAuthorityRequest(request); });
}

int QUserManger::SendFriendVerify(qint64 friendId)
{
    // The braces zero every field, so whatever is not set here goes out as zero. Going through
    // Send_AddFriendRequest also records the friend's id in m_nAddFriendId.
    AddFriendRequest_t request{};
    request.user_id = static_cast<quint64>(ownUserId());
    request.friend_id = static_cast<quint64>(friendId);
    return Send_AddFriendRequest(request);
}

// ---- History requests ----------------------------------------------------------

int QUserManger::sendHistoryRequest(int key, const std::function<int(DataManager&)>& send,
                                    const std::function<void(int)>& noted)
{
    // Several history requests of one kind go out in a row (one per sender,
    // one per group); each answer is taken while its request is waiting.
    return sendAndStore(static_cast<ImKey>(key), send, [&](int sequence) {
        // A failed send must leave no 0 in the waiting list, since 0 is not a number an answer can
        // claim.
        if (sequence == 0) {
            return;
        }
        QMutexLocker locker(&m_dataMutex);
        // Indexing creates an empty list on a key's first use. The reference is used only while
        // the lock is held.
        QList<int>& waiting = m_pendingHistory[key];
        // The limit holds for each key separately. Once dropped, a number is accepted only if
        // isCurrentAnswer still recognises it.
        if (waiting.size() >= kMaxRemembered) {
            waiting.removeFirst();
        }
        waiting.append(sequence);
        // Called under m_dataMutex, so the number and its record appear together to other threads;
        // a callback that locked the mutex again would deadlock. It may be empty, as for group
        // history.
        if (noted) {
            noted(sequence);
        }
    });
}

// Hands a record out once: a second call with the same number, or one with a number never kept or
// already pushed out, gives nullopt.
std::optional<HistoryMessageRequest_t> QUserManger::takeHistoryRequest(int seq)
{
    QMutexLocker locker(&m_dataMutex);
    const auto found = m_historyRequests.find(seq);
    if (found == m_historyRequests.end()) {
        return std::nullopt;
    }
    // Copied first, because erase invalidates the iterator.
    const HistoryMessageRequest_t request = found.value();
    m_historyRequests.erase(found);
    return request;
}

// Decides whether an answer belongs to a request of this kind. If 41, 42 and 43 are waiting and
// isCurrentAnswer refuses 41, the list still accepts it and keeps 42 and 43; a second answer 41 is
// then turned down.
bool QUserManger::takePendingHistory(int key, int seq)
{
    if (detail::isCurrentAnswer(static_cast<ImKey>(key), seq)) {
        QMutexLocker locker(&m_dataMutex);
        // The current number is taken off the list too, or it could be claimed there later. The
        // result is true even if the list had already dropped it.
        m_pendingHistory[key].removeOne(seq);
        return true;
    }
    QMutexLocker locker(&m_dataMutex);
    // Zero is refused before the list is touched; otherwise removeOne tells whether the number was
    // waiting.
    return seq != 0 && m_pendingHistory[key].removeOne(seq);
}
