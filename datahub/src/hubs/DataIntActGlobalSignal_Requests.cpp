/*
 * Lets callers ask for operations without touching the code that carries them out: every method
 * turns its call into one signal, and a connected slot must do the work. Arguments keep their
 * order and values. The methods return void, so a finished call says nothing about whether the
 * request was handled. Repeated calls are not merged; two calls give two emits. Many requests take
 * no arguments, so their slots must get any room or user they need from elsewhere.
 */
#include "DataIntActGlobalSignal.h"

// Room-server requests: X emits SendMsg_X.

void DataIntActGlobalSignal::ControlMenuMicRequest(ControlMenuMicRequest_s controlMenuMicRequest_s)
{
    emit SendMsg_ControlMenuMicRequest(controlMenuMicRequest_s);
}

void DataIntActGlobalSignal::ControlMicQueueRequest(int controlType, int action)
{
    emit SendMsg_ControlMicQueueRequest(controlType, action);
}

// Channel first, user second; ExitChannelRequest starts with operator_uid and has the channel in
// second place. The ids are all integers, so using the wrong order compiles.
void DataIntActGlobalSignal::EnterChannelRequest(qulonglong ChannelID, qulonglong UserID)
{
    emit SendMsg_EnterChannelRequest(ChannelID, UserID);
}

// A string-based SIGNAL() connection compares type names as text, so it must repeat the names used
// in the signal's declaration; an alias of the same integer type does not match.
void DataIntActGlobalSignal::ExitChannelRequest(uint64 operator_uid, uint64 channel_id, uint64 by_operator_uid, uint32 close_type)
{
    emit SendMsg_ExitChannelRequest(operator_uid, channel_id, by_operator_uid, close_type);
}

void DataIntActGlobalSignal::GetAmusementTaskRequest()
{
    emit SendMsg_GetAmusementTaskRequest();
}

void DataIntActGlobalSignal::GetAnchorInfoRequest()
{
    emit SendMsg_GetAnchorInfoRequest();
}

void DataIntActGlobalSignal::GetBlackListRequest()
{
    emit SendMsg_GetBlackListRequest();
}

void DataIntActGlobalSignal::GetChannelBlackListRequest()
{
    emit SendMsg_GetChannelBlackListRequest();
}

void DataIntActGlobalSignal::GetChannelInfoRequest(int channel_id)
{
    emit SendMsg_GetChannelInfoRequest(channel_id);
}

void DataIntActGlobalSignal::GetChannelManagerRequest()
{
    emit SendMsg_GetChannelManagerRequest();
}

void DataIntActGlobalSignal::GetChannelNoticeRequest()
{
    emit SendMsg_GetChannelNoticeRequest();
}

void DataIntActGlobalSignal::GetChannelUnionListRequest(qlonglong user_id)
{
    emit SendMsg_GetChannelUnionListRequest(user_id);
}

void DataIntActGlobalSignal::GetCollectionUserChannelRequest()
{
    emit SendMsg_GetCollectionUserChannelRequest();
}

void DataIntActGlobalSignal::GetControlGlobalRequest()
{
    emit SendMsg_GetControlGlobalRequest();
}

void DataIntActGlobalSignal::GetExpendTopUserRequest()
{
    emit SendMsg_GetExpendTopUserRequest();
}

void DataIntActGlobalSignal::GetGiftRequest()
{
    emit SendMsg_GetGiftRequest();
}

void DataIntActGlobalSignal::GetIntimateRequest()
{
    emit SendMsg_GetIntimateRequest();
}

void DataIntActGlobalSignal::GetMicStateInfoRequest()
{
    emit SendMsg_GetMicStateInfoRequest();
}

void DataIntActGlobalSignal::GetMicUserListRequest()
{
    emit SendMsg_GetMicUserListRequest();
}

void DataIntActGlobalSignal::GetOnlineUserInfoRequest()
{
    emit SendMsg_GetOnlineUserInfoRequest();
}

void DataIntActGlobalSignal::GetQueryAccountBalanceRequest()
{
    emit SendMsg_GetQueryAccountBalanceRequest();
}

void DataIntActGlobalSignal::GetSupportTeamsRequest()
{
    emit SendMsg_GetSupportTeamsRequest();
}

void DataIntActGlobalSignal::GetUserInfoRequest()
{
    emit SendMsg_GetUserInfoRequest();
}

void DataIntActGlobalSignal::GetVipUsersRequest()
{
    emit SendMsg_GetVipUsersRequest();
}

void DataIntActGlobalSignal::GetVisitRecordRequest()
{
    emit SendMsg_GetVisitRecordRequest();
}

void DataIntActGlobalSignal::KickChannelUserRequest(qlonglong user_id, int duration, QString reason)
{
    emit SendMsg_KickChannelUserRequest(user_id, duration, reason);
}

void DataIntActGlobalSignal::RequestFreeVoice(int action)
{
    emit SendMsg_RequestFreeVoice(action);
}

// count and payType are neighbouring ints, so (id, 10, 1) and (id, 1, 10) both compile: the first
// means a count of 10, the second a count of 1. Zero or negative counts are passed on as well, so
// limits belong to the caller or the slot.
void DataIntActGlobalSignal::SendGiftRequest(QString gift_id, int count, int payType)
{
    emit SendMsg_SendGiftRequest(gift_id, count, payType);
}

void DataIntActGlobalSignal::SetAmusementTaskFlowerRequest()
{
    emit SendMsg_SetAmusementTaskFlowerRequest();
}

void DataIntActGlobalSignal::SetAmusementTaskHeartRequest(qlonglong userId, QString nickname)
{
    emit SendMsg_SetAmusementTaskHeartRequest(userId, nickname);
}

void DataIntActGlobalSignal::SetBlackListRequest(qulonglong userId, QString Reason)
{
    emit SendMsg_SetBlackListRequest(userId, Reason);
}

void DataIntActGlobalSignal::SetChannelInfoRequest(uint64 channel_id)
{
    emit SendMsg_SetChannelInfoRequest(channel_id);
}

// level stays an enum in the signal call, unlike gender in UpdateMicListItemNickName, which goes
// out as int. If the signal declares it as ManagerLevel_e, queued delivery needs that type
// registered with Qt.
void DataIntActGlobalSignal::SetChannelManageUserInfoRequest(uint64 usrId, ManagerLevel_e level, int action)
{
    emit SendMsg_SetChannelManageUserInfoRequest(usrId, level, action);
}

void DataIntActGlobalSignal::SetChannelNoticeRequest(QString strNoticeCon)
{
    emit SendMsg_SetChannelNoticeRequest(strNoticeCon);
}

void DataIntActGlobalSignal::SetCollectionUserChannelRequest()
{
    emit SendMsg_SetCollectionUserChannelRequest();
}

void DataIntActGlobalSignal::SetLiveNotifyMeRequest(int nRes, uint64 nAncherId)
{
    emit SendMsg_SetLiveNotifyMeRequest(nRes, nAncherId);
}

void DataIntActGlobalSignal::SetUserHackerListRequest(qlonglong user_id, qlonglong block_type, qlonglong operation)
{
    emit SendMsg_SetUserHackerListRequest(user_id, block_type, operation);
}

void DataIntActGlobalSignal::SetUserInfoRequest()
{
    emit SendMsg_SetUserInfoRequest();
}
