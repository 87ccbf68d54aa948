/*
 * Turns calls on the hub into Qt signals, one signal for each call, with the arguments passed on
 * unchanged and in the same order. Nothing is checked, stored or locked here, and a call made
 * while no receiver is connected has no effect. Directly connected receivers run inside the call,
 * on the caller's thread; queued ones run later, on their own thread. Many signals carry no data,
 * so whatever a receiver is to read elsewhere has to be in place before the call.
 */
#include "DataIntActGlobalSignal.h"

// Forwarders named X that emit X_signle.

void DataIntActGlobalSignal::EnterRoomfailed()
{
    emit EnterRoomfailed_signle();
}

void DataIntActGlobalSignal::GetAncLev(qlonglong nUserId)
{
    // The id goes out unchecked, so a receiver has to cope with 0 or an unknown user.
    emit GetAncLev_signle(nUserId);
}

void DataIntActGlobalSignal::GetAncPics(qlonglong nUserId)
{
    emit GetAncPics_signle(nUserId);
}

void DataIntActGlobalSignal::GetCurUserInfo()
{
    // Takes no id, unlike GetUserInfo: the receiver has to know who the current user is.
    emit GetCurUserInfo_signle();
}

void DataIntActGlobalSignal::GetMgrList(qlonglong nChnId)
{
    emit GetMgrList_signle(nChnId);
}

void DataIntActGlobalSignal::GetMyChannelList()
{
    emit GetMyChannelList_signle();
}

void DataIntActGlobalSignal::GetSearchChnInfo(QString strSerInfo)
{
    emit GetSearchChnInfo_signle(strSerInfo);
}

void DataIntActGlobalSignal::GetUserCardInfo(qlonglong arg1)
{
    // A separate signal from GetUserInfo_signle although both carry one id; a receiver that serves
    // both has to connect to both.
    emit GetUserCardInfo_signle(arg1);
}

void DataIntActGlobalSignal::GetUserInfo(qlonglong nUserId)
{
    emit GetUserInfo_signle(nUserId);
}

void DataIntActGlobalSignal::GetVideoBackPics(qlonglong nChannelID)
{
    emit GetVideoBackPics_signle(nChannelID);
}

void DataIntActGlobalSignal::ModChnHead(qlonglong nChannelID, int iconIndex)
{
    // The icon index is not range-checked here; a receiver that uses it to look up a picture has
    // to do that.
    emit ModChnHead_signle(nChannelID, iconIndex);
}

void DataIntActGlobalSignal::ModChnInfo(qlonglong nChannelID, QString strChnName, int nType, QString strChnDesc)
{
    // Carries name, type and description together, with no mark for an unchanged field, so the
    // caller supplies all three each time.
    emit ModChnInfo_signle(nChannelID, strChnName, nType, strChnDesc);
}

void DataIntActGlobalSignal::ModChnSet(qlonglong nChannelID)
{
    // Only the channel id travels; the settings themselves are not part of the signal.
    emit ModChnSet_signle(nChannelID);
}

void DataIntActGlobalSignal::ModCurUserInfo(USER_TEMPINFO arg1)
{
    // A queued connection copies the whole record and needs its type known to Qt's meta-type
    // system; the hub's constructor calls registerDataHubMetaTypes before any signal can be
    // emitted.
    emit ModCurUserInfo_signle(arg1);
}

void DataIntActGlobalSignal::ModUserInfo(int nUserId)
{
    // The id is an int here, where GetUserInfo takes a qlonglong; only ids within the int range
    // arrive unchanged.
    emit ModUserInfo_signle(nUserId);
}

void DataIntActGlobalSignal::ReportHostInfo(qlonglong arg1, qlonglong arg2, qlonglong arg3, qlonglong arg4, int arg5, QByteArray arg6, int arg7)
{
    // The first four arguments share one type, so the compiler accepts them in any order; a change
    // to the order has to be made in the signal, the callers and the receivers together.
    emit ReportHostInfo_signle(arg1, arg2, arg3, arg4, arg5, arg6, arg7);
}

void DataIntActGlobalSignal::ReportInfo(qlonglong nChnID, qlonglong nRepUserId, int nType, QString strReason, int nReportLumo)
{
    // Channel id first, reported user second; both are qlonglong, so a swapped pair still
    // compiles.
    emit ReportInfo_signle(nChnID, nRepUserId, nType, strReason, nReportLumo);
}

void DataIntActGlobalSignal::UpDataUI_AnchorFlowerTotalNum(qlonglong nFlowerNum)
{
    emit UpDataUI_AnchorFlowerTotalNum_signle(nFlowerNum);
}

void DataIntActGlobalSignal::UpDataUI_BeSetLiveNotifyMe(qlonglong nRes, qlonglong nAncherId)
{
    // Same arguments as UpDataUI_SetLiveNotifyMe, result before anchor id, but a signal of its
    // own: a receiver of one does not hear the other.
    emit UpDataUI_BeSetLiveNotifyMe_signle(nRes, nAncherId);
}

void DataIntActGlobalSignal::UpDataUI_ControlMenuMic()
{
    emit UpDataUI_ControlMenuMic_signle();
}

void DataIntActGlobalSignal::UpDataUI_ControlMicQueue()
{
    emit UpDataUI_ControlMicQueue_signle();
}

void DataIntActGlobalSignal::UpDataUI_EnterChannel()
{
    emit UpDataUI_EnterChannel_signle();
}

void DataIntActGlobalSignal::UpDataUI_ExitChannel()
{
    emit UpDataUI_ExitChannel_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetAmusementTask(int heartNum)
{
    emit UpDataUI_GetAmusementTask_signle(heartNum);
}

void DataIntActGlobalSignal::UpDataUI_GetAnchorInfo()
{
    emit UpDataUI_GetAnchorInfo_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetCarConfig()
{
    emit UpDataUI_GetCarConfig_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetCarNum(qlonglong arg1)
{
    emit UpDataUI_GetCarNum_signle(arg1);
}

void DataIntActGlobalSignal::UpDataUI_GetChannelBlackList()
{
    emit UpDataUI_GetChannelBlackList_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetChannelInfo(int arg1)
{
    emit UpDataUI_GetChannelInfo_signle(arg1);
}

void DataIntActGlobalSignal::UpDataUI_GetChannelManager()
{
    emit UpDataUI_GetChannelManager_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetChannelNotice(QString strNotice)
{
    emit UpDataUI_GetChannelNotice_signle(strNotice);
}

void DataIntActGlobalSignal::UpDataUI_GetCollectionUserChannel()
{
    emit UpDataUI_GetCollectionUserChannel_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetControlGlobal()
{
    emit UpDataUI_GetControlGlobal_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetExpendTopUser(qlonglong userid)
{
    emit UpDataUI_GetExpendTopUser_signle(userid);
}

void DataIntActGlobalSignal::UpDataUI_GetGift()
{
    // The signal carries no gifts. sampleroom::announce shows the order to keep: fill has put the
    // gift into the data manager's map before this is called.
    emit UpDataUI_GetGift_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetIntimate()
{
    emit UpDataUI_GetIntimate_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetMicStateInfo()
{
    emit UpDataUI_GetMicStateInfo_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetMicUserList()
{
    emit UpDataUI_GetMicUserList_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetOnlineUserInfo(int index)
{
    emit UpDataUI_GetOnlineUserInfo_signle(index);
}

void DataIntActGlobalSignal::UpDataUI_GetSupportTeams()
{
    emit UpDataUI_GetSupportTeams_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetUserBlackList()
{
    emit UpDataUI_GetUserBlackList_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetUserInfo()
{
    emit UpDataUI_GetUserInfo_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetVipTopUser()
{
    emit UpDataUI_GetVipTopUser_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetVisitRecord()
{
    emit UpDataUI_GetVisitRecord_signle();
}

void DataIntActGlobalSignal::UpDataUI_HideAnchorInfo()
{
    emit UpDataUI_HideAnchorInfo_signle();
}

void DataIntActGlobalSignal::UpDataUI_NotifyClikedHeart(qlonglong nUserId, QString userName)
{
    // The name travels with the id, so a receiver can show it without looking the user up, even if
    // the user has left the list by then.
    emit UpDataUI_NotifyClikedHeart_signle(nUserId, userName);
}

void DataIntActGlobalSignal::UpDataUI_NotifyExitChannel(qlonglong nUserId)
{
    emit UpDataUI_NotifyExitChannel_signle(nUserId);
}

void DataIntActGlobalSignal::UpDataUI_NotifySysBroadcastMsg()
{
    emit UpDataUI_NotifySysBroadcastMsg_signle();
}

void DataIntActGlobalSignal::UpDataUI_RecvPrivateChatMsg(qlonglong nSendUserID, qlonglong nRecvUserID, QString strContext)
{
    // Sender first, recipient second. The public form below has no recipient, so a receiver cannot
    // tell the two kinds apart by a missing id; it has to connect to the right signal.
    emit UpDataUI_RecvPrivateChatMsg_signle(nSendUserID, nRecvUserID, strContext);
}

void DataIntActGlobalSignal::UpDataUI_RecvPublicChatMsg(qlonglong nSendUserID, QString strContext)
{
    emit UpDataUI_RecvPublicChatMsg_signle(nSendUserID, strContext);
}

void DataIntActGlobalSignal::UpDataUI_SendGift(qlonglong userId)
{
    emit UpDataUI_SendGift_signle(userId);
}

void DataIntActGlobalSignal::UpDataUI_SetAmusementTaskFlower(qlonglong arg1, qlonglong arg2, int arg3)
{
    emit UpDataUI_SetAmusementTaskFlower_signle(arg1, arg2, arg3);
}

void DataIntActGlobalSignal::UpDataUI_SetAmusementTaskHeart(qlonglong userId, QString nickname)
{
    emit UpDataUI_SetAmusementTaskHeart_signle(userId, nickname);
}

void DataIntActGlobalSignal::UpDataUI_SetChannelBlackList()
{
    emit UpDataUI_SetChannelBlackList_signle();
}

void DataIntActGlobalSignal::UpDataUI_SetChannelInfo()
{
    emit UpDataUI_SetChannelInfo_signle();
}

void DataIntActGlobalSignal::UpDataUI_SetChannelManageUserInfo()
{
    emit UpDataUI_SetChannelManageUserInfo_signle();
}

void DataIntActGlobalSignal::UpDataUI_SetChannelNotice()
{
    emit UpDataUI_SetChannelNotice_signle();
}

void DataIntActGlobalSignal::UpDataUI_SetCollectionUserChannel()
{
    emit UpDataUI_SetCollectionUserChannel_signle();
}

void DataIntActGlobalSignal::UpDataUI_SetLiveNotifyMe(qlonglong nRes, qlonglong nAncherId)
{
    // The result comes before the anchor id; both have the same type, so the order is the only
    // thing that tells them apart.
    emit UpDataUI_SetLiveNotifyMe_signle(nRes, nAncherId);
}

void DataIntActGlobalSignal::UpDataUI_SetOnlineHostRearLight()
{
    emit UpDataUI_SetOnlineHostRearLight_signle();
}

void DataIntActGlobalSignal::UpDataUI_SetUserBlackList()
{
    emit UpDataUI_SetUserBlackList_signle();
}

void DataIntActGlobalSignal::UpDataUI_SetUserInfo()
{
    emit UpDataUI_SetUserInfo_signle();
}

void DataIntActGlobalSignal::UpDataUI_etChannelUnionList(qlonglong user_id)
{
    emit UpDataUI_etChannelUnionList_signle(user_id);
}

void DataIntActGlobalSignal::UpDateUI_ReceiveGift()
{
    emit UpDateUI_ReceiveGift_signle();
}

void DataIntActGlobalSignal::UpDateUI_ReceiveGiftFlash()
{
    // Shares its signal name with the overload below, so a connection by member pointer has to
    // pick one, for example with qOverload<>().
    emit UpDateUI_ReceiveGiftFlash_signle();
}

void DataIntActGlobalSignal::UpDateUI_ReceiveGiftFlash(RECV_GIFT_INFO_CONTINUE rInfo)
{
    // The gift record travels inside the signal, so a queued receiver works on its own copy even
    // if another gift arrives meanwhile. Receivers of the form without arguments are not called.
    emit UpDateUI_ReceiveGiftFlash_signle(rInfo);
}

void DataIntActGlobalSignal::UpdataUI_GetChannelLimitUserList()
{
    emit UpdataUI_GetChannelLimitUserList_signle();
}

void DataIntActGlobalSignal::UpdataUI_GetChannelWriteLimit(qlonglong limitType)
{
    // Only signals. Unlike SetChannelWriteLimit, it does not run the channel limit type store, so
    // a limit announced here is not saved by the hub.
    emit UpdataUI_GetChannelWriteLimit_signle(limitType);
}

void DataIntActGlobalSignal::UpdataUI_NotifySetChannelLimitUser(qlonglong operator_id, qlonglong user_id, qlonglong operator_type, qlonglong operator_opt)
{
    // The acting user comes first and the affected user second, then type and option. All four are
    // qlonglong, so only their order keeps them apart.
    emit UpdataUI_NotifySetChannelLimitUser_signle(operator_id, user_id, operator_type, operator_opt);
}

void DataIntActGlobalSignal::UpdataUI_NotifySetChannelWriteLimit(qlonglong admin_id, qlonglong limitType)
{
    emit UpdataUI_NotifySetChannelWriteLimit_signle(admin_id, limitType);
}

void DataIntActGlobalSignal::UpdataUI_NotifyUserIntoStatusLamp(qlonglong user_id)
{
    emit UpdataUI_NotifyUserIntoStatusLamp_signle(user_id);
}

void DataIntActGlobalSignal::UpdataUI_SetChannelLimitUser(qlonglong user_id, qlonglong operator_type, qlonglong operator_opt)
{
    // Has no operator id, so here the affected user is the first argument, not the second as in
    // UpdataUI_NotifySetChannelLimitUser.
    emit UpdataUI_SetChannelLimitUser_signle(user_id, operator_type, operator_opt);
}

void DataIntActGlobalSignal::UpdataUI_SetChannelWriteLimit(qlonglong limitType)
{
    emit UpdataUI_SetChannelWriteLimit_signle(limitType);
}

void DataIntActGlobalSignal::UpdateAncLev()
{
    // Names no user, while UpdateAncPics passes an id that a receiver can compare with the anchor
    // it shows.
    emit UpdateAncLev_signle();
}

void DataIntActGlobalSignal::UpdateAncPics(qlonglong userid)
{
    emit UpdateAncPics_signle(userid);
}

void DataIntActGlobalSignal::UpdateChnInfo()
{
    emit UpdateChnInfo_signle();
}

void DataIntActGlobalSignal::UpdateCurUserInfo()
{
    emit UpdateCurUserInfo_signle();
}

void DataIntActGlobalSignal::UpdateHallSubCla()
{
    emit UpdateHallSubCla_signle();
}

void DataIntActGlobalSignal::UpdateMgrList()
{
    emit UpdateMgrList_signle();
}

void DataIntActGlobalSignal::UpdateModChnHead(qlonglong channelid, int iconid)
{
    emit UpdateModChnHead_signle(channelid, iconid);
}

void DataIntActGlobalSignal::UpdateModChnInfo()
{
    emit UpdateModChnInfo_signle();
}

void DataIntActGlobalSignal::UpdateModChnSet()
{
    emit UpdateModChnSet_signle();
}

void DataIntActGlobalSignal::UpdateModUserInfo(int nUserId)
{
    emit UpdateModUserInfo_signle(nUserId);
}

void DataIntActGlobalSignal::UpdateMyChannelList()
{
    emit UpdateMyChannelList_signle();
}

void DataIntActGlobalSignal::UpdateReportInfo(QString result)
{
    // The outcome is text, not a code; it is passed on as it is, even when empty.
    emit UpdateReportInfo_signle(result);
}

void DataIntActGlobalSignal::UpdateSearchChnInfo()
{
    emit UpdateSearchChnInfo_signle();
}

void DataIntActGlobalSignal::UpdateLumoModUserInfo()
{
    emit UpdateLumoModUserInfo_signle();
}

void DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateResponse()
{
    // Success carries no user id, but the failure signal below does; a receiver with several
    // queries open can match only failures by the signal alone.
    emit UpdateUI_GetUserOnlineStateResponse_signle();
}

void DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateFailed(qlonglong nUserId)
{
    emit UpdateUI_GetUserOnlineStateFailed_signle(nUserId);
}

void DataIntActGlobalSignal::UpDataUI_ResetShowDate()
{
    emit UpDataUI_ResetShowDate_signle();
}

void DataIntActGlobalSignal::UpdataUI_KickChannelUserReason(bool bCurUser, QString strAdminName, QString UserName, int duration, QString reason)
{
    // This signal ends in _signal, not _signle like the others here; a connection has to use that
    // spelling. bCurUser comes first, then the administrator's name before the user's, both plain
    // strings.
    emit UpdataUI_KickChannelUserReason_signal(bCurUser, strAdminName, UserName, duration, reason);
}

void DataIntActGlobalSignal::UpDataUI_ControlMenuMicRefused(qlonglong nUserId, int action)
{
    emit UpDataUI_ControlMenuMicRefused_signle(nUserId, action);
}

void DataIntActGlobalSignal::UpdateUI_NotifyOpenNobility()
{
    emit UpdateUI_NotifyOpenNobility_signle();
}

void DataIntActGlobalSignal::UpdateUpdateInfo()
{
    emit UpdateUpdateInfo_signle();
}

void DataIntActGlobalSignal::UpdateUploadChnHead()
{
    emit UpdateUploadChnHead_signle();
}

void DataIntActGlobalSignal::UpdateUserCardInfo()
{
    emit UpdateUserCardInfo_signle();
}

void DataIntActGlobalSignal::UpdateUserInfo()
{
    emit UpdateUserInfo_signle();
}

void DataIntActGlobalSignal::UpdatePageTicket(QString ticket)
{
    // The ticket is not kept by the hub, so a receiver that connects after this call never gets
    // it.
    emit UpdatePageTicket_signle(ticket);
}

void DataIntActGlobalSignal::UpdateVideoBackPics(VIDEOBACKGROUND VideoBackPic)
{
    emit UpdateVideoBackPics_signle(VideoBackPic);
}

void DataIntActGlobalSignal::UploadChnHead(qlonglong nChannelID, QByteArray bytes)
{
    // QByteArray shares its data until someone writes to it, so handing a large picture to several
    // receivers does not copy the bytes.
    emit UploadChnHead_signle(nChannelID, bytes);
}

void DataIntActGlobalSignal::editUserInfo(USER_TEMPINFO arg1)
{
    // Takes the same record as ModCurUserInfo but emits another signal; the two are not
    // interchangeable for receivers.
    emit editUserInfo_signle(arg1);
}

void DataIntActGlobalSignal::getCity(int arg1)
{
    emit getCity_signle(arg1);
}

void DataIntActGlobalSignal::getProvince()
{
    emit getProvince_signle();
}

void DataIntActGlobalSignal::updateCity()
{
    // Does not say which getCity argument it belongs to; after two quick requests a receiver
    // cannot tell the answers apart by this signal.
    emit updateCity_signle();
}

void DataIntActGlobalSignal::updateProvince()
{
    emit updateProvince_signle();
}

void DataIntActGlobalSignal::uploadUserPic(int arg1, QByteArray arg2)
{
    // The number in front of the bytes is an int, where UploadChnHead passes a qlonglong channel
    // id.
    emit uploadUserPic_signle(arg1, arg2);
}
