// Answers and pushes about group members: member ids, base information,
// cards, joining, manager roles, the manager list, removals and join
// requests.

#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "im/ImBlockReading.h"
#include "im/ImRequestSupport.h"
#include "im/ImSharedBlock.h"
#include "managers/BoundedCopy.h"

#include <QMutexLocker>

#include <cstddef>
#include <cstring>
#include <vector>

using detail::blockText;
using detail::imHub;
using detail::ImKey;
using detail::isCurrentAnswer;
using detail::leadingCode;
using detail::readBlock;
using detail::readElement;

namespace {

// Roles of a member.
constexpr int kManagerRole = 1;
constexpr int kMemberRole = 2;

// The fields other than the id keep the defaults of GroupMemberInfo until a base information or
// card answer fills them in.
GroupMemberInfo bareMember(qint64 userId)
{
    GroupMemberInfo member;
    member.m_nUserID = userId;
    return member;
}

} // namespace

// Mode 1 raises the base information event and any other value the GetSetGroupUser event. Both
// callers release m_dataMutex first, so a hub listener that comes back into this class does not
// meet a mutex its own thread already holds.
void QGroupManger::announceMembers(int mode)
{
    if (mode == 1) {
        imHub()->RecvMsg_GetGroupUserBaseInfoResponse();
    } else {
        imHub()->RecvMsg_GetSetGroupUser();
    }
}

// Builds one variable-length record, the fixed fields followed directly by the ids, and sends it.
// The buffer belongs to this method and is freed on return, so the pointer handed on is valid only
// during the send. An empty list still sends a record, with a count of 0.
void QGroupManger::requestMemberBaseInfo(quint64 groupId, const QList<quint64>& userIds)
{
    const std::size_t idsOffset = offsetof(GetGroupUserBaseInfoRequest_t, user_ids);
    std::vector<char> block = detail::listRecord<GetGroupUserBaseInfoRequest_t>(
        idsOffset, static_cast<std::size_t>(userIds.size()), sizeof(quint64));
    GetGroupUserBaseInfoRequest_t head{};
    head.group_id = groupId;
    head.count = static_cast<quint32>(userIds.size());
    // Copies only the bytes in front of user_ids; the ids themselves are written by the loop. With
    // three ids they take 24 bytes, and the one at index 2 lands at idsOffset + 16.
    std::memcpy(block.data(), &head, idsOffset);
    for (int i = 0; i < userIds.size(); ++i) {
        const quint64 id = userIds.at(i);
        std::memcpy(block.data() + idsOffset + sizeof(id) * static_cast<std::size_t>(i), &id,
                    sizeof(id));
    }
    Send_GetGroupUserBaseInfoRequest(
        reinterpret_cast<GetGroupUserBaseInfoRequest_t*>(block.data()));
}

// ---- Member lists ------------------------------------------------------------------

void QGroupManger::RecvMsg_GetGroupMemberIDListResponse(const char* pData, int seq)
{
    if (!isCurrentAnswer(ImKey::GetGroupMemberIDList, seq)) {
        return;
    }
    // A null answer leaves this list empty, yet the steps below still run: a request with no ids
    // goes out, the hub is told and the received flag is set.
    QList<quint64> userIds;
    if (pData) {
        // Reads just the part before the id array, since the length of the record depends on
        // user_count; the ids are then fetched one at a time.
        const auto head = detail::readHead<GetGroupMemberIDListResponse_t>(
            pData, offsetof(GetGroupMemberIDListResponse_t, user_id));
        const std::size_t offset = offsetof(GetGroupMemberIDListResponse_t, user_id);
        for (quint32 i = 0; i < head.user_count; ++i) {
            userIds.append(readElement<quint64>(pData, offset, i));
        }
    }
    qint64 groupId = 0;
    {
        QMutexLocker locker(&m_dataMutex);
        // The group comes from what Send_GetGroupMemberIDListRequest noted, not from the answer.
        // The sequence check above is what ties this answer to that note.
        groupId = m_nMemberListGroupId;
        const auto group = m_groupInfoMap.find(groupId);
        if (group != m_groupInfoMap.end()) {
            // Bare ids until their base information arrives.
            for (const quint64 id : userIds) {
                // Inserting replaces an entry with the same key, so a member who already had
                // details goes back to a bare id, and a repeated id ends up as one entry.
                group->m_mapMember.insert(static_cast<qint64>(id),
                                          bareMember(static_cast<qint64>(id)));
            }
        }
    }
    // Runs after the mutex is released. Send_GetGroupMemberIDListRequest takes m_dataMutex inside
    // the send-and-store step, so entering that step with the mutex held would reverse the lock
    // order and could deadlock.
    requestMemberBaseInfo(static_cast<quint64>(groupId), userIds);
    imHub()->RecvMsg_GetGroupMemberIDListResponse();
    QMutexLocker locker(&m_dataMutex);
    // Set last, under a second lock, so that the hub call before it runs without the mutex.
    m_bMemberIdListReceived = true;
}

void QGroupManger::RecvMsg_GetGroupUserBaseInfoResponse(const char* pData, int seq)
{
    if (!isCurrentAnswer(ImKey::GetGroupUserBaseInfo, seq)) {
        return;
    }
    int mode = 0;
    {
        QMutexLocker locker(&m_dataMutex);
        // Taken under the same lock as the update and used after it is released. The mode is the
        // one noted by the latest member list request, also when the base information was asked
        // for because somebody joined.
        mode = m_nMemberListMode;
        if (pData) {
            const auto head = detail::readHead<GetGroupUserBaseInfoResponse_t>(
                pData, offsetof(GetGroupUserBaseInfoResponse_t, user_info));
            const auto group = m_groupInfoMap.find(static_cast<qint64>(head.group_id));
            if (group != m_groupInfoMap.end()) {
                const std::size_t offset = offsetof(GetGroupUserBaseInfoResponse_t, user_info);
                for (quint32 i = 0; i < head.user_count; ++i) {
                    const auto entry = readElement<GroupUserBaseInfo_t>(pData, offset, i);
                    const auto member = group->m_mapMember.find(static_cast<qint64>(entry.user_id));
                    // Base information only completes members already in the map. An id that was
                    // not put there by the id list, a join or a card is skipped rather than added.
                    if (member == group->m_mapMember.end()) {
                        continue;
                    }
                    member->m_nUserID = static_cast<qint64>(entry.user_id);
                    member->m_strNickName = blockText(entry.nick_name);
                    member->m_nAvatarId = entry.avatar_id;
                    member->m_strAvatar = blockText(entry.avatar);
                    member->m_nOnlineState = entry.online_state;
                    member->m_nRole = entry.role;
                }
            }
        }
    }
    // Reached for a null answer or an unknown group as well, so whoever waits for the member list
    // is still told.
    announceMembers(mode);
}

void QGroupManger::RecvMsg_GetGroupCardReqsponse(const char* pData, int seq)
{
    if (!isCurrentAnswer(ImKey::GetGroupCard, seq)) {
        return;
    }
    if (pData) {
        const auto card = readBlock<GetGroupCardResponse_t>(pData);
        // The lock lasts to the end of this block, which keeps the hub call below outside it.
        QMutexLocker locker(&m_dataMutex);
        const auto group = m_groupInfoMap.find(static_cast<qint64>(card.group_id));
        if (group != m_groupInfoMap.end()) {
            const qint64 userId = static_cast<qint64>(card.user_id);
            auto member = group->m_mapMember.find(userId);
            // Unlike base information, a card may create its member. Only name, telephone, email
            // and remark are written afterwards, so an existing member keeps role, avatar and
            // online state.
            if (member == group->m_mapMember.end()) {
                member = group->m_mapMember.insert(userId, bareMember(userId));
            }
            member->m_strNickName = blockText(card.nickname);
            member->m_strTel = blockText(card.tel);
            member->m_strEmail = blockText(card.email);
            member->m_strRemark = blockText(card.remark);
        }
    }
    imHub()->RecvMsg_GetGroupCardReqsponse();
}

void QGroupManger::RecvMsg_GetGroupManagerListReqsponse(const char* pData, int /*seq*/)
{
    if (!pData) {
        return;
    }
    const auto head = detail::readHead<GetGroupManagerListResponse_t>(
        pData, offsetof(GetGroupManagerListResponse_t, group_user_id));
    const std::size_t offset = offsetof(GetGroupManagerListResponse_t, group_user_id);
    // Size of the fixed part plus the ids: three managers need offset + 24 bytes.
    const std::size_t needed = offset + sizeof(quint64) * std::size_t{head.manager_count};
    // The block is at least one whole structure, because the hub sees it as
    // GetGroupManagerListResponse_t even when there are few or no managers. The copy below still
    // reads only the needed bytes from pData.
    detail::SharedBlock block(needed > sizeof(head) ? needed : sizeof(head));
    std::memcpy(block.data(), pData, needed);
    imHub()->RecvMsg_GetGroupManagerListReqsponse(block.as<GetGroupManagerListResponse_t>());
}

// ---- Joining and leaving ---------------------------------------------------------------

void QGroupManger::RecvMsg_JoinGroupResponse(const char* pData, int /*seq*/)
{
    if (!pData) {
        return;
    }
    const auto answer = readBlock<JoinGroupResponse_t>(pData);
    const qint64 groupId = static_cast<qint64>(answer.group_id);
    // Carries the result of the lookup out of the locked block, so that the base information
    // request is sent without the mutex. For a group not in the map no request is made, but the
    // hub still gets the answer.
    bool held = false;
    {
        QMutexLocker locker(&m_dataMutex);
        const auto group = m_groupInfoMap.find(groupId);
        if (group != m_groupInfoMap.end()) {
            held = true;
            group->m_mapMember.insert(static_cast<qint64>(answer.user_id),
                                      bareMember(static_cast<qint64>(answer.user_id)));
        }
    }
    if (held) {
        requestMemberBaseInfo(answer.group_id, {answer.user_id});
    }
    imHub()->RecvMsg_JoinGroupResponse(answer);
}

void QGroupManger::RecvMsg_JoinGroupNotify(const char* pData)
{
    if (pData) {
        imHub()->RecvMsg_JoinGroupNotify(readBlock<JoinGroupNotify_t>(pData));
    }
}

void QGroupManger::RecvMsg_KickoutGroupMemberResponse(const char* pData, int seq)
{
    // The null test has to stand before leadingCode, which reads from pData. The hub hears only of
    // a current answer whose code is 0.
    if (isCurrentAnswer(ImKey::KickoutGroupMember, seq) && pData && leadingCode(pData) == 0) {
        imHub()->RecvMsg_KickoutGroupMemberResponse();
    }
}

void QGroupManger::RecvMsg_KickoutGroupMemberNotify(const char* pData)
{
    if (pData) {
        imHub()->RecvMsg_KickoutGroupMemberNotify(pData);
    }
}

// ---- Manager roles ----------------------------------------------------------------------

void QGroupManger::RecvMsg_SetGroupManagerResponse(const char* pData, int seq)
{
    // Only the leading code of the answer is used. Group, member and new role come from
    // m_setManagerRequest, filled in by Send_SetGroupManagerRequest before it sends.
    if (!isCurrentAnswer(ImKey::SetGroupManager, seq) || !pData || leadingCode(pData) != 0) {
        return;
    }
    qint64 groupId = 0;
    {
        QMutexLocker locker(&m_dataMutex);
        groupId = m_setManagerRequest.m_nGroupId;
        const auto group = m_groupInfoMap.find(groupId);
        if (group != m_groupInfoMap.end()) {
            const auto member = group->m_mapMember.find(m_setManagerRequest.m_nUserId);
            if (member != group->m_mapMember.end()) {
                // A control value of 1 stores role 1, manager; any other value stores role 2,
                // ordinary member.
                member->m_nRole =
                    m_setManagerRequest.m_nControlValue == 1 ? kManagerRole : kMemberRole;
            }
        }
    }
    imHub()->RecvMsg_SetGroupManagerResponse(groupId);
}

// A push carries its own group, member and control value, so it needs neither a sequence check nor
// the noted request. The hub is told even if the group or member is not in the map.
void QGroupManger::RecvMsg_SetGroupManagerNotify(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto notice = readBlock<SetGroupManagerNotify_t>(pData);
    const qint64 groupId = static_cast<qint64>(notice.group_id);
    const qint64 userId = static_cast<qint64>(notice.user_id);
    {
        QMutexLocker locker(&m_dataMutex);
        const auto group = m_groupInfoMap.find(groupId);
        if (group != m_groupInfoMap.end()) {
            const auto member = group->m_mapMember.find(userId);
            if (member != group->m_mapMember.end()) {
                member->m_nRole = notice.control_value == 1 ? kManagerRole : kMemberRole;
            }
        }
    }
    imHub()->RecvMsg_SetGroupManagerNotify(groupId, userId);
}

// ---- Join requests and audits -------------------------------------------------------------

void QGroupManger::RecvMsg_JoinGroupAuditNotify(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto in = readBlock<JoinGroupAuditNotify_t>(pData);
    // Starts from zeros and is filled field by field, so the hub gets the text up to its end and
    // not whatever followed it in the received buffer.
    JoinGroupAuditNotify_t out{};
    out.code = in.code;
    detail::copyBounded(out.msg, in.msg, sizeof(in.msg));
    out.user_id = in.user_id;
    out.group_id = in.group_id;
    out.group_manager_id = in.group_manager_id;
    imHub()->RecvMsg_JoinGroupAuditNotify(out);
}

void QGroupManger::RecvMsg_JoinGroupVerifyRequest(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto in = readBlock<JoinGroupVerifyRequest_t>(pData);
    JoinGroupVerifyRequest_t out{};
    out.user_id = in.user_id;
    out.group_id = in.group_id;
    out.verify_type = in.verify_type;
    // The text goes through the bounded copy into the zeroed record, with the size of the field as
    // its limit.
    detail::copyBounded(out.verify_msg, in.verify_msg, sizeof(in.verify_msg));
    out.group_manager_id = in.group_manager_id;
    imHub()->RecvMsg_JoinGroupVerifyRequest(out);
}
