// The group manager's requests: each passes the caller's record unchanged to
// the network bridge and returns its sequence number (0 when nothing was
// sent); the kinds with a key store the number in the same step as the send.

#include "DataManager.h"
#include "ImSeCodeLink.h"
#include "QGroupManger.h"
#include "im/ImRequestSupport.h"

#include <QMutexLocker>

using detail::ImKey;
using detail::sendAndStore;
using detail::sendOnly;

// The lambda borrows the request by reference, which is enough because it runs, if at all, before
// sendAndStore returns its result. The key names the slot for the sequence number, which a later
// request of the same kind overwrites.
int QGroupManger::Send_CreateGroupRequest(CreateGroupRequest_t request)
{
    return sendAndStore(ImKey::CreateGroup,
                        [&](DataManager& m) { return m.Send_CreateGroupRequest(request); });
}

int QGroupManger::Send_DropGroupRequest(DropGroupRequest_t request)
{
    {
        // The id is noted before the send, so it is in place even if the answer arrives on another
        // thread before this call returns. The lock ends before sendAndStore, because the member
        // list request takes the two in the opposite order. The note stays when nothing is sent.
        QMutexLocker locker(&m_dataMutex);
        m_nDropGroupId = static_cast<qint64>(request.group_id);
    }
    return sendAndStore(ImKey::DropGroup,
                        [&](DataManager& m) { return m.Send_DropGroupRequest(request); });
}

int QGroupManger::Send_GetGroupCardRequest(GetGroupCardRequest_t request)
{
    // RecvMsg_GetGroupCardReqsponse checks its answer against the number stored here, so when two
    // cards are asked for in quick succession only the later one is taken up.
    return sendAndStore(ImKey::GetGroupCard,
                        [&](DataManager& m) { return m.Send_GetGroupCardRequest(request); });
}

int QGroupManger::Send_GetGroupInfoRequest(GetGroupInfoRequest_t request)
{
    return sendAndStore(ImKey::GetGroupInfo,
                        [&](DataManager& m) { return m.Send_GetGroupInfoRequest(request); });
}

int QGroupManger::Send_GetGroupListRequest(GetGroupListRequest_t request)
{
    return sendAndStore(ImKey::GetGroupList,
                        [&](DataManager& m) { return m.Send_GetGroupListRequest(request); });
}

// Has three outcomes. An unknown group returns 0 and changes no notes; a group with members
// returns 0 and announces them from what is held; a group without members sends the request. So 0
// is not always a failure: with five members held and mode 1, the hub's base information event is
// raised before this call returns.
int QGroupManger::Send_GetGroupMemberIDListRequest(GetGroupMemberIDListRequest_t request, int mode)
{
    const qint64 groupId = static_cast<qint64>(request.group_id);
    bool announce = false;
    // The decision, the send and the store of the result are one step for
    // the answer handler: a late answer to an earlier request is dropped.
    const int result =
        ImSeCodeLink::instance()->sendAndStore(static_cast<int>(ImKey::GetGroupMemberIDList), [&] {
            {
                // Held only for the decision and the notes, and released before the send below.
                QMutexLocker locker(&m_dataMutex);
                const auto group = m_groupInfoMap.constFind(groupId);
                if (group == m_groupInfoMap.constEnd()) {
                    return 0;
                }
                // Noted before the member check, because RecvMsg_GetGroupUserBaseInfoResponse
                // reads it later to choose which event to raise.
                m_nMemberListMode = mode;
                // One entry is enough to skip the request, and entries that are still bare ids
                // count too.
                if (!group->m_mapMember.isEmpty()) {
                    announce = true;
                    return 0;
                }
                // RecvMsg_GetGroupMemberIDListResponse files the ids under this group, so it must
                // change in the same step as the stored sequence number.
                m_nMemberListGroupId = groupId;
            }
            // Plain sendOnly, since the enclosing call already stores the result under the key.
            return sendOnly(
                [&](DataManager& m) { return m.Send_GetGroupMemberIDListRequest(request); });
        });
    // Done after the step and the mutex are both finished, so that hub listeners may make new
    // requests.
    if (announce) {
        announceMembers(mode);
    }
    return result;
}

int QGroupManger::Send_GetGroupOptionRequest(GetGroupOptionRequest_t request)
{
    return sendAndStore(ImKey::GetGroupOption,
                        [&](DataManager& m) { return m.Send_GetGroupOptionRequest(request); });
}

// The record is of variable length and stays the caller's. requestMemberBaseInfo frees its buffer
// once this returns, so the pointer must not be kept for later use.
int QGroupManger::Send_GetGroupUserBaseInfoRequest(GetGroupUserBaseInfoRequest_t* request)
{
    return sendAndStore(ImKey::GetGroupUserBaseInfo, [&](DataManager& m) {
        return m.Send_GetGroupUserBaseInfoRequest(request);
    });
}

int QGroupManger::Send_GetGroupUserInfoRequest(GetGroupUserInfoRequest_t request)
{
    // No key is involved here, so the returned number is the only link the caller has between this
    // request and its answer.
    return sendOnly([&](DataManager& m) { return m.Send_GetGroupUserInfoRequest(request); });
}

int QGroupManger::Send_GroupVerificationRequest(GroupVerificationRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_GroupVerificationRequest(request); });
}

int QGroupManger::Send_GroupVerificationResponse(GroupVerificationResponse_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_GroupVerificationResponse(request); });
}

int QGroupManger::Send_JoinGroupRequest(JoinGroupRequest_t request)
{
    return sendAndStore(ImKey::JoinGroup,
                        [&](DataManager& m) { return m.Send_JoinGroupRequest(request); });
}

int QGroupManger::Send_KickoutGroupMemberRequest(KickoutGroupMemberInfo_t request)
{
    // The number stored here is the one RecvMsg_KickoutGroupMemberResponse compares before it
    // tells the hub.
    return sendAndStore(ImKey::KickoutGroupMember,
                        [&](DataManager& m) { return m.Send_KickoutGroupMemberRequest(request); });
}

int QGroupManger::Send_QuitGroupRequest(QuitGroupRequest_t request)
{
    {
        // Follows the same order as dropping a group, but with a slot of its own, so a quit and a
        // drop under way together do not overwrite each other's id.
        QMutexLocker locker(&m_dataMutex);
        m_nQuitGroupId = static_cast<qint64>(request.group_id);
    }
    return sendAndStore(ImKey::QuitGroup,
                        [&](DataManager& m) { return m.Send_QuitGroupRequest(request); });
}

int QGroupManger::Send_RegisterInterestGroupIdRequest(RegisterInterestGroupIdRequest_t* request)
{
    return sendAndStore(ImKey::RegisterInterestGroupId, [&](DataManager& m) {
        return m.Send_RegisterInterestGroupIdRequest(request);
    });
}

int QGroupManger::Send_UnRegisterInterestGroupIdRequest(UnRegisterInterestGroupIdRequest_t* request)
{
    return sendAndStore(ImKey::UnRegisterInterestGroupId, [&](DataManager& m) {
        return m.SendMsg_UnRegisterInterestGroupIdRequest(request);
    });
}

int QGroupManger::Send_SendGroupMsgRequest(SendGroupMsgRequest_t request)
{
    // Callers that send several messages can match each one by the returned number:
    // RecvMsg_RecvSendGroupMsgResponse emits GroupLineAnswered for every answer and only then
    // drops those that are not current.
    return sendAndStore(ImKey::SendGroupMsg,
                        [&](DataManager& m) { return m.Send_SendGroupMsgRequest(request); });
}

int QGroupManger::Send_SetGroupManagerRequest(SetGroupManagerInfo_t request)
{
    {
        // All the fields change under one lock, so the answer handler cannot see a mix of two
        // requests. For group 10, member 20 and control value 1, a current answer with code 0
        // gives member 20 of group 10 role 1. If a second request follows first, the earlier
        // answer is no longer current and is not applied to the newer note.
        QMutexLocker locker(&m_dataMutex);
        m_setManagerRequest.m_nGroupId = static_cast<qint64>(request.group_id);
        // group_user_id is the member whose role changes, while user_id, stored next, is the
        // operator.
        m_setManagerRequest.m_nUserId = static_cast<qint64>(request.group_user_id);
        m_setManagerRequest.m_nOperatorId = static_cast<qint64>(request.user_id);
        m_setManagerRequest.m_nControlValue = request.control_value;
    }
    return sendAndStore(ImKey::SetGroupManager,
                        [&](DataManager& m) { return m.Send_SetGroupManagerRequest(request); });
}

int QGroupManger::Send_SetGroupMsgModeRequest(SetGroupMsgModeRequest_t request)
{
    return sendAndStore(ImKey::SetGroupMsgMode,
                        [&](DataManager& m) { return m.Send_SetGroupMsgModeRequest(request); });
}

int QGroupManger::Send_SetGroupMsgRequest(SetGroupMsgRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_SetGroupMsgRequest(request); });
}

int QGroupManger::Send_SetGroupTalkModeRequest(SetGroupTalkModeRequest_t request)
{
    return sendAndStore(ImKey::SetGroupTalkMode,
                        [&](DataManager& m) { return m.Send_SetGroupTalkModeRequest(request); });
}

int QGroupManger::Send_SetGroupUserGagRequest(SetGroupUserGagRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.Send_SetGroupUserGagRequest(request); });
}

int QGroupManger::Send_UpdateGroupCardRequest(UpdateGroupCardRequest_t request)
{
    return sendAndStore(ImKey::UpdateGroupCard,
                        [&](DataManager& m) { return m.Send_UpdateGroupCardRequest(request); });
}

int QGroupManger::Send_UpdateGroupInfoRequest(UpdateGroupInfo_t request)
{
    return sendAndStore(ImKey::UpdateGroupInfo,
                        [&](DataManager& m) { return m.Send_UpdateGroupInfoRequest(request); });
}

int QGroupManger::Send_UpdateGroupNoticeRequest(UpdateGroupNotice_t request)
{
    return sendAndStore(ImKey::UpdateGroupNotice,
                        [&](DataManager& m) { return m.Send_UpdateGroupNoticeRequest(request); });
}

int QGroupManger::Send_UpdateGroupRemarkRequest(UpdateGroupRemarkRequest_t request)
{
    {
        // There is one slot and no key for this kind, so the noted id is that of the latest remark
        // request.
        QMutexLocker locker(&m_dataMutex);
        m_nRemarkGroupId = static_cast<qint64>(request.group_id);
    }
    return sendOnly([&](DataManager& m) { return m.Send_UpdateGroupRemarkRequest(request); });
}

int QGroupManger::Send_UpdateGroupSettingRequest(UpdateGroupSettingRequest_t request)
{
    return sendAndStore(ImKey::UpdateGroupSetting,
                        [&](DataManager& m) { return m.Send_UpdateGroupSettingRequest(request); });
}

int QGroupManger::Send_UpdateGroupUserRemarkRequest(UpdateGroupUserRemarkInfo_t request)
{
    return sendAndStore(ImKey::UpdateGroupUserRemark, [&](DataManager& m) {
        return m.Send_UpdateGroupUserRemarkRequest(request);
    });
}

int QGroupManger::SendMsg_GetGroupManagerListRequest(GetGroupManagerListRequest_t request)
{
    // Goes without a key, in line with RecvMsg_GetGroupManagerListReqsponse, which ignores the
    // sequence number and passes on each answer that is not null.
    return sendOnly([&](DataManager& m) { return m.SendMsg_GetGroupManagerListRequest(request); });
}

int QGroupManger::SendMsg_JoinGroupConfirmRequest(JoinGroupConfirmRequest_t request)
{
    return sendOnly([&](DataManager& m) { return m.SendMsg_JoinGroupConfirmRequest(request); });
}

int QGroupManger::SendMsg_JoinGroupVerifyRequest(JoinGroupVerifyRequest_t request)
{
    // Sends the same record type that RecvMsg_JoinGroupVerifyRequest receives as a push, so a
    // change to its layout affects both directions.
    return sendOnly([&](DataManager& m) { return m.SendMsg_JoinGroupVerifyRequest(request); });
}
