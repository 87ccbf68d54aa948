/*
 * Declares the entry points for a run of room operations on anchors, users, gifts, microphones,
 * limits and level settings. Each takes a pointer to a request record of its own type and returns
 * an int. Twelve of them have a row under the same operation name in the query table of
 * GenericQueries.cpp, which lists the record fields that go out; the others, such as SendGift and
 * KickChannelUser, have no row there.
 */
#pragma once

// The remaining room request operations (slots 75 to 109, access server).
// Holds no data; the transport's CKoraCommonImpl derives from it.

#include "requests/CCommonShow.h"

// The 35 declarations match the 35 slots from 75 to 109. An override takes over the slot its base
// already gave the function, so reordering these lines moves nothing; a changed parameter type no
// longer matches the base and stops the build.
class CCommonShowEx : public CCommonShow
{
public:
    int GetAnchorInfo(const GetAnchorInfoRequest_s* pRequest) override;
    // The record is GetUserInfoRequest_s, without "Show"; the ShowUserInfo row of the query table
    // is sized by this same type.
    int GetShowUserInfo(const GetUserInfoRequest_s* pRequest) override;
    int SetChannelManageUserInfo(const SetChannelManageUserInfoRequest_s* pRequest) override;
    int GetControlGlobal(const GetControlGlobalRequest_s* pRequest) override;
    int GetExpendTopUser(const GetExpendTopUserRequest_s* pRequest) override;
    int GetVisitRecord(const GetVisitRecordRequest_s* pRequest) override;
    int SetCollectionUserChannel(const SetCollectionUserChannelRequest_s* pRequest) override;
    int SetAmusementTaskHeart(const SetAmusementTaskHeartRequest_s* pRequest) override;
    int GetChannelUnionList(const GetChannelUnionListRequest_s* pRequest) override;
    int SetUserBlackList(const SetUserBlackListRequest_s* pRequest) override;
    int GetCollectionUserChannel(const GetCollectionUserChannelRequest_s* pRequest) override;
    int GetOnlineUserInfo(const GetOnlineUserInfoRequest_s* pRequest) override;
    int SendGift(const SendGiftRequest_s* pRequest) override;
    int ControlMenuMic(const ControlMenuMicRequest_s* pRequest) override;
    // Its table row sends the channel id alone, by the smaller message cmd_req_by_channel.
    int GetMicUserList(const GetMicUserListRequest_s* pRequest) override;
    int ControlMicQueue(const ControlMicQueueRequest_s* pRequest) override;
    int QueryAccountBalance(const QueryAccounBalancetRequest_s* pRequest) override;
    int GetVipUsers(const GetVipUsersRequest_s* pRequest) override;
    int GetCarConfig(const GetCarConfigRequest_s* pRequest) override;
    int KickChannelUser(const KickChannelUserRequest_s* pRequest) override;
    int SetBroadcast(const SetBroadcastRequest_s* pRequest) override;
    int GetFreeVoiceUserList(const GetFreeVoiceUserListRequest_s* pRequest) override;
    int RequestFreeVoice(const RequestFreeVoiceRequest_s* pRequest) override;
    int ShoutTrumpet(const ShoutTrumpetRequest_s* pRequest) override;
    int NotifyLiveStart(const NotifyLiveStartRequest_s* pRequest) override;
    int GetChannelLimitUserList(const GetChannelLimitUserListRequest_s* pRequest) override;
    int SetChannelLimitUser(const SetChannelLimitUserRequest_s* pRequest) override;
    int GetChannelWriteLimit(const GetChannelWriteLimitRequest_s* pRequest) override;
    int SetChannelWriteLimit(const SetChannelWriteLimitRequest_s* pRequest) override;
    int GetGlobalGiftConf(const GetGlobalGiftConfRequest_s* pRequest) override;
    int GetGlobalGiftInfo(const GetGlobalGiftInfoRequest_s* pRequest) override;
    int GetLevelControlVest(const GetLevelControlVestRequest_s* pRequest) override;
    int GetLevelControlVip(const GetLevelControlVipRequest_s* pRequest) override;
    int GetLevelControlNoble(const GetLevelControlNobleRequest_s* pRequest) override;
    int GetLevelControlAnchor(const GetLevelControlAnchorRequest_s* pRequest) override;
};
