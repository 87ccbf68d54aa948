/*
 * Turns plain method calls into Qt signals, so a caller needs to know neither who does the work
 * nor who shows the result. Control runs from a public slot to the signal it emits and on to the
 * receivers connected at that moment; answers come back the same way through other slots and
 * signals, often with no data, as a hint to look again. One object serves the process, from
 * instance() to release(). Its own state is a single function under a mutex, used by
 * SetChannelWriteLimit. Receivers must be connected before the first request whose answer they
 * need.
 */
#pragma once

#include "DataHubExport.h"
#include "DataHubRecords.h"
#include "HubNetworkRecords.h"

#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <mutex>

// The process-wide hub through which the user-interface libraries and the
// room data manager talk without knowing each other.
//
// Request signals ask for work: the room data manager connects each to one of
// its slots. Notification signals report results and events: the user
// interface connects to them by signature string, so every signal's name,
// argument types and argument names are part of the interface, and so is
// their order in the meta-object.
//
// A forwarding method emits exactly one signal with its own arguments,
// unchanged; callers use the forwarding methods rather than emitting the
// signals themselves. Forwarders are called from every thread; receivers in
// another thread than the caller get the call queued. The hub keeps nothing:
// a notification emitted before anyone connected is lost.
class DATAHUB_EXPORT DataIntActGlobalSignal : public QObject
{
    Q_OBJECT

public:
    // Stores the room's write-limit type in the room data manager; the room
    // data manager installs it when it is set up.
    using ChannelLimitTypeStore = std::function<void(int limitType)>;

    // Creation is the point where the record names get registered with Qt. A queued call whose
    // argument type is not known by name is dropped by Qt with a warning at run time, so
    // registration has to come before the first signal that crosses a thread.
    DataIntActGlobalSignal();
    // The QObject base drops the connections. No other thread may still be inside a forwarder when
    // this runs, because a forwarder works on this object until its last receiver has returned.
    ~DataIntActGlobalSignal() override;

    // The hub, created on the first call (once, also when several threads
    // ask together) and published in g_pDataGloSignal.
    static DataIntActGlobalSignal* instance();
    // Static, so it can be asked without a hub at hand and, unlike instance(), without creating
    // one. The answer describes the moment of the call; another thread can create or release the
    // hub right after it.
    static bool isInstance();
    // Deletes the hub, if any; its connections go with it.
    static void release();

    // Replaces the function that SetChannelWriteLimit calls. A function that captures a pointer to
    // its owner must be replaced, for instance by an empty one, before that owner is destroyed,
    // since the hub may live longer.
    void setChannelLimitTypeStore(ChannelLimitTypeStore store);

signals:
    // moc numbers the signals from 0 in the order they stand here, and the slots after them: this
    // signal is 0 within the class, the next one 1. A line inserted in between shifts each later
    // number, while one added at the end of the signals leaves the existing signals' numbers alone
    // and moves just the slots.
    void GetUserSystemHeadPic_Signal(int index);
    // QPixmap belongs to the GUI thread, so this signal is to be emitted there. The upload signals
    // carry their pictures as QByteArray, which may cross threads.
    void UpdateUi_GetUserSystemHeadPic_Signal(QPixmap pixmap);
    void Signal_LiveNotify(LiveStartedNotify_s);
    void ForbidEnterChannel_signal();
    void BeTickoutChannel_signal();
    void UpdateFriendSetting_signal();
    void GetVerifyUserInfo_signal(qlonglong);
    // The ending is spelled _signle here and _signal, _sigle or _signale elsewhere. A connection
    // by signature string has to repeat the exact spelling: a corrected one still compiles, but
    // connect() fails at run time with a warning and the receiver is never called.
    void GetCurUserInfo_signle();
    void UpdateCurUserInfo_signle();
    void ModCurUserInfo_signle(USER_TEMPINFO);
    void UpdateLumoModUserInfo_signle();
    void UpdateVerifyUserInfo_signal(USER_INFO);
    void GetUserInfo_signle(qlonglong nUserId);
    // Carries no data: it says that something is ready, not what. A receiver has to fetch the
    // values from where they are kept, and if two requests overlap the signal does not tell which
    // user it answers.
    void UpdateUserInfo_signle();
    void editUserInfo_signle(USER_TEMPINFO);
    void getProvince_signle();
    void updateProvince_signle();
    void getCity_signle(int);
    void updateCity_signle();
    void getEditUserInfoRes_signal(int);
    void uploadUserPic_signle(int, QByteArray);
    void updateUploadUserPic_signle(int);
    void GetUserCardInfo_signle(qlonglong);
    void UpdateUserCardInfo_signle();
    void EnterChanlFromSearch_Signal();
    void GetChnInfo_signle(qlonglong nChnId);
    // Emitted by the two-argument GetChnInfo, which starts no web request. A receiver that waits
    // for fresh channel information therefore cannot count on an UpdateChnInfo_signle following
    // this signal.
    void SetChnInfo_from(bool from);
    void UpdateChnInfo_signle();
    void GetChanlInfo_signle(qlonglong nChanlID);
    void UpdateChanlInfo_signle();
    void Signal_recentChanlInfo(qlonglong);
    void Signal_collentChanlInfo(qlonglong);
    void GetMgrList_signle(qlonglong nChnId);
    void UpdateMgrList_signle();
    // The user id is an int here, while GetUserInfo_signle takes a qlonglong. An id above
    // 2147483647 does not fit, so callers have to keep to the int range for this request and for
    // UpdateModUserInfo_signle.
    void ModUserInfo_signle(int nUserId);
    void UpdateModUserInfo_signle(int nUserId);
    void ReportInfo_signle(qlonglong nChnID, qlonglong nRepUserId, int nType, QString strReason, int nReportLumo);
    void UpdateReportInfo_signle(QString result);
    void ReportHostInfo_signle(qlonglong, qlonglong, qlonglong, qlonglong, int, QByteArray, int);
    void GetMyChannelList_signle();
    void UpdateMyChannelList_signle();
    void GetSubClass_signle();
    void UpdateHallSubCla_signle();
    void GetSearchChnInfo_signle(QString strSerInfo);
    void UpdateSearchChnInfo_signle();
    void RefuseUserVoice_signle(qlonglong, bool);
    void GetAncPics_signle(qlonglong nUserId);
    void UpdateAncPics_signle(qlonglong userid);
    void GetVideoBackPics_signle(qlonglong nChannelID);
    void UpdateVideoBackPics_signle(VIDEOBACKGROUND VideoBackPic);
    void GetAncLev_signle(qlonglong nUserId);
    void UpdateAncLev_signle();
    void ModChnInfo_signle(qlonglong nChannelID, QString strChnName, int nType, QString strChnDesc);
    void UpdateModChnInfo_signle();
    void ModChnSet_signle(qlonglong nChannelID);
    void UpdateModChnSet_signle();
    void ModChnHead_signle(qlonglong nChannelID, int iconIndex);
    void UpdateModChnHead_signle(qlonglong channelid, int iconid);
    void UploadChnHead_signle(qlonglong nChannelID, QByteArray bytes);
    void UpdateUploadChnHead_signle();
    void UpUserToMicList(qulonglong UserID);
    void GetUpdateInfo_signle();
    void UpdateUpdateInfo_signle();
    void Signal_CheckAudioDeviceSet();
    void Signal_CheckVedioDeviceSet();
    void Signal_SetVedioAndAudioState(qulonglong);
    // The reference makes this a question answered in place. Qt cannot store a reference for a
    // queued call, so a receiver in another thread would never fill it. With no receiver the
    // variable keeps the caller's value, so set it to a known value first; with several, the last
    // one to write wins.
    void Signal_GetMicHostID(quint64&);
    void Signal_EmbraceUserOnMicOrder(QString, QString, bool);
    // From here many names start with a small signal_ instead of Signal_. The case counts in a
    // signature string, and the forwarders are grouped by it: CheckAudioDeviceSet emits
    // Signal_CheckAudioDeviceSet, AddOneTimeMicTime emits signal_AddOneTimeMicTime.
    void signal_AddOneTimeMicTime(int);
    void signal_RemFromMic();
    void signal_ClearMic();
    void signal_DownOneMic();
    void signal_UpOneMic();
    void signal_DispatFirMic();
    void signal_ConnFirMic();
    void signal_DisConnMic();
    void signal_ReconnectAVServer();
    void signal_ExitChannelUpdateMicOrder();
    void signal_setConrolPicVisible();
    void signal_ResetHostLevel(qlonglong, int);
    void SendMsg_EnterChannelRequest(qulonglong ChannelID, qulonglong UserID);
    // uint64, quint64 and qulonglong are one C++ type but three different texts to moc. A receiver
    // connected by string has to write uint64 here and qulonglong for SendMsg_EnterChannelRequest;
    // swapping the two compiles but does not connect.
    void SendMsg_ExitChannelRequest(uint64 operator_uid, uint64 channel_id, uint64 by_operator_uid, uint32 close_type);
    void SendMsg_GetChannelInfoRequest(int channel_id);
    void SendMsg_SetChannelInfoRequest(uint64 channel_id);
    void SendMsg_GetUserInfoRequest();
    void SendMsg_SetUserInfoRequest();
    void SendMsg_CurUserheaderpic_signle();
    void SendMsg_GetAnchorInfoRequest();
    void SendMsg_GetChannelManagerRequest();
    // The level travels as the enumeration, so a string connection names ManagerLevel_e, not int.
    // A call SetChannelManageUserInfoRequest(42, manage_level_ma, 1) arrives here as user 42,
    // level 4, action 1.
    void SendMsg_SetChannelManageUserInfoRequest(uint64 usrId, ManagerLevel_e level, int action);
    void SendMsg_GetChannelNoticeRequest();
    void SendMsg_SetChannelNoticeRequest(QString strNoticeCon);
    void SendMsg_GetBlackListRequest();
    void SendMsg_SetUserHackerListRequest(qlonglong user_id, qlonglong block_type, qlonglong operation);
    void SendMsg_GetAmusementTaskRequest();
    void SendMsg_SetAmusementTaskFlowerRequest();
    // The request has the id as uint64 and the flag as int, whereas
    // UpDataUI_SetLiveNotifyMe_signle returns both as qlonglong. The signature of one cannot be
    // reused for the other.
    void SendMsg_SetLiveNotifyMeRequest(int nRes, uint64 nAncherId);
    void SendMsg_GetChannelBlackListRequest();
    void SendMsg_SetBlackListRequest(qulonglong userId, QString Reason);
    void SendMsg_GetMicStateInfoRequest();
    void SendMsg_ControlMenuMicRequest(ControlMenuMicRequest_s controlMenuMicRequest_s);
    void SendMsg_GetMicUserListRequest();
    void SendMsg_ControlMicQueueRequest(int controlType, int action);
    void SendMsg_RequestFreeVoice(int action);
    void Send_RequestNotifyLiveStart();
    void SendMsg_GetGiftRequest();
    void SendMsg_SendGiftRequest(QString gift_id, int count, int payType);
    void SendMsg_GetSupportTeamsRequest();
    void SendMsg_GetIntimateRequest();
    void SendMsg_GetControlGlobalRequest();
    void SendMsg_GetExpendTopUserRequest();
    void SendMsg_GetVisitRecordRequest();
    void SendMsg_GetCollectionUserChannelRequest();
    void SendMsg_SetCollectionUserChannelRequest();
    void SendMsg_SetAmusementTaskHeartRequest(qlonglong userId, QString nickname);
    void SendMsg_ShoutTrumpet(QString content);
    void SendMsg_GetChannelUnionListRequest(qlonglong user_id);
    void SendMsg_GetOnlineUserInfoRequest();
    void SendMsg_GetQueryAccountBalanceRequest();
    void SendMsg_GetVipUsersRequest();
    // There is no underscore after SendMsg, which is why GetCarConfigRequest stands among the
    // forwarders whose signal has another name. Connections must leave the underscore out as well.
    void SendMsgGetCarConfigRequest();
    void SendMsg_KickChannelUserRequest(qlonglong user_id, int duration, QString reason);
    // No forwarder below takes this record, so the sender emits the signal itself; a method called
    // SetBroadcastRequest would hide the record type inside this class. The record holds its text
    // in place: 4 + 40 + 8 + 8196 + 8 bytes make 8256, which are copied for each queued receiver.
    void SendMsg_SetBroadcastRequest(SetBroadcastRequest BroadcastInfo);
    void SendMsg_GetChannelWriteLimit_signle();
    // When it comes from SetChannelWriteLimit, the store has already run in the caller's thread. A
    // receiver that gets this signal queued thus finds the new limit type in place, provided a
    // store was installed.
    void SendMsg_SetChannelWriteLimit_signle(qlonglong limitType);
    void EnterRoomfailed_signle();
    void UpDataUI_EnterChannel_signle();
    void UpDataUI_ExitChannel_signle();
    void UpDataUI_GetChannelInfo_signle(int);
    void GetChannelInfo_ForSet_signle(QString);
    void UpDataUI_SetChannelInfo_signle();
    void UpDataUI_GetUserInfo_signle();
    void UpDataUI_SetUserInfo_signle();
    void UpDataUI_GetAnchorInfo_signle();
    void UpDataUI_HideAnchorInfo_signle();
    void UpDataUI_GetChannelManager_signle();
    void UpDataUI_SetChannelManageUserInfo_signle();
    void UpDataUI_GetChannelNotice_signle(QString strNotice);
    void UpDataUI_SetChannelNotice_signle();
    void UpDataUI_GetUserBlackList_signle();
    void UpDataUI_SetUserBlackList_signle();
    void UpDataUI_GetAmusementTask_signle(int heartNum);
    void UpDataUI_SetAmusementTaskFlower_signle(qlonglong, qlonglong, int);
    void sigUpDataUI_ShoutTrumpet();
    void sigUpDataUI_NotifyShoutTrumpet(qlonglong userId, QString nickname, QString content);
    void UpDataUI_NotifySysBroadcastMsg_signle();
    void UpDataUI_SetLiveNotifyMe_signle(qlonglong nRes, qlonglong nAncherId);
    void UpDataUI_BeSetLiveNotifyMe_signle(qlonglong nRes, qlonglong nAncherId);
    void UpDataUI_SetLiveNotifyMeCount_sigle(qlonglong nAncherId, int count);
    void UpDataUI_GetChannelBlackList_signle();
    void UpDataUI_SetChannelBlackList_signle();
    // The administrator's name comes before the user's name. Both are QString, so the compiler
    // accepts them swapped and the message would then blame the wrong person.
    void UpDataUI_NotifyChannelBlackList_signle(bool bCurUser, QString strAdminName, QString strUsrName, QString strReason, int nType);
    void UpDataUI_GetMicStateInfo_signle();
    void UpDataUI_ControlMenuMic_signle();
    void UpDataUI_GetMicUserList_signle();
    void UpDataUI_ControlMicQueue_signle();
    void UpdateUI_MicListItemNickName_signal(qlonglong, QString, int);
    void UpDataUI_GetGift_signle();
    void UpDataUI_SendGift_signle(qlonglong userId);
    void UpDateUI_ReceiveGift_signle();
    void UpDateUI_ReceiveGiftFlash_signle();
    // Overloads the signal above under the same name. They are separate signals: a receiver of the
    // empty one is not called when this one is emitted. A string connection chooses by the
    // argument list, and a connection by member pointer has to name the overload, for example with
    // qOverload.
    void UpDateUI_ReceiveGiftFlash_signle(RECV_GIFT_INFO_CONTINUE rInfo);
    void UpDataUI_GetSupportTeams_signle();
    void UpDataUI_GetIntimate_signle();
    void UpDataUI_AnchorFlowerTotalNum_signle(qlonglong nFlowerNum);
    void UpDataUI_GetControlGlobal_signle();
    void UpDataUI_GetExpendTopUser_signle(qlonglong userid);
    void UpDataUI_GetVisitRecord_signle();
    void UpDataUI_GetCollectionUserChannel_signle();
    void UpDataUI_SetCollectionUserChannel_signle();
    void UpDataUI_SetAmusementTaskHeart_signle(qlonglong userId, QString nickname);
    void UpDataUI_etChannelUnionList_signle(qlonglong user_id);
    void UpDataUI_GetOnlineUserInfo_signle(int index);
    void UpDataUI_OnlineUserCount_signale();
    void UpDataUI_NobleIncomeNotice_signle(qlonglong userId);
    void UpDataUI_RecvSendGroupMsgResponse_signle(int nRes);
    void UpDataUI_RecvPublicChatMsg_signle(qlonglong nSendUserID, QString strContext);
    void UpDataUI_RecvPrivateChatMsg_signle(qlonglong nSendUserID, qlonglong nRecvUserID, QString strContext);
    void UpDataUI_NotifyClikedHeart_signle(qlonglong nUserId, QString userName);
    void UpDataUI_SetOnlineHostRearLight_signle();
    void UpDataUI_GetVipTopUser_signle();
    void UpDataUI_GetCarConfig_signle();
    void UpDataUI_GetCarNum_signle(qlonglong);
    void UpDataUI_NotifyExitChannel_signle(qlonglong nUserId);
    void UpdataUI_KickChannelUser_signal(bool bCurUser, QString strAdminName, QString UserName, int duration);
    // Here the user's name comes first and the administrator's second, the reverse of
    // UpdataUI_KickChannelUser_signal. The old level likewise precedes the new one. Neither pair
    // is protected by its types, so check the order at each emit and in each receiver.
    void UpdataUI_ChannelManageUserInfo_signal(QString strUsrName, QString strAdminName, int OldLevel, int NewLevel);
    void UpdataUI_SetChannelBroadcast(QString strSenderName, QString strBroadcastInfo);
    void UpDateMicState();
    void UpHostMicInfor(qulonglong hostID);
    void MicControlOp(qulonglong hostID, qulonglong action);
    void MicControlMenuOP(MicControlMenu micControlMenu);
    // Passes a bare address where MicControlMenuOP passes a copy of the record. A queued call
    // copies just the pointer, so the object behind it has to live until the last receiver has
    // run, and sender and receiver must agree on its type because void* does not carry it.
    void MicControlMenuOP2(void* micControlMenu);
    void MicAVPlayControl(qulonglong hostID, qulonglong action);
    void MicModeControl(qulonglong mode);
    void MicTimeControl(qulonglong mode);
    void MicPlayViewMove();
    void MicForbidControl(qulonglong mode);
    void MicUpF2State(bool flag);
    void MicAvClose(bool flag);
    void MicAVSeting();
    void Signal_MicControlMediaPlay();
    void Signal_MediaControlMicPlay(bool openFlag);
    void signal_NotifyGetNoble(qlonglong, NobleLel);
    void signal_NotifyGetKingNoble(QString, NobleLel);
    void signal_UpdateRestTimeLen(qlonglong);
    void Signal_ConnMicDownUpdateUI(bool);
    void signal_UpdateHostMicStateLight(int);
    void signal_SetDispHostAVButton(bool, qulonglong);
    void signal_DownMic();
    void signal_RobMic();
    void signal_CtrlMic();
    void signal_ForbidMic();
    void signal_ChangeUserInfo(qlonglong);
    void signal_UpdateMicListManageLevel(qlonglong, int);
    void signal_UpdateSpeekMode();
    void MicAddUserToMicList(qulonglong UserID);
    void UpdateUI_GetUserOnlineStateResponse_signle();
    void Signal_NotifyIMForChanlInfo(QString);
    void UpdateUI_NotifyOpenNobility_signle();
    void SendMsg_GetChannelLimitUserList_signle();
    void SendMsg_SetChannelLimitUser_signle(qlonglong uid, qlonglong operator_type, qlonglong operator_opt);
    void SendMsg_NotifySetChannelLimitUser_signle(qlonglong uid, qlonglong operator_type, qlonglong operator_opt);
    void UpdataUI_GetChannelLimitUserList_signle();
    void UpdataUI_NotifyUserIntoStatusLamp_signle(qlonglong user_id);
    void UpdataUI_SetChannelLimitUser_signle(qlonglong user_id, qlonglong operator_type, qlonglong operator_opt);
    // One more id than the request: who made the change comes first, then the user it concerns.
    // With four qlonglong in a row, leaving one out fails to compile, but exchanging two does not.
    void UpdataUI_NotifySetChannelLimitUser_signle(qlonglong operator_id, qlonglong user_id, qlonglong operator_type, qlonglong operator_opt);
    void UpdataUI_GetChannelWriteLimit_signle(qlonglong limitType);
    void UpdataUI_SetChannelWriteLimit_signle(qlonglong limitType);
    void UpdataUI_NotifySetChannelWriteLimit_signle(qlonglong admin_id, qlonglong limitType);
    void signal_GetAVServerIPAndPort();
    void signal_SetWaitLivePicture(bool);
    void signal_SetPlayOrStopPic(bool);
    void signal_UpdateCtrlAndForbidenEnabled(int);
    void sigChangeChannel(qlonglong channel_id);
    void Signal_AllPlayDown();
    // CreatePlayWidget passes true, and no other forwarder takes an id followed by a flag, so a
    // false can reach receivers only from code that emits this signal directly.
    void Signal_CreatePlayWidget(qulonglong, bool);
    // Our own notifications, after the designed ones so that their order
    // holds. A room partner's address was asked for and will not come: the
    // request was not sent, the answer held no entry, or it named another
    // user.
    void UpdateUI_GetUserOnlineStateFailed_signle(qlonglong nUserId);
    // The room state went back to "no room open" (ResetShowDate): what a
    // widget keeps for the room it was in must go.
    void UpDataUI_ResetShowDate_signle();
    // A user was kicked out of the room: the designed kick report, which
    // has no room for it, followed by the reason the manager gave (empty
    // when the server's notice carried none). Emitted right after
    // UpdataUI_KickChannelUser_signal, with the same first four values.
    void UpdataUI_KickChannelUserReason_signal(bool bCurUser, QString strAdminName, QString UserName, int duration, QString reason);
    // The answer to ShowDataManager::RequestPageTicket: a single-use ticket
    // for a page opened in the system's browser, or empty when none came.
    void UpdatePageTicket_signle(QString ticket);
    // The service refused a queue row's command of this client (action as
    // in ControlMenuMicRequest_s, the target user).
    void UpDataUI_ControlMenuMicRefused_signle(qlonglong nUserId, int action);

public slots:
    // ---- Room-server requests: X emits SendMsg_X ----
    void ControlMenuMicRequest(ControlMenuMicRequest_s controlMenuMicRequest_s);
    // Called as an ordinary method, a forwarder runs in the caller's thread and each connection
    // decides where its receiver runs. If a signal from another thread is connected to the
    // forwarder instead, the forwarder itself runs in the hub's thread, after that thread's event
    // loop takes the call.
    void ControlMicQueueRequest(int controlType, int action);
    void EnterChannelRequest(qulonglong ChannelID, qulonglong UserID);
    void ExitChannelRequest(uint64 operator_uid, uint64 channel_id, uint64 by_operator_uid, uint32 close_type);
    void GetAmusementTaskRequest();
    void GetAnchorInfoRequest();
    void GetBlackListRequest();
    void GetChannelBlackListRequest();
    // Takes the channel id as an int, while SetChannelInfoRequest takes a uint64. An id has to lie
    // within the int range to be asked for through this call.
    void GetChannelInfoRequest(int channel_id);
    void GetChannelManagerRequest();
    void GetChannelNoticeRequest();
    void GetChannelUnionListRequest(qlonglong user_id);
    void GetCollectionUserChannelRequest();
    void GetControlGlobalRequest();
    void GetExpendTopUserRequest();
    void GetGiftRequest();
    void GetIntimateRequest();
    void GetMicStateInfoRequest();
    void GetMicUserListRequest();
    void GetOnlineUserInfoRequest();
    void GetQueryAccountBalanceRequest();
    void GetSupportTeamsRequest();
    void GetUserInfoRequest();
    void GetVipUsersRequest();
    void GetVisitRecordRequest();
    void KickChannelUserRequest(qlonglong user_id, int duration, QString reason);
    void RequestFreeVoice(int action);
    void SendGiftRequest(QString gift_id, int count, int payType);
    void SetAmusementTaskFlowerRequest();
    void SetAmusementTaskHeartRequest(qlonglong userId, QString nickname);
    void SetBlackListRequest(qulonglong userId, QString Reason);
    void SetChannelInfoRequest(uint64 channel_id);
    void SetChannelManageUserInfoRequest(uint64 usrId, ManagerLevel_e level, int action);
    void SetChannelNoticeRequest(QString strNoticeCon);
    void SetCollectionUserChannelRequest();
    void SetLiveNotifyMeRequest(int nRes, uint64 nAncherId);
    void SetUserHackerListRequest(qlonglong user_id, qlonglong block_type, qlonglong operation);
    // Passes no values, so the receiver has to find what to send in its own data. Whatever is to
    // be changed must be stored there before this call.
    void SetUserInfoRequest();

    // ---- X emits X_signle ----
    void EnterRoomfailed();
    void GetAncLev(qlonglong nUserId);
    void GetAncPics(qlonglong nUserId);
    void GetCurUserInfo();
    void GetMgrList(qlonglong nChnId);
    void GetMyChannelList();
    void GetSearchChnInfo(QString strSerInfo);
    void GetUserCardInfo(qlonglong arg1);
    void GetUserInfo(qlonglong nUserId);
    void GetVideoBackPics(qlonglong nChannelID);
    void ModChnHead(qlonglong nChannelID, int iconIndex);
    void ModChnInfo(qlonglong nChannelID, QString strChnName, int nType, QString strChnDesc);
    void ModChnSet(qlonglong nChannelID);
    void ModCurUserInfo(USER_TEMPINFO arg1);
    void ModUserInfo(int nUserId);
    void ReportHostInfo(qlonglong arg1, qlonglong arg2, qlonglong arg3, qlonglong arg4, int arg5, QByteArray arg6, int arg7);
    void ReportInfo(qlonglong nChnID, qlonglong nRepUserId, int nType, QString strReason, int nReportLumo);
    void UpDataUI_AnchorFlowerTotalNum(qlonglong nFlowerNum);
    void UpDataUI_BeSetLiveNotifyMe(qlonglong nRes, qlonglong nAncherId);
    void UpDataUI_ControlMenuMic();
    void UpDataUI_ControlMicQueue();
    void UpDataUI_EnterChannel();
    void UpDataUI_ExitChannel();
    void UpDataUI_GetAmusementTask(int heartNum);
    void UpDataUI_GetAnchorInfo();
    void UpDataUI_GetCarConfig();
    void UpDataUI_GetCarNum(qlonglong arg1);
    void UpDataUI_GetChannelBlackList();
    void UpDataUI_GetChannelInfo(int arg1);
    void UpDataUI_GetChannelManager();
    void UpDataUI_GetChannelNotice(QString strNotice);
    void UpDataUI_GetCollectionUserChannel();
    void UpDataUI_GetControlGlobal();
    void UpDataUI_GetExpendTopUser(qlonglong userid);
    void UpDataUI_GetGift();
    void UpDataUI_GetIntimate();
    void UpDataUI_GetMicStateInfo();
    void UpDataUI_GetMicUserList();
    void UpDataUI_GetOnlineUserInfo(int index);
    void UpDataUI_GetSupportTeams();
    void UpDataUI_GetUserBlackList();
    void UpDataUI_GetUserInfo();
    void UpDataUI_GetVipTopUser();
    void UpDataUI_GetVisitRecord();
    void UpDataUI_HideAnchorInfo();
    void UpDataUI_NotifyClikedHeart(qlonglong nUserId, QString userName);
    void UpDataUI_NotifyExitChannel(qlonglong nUserId);
    void UpDataUI_NotifySysBroadcastMsg();
    void UpDataUI_RecvPrivateChatMsg(qlonglong nSendUserID, qlonglong nRecvUserID, QString strContext);
    void UpDataUI_RecvPublicChatMsg(qlonglong nSendUserID, QString strContext);
    void UpDataUI_SendGift(qlonglong userId);
    void UpDataUI_SetAmusementTaskFlower(qlonglong arg1, qlonglong arg2, int arg3);
    void UpDataUI_SetAmusementTaskHeart(qlonglong userId, QString nickname);
    void UpDataUI_SetChannelBlackList();
    void UpDataUI_SetChannelInfo();
    void UpDataUI_SetChannelManageUserInfo();
    void UpDataUI_SetChannelNotice();
    void UpDataUI_SetCollectionUserChannel();
    void UpDataUI_SetLiveNotifyMe(qlonglong nRes, qlonglong nAncherId);
    void UpDataUI_SetOnlineHostRearLight();
    void UpDataUI_SetUserBlackList();
    void UpDataUI_SetUserInfo();
    void UpDataUI_etChannelUnionList(qlonglong user_id);
    void UpDateUI_ReceiveGift();
    void UpDateUI_ReceiveGiftFlash();
    // The argument selects the overload: with a record the signal that carries it is emitted,
    // without one the empty signal. One call does not emit both, so a caller that wants to reach
    // both groups of receivers makes both calls.
    void UpDateUI_ReceiveGiftFlash(RECV_GIFT_INFO_CONTINUE rInfo);
    void UpdataUI_GetChannelLimitUserList();
    void UpdataUI_GetChannelWriteLimit(qlonglong limitType);
    void UpdataUI_NotifySetChannelLimitUser(qlonglong operator_id, qlonglong user_id, qlonglong operator_type, qlonglong operator_opt);
    void UpdataUI_NotifySetChannelWriteLimit(qlonglong admin_id, qlonglong limitType);
    void UpdataUI_NotifyUserIntoStatusLamp(qlonglong user_id);
    void UpdataUI_SetChannelLimitUser(qlonglong user_id, qlonglong operator_type, qlonglong operator_opt);
    void UpdataUI_SetChannelWriteLimit(qlonglong limitType);
    // Names no user, although GetAncLev was asked about one; UpdateAncPics, by contrast, returns
    // the id. A receiver that asked for several users in a row cannot match the answers by this
    // signal alone.
    void UpdateAncLev();
    void UpdateAncPics(qlonglong userid);
    void UpdateChnInfo();
    void UpdateCurUserInfo();
    void UpdateHallSubCla();
    void UpdateMgrList();
    void UpdateModChnHead(qlonglong channelid, int iconid);
    void UpdateModChnInfo();
    void UpdateModChnSet();
    void UpdateModUserInfo(int nUserId);
    void UpdateMyChannelList();
    void UpdateReportInfo(QString result);
    void UpdateSearchChnInfo();
    void UpdateLumoModUserInfo();
    void UpdateUI_GetUserOnlineStateResponse();
    void UpdateUI_GetUserOnlineStateFailed(qlonglong nUserId);
    void UpDataUI_ResetShowDate();
    // Emits just the five-argument report. The caller first calls UpdataUI_KickChannelUser with
    // the same four values and then this method, so that receivers of either signal are served and
    // the reason comes second.
    void UpdataUI_KickChannelUserReason(bool bCurUser, QString strAdminName, QString UserName, int duration, QString reason);
    void UpDataUI_ControlMenuMicRefused(qlonglong nUserId, int action);
    void UpdateUI_NotifyOpenNobility();
    void UpdateUpdateInfo();
    void UpdateUploadChnHead();
    void UpdateUserCardInfo();
    void UpdateUserInfo();
    void UpdateVideoBackPics(VIDEOBACKGROUND VideoBackPic);
    void UpdatePageTicket(QString ticket);
    // QByteArray shares its bytes between copies, so a queued call does not duplicate the picture.
    // An array made with QByteArray::fromRawData is the exception to watch: it borrows the
    // caller's buffer, which then has to outlive the receivers.
    void UploadChnHead(qlonglong nChannelID, QByteArray bytes);
    void editUserInfo(USER_TEMPINFO arg1);
    void getCity(int arg1);
    void getProvince();
    void updateCity();
    void updateProvince();
    void uploadUserPic(int arg1, QByteArray arg2);

    // ---- X emits X_signal ----
    void GetVerifyUserInfo(qlonglong arg1);
    void UpdataUI_ChannelManageUserInfo(QString strUsrName, QString strAdminName, int OldLevel, int NewLevel);
    void UpdataUI_KickChannelUser(bool bCurUser, QString strAdminName, QString UserName, int duration);
    void UpdateVerifyUserInfo(USER_INFO arg1);
    void getEditUserInfoRes(int arg1);

    // ---- X emits Signal_X ----
    void CheckAudioDeviceSet();
    void ConnMicDownUpdateUI(bool arg1);
    void MediaControlMicPlay(bool openFlag);
    void MicControlMediaPlay();
    void SetVedioAndAudioState(qulonglong arg1);

    // ---- X emits signal_X ----
    void AddOneTimeMicTime(int arg1);
    void ChangeUserInfo(qlonglong arg1);
    void ForbidMic();
    void GetAVServerIPAndPort();
    void ReconnectAVServer();
    void SetDispHostAVButton(bool arg1, qulonglong arg2);
    void SetWaitLivePicture(bool arg1);
    void UpdateCtrlAndForbidenEnabled(int arg1);
    void UpdateMicListManageLevel(qlonglong arg1, int arg2);
    void UpdateRestTimeLen(qlonglong arg1);
    void UpdateSpeekMode();
    void setConrolPicVisible();

    // ---- Forwarders whose signal has another name ----
    void AddUserToMicList(qulonglong UserID);
    void ChangeChannel(qlonglong channel_id);
    void CheckVidioDeviceSet();
    void ClearMicList();
    void ConnctMic();
    void ControlMic();
    // Takes no id, so unlike CreatePlayWidget it cannot single out one user.
    void DestroyPlayWidget();
    void DisConnctMic();
    void EnterChanlFromSearch();
    void ExitChannelUpdateMicOrderWdiget();
    void Fun_EmbraceUserOnMicOrder(QString arg1, QString arg2, bool arg3);
    void GetCarConfigRequest();
    void GetChannelLimitUserList();
    void GetChannelWriteLimit();
    void GetClassifyInfo();
    void GetUserSystemHeadPic(int index);
    void MoveDownMic();
    void MoveToSecond();
    void MoveUpMic();
    // Has the same parameters as SetChannelLimitUser but emits a signal of its own. Mixing up the
    // two compiles, and the call then reaches the receivers of the other signal.
    void NotifySetChannelLimitUser(qlonglong uid, qlonglong operator_type, qlonglong operator_opt);
    void RecvDownMic();
    void RecvRobMic();
    void RemoveFromMicList();
    void RequestNotifyLiveStart();
    void ResetMicListHostLevelPic(qlonglong arg1, int arg2);
    void SetChannelLimitUser(qlonglong uid, qlonglong operator_type, qlonglong operator_opt);
    void SetPlayOrNoPicture(bool arg1);
    void ShoutTrumpetRequest(QString content);
    void ShowLiveNotifyWdg(LiveStartedNotify_s arg1);
    void UPDataUI_NotifyChannelBlackList(bool bCurUser, QString strAdminName, QString strUsrName, QString strReason, int nType);
    void UpAVClose(bool flag);
    void UpDataUI_CurUserheaderpic();
    // The int overload emits UpDataUI_GetChannelInfo_signle; this one belongs to the forwarders
    // with another signal name and does not. The type of the argument alone decides which
    // receivers run.
    void UpDataUI_GetChannelInfo(QString arg1);
    void UpDataUI_NobleIncome(qlonglong userId);
    void UpDataUI_NotifyIMForChanlInfo(QString arg1);
    void UpDataUI_NotifyShoutTrumpet(qlonglong userId, QString nickname, QString content);
    void UpDataUI_OnlineUserCount();
    void UpDataUI_SetLiveNotifyMeCount(qlonglong nAncherId, int count);
    void UpDataUI_ShoutTrumpet();
    void UpDataUI_UpdateHostMicStateLight(int arg1);
    void UpF2State(bool flag);
    void UpMicAVSeting();
    void UpdateAddChanlInfo();
    void UpdateCollectChanlInfo(qlonglong arg1);
    void UpdateFriendSettingInfo();
    // UpdateUI_MicListItemNickName_signal declares the gender as int, so the enumeration is
    // converted on the way: woman_type arrives as 0 and man_type as 1. Receivers have to write int
    // in their signature, not GenderType.
    void UpdateMicListItemNickName(qint64 nUserId, QString strNickName, GenderType gender);
    void UpdateRecentChanlInfo(qlonglong arg1);
    void UpdateUIGetNoble(qlonglong arg1, NobleLel arg2);
    // The sole signal with a QString followed by a NobleLel is signal_NotifyGetKingNoble, so
    // receivers of signal_NotifyGetNoble, which carries a numeric id, do not hear of this call.
    void UpdateUIGetUpdateUIGetNobleNoble(QString arg1, NobleLel arg2);
    void UpdateUi_GetUserSystemHeadPic(QPixmap pixmap);
    void getChanlInfo(qlonglong nChanlID);
    void updateUploadUserPicRes(int arg1);

    // ---- Forwarders that do more than pass their arguments ----
    // Emits Signal_CreatePlayWidget with the id and true.
    void CreatePlayWidget(qulonglong userId);
    // With the channel id alone: a web request for the channel's information.
    void GetChnInfo(qlonglong nChnId);
    // With a flag: only SetChnInfo_from(from); no web request.
    void GetChnInfo(qlonglong nChnId, bool from);
    // Stores the limit type (as an int) in the room data manager, then emits
    // SendMsg_SetChannelWriteLimit_signle.
    void SetChannelWriteLimit(qlonglong limitType);
    // The receiver fills hostId; it works only through a direct connection
    // in the caller's thread, and the caller reads the id when this returns.
    void GetMicHostID(quint64& hostId);
    // RefuseUserVoice_signle leaves its parameters unnamed; the order is the one given here, the
    // user id and then the flag.
    void RefuseUserVoice(qlonglong nUserId, bool refuse);

private:
    // A second pointer to the hub besides g_pDataGloSignal. Both have to change together on
    // creation and on release, otherwise code reading the global would see another state than
    // instance(). A pointer that a caller saved is not reset by release().
    static DataIntActGlobalSignal* m_pInstance;

    // Guards m_channelLimitTypeStore, since one thread may install a store while another sets a
    // limit. std::mutex is not recursive: if it were held while the store runs, a store that
    // called setChannelLimitTypeStore would block for good.
    mutable std::mutex m_storeMutex;
    // Empty until a store is installed, and calling an empty std::function throws
    // std::bad_function_call, so it has to be tested first. It takes an int although the limit
    // type arrives as qlonglong: 3 stays 3, but a value beyond 2147483647 would reach the store
    // changed while the signal still carries it whole.
    ChannelLimitTypeStore m_channelLimitTypeStore;
};

// The hub once it exists; null before the first instance() call and after
// release().
extern DATAHUB_EXPORT DataIntActGlobalSignal* g_pDataGloSignal;
