// Answers and pushes about branches, friends, profiles, online states and
// friend settings. Each handler copies what it keeps from the network
// library's record under m_dataMutex, releases it, then sends what follows
// and calls the hubs.

#include "DataIntActGlobalSignal.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "im/ImBlockReading.h"
#include "im/ImRequestSupport.h"
#include "managers/BoundedCopy.h"

#include <QMutexLocker>
#include <QPair>

#include <cstddef>
#include <cstring>
#include <vector>

using detail::imHub;
using detail::ImKey;
using detail::isCurrentAnswer;
using detail::kUnknownOnlineState;
using detail::readBlock;
using detail::readElement;

namespace {

// A friend's state as the state pushes carry it.
void applyState(FriendBaseInfo& friendInfo, const FriendStateNotify_t& state)
{
    // The record lies inside m_crowInfoMap, so the caller must hold m_dataMutex. Both the single
    // push and the list push go through here and thus update the same four fields.
    friendInfo.m_nOnlineState = state.online_state;
    detail::copyBounded(friendInfo.m_szMtsAddress, state.mts_ip, sizeof(state.mts_ip));
    friendInfo.m_nMtsPort = state.mts_port;
    friendInfo.m_nTerminalType = state.terminal_type;
}

} // namespace

// ---- Branches ----------------------------------------------------------------

void QUserManger::RecvMsg_GetBranchListResponse(const char* pData, int /*seq*/)
{
    // A null record or one for another user stores nothing, yet the announcement at the end still
    // follows if it is the first.
    if (pData) {
        const auto head = readBlock<GetBranchListResponse_t>(pData);
        // Compares with the signed-in id, so a list belonging to another account cannot fill this
        // one's branches. ownUserId() takes the profile lock and has released it before
        // m_dataMutex is taken below.
        if (static_cast<qint64>(head.user_id) == ownUserId() && head.branches) {
            const char* const items = reinterpret_cast<const char*>(head.branches);
            QList<CROWD_INFO> received;
            for (quint32 i = 0; i < head.branch_count; ++i) {
                const auto item = readElement<BranchItem_t>(items, 0, i);
                CROWD_INFO branch;
                branch.m_nCrowdId = static_cast<qint64>(item.branch_id);
                branch.m_strCrowdName = detail::blockText(item.branch_name);
                branch.m_nSort = item.branch_sort;
                const char* const users = reinterpret_cast<const char*>(item.users);
                // A null user array gives a branch without friends, whatever user_count says.
                for (quint32 j = 0; users && j < item.user_count; ++j) {
                    const auto user = readElement<BranchUser_t>(users, 0, j);
                    FriendBaseInfo friendInfo;
                    friendInfo.m_nUserID = static_cast<qint64>(user.user_id);
                    detail::copyBounded(friendInfo.m_szRemark, user.user_remark,
                                        sizeof(user.user_remark));
                    // The list carries only id and remark. Nickname, avatar and sign follow in the
                    // base info answer, and the state in the answer to the request sent from
                    // there.
                    friendInfo.m_nOnlineState = kUnknownOnlineState;
                    branch.m_mapFriend.insert(friendInfo.m_nUserID, friendInfo);
                }
                // Counted from the map, not from user_count: ids 5, 5, 8 arrive as three entries
                // but give two friends, the later entry for 5 replacing the earlier.
                branch.m_nFriendCount = branch.m_mapFriend.size();
                received.append(branch);
            }
            // The whole list is read before locking, so the lock covers only the merge.
            QMutexLocker locker(&m_dataMutex);
            for (const CROWD_INFO& branch : received) {
                // A branch already held keeps its friends and their states.
                if (!m_crowInfoMap.contains(branch.m_nCrowdId)) {
                    m_crowInfoMap.insert(branch.m_nCrowdId, branch);
                }
            }
        }
    }
    bool first = false;
    {
        // Reading and setting the flag under one lock lets only one of two racing answers see it
        // unset. The hub is called after the lock is released, as its receivers may call back into
        // methods that take m_dataMutex.
        QMutexLocker locker(&m_dataMutex);
        first = !m_bBranchListNotified;
        m_bBranchListNotified = true;
    }
    if (first) {
        imHub()->RecvMsg_GetBranchListResponse();
    }
}

void QUserManger::RecvMsg_AddBranchResponse(const char* pData, int seq)
{
    // An answer whose sequence number is not the current one for this request is dropped whole: it
    // neither adds a branch nor reaches the hub.
    if (!isCurrentAnswer(ImKey::AddBranch, seq)) {
        return;
    }
    if (pData) {
        const auto answer = readBlock<AddBranchResponse_t>(pData);
        if (static_cast<qint64>(answer.user_id) == ownUserId()) {
            CROWD_INFO branch;
            branch.m_nCrowdId = static_cast<qint64>(answer.branch_id);
            branch.m_strCrowdName = detail::blockText(answer.branch_name);
            branch.m_nSort = answer.branch_sort;
            QMutexLocker locker(&m_dataMutex);
            // A branch with this id may have come with a branch list in the meantime; inserting
            // over it would lose its friends. The new branch starts with none.
            if (!m_crowInfoMap.contains(branch.m_nCrowdId)) {
                m_crowInfoMap.insert(branch.m_nCrowdId, branch);
            }
        }
    }
    imHub()->RecvMsg_AddBranchResponse();
}

void QUserManger::RecvMsg_DeleteBranchResponse(const char* /*pData*/, int seq)
{
    // The record is not read, so the hub hears of a current answer whatever its content.
    if (isCurrentAnswer(ImKey::DeleteBranch, seq)) {
        imHub()->RecvMsg_DeleteBranchResponse();
    }
}

void QUserManger::RecvMsg_UpdateBranchNameResponse(const char* pData, int seq)
{
    // The null test stands before leadingCode(), which reads from the record. Only code 0 is
    // announced; the held branch name is not changed here.
    if (isCurrentAnswer(ImKey::UpdateBranchName, seq) && pData && detail::leadingCode(pData) == 0) {
        imHub()->RecvMsg_UpdateBranchNameResponse();
    }
}

void QUserManger::RecvMsg_ChangeBranchResponse(const char* /*pData*/, int seq)
{
    if (isCurrentAnswer(ImKey::ChangeBranch, seq)) {
        imHub()->RecvMsg_ChangeBranchResponse();
    }
}

// ---- Friends -----------------------------------------------------------------

void QUserManger::RecvMsg_GetFriendIdListResponse(const char* /*pData*/, int seq)
{
    if (isCurrentAnswer(ImKey::GetFriendIdList, seq)) {
        imHub()->RecvMsg_GetFriendIdListResponse();
    }
}

void QUserManger::RecvMsg_GetFriendBaseInfoListResponse(const char* pData, int /*seq*/)
{
    // Collects the ids whose states are asked for next. With entries for 5, held in two branches,
    // and 9, held in none, it ends as just 5.
    QList<quint64> matched;
    if (pData) {
        // Reads the fields before the variable-length array only; the entries behind them are
        // fetched one at a time from the same offset.
        const auto head = detail::readHead<GetFriendBaseInfoListResponse_t>(
            pData, offsetof(GetFriendBaseInfoListResponse_t, friend_info));
        const std::size_t offset = offsetof(GetFriendBaseInfoListResponse_t, friend_info);
        QMutexLocker locker(&m_dataMutex);
        for (quint32 i = 0; i < head.friend_count; ++i) {
            const auto entry = readElement<FriendBaseInfo_t>(pData, offset, i);
            const qint64 userId = static_cast<qint64>(entry.user_id);
            bool found = false;
            // Every branch is searched, as each keeps its own record of the friend and all of them
            // must get the new profile data.
            for (CROWD_INFO& branch : m_crowInfoMap) {
                const auto held = branch.m_mapFriend.find(userId);
                if (held == branch.m_mapFriend.end()) {
                    continue;
                }
                detail::copyBounded(held->m_szNickName, entry.nick_name, sizeof(entry.nick_name));
                held->m_nAvatarId = entry.avatar_id;
                detail::copyBounded(held->m_szAvatar, entry.avatar, sizeof(entry.avatar));
                detail::copyBounded(held->m_szSign, entry.sign, sizeof(entry.sign));
                held->m_nLevel = entry.level;
                // Back to unknown until the state request sent below is answered.
                held->m_nOnlineState = kUnknownOnlineState;
                // The id is noted at the first branch that matches, so a friend in several
                // branches is asked for once.
                if (!found) {
                    found = true;
                    matched.append(entry.user_id);
                }
            }
        }
    }
    // The lock ended with the block above. That matters here, since requestHistoryCounts() takes
    // m_dataMutex itself. The test keeps a request naming nobody from being sent.
    if (!matched.isEmpty()) {
        requestOnlineStates(matched);
    }
    imHub()->RecvMsg_GetFriendBaseInfoListResponse();
    // Runs even when no entry matched or the record was null, as it works from the held branches
    // and not from this answer.
    requestHistoryCounts();
}

void QUserManger::requestOnlineStates(const QList<quint64>& userIds)
{
    // Count and ids laid end to end, as the request record describes.
    const std::size_t idsOffset = offsetof(GetUserOnlineStateRequest_t, user_id);
    // Sized for the real number of ids, which may exceed what the record type declares: three ids
    // need 24 bytes from idsOffset on.
    std::vector<char> block = detail::listRecord<GetUserOnlineStateRequest_t>(
        idsOffset, static_cast<std::size_t>(userIds.size()), sizeof(quint64));
    const qint32 count = userIds.size();
    // The count lies at the very start of the record. It and the ids are written with memcpy
    // because the buffer is plain bytes, not a constructed record.
    std::memcpy(block.data(), &count, sizeof(count));
    for (int i = 0; i < userIds.size(); ++i) {
        const quint64 id = userIds.at(i);
        // Id number i goes to idsOffset + 8 * i, so the third one starts 16 bytes after the first.
        std::memcpy(block.data() + idsOffset + sizeof(quint64) * static_cast<std::size_t>(i), &id,
                    sizeof(id));
    }
    // Mode 1 makes RecvMsg_GetUserOnlineStateResponse store the states in the friend records. The
    // block is freed when this method returns.
    Send_GetUserOnlineStateRequest(reinterpret_cast<GetUserOnlineStateRequest_t*>(block.data()), 1);
}

void QUserManger::RecvMsg_DeleteFrientResponse(const char* pData, int /*seq*/)
{
    // Announces success only. The friend leaves the branches in RecvMsg_DeleteFrientNotify, not
    // here.
    if (pData && detail::leadingCode(pData) == 0) {
        imHub()->RecvMsg_DeleteFrientResponse();
    }
}

void QUserManger::RecvMsg_DeleteFrientNotify(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto notice = readBlock<DeleteFrientNotify_t>(pData);
    const qint64 friendId = static_cast<qint64>(notice.friend_id);
    // Counts the branches that lost the friend. The hub is called that many times after unlocking:
    // twice for a friend held in two branches, not at all for a user who was in none.
    int removed = 0;
    {
        QMutexLocker locker(&m_dataMutex);
        for (CROWD_INFO& branch : m_crowInfoMap) {
            if (branch.m_mapFriend.remove(friendId) > 0) {
                branch.m_nFriendCount = branch.m_mapFriend.size();
                ++removed;
            }
        }
    }
    for (int i = 0; i < removed; ++i) {
        imHub()->RecvMsg_DeleteFrientNotify(friendId);
    }
}

void QUserManger::RecvMsg_UpdateFriendRemarkResponse(const char* pData, int seq)
{
    // A refused or outdated answer stays silent. The remark in the friend record is not touched
    // here.
    if (isCurrentAnswer(ImKey::UpdateFriendRemark, seq) && pData &&
        detail::leadingCode(pData) == 0) {
        imHub()->RecvMsg_UpdateFriendRemarkResponse();
    }
}

// ---- Profiles ----------------------------------------------------------------

void QUserManger::RecvMsg_GetUserInfoResponse(const char* pData, int seq)
{
    if (!isCurrentAnswer(ImKey::GetUserInfo, seq) || !pData) {
        return;
    }
    const auto answer = readBlock<GetUserInfoResponse_t>(pData);
    // The answer describes the user it was asked for (its second id). The
    // signed-in user's own profile takes the sex from it; another user's
    // answer is kept and announced.
    {
        QMutexLocker locker(&m_profileMutex);
        // Id 0 means that nobody is signed in; without this test an answer with a friend_id of 0
        // would be taken for the user's own. The return inside the block releases the profile lock
        // and skips both the store and the hub.
        if (m_userInfo.m_nUserID != 0 &&
            static_cast<qint64>(answer.friend_id) == m_userInfo.m_nUserID) {
            m_userInfo.m_nSex = answer.sex;
            return;
        }
    }
    {
        QMutexLocker locker(&m_dataMutex);
        // The current size serves as key, giving 0, 1, 2 and so on. Answers are not removed
        // singly, only all at once by the clearing methods, so a key does not hit an existing
        // entry; two answers about one user are both kept.
        m_userInfoAnswerMap.insert(m_userInfoAnswerMap.size(), answer);
    }
    imHub()->RecvMsg_GetUserInfoResponse();
}

// ---- Online states -------------------------------------------------------------

void QUserManger::RecvMsg_GetUserOnlineStateResponse(const char* pData, int seq)
{
    // The request's purpose and partner are noted just after it is sent.
    detail::awaitSendsNoted();
    int mode = 0;
    qint64 asked = 0;
    {
        QMutexLocker locker(&m_dataMutex);
        // Each request's mode is found by its sequence number, so an answer is treated by its own
        // purpose even when other requests were sent since. The entry is erased because it serves
        // one answer. Only an answer without a note falls back to the shared mode.
        const auto remembered = m_onlineStateModes.find(seq);
        if (remembered != m_onlineStateModes.end()) {
            mode = remembered.value();
            m_onlineStateModes.erase(remembered);
        } else {
            mode = m_nOnlineStateMode;
        }
        // take() removes the note and yields 0 where there is none, so 0 means that no room
        // partner was asked for.
        asked = m_roomPartnerRequests.take(seq);
    }
    // A failed partner request must still be reported: roomPartnerFailed() shows the texts that
    // were waiting for the address. It runs after the lock is released, since it signals the
    // interface.
    if (!pData) {
        if (asked != 0) {
            roomPartnerFailed(asked);
        }
        return;
    }
    const auto head = detail::readHead<GetUserOnlineStateResponse_t>(
        pData, offsetof(GetUserOnlineStateResponse_t, user_info));
    // Mode 2 belongs to private chat in a live room. That path looks at the first entry only and
    // stores the partner with the room, not in the friend list.
    if (mode == 2) {
        receiveRoomPartner(head, pData, asked);
        return;
    }
    const std::size_t offset = offsetof(GetUserOnlineStateResponse_t, user_info);
    QList<QPair<qint64, int>> announced;
    if (mode == 3) {
        // Chat partners who are no friends: their states are announced as
        // a friend's are; nothing of them is held.
        for (quint32 i = 0; i < head.user_count; ++i) {
            const auto entry = readElement<UserOnlineState_t>(pData, offset, i);
            // Called straight from the loop, as this mode touches no shared map and so holds no
            // lock.
            imHub()->RecvMsg_GetUserOnlineStateResponse(static_cast<qint64>(entry.user_id),
                                                        static_cast<int>(entry.online_state));
        }
        return;
    }
    // Any mode other than 1 to 3, such as the 0 left by clearSignedInState(), changes nothing.
    if (mode != 1) {
        return;
    }
    {
        QMutexLocker locker(&m_dataMutex);
        for (quint32 i = 0; i < head.user_count; ++i) {
            const auto entry = readElement<UserOnlineState_t>(pData, offset, i);
            const qint64 userId = static_cast<qint64>(entry.user_id);
            for (CROWD_INFO& branch : m_crowInfoMap) {
                const auto held = branch.m_mapFriend.find(userId);
                // An entry for someone who is no friend, or no longer one, is passed over; no
                // record is made for him.
                if (held == branch.m_mapFriend.end()) {
                    continue;
                }
                held->m_nOnlineState = static_cast<quint16>(entry.online_state);
                detail::copyBounded(held->m_szMtsAddress, entry.mts_ip, sizeof(entry.mts_ip));
                held->m_nMtsPort = entry.mts_port;
                held->m_nTerminalType = entry.terminal_type;
                // One entry per branch holding the friend, in the order of the answer. They are
                // announced after unlocking, so a receiver that queries the manager finds the new
                // states and does not wait on a lock this method still holds.
                announced.append({userId, static_cast<int>(entry.online_state)});
            }
        }
    }
    for (const auto& state : announced) {
        imHub()->RecvMsg_GetUserOnlineStateResponse(state.first, state.second);
    }
}

void QUserManger::RecvMsg_UpdateOnlineStateResponse(const char* /*pData*/, int /*seq*/)
{
    imHub()->RecvMsg_UpdateOnlineStateResponse();
}

void QUserManger::RecvMsg_FriendStateNotify(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto state = readBlock<FriendStateNotify_t>(pData);
    const qint64 userId = static_cast<qint64>(state.user_id);
    // Stays false for a user in no branch; such a push is dropped without telling the hub.
    bool held = false;
    {
        QMutexLocker locker(&m_dataMutex);
        for (CROWD_INFO& branch : m_crowInfoMap) {
            const auto found = branch.m_mapFriend.find(userId);
            if (found != branch.m_mapFriend.end()) {
                applyState(*found, state);
                held = true;
                break;
            }
        }
    }
    if (held) {
        // Outside the lock, with the values from the local copy of the push.
        imHub()->RecvMsg_FriendStateNotify(userId, state.online_state);
    }
}

void QUserManger::RecvMsg_FriendStateList(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto head =
        detail::readHead<FriendStateList_t>(pData, offsetof(FriendStateList_t, friend_state));
    const std::size_t offset = offsetof(FriendStateList_t, friend_state);
    QList<QPair<qint64, int>> announced;
    {
        QMutexLocker locker(&m_dataMutex);
        for (quint32 i = 0; i < head.friend_count; ++i) {
            // Each element has the layout of a single state push, which is why applyState() serves
            // both.
            const auto state = readElement<FriendStateNotify_t>(pData, offset, i);
            const qint64 userId = static_cast<qint64>(state.user_id);
            for (CROWD_INFO& branch : m_crowInfoMap) {
                const auto found = branch.m_mapFriend.find(userId);
                if (found != branch.m_mapFriend.end()) {
                    applyState(*found, state);
                    // Noted once per branch that holds the friend, so one held in two branches is
                    // announced twice below.
                    announced.append({userId, static_cast<int>(state.online_state)});
                }
            }
        }
    }
    for (const auto& state : announced) {
        imHub()->RecvMsg_FriendStateNotify(state.first, state.second);
    }
}

void QUserManger::RecvMsg_OnlineStatusNotify(int state)
{
    // Passed on as it came; the manager keeps no copy of this state.
    imHub()->RecvMsg_OnlineStatusNotify(state);
}

// ---- Friend settings and requests ------------------------------------------------

void QUserManger::RecvMsg_GetFriendSettingResponse(const char* pData, int /*seq*/)
{
    // A null answer leaves the last settings in place, and the signal below is sent all the same.
    if (pData) {
        const auto answer = readBlock<GetFriendSettingResponse_t>(pData);
        // Covers all five fields, so a reader under the lock cannot see the result of one answer
        // with the text of another. It ends with this block, before the signal, whose receivers
        // may want to read the settings.
        QMutexLocker locker(&m_dataMutex);
        m_nFriendSettingResult = static_cast<qint32>(answer.code);
        m_nFriendVerifyType = answer.verify_type;
        m_nFriendQuestionType = answer.question_type;
        detail::copyBounded(m_szFriendAnswer, answer.answer, sizeof(answer.answer));
        detail::copyBounded(m_szFriendSettingMsg, answer.msg, sizeof(answer.msg));
    }
    DataIntActGlobalSignal::instance()->UpdateFriendSettingInfo();
}

void QUserManger::RecvMsg_FriendSettingResponse(const char* /*pData*/, int /*seq*/)
{
    // Here and in the three handlers below, neither record nor sequence number is looked at: the
    // hub learns that an answer came, not how it turned out.
    imHub()->RecvMsg_FriendSettingResponse();
}

void QUserManger::RecvMsg_SetAttentionResponse(const char* /*pData*/, int /*seq*/)
{
    imHub()->RecvMsg_SetAttentionResponse();
}

void QUserManger::RecvMsg_SetAuthorityResponse(const char* /*pData*/, int /*seq*/)
{
    imHub()->RecvMsg_SetAuthorityResponse();
}

void QUserManger::RecvMsg_MoveToBlackListResponse(const char* /*pData*/, int /*seq*/)
{
    // The friend's record and branch are left as they are here.
    imHub()->RecvMsg_MoveToBlackListResponse();
}

// The server's acknowledgements without content for the user: nothing to do.
void QUserManger::RecvMsg_SetFriendSettingResponse(const char* /*pData*/, int /*seq*/) {}
void QUserManger::RecvMsg_GetChannelListResponse(const char* /*pData*/, int /*seq*/) {}
void QUserManger::RecvMsg_GetLiveNotifyIDListResponse(const char* /*pData*/, int /*seq*/) {}

void QUserManger::RecvMsg_AddFriendNotify(const char* pData)
{
    // The record is handed on unread, null included, so a receiver has to test the pointer itself.
    // Nothing is stored and no lock is held.
    imHub()->RecvMsg_AddFriendNotify(pData);
}

void QUserManger::RecvMsg_AddFriendRequest(const char* /*pData*/)
{
    // Only the event is passed on; the hub call carries no record.
    imHub()->RecvMsg_AddFriendRequest();
}

void QUserManger::RecvMsg_AddFriendResponse(const char* pData, int /*seq*/)
{
    // There is no sequence check, unlike in the branch handlers, so every answer reaches the hub,
    // in the order of arrival.
    imHub()->RecvMsg_AddFriendResponse(pData);
}

void QUserManger::RecvMsg_FriendVerificationRequest(const char* pData)
{
    imHub()->RecvMsg_FriendVerificationRequest(pData);
}

void QUserManger::RecvMsg_FriendVerificationResponse(const char* pData, int /*seq*/)
{
    // The outcome is not read here, and the friend lists stay unchanged; noteNewFriend() is the
    // method that adds a single friend to a branch.
    imHub()->RecvMsg_FriendVerificationResponse(pData);
}
