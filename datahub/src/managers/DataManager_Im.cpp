// Instant-messaging forwarding: the record goes to the network object's
// operation of the same name; without a network object nothing is sent (0).

#include "DataManager.h"

// Generates DataManager's instant-messaging methods from three macros and one list of expansions.
// The first macro takes the record by value and passes the address of that parameter, which is
// gone once the method returns. The second passes the caller's own pointer on, without a copy or a
// null check. The third ignores its record and returns 0 even when a network object exists. None
// of them locks: m_pCommon is set in the constructor and cleared in the destructor, and a call
// made through DataManager::withInstance holds release() back until it ends.
#define KORA_IM_FORWARD(Method, Record, Operation)                                              \
    int DataManager::Method(Record request)                                                       \
    {                                                                                             \
        return m_pCommon ? m_pCommon->Operation(&request) : 0;                                   \
    }

// Records passed by pointer (variable length, or filled by the caller).
#define KORA_IM_FORWARD_POINTER(Method, Record, Operation)                                      \
    int DataManager::Method(Record* request)                                                      \
    {                                                                                             \
        return m_pCommon ? m_pCommon->Operation(request) : 0;                                    \
    }

// Requests the network library has no operation for.
#define KORA_IM_NOTHING(Method, Record)                                                          \
    int DataManager::Method(Record /*request*/) { return 0; }

// The arguments are the method, its record type and the network operation. This line becomes a
// whole function, Send_GetFriendIdListRequest(GetFriendIdListRequest_t request), returning
// m_pCommon->GetFriendIdList(&request) or 0, so no semicolon follows. The operation is named
// separately because the names don't always match: Send_FriendSettingRequest calls
// SetFriendSetting. A record with entries stored beyond its declared size needs the pointer form,
// since a copy by value takes only the declared size and would lose them. Moving a kind from the
// last group to a forwarding macro makes it start returning the library's number.
KORA_IM_FORWARD(Send_GetFriendIdListRequest, GetFriendIdListRequest_t, GetFriendIdList)
KORA_IM_FORWARD_POINTER(Send_GetFriendBaseInfoListRequest, GetFriendBaseInfoListRequest_t,
                        GetFriendBaseInfoList)
KORA_IM_FORWARD(Send_GetGroupListRequest, GetGroupListRequest_t, GetGroupList)
KORA_IM_FORWARD(Send_AddFriendRequest, AddFriendRequest_t, AddFriend)
KORA_IM_FORWARD(Send_FriendVerificationRequest, FriendVerificationRequest_t, FriendVerification)
KORA_IM_FORWARD(Send_DeleteFrientRequest, DeleteFrientRequest_t, DeleteFrient)
KORA_IM_FORWARD(Send_AddFriendConfirmRequest, AddFriendConfirmRequest_t, AddFriendConfirm)
KORA_IM_FORWARD(Send_ChangeBranchRequest, ChangeBranchRequest_t, ChangeBranch)
KORA_IM_FORWARD(Send_GetUserInfoRequest, GetUserInfoRequest_t, GetUserInfo)
KORA_IM_FORWARD(Send_UpdateFriendRemarkRequest, UpdateFriendRemarkRequest_t, UpdateFriendRemark)
KORA_IM_FORWARD(Send_FriendSettingRequest, SetFriendSettingRequest_t, SetFriendSetting)
KORA_IM_FORWARD(Send_GetFriendSettingRequest, GetFriendSettingRequest_t, GetFriendSetting)
KORA_IM_FORWARD_POINTER(Send_GetUserOnlineStateRequest, GetUserOnlineStateRequest_t,
                        GetUserOnlineState)
KORA_IM_FORWARD(Send_AddBranchRequest, AddBranchRequest_t, AddBranch)
KORA_IM_FORWARD(Send_DeleteBranchRequest, DeleteBranchRequest_t, DeleteBranch)
KORA_IM_FORWARD(Send_UpdateBranchNameRequest, UpdateBranchNameRequest_t, UpdateBranchName)
KORA_IM_FORWARD(Send_GetBranchListRequest, GetBranchListRequest_t, GetBranchList)
KORA_IM_FORWARD(Send_UpdateOnlineStateRequest, UpdateOnlineStateRequest_t, UpdateOnlineState)
KORA_IM_FORWARD(Send_JoinGroupRequest, JoinGroupRequest_t, JoinGroup)
KORA_IM_FORWARD(Send_QuitGroupRequest, QuitGroupRequest_t, QuitGroup)
KORA_IM_FORWARD(Send_GetGroupMemberIDListRequest, GetGroupMemberIDListRequest_t,
                GetGroupMemberIDList)
KORA_IM_FORWARD_POINTER(Send_GetGroupUserBaseInfoRequest, GetGroupUserBaseInfoRequest_t,
                        GetGroupUserBaseInfo)
KORA_IM_FORWARD(Send_KickoutGroupMemberRequest, KickoutGroupMemberInfo_t, KickoutGroupMember)
KORA_IM_FORWARD(Send_SetGroupManagerRequest, SetGroupManagerInfo_t, SetGroupManager)
KORA_IM_FORWARD(Send_CreateGroupRequest, CreateGroupRequest_t, CreateGroup)
KORA_IM_FORWARD(Send_DropGroupRequest, DropGroupRequest_t, DropGroup)
KORA_IM_FORWARD(Send_UpdateGroupUserRemarkRequest, UpdateGroupUserRemarkInfo_t,
                UpdateGroupUserRemark)
KORA_IM_FORWARD(Send_UpdateGroupInfoRequest, UpdateGroupInfo_t, UpdateGroupInfo)
KORA_IM_FORWARD(Send_UpdateGroupSettingRequest, UpdateGroupSettingRequest_t, UpdateGroupSetting)
KORA_IM_FORWARD(Send_GetGroupInfoRequest, GetGroupInfoRequest_t, GetGroupInfo)
KORA_IM_FORWARD(Send_UpdateGroupNoticeRequest, UpdateGroupNotice_t, UpdateGroupNotice)
KORA_IM_FORWARD(Send_GetGroupCardRequest, GetGroupCardRequest_t, GetGroupCard)
KORA_IM_FORWARD(Send_UpdateGroupCardRequest, UpdateGroupCardRequest_t, UpdateGroupCard)
KORA_IM_FORWARD(Send_SetGroupMsgModeRequest, SetGroupMsgModeRequest_t, SetGroupMsgMode)
// The longer record goes to the same operation; its trailing value is not sent.
KORA_IM_FORWARD(Send_SetGroupMsgRequest, SetGroupMsgRequest_t, SetGroupMsgMode)
KORA_IM_FORWARD(Send_SetGroupTalkModeRequest, SetGroupTalkModeRequest_t, SetGroupTalkMode)
KORA_IM_FORWARD(Send_GetGroupOptionRequest, GetGroupOptionRequest_t, GetGroupOption)
KORA_IM_FORWARD(SendMsg_GetGroupManagerListRequest, GetGroupManagerListRequest_t,
                GetGroupManagerList)
KORA_IM_FORWARD(SendMsg_JoinGroupVerifyRequest, JoinGroupVerifyRequest_t, JoinGroupVerify)
KORA_IM_FORWARD(SendMsg_JoinGroupConfirmRequest, JoinGroupConfirmRequest_t, JoinGroupConfirm)
KORA_IM_FORWARD(Send_UpdateUserInfoResquest, UpdateUserInfo_t, UpdateUserInfo)
KORA_IM_FORWARD(Send_UpdateUserMoodRequest, UpdateUserMoodRequest_t, UpdateUserMood)
KORA_IM_FORWARD(Send_UpdateUserNicknameResquest, UpdateUserNickNameRequest_t, UpdateUserNickname)
KORA_IM_FORWARD(Send_UpdateUserAvatarResquest, UpdateAvatarRequest_t, UpdateUserAvatar)
KORA_IM_FORWARD(Send_SendMessageRequest, SendMsgRequest_t, SendMessage)
KORA_IM_FORWARD(Send_SendGroupMsgRequest, SendGroupMsgRequest_t, SendGroupMsg)
KORA_IM_FORWARD_POINTER(Send_RegisterInterestGroupIdRequest, RegisterInterestGroupIdRequest_t,
                        RegisterInterestGroupId)
KORA_IM_FORWARD_POINTER(SendMsg_UnRegisterInterestGroupIdRequest,
                        UnRegisterInterestGroupIdRequest_t, UnRegisterInterestGroupId)
KORA_IM_FORWARD_POINTER(SendMsg_GetHistoryMessageCountRequest, HistoryMessageCountRequest_t,
                        GetHistoryMessageCount)
KORA_IM_FORWARD(Send_GetHistoryMessageRequest, HistoryMessageRequest_t, GetHistoryMessage)
KORA_IM_FORWARD(SendMsg_GetHistoryGroupMessageRequest, HistoryGroupMessageRequest_t,
                GetHistoryGroupMessage)

KORA_IM_NOTHING(Send_FriendVerificationResponse, FriendVerificationResponse_t)
KORA_IM_NOTHING(Send_GetAttentionIDListRequest, GetAttentionIDListRequest_t)
KORA_IM_NOTHING(Send_GetGroupUserInfoRequest, GetGroupUserInfoRequest_t)
KORA_IM_NOTHING(Send_GroupVerificationRequest, GroupVerificationRequest_t)
KORA_IM_NOTHING(Send_GroupVerificationResponse, GroupVerificationResponse_t)
KORA_IM_NOTHING(Send_SetAttentionRequest, SetAttentionRequest_t)
KORA_IM_NOTHING(Send_SetAuthorityRequest, SetAuthorityRequest_t)
KORA_IM_NOTHING(Send_SetGroupUserGagRequest, SetGroupUserGagRequest_t)
KORA_IM_NOTHING(Send_UpdateGroupRemarkRequest, UpdateGroupRemarkRequest_t)
