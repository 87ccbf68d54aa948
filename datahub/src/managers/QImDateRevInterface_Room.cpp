// Room answers and room notifications: matched, copied, queued.

#include "managers/QImDateRevInterface.h"

#include "ShowDataManager.h"
#include "show/ShowCallbackTypes.h"
#include "show/ShowSeCodeLink.h"

#include <type_traits>
#include <utility>

// Turns room answers and notifications into callback data for the show manager, keyed by a
// compile-time type number. An answer must first match the sequence number stored for its type; a
// notification has no such number and skips that test. Most methods are macro-generated and end in
// AddCallbackTask, which leaves the handling to a later moment, while three hand-written ones at
// the end call the handler directly. The type number ties everything together: it selects the
// store key, the expected record and the callback data built. These templates are defined here, so
// they can only be instantiated from this file.
template <int Type>
bool QImDateRevInterface::matchesStoredSequence(int seq)
{
    // The key is a compile-time constant of the type, so the choice below is settled for each type
    // during compilation.
    constexpr int key = showcallback::RoomCallbackTraits<Type>::kKey;
    // With if constexpr the branch not taken is discarded, so a type without a key never touches
    // the sequence store.
    if constexpr (key == showcallback::kNoKey) {
        // Without a key there is nothing to compare against, so every answer of such a type is
        // accepted, whatever its number.
        return true;
    } else {
        // The store yields one number per key, so only one answer number can pass at a time: with
        // 41 stored, answer 41 is accepted and a late answer 40 is dropped.
        int stored = 0;
        // Nothing but 0 stored (never sent, or the send failed) drops the
        // answer like a number that differs.
        return ShowSeCodeLink::instance()->lookup(key, &stored) && stored == seq;
    }
}

// Callers name Type explicitly and let Record be deduced from the argument, as in
// queueAnswer<1>(record, seq, error, text).
template <int Type, typename Record>
void QImDateRevInterface::queueAnswer(const Record& record, int seq, int error, const char* text)
{
    // The match must be exact; a convertible or derived record does not compile. It cannot tell
    // apart types that share a record, such as 4, 7 and 16 with cmd_resp, so those numbers need
    // checking by eye.
    static_assert(std::is_same_v<Record, typename showcallback::RoomCallbackTraits<Type>::Record>,
                  "the callback's record is the type's record");
    // Tested before any callback data is built, so a stale answer costs no copy and never reaches
    // the queue.
    if (!matchesStoredSequence<Type>(seq)) {
        return;
    }
    // Without a manager there is no queue, and the answer is lost even though its number matched.
    if (ShowDataManager* const manager = ShowDataManager::instance()) {
        // The data is built before this call returns, because the task is handled later, when the
        // caller's record may be gone.
        manager->AddCallbackTask(showcallback::makeCallbackData<Type>(record, error, text));
    }
}

// There is no sequence parameter, since a notification is not the reply to a request and arrives
// unasked.
template <int Type, typename Record>
void QImDateRevInterface::queueNotification(const Record& record, int value, const char* text)
{
    static_assert(std::is_same_v<Record, typename showcallback::RoomCallbackTraits<Type>::Record>,
                  "the callback's record is the type's record");
    if (ShowDataManager* const manager = ShowDataManager::instance()) {
        // The value takes the position that the error code has for an answer, so a handler has to
        // read that number according to the type.
        manager->AddCallbackTask(showcallback::makeCallbackData<Type>(record, value, text));
    }
}

// Runs the handler before returning, on the calling thread. It does not compare sequence numbers,
// so a caller with an answer must do that first.
template <int Type, typename Record>
void QImDateRevInterface::handleNow(const Record& record, int error, const char* text)
{
    static_assert(std::is_same_v<Record, typename showcallback::RoomCallbackTraits<Type>::Record>,
                  "the callback's record is the type's record");
    if (ShowDataManager* const manager = ShowDataManager::instance()) {
        manager->handleCallbackNow(showcallback::makeCallbackData<Type>(record, error, text));
    }
}

// The type number becomes a template argument, so it must be a constant. For example,
// OnEnterChannel with 1 becomes a method that takes an EnterChannelResponse_s and calls
// queueAnswer<1>.
#define KORA_QUEUED_ANSWER(Operation, Record, Type)                                             \
    void QImDateRevInterface::Operation(const Record& record, int seq, int error,                \
                                        const char* text)                                        \
    {                                                                                             \
        queueAnswer<Type>(record, seq, error, text);                                              \
    }

// Differs from the answer form in lacking the sequence parameter and in passing a value where the
// answer passes an error.
#define KORA_QUEUED_NOTIFICATION(Operation, Record, Type)                                       \
    void QImDateRevInterface::Operation(const Record& record, int value, const char* text)     \
    {                                                                                             \
        queueNotification<Type>(record, value, text);                                             \
    }

// The number in each entry decides which stored sequence is compared and which handler data is
// built. A wrong number normally fails the record assertion, except between entries with the same
// record, such as 57 and 60, which both use UserOnlineNotify_s.
KORA_QUEUED_ANSWER(OnEnterChannel, EnterChannelResponse_s, 1)
KORA_QUEUED_ANSWER(OnExitChannel, ExitChannelResponse_s, 2)
KORA_QUEUED_ANSWER(OnGetChannelInfo, GetChannelInfoResponse_s, 3)
KORA_QUEUED_ANSWER(OnSetChannelInfo, cmd_resp, 4)
KORA_QUEUED_ANSWER(OnGetUserInfo, UserInfo_s, 6)
KORA_QUEUED_ANSWER(OnSetUserInfo, cmd_resp, 7)
KORA_QUEUED_ANSWER(OnGetAnchorInfo, GetAnchorInfoResponse_s, 8)
KORA_QUEUED_ANSWER(OnGetChannelManager, GetChannelManagerResponse_s, 11)
KORA_QUEUED_ANSWER(OnGetChannelNotice, GetChannelNoticeResponse_s, 15)
KORA_QUEUED_ANSWER(OnSetChannelNotice, cmd_resp, 16)
KORA_QUEUED_ANSWER(OnGetUserBlackList, GetUserBlackListResponse_s, 18)
KORA_QUEUED_ANSWER(OnSetUserBlackList, cmd_resp, 19)
KORA_QUEUED_ANSWER(OnGetAmusementTask, GetAmusementTaskResponse_s, 20)
KORA_QUEUED_ANSWER(OnSetAmusementTaskFlower, SetAmusementTaskFlowerResponse_s, 21)
KORA_QUEUED_ANSWER(OnSetLiveNotifyMe, cmd_resp, 23)
KORA_QUEUED_ANSWER(OnGetChannelBlackList, GetChannelBlackListResponse_s, 25)
KORA_QUEUED_ANSWER(OnSetChannelBlackList, cmd_resp, 26)
KORA_QUEUED_ANSWER(OnGetMicStateInfo, GetMicStateInfoResponse_s, 28)
KORA_QUEUED_ANSWER(OnControlMenuMic, ControlMenuMicResponse_s, 29)
KORA_QUEUED_ANSWER(OnGetMicUserList, GetMicUserListResponse_s, 30)
KORA_QUEUED_ANSWER(OnControlMicQueue, ControlMicQueueResponse_s, 31)
KORA_QUEUED_ANSWER(OnQueryAccountBalance, QueryAccountBalanceResponse_s, 35)
KORA_QUEUED_ANSWER(OnGetGift, GetGiftResponse_s, 36)
KORA_QUEUED_ANSWER(OnSendGift, SendGiftResponse_s, 38)
KORA_QUEUED_ANSWER(OnGetSupportTeams, GetSupportTeamsResponse_s, 40)
KORA_QUEUED_ANSWER(OnGetIntimate, GetIntimateResponse_s, 43)
KORA_QUEUED_ANSWER(OnSetAmusementTaskHeart, SetAmusementTaskHeartResponse_s, 44)
KORA_QUEUED_ANSWER(OnShoutTrumpet, ShoutTrumpetResponse_s, 46)
KORA_QUEUED_ANSWER(OnGetControlGlobal, LevelControl_s, 48)
KORA_QUEUED_ANSWER(OnGetExpendTopUser, GetExpendTopUserResponse_s, 50)
KORA_QUEUED_ANSWER(OnGetVisitRecord, GetVisitRecordResponse_s, 52)
KORA_QUEUED_ANSWER(OnSetCollectionUserChannel, cmd_resp, 54)
KORA_QUEUED_ANSWER(OnGetChannelUnionList, GetChannelUnionListResponse_s, 55)
KORA_QUEUED_ANSWER(OnGetOnlineUserInfo, GetOnlineUserInfoResponse_s, 56)
KORA_QUEUED_ANSWER(OnGetVipUsers, GetVipUsersResponse_s, 61)
KORA_QUEUED_ANSWER(OnGetCarConfig, GetCarConfigResponse_s, 63)
KORA_QUEUED_ANSWER(OnKickChannelUser, KickChannelUserResponse_s, 65)
KORA_QUEUED_ANSWER(OnSetBroadcast, SetBroadcastResponse_s, 67)
KORA_QUEUED_ANSWER(OnGetChannelLimitUserList, GetChannelLimitUserListResponse_s, 72)
KORA_QUEUED_ANSWER(OnSetChannelLimitUser, SetChannelLimitUserResponse_s, 73)
KORA_QUEUED_ANSWER(OnGetChannelWriteLimit, GetChannelWriteLimitResponse_s, 75)
KORA_QUEUED_ANSWER(OnSetChannelWriteLimit, SetChannelWriteLimitResponse_s, 76)

KORA_QUEUED_NOTIFICATION(OnNotifySetChannelInfo, SetChannelInfoNotify_s, 5)
KORA_QUEUED_NOTIFICATION(OnNotifySetAnchorInfo, SetAnchorInfoNotify_s, 9)
KORA_QUEUED_NOTIFICATION(OnNotifyAnchorMicStarted, AnchorMicStartedNotify_s, 10)
KORA_QUEUED_NOTIFICATION(OnNotifyChannelManageUserInfo, ChannelManageUserInfoNotify_s, 12)
KORA_QUEUED_NOTIFICATION(OnNotifySetChannelBaseInfo, SetChannelBaseInfoNotify_s, 17)
KORA_QUEUED_NOTIFICATION(OnNotifySendFlower, SendFlowerNotify_s, 22)
KORA_QUEUED_NOTIFICATION(OnNotifySubscribeLiveCount, SubscribeLiveCountNotify_s, 24)
KORA_QUEUED_NOTIFICATION(OnNotifySetChannelBlackUser, SetChannelBlackUserNotify_s, 27)
KORA_QUEUED_NOTIFICATION(OnNotifyControlMic, ControlMicNotify_s, 32)
KORA_QUEUED_NOTIFICATION(OnNotifyMicControlMenu, MicControlMenuNotify_s, 33)
KORA_QUEUED_NOTIFICATION(OnNotifySetGift, SetGiftNotify_s, 37)
KORA_QUEUED_NOTIFICATION(OnNotifySendGift, SendGiftNotify_s, 39)
KORA_QUEUED_NOTIFICATION(OnNotifySupportingTeam, SupportingTeamNotify_s, 41)
KORA_QUEUED_NOTIFICATION(OnNotifyChangeSupportingTeam, ChangeSupportingTeamNotify_s, 42)
KORA_QUEUED_NOTIFICATION(OnNotifyClickHeart, ClickHeartNotify_s, 45)
KORA_QUEUED_NOTIFICATION(OnNotifyShoutTrumpet, ShoutTrumpetNotify_s, 47)
KORA_QUEUED_NOTIFICATION(OnNotifySetControlGlobal, SetControlGlobalNotify_s, 49)
KORA_QUEUED_NOTIFICATION(OnNotifyExpendTopUserChange, ExpendTopUserChangeNotify_s, 51)
KORA_QUEUED_NOTIFICATION(OnNotifyUserOnline, UserOnlineNotify_s, 57)
KORA_QUEUED_NOTIFICATION(OnNotifyOnlineUserCount, OnlineUserCountNotify_s, 58)
KORA_QUEUED_NOTIFICATION(OnNotifyExitChannel, ExitChannelNotify_s, 59)
KORA_QUEUED_NOTIFICATION(OnNotifySetUserInfo, UserOnlineNotify_s, 60)
KORA_QUEUED_NOTIFICATION(OnNotifySetNoble, SetNobleNotify_s, 62)
KORA_QUEUED_NOTIFICATION(OnNotifyUpdateCarConfig, UpdateCarConfigNotify_s, 64)
KORA_QUEUED_NOTIFICATION(OnNotifyKickChannelUser, KickChannelUserNotify_s, 66)
KORA_QUEUED_NOTIFICATION(OnNotifySetBroadcast, SetBroadcastNotify_s, 68)
KORA_QUEUED_NOTIFICATION(OnNotifyBroadcastMsg, BroadcastMsgNotify_s, 69)
KORA_QUEUED_NOTIFICATION(OnNotifySysBroadcastMsg, SendSysBroadcastMsgRequest_s, 70)
KORA_QUEUED_NOTIFICATION(OnNotifySetChannelBroadcast, SetChannelBroadcastNotify_s, 71)
KORA_QUEUED_NOTIFICATION(OnNotifySetChannelLimitUser, SetChannelLimitUserNotify_s, 74)
KORA_QUEUED_NOTIFICATION(OnNotifyChannelWriteLimit, ChannelWriteLimitNotify_s, 77)

#undef KORA_QUEUED_ANSWER
#undef KORA_QUEUED_NOTIFICATION

// The manage-level answer and the manager notice are applied at once, on the
// network thread.
void QImDateRevInterface::OnSetChannelManageUserInfo(const cmd_resp& record, int seq, int error,
                                                     const char* text)
{
    // The match has to happen here because handleNow does not do it; an answer with another number
    // has no effect at all.
    if (matchesStoredSequence<13>(seq)) {
        handleNow<13>(record, error, text);
    }
}

void QImDateRevInterface::OnNotifySetChannelManager(const SetChannelManagerNotify_s& record,
                                                    int value, const char* text)
{
    // No match is made first, as this is a notification and brings no sequence number.
    handleNow<14>(record, value, text);
}

// The free-voice answer is applied at once and then queued like any other
// answer, so its handler runs a second time on the callback worker.
void QImDateRevInterface::OnRequestFreeVoice(const RequestFreeVoiceResponse_s& record, int seq,
                                             int error, const char* text)
{
    // Leaving here skips both the immediate run and the queued one, so a stale answer is not
    // applied even once.
    if (!matchesStoredSequence<34>(seq)) {
        return;
    }
    // Built once and kept in a variable because both runs use it.
    CALLBACK_DATA data = showcallback::makeCallbackData<34>(record, error, text);
    ShowDataManager* const manager = ShowDataManager::instance();
    if (!manager) {
        return;
    }
    // Must come before the queueing below, which gives the data away. Since type 34 is handled
    // twice for one answer, its handler must tolerate a repeat with the same content.
    manager->handleCallbackNow(data);
    // This is the last use of the data, so it can be moved instead of copied; its content must not
    // be relied on afterwards.
    manager->AddCallbackTask(std::move(data));
}
