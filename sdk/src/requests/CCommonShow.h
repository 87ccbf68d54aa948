/*
 * Extends CCommonIM with 18 more overrides of the same interface, which fill slots 57 to 74, while
 * the earlier slots keep the bodies they have there. Each function passes the caller's record
 * either to a send with its own descriptor or to a query shared by kind; CCommonShow.cpp fixes
 * which.
 */
#pragma once

// The first room request operations (slots 57 to 74, access server). Holds
// no data.

#include "requests/CCommonIM.h"

// Declares no constructor, copy member or destructor, so the compiler supplies them; the
// destructor is still virtual because the one in CCommonIM is.
class CCommonShow : public CCommonIM
{
public:
    int EnterChannel(const EnterChannelRequest_s* pRequest) override;
    int SetChannelInfo(const SetChannelInfoRequest_s* pRequest) override;
    int SetUserInfo(const UserInfo_s* pRequest) override;
    int SetChannelBlackList(const SetChannelBlackListRequest_s* pRequest) override;
    int SetAmusementTaskFlower(const SetAmusementTaskFlowerRequest_s* pRequest) override;
    int GetChannelManager(const GetChannelManagerRequest_s* pRequest) override;
    int SetChannelNotice(const SetChannelNoticeRequest_s* pRequest) override;
    int GetUserBlackList(const GetUserBlackListRequest_s* pRequest) override;
    int SetLiveNotifyMe(const SetLiveNotifyMeRequest_s* pRequest) override;
    int ExitChannel(const ExitChannelRequest_s* pRequest) override;
    int GetChannelInfo(const GetChannelInfoRequest_s* pRequest) override;
    int GetChannelBlackList(const GetChannelBlackListRequest_s* pRequest) override;
    int GetAmusementTask(const GetAmusementTaskRequest_s* pRequest) override;
    int GetChannelNotice(const GetChannelNoticeRequest_s* pRequest) override;
    int GetMicStateInfo(const GetMicStateInfoRequest_s* pRequest) override;
    int GetGift(const GetGiftRequest_s* pRequest) override;
    int GetSupportTeams(const GetSupportTeamsRequest_s* pRequest) override;
    int GetIntimate(const GetIntimateRequest_s* pRequest) override;
};
