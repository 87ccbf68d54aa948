// The room signal hub: its signals in the designed order with their types
// and names, every forwarder emitting its one signal with its arguments, the
// forwarders that do more, the singleton, and queued delivery of records.

#include "DataIntActGlobalSignal.h"

#include "HubTestSupport.h"
#include "QueuedReceiver.h"

#include "testsupport/qt/QtWait.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using hubtest::ForwardEntry;
using hubtest::SignalEntry;

// The hub's designed signals in meta-object order.
const SignalEntry kDesignedSignals[] = {
    {"GetUserSystemHeadPic_Signal", "int index"},
    {"UpdateUi_GetUserSystemHeadPic_Signal", "QPixmap pixmap"},
    {"Signal_LiveNotify", "LiveStartedNotify_s"},
    {"ForbidEnterChannel_signal", ""},
    {"BeTickoutChannel_signal", ""},
    {"UpdateFriendSetting_signal", ""},
    {"GetVerifyUserInfo_signal", "qlonglong"},
    {"GetCurUserInfo_signle", ""},
    {"UpdateCurUserInfo_signle", ""},
    {"ModCurUserInfo_signle", "USER_TEMPINFO"},
    {"UpdateLumoModUserInfo_signle", ""},
    {"UpdateVerifyUserInfo_signal", "USER_INFO"},
    {"GetUserInfo_signle", "qlonglong nUserId"},
    {"UpdateUserInfo_signle", ""},
    {"editUserInfo_signle", "USER_TEMPINFO"},
    {"getProvince_signle", ""},
    {"updateProvince_signle", ""},
    {"getCity_signle", "int"},
    {"updateCity_signle", ""},
    {"getEditUserInfoRes_signal", "int"},
    {"uploadUserPic_signle", "int, QByteArray"},
    {"updateUploadUserPic_signle", "int"},
    {"GetUserCardInfo_signle", "qlonglong"},
    {"UpdateUserCardInfo_signle", ""},
    {"EnterChanlFromSearch_Signal", ""},
    {"GetChnInfo_signle", "qlonglong nChnId"},
    {"SetChnInfo_from", "bool from"},
    {"UpdateChnInfo_signle", ""},
    {"GetChanlInfo_signle", "qlonglong nChanlID"},
    {"UpdateChanlInfo_signle", ""},
    {"Signal_recentChanlInfo", "qlonglong"},
    {"Signal_collentChanlInfo", "qlonglong"},
    {"GetMgrList_signle", "qlonglong nChnId"},
    {"UpdateMgrList_signle", ""},
    {"ModUserInfo_signle", "int nUserId"},
    {"UpdateModUserInfo_signle", "int nUserId"},
    {"ReportInfo_signle", "qlonglong nChnID, qlonglong nRepUserId, int nType, QString strReason, int nReportLumo"},
    {"UpdateReportInfo_signle", "QString result"},
    {"ReportHostInfo_signle", "qlonglong, qlonglong, qlonglong, qlonglong, int, QByteArray, int"},
    {"GetMyChannelList_signle", ""},
    {"UpdateMyChannelList_signle", ""},
    {"GetSubClass_signle", ""},
    {"UpdateHallSubCla_signle", ""},
    {"GetSearchChnInfo_signle", "QString strSerInfo"},
    {"UpdateSearchChnInfo_signle", ""},
    {"RefuseUserVoice_signle", "qlonglong, bool"},
    {"GetAncPics_signle", "qlonglong nUserId"},
    {"UpdateAncPics_signle", "qlonglong userid"},
    {"GetVideoBackPics_signle", "qlonglong nChannelID"},
    {"UpdateVideoBackPics_signle", "VIDEOBACKGROUND VideoBackPic"},
    {"GetAncLev_signle", "qlonglong nUserId"},
    {"UpdateAncLev_signle", ""},
    {"ModChnInfo_signle", "qlonglong nChannelID, QString strChnName, int nType, QString strChnDesc"},
    {"UpdateModChnInfo_signle", ""},
    {"ModChnSet_signle", "qlonglong nChannelID"},
    {"UpdateModChnSet_signle", ""},
    {"ModChnHead_signle", "qlonglong nChannelID, int iconIndex"},
    {"UpdateModChnHead_signle", "qlonglong channelid, int iconid"},
    {"UploadChnHead_signle", "qlonglong nChannelID, QByteArray bytes"},
    {"UpdateUploadChnHead_signle", ""},
    {"UpUserToMicList", "qulonglong UserID"},
    {"GetUpdateInfo_signle", ""},
    {"UpdateUpdateInfo_signle", ""},
    {"Signal_CheckAudioDeviceSet", ""},
    {"Signal_CheckVedioDeviceSet", ""},
    {"Signal_SetVedioAndAudioState", "qulonglong"},
    {"Signal_GetMicHostID", "quint64&"},
    {"Signal_EmbraceUserOnMicOrder", "QString, QString, bool"},
    {"signal_AddOneTimeMicTime", "int"},
    {"signal_RemFromMic", ""},
    {"signal_ClearMic", ""},
    {"signal_DownOneMic", ""},
    {"signal_UpOneMic", ""},
    {"signal_DispatFirMic", ""},
    {"signal_ConnFirMic", ""},
    {"signal_DisConnMic", ""},
    {"signal_ReconnectAVServer", ""},
    {"signal_ExitChannelUpdateMicOrder", ""},
    {"signal_setConrolPicVisible", ""},
    {"signal_ResetHostLevel", "qlonglong, int"},
    {"SendMsg_EnterChannelRequest", "qulonglong ChannelID, qulonglong UserID"},
    {"SendMsg_ExitChannelRequest", "uint64 operator_uid, uint64 channel_id, uint64 by_operator_uid, uint32 close_type"},
    {"SendMsg_GetChannelInfoRequest", "int channel_id"},
    {"SendMsg_SetChannelInfoRequest", "uint64 channel_id"},
    {"SendMsg_GetUserInfoRequest", ""},
    {"SendMsg_SetUserInfoRequest", ""},
    {"SendMsg_CurUserheaderpic_signle", ""},
    {"SendMsg_GetAnchorInfoRequest", ""},
    {"SendMsg_GetChannelManagerRequest", ""},
    {"SendMsg_SetChannelManageUserInfoRequest", "uint64 usrId, ManagerLevel_e level, int action"},
    {"SendMsg_GetChannelNoticeRequest", ""},
    {"SendMsg_SetChannelNoticeRequest", "QString strNoticeCon"},
    {"SendMsg_GetBlackListRequest", ""},
    {"SendMsg_SetUserHackerListRequest", "qlonglong user_id, qlonglong block_type, qlonglong operation"},
    {"SendMsg_GetAmusementTaskRequest", ""},
    {"SendMsg_SetAmusementTaskFlowerRequest", ""},
    {"SendMsg_SetLiveNotifyMeRequest", "int nRes, uint64 nAncherId"},
    {"SendMsg_GetChannelBlackListRequest", ""},
    {"SendMsg_SetBlackListRequest", "qulonglong userId, QString Reason"},
    {"SendMsg_GetMicStateInfoRequest", ""},
    {"SendMsg_ControlMenuMicRequest", "ControlMenuMicRequest_s controlMenuMicRequest_s"},
    {"SendMsg_GetMicUserListRequest", ""},
    {"SendMsg_ControlMicQueueRequest", "int controlType, int action"},
    {"SendMsg_RequestFreeVoice", "int action"},
    {"Send_RequestNotifyLiveStart", ""},
    {"SendMsg_GetGiftRequest", ""},
    {"SendMsg_SendGiftRequest", "QString gift_id, int count, int payType"},
    {"SendMsg_GetSupportTeamsRequest", ""},
    {"SendMsg_GetIntimateRequest", ""},
    {"SendMsg_GetControlGlobalRequest", ""},
    {"SendMsg_GetExpendTopUserRequest", ""},
    {"SendMsg_GetVisitRecordRequest", ""},
    {"SendMsg_GetCollectionUserChannelRequest", ""},
    {"SendMsg_SetCollectionUserChannelRequest", ""},
    {"SendMsg_SetAmusementTaskHeartRequest", "qlonglong userId, QString nickname"},
    {"SendMsg_ShoutTrumpet", "QString content"},
    {"SendMsg_GetChannelUnionListRequest", "qlonglong user_id"},
    {"SendMsg_GetOnlineUserInfoRequest", ""},
    {"SendMsg_GetQueryAccountBalanceRequest", ""},
    {"SendMsg_GetVipUsersRequest", ""},
    {"SendMsgGetCarConfigRequest", ""},
    {"SendMsg_KickChannelUserRequest", "qlonglong user_id, int duration, QString reason"},
    {"SendMsg_SetBroadcastRequest", "SetBroadcastRequest BroadcastInfo"},
    {"SendMsg_GetChannelWriteLimit_signle", ""},
    {"SendMsg_SetChannelWriteLimit_signle", "qlonglong limitType"},
    {"EnterRoomfailed_signle", ""},
    {"UpDataUI_EnterChannel_signle", ""},
    {"UpDataUI_ExitChannel_signle", ""},
    {"UpDataUI_GetChannelInfo_signle", "int"},
    {"GetChannelInfo_ForSet_signle", "QString"},
    {"UpDataUI_SetChannelInfo_signle", ""},
    {"UpDataUI_GetUserInfo_signle", ""},
    {"UpDataUI_SetUserInfo_signle", ""},
    {"UpDataUI_GetAnchorInfo_signle", ""},
    {"UpDataUI_HideAnchorInfo_signle", ""},
    {"UpDataUI_GetChannelManager_signle", ""},
    {"UpDataUI_SetChannelManageUserInfo_signle", ""},
    {"UpDataUI_GetChannelNotice_signle", "QString strNotice"},
    {"UpDataUI_SetChannelNotice_signle", ""},
    {"UpDataUI_GetUserBlackList_signle", ""},
    {"UpDataUI_SetUserBlackList_signle", ""},
    {"UpDataUI_GetAmusementTask_signle", "int heartNum"},
    {"UpDataUI_SetAmusementTaskFlower_signle", "qlonglong, qlonglong, int"},
    {"sigUpDataUI_ShoutTrumpet", ""},
    {"sigUpDataUI_NotifyShoutTrumpet", "qlonglong userId, QString nickname, QString content"},
    {"UpDataUI_NotifySysBroadcastMsg_signle", ""},
    {"UpDataUI_SetLiveNotifyMe_signle", "qlonglong nRes, qlonglong nAncherId"},
    {"UpDataUI_BeSetLiveNotifyMe_signle", "qlonglong nRes, qlonglong nAncherId"},
    {"UpDataUI_SetLiveNotifyMeCount_sigle", "qlonglong nAncherId, int count"},
    {"UpDataUI_GetChannelBlackList_signle", ""},
    {"UpDataUI_SetChannelBlackList_signle", ""},
    {"UpDataUI_NotifyChannelBlackList_signle", "bool bCurUser, QString strAdminName, QString strUsrName, QString strReason, int nType"},
    {"UpDataUI_GetMicStateInfo_signle", ""},
    {"UpDataUI_ControlMenuMic_signle", ""},
    {"UpDataUI_GetMicUserList_signle", ""},
    {"UpDataUI_ControlMicQueue_signle", ""},
    {"UpdateUI_MicListItemNickName_signal", "qlonglong, QString, int"},
    {"UpDataUI_GetGift_signle", ""},
    {"UpDataUI_SendGift_signle", "qlonglong userId"},
    {"UpDateUI_ReceiveGift_signle", ""},
    {"UpDateUI_ReceiveGiftFlash_signle", ""},
    {"UpDateUI_ReceiveGiftFlash_signle", "RECV_GIFT_INFO_CONTINUE rInfo"},
    {"UpDataUI_GetSupportTeams_signle", ""},
    {"UpDataUI_GetIntimate_signle", ""},
    {"UpDataUI_AnchorFlowerTotalNum_signle", "qlonglong nFlowerNum"},
    {"UpDataUI_GetControlGlobal_signle", ""},
    {"UpDataUI_GetExpendTopUser_signle", "qlonglong userid"},
    {"UpDataUI_GetVisitRecord_signle", ""},
    {"UpDataUI_GetCollectionUserChannel_signle", ""},
    {"UpDataUI_SetCollectionUserChannel_signle", ""},
    {"UpDataUI_SetAmusementTaskHeart_signle", "qlonglong userId, QString nickname"},
    {"UpDataUI_etChannelUnionList_signle", "qlonglong user_id"},
    {"UpDataUI_GetOnlineUserInfo_signle", "int index"},
    {"UpDataUI_OnlineUserCount_signale", ""},
    {"UpDataUI_NobleIncomeNotice_signle", "qlonglong userId"},
    {"UpDataUI_RecvSendGroupMsgResponse_signle", "int nRes"},
    {"UpDataUI_RecvPublicChatMsg_signle", "qlonglong nSendUserID, QString strContext"},
    {"UpDataUI_RecvPrivateChatMsg_signle", "qlonglong nSendUserID, qlonglong nRecvUserID, QString strContext"},
    {"UpDataUI_NotifyClikedHeart_signle", "qlonglong nUserId, QString userName"},
    {"UpDataUI_SetOnlineHostRearLight_signle", ""},
    {"UpDataUI_GetVipTopUser_signle", ""},
    {"UpDataUI_GetCarConfig_signle", ""},
    {"UpDataUI_GetCarNum_signle", "qlonglong"},
    {"UpDataUI_NotifyExitChannel_signle", "qlonglong nUserId"},
    {"UpdataUI_KickChannelUser_signal", "bool bCurUser, QString strAdminName, QString UserName, int duration"},
    {"UpdataUI_ChannelManageUserInfo_signal", "QString strUsrName, QString strAdminName, int OldLevel, int NewLevel"},
    {"UpdataUI_SetChannelBroadcast", "QString strSenderName, QString strBroadcastInfo"},
    {"UpDateMicState", ""},
    {"UpHostMicInfor", "qulonglong hostID"},
    {"MicControlOp", "qulonglong hostID, qulonglong action"},
    {"MicControlMenuOP", "MicControlMenu micControlMenu"},
    {"MicControlMenuOP2", "void* micControlMenu"},
    {"MicAVPlayControl", "qulonglong hostID, qulonglong action"},
    {"MicModeControl", "qulonglong mode"},
    {"MicTimeControl", "qulonglong mode"},
    {"MicPlayViewMove", ""},
    {"MicForbidControl", "qulonglong mode"},
    {"MicUpF2State", "bool flag"},
    {"MicAvClose", "bool flag"},
    {"MicAVSeting", ""},
    {"Signal_MicControlMediaPlay", ""},
    {"Signal_MediaControlMicPlay", "bool openFlag"},
    {"signal_NotifyGetNoble", "qlonglong, NobleLel"},
    {"signal_NotifyGetKingNoble", "QString, NobleLel"},
    {"signal_UpdateRestTimeLen", "qlonglong"},
    {"Signal_ConnMicDownUpdateUI", "bool"},
    {"signal_UpdateHostMicStateLight", "int"},
    {"signal_SetDispHostAVButton", "bool, qulonglong"},
    {"signal_DownMic", ""},
    {"signal_RobMic", ""},
    {"signal_CtrlMic", ""},
    {"signal_ForbidMic", ""},
    {"signal_ChangeUserInfo", "qlonglong"},
    {"signal_UpdateMicListManageLevel", "qlonglong, int"},
    {"signal_UpdateSpeekMode", ""},
    {"MicAddUserToMicList", "qulonglong UserID"},
    {"UpdateUI_GetUserOnlineStateResponse_signle", ""},
    {"Signal_NotifyIMForChanlInfo", "QString"},
    {"UpdateUI_NotifyOpenNobility_signle", ""},
    {"SendMsg_GetChannelLimitUserList_signle", ""},
    {"SendMsg_SetChannelLimitUser_signle", "qlonglong uid, qlonglong operator_type, qlonglong operator_opt"},
    {"SendMsg_NotifySetChannelLimitUser_signle", "qlonglong uid, qlonglong operator_type, qlonglong operator_opt"},
    {"UpdataUI_GetChannelLimitUserList_signle", ""},
    {"UpdataUI_NotifyUserIntoStatusLamp_signle", "qlonglong user_id"},
    {"UpdataUI_SetChannelLimitUser_signle", "qlonglong user_id, qlonglong operator_type, qlonglong operator_opt"},
    {"UpdataUI_NotifySetChannelLimitUser_signle", "qlonglong operator_id, qlonglong user_id, qlonglong operator_type, qlonglong operator_opt"},
    {"UpdataUI_GetChannelWriteLimit_signle", "qlonglong limitType"},
    {"UpdataUI_SetChannelWriteLimit_signle", "qlonglong limitType"},
    {"UpdataUI_NotifySetChannelWriteLimit_signle", "qlonglong admin_id, qlonglong limitType"},
    {"signal_GetAVServerIPAndPort", ""},
    {"signal_SetWaitLivePicture", "bool"},
    {"signal_SetPlayOrStopPic", "bool"},
    {"signal_UpdateCtrlAndForbidenEnabled", "int"},
    {"sigChangeChannel", "qlonglong channel_id"},
    {"Signal_AllPlayDown", ""},
    {"Signal_CreatePlayWidget", "qulonglong, bool"},
};

// The hub's own notifications, after the designed ones in this order.
const SignalEntry kOwnSignals[] = {
    {"UpdateUI_GetUserOnlineStateFailed_signle", "qlonglong nUserId"},
    {"UpDataUI_ResetShowDate_signle", ""},
    {"UpdataUI_KickChannelUserReason_signal", "bool bCurUser, QString strAdminName, QString UserName, int duration, QString reason"},
    {"UpdatePageTicket_signle", "QString ticket"},
    {"UpDataUI_ControlMenuMicRefused_signle", "qlonglong nUserId, int action"},
};

// Each forwarder and the one signal it emits with the same arguments.
const ForwardEntry kForwarders[] = {
    {"ControlMenuMicRequest(ControlMenuMicRequest_s)", "SendMsg_ControlMenuMicRequest(ControlMenuMicRequest_s)"},
    {"ControlMicQueueRequest(int,int)", "SendMsg_ControlMicQueueRequest(int,int)"},
    {"EnterChannelRequest(qulonglong,qulonglong)", "SendMsg_EnterChannelRequest(qulonglong,qulonglong)"},
    {"ExitChannelRequest(uint64,uint64,uint64,uint32)", "SendMsg_ExitChannelRequest(uint64,uint64,uint64,uint32)"},
    {"GetAmusementTaskRequest()", "SendMsg_GetAmusementTaskRequest()"},
    {"GetAnchorInfoRequest()", "SendMsg_GetAnchorInfoRequest()"},
    {"GetBlackListRequest()", "SendMsg_GetBlackListRequest()"},
    {"GetChannelBlackListRequest()", "SendMsg_GetChannelBlackListRequest()"},
    {"GetChannelInfoRequest(int)", "SendMsg_GetChannelInfoRequest(int)"},
    {"GetChannelManagerRequest()", "SendMsg_GetChannelManagerRequest()"},
    {"GetChannelNoticeRequest()", "SendMsg_GetChannelNoticeRequest()"},
    {"GetChannelUnionListRequest(qlonglong)", "SendMsg_GetChannelUnionListRequest(qlonglong)"},
    {"GetCollectionUserChannelRequest()", "SendMsg_GetCollectionUserChannelRequest()"},
    {"GetControlGlobalRequest()", "SendMsg_GetControlGlobalRequest()"},
    {"GetExpendTopUserRequest()", "SendMsg_GetExpendTopUserRequest()"},
    {"GetGiftRequest()", "SendMsg_GetGiftRequest()"},
    {"GetIntimateRequest()", "SendMsg_GetIntimateRequest()"},
    {"GetMicStateInfoRequest()", "SendMsg_GetMicStateInfoRequest()"},
    {"GetMicUserListRequest()", "SendMsg_GetMicUserListRequest()"},
    {"GetOnlineUserInfoRequest()", "SendMsg_GetOnlineUserInfoRequest()"},
    {"GetQueryAccountBalanceRequest()", "SendMsg_GetQueryAccountBalanceRequest()"},
    {"GetSupportTeamsRequest()", "SendMsg_GetSupportTeamsRequest()"},
    {"GetUserInfoRequest()", "SendMsg_GetUserInfoRequest()"},
    {"GetVipUsersRequest()", "SendMsg_GetVipUsersRequest()"},
    {"GetVisitRecordRequest()", "SendMsg_GetVisitRecordRequest()"},
    {"KickChannelUserRequest(qlonglong,int,QString)", "SendMsg_KickChannelUserRequest(qlonglong,int,QString)"},
    {"RequestFreeVoice(int)", "SendMsg_RequestFreeVoice(int)"},
    {"SendGiftRequest(QString,int,int)", "SendMsg_SendGiftRequest(QString,int,int)"},
    {"SetAmusementTaskFlowerRequest()", "SendMsg_SetAmusementTaskFlowerRequest()"},
    {"SetAmusementTaskHeartRequest(qlonglong,QString)", "SendMsg_SetAmusementTaskHeartRequest(qlonglong,QString)"},
    {"SetBlackListRequest(qulonglong,QString)", "SendMsg_SetBlackListRequest(qulonglong,QString)"},
    {"SetChannelInfoRequest(uint64)", "SendMsg_SetChannelInfoRequest(uint64)"},
    {"SetChannelManageUserInfoRequest(uint64,ManagerLevel_e,int)", "SendMsg_SetChannelManageUserInfoRequest(uint64,ManagerLevel_e,int)"},
    {"SetChannelNoticeRequest(QString)", "SendMsg_SetChannelNoticeRequest(QString)"},
    {"SetCollectionUserChannelRequest()", "SendMsg_SetCollectionUserChannelRequest()"},
    {"SetLiveNotifyMeRequest(int,uint64)", "SendMsg_SetLiveNotifyMeRequest(int,uint64)"},
    {"SetUserHackerListRequest(qlonglong,qlonglong,qlonglong)", "SendMsg_SetUserHackerListRequest(qlonglong,qlonglong,qlonglong)"},
    {"SetUserInfoRequest()", "SendMsg_SetUserInfoRequest()"},
    {"EnterRoomfailed()", "EnterRoomfailed_signle()"},
    {"GetAncLev(qlonglong)", "GetAncLev_signle(qlonglong)"},
    {"GetAncPics(qlonglong)", "GetAncPics_signle(qlonglong)"},
    {"GetChnInfo(qlonglong)", "GetChnInfo_signle(qlonglong)"},
    {"GetCurUserInfo()", "GetCurUserInfo_signle()"},
    {"GetMgrList(qlonglong)", "GetMgrList_signle(qlonglong)"},
    {"GetMyChannelList()", "GetMyChannelList_signle()"},
    {"GetSearchChnInfo(QString)", "GetSearchChnInfo_signle(QString)"},
    {"GetUserCardInfo(qlonglong)", "GetUserCardInfo_signle(qlonglong)"},
    {"GetUserInfo(qlonglong)", "GetUserInfo_signle(qlonglong)"},
    {"GetVideoBackPics(qlonglong)", "GetVideoBackPics_signle(qlonglong)"},
    {"ModChnHead(qlonglong,int)", "ModChnHead_signle(qlonglong,int)"},
    {"ModChnInfo(qlonglong,QString,int,QString)", "ModChnInfo_signle(qlonglong,QString,int,QString)"},
    {"ModChnSet(qlonglong)", "ModChnSet_signle(qlonglong)"},
    {"ModCurUserInfo(USER_TEMPINFO)", "ModCurUserInfo_signle(USER_TEMPINFO)"},
    {"ModUserInfo(int)", "ModUserInfo_signle(int)"},
    {"ReportHostInfo(qlonglong,qlonglong,qlonglong,qlonglong,int,QByteArray,int)", "ReportHostInfo_signle(qlonglong,qlonglong,qlonglong,qlonglong,int,QByteArray,int)"},
    {"ReportInfo(qlonglong,qlonglong,int,QString,int)", "ReportInfo_signle(qlonglong,qlonglong,int,QString,int)"},
    {"UpDataUI_AnchorFlowerTotalNum(qlonglong)", "UpDataUI_AnchorFlowerTotalNum_signle(qlonglong)"},
    {"UpDataUI_BeSetLiveNotifyMe(qlonglong,qlonglong)", "UpDataUI_BeSetLiveNotifyMe_signle(qlonglong,qlonglong)"},
    {"UpDataUI_ControlMenuMic()", "UpDataUI_ControlMenuMic_signle()"},
    {"UpDataUI_ControlMicQueue()", "UpDataUI_ControlMicQueue_signle()"},
    {"UpDataUI_EnterChannel()", "UpDataUI_EnterChannel_signle()"},
    {"UpDataUI_ExitChannel()", "UpDataUI_ExitChannel_signle()"},
    {"UpDataUI_GetAmusementTask(int)", "UpDataUI_GetAmusementTask_signle(int)"},
    {"UpDataUI_GetAnchorInfo()", "UpDataUI_GetAnchorInfo_signle()"},
    {"UpDataUI_GetCarConfig()", "UpDataUI_GetCarConfig_signle()"},
    {"UpDataUI_GetCarNum(qlonglong)", "UpDataUI_GetCarNum_signle(qlonglong)"},
    {"UpDataUI_GetChannelBlackList()", "UpDataUI_GetChannelBlackList_signle()"},
    {"UpDataUI_GetChannelInfo(int)", "UpDataUI_GetChannelInfo_signle(int)"},
    {"UpDataUI_GetChannelManager()", "UpDataUI_GetChannelManager_signle()"},
    {"UpDataUI_GetChannelNotice(QString)", "UpDataUI_GetChannelNotice_signle(QString)"},
    {"UpDataUI_GetCollectionUserChannel()", "UpDataUI_GetCollectionUserChannel_signle()"},
    {"UpDataUI_GetControlGlobal()", "UpDataUI_GetControlGlobal_signle()"},
    {"UpDataUI_GetExpendTopUser(qlonglong)", "UpDataUI_GetExpendTopUser_signle(qlonglong)"},
    {"UpDataUI_GetGift()", "UpDataUI_GetGift_signle()"},
    {"UpDataUI_GetIntimate()", "UpDataUI_GetIntimate_signle()"},
    {"UpDataUI_GetMicStateInfo()", "UpDataUI_GetMicStateInfo_signle()"},
    {"UpDataUI_GetMicUserList()", "UpDataUI_GetMicUserList_signle()"},
    {"UpDataUI_GetOnlineUserInfo(int)", "UpDataUI_GetOnlineUserInfo_signle(int)"},
    {"UpDataUI_GetSupportTeams()", "UpDataUI_GetSupportTeams_signle()"},
    {"UpDataUI_GetUserBlackList()", "UpDataUI_GetUserBlackList_signle()"},
    {"UpDataUI_GetUserInfo()", "UpDataUI_GetUserInfo_signle()"},
    {"UpDataUI_GetVipTopUser()", "UpDataUI_GetVipTopUser_signle()"},
    {"UpDataUI_GetVisitRecord()", "UpDataUI_GetVisitRecord_signle()"},
    {"UpDataUI_HideAnchorInfo()", "UpDataUI_HideAnchorInfo_signle()"},
    {"UpDataUI_NotifyClikedHeart(qlonglong,QString)", "UpDataUI_NotifyClikedHeart_signle(qlonglong,QString)"},
    {"UpDataUI_NotifyExitChannel(qlonglong)", "UpDataUI_NotifyExitChannel_signle(qlonglong)"},
    {"UpDataUI_NotifySysBroadcastMsg()", "UpDataUI_NotifySysBroadcastMsg_signle()"},
    {"UpDataUI_RecvPrivateChatMsg(qlonglong,qlonglong,QString)", "UpDataUI_RecvPrivateChatMsg_signle(qlonglong,qlonglong,QString)"},
    {"UpDataUI_RecvPublicChatMsg(qlonglong,QString)", "UpDataUI_RecvPublicChatMsg_signle(qlonglong,QString)"},
    {"UpDataUI_SendGift(qlonglong)", "UpDataUI_SendGift_signle(qlonglong)"},
    {"UpDataUI_SetAmusementTaskFlower(qlonglong,qlonglong,int)", "UpDataUI_SetAmusementTaskFlower_signle(qlonglong,qlonglong,int)"},
    {"UpDataUI_SetAmusementTaskHeart(qlonglong,QString)", "UpDataUI_SetAmusementTaskHeart_signle(qlonglong,QString)"},
    {"UpDataUI_SetChannelBlackList()", "UpDataUI_SetChannelBlackList_signle()"},
    {"UpDataUI_SetChannelInfo()", "UpDataUI_SetChannelInfo_signle()"},
    {"UpDataUI_SetChannelManageUserInfo()", "UpDataUI_SetChannelManageUserInfo_signle()"},
    {"UpDataUI_SetChannelNotice()", "UpDataUI_SetChannelNotice_signle()"},
    {"UpDataUI_SetCollectionUserChannel()", "UpDataUI_SetCollectionUserChannel_signle()"},
    {"UpDataUI_SetLiveNotifyMe(qlonglong,qlonglong)", "UpDataUI_SetLiveNotifyMe_signle(qlonglong,qlonglong)"},
    {"UpDataUI_SetOnlineHostRearLight()", "UpDataUI_SetOnlineHostRearLight_signle()"},
    {"UpDataUI_SetUserBlackList()", "UpDataUI_SetUserBlackList_signle()"},
    {"UpDataUI_SetUserInfo()", "UpDataUI_SetUserInfo_signle()"},
    {"UpDataUI_etChannelUnionList(qlonglong)", "UpDataUI_etChannelUnionList_signle(qlonglong)"},
    {"UpDateUI_ReceiveGift()", "UpDateUI_ReceiveGift_signle()"},
    {"UpDateUI_ReceiveGiftFlash()", "UpDateUI_ReceiveGiftFlash_signle()"},
    {"UpDateUI_ReceiveGiftFlash(RECV_GIFT_INFO_CONTINUE)", "UpDateUI_ReceiveGiftFlash_signle(RECV_GIFT_INFO_CONTINUE)"},
    {"UpdataUI_GetChannelLimitUserList()", "UpdataUI_GetChannelLimitUserList_signle()"},
    {"UpdataUI_GetChannelWriteLimit(qlonglong)", "UpdataUI_GetChannelWriteLimit_signle(qlonglong)"},
    {"UpdataUI_NotifySetChannelLimitUser(qlonglong,qlonglong,qlonglong,qlonglong)", "UpdataUI_NotifySetChannelLimitUser_signle(qlonglong,qlonglong,qlonglong,qlonglong)"},
    {"UpdataUI_NotifySetChannelWriteLimit(qlonglong,qlonglong)", "UpdataUI_NotifySetChannelWriteLimit_signle(qlonglong,qlonglong)"},
    {"UpdataUI_NotifyUserIntoStatusLamp(qlonglong)", "UpdataUI_NotifyUserIntoStatusLamp_signle(qlonglong)"},
    {"UpdataUI_SetChannelLimitUser(qlonglong,qlonglong,qlonglong)", "UpdataUI_SetChannelLimitUser_signle(qlonglong,qlonglong,qlonglong)"},
    {"UpdataUI_SetChannelWriteLimit(qlonglong)", "UpdataUI_SetChannelWriteLimit_signle(qlonglong)"},
    {"UpdateAncLev()", "UpdateAncLev_signle()"},
    {"UpdateAncPics(qlonglong)", "UpdateAncPics_signle(qlonglong)"},
    {"UpdateChnInfo()", "UpdateChnInfo_signle()"},
    {"UpdateCurUserInfo()", "UpdateCurUserInfo_signle()"},
    {"UpdateHallSubCla()", "UpdateHallSubCla_signle()"},
    {"UpdateMgrList()", "UpdateMgrList_signle()"},
    {"UpdateModChnHead(qlonglong,int)", "UpdateModChnHead_signle(qlonglong,int)"},
    {"UpdateModChnInfo()", "UpdateModChnInfo_signle()"},
    {"UpdateModChnSet()", "UpdateModChnSet_signle()"},
    {"UpdateModUserInfo(int)", "UpdateModUserInfo_signle(int)"},
    {"UpdateMyChannelList()", "UpdateMyChannelList_signle()"},
    {"UpdateReportInfo(QString)", "UpdateReportInfo_signle(QString)"},
    {"UpdateSearchChnInfo()", "UpdateSearchChnInfo_signle()"},
    {"UpdateLumoModUserInfo()", "UpdateLumoModUserInfo_signle()"},
    {"UpdateUI_GetUserOnlineStateResponse()", "UpdateUI_GetUserOnlineStateResponse_signle()"},
    {"UpdateUI_GetUserOnlineStateFailed(qlonglong)", "UpdateUI_GetUserOnlineStateFailed_signle(qlonglong)"},
    {"UpDataUI_ResetShowDate()", "UpDataUI_ResetShowDate_signle()"},
    {"UpdataUI_KickChannelUserReason(bool,QString,QString,int,QString)", "UpdataUI_KickChannelUserReason_signal(bool,QString,QString,int,QString)"},
    {"UpDataUI_ControlMenuMicRefused(qlonglong,int)", "UpDataUI_ControlMenuMicRefused_signle(qlonglong,int)"},
    {"UpdateUI_NotifyOpenNobility()", "UpdateUI_NotifyOpenNobility_signle()"},
    {"UpdateUpdateInfo()", "UpdateUpdateInfo_signle()"},
    {"UpdateUploadChnHead()", "UpdateUploadChnHead_signle()"},
    {"UpdateUserCardInfo()", "UpdateUserCardInfo_signle()"},
    {"UpdateUserInfo()", "UpdateUserInfo_signle()"},
    {"UpdateVideoBackPics(VIDEOBACKGROUND)", "UpdateVideoBackPics_signle(VIDEOBACKGROUND)"},
    {"UpdatePageTicket(QString)", "UpdatePageTicket_signle(QString)"},
    {"UploadChnHead(qlonglong,QByteArray)", "UploadChnHead_signle(qlonglong,QByteArray)"},
    {"editUserInfo(USER_TEMPINFO)", "editUserInfo_signle(USER_TEMPINFO)"},
    {"getCity(int)", "getCity_signle(int)"},
    {"getProvince()", "getProvince_signle()"},
    {"updateCity()", "updateCity_signle()"},
    {"updateProvince()", "updateProvince_signle()"},
    {"uploadUserPic(int,QByteArray)", "uploadUserPic_signle(int,QByteArray)"},
    {"GetVerifyUserInfo(qlonglong)", "GetVerifyUserInfo_signal(qlonglong)"},
    {"UpdataUI_ChannelManageUserInfo(QString,QString,int,int)", "UpdataUI_ChannelManageUserInfo_signal(QString,QString,int,int)"},
    {"UpdataUI_KickChannelUser(bool,QString,QString,int)", "UpdataUI_KickChannelUser_signal(bool,QString,QString,int)"},
    {"UpdateVerifyUserInfo(USER_INFO)", "UpdateVerifyUserInfo_signal(USER_INFO)"},
    {"getEditUserInfoRes(int)", "getEditUserInfoRes_signal(int)"},
    {"CheckAudioDeviceSet()", "Signal_CheckAudioDeviceSet()"},
    {"ConnMicDownUpdateUI(bool)", "Signal_ConnMicDownUpdateUI(bool)"},
    {"MediaControlMicPlay(bool)", "Signal_MediaControlMicPlay(bool)"},
    {"MicControlMediaPlay()", "Signal_MicControlMediaPlay()"},
    {"SetVedioAndAudioState(qulonglong)", "Signal_SetVedioAndAudioState(qulonglong)"},
    {"AddOneTimeMicTime(int)", "signal_AddOneTimeMicTime(int)"},
    {"ChangeUserInfo(qlonglong)", "signal_ChangeUserInfo(qlonglong)"},
    {"ForbidMic()", "signal_ForbidMic()"},
    {"GetAVServerIPAndPort()", "signal_GetAVServerIPAndPort()"},
    {"ReconnectAVServer()", "signal_ReconnectAVServer()"},
    {"SetDispHostAVButton(bool,qulonglong)", "signal_SetDispHostAVButton(bool,qulonglong)"},
    {"SetWaitLivePicture(bool)", "signal_SetWaitLivePicture(bool)"},
    {"UpdateCtrlAndForbidenEnabled(int)", "signal_UpdateCtrlAndForbidenEnabled(int)"},
    {"UpdateMicListManageLevel(qlonglong,int)", "signal_UpdateMicListManageLevel(qlonglong,int)"},
    {"UpdateRestTimeLen(qlonglong)", "signal_UpdateRestTimeLen(qlonglong)"},
    {"UpdateSpeekMode()", "signal_UpdateSpeekMode()"},
    {"setConrolPicVisible()", "signal_setConrolPicVisible()"},
    {"AddUserToMicList(qulonglong)", "UpUserToMicList(qulonglong)"},
    {"ChangeChannel(qlonglong)", "sigChangeChannel(qlonglong)"},
    {"CheckVidioDeviceSet()", "Signal_CheckVedioDeviceSet()"},
    {"ClearMicList()", "signal_ClearMic()"},
    {"ConnctMic()", "signal_ConnFirMic()"},
    {"ControlMic()", "signal_CtrlMic()"},
    {"DestroyPlayWidget()", "Signal_AllPlayDown()"},
    {"DisConnctMic()", "signal_DisConnMic()"},
    {"EnterChanlFromSearch()", "EnterChanlFromSearch_Signal()"},
    {"ExitChannelUpdateMicOrderWdiget()", "signal_ExitChannelUpdateMicOrder()"},
    {"Fun_EmbraceUserOnMicOrder(QString,QString,bool)", "Signal_EmbraceUserOnMicOrder(QString,QString,bool)"},
    {"GetCarConfigRequest()", "SendMsgGetCarConfigRequest()"},
    {"GetChannelLimitUserList()", "SendMsg_GetChannelLimitUserList_signle()"},
    {"GetChannelWriteLimit()", "SendMsg_GetChannelWriteLimit_signle()"},
    {"GetClassifyInfo()", "GetSubClass_signle()"},
    {"GetUserSystemHeadPic(int)", "GetUserSystemHeadPic_Signal(int)"},
    {"MoveDownMic()", "signal_DownOneMic()"},
    {"MoveToSecond()", "signal_DispatFirMic()"},
    {"MoveUpMic()", "signal_UpOneMic()"},
    {"NotifySetChannelLimitUser(qlonglong,qlonglong,qlonglong)", "SendMsg_NotifySetChannelLimitUser_signle(qlonglong,qlonglong,qlonglong)"},
    {"RecvDownMic()", "signal_DownMic()"},
    {"RecvRobMic()", "signal_RobMic()"},
    {"RemoveFromMicList()", "signal_RemFromMic()"},
    {"RequestNotifyLiveStart()", "Send_RequestNotifyLiveStart()"},
    {"ResetMicListHostLevelPic(qlonglong,int)", "signal_ResetHostLevel(qlonglong,int)"},
    {"SetChannelLimitUser(qlonglong,qlonglong,qlonglong)", "SendMsg_SetChannelLimitUser_signle(qlonglong,qlonglong,qlonglong)"},
    {"SetPlayOrNoPicture(bool)", "signal_SetPlayOrStopPic(bool)"},
    {"ShoutTrumpetRequest(QString)", "SendMsg_ShoutTrumpet(QString)"},
    {"ShowLiveNotifyWdg(LiveStartedNotify_s)", "Signal_LiveNotify(LiveStartedNotify_s)"},
    {"UPDataUI_NotifyChannelBlackList(bool,QString,QString,QString,int)", "UpDataUI_NotifyChannelBlackList_signle(bool,QString,QString,QString,int)"},
    {"UpAVClose(bool)", "MicAvClose(bool)"},
    {"UpDataUI_CurUserheaderpic()", "SendMsg_CurUserheaderpic_signle()"},
    {"UpDataUI_GetChannelInfo(QString)", "GetChannelInfo_ForSet_signle(QString)"},
    {"UpDataUI_NobleIncome(qlonglong)", "UpDataUI_NobleIncomeNotice_signle(qlonglong)"},
    {"UpDataUI_NotifyIMForChanlInfo(QString)", "Signal_NotifyIMForChanlInfo(QString)"},
    {"UpDataUI_NotifyShoutTrumpet(qlonglong,QString,QString)", "sigUpDataUI_NotifyShoutTrumpet(qlonglong,QString,QString)"},
    {"UpDataUI_OnlineUserCount()", "UpDataUI_OnlineUserCount_signale()"},
    {"UpDataUI_SetLiveNotifyMeCount(qlonglong,int)", "UpDataUI_SetLiveNotifyMeCount_sigle(qlonglong,int)"},
    {"UpDataUI_ShoutTrumpet()", "sigUpDataUI_ShoutTrumpet()"},
    {"UpDataUI_UpdateHostMicStateLight(int)", "signal_UpdateHostMicStateLight(int)"},
    {"UpF2State(bool)", "MicUpF2State(bool)"},
    {"UpMicAVSeting()", "MicAVSeting()"},
    {"UpdateAddChanlInfo()", "UpdateChanlInfo_signle()"},
    {"UpdateCollectChanlInfo(qlonglong)", "Signal_collentChanlInfo(qlonglong)"},
    {"UpdateFriendSettingInfo()", "UpdateFriendSetting_signal()"},
    {"UpdateRecentChanlInfo(qlonglong)", "Signal_recentChanlInfo(qlonglong)"},
    {"UpdateUIGetNoble(qlonglong,NobleLel)", "signal_NotifyGetNoble(qlonglong,NobleLel)"},
    {"UpdateUIGetUpdateUIGetNobleNoble(QString,NobleLel)", "signal_NotifyGetKingNoble(QString,NobleLel)"},
    {"UpdateUi_GetUserSystemHeadPic(QPixmap)", "UpdateUi_GetUserSystemHeadPic_Signal(QPixmap)"},
    {"getChanlInfo(qlonglong)", "GetChanlInfo_signle(qlonglong)"},
    {"updateUploadUserPicRes(int)", "updateUploadUserPic_signle(int)"},    {"RefuseUserVoice(qlonglong,bool)", "RefuseUserVoice_signle(qlonglong,bool)"},
};

// Fixture shared by the hub tests. It has no SetUp: a test gets the hub by calling instance(),
// which creates it on first use, and the clean state between tests comes from TearDown alone. A
// test that leaves objects connected to the hub therefore does not pass them on to the next test.
class RoomSignalHubTest : public ::testing::Test
{
protected:
    // GoogleTest runs TearDown after a failed ASSERT as well, so an aborted test still gives up
    // its hub. It also runs after tests that made no hub or have released it themselves, so
    // release() has to accept being called with no instance alive.
    void TearDown() override { DataIntActGlobalSignal::release(); }
};

// Compares the hub's meta-object with the two tables laid end to end. Order matters as well as
// content, because the tables are read as one sequence: 236 designed entries followed by the 5 own
// ones, 241 in all. Inserting, moving or retyping a signal in the class means changing the
// matching table row too.
TEST_F(RoomSignalHubTest, SignalsFollowTheDesignedOrderTypesAndNames)
{
    // All designed signals first, then the hub's own.
    static_assert(std::size(kDesignedSignals) == 236, "the designed hub has 236 signals");
    // The helper takes one contiguous run of entries, so both tables are copied into a vector. A
    // new signal belongs at the end of kOwnSignals: adding it to kDesignedSignals would change
    // that table's length from 236 and stop the build at the assertion above.
    std::vector<SignalEntry> all(std::begin(kDesignedSignals), std::end(kDesignedSignals));
    // Appending at the end puts the own signals at positions 236 to 240, counted from zero, with
    // UpdateUI_GetUserOnlineStateFailed_signle first and UpDataUI_ControlMenuMicRefused_signle
    // last.
    all.insert(all.end(), std::begin(kOwnSignals), std::end(kOwnSignals));
    // The static meta-object belongs to the class, not to an object, so the signal list can be
    // read without calling instance(). The length goes along with the pointer because a bare
    // pointer does not carry it.
    hubtest::expectSignalsInOrder(DataIntActGlobalSignal::staticMetaObject, all.data(),
                                  all.size());
}

// Runs the kForwarders table against a live hub. Rows use full signatures because names alone are
// ambiguous: UpDataUI_GetChannelInfo(int) leads to UpDataUI_GetChannelInfo_signle(int), while the
// QString overload leads to GetChannelInfo_ForSet_signle(QString). Signatures are in Qt's
// normalized form, without spaces or parameter names. Forwarders that add, drop or convert an
// argument, or do something besides emitting, have tests of their own below.
TEST_F(RoomSignalHubTest, EachForwarderEmitsItsSignalWithItsArguments)
{
    // The row count is taken from the array itself, so a forwarder added to the table is covered
    // without a number to update here.
    hubtest::expectForwarders(DataIntActGlobalSignal::instance(), kForwarders,
                              std::size(kForwarders));
}

// Four forwarders are called in turn on one hub with one set of spies. After each call the test
// checks the expected signal and then the total over all signals. The spies are cleared between
// steps, so each total starts from zero and a total of 1 means that no second signal went out
// beside the expected one.
TEST_F(RoomSignalHubTest, ForwardersThatDoMore)
{
    // The hub pointer is fetched once and stays valid for the whole body, since release() is not
    // called before TearDown.
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // The spies have to exist before the first call, because a signal spy records only what is
    // emitted after it has connected. They are destroyed at the end of the body, before TearDown
    // releases the hub they watch.
    hubtest::AllSignalsSpy spies(hub);

    // The id needs all 64 bits: its top hexadecimal digit is F and its lowest is 1. If it were cut
    // to 32 bits on the way, the receiver would get 1 and the comparison below would fail.
    hub->CreatePlayWidget(Q_UINT64_C(0xF000000000000001));
    // Spies are looked up by normalized signature, so the text must match the signal's parameter
    // types exactly, with no space after the comma.
    QSignalSpy* created = spies.spy("Signal_CreatePlayWidget(qulonglong,bool)");
    // This is an ASSERT because the lines below read the first recorded emission. Calling first()
    // on an empty list is invalid, so the test has to stop here if nothing was recorded.
    ASSERT_EQ(created->count(), 1);
    EXPECT_EQ(created->first().at(0).toULongLong(), Q_UINT64_C(0xF000000000000001));
    // The call above passes only the id. The signal's second argument is supplied on the hub's
    // side, and it must be true.
    EXPECT_TRUE(created->first().at(1).toBool());
    // One emission of the expected signal together with a total of 1 leaves zero for the rest of
    // the hub's signals.
    EXPECT_EQ(spies.totalCount(), 1);

    // With a flag, GetChnInfo asks for no channel information.
    spies.clear();
    // Unlike the one-argument form in kForwarders, which emits GetChnInfo_signle with the id, this
    // form emits SetChnInfo_from with the flag alone. The id 0x100000007 has no place in that
    // signal's arguments.
    hub->GetChnInfo(Q_INT64_C(0x100000007), false);
    // The count is asserted first for the same reason as above: the next line reads the first
    // emission and needs one to be there.
    ASSERT_EQ(spies.spy("SetChnInfo_from(bool)")->count(), 1);
    EXPECT_FALSE(spies.spy("SetChnInfo_from(bool)")->first().at(0).toBool());
    // This total is what shows that GetChnInfo_signle stayed silent; looking at SetChnInfo_from
    // alone would not reveal an extra request.
    EXPECT_EQ(spies.totalCount(), 1);

    spies.clear();
    // This forwarder also has a row in kForwarders. Here the check is on the number of emissions,
    // both of its own signal and over the whole hub, and not on the arguments.
    hub->RefuseUserVoice(Q_INT64_C(0x100000008), true);
    EXPECT_EQ(spies.spy("RefuseUserVoice_signle(qlonglong,bool)")->count(), 1);
    EXPECT_EQ(spies.totalCount(), 1);

    // The gender travels as an int.
    spies.clear();
    // The sample values are picked to show damage on the way. The id 0x100000009 would arrive as 9
    // if it were cut to 32 bits, and the nickname holds characters outside Latin-1, which a
    // conversion to a narrow encoding would lose.
    hub->UpdateMicListItemNickName(Q_INT64_C(0x100000009), QStringLiteral("麦序"), man_type);
    // The signal is declared with int as its third parameter although the caller hands over an
    // enumerator, so the lookup text says int as well.
    QSignalSpy* renamed = spies.spy("UpdateUI_MicListItemNickName_signal(qlonglong,QString,int)");
    ASSERT_EQ(renamed->count(), 1);
    EXPECT_EQ(renamed->first().at(0).toLongLong(), Q_INT64_C(0x100000009));
    EXPECT_EQ(renamed->first().at(1).toString(), QStringLiteral("麦序"));
    // The literal 1, rather than man_type, pins the number that receivers see. Renumbering the
    // enumeration would leave the call above compiling but make this line fail.
    EXPECT_EQ(renamed->first().at(2).toInt(), 1);
    EXPECT_EQ(spies.totalCount(), 1);
}

// Checks an order of effects inside one call. The store callback and the signal receiver append to
// the same list, so the list shows which of them ran first. A receiver of the request that looks
// up the stored type must already find the new value there.
TEST_F(RoomSignalHubTest, SetChannelWriteLimitStoresTheTypeBeforeAskingTheServer)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // Both lambdas write to this list by reference, so the hub must not be asked for another write
    // limit once the list has gone out of scope.
    QStringList order;
    // The store is a callback taking an int, while the signal carries the type as a qlonglong. The
    // prefixes "store:" and "request:" keep the two apart in the list even though both carry the
    // same number.
    hub->setChannelLimitTypeStore([&](int type) { order.append(QStringLiteral("store:%1").arg(type)); });
    // The hub is both sender and context object, and the test emits on the thread where the hub
    // lives, so the default connection calls the lambda directly. The entry is therefore in the
    // list when SetChannelWriteLimit returns; with a queued connection it would still be missing
    // at the comparison.
    QObject::connect(hub, &DataIntActGlobalSignal::SendMsg_SetChannelWriteLimit_signle, hub,
                     [&](qlonglong type) { order.append(QStringLiteral("request:%1").arg(type)); });

    // With type 2 the callback appends "store:2", and the emission that follows appends
    // "request:2". Swapping the two steps in the hub would give the same entries in the opposite
    // order and fail the comparison.
    hub->SetChannelWriteLimit(2);
    EXPECT_EQ(order, (QStringList{QStringLiteral("store:2"), QStringLiteral("request:2")}));

    // Without a store (no room data manager yet) the request still goes out.
    hub->setChannelLimitTypeStore(nullptr);
    // The list still holds the two entries of the first call. They have to go, or the one-entry
    // comparison below could not match.
    order.clear();
    // The null callback set above must be skipped rather than called, and the call must still go
    // on to the emission.
    hub->SetChannelWriteLimit(1);
    // The exact one-entry list proves two things: the request was sent with type 1, and the
    // callback installed earlier was not run again, since that would have added "store:1".
    EXPECT_EQ(order, QStringList{QStringLiteral("request:1")});
}

// The signal is used here as a question: it carries a reference, and a receiver writes the answer
// into the caller's variable. This works with a direct connection, where the receiver has finished
// before the emission returns. A queued receiver would run after GetMicHostID had already returned
// to its caller.
TEST_F(RoomSignalHubTest, GetMicHostIdIsFilledByADirectReceiver)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // The receiver is created on the same thread as the hub, so the default connection is a direct
    // one. It is also the connection's context: when it is destroyed at the end of the body, Qt
    // removes the connection.
    QObject receiver;
    // The lambda must take its parameter by reference. Taken by value, the assignment would change
    // a copy and the caller's variable would keep its old value.
    QObject::connect(hub, &DataIntActGlobalSignal::Signal_GetMicHostID, &receiver,
                     [](quint64& id) { id = Q_UINT64_C(0xF00000000000ABCD); });
    // The start value differs from the id the receiver writes, so the comparison cannot pass
    // unless the receiver has run. The id also uses the upper 32 bits, and a shortened copy would
    // show up as 0xABCD.
    quint64 host = 0;
    hub->GetMicHostID(host);
    EXPECT_EQ(host, Q_UINT64_C(0xF00000000000ABCD));
}

// Shows that the hub keeps nothing back for late receivers: an emission reaches the connections
// that exist at that moment. Code that depends on a notification therefore has to connect before
// the notification is sent, or fetch the current state by some other way.
TEST_F(RoomSignalHubTest, ANotificationBeforeAnyReceiverIsLost)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // This emission takes place with no receiver connected by the test, and the call has to be
    // harmless in that state.
    hub->UpDataUI_EnterChannel();
    // The spy connects in its constructor, which makes this line the moment from which emissions
    // are counted.
    QSignalSpy spy(hub, SIGNAL(UpDataUI_EnterChannel_signle()));
    EXPECT_EQ(spy.count(), 0);
    hub->UpDataUI_EnterChannel();
    // The second emission is the control for the zero above. If the spy had failed to connect, for
    // example through a mistyped signature, the zero would have passed for the wrong reason, but
    // this count would not reach 1.
    EXPECT_EQ(spy.count(), 1);
}

// Follows the singleton through its whole life: absent, created by eight threads at once, then
// released. At each stage isInstance() and the global pointer g_pDataGloSignal have to agree,
// because code may look at either of them.
TEST_F(RoomSignalHubTest, IsOneInstancePublishedInTheGlobalPointer)
{
    // The starting state rests on the TearDown of whichever test ran before. It also requires that
    // nothing in the test program creates the hub during start-up, and that asking isInstance()
    // does not create one itself.
    EXPECT_FALSE(DataIntActGlobalSignal::isInstance());
    EXPECT_EQ(g_pDataGloSignal, nullptr);
    constexpr int kThreads = 8;
    // The vector gets its full size up front, one slot for each thread. The threads then write to
    // different elements and nothing is resized while they run, so the writes need no lock.
    std::vector<DataIntActGlobalSignal*> seen(kThreads, nullptr);
    // The counter is the start gate for the threads. It has to be atomic, since all of them
    // increase and read it at the same time.
    std::atomic<int> ready{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop variable changes while the threads are
        // starting. The results and the counter are captured by reference; they stay alive because
        // the threads are joined further down in this body.
        callers.emplace_back([t, &seen, &ready] {
            // Each thread reports in and then waits until the count reaches eight. Without this
            // gate the first thread could finish creating the hub before the last one had started,
            // and the calls would seldom compete for the creation.
            ++ready;
            while (ready.load() < kThreads) {
                // Yielding lets threads that have not yet reported in get a processor, which
                // matters on a machine with fewer than eight cores.
                std::this_thread::yield();
            }
            // Each thread keeps the pointer it was given instead of comparing it here, so the
            // checks can run later on the test's own thread.
            seen[t] = DataIntActGlobalSignal::instance();
        });
    }
    for (std::thread& caller : callers) {
        // Joining does two jobs. It makes the threads' writes visible to the loop below, and it
        // has to come before the vector of threads is destroyed, since destroying a thread that is
        // still joinable ends the program.
        caller.join();
    }
    for (DataIntActGlobalSignal* hub : seen) {
        // Comparing with the first slot is enough to show that the threads agree. It would also
        // hold if all of them had received null, so the isInstance() check below is needed to show
        // that a hub really exists.
        EXPECT_EQ(hub, seen.front());
    }
    EXPECT_EQ(g_pDataGloSignal, seen.front());
    EXPECT_TRUE(DataIntActGlobalSignal::isInstance());
    // The test's own thread receives from the hub, which a worker created.
    seen.front()->moveToThread(QThread::currentThread());

    // Releasing inside the body lets the test look at the state afterwards. TearDown then calls
    // release() a second time, with no hub left.
    DataIntActGlobalSignal::release();
    EXPECT_FALSE(DataIntActGlobalSignal::isInstance());
    // The global pointer has to go back to null together with the instance. Otherwise code that
    // tests it before use would take a released hub for a live one.
    EXPECT_EQ(g_pDataGloSignal, nullptr);
}

// Sends ten signals from a worker thread to a receiver on the test's thread. Queued delivery
// copies the arguments into an event, so the record and enumeration types have to be registered
// with Qt's meta-type system, and their contents must survive the copy. The test connects first,
// then emits on the worker, then runs the event loop, and compares the values by position.
TEST_F(RoomSignalHubTest, RecordsReachReceiversOnAnotherThread)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // The receiver is created on the test's thread, so its slots run there and not on the worker.
    // The list of received values is thus filled on the same thread that later reads it.
    hubtest::QueuedReceiver receiver;
    // Each row pairs a signal with the slot that takes the same parameters. The macros turn both
    // into text, so a wrong type name is not found by the compiler but when connecting. The text
    // also selects the overload: UpDateUI_ReceiveGiftFlash_signle exists with and without a
    // record.
    const struct
    {
        const char* signal;
        const char* slot;
    } links[] = {
        {SIGNAL(ModCurUserInfo_signle(USER_TEMPINFO)), SLOT(onProfile(USER_TEMPINFO))},
        {SIGNAL(UpdateVerifyUserInfo_signal(USER_INFO)), SLOT(onUser(USER_INFO))},
        {SIGNAL(UpdateVideoBackPics_signle(VIDEOBACKGROUND)), SLOT(onPictures(VIDEOBACKGROUND))},
        {SIGNAL(UpDateUI_ReceiveGiftFlash_signle(RECV_GIFT_INFO_CONTINUE)),
         SLOT(onCombo(RECV_GIFT_INFO_CONTINUE))},
        {SIGNAL(Signal_LiveNotify(LiveStartedNotify_s)), SLOT(onLive(LiveStartedNotify_s))},
        {SIGNAL(SendMsg_ControlMenuMicRequest(ControlMenuMicRequest_s)),
         SLOT(onMenu(ControlMenuMicRequest_s))},
        {SIGNAL(SendMsg_SetBroadcastRequest(SetBroadcastRequest)),
         SLOT(onBroadcast(SetBroadcastRequest))},
        {SIGNAL(signal_NotifyGetNoble(qlonglong,NobleLel)), SLOT(onNoble(qlonglong,NobleLel))},
        {SIGNAL(SendMsg_SetChannelManageUserInfoRequest(uint64,ManagerLevel_e,int)),
         SLOT(onManager(uint64,ManagerLevel_e,int))},
        {SIGNAL(SendMsg_ExitChannelRequest(uint64,uint64,uint64,uint32)),
         SLOT(onExit(uint64,uint64,uint64,uint32))},
    };
    // All ten links are made before the worker starts, as an emission without a receiver would be
    // lost.
    for (const auto& link : links) {
        // Asking for a queued connection explicitly makes Qt look up the argument types at this
        // point. An unregistered type makes the connection fail here, and the message names the
        // signal, instead of the test merely missing a delivery later.
        ASSERT_TRUE(QObject::connect(hub, link.signal, &receiver, link.slot, Qt::QueuedConnection))
            << link.signal;
    }

    // The expected records are built on the test's thread before the worker starts and are const,
    // so the worker only reads them. They are kept as variants because the same objects serve
    // twice: as the source of the emitted values and as the reference in the comparisons.
    const QVariant profile = hubtest::sampleValue("USER_TEMPINFO", 1);
    const QVariant user = hubtest::sampleValue("USER_INFO", 2);
    const QVariant pictures = hubtest::sampleValue("VIDEOBACKGROUND", 3);
    const QVariant combo = hubtest::sampleValue("RECV_GIFT_INFO_CONTINUE", 4);
    const QVariant live = hubtest::sampleValue("LiveStartedNotify_s", 5);
    const QVariant menu = hubtest::sampleValue("ControlMenuMicRequest_s", 6);
    const QVariant broadcast = hubtest::sampleValue("SetBroadcastRequest", 7);
    // The order of the calls in this lambda is part of the test. Events posted by one thread to
    // one receiver arrive in the order they were posted, so the first call fills index 0 of the
    // received list and the last one index 9. A call added or moved here means renumbering the
    // checks at the end.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        hub->ModCurUserInfo(profile.value<USER_TEMPINFO>());
        hub->UpdateVerifyUserInfo(user.value<USER_INFO>());
        hub->UpdateVideoBackPics(pictures.value<VIDEOBACKGROUND>());
        hub->UpDateUI_ReceiveGiftFlash(combo.value<RECV_GIFT_INFO_CONTINUE>());
        hub->ShowLiveNotifyWdg(live.value<LiveStartedNotify_s>());
        hub->ControlMenuMicRequest(menu.value<ControlMenuMicRequest_s>());
        // The signal is emitted directly because kForwarders lists no forwarder for it. It still
        // has to arrive in its place, as the seventh value.
        emit hub->SendMsg_SetBroadcastRequest(broadcast.value<SetBroadcastRequest>());
        // The enumerator is sent next to a user id of 5, and the check at index 7 looks at the
        // enumerator. The following call works the same way, with the manager level checked at
        // index 8.
        hub->UpdateUIGetNoble(5, duke_lvl);
        hub->SetChannelManageUserInfoRequest(6, manage_level_ow, 1);
        // The first of the four arguments is the one checked at index 9. It needs 64 bits, while
        // the others are the small numbers 1, 2 and 3, so picking up the wrong argument would be
        // noticed.
        hub->ExitChannelRequest(Q_UINT64_C(0xF000000000000009), 1, 2, 3);
    }));
    worker->start();
    // Waiting blocks this thread without running its event loop, so the queued slots do not run
    // yet and the ten events pile up. The result is false if the worker has not finished within
    // five seconds.
    ASSERT_TRUE(worker->wait(5000));
    // Here the event loop runs and the slots are called. The wait ends at exactly ten values, and
    // it is an ASSERT because the checks below read indexes 0 to 9 and would go past the end of a
    // shorter list.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return receiver.received.size() == 10; }));

    // From here on the index follows the order of the calls on the worker, and the type name tells
    // the helper which record type to compare. The received value comes first, the original sent
    // by the worker second.
    EXPECT_TRUE(hubtest::sameValue("USER_TEMPINFO", receiver.received.at(0), profile));
    EXPECT_TRUE(hubtest::sameValue("USER_INFO", receiver.received.at(1), user));
    EXPECT_TRUE(hubtest::sameValue("VIDEOBACKGROUND", receiver.received.at(2), pictures));
    EXPECT_TRUE(hubtest::sameValue("RECV_GIFT_INFO_CONTINUE", receiver.received.at(3), combo));
    EXPECT_TRUE(hubtest::sameValue("LiveStartedNotify_s", receiver.received.at(4), live));
    EXPECT_TRUE(hubtest::sameValue("ControlMenuMicRequest_s", receiver.received.at(5), menu));
    EXPECT_TRUE(hubtest::sameValue("SetBroadcastRequest", receiver.received.at(6), broadcast));
    // The enumerations are read back as their own types, not as int, so the slot must have
    // received and stored a value of the registered enumeration type.
    EXPECT_EQ(receiver.received.at(7).value<NobleLel>(), duke_lvl);
    EXPECT_EQ(receiver.received.at(8).value<ManagerLevel_e>(), manage_level_ow);
    // A value cut to 32 bits would arrive as 9 instead of 0xF000000000000009, so this also checks
    // that the uint64 parameter keeps its full width through the queue.
    EXPECT_EQ(receiver.received.at(9).value<uint64>(), Q_UINT64_C(0xF000000000000009));
}

} // namespace
