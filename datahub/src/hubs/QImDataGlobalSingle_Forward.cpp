/*
 * Gives the receiving side one plain method per event and relays each as a Qt signal. Every body
 * is a single emit with no lock, null check or stored state, so these methods need no particular
 * order among themselves. Many signals carry nothing: they only say that something happened, and a
 * slot that needs details must read them from elsewhere. Direct slots run inside the call on the
 * caller's thread, while an automatic connection to a receiver living in another thread is queued.
 * Handlers that decode raw bytes or branch on a message type are in QImDataGlobalSingle.cpp
 * instead.
 */
#include "QImDataGlobalSingle.h"

// Entry points that pass their arguments on unchanged.

void QImDataGlobalSingle::RecvMsg_AddBranchResponse()
{
    emit Signal_AddBranchResponse();
}

void QImDataGlobalSingle::RecvMsg_AddCollectionReqsponse()
{
    emit Signal_AddCollectionReqsponse();
}

// Carries no data, unlike RecvMsg_AddFriendNotify and RecvMsg_AddFriendResponse, which copy a
// whole record into their signals.
void QImDataGlobalSingle::RecvMsg_AddFriendRequest()
{
    emit Signal_AddFriendRequest();
}

void QImDataGlobalSingle::RecvMsg_ChangeBranchResponse()
{
    emit Signal_ChangeBranchResponse();
}

void QImDataGlobalSingle::RecvMsg_ChanlRecordFromShow()
{
    emit Signal_ChanlRecordFromShow();
}

void QImDataGlobalSingle::RecvMsg_ChnList()
{
    emit Signal_ChnList();
}

void QImDataGlobalSingle::RecvMsg_ChnRecord()
{
    emit Signal_ChnRecord();
}

void QImDataGlobalSingle::RecvMsg_Collection()
{
    emit Signal_Collection();
}

// GroupId is the only thing passed on; there is no separate result code, so a slot can judge the
// outcome only from the id or from state held elsewhere.
void QImDataGlobalSingle::RecvMsg_CreateGroupReqsponse(qlonglong GroupId)
{
    emit Signal_CreateGroupReqsponse(GroupId);
}

void QImDataGlobalSingle::RecvMsg_DeleteBranchResponse()
{
    emit Signal_DeleteBranchResponse();
}

void QImDataGlobalSingle::RecvMsg_DeleteFrientNotify(qlonglong userid)
{
    emit Signal_DeleteFrientNotify(userid);
}

void QImDataGlobalSingle::RecvMsg_DeleteFrientResponse()
{
    emit Signal_DeleteFrientResponse();
}

// Group first, user second, as in RecvMsg_QuitGroupNotify and RecvMsg_SetGroupManagerNotify. Both
// are qlonglong, so for group 7 and user 42 the call (42, 7) would compile and report group 42.
void QImDataGlobalSingle::RecvMsg_DropGroupNotify(qlonglong GroupId, qlonglong userid)
{
    emit Signal_DropGroupNotify(GroupId, userid);
}

void QImDataGlobalSingle::RecvMsg_DropGroupReqsponse(qlonglong GroupId)
{
    emit Signal_DropGroupReqsponse(GroupId);
}

void QImDataGlobalSingle::RecvMsg_FriendSettingResponse()
{
    emit Signal_FriendSettingResponse();
}

void QImDataGlobalSingle::RecvMsg_FriendStateList()
{
    emit Signal_FriendStateList();
}

// Has the same argument types as RecvMsg_GetUserOnlineStateResponse but its own signal, so a
// listener that wants both must connect to both. The state is not range-checked, and slots should
// expect values they do not know.
void QImDataGlobalSingle::RecvMsg_FriendStateNotify(qlonglong userId, int state)
{
    emit Signal_FriendStateNotify(userId, state);
}

void QImDataGlobalSingle::RecvMsg_GetAttentionIDListResponse()
{
    emit Signal_GetAttentionIDListResponse();
}

// Differs from RecvMsg_GetAttentionIDListResponse only in Id against ID. C++ and Qt names are
// case-sensitive, so these are two signals, and a slot connected to one does not hear the other.
void QImDataGlobalSingle::RecvMsg_GetAttentionIdListResponse()
{
    emit Signal_GetAttentionIdListResponse();
}

void QImDataGlobalSingle::RecvMsg_GetBranchListResponse()
{
    emit Signal_GetBranchListResponse();
}

void QImDataGlobalSingle::RecvMsg_GetChannelInfoReqsponse()
{
    emit Signal_GetChannelInfoReqsponse();
}

void QImDataGlobalSingle::RecvMsg_GetChannelListResponse()
{
    emit Signal_GetChannelListResponse();
}

void QImDataGlobalSingle::RecvMsg_GetCollectionListReqsponse()
{
    emit Signal_GetCollectionListReqsponse();
}

void QImDataGlobalSingle::RecvMsg_GetFriendBaseInfoListResponse()
{
    emit Signal_GetFriendBaseInfoListResponse();
}

void QImDataGlobalSingle::RecvMsg_GetFriendIdListResponse()
{
    emit Signal_GetFriendIdListResponse();
}

void QImDataGlobalSingle::RecvMsg_GetGroupCardReqsponse()
{
    emit Signal_GetGroupCardReqsponse();
}

void QImDataGlobalSingle::RecvMsg_GetGroupInfoReqsponse()
{
    emit Signal_GetGroupInfoReqsponse();
}

void QImDataGlobalSingle::RecvMsg_GetGroupListResponse()
{
    emit Signal_GetGroupListResponse();
}

// Emits the pointer itself, not a copy, and frees nothing. The structure must stay alive until the
// last slot is done with it; a queued slot gets only the pointer value and may run after this
// method has returned. Null is passed on too, so slots must test for it if callers may send it.
void QImDataGlobalSingle::RecvMsg_GetGroupManagerListReqsponse(GetGroupManagerListResponse_t* pInfo)
{
    emit Signal_GetGroupManagerListReqsponse(pInfo);
}

void QImDataGlobalSingle::RecvMsg_GetGroupMemberIDListResponse()
{
    emit Signal_GetGroupMemberIDListResponse();
}

void QImDataGlobalSingle::RecvMsg_GetGroupMemberListResponse()
{
    emit Signal_GetGroupMemberListResponse();
}

void QImDataGlobalSingle::RecvMsg_GetGroupOptionReqsponse()
{
    emit Signal_GetGroupOptionReqsponse();
}

void QImDataGlobalSingle::RecvMsg_GetGroupUserBaseInfoResponse()
{
    emit Signal_GetGroupUserBaseInfoResponse();
}

void QImDataGlobalSingle::RecvMsg_GetGroupUserInfoReqsponse()
{
    emit Signal_GetGroupUserInfoReqsponse();
}

// The lifetime and null rules of RecvMsg_GetGroupManagerListReqsponse hold here and for
// RecvMsg_GetHistoryMessageResponse. The two history methods take different structure types, so
// mixing up the pointers does not compile.
void QImDataGlobalSingle::RecvMsg_GetHistoryGroupMessageResponse(HistoryGroupMessageResponse_t* rInfo)
{
    emit Signal_GetHistoryGroupMessageResponse(rInfo);
}

void QImDataGlobalSingle::RecvMsg_GetHistoryMessageResponse(HistoryMessageResponse_t* pInfo)
{
    emit Signal_GetHistoryMessageResponse(pInfo);
}

void QImDataGlobalSingle::RecvMsg_GetLiveNotifyIDListResponse()
{
    emit Signal_GetLiveNotifyIDListResponse();
}

// Another pair told apart by case alone: RecvMsg_GetLiveNotifyIDListResponse emits a different
// signal.
void QImDataGlobalSingle::RecvMsg_GetLiveNotifyIdListResponse()
{
    emit Signal_GetLiveNotifyIdListResponse();
}

void QImDataGlobalSingle::RecvMsg_GetSetGroupUser()
{
    emit Signal_GetSetGroupUser();
}

void QImDataGlobalSingle::RecvMsg_GetUserInfoResponse()
{
    emit Signal_GetUserInfoResponse();
}

void QImDataGlobalSingle::RecvMsg_GetUserOnlineStateResponse(qlonglong userid, int state)
{
    emit Signal_GetUserOnlineStateResponse(userid, state);
}

void QImDataGlobalSingle::RecvMsg_GroupUserStateNotify()
{
    emit Signal_GroupUserStateNotify();
}

void QImDataGlobalSingle::RecvMsg_GroupVerificationRequest()
{
    emit Signal_GroupVerificationRequest();
}

void QImDataGlobalSingle::RecvMsg_GroupVerificationResponse()
{
    emit Signal_GroupVerificationResponse();
}

// The record comes by value, so the caller may discard its own object after the call, in contrast
// to the methods that pass pointers. The constructor runs registerDataHubMetaTypes() before the
// hub can emit anything; a new structure sent this way must likewise be registered before a queued
// connection can deliver it.
void QImDataGlobalSingle::RecvMsg_JoinGroupAuditNotify(JoinGroupAuditNotify_t rInfo)
{
    emit Signal_JoinGroupAuditNotify(rInfo);
}

void QImDataGlobalSingle::RecvMsg_JoinGroupNotify(JoinGroupNotify_t rInfo)
{
    emit Signal_JoinGroupNotify(rInfo);
}

void QImDataGlobalSingle::RecvMsg_JoinGroupResponse(JoinGroupResponse_t rInfo)
{
    emit Signal_JoinGroupResponse(rInfo);
}

void QImDataGlobalSingle::RecvMsg_JoinGroupVerifyRequest(JoinGroupVerifyRequest_t rInfo)
{
    emit Signal_JoinGroupVerifyRequest(rInfo);
}

// Despite the name, no data travels with this signal; slots have to get it elsewhere.
void QImDataGlobalSingle::RecvMsg_JsonData()
{
    emit Signal_JsonData();
}

// The result is passed on without being interpreted. A failure is emitted just like a success, so
// each slot has to decide what the value means for it.
void QImDataGlobalSingle::RecvMsg_KeepLiveResponse(int result)
{
    emit Signal_KeepLiveResponse(result);
}

// Only announces the event; any logout or clean-up is left to the slots.
void QImDataGlobalSingle::RecvMsg_KickUserOffline()
{
    emit Signal_KickUserOffline();
}

void QImDataGlobalSingle::RecvMsg_KickoutGroupMemberResponse()
{
    emit Signal_KickoutGroupMemberResponse();
}

// Not connected here to ShowLiveNotifyWdg of DataIntActGlobalSignal, which sends a
// LiveStartedNotify_s; this signal has no details to show.
void QImDataGlobalSingle::RecvMsg_LiveNotify()
{
    emit Signal_LiveNotify();
}

void QImDataGlobalSingle::RecvMsg_LoginResponse()
{
    emit Signal_LoginResponse();
}

void QImDataGlobalSingle::RecvMsg_LogoutResponse()
{
    emit Signal_LogoutResponse();
}

void QImDataGlobalSingle::RecvMsg_MoveToBlackListResponse()
{
    emit Signal_MoveToBlackListResponse();
}

void QImDataGlobalSingle::RecvMsg_OnlineStatusNotify(int state)
{
    emit Signal_OnlineStatusNotify(state);
}

void QImDataGlobalSingle::RecvMsg_QuitGroupNotify(qlonglong groupid, qlonglong userid)
{
    emit Signal_QuitGroupNotify(groupid, userid);
}

void QImDataGlobalSingle::RecvMsg_QuitGroupResponse(qlonglong groupid)
{
    emit Signal_QuitGroupResponse(groupid);
}

// Nothing is stored for lastRecvMsg(), unlike a type 0 message in RecvMsg_RecvMessage. A slot has
// to take what it needs from rInfo while handling the signal.
void QImDataGlobalSingle::RecvMsg_RecvGroupMsg(RecvGroupMsgRequest_t rInfo)
{
    emit Signal_RecvGroupMsg(rInfo);
}

void QImDataGlobalSingle::RecvMsg_RecvSendGroupMsgResponse()
{
    emit Signal_RecvSendGroupMsgResponse();
}

// pMsg goes out as a raw pointer, while the const char* handlers in QImDataGlobalSingle.cpp emit
// copied values. The buffer must outlive the direct slots, and a queued slot would need it to last
// beyond this call. Null is not filtered out either.
void QImDataGlobalSingle::RecvMsg_RecvSendMessageResponse(const char* pMsg, int cseq)
{
    emit Signal_RecvSendMessageResponse(pMsg, cseq);
}

void QImDataGlobalSingle::RecvMsg_RegisterInterestGroupIdResponse()
{
    emit Signal_RegisterInterestGroupIdResponse();
}

void QImDataGlobalSingle::RecvMsg_SetAttentionResponse()
{
    emit Signal_SetAttentionResponse();
}

void QImDataGlobalSingle::RecvMsg_SetAuthorityResponse()
{
    emit Signal_SetAuthorityResponse();
}

void QImDataGlobalSingle::RecvMsg_SetGroupManagerNotify(qlonglong GroupId, qlonglong GroupUserId)
{
    emit Signal_SetGroupManagerNotify(GroupId, GroupUserId);
}

// Names only the group; RecvMsg_SetGroupManagerNotify also passes the user concerned.
void QImDataGlobalSingle::RecvMsg_SetGroupManagerResponse(qlonglong GroupId)
{
    emit Signal_SetGroupManagerResponse(GroupId);
}

void QImDataGlobalSingle::RecvMsg_SetGroupMsgModeResponse()
{
    emit Signal_SetGroupMsgModeResponse();
}

void QImDataGlobalSingle::RecvMsg_SetGroupMsgReqsponse()
{
    emit Signal_SetGroupMsgReqsponse();
}

void QImDataGlobalSingle::RecvMsg_SetGroupTalkModeResponse()
{
    emit Signal_SetGroupTalkModeResponse();
}

void QImDataGlobalSingle::RecvMsg_SetGroupUserGagNotify()
{
    emit Signal_SetGroupUserGagNotify();
}

void QImDataGlobalSingle::RecvMsg_SetGroupUserGagReqsponse()
{
    emit Signal_SetGroupUserGagReqsponse();
}

void QImDataGlobalSingle::RecvMsg_SystemMsgNotify()
{
    emit Signal_SystemMsgNotify();
}

void QImDataGlobalSingle::RecvMsg_UnRegisterInterestGroupIdResponse()
{
    emit Signal_UnRegisterInterestGroupIdResponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateBranchNameResponse()
{
    emit Signal_UpdateBranchNameResponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateChannelRemarkReqsponse()
{
    emit Signal_UpdateChannelRemarkReqsponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateFriendRemarkResponse()
{
    emit Signal_UpdateFriendRemarkResponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupCardNotify()
{
    emit Signal_UpdateGroupCardNotify();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupCardReqsponse()
{
    emit Signal_UpdateGroupCardReqsponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupInfoNotify()
{
    emit Signal_UpdateGroupInfoNotify();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupInfoReqsponse()
{
    emit Signal_UpdateGroupInfoReqsponse();
}

// RecvMsg_UpdateGroupInfoReqsponse emits a separate signal spelled Reqsponse. Both spellings
// exist, so a connection to the wrong one succeeds and then stays silent for this event.
void QImDataGlobalSingle::RecvMsg_UpdateGroupInfoResponse()
{
    emit Signal_UpdateGroupInfoResponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupNoticeNotify()
{
    emit Signal_UpdateGroupNoticeNotify();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupNoticeReqsponse()
{
    emit Signal_UpdateGroupNoticeReqsponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupRemarkNotify()
{
    emit Signal_UpdateGroupRemarkNotify();
}

// Passes the group id, whereas the card, notice and setting counterparts carry nothing, so only
// here can the slot tell from the signal which group is meant.
void QImDataGlobalSingle::RecvMsg_UpdateGroupRemarkReqsponse(qlonglong GroupId)
{
    emit Signal_UpdateGroupRemarkReqsponse(GroupId);
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupSettingNotify()
{
    emit Signal_UpdateGroupSettingNotify();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupSettingReqsponse()
{
    emit Signal_UpdateGroupSettingReqsponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupStateNotify()
{
    emit Signal_UpdateGroupStateNotify();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupUserRemarkNotify()
{
    emit Signal_UpdateGroupUserRemarkNotify();
}

void QImDataGlobalSingle::RecvMsg_UpdateGroupUserRemarkReqsponse()
{
    emit Signal_UpdateGroupUserRemarkReqsponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateOnlineStateResponse()
{
    emit Signal_UpdateOnlineStateResponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateUserAvatarReqsponse()
{
    emit Signal_UpdateUserAvatarReqsponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateUserInfoReqsponse()
{
    emit Signal_UpdateUserInfoReqsponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateUserMoodReqsponse()
{
    emit Signal_UpdateUserMoodReqsponse();
}

void QImDataGlobalSingle::RecvMsg_UpdateUserNicknameReqsponse()
{
    emit Signal_UpdateUserNicknameReqsponse();
}

void QImDataGlobalSingle::RecvMsg_addCollection()
{
    emit Signal_addCollection();
}

void QImDataGlobalSingle::RecvMsg_clearHisList()
{
    emit Signal_clearHisList();
}

void QImDataGlobalSingle::RecvMsg_collectChn()
{
    emit Signal_collectChn();
}

void QImDataGlobalSingle::RecvMsg_modCollNote()
{
    emit Signal_modCollNote();
}

void QImDataGlobalSingle::RecvMsg_removeCollection()
{
    emit Signal_removeCollection();
}

// The string is forwarded as it is, even when empty, so a slot has to cope with that case.
void QImDataGlobalSingle::Recv_uploadGroupHead(QString str)
{
    emit Signal_uploadGroupHead(str);
}

void QImDataGlobalSingle::RegisterInterestNotify()
{
    emit Signal_RegisterInterestNotify();
}

// Despite the Send prefix, this body sends no request; it only emits to local slots like the other
// methods.
void QImDataGlobalSingle::Send_UpdataJoinGroup(qlonglong groupid)
{
    emit Signal_UpdataJoinGroup(groupid);
}

// The signal drops the word Update from the method's name and carries no address, so the slot must
// look up the current value itself.
void QImDataGlobalSingle::UpdateDnsIpForLogin()
{
    emit Signal_DnsIpForLogin();
}

// Separate from RecvMsg_UpdateUserInfoReqsponse and its signal. A view that should refresh in both
// cases needs a connection to each.
void QImDataGlobalSingle::UpdateUserInfo()
{
    emit Signal_UpdateUserInfo();
}
