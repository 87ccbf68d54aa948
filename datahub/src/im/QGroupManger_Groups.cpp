// Answers and pushes about groups as a whole: the group list (with the
// interest registration), group information (with the history requests),
// options, creation, dropping, quitting, the group and profile updates.

#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "im/ImBlockReading.h"
#include "im/ImRequestSupport.h"

#include <QMutexLocker>

#include <cstddef>
#include <cstring>
#include <vector>

using detail::blockText;
using detail::imHub;
using detail::ImKey;
using detail::isCurrentAnswer;
using detail::kGenericGroupType;
using detail::leadingCode;
using detail::readBlock;
using detail::readElement;

namespace {

// The history asked for every group after the first group information.
constexpr quint32 kHistoryWindowSeconds = 7200;
// Sent in each group's own request, so ten held groups ask for 1000 messages altogether, not 100.
constexpr quint32 kHistoryMessageCount = 100;

// Whether an answer is the last of its kind and reports success in its
// leading 32-bit result code.
bool currentAndAccepted(ImKey key, const char* pData, int seq)
{
    // The tests run left to right and stop at the first failure: leadingCode copies four bytes
    // from pData, so the null test has to stand before it.
    return isCurrentAnswer(key, seq) && pData && leadingCode(pData) == 0;
}

} // namespace

// ---- Group list ------------------------------------------------------------------

void QGroupManger::RecvMsg_GetGroupListResponse(const char* pData, int seq)
{
    // An answer to an earlier list request, arriving after a newer one was stored, fails this test
    // and leaves the map, the registration and the received flag untouched.
    if (!isCurrentAnswer(ImKey::GetGroupList, seq) || !pData) {
        return;
    }
    // Copies only the bytes before group_item, so an answer with no groups, shorter than the
    // declared type, is not read past its end. The one element declared in the type stays zero in
    // this copy; real elements come from readElement below.
    const auto head = detail::readHead<GetGroupListResponse_t>(
        pData, offsetof(GetGroupListResponse_t, group_item));
    const QUserManger* const users = QUserManger::instance();
    // A list for a user other than the one signed in is dropped whole, as is any list that arrives
    // once the user manager is gone.
    if (!users || static_cast<qint64>(head.user_id) != users->ownUserId()) {
        return;
    }
    const std::size_t offset = offsetof(GetGroupListResponse_t, group_item);
    QList<GROUP_INFO> listed;
    QList<quint64> groupIds;
    // Element i starts i * sizeof(GroupListItem_t) bytes after offset, so i = 2 skips two whole
    // items. Everything is decoded into local lists first, which keeps the data lock short and
    // leaves no pointer into the block.
    for (quint32 i = 0; i < head.group_count; ++i) {
        const auto item = readElement<GroupListItem_t>(pData, offset, i);
        GROUP_INFO group;
        group.m_nGroupId = static_cast<qint64>(item.group_id);
        group.m_strGroupName = blockText(item.group_name);
        group.m_nAvatarId = item.avatar_id;
        // The list's avatar and the one from a group information answer are held in separate
        // fields. Since the insert below replaces the whole record, m_strInfoAvatar is back at its
        // default until the next information answer.
        group.m_strListAvatar = blockText(item.avatar);
        group.m_strRemark = blockText(item.remark);
        listed.append(group);
        groupIds.append(item.group_id);
    }
    {
        // A listed group starts afresh: members and options too.
        QMutexLocker locker(&m_dataMutex);
        // Inserting merges by id: a known group is replaced, a repeated id keeps its last entry,
        // and groups absent from this answer stay in the map.
        for (const GROUP_INFO& group : listed) {
            m_groupInfoMap.insert(group.m_nGroupId, group);
        }
    }
    // Called after the lock's scope has closed, because the failure path takes m_dataMutex again
    // in promptRegistrationFailure.
    registerListedGroups(head.user_id, groupIds);
    imHub()->RecvMsg_GetGroupListResponse();
    QMutexLocker locker(&m_dataMutex);
    // Set after the announcement, so a directly connected receiver that asks groupListReceived()
    // during the first one still gets false.
    m_bGroupListReceived = true;
}

// Builds one variable-length request in a byte buffer, the head first and then one entry per
// group, and sends it. Must be called without m_dataMutex held.
void QGroupManger::registerListedGroups(quint64 userId, const QList<quint64>& groupIds)
{
    // An empty list has nothing to register (and nothing to tell the user
    // about while the message transfer connection is still being made).
    if (groupIds.isEmpty()) {
        return;
    }
    const std::size_t entriesOffset = offsetof(RegisterInterestGroupIdRequest_t, entries);
    // Three groups need entriesOffset + 3 * sizeof(GroupIdItem_t) bytes. The buffer is zeroed and
    // at least as large as the record type, so the cast for the send never names a record longer
    // than its storage.
    std::vector<char> block = detail::listRecord<RegisterInterestGroupIdRequest_t>(
        entriesOffset, static_cast<std::size_t>(groupIds.size()), sizeof(GroupIdItem_t));
    RegisterInterestGroupIdRequest_t head{};
    head.user_id = userId;
    head.count = static_cast<quint32>(groupIds.size());
    // Only the bytes before the entries are copied; the list itself is filled in by the loop.
    std::memcpy(block.data(), &head, entriesOffset);
    for (int i = 0; i < groupIds.size(); ++i) {
        GroupIdItem_t entry{};
        entry.number = groupIds.at(i);
        entry.type = kGenericGroupType;
        // Copied as bytes from a local entry, since the target is packed and may not be aligned
        // for a GroupIdItem_t. Entry 0 lands at entriesOffset, entry 1 one entry size later.
        std::memcpy(block.data() + entriesOffset + sizeof(entry) * static_cast<std::size_t>(i),
                    &entry, sizeof(entry));
    }
    const int sent = Send_RegisterInterestGroupIdRequest(
        reinterpret_cast<RegisterInterestGroupIdRequest_t*>(block.data()));
    // Zero is taken to mean that nothing was sent. This is the only failure the user hears of
    // here: the server's later answer goes to RecvMsg_RegisterInterestGroupIdResponse, which does
    // nothing.
    if (sent == 0) {
        promptRegistrationFailure();
    }
}

// ---- Group information and options ----------------------------------------------------

void QGroupManger::RecvMsg_GetGroupInfoReqsponse(const char* pData, int /*seq*/)
{
    // No sequence number is compared, so each information answer is taken. A null block changes no
    // group but is still announced, and still starts the history requests and sets the flag.
    if (pData) {
        const auto info = readBlock<GetGroupInfoResponse_t>(pData);
        QMutexLocker locker(&m_dataMutex);
        const auto group = m_groupInfoMap.find(static_cast<qint64>(info.group_id));
        // Only a group already held is updated; an unknown id is not added. Members and options in
        // the record keep their values.
        if (group != m_groupInfoMap.end()) {
            group->m_nGroupId = static_cast<qint64>(info.group_id);
            group->m_nType = static_cast<int>(info.type);
            group->m_strGroupName = blockText(info.group_name);
            group->m_strIntro = blockText(info.group_intro);
            group->m_strNotice = blockText(info.group_notice);
            group->m_strRemark = blockText(info.remark);
            group->m_strInfoAvatar = blockText(info.avatar);
            group->m_nOwnerId = static_cast<qint64>(info.owner_id);
        }
    }
    imHub()->RecvMsg_GetGroupInfoReqsponse();
    requestGroupHistoryOnce();
    QMutexLocker locker(&m_dataMutex);
    m_bGroupInfoReceived = true;
}

// Asks once for the recent messages of the groups held at that moment; clearSignedInState() clears
// the flag so that the next sign-in asks again. Groups added later are not covered by this
// request.
void QGroupManger::requestGroupHistoryOnce()
{
    QList<qint64> groupIds;
    {
        QMutexLocker locker(&m_dataMutex);
        // Test and set happen under one lock, so two answers handled at the same time cannot both
        // go on to send. The ids are copied in the same step, which lets the sending run without
        // the lock.
        if (m_bGroupHistoryRequested) {
            return;
        }
        m_bGroupHistoryRequested = true;
        groupIds = m_groupInfoMap.keys();
    }
    QUserManger* const users = QUserManger::instance();
    if (!users) {
        return; // released: no history is asked for
    }
    // Read once, so all groups are asked for the same span.
    const quint32 now = detail::nowSeconds();
    for (const qint64 groupId : groupIds) {
        HistoryGroupMessageRequest_t request{};
        request.group_number = static_cast<quint64>(groupId);
        request.group_type = kGenericGroupType;
        // With now = 1700000000 the span begins at 1699992800 and runs 7200 seconds, ending at
        // now.
        request.begin_time = now - kHistoryWindowSeconds;
        request.time_length = kHistoryWindowSeconds;
        request.message_count = kHistoryMessageCount;
        users->SendMsg_GetHistoryGroupMessageRequest(request);
    }
}

void QGroupManger::RecvMsg_GetGroupOptionReqsponse(const char* pData, int seq)
{
    // Guards the announcement as well as the data: an outdated answer is silent, while a current
    // one is announced even when it is a refusal or has no block.
    if (!isCurrentAnswer(ImKey::GetGroupOption, seq)) {
        return;
    }
    if (pData) {
        const auto option = readBlock<GetGroupOptionResponse_t>(pData);
        // A refusal carries only its code and text: the held options stay.
        if (option.code == 0) {
            QMutexLocker locker(&m_dataMutex);
            const auto group = m_groupInfoMap.find(static_cast<qint64>(option.group_id));
            if (group != m_groupInfoMap.end()) {
                group->m_nVerifyType = static_cast<int>(option.verify_type);
                group->m_nChannelID = static_cast<qint64>(option.channel_id);
                group->m_nMsgMode = option.msg_mode;
                group->m_nTalkMode = option.talk_mode;
            }
        }
    }
    imHub()->RecvMsg_GetGroupOptionReqsponse();
}

// ---- Creating, dropping and quitting -------------------------------------------------------

void QGroupManger::RecvMsg_CreateGroupReqsponse(const char* pData, int seq)
{
    if (!isCurrentAnswer(ImKey::CreateGroup, seq) || !pData) {
        return;
    }
    const auto answer = readBlock<CreateGroupResponse_t>(pData);
    const qint64 groupId = static_cast<qint64>(answer.group_id);
    // A refusal adds nothing to the map, yet it is announced below with whatever group id the
    // answer carries.
    if (answer.code == 0) {
        // The new record holds nothing but its id. It has to be in the map already, because a
        // later information or option answer fills in only groups it finds there.
        GROUP_INFO group;
        group.m_nGroupId = groupId;
        QMutexLocker locker(&m_dataMutex);
        m_groupInfoMap.insert(groupId, group);
    }
    imHub()->RecvMsg_CreateGroupReqsponse(groupId);
}

void QGroupManger::RecvMsg_DropGroupReqsponse(const char* pData, int seq)
{
    // The null test must precede readBlock, which copies the whole record from pData.
    if (!isCurrentAnswer(ImKey::DropGroup, seq) || !pData ||
        readBlock<DropGroupResponse_t>(pData).code != 0) {
        return;
    }
    qint64 groupId = 0;
    {
        QMutexLocker locker(&m_dataMutex);
        // The group comes from the remembered request, not from the answer. It is copied under the
        // lock and announced after it, so receivers may call the manager's locked queries.
        groupId = m_nDropGroupId;
    }
    // The group stays held until the drop notification arrives.
    imHub()->RecvMsg_DropGroupReqsponse(groupId);
}

void QGroupManger::RecvMsg_DropGroupNotify(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto notice = readBlock<DropGroupNotify_t>(pData);
    {
        QMutexLocker locker(&m_dataMutex);
        // Removing an id that is not held does nothing, and the notification is announced either
        // way.
        m_groupInfoMap.remove(static_cast<qint64>(notice.group_id));
    }
    imHub()->RecvMsg_DropGroupNotify(static_cast<qint64>(notice.group_id),
                                     static_cast<qint64>(notice.super_admin_user_id));
}

void QGroupManger::RecvMsg_QuitGroupResponse(const char* pData, int seq)
{
    if (!isCurrentAnswer(ImKey::QuitGroup, seq) || !pData ||
        readBlock<QuitGroupResponse_t>(pData).code != 0) {
        return;
    }
    qint64 groupId = 0;
    {
        QMutexLocker locker(&m_dataMutex);
        groupId = m_nQuitGroupId;
        // Unlike a drop, quitting removes the group as soon as the answer accepts it. Reading the
        // id and removing it under one lock ensures that the group announced is the one removed.
        m_groupInfoMap.remove(groupId);
    }
    imHub()->RecvMsg_QuitGroupResponse(groupId);
}

void QGroupManger::RecvMsg_QuitGroupNotify(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto notice = readBlock<QuitGroupNotify_t>(pData);
    const qint64 groupId = static_cast<qint64>(notice.group_id);
    const qint64 userId = static_cast<qint64>(notice.user_id);
    {
        // The member who left is no member any more.
        QMutexLocker locker(&m_dataMutex);
        const auto group = m_groupInfoMap.find(groupId);
        if (group != m_groupInfoMap.end()) {
            // Only the member's entry goes; the group itself stays held, whoever left. A user who
            // is not listed changes nothing.
            group->m_mapMember.remove(userId);
        }
    }
    imHub()->RecvMsg_QuitGroupNotify(groupId, userId);
}

// ---- Group updates ---------------------------------------------------------------------

void QGroupManger::RecvMsg_UpdateGroupCardReqsponse(const char* pData, int seq)
{
    if (currentAndAccepted(ImKey::UpdateGroupCard, pData, seq)) {
        imHub()->RecvMsg_UpdateGroupCardReqsponse();
    }
}

void QGroupManger::RecvMsg_UpdateGroupInfoReqsponse(const char* pData, int seq)
{
    if (currentAndAccepted(ImKey::UpdateGroupInfo, pData, seq)) {
        imHub()->RecvMsg_UpdateGroupInfoReqsponse();
    }
}

void QGroupManger::RecvMsg_UpdateGroupInfoResponse(const char* pData, int /*seq*/)
{
    // Only the result code counts here, not the sequence number, so a late answer is announced
    // too, through a different hub call from the handler above.
    if (pData && leadingCode(pData) == 0) {
        imHub()->RecvMsg_UpdateGroupInfoResponse();
    }
}

void QGroupManger::RecvMsg_UpdateGroupNoticeReqsponse(const char* /*pData*/, int seq)
{
    // The block is not read, so a refused notice update is announced just like an accepted one.
    if (isCurrentAnswer(ImKey::UpdateGroupNotice, seq)) {
        imHub()->RecvMsg_UpdateGroupNoticeReqsponse();
    }
}

void QGroupManger::RecvMsg_UpdateGroupRemarkReqsponse(const char* pData, int seq)
{
    if (!currentAndAccepted(ImKey::UpdateGroupUserRemark, pData, seq)) {
        return;
    }
    qint64 groupId = 0;
    {
        QMutexLocker locker(&m_dataMutex);
        // The remembered id tells receivers which group's remark was changed; the held remark is
        // not touched here.
        groupId = m_nRemarkGroupId;
    }
    imHub()->RecvMsg_UpdateGroupRemarkReqsponse(groupId);
}

void QGroupManger::RecvMsg_UpdateGroupSettingReqsponse(const char* pData, int seq)
{
    if (currentAndAccepted(ImKey::UpdateGroupSetting, pData, seq)) {
        imHub()->RecvMsg_UpdateGroupSettingReqsponse();
    }
}

void QGroupManger::RecvMsg_SetGroupMsgModeResponse(const char* pData, int seq)
{
    // The held m_nMsgMode is not changed by this answer; RecvMsg_GetGroupOptionReqsponse is what
    // writes it, and the talk mode likewise.
    if (currentAndAccepted(ImKey::SetGroupMsgMode, pData, seq)) {
        imHub()->RecvMsg_SetGroupMsgModeResponse();
    }
}

void QGroupManger::RecvMsg_SetGroupTalkModeResponse(const char* pData, int seq)
{
    if (currentAndAccepted(ImKey::SetGroupTalkMode, pData, seq)) {
        imHub()->RecvMsg_SetGroupTalkModeResponse();
    }
}

void QGroupManger::RecvMsg_UpdateGroupCardNotify(const char* /*pData*/)
{
    // Like the notifications that follow, this passes on only the fact of a change: the block is
    // ignored and the held groups keep their old values until an answer refreshes them.
    imHub()->RecvMsg_UpdateGroupCardNotify();
}

void QGroupManger::RecvMsg_UpdateGroupInfoNotify(const char* /*pData*/)
{
    imHub()->RecvMsg_UpdateGroupInfoNotify();
}

void QGroupManger::RecvMsg_UpdateGroupNoticeNotify(const char* /*pData*/)
{
    imHub()->RecvMsg_UpdateGroupNoticeNotify();
}

void QGroupManger::RecvMsg_UpdateGroupRemarkNotify(const char* /*pData*/)
{
    imHub()->RecvMsg_UpdateGroupRemarkNotify();
}

void QGroupManger::RecvMsg_UpdateGroupSettingNotify(const char* /*pData*/)
{
    imHub()->RecvMsg_UpdateGroupSettingNotify();
}

void QGroupManger::RecvMsg_UpdateGroupStateNotify(const char* /*pData*/)
{
    imHub()->RecvMsg_UpdateGroupStateNotify();
}

// ---- Profile updates sent by the user manager ---------------------------------------------

void QGroupManger::RecvMsg_UpdateUserInfoReqsponse(const char* /*pData*/, int seq)
{
    // Announced like the mood, nickname and avatar answers.
    if (isCurrentAnswer(ImKey::UpdateUserInfo, seq)) {
        imHub()->RecvMsg_UpdateUserInfoReqsponse();
    }
}

void QGroupManger::RecvMsg_UpdateUserMoodReqsponse(const char* /*pData*/, int seq)
{
    // The sequence store is common to both managers, so the number can be compared here although
    // the user manager sent the request. The result code is not looked at.
    if (isCurrentAnswer(ImKey::UpdateUserMood, seq)) {
        imHub()->RecvMsg_UpdateUserMoodReqsponse();
    }
}

void QGroupManger::RecvMsg_UpdateUserNicknameReqsponse(const char* /*pData*/, int seq)
{
    if (isCurrentAnswer(ImKey::UpdateUserNickname, seq)) {
        imHub()->RecvMsg_UpdateUserNicknameReqsponse();
    }
}

void QGroupManger::RecvMsg_UpdateUserAvatarReqsponse(const char* /*pData*/, int seq)
{
    if (isCurrentAnswer(ImKey::UpdateUserAvatar, seq)) {
        imHub()->RecvMsg_UpdateUserAvatarReqsponse();
    }
}

// ---- Verification and acknowledgements ---------------------------------------------------

void QGroupManger::RecvMsg_GroupVerificationRequest(const char* /*pData*/)
{
    imHub()->RecvMsg_GroupVerificationRequest();
}

void QGroupManger::RecvMsg_GroupVerificationResponse(const char* /*pData*/, int /*seq*/)
{
    imHub()->RecvMsg_GroupVerificationResponse();
}

// Acknowledgements without content for the user: nothing to do.
void QGroupManger::RecvMsg_GetGroupUserInfoReqsponse(const char* /*pData*/, int /*seq*/) {}
void QGroupManger::RecvMsg_JoinGroupConfirmReqsponse(const char* /*pData*/, int /*seq*/) {}
void QGroupManger::RecvMsg_JoinGroupVerifyReqsponse(const char* /*pData*/, int /*seq*/) {}
void QGroupManger::RecvMsg_RegisterInterestGroupIdResponse(const char* /*pData*/, int /*seq*/) {}
void QGroupManger::RecvMsg_UnRegisterInterestGroupIdResponse(const char* /*pData*/, int /*seq*/) {}
