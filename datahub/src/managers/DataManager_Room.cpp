// Room-server forwarding: without a network object -1, except the free-voice
// and live-start requests, which give 0.

#include "DataManager.h"

#include "managers/TopicLog.h"

namespace {
// Passes room-server records to the network object and returns its result directly, keeping no
// state of its own. A macro writes the plain forwarders, while leaving a channel and controlling
// the microphone queue are written out because they log around the call. The value below is what
// callers get when there is no network object. It differs from the 0 of the instant-messaging
// forwarders, so a test for non-zero alone would take it for a successful send.
constexpr int kNoNetworkObject = -1;
// Shared by the two logging methods at the end. It is built during static initialisation, so those
// methods must not be called from another file's static initialiser.
const QString kMicQueueLog = QStringLiteral("ControlMicQueueRequestLog.txt");
} // namespace

// Missing is the result without a network object, in parentheses so that an expression passed for
// it stays whole inside the conditional. Record is pasted in as the parameter type, which decides
// what &request points to. A plain type gives the address of a local copy that ends with the call;
// a const reference gives the address of the caller's own record, as a pointer to const that the
// operation must accept.
#define KORA_ROOM_FORWARD(Method, Record, Operation, Missing)                                   \
    int DataManager::Method(Record request)                                                       \
    {                                                                                             \
        return m_pCommon ? m_pCommon->Operation(&request) : (Missing);                           \
    }

// The record type selects the overload: GetUserInfoRequest_s comes here and goes to
// GetShowUserInfo, while GetUserInfoRequest_t goes to the instant-messaging GetUserInfo. A caller
// with the wrong record therefore reaches the other operation without a compile error. The last
// argument matters only without a network object: Send_GetGiftRequest then returns -1, but
// Send_RequestFreeVoice returns 0. The four channel-limit methods at the end of the list have no
// Send_ prefix and take their records by const reference.
KORA_ROOM_FORWARD(Send_GetUserInfoRequest, GetUserInfoRequest_s, GetShowUserInfo, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_EnterChannelRequest, EnterChannelRequest_s, EnterChannel, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetChannelInfoRequest, GetChannelInfoRequest_s, GetChannelInfo,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetChannelInfoRequest, SetChannelInfoRequest_s, SetChannelInfo,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetUserInfoRequest, UserInfo_s, SetUserInfo, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetAnchorInfoRequest, GetAnchorInfoRequest_s, GetAnchorInfo,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetChannelManagerRequest, GetChannelManagerRequest_s, GetChannelManager,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetChannelManageUserInfoRequest, SetChannelManageUserInfoRequest_s,
                  SetChannelManageUserInfo, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetChannelNoticeRequest, GetChannelNoticeRequest_s, GetChannelNotice,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetChannelNoticeRequest, SetChannelNoticeRequest_s, SetChannelNotice,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetUserBlackListRequest, GetUserBlackListRequest_s, GetUserBlackList,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetUserBlackListRequest, SetUserBlackListRequest_s, SetUserBlackList,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetAmusementTaskRequest, GetAmusementTaskRequest_s, GetAmusementTask,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetAmusementTaskFlowerRequest, SetAmusementTaskFlowerRequest_s,
                  SetAmusementTaskFlower, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetLiveNotifyMeRequest, SetLiveNotifyMeRequest_s, SetLiveNotifyMe,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetChannelBlackListRequest, GetChannelBlackListRequest_s,
                  GetChannelBlackList, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetChannelBlackListRequest, SetChannelBlackListRequest_s,
                  SetChannelBlackList, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetMicStateInfoRequest, GetMicStateInfoRequest_s, GetMicStateInfo,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_ControlMenuMicRequest, ControlMenuMicRequest_s, ControlMenuMic,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetMicUserListRequest, GetMicUserListRequest_s, GetMicUserList,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_RequestFreeVoice, RequestFreeVoiceRequest_s, RequestFreeVoice, 0)
KORA_ROOM_FORWARD(Send_RequestNotifyLiveStart, NotifyLiveStartRequest_s, NotifyLiveStart, 0)
KORA_ROOM_FORWARD(Send_GetGiftRequest, GetGiftRequest_s, GetGift, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SendGiftRequest, SendGiftRequest_s, SendGift, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetSupportTeamsRequest, GetSupportTeamsRequest_s, GetSupportTeams,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetIntimateRequest, GetIntimateRequest_s, GetIntimate, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetControlGlobalRequest, GetControlGlobalRequest_s, GetControlGlobal,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetExpendTopUserRequest, GetExpendTopUserRequest_s, GetExpendTopUser,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetVisitRecordRequest, GetVisitRecordRequest_s, GetVisitRecord,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetCollectionUserChannelRequest, GetCollectionUserChannelRequest_s,
                  GetCollectionUserChannel, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetCollectionUserChannelRequest, SetCollectionUserChannelRequest_s,
                  SetCollectionUserChannel, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetAmusementTaskHeartRequest, SetAmusementTaskHeartRequest_s,
                  SetAmusementTaskHeart, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_ShoutTrumpet, const ShoutTrumpetRequest_s&, ShoutTrumpet,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetChannelUnionListRequest, GetChannelUnionListRequest_s,
                  GetChannelUnionList, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetOnlineUserInfoRequest, GetOnlineUserInfoRequest_s, GetOnlineUserInfo,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetQueryAccountBalance, QueryAccounBalancetRequest_s, QueryAccountBalance,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetVipUser, GetVipUsersRequest_s, GetVipUsers, kNoNetworkObject)
KORA_ROOM_FORWARD(Send_GetCarConfig, const GetCarConfigRequest_s&, GetCarConfig,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_KickChannelUser, KickChannelUserRequest_s, KickChannelUser,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(Send_SetBroadcast, SetBroadcastRequest_s, SetBroadcast, kNoNetworkObject)
KORA_ROOM_FORWARD(GetChannelLimitUserList, const GetChannelLimitUserListRequest_s&,
                  GetChannelLimitUserList, kNoNetworkObject)
KORA_ROOM_FORWARD(SetChannelLimitUser, const SetChannelLimitUserRequest_s&, SetChannelLimitUser,
                  kNoNetworkObject)
KORA_ROOM_FORWARD(GetChannelWriteLimit, const GetChannelWriteLimitRequest_s&,
                  GetChannelWriteLimit, kNoNetworkObject)
KORA_ROOM_FORWARD(SetChannelWriteLimit, const SetChannelWriteLimitRequest_s&,
                  SetChannelWriteLimit, kNoNetworkObject)

#undef KORA_ROOM_FORWARD

int DataManager::Send_ExitChannelRequest(ExitChannelRequest_s request)
{
    // Written before the call and whether or not a network object exists, so a call that never
    // returns shows up as a Start without its End.
    KORA_TOPIC_LOG(kMicQueueLog,
                   QStringLiteral("DataManager::Send_ExitChannelRequest:ExitChannel"
                                  "----------------------------------------Start"));
    // Held in a local so that the End line can be written before returning. The result itself is
    // not logged, so the log alone doesn't tell a sent request from a missing network object.
    const int result = m_pCommon ? m_pCommon->ExitChannel(&request) : kNoNetworkObject;
    KORA_TOPIC_LOG(kMicQueueLog,
                   QStringLiteral("DataManager::Send_ExitChannelRequest:ExitChannel"
                                  "----------------------------------------End"));
    return result;
}

// Logs up to three lines: Start, the request's values, and End. The middle one is written only if
// there was a network object to call, so a Start followed directly by End in one call means the
// result was -1.
int DataManager::Send_ControlMicQueueRequest(ControlMicQueueRequest_s request)
{
    KORA_TOPIC_LOG(kMicQueueLog,
                   QStringLiteral("DataManager::Send_ControlMicQueueRequest:"
                                  "----------------------------------------Start"));
    // Stays as the result when the block below is skipped.
    int result = kNoNetworkObject;
    if (m_pCommon) {
        // The request goes out before its values are logged, so the values line also shows that
        // ControlMicQueue has returned.
        result = m_pCommon->ControlMicQueue(&request);
        // The braces around each field refuse a narrowing conversion at compile time, so a field
        // changed to a wider or differently signed type stops the build instead of being logged
        // wrongly. Each arg fills the lowest place marker left, so their order must follow the
        // text: uid 7, channel 1001, type 2 and action 1 give
        // uid[7],channelID[1001],TYPE[2],action[1].
        KORA_TOPIC_LOG(kMicQueueLog,
                       QStringLiteral("DataManager::Send_ControlMicQueueRequest:uid[%1],"
                                      "channelID[%2],TYPE[%3],action[%4]")
                           .arg(quint64{request.uid})
                           .arg(quint64{request.channel_id})
                           .arg(qint32{request.type})
                           .arg(quint32{request.action}));
    }
    // Outside the block, so that each Start gets its End even when nothing was sent.
    KORA_TOPIC_LOG(kMicQueueLog,
                   QStringLiteral("DataManager::Send_ControlMicQueueRequest:"
                                  "----------------------------------------End"));
    return result;
}
