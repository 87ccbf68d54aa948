/*
 * Ties each caller's room request record to the protobuf message it becomes, as one constant
 * operation object per request. The definitions in the RoomRequests sources give each object
 * kAccess, a command id and a pointer to a fill function, which copies the record into the message
 * and returns false to refuse it. Those sources include this header, so a type changed on one side
 * alone stops the build. The extern matters too: a namespace-scope const has internal linkage
 * unless an earlier declaration like these says otherwise, and other sources could then not link
 * to it.
 */
#pragma once

// The room request operations that carry a message of their own. The plain
// queries that share the generic query messages are in GenericQueries.h.

#include "RoomRequestRecords.h"
#include "requests/RequestEmit.h"
#include "roomserver-v1.74.pb.h"

namespace kora::detail {

extern const RequestOp<EnterChannelRequest_s, roomserver::enter_info> kEnterChannel;
extern const RequestOp<SetChannelInfoRequest_s, roomserver::channel_master_info> kSetChannelInfo;
extern const RequestOp<UserInfo_s, roomserver::user_info> kSetUserInfo;
extern const RequestOp<SetChannelBlackListRequest_s, roomserver::hacker_user> kSetChannelBlackList;
extern const RequestOp<SetAmusementTaskFlowerRequest_s, roomserver::amusement_task_flower>
    kSetAmusementTaskFlower;
// Sends nothing but the channel id, just as kGetChannelInfo does. The two are told apart by
// message type and command id (0x3101 here, 0x3103 there), so they cannot stand in for each other.
extern const RequestOp<GetChannelManagerRequest_s, roomserver::channel_manage_req>
    kGetChannelManager;
extern const RequestOp<SetChannelNoticeRequest_s, roomserver::channel_base_info> kSetChannelNotice;
extern const RequestOp<SetLiveNotifyMeRequest_s, roomserver::live_notify_me> kSetLiveNotifyMe;
extern const RequestOp<ExitChannelRequest_s, roomserver::user_close> kExitChannel;
extern const RequestOp<GetChannelInfoRequest_s, roomserver::channel_master_req> kGetChannelInfo;
extern const RequestOp<SetChannelManageUserInfoRequest_s, roomserver::channel_manage_user_info>
    kSetChannelManageUserInfo;
extern const RequestOp<SetCollectionUserChannelRequest_s, roomserver::user_collection_channel>
    kSetCollectionUserChannel;
extern const RequestOp<SetAmusementTaskHeartRequest_s, roomserver::amusement_task_heart>
    kSetAmusementTaskHeart;
extern const RequestOp<SetUserBlackListRequest_s, roomserver::user_hacker_user_list>
    kSetUserBlackList;
extern const RequestOp<SendGiftRequest_s, roomserver::gift_expand_req> kSendGift;
extern const RequestOp<ControlMenuMicRequest_s, roomserver::mic_control_menu> kControlMenuMic;
extern const RequestOp<ControlMicQueueRequest_s, roomserver::control_mic> kControlMicQueue;
extern const RequestOp<QueryAccounBalancetRequest_s, roomserver::usr_account_query_req>
    kQueryAccountBalance;
extern const RequestOp<GetCarConfigRequest_s, roomserver::request_car_config> kGetCarConfig;
extern const RequestOp<KickChannelUserRequest_s, roomserver::kick_channel_user> kKickChannelUser;
// Refused when no level in the record's list lies in 0..8, because the message would then have no
// addressees.
extern const RequestOp<SetBroadcastRequest_s, roomserver::channel_broadcast> kSetBroadcast;
extern const RequestOp<GetFreeVoiceUserListRequest_s, roomserver::request_free_audio_users>
    kGetFreeVoiceUserList;
extern const RequestOp<RequestFreeVoiceRequest_s, roomserver::request_free_audio> kRequestFreeVoice;
extern const RequestOp<ShoutTrumpetRequest_s, roomserver::shout_trumpet> kShoutTrumpet;
extern const RequestOp<NotifyLiveStartRequest_s, roomserver::notify_live_start> kNotifyLiveStart;
extern const RequestOp<SetChannelLimitUserRequest_s, roomserver::channel_limit_user>
    kSetChannelLimitUser;
extern const RequestOp<SetChannelWriteLimitRequest_s, roomserver::channel_typewriting>
    kSetChannelWriteLimit;
extern const RequestOp<GetGlobalGiftConfRequest_s, roomserver::global_gift_conf_request>
    kGetGlobalGiftConf;
extern const RequestOp<GetGlobalGiftInfoRequest_s, roomserver::global_gift_info_request>
    kGetGlobalGiftInfo;
extern const RequestOp<GetLevelControlVestRequest_s, roomserver::level_control_vest_request>
    kGetLevelControlVest;
extern const RequestOp<GetLevelControlVipRequest_s, roomserver::level_control_vip_request>
    kGetLevelControlVip;
// A level out of range is sent as 0 here, and likewise an out-of-range type in
// kGetLevelControlAnchor, whereas kGetLevelControlVest refuses the request.
extern const RequestOp<GetLevelControlNobleRequest_s, roomserver::level_control_noble_request>
    kGetLevelControlNoble;
extern const RequestOp<GetLevelControlAnchorRequest_s, roomserver::level_control_anchor_request>
    kGetLevelControlAnchor;

} // namespace kora::detail
