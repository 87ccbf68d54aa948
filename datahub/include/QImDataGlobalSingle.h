#pragma once

#include "DataHubExport.h"
#include "DataHubRecords.h"
#include "HubNetworkRecords.h"

#include <QObject>
#include <QString>

#include <mutex>

// The process-wide hub that publishes the results of the instant-messaging
// connection (login, keep-alive, friends, groups, messages) and of the
// lobby's web lists as signals. The instant-messaging managers and the web
// client call its entry points after they have stored their data; each entry
// point emits one signal. The host side connects by signature string: the
// signals' names, argument types and names are part of the interface.
//
// Entry points run on the thread that delivered the data (network callback
// threads, web request threads). A `const char*` argument points into a record
// that the network library frees when its callback returns: connect to such a
// signal directly and copy what you keep before returning. The pointers to
// GetGroupManagerListResponse_t, HistoryMessageResponse_t and
// HistoryGroupMessageResponse_t are heap copies that the data library owns:
// a receiver, direct or queued, reads the copy during its slot and never
// frees it; the copy is freed after its last receiver (QUserManger.h).
class DATAHUB_EXPORT QImDataGlobalSingle : public QObject
{
    Q_OBJECT

public:
    QImDataGlobalSingle();
    ~QImDataGlobalSingle() override;

    // The hub, created on the first call (once, also when several threads
    // ask together) and published in g_pImDataGloSignal.
    static QImDataGlobalSingle* instance();
    static bool isInstance();
    static void release();

    // A copy of the last friend message (type 0), taken under the hub's lock;
    // receivers of Signal_RecvMessage read it here.
    RecvMsgRequest_t lastRecvMsg() const;

signals:
    void Signal_LoginResponse();
    void Signal_KeepLiveResponse(int result);
    void Signal_LogoutResponse();
    void Signal_KickUserOffline();
    void Signal_GetFriendIdListResponse();
    void Signal_GetGroupListResponse();
    void Signal_GetChannelListResponse();
    void Signal_GetLiveNotifyIDListResponse();
    void Signal_DnsIpForLogin();
    void Signal_AddFriendRequest();
    void Signal_AddFriendResponse(AddFriendResponse_t);
    void Signal_FriendVerificationRequest(FriendVerificationRequest_t);
    void Signal_FriendVerificationResponse(FriendVerificationResponse_t);
    void Signal_AddFriendNotify(AddFriendNotify_t);
    void Signal_JoinGroupVerifyRequest(JoinGroupVerifyRequest_t rInfo);
    void Signal_JoinGroupAuditNotify(JoinGroupAuditNotify_t rInfo);
    void Signal_GetGroupManagerListReqsponse(GetGroupManagerListResponse_t* pInfo);
    void Signal_DeleteFrientResponse();
    void Signal_DeleteFrientNotify(qlonglong userid);
    void Signal_ChangeBranchResponse();
    void Signal_GetUserInfoResponse();
    void Signal_UpdateFriendRemarkResponse();
    void Signal_SetAuthorityResponse();
    void Signal_SetAttentionResponse();
    void Signal_MoveToBlackListResponse();
    void Signal_AddBranchResponse();
    void Signal_DeleteBranchResponse();
    void Signal_UpdateBranchNameResponse();
    void Signal_GetBranchListResponse();
    void Signal_UpdateOnlineStateResponse();
    void Signal_FriendStateNotify(qlonglong, int);
    void Signal_FriendStateList();
    void Signal_FriendSettingResponse();
    void Signal_OnlineStatusNotify(int state);
    void Signal_JoinGroupResponse(JoinGroupResponse_t rInfo);
    void Signal_GroupVerificationRequest();
    void Signal_GroupVerificationResponse();
    void Signal_JoinGroupNotify(JoinGroupNotify_t rInfo);
    void Signal_QuitGroupResponse(qlonglong groupid);
    void Signal_QuitGroupNotify(qlonglong groupid, qlonglong userid);
    void Signal_GetGroupMemberListResponse();
    void Signal_GetGroupMemberIDListResponse();
    void Signal_KickoutGroupMemberResponse();
    void Signal_KickoutGroupMemberNotify(qlonglong GroupId, qlonglong GroupUser);
    void Signal_SetGroupManagerResponse(qlonglong GroupId);
    void Signal_SetGroupManagerNotify(qlonglong GroupId, qlonglong GroupUserId);
    void Signal_CreateGroupReqsponse(qlonglong GroupId);
    void Signal_DropGroupReqsponse(qlonglong GroupId);
    void Signal_DropGroupNotify(qlonglong GroupId, qlonglong userid);
    void Signal_UpdateGroupRemarkReqsponse(qlonglong GroupId);
    void Signal_UpdateGroupRemarkNotify();
    void Signal_UpdateGroupInfoReqsponse();
    void Signal_UpdateGroupInfoNotify();
    void Signal_UpdateGroupStateNotify();
    void Signal_UpdateGroupSettingReqsponse();
    void Signal_UpdateGroupSettingNotify();
    void Signal_GetGroupInfoReqsponse();
    void Signal_UpdateGroupNoticeReqsponse();
    void Signal_UpdateGroupNoticeNotify();
    void Signal_GetGroupCardReqsponse();
    void Signal_UpdateGroupCardReqsponse();
    void Signal_UpdateGroupCardNotify();
    void Signal_GetGroupUserInfoReqsponse();
    void Signal_UpdateGroupInfoResponse();
    void Signal_GetGroupOptionReqsponse();
    void Signal_SetGroupMsgModeResponse();
    void Signal_SetGroupTalkModeResponse();
    void Signal_uploadGroupHead(QString str);
    void Signal_UpdateUserInfoReqsponse();
    void Signal_UpdateUserMoodReqsponse();
    void Signal_UpdateUserNicknameReqsponse();
    void Signal_UpdateUserAvatarReqsponse();
    void Signal_GetChannelInfoReqsponse();
    void Signal_UpdateChannelRemarkReqsponse();
    void Signal_AddCollectionReqsponse();
    void Signal_GetCollectionListReqsponse();
    void Signal_RecvSendMessageResponse(const char* pMsg, int cseq);
    void Signal_GetHistoryMessageResponse(HistoryMessageResponse_t* pInfo);
    void Signal_RecvSendGroupMsgResponse();
    void Signal_RecvMessage();
    void Signal_Test();
    void Signal_RecvGroupMsg(RecvGroupMsgRequest_t rInfo);
    void Signal_RegisterInterestGroupIdResponse();
    void Signal_UnRegisterInterestGroupIdResponse();
    void Signal_SystemMsgNotify();
    void Signal_JsonData();
    void Signal_RegisterInterestNotify();
    void Signal_GetAttentionIDListResponse();
    void Signal_LiveNotify();
    void Signal_GetHistoryMessageCountResponse(HistoryMessageResponse_t rInfo);
    void Signal_GetHistoryGroupMessageResponse(HistoryGroupMessageResponse_t* rInfo);
    void Signal_GetGroupUserBaseInfoResponse();
    void Signal_GetFriendBaseInfoListResponse();
    void Signal_GetAttentionIdListResponse();
    void Signal_GetLiveNotifyIdListResponse();
    void Signal_UpdateGroupUserRemarkReqsponse();
    void Signal_UpdateGroupUserRemarkNotify();
    void Signal_SetGroupUserGagReqsponse();
    void Signal_SetGroupUserGagNotify();
    void Signal_SetGroupMsgReqsponse();
    void Signal_GroupUserStateNotify();
    void Signal_GetUserOnlineStateResponse(qlonglong userid, int state);
    void Signal_GetSetGroupUser();
    void Signal_UpdateUserInfo();
    void Signal_UpdataJoinGroup(qlonglong groupid);
    void Signal_ChnRecord();
    void Signal_ChanlRecordFromShow();
    void Signal_ChnList();
    void Signal_Collection();
    void Signal_addCollection();
    void Signal_removeCollection();
    void Signal_clearHisList();
    void Signal_modCollNote();
    void Signal_collectChn();

public slots:
    // ---- RecvMsg_X emits Signal_X with the same arguments ----
    void RecvMsg_AddBranchResponse();
    void RecvMsg_AddCollectionReqsponse();
    void RecvMsg_AddFriendRequest();
    void RecvMsg_ChangeBranchResponse();
    void RecvMsg_ChanlRecordFromShow();
    void RecvMsg_ChnList();
    void RecvMsg_ChnRecord();
    void RecvMsg_Collection();
    void RecvMsg_CreateGroupReqsponse(qlonglong GroupId);
    void RecvMsg_DeleteBranchResponse();
    void RecvMsg_DeleteFrientNotify(qlonglong userid);
    void RecvMsg_DeleteFrientResponse();
    void RecvMsg_DropGroupNotify(qlonglong GroupId, qlonglong userid);
    void RecvMsg_DropGroupReqsponse(qlonglong GroupId);
    void RecvMsg_FriendSettingResponse();
    void RecvMsg_FriendStateList();
    void RecvMsg_FriendStateNotify(qlonglong userId, int state);
    void RecvMsg_GetAttentionIDListResponse();
    void RecvMsg_GetAttentionIdListResponse();
    void RecvMsg_GetBranchListResponse();
    void RecvMsg_GetChannelInfoReqsponse();
    void RecvMsg_GetChannelListResponse();
    void RecvMsg_GetCollectionListReqsponse();
    void RecvMsg_GetFriendBaseInfoListResponse();
    void RecvMsg_GetFriendIdListResponse();
    void RecvMsg_GetGroupCardReqsponse();
    void RecvMsg_GetGroupInfoReqsponse();
    void RecvMsg_GetGroupListResponse();
    void RecvMsg_GetGroupManagerListReqsponse(GetGroupManagerListResponse_t* pInfo);
    void RecvMsg_GetGroupMemberIDListResponse();
    void RecvMsg_GetGroupMemberListResponse();
    void RecvMsg_GetGroupOptionReqsponse();
    void RecvMsg_GetGroupUserBaseInfoResponse();
    void RecvMsg_GetGroupUserInfoReqsponse();
    void RecvMsg_GetHistoryGroupMessageResponse(HistoryGroupMessageResponse_t* rInfo);
    void RecvMsg_GetHistoryMessageResponse(HistoryMessageResponse_t* pInfo);
    void RecvMsg_GetLiveNotifyIDListResponse();
    void RecvMsg_GetLiveNotifyIdListResponse();
    void RecvMsg_GetSetGroupUser();
    void RecvMsg_GetUserInfoResponse();
    void RecvMsg_GetUserOnlineStateResponse(qlonglong userid, int state);
    void RecvMsg_GroupUserStateNotify();
    void RecvMsg_GroupVerificationRequest();
    void RecvMsg_GroupVerificationResponse();
    void RecvMsg_JoinGroupAuditNotify(JoinGroupAuditNotify_t rInfo);
    void RecvMsg_JoinGroupNotify(JoinGroupNotify_t rInfo);
    void RecvMsg_JoinGroupResponse(JoinGroupResponse_t rInfo);
    void RecvMsg_JoinGroupVerifyRequest(JoinGroupVerifyRequest_t rInfo);
    void RecvMsg_JsonData();
    void RecvMsg_KeepLiveResponse(int result);
    void RecvMsg_KickUserOffline();
    void RecvMsg_KickoutGroupMemberResponse();
    void RecvMsg_LiveNotify();
    void RecvMsg_LoginResponse();
    void RecvMsg_LogoutResponse();
    void RecvMsg_MoveToBlackListResponse();
    void RecvMsg_OnlineStatusNotify(int state);
    void RecvMsg_QuitGroupNotify(qlonglong groupid, qlonglong userid);
    void RecvMsg_QuitGroupResponse(qlonglong groupid);
    void RecvMsg_RecvGroupMsg(RecvGroupMsgRequest_t rInfo);
    void RecvMsg_RecvSendGroupMsgResponse();
    void RecvMsg_RecvSendMessageResponse(const char* pMsg, int cseq);
    void RecvMsg_RegisterInterestGroupIdResponse();
    void RecvMsg_SetAttentionResponse();
    void RecvMsg_SetAuthorityResponse();
    void RecvMsg_SetGroupManagerNotify(qlonglong GroupId, qlonglong GroupUserId);
    void RecvMsg_SetGroupManagerResponse(qlonglong GroupId);
    void RecvMsg_SetGroupMsgModeResponse();
    void RecvMsg_SetGroupMsgReqsponse();
    void RecvMsg_SetGroupTalkModeResponse();
    void RecvMsg_SetGroupUserGagNotify();
    void RecvMsg_SetGroupUserGagReqsponse();
    void RecvMsg_SystemMsgNotify();
    void RecvMsg_UnRegisterInterestGroupIdResponse();
    void RecvMsg_UpdateBranchNameResponse();
    void RecvMsg_UpdateChannelRemarkReqsponse();
    void RecvMsg_UpdateFriendRemarkResponse();
    void RecvMsg_UpdateGroupCardNotify();
    void RecvMsg_UpdateGroupCardReqsponse();
    void RecvMsg_UpdateGroupInfoNotify();
    void RecvMsg_UpdateGroupInfoReqsponse();
    void RecvMsg_UpdateGroupInfoResponse();
    void RecvMsg_UpdateGroupNoticeNotify();
    void RecvMsg_UpdateGroupNoticeReqsponse();
    void RecvMsg_UpdateGroupRemarkNotify();
    void RecvMsg_UpdateGroupRemarkReqsponse(qlonglong GroupId);
    void RecvMsg_UpdateGroupSettingNotify();
    void RecvMsg_UpdateGroupSettingReqsponse();
    void RecvMsg_UpdateGroupStateNotify();
    void RecvMsg_UpdateGroupUserRemarkNotify();
    void RecvMsg_UpdateGroupUserRemarkReqsponse();
    void RecvMsg_UpdateOnlineStateResponse();
    void RecvMsg_UpdateUserAvatarReqsponse();
    void RecvMsg_UpdateUserInfoReqsponse();
    void RecvMsg_UpdateUserMoodReqsponse();
    void RecvMsg_UpdateUserNicknameReqsponse();
    void RecvMsg_addCollection();
    void RecvMsg_clearHisList();
    void RecvMsg_collectChn();
    void RecvMsg_modCollNote();
    void RecvMsg_removeCollection();

    // ---- Entry points that copy the network library's record ----
    // Each emits a copy of the record that pData points to (nothing when
    // pData is null).
    void RecvMsg_AddFriendNotify(const char* pData);
    void RecvMsg_AddFriendResponse(const char* pData);
    void RecvMsg_FriendVerificationRequest(const char* pData);
    void RecvMsg_FriendVerificationResponse(const char* pData);
    // Emits the group id and the removed member's id that start the record;
    // nothing when pData is null.
    void RecvMsg_KickoutGroupMemberNotify(const char* pData);
    // Type 0 (a friend message): kept as the last message, then
    // Signal_RecvMessage. Type 1 (a private chat in a room): the room hub's
    // UpDataUI_RecvPrivateChatMsg with the sender, receiver 0 and the text.
    // Other types are ignored.
    void RecvMsg_RecvMessage(RecvMsgRequest_t message);

    // ---- Entry points with other names ----
    void Recv_uploadGroupHead(QString str);
    void RegisterInterestNotify();
    void Send_UpdataJoinGroup(qlonglong groupid);
    void UpdateDnsIpForLogin();
    void UpdateUserInfo();

private:
    static QImDataGlobalSingle* m_pImDateInstance;

    mutable std::mutex m_lastRecvMsgMutex;
    RecvMsgRequest_t m_lastRecvMsg;
};

// The hub once it exists; null before the first instance() call and after
// release().
extern DATAHUB_EXPORT QImDataGlobalSingle* g_pImDataGloSignal;
