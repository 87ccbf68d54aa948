// Each operation is its descriptor applied to the record: the filling,
// checks and routing live with the descriptors, the framing in RequestEmit.

#include "requests/CCommonShowEx.h"

#include "requests/GenericQueries.h"
#include "requests/RoomRequestOps.h"

using namespace kora::detail;

// Generic queries pass an enum kind and the record to one shared function; operations with their
// own descriptor pass that constant instead. Either way the pointer is not tested here and the int
// result is returned as it comes.
int CCommonShowEx::GetAnchorInfo(const GetAnchorInfoRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::AnchorInfo, pRequest);
}

// The method and the kind say ShowUserInfo but the record is GetUserInfoRequest_s. The method name
// keeps it apart from CCommonIM::GetUserInfo, which takes the _t record and uses a descriptor.
int CCommonShowEx::GetShowUserInfo(const GetUserInfoRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::ShowUserInfo, pRequest);
}

int CCommonShowEx::SetChannelManageUserInfo(const SetChannelManageUserInfoRequest_s* pRequest)
{
    return sendRequestOp(kSetChannelManageUserInfo, pRequest);
}

int CCommonShowEx::GetControlGlobal(const GetControlGlobalRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::ControlGlobal, pRequest);
}

int CCommonShowEx::GetExpendTopUser(const GetExpendTopUserRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::ExpendTopUser, pRequest);
}

int CCommonShowEx::GetVisitRecord(const GetVisitRecordRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::VisitRecord, pRequest);
}

// The writing half of a pair: this one goes by descriptor, and GetCollectionUserChannel below
// reads by generic query with a separate record type.
int CCommonShowEx::SetCollectionUserChannel(const SetCollectionUserChannelRequest_s* pRequest)
{
    return sendRequestOp(kSetCollectionUserChannel, pRequest);
}

// Counterpart of SetAmusementTaskFlower in CCommonShow, with its own record and descriptor.
// Reading has one function for the task, GetAmusementTask, also in CCommonShow.
int CCommonShowEx::SetAmusementTaskHeart(const SetAmusementTaskHeartRequest_s* pRequest)
{
    return sendRequestOp(kSetAmusementTaskHeart, pRequest);
}

int CCommonShowEx::GetChannelUnionList(const GetChannelUnionListRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::ChannelUnionList, pRequest);
}

// The matching read, GetUserBlackList, is implemented one class up in CCommonShow, so work on this
// pair touches two files.
int CCommonShowEx::SetUserBlackList(const SetUserBlackListRequest_s* pRequest)
{
    return sendRequestOp(kSetUserBlackList, pRequest);
}

int CCommonShowEx::GetCollectionUserChannel(const GetCollectionUserChannelRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::CollectionUserChannel, pRequest);
}

int CCommonShowEx::GetOnlineUserInfo(const GetOnlineUserInfoRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::OnlineUserInfo, pRequest);
}

int CCommonShowEx::SendGift(const SendGiftRequest_s* pRequest)
{
    return sendRequestOp(kSendGift, pRequest);
}

int CCommonShowEx::ControlMenuMic(const ControlMenuMicRequest_s* pRequest)
{
    return sendRequestOp(kControlMenuMic, pRequest);
}

// Sent as a generic query, unlike GetFreeVoiceUserList further down, which also asks for a user
// list but has its own descriptor.
int CCommonShowEx::GetMicUserList(const GetMicUserListRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::MicUserList, pRequest);
}

int CCommonShowEx::ControlMicQueue(const ControlMicQueueRequest_s* pRequest)
{
    return sendRequestOp(kControlMicQueue, pRequest);
}

// The record type is spelled QueryAccounBalancetRequest_s and has to be written that way, since an
// override must repeat the interface's parameter type exactly.
int CCommonShowEx::QueryAccountBalance(const QueryAccounBalancetRequest_s* pRequest)
{
    return sendRequestOp(kQueryAccountBalance, pRequest);
}

int CCommonShowEx::GetVipUsers(const GetVipUsersRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::VipUsers, pRequest);
}

// One of the reads in this file that use a descriptor and not a generic kind; the others are the
// free voice list, the two global gift calls and the four level control calls.
int CCommonShowEx::GetCarConfig(const GetCarConfigRequest_s* pRequest)
{
    return sendRequestOp(kGetCarConfig, pRequest);
}

int CCommonShowEx::KickChannelUser(const KickChannelUserRequest_s* pRequest)
{
    return sendRequestOp(kKickChannelUser, pRequest);
}

int CCommonShowEx::SetBroadcast(const SetBroadcastRequest_s* pRequest)
{
    return sendRequestOp(kSetBroadcast, pRequest);
}

int CCommonShowEx::GetFreeVoiceUserList(const GetFreeVoiceUserListRequest_s* pRequest)
{
    return sendRequestOp(kGetFreeVoiceUserList, pRequest);
}

int CCommonShowEx::RequestFreeVoice(const RequestFreeVoiceRequest_s* pRequest)
{
    return sendRequestOp(kRequestFreeVoice, pRequest);
}

int CCommonShowEx::ShoutTrumpet(const ShoutTrumpetRequest_s* pRequest)
{
    return sendRequestOp(kShoutTrumpet, pRequest);
}

int CCommonShowEx::NotifyLiveStart(const NotifyLiveStartRequest_s* pRequest)
{
    return sendRequestOp(kNotifyLiveStart, pRequest);
}

// Channel limits come in two pairs, for users and for writing. In both, the Get function is a
// generic query and the Set function uses a descriptor, so the two halves of a pair share no
// constant.
int CCommonShowEx::GetChannelLimitUserList(const GetChannelLimitUserListRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::ChannelLimitUserList, pRequest);
}

int CCommonShowEx::SetChannelLimitUser(const SetChannelLimitUserRequest_s* pRequest)
{
    return sendRequestOp(kSetChannelLimitUser, pRequest);
}

int CCommonShowEx::GetChannelWriteLimit(const GetChannelWriteLimitRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::ChannelWriteLimit, pRequest);
}

int CCommonShowEx::SetChannelWriteLimit(const SetChannelWriteLimitRequest_s* pRequest)
{
    return sendRequestOp(kSetChannelWriteLimit, pRequest);
}

// Easily confused with GetGlobalGiftInfo just below: Conf and Info are separate operations, each
// with its own record and descriptor.
int CCommonShowEx::GetGlobalGiftConf(const GetGlobalGiftConfRequest_s* pRequest)
{
    return sendRequestOp(kGetGlobalGiftConf, pRequest);
}

int CCommonShowEx::GetGlobalGiftInfo(const GetGlobalGiftInfoRequest_s* pRequest)
{
    return sendRequestOp(kGetGlobalGiftInfo, pRequest);
}

// Vest, Vip, Noble and Anchor are four separate operations, not one call with a level argument.
// Each has its own record type and descriptor, so a change meant for all four must be made four
// times.
int CCommonShowEx::GetLevelControlVest(const GetLevelControlVestRequest_s* pRequest)
{
    return sendRequestOp(kGetLevelControlVest, pRequest);
}

int CCommonShowEx::GetLevelControlVip(const GetLevelControlVipRequest_s* pRequest)
{
    return sendRequestOp(kGetLevelControlVip, pRequest);
}

int CCommonShowEx::GetLevelControlNoble(const GetLevelControlNobleRequest_s* pRequest)
{
    return sendRequestOp(kGetLevelControlNoble, pRequest);
}

int CCommonShowEx::GetLevelControlAnchor(const GetLevelControlAnchorRequest_s* pRequest)
{
    return sendRequestOp(kGetLevelControlAnchor, pRequest);
}
