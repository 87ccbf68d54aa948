/*
 * Turns plain method calls into Qt signals, so code with something to announce needs no knowledge
 * of who listens. Each method makes one emit with its arguments in the order received; nothing is
 * checked, stored or returned, so an answer has to come back by another call or signal. Slots on
 * direct connections have run by the time a method returns, while queued ones run later on copies
 * of the arguments. With no slot connected, an emit has no effect. The signal's name often differs
 * from the method's, so look it up in the body before connecting.
 */
#include "DataIntActGlobalSignal.h"

// Forwarders that emit X_signal, Signal_X, signal_X, or a signal of
// another name.

void DataIntActGlobalSignal::GetVerifyUserInfo(qlonglong arg1)
{
    emit GetVerifyUserInfo_signal(arg1);
}

// strUsrName comes before strAdminName here, while UpdataUI_KickChannelUser and
// UPDataUI_NotifyChannelBlackList put the admin name first. Both are QString, so a swapped pair
// still compiles; the same goes for the two int levels.
void DataIntActGlobalSignal::UpdataUI_ChannelManageUserInfo(QString strUsrName, QString strAdminName, int OldLevel, int NewLevel)
{
    emit UpdataUI_ChannelManageUserInfo_signal(strUsrName, strAdminName, OldLevel, NewLevel);
}

void DataIntActGlobalSignal::UpdataUI_KickChannelUser(bool bCurUser, QString strAdminName, QString UserName, int duration)
{
    emit UpdataUI_KickChannelUser_signal(bCurUser, strAdminName, UserName, duration);
}

// The record is taken by value. A queued connection can deliver it only if Qt's meta-type system
// knows USER_INFO.
void DataIntActGlobalSignal::UpdateVerifyUserInfo(USER_INFO arg1)
{
    emit UpdateVerifyUserInfo_signal(arg1);
}

void DataIntActGlobalSignal::getEditUserInfoRes(int arg1)
{
    emit getEditUserInfoRes_signal(arg1);
}

void DataIntActGlobalSignal::CheckAudioDeviceSet()
{
    emit Signal_CheckAudioDeviceSet();
}

void DataIntActGlobalSignal::ConnMicDownUpdateUI(bool arg1)
{
    emit Signal_ConnMicDownUpdateUI(arg1);
}

void DataIntActGlobalSignal::MediaControlMicPlay(bool openFlag)
{
    emit Signal_MediaControlMicPlay(openFlag);
}

void DataIntActGlobalSignal::MicControlMediaPlay()
{
    emit Signal_MicControlMediaPlay();
}

// The argument is unsigned, as in AddUserToMicList, while ChangeUserInfo and UpdateRestTimeLen
// take signed values. A negative number converts silently, so -1 would arrive as
// 18446744073709551615.
void DataIntActGlobalSignal::SetVedioAndAudioState(qulonglong arg1)
{
    emit Signal_SetVedioAndAudioState(arg1);
}

void DataIntActGlobalSignal::AddOneTimeMicTime(int arg1)
{
    emit signal_AddOneTimeMicTime(arg1);
}

void DataIntActGlobalSignal::ChangeUserInfo(qlonglong arg1)
{
    emit signal_ChangeUserInfo(arg1);
}

void DataIntActGlobalSignal::ForbidMic()
{
    emit signal_ForbidMic();
}

void DataIntActGlobalSignal::GetAVServerIPAndPort()
{
    emit signal_GetAVServerIPAndPort();
}

void DataIntActGlobalSignal::ReconnectAVServer()
{
    emit signal_ReconnectAVServer();
}

void DataIntActGlobalSignal::SetDispHostAVButton(bool arg1, qulonglong arg2)
{
    emit signal_SetDispHostAVButton(arg1, arg2);
}

void DataIntActGlobalSignal::SetWaitLivePicture(bool arg1)
{
    emit signal_SetWaitLivePicture(arg1);
}

void DataIntActGlobalSignal::UpdateCtrlAndForbidenEnabled(int arg1)
{
    emit signal_UpdateCtrlAndForbidenEnabled(arg1);
}

void DataIntActGlobalSignal::UpdateMicListManageLevel(qlonglong arg1, int arg2)
{
    emit signal_UpdateMicListManageLevel(arg1, arg2);
}

void DataIntActGlobalSignal::UpdateRestTimeLen(qlonglong arg1)
{
    emit signal_UpdateRestTimeLen(arg1);
}

void DataIntActGlobalSignal::UpdateSpeekMode()
{
    emit signal_UpdateSpeekMode();
}

void DataIntActGlobalSignal::setConrolPicVisible()
{
    emit signal_setConrolPicVisible();
}

void DataIntActGlobalSignal::AddUserToMicList(qulonglong UserID)
{
    emit UpUserToMicList(UserID);
}

void DataIntActGlobalSignal::ChangeChannel(qlonglong channel_id)
{
    emit sigChangeChannel(channel_id);
}

// The method says Vidio but the signal says Vedio. A string-based SIGNAL() connection with the
// wrong spelling fails only at run time.
void DataIntActGlobalSignal::CheckVidioDeviceSet()
{
    emit Signal_CheckVedioDeviceSet();
}

void DataIntActGlobalSignal::ClearMicList()
{
    emit signal_ClearMic();
}

void DataIntActGlobalSignal::ConnctMic()
{
    emit signal_ConnFirMic();
}

void DataIntActGlobalSignal::ControlMic()
{
    emit signal_CtrlMic();
}

// No widget is destroyed in this body; any closing down has to be done by slots of
// Signal_AllPlayDown.
void DataIntActGlobalSignal::DestroyPlayWidget()
{
    emit Signal_AllPlayDown();
}

void DataIntActGlobalSignal::DisConnctMic()
{
    emit signal_DisConnMic();
}

void DataIntActGlobalSignal::EnterChanlFromSearch()
{
    emit EnterChanlFromSearch_Signal();
}

void DataIntActGlobalSignal::ExitChannelUpdateMicOrderWdiget()
{
    emit signal_ExitChannelUpdateMicOrder();
}

void DataIntActGlobalSignal::Fun_EmbraceUserOnMicOrder(QString arg1, QString arg2, bool arg3)
{
    emit Signal_EmbraceUserOnMicOrder(arg1, arg2, arg3);
}

// The signal has no underscore after SendMsg, so the SendMsg_X rule of the request methods does
// not lead to it.
void DataIntActGlobalSignal::GetCarConfigRequest()
{
    emit SendMsgGetCarConfigRequest();
}

void DataIntActGlobalSignal::GetChannelLimitUserList()
{
    emit SendMsg_GetChannelLimitUserList_signle();
}

void DataIntActGlobalSignal::GetChannelWriteLimit()
{
    emit SendMsg_GetChannelWriteLimit_signle();
}

void DataIntActGlobalSignal::GetClassifyInfo()
{
    emit GetSubClass_signle();
}

void DataIntActGlobalSignal::GetUserSystemHeadPic(int index)
{
    emit GetUserSystemHeadPic_Signal(index);
}

void DataIntActGlobalSignal::MoveDownMic()
{
    emit signal_DownOneMic();
}

// The signal's name has almost nothing in common with the method's, so a search for MoveToSecond
// will not find the slots; search for signal_DispatFirMic.
void DataIntActGlobalSignal::MoveToSecond()
{
    emit signal_DispatFirMic();
}

void DataIntActGlobalSignal::MoveUpMic()
{
    emit signal_UpOneMic();
}

// Takes the same three values in the same order as SetChannelLimitUser but emits its own signal,
// so the two can have different listeners. All three are qlonglong, and the compiler will not
// notice a mixed-up order.
void DataIntActGlobalSignal::NotifySetChannelLimitUser(qlonglong uid, qlonglong operator_type, qlonglong operator_opt)
{
    emit SendMsg_NotifySetChannelLimitUser_signle(uid, operator_type, operator_opt);
}

// signal_DownMic is separate from signal_DownOneMic, which MoveDownMic emits; a slot wired to one
// does not hear the other.
void DataIntActGlobalSignal::RecvDownMic()
{
    emit signal_DownMic();
}

void DataIntActGlobalSignal::RecvRobMic()
{
    emit signal_RobMic();
}

void DataIntActGlobalSignal::RemoveFromMicList()
{
    emit signal_RemFromMic();
}

void DataIntActGlobalSignal::RequestNotifyLiveStart()
{
    emit Send_RequestNotifyLiveStart();
}

void DataIntActGlobalSignal::ResetMicListHostLevelPic(qlonglong arg1, int arg2)
{
    emit signal_ResetHostLevel(arg1, arg2);
}

void DataIntActGlobalSignal::SetChannelLimitUser(qlonglong uid, qlonglong operator_type, qlonglong operator_opt)
{
    emit SendMsg_SetChannelLimitUser_signle(uid, operator_type, operator_opt);
}

void DataIntActGlobalSignal::SetPlayOrNoPicture(bool arg1)
{
    emit signal_SetPlayOrStopPic(arg1);
}

// Emits the text alone. UpDataUI_NotifyShoutTrumpet adds a user id and nickname, and
// UpDataUI_ShoutTrumpet carries nothing, so choose the signal by what the slot needs.
void DataIntActGlobalSignal::ShoutTrumpetRequest(QString content)
{
    emit SendMsg_ShoutTrumpet(content);
}

void DataIntActGlobalSignal::ShowLiveNotifyWdg(LiveStartedNotify_s arg1)
{
    emit Signal_LiveNotify(arg1);
}

void DataIntActGlobalSignal::UPDataUI_NotifyChannelBlackList(bool bCurUser, QString strAdminName, QString strUsrName, QString strReason, int nType)
{
    emit UpDataUI_NotifyChannelBlackList_signle(bCurUser, strAdminName, strUsrName, strReason, nType);
}

void DataIntActGlobalSignal::UpAVClose(bool flag)
{
    emit MicAvClose(flag);
}

void DataIntActGlobalSignal::UpDataUI_CurUserheaderpic()
{
    emit SendMsg_CurUserheaderpic_signle();
}

void DataIntActGlobalSignal::UpDataUI_GetChannelInfo(QString arg1)
{
    emit GetChannelInfo_ForSet_signle(arg1);
}

void DataIntActGlobalSignal::UpDataUI_NobleIncome(qlonglong userId)
{
    emit UpDataUI_NobleIncomeNotice_signle(userId);
}

void DataIntActGlobalSignal::UpDataUI_NotifyIMForChanlInfo(QString arg1)
{
    emit Signal_NotifyIMForChanlInfo(arg1);
}

void DataIntActGlobalSignal::UpDataUI_NotifyShoutTrumpet(qlonglong userId, QString nickname, QString content)
{
    emit sigUpDataUI_NotifyShoutTrumpet(userId, nickname, content);
}

void DataIntActGlobalSignal::UpDataUI_OnlineUserCount()
{
    emit UpDataUI_OnlineUserCount_signale();
}

// The id comes first and the int second, the reverse of SetLiveNotifyMeRequest. Implicit integer
// conversions would let a swapped call compile.
void DataIntActGlobalSignal::UpDataUI_SetLiveNotifyMeCount(qlonglong nAncherId, int count)
{
    emit UpDataUI_SetLiveNotifyMeCount_sigle(nAncherId, count);
}

void DataIntActGlobalSignal::UpDataUI_ShoutTrumpet()
{
    emit sigUpDataUI_ShoutTrumpet();
}

void DataIntActGlobalSignal::UpDataUI_UpdateHostMicStateLight(int arg1)
{
    emit signal_UpdateHostMicStateLight(arg1);
}

void DataIntActGlobalSignal::UpF2State(bool flag)
{
    emit MicUpF2State(flag);
}

void DataIntActGlobalSignal::UpMicAVSeting()
{
    emit MicAVSeting();
}

// Passes no id, unlike UpdateCollectChanlInfo and UpdateRecentChanlInfo, so a slot must find out
// elsewhere what changed.
void DataIntActGlobalSignal::UpdateAddChanlInfo()
{
    emit UpdateChanlInfo_signle();
}

void DataIntActGlobalSignal::UpdateCollectChanlInfo(qlonglong arg1)
{
    emit Signal_collentChanlInfo(arg1);
}

void DataIntActGlobalSignal::UpdateFriendSettingInfo()
{
    emit UpdateFriendSetting_signal();
}

void DataIntActGlobalSignal::UpdateMicListItemNickName(qint64 nUserId, QString strNickName, GenderType gender)
{
    // The enum goes out as a plain int, so queued delivery does not need GenderType registered
    // with Qt. The explicit cast would be required if GenderType is a scoped enum, and a slot that
    // wants the enum has to cast back.
    emit UpdateUI_MicListItemNickName_signal(nUserId, strNickName, static_cast<int>(gender));
}

void DataIntActGlobalSignal::UpdateRecentChanlInfo(qlonglong arg1)
{
    emit Signal_recentChanlInfo(arg1);
}

void DataIntActGlobalSignal::UpdateUIGetNoble(qlonglong arg1, NobleLel arg2)
{
    emit signal_NotifyGetNoble(arg1, arg2);
}

// Takes a QString where UpdateUIGetNoble takes a qlonglong, and emits a different signal, so a
// listener for both cases needs two connections.
void DataIntActGlobalSignal::UpdateUIGetUpdateUIGetNobleNoble(QString arg1, NobleLel arg2)
{
    emit signal_NotifyGetKingNoble(arg1, arg2);
}

// Qt ties QPixmap to the GUI thread on many platforms, so call this from that thread.
void DataIntActGlobalSignal::UpdateUi_GetUserSystemHeadPic(QPixmap pixmap)
{
    emit UpdateUi_GetUserSystemHeadPic_Signal(pixmap);
}

void DataIntActGlobalSignal::getChanlInfo(qlonglong nChanlID)
{
    emit GetChanlInfo_signle(nChanlID);
}

void DataIntActGlobalSignal::updateUploadUserPicRes(int arg1)
{
    emit updateUploadUserPic_signle(arg1);
}
