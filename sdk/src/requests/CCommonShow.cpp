// Each operation is its descriptor applied to the record: the filling,
// checks and routing live with the descriptors, the framing in RequestEmit.

#include "requests/CCommonShow.h"

#include "requests/GenericQueries.h"
#include "requests/RoomRequestOps.h"

using namespace kora::detail;

// Works as in CCommonIM: the pointer goes on untested and the int result comes back unchanged.
int CCommonShow::EnterChannel(const EnterChannelRequest_s* pRequest)
{
    return sendRequestOp(kEnterChannel, pRequest);
}

int CCommonShow::SetChannelInfo(const SetChannelInfoRequest_s* pRequest)
{
    return sendRequestOp(kSetChannelInfo, pRequest);
}

// Takes a plain UserInfo_s, not a type named after a request, so the user record itself is what
// the descriptor is applied to.
int CCommonShow::SetUserInfo(const UserInfo_s* pRequest)
{
    return sendRequestOp(kSetUserInfo, pRequest);
}

int CCommonShow::SetChannelBlackList(const SetChannelBlackListRequest_s* pRequest)
{
    return sendRequestOp(kSetChannelBlackList, pRequest);
}

int CCommonShow::SetAmusementTaskFlower(const SetAmusementTaskFlowerRequest_s* pRequest)
{
    return sendRequestOp(kSetAmusementTaskFlower, pRequest);
}

// A read operation with a descriptor of its own, like GetChannelInfo. The other eight Get
// functions in this file use sendGenericQuery, so the prefix Get does not tell which path a call
// takes.
int CCommonShow::GetChannelManager(const GetChannelManagerRequest_s* pRequest)
{
    return sendRequestOp(kGetChannelManager, pRequest);
}

int CCommonShow::SetChannelNotice(const SetChannelNoticeRequest_s* pRequest)
{
    return sendRequestOp(kSetChannelNotice, pRequest);
}

// The second path: no descriptor constant, but one shared query function told by an enum value
// what to ask for. The kind and the record type belong together, so a new query of this sort needs
// both.
int CCommonShow::GetUserBlackList(const GetUserBlackListRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::UserBlackList, pRequest);
}

int CCommonShow::SetLiveNotifyMe(const SetLiveNotifyMeRequest_s* pRequest)
{
    return sendRequestOp(kSetLiveNotifyMe, pRequest);
}

int CCommonShow::ExitChannel(const ExitChannelRequest_s* pRequest)
{
    return sendRequestOp(kExitChannel, pRequest);
}

int CCommonShow::GetChannelInfo(const GetChannelInfoRequest_s* pRequest)
{
    return sendRequestOp(kGetChannelInfo, pRequest);
}

// Reading this list is a generic query while SetChannelBlackList uses a descriptor, so a change to
// how one is sent does not carry over to the other.
int CCommonShow::GetChannelBlackList(const GetChannelBlackListRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::ChannelBlackList, pRequest);
}

int CCommonShow::GetAmusementTask(const GetAmusementTaskRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::AmusementTask, pRequest);
}

// Like the black lists, the notice is read by generic query and written by descriptor in
// SetChannelNotice.
int CCommonShow::GetChannelNotice(const GetChannelNoticeRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::ChannelNotice, pRequest);
}

int CCommonShow::GetMicStateInfo(const GetMicStateInfoRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::MicStateInfo, pRequest);
}

int CCommonShow::GetGift(const GetGiftRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::Gift, pRequest);
}

int CCommonShow::GetSupportTeams(const GetSupportTeamsRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::SupportTeams, pRequest);
}

int CCommonShow::GetIntimate(const GetIntimateRequest_s* pRequest)
{
    return sendGenericQuery(GenericQueryKind::Intimate, pRequest);
}
