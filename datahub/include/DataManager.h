#pragma once

// The data library's owner of the network library. It creates one network
// object, registers the callback receiver with it, starts it, and offers one
// forwarding operation per request: each hands the caller's record to the
// network object's operation of the same name and returns that operation's
// result, the request's sequence number, or 0 when nothing was sent. Answers
// never come back here; they arrive at the callback receiver.
//
// The host program creates the singleton on its GUI thread at start-up, before
// any other thread can ask for it; CreateInstance then also creates the data
// library's other singletons that the receiver reaches from the network
// library's threads, so none of them is ever first created there. A call
// from another thread returns the instance there is, or null: it never builds
// one and never waits for the application's thread.
//
// Without a network object the room operations return -1 (the free-voice and
// live-start requests 0) and every other operation 0.

#include "DataHubExport.h"
#include "IKoraCommon.h"
#include "ImRecords.h"
#include "ManagerRequestRecords.h"

#include <functional>

class QImDateRevInterface;

class DATAHUB_EXPORT DataManager final
{
public:
    static DataManager* CreateInstance();
    static bool isInstance();
    // Clears both pointers, waits for the uses through withInstance that are
    // under way, then stops the network object, releases it and deletes the
    // receiver (no callback can arrive after Release has returned).
    static void release();
    // The one way to send through the instance from anywhere but the
    // start-up code: runs `use` on the instance while release() cannot
    // delete it. False, and `use` not run, when there is no instance: a
    // request that comes during or after the release is dropped, never sent
    // by a new instance, and never waits for the release (which may itself
    // be waiting for the caller's callback to return).
    static bool withInstance(const std::function<void(DataManager&)>& use);

    static DataManager* m_DataManager;
    static DataManager* m_PThis;

    // ---- Room-server requests -------------------------------------------
    virtual int Send_GetUserInfoRequest(GetUserInfoRequest_s request);
    virtual int Send_EnterChannelRequest(EnterChannelRequest_s request);
    virtual int Send_ExitChannelRequest(ExitChannelRequest_s request);
    virtual int Send_GetChannelInfoRequest(GetChannelInfoRequest_s request);
    virtual int Send_SetChannelInfoRequest(SetChannelInfoRequest_s request);
    virtual int Send_SetUserInfoRequest(UserInfo_s request);
    virtual int Send_GetAnchorInfoRequest(GetAnchorInfoRequest_s request);
    virtual int Send_GetChannelManagerRequest(GetChannelManagerRequest_s request);
    virtual int Send_SetChannelManageUserInfoRequest(SetChannelManageUserInfoRequest_s request);
    virtual int Send_GetChannelNoticeRequest(GetChannelNoticeRequest_s request);
    virtual int Send_SetChannelNoticeRequest(SetChannelNoticeRequest_s request);
    virtual int Send_GetUserBlackListRequest(GetUserBlackListRequest_s request);
    virtual int Send_SetUserBlackListRequest(SetUserBlackListRequest_s request);
    virtual int Send_GetAmusementTaskRequest(GetAmusementTaskRequest_s request);
    virtual int Send_SetAmusementTaskFlowerRequest(SetAmusementTaskFlowerRequest_s request);
    virtual int Send_SetLiveNotifyMeRequest(SetLiveNotifyMeRequest_s request);
    virtual int Send_GetChannelBlackListRequest(GetChannelBlackListRequest_s request);
    virtual int Send_SetChannelBlackListRequest(SetChannelBlackListRequest_s request);
    virtual int Send_GetMicStateInfoRequest(GetMicStateInfoRequest_s request);
    virtual int Send_ControlMenuMicRequest(ControlMenuMicRequest_s request);
    virtual int Send_GetMicUserListRequest(GetMicUserListRequest_s request);
    virtual int Send_ControlMicQueueRequest(ControlMicQueueRequest_s request);
    virtual int Send_RequestFreeVoice(RequestFreeVoiceRequest_s request);
    virtual int Send_RequestNotifyLiveStart(NotifyLiveStartRequest_s request);
    virtual int Send_GetGiftRequest(GetGiftRequest_s request);
    virtual int Send_SendGiftRequest(SendGiftRequest_s request);
    virtual int Send_GetSupportTeamsRequest(GetSupportTeamsRequest_s request);
    virtual int Send_GetIntimateRequest(GetIntimateRequest_s request);
    virtual int Send_GetControlGlobalRequest(GetControlGlobalRequest_s request);
    virtual int Send_GetExpendTopUserRequest(GetExpendTopUserRequest_s request);
    virtual int Send_GetVisitRecordRequest(GetVisitRecordRequest_s request);
    virtual int Send_GetCollectionUserChannelRequest(GetCollectionUserChannelRequest_s request);
    virtual int Send_SetCollectionUserChannelRequest(SetCollectionUserChannelRequest_s request);
    virtual int Send_SetAmusementTaskHeartRequest(SetAmusementTaskHeartRequest_s request);
    virtual int Send_ShoutTrumpet(const ShoutTrumpetRequest_s& request);
    virtual int Send_GetChannelUnionListRequest(GetChannelUnionListRequest_s request);
    virtual int Send_GetOnlineUserInfoRequest(GetOnlineUserInfoRequest_s request);
    virtual int Send_GetQueryAccountBalance(QueryAccounBalancetRequest_s request);
    virtual int Send_GetVipUser(GetVipUsersRequest_s request);
    virtual int Send_GetCarConfig(const GetCarConfigRequest_s& request);
    virtual int Send_KickChannelUser(KickChannelUserRequest_s request);
    virtual int Send_SetBroadcast(SetBroadcastRequest_s request);
    virtual int GetChannelLimitUserList(const GetChannelLimitUserListRequest_s& request);
    virtual int SetChannelLimitUser(const SetChannelLimitUserRequest_s& request);
    virtual int GetChannelWriteLimit(const GetChannelWriteLimitRequest_s& request);
    virtual int SetChannelWriteLimit(const SetChannelWriteLimitRequest_s& request);

    // ---- Login, logout, keep-alive --------------------------------------
    // Logs "Send_LoginSever:: loginRequest success/error" to "loginIM.txt";
    // the block's password is never logged.
    int Send_LoginSever(LogonRequest_t request);
    int Send_Logout(LogoutRequest_t request);
    // The network library keeps its connections alive itself: sends nothing.
    void Send_KeepLive(KeepLiveInfo_t request);

    // ---- Instant-messaging requests --------------------------------------
    int Send_GetFriendIdListRequest(GetFriendIdListRequest_t request);
    int Send_GetFriendBaseInfoListRequest(GetFriendBaseInfoListRequest_t* request);
    int Send_GetGroupListRequest(GetGroupListRequest_t request);
    int Send_AddFriendRequest(AddFriendRequest_t request);
    int Send_FriendVerificationRequest(FriendVerificationRequest_t request);
    int Send_DeleteFrientRequest(DeleteFrientRequest_t request);
    int Send_AddFriendConfirmRequest(AddFriendConfirmRequest_t request);
    int Send_ChangeBranchRequest(ChangeBranchRequest_t request);
    int Send_GetUserInfoRequest(GetUserInfoRequest_t request);
    int Send_UpdateFriendRemarkRequest(UpdateFriendRemarkRequest_t request);
    int Send_FriendSettingRequest(SetFriendSettingRequest_t request);
    int Send_GetFriendSettingRequest(GetFriendSettingRequest_t request);
    int Send_GetUserOnlineStateRequest(GetUserOnlineStateRequest_t* request);
    int Send_AddBranchRequest(AddBranchRequest_t request);
    int Send_DeleteBranchRequest(DeleteBranchRequest_t request);
    int Send_UpdateBranchNameRequest(UpdateBranchNameRequest_t request);
    int Send_GetBranchListRequest(GetBranchListRequest_t request);
    int Send_UpdateOnlineStateRequest(UpdateOnlineStateRequest_t request);
    int Send_JoinGroupRequest(JoinGroupRequest_t request);
    int Send_QuitGroupRequest(QuitGroupRequest_t request);
    int Send_GetGroupMemberIDListRequest(GetGroupMemberIDListRequest_t request);
    int Send_GetGroupUserBaseInfoRequest(GetGroupUserBaseInfoRequest_t* request);
    int Send_KickoutGroupMemberRequest(KickoutGroupMemberInfo_t request);
    int Send_SetGroupManagerRequest(SetGroupManagerInfo_t request);
    int Send_CreateGroupRequest(CreateGroupRequest_t request);
    int Send_DropGroupRequest(DropGroupRequest_t request);
    int Send_UpdateGroupUserRemarkRequest(UpdateGroupUserRemarkInfo_t request);
    int Send_UpdateGroupInfoRequest(UpdateGroupInfo_t request);
    int Send_UpdateGroupSettingRequest(UpdateGroupSettingRequest_t request);
    int Send_GetGroupInfoRequest(GetGroupInfoRequest_t request);
    int Send_UpdateGroupNoticeRequest(UpdateGroupNotice_t request);
    int Send_GetGroupCardRequest(GetGroupCardRequest_t request);
    int Send_UpdateGroupCardRequest(UpdateGroupCardRequest_t request);
    int Send_SetGroupMsgModeRequest(SetGroupMsgModeRequest_t request);
    int Send_SetGroupMsgRequest(SetGroupMsgRequest_t request);
    int Send_SetGroupTalkModeRequest(SetGroupTalkModeRequest_t request);
    int Send_GetGroupOptionRequest(GetGroupOptionRequest_t request);
    int SendMsg_GetGroupManagerListRequest(GetGroupManagerListRequest_t request);
    int SendMsg_JoinGroupVerifyRequest(JoinGroupVerifyRequest_t request);
    int SendMsg_JoinGroupConfirmRequest(JoinGroupConfirmRequest_t request);
    int Send_UpdateUserInfoResquest(UpdateUserInfo_t request);
    int Send_UpdateUserMoodRequest(UpdateUserMoodRequest_t request);
    int Send_UpdateUserNicknameResquest(UpdateUserNickNameRequest_t request);
    int Send_UpdateUserAvatarResquest(UpdateAvatarRequest_t request);
    int Send_SendMessageRequest(SendMsgRequest_t request);
    int Send_SendGroupMsgRequest(SendGroupMsgRequest_t request);
    int Send_RegisterInterestGroupIdRequest(RegisterInterestGroupIdRequest_t* request);
    int SendMsg_UnRegisterInterestGroupIdRequest(UnRegisterInterestGroupIdRequest_t* request);
    int SendMsg_GetHistoryMessageCountRequest(HistoryMessageCountRequest_t* request);
    int Send_GetHistoryMessageRequest(HistoryMessageRequest_t request);
    int SendMsg_GetHistoryGroupMessageRequest(HistoryGroupMessageRequest_t request);

    // ---- Requests the network library has no operation for: return 0 -----
    int Send_FriendVerificationResponse(FriendVerificationResponse_t request);
    int Send_GetAttentionIDListRequest(GetAttentionIDListRequest_t request);
    int Send_GetGroupUserInfoRequest(GetGroupUserInfoRequest_t request);
    int Send_GroupVerificationRequest(GroupVerificationRequest_t request);
    int Send_GroupVerificationResponse(GroupVerificationResponse_t request);
    int Send_SetAttentionRequest(SetAttentionRequest_t request);
    int Send_SetAuthorityRequest(SetAuthorityRequest_t request);
    int Send_SetGroupUserGagRequest(SetGroupUserGagRequest_t request);
    int Send_UpdateGroupRemarkRequest(UpdateGroupRemarkRequest_t request);

    // ---- Expected disconnections (host program) -------------------------
    // The next disconnection report is expected: a wrong password, or the
    // user switching accounts. The receiver then reports nothing.
    void SetLoginPwdWrong();
    void SetSwitchAccFlag();

    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

private:
    DataManager();
    ~DataManager();

    IKoraCommon* m_pCommon = nullptr;
    QImDateRevInterface* m_pRevInterface = nullptr;
};

namespace detail {

// The function that makes the network object: CreateIKoraCommon unless a
// test installs a fake. Returns the previous factory.
using KoraCommonFactory = IKoraCommon* (*)();
DATAHUB_EXPORT KoraCommonFactory setKoraCommonFactory(KoraCommonFactory factory);

} // namespace detail
