/*
 * Receives the network library's callbacks and passes them on to managers, the callback queue or
 * host signals. The three flags are its only state: OnServerConnected resets them,
 * OnServerDisconnected takes the two that mark an expected loss before it touches m_bConnected,
 * and OnServerRecovered logs in again only while m_bConnected is false. The setters must therefore
 * run before the disconnection they explain. The private templates at the end serve the room
 * callbacks and take the callback type as a template argument, because the record type alone does
 * not identify the event.
 */
#pragma once

// The data library's callback receiver: every event of the network library
// arrives here, on the library's own threads, and is sorted four ways.
//
// 1. Connection events update three flags, raise the host's notices, tear
//    down local video on a real loss and log in again after a recovery.
// 2. Instant-messaging answers and pushes go at once, on the network thread,
//    to the method of the same name of the login, friends or groups manager.
// 3. Room answers are matched against the sequence number stored for their
//    request kind (an answer with another number is dropped silently), and
//    room answers and notifications are copied with everything they point to
//    into a CALLBACK_DATA and queued for ShowDataManager's callback worker.
// 4. A few are handled at once on the network thread (manage-level answer
//    and notice, the free-voice answer's first application, the live-start
//    notice, the update configuration).
//
// The receiver holds no lock; its flags are atomic because DataManager's
// setters run on the host's thread.

#include "IKoraCommon.h"

#include <atomic>

// Calls can arrive on several library threads at once, so a new member needs its own protection:
// being atomic covers single flags, not a rule that spans two of them.
class QImDateRevInterface final : public IKoraCallBackNotify
{
public:
    // A new receiver counts as connected and expects no disconnection, so a recovery reported
    // before any loss does not send a login.
    QImDateRevInterface() = default;
    // Nothing here waits for callbacks in progress. The library's threads must have stopped
    // calling before the receiver is destroyed, or they would use flags that are gone.
    ~QImDateRevInterface() = default;
    // The flags describe one connection. A copy would take its own expected-loss marks, and a
    // setter called on one object would not be seen by events that reach the other.
    QImDateRevInterface(const QImDateRevInterface&) = delete;
    QImDateRevInterface& operator=(const QImDateRevInterface&) = delete;

    // Call it before the disconnection arrives: the next OnServerDisconnected takes the flag and
    // returns without a notice or teardown. Set with no disconnection to follow, it stays until
    // the next connection, or hides the next real loss.
    void setLoginPwdWrong() { m_bLoginPwdWrong = true; }
    // Works like the password flag but is looked at second. With both set, the first disconnection
    // takes only the password flag and a second one takes this; a connection in between clears
    // both.
    void setSwitchAccount() { m_bSwitchAccount = true; }
    // False only between a reported loss and the next OnServerConnected. It is true before the
    // first connection and stays true after an expected disconnection, so it does not prove that a
    // connection is up.
    bool isConnected() const { return m_bConnected; }

    // ---- Connection events ----------------------------------------------
    void OnSocketError(int code, const char* text, int length) override;
    // Clears both expected-loss flags, so marks left from the previous connection cannot hide a
    // loss of this one. It also sets m_bConnected, after which OnServerRecovered only raises its
    // notice and sends no login.
    void OnServerConnected() override;
    // The host's notice goes out in every case; the login follows only after a reported loss and
    // while the login manager exists. A sequence of 0 means that nothing was sent, and the media
    // connection is then left alone. m_bConnected is not changed here, so a second recovery before
    // OnServerConnected sends the login again.
    void OnServerRecovered() override;
    // An expected disconnection ends before m_bConnected changes, so a later recovery does not log
    // in by itself. A real loss clears m_bConnected first, then tells the host, destroys the play
    // widget and resets the picture and the video and audio state. There is no check for an
    // earlier loss: a repeated event repeats all of it.
    void OnServerDisconnected(const char* text) override;
    // The message-transfer connection has logged in: the login is complete
    // and pushes (a room's notices among them) reach this client from now.
    void RegisterInterestNotify() override;

    // ---- Login manager ---------------------------------------------------
    void RecvMsg_LoginResponse(const char* pData, int seq) override;
    // Brings a bare value and no sequence number, so an answer cannot be tied to one particular
    // keep-alive request.
    void RecvMsg_KeepLiveResponse(int value) override;
    // The sequence number goes on to QLoginManger unchecked; matching against the stored number is
    // for room answers. Once the login manager has been released, the answer is dropped.
    void RecvMsg_LogoutResponse(const char* pData, int seq) override;
    // A push, hence no sequence number. It sets none of the flags itself, so a disconnection that
    // follows is reported as a real loss unless one of the setters has been called by then.
    void RecvMsg_KickUserOffline(const char* pData) override;

    // ---- Friends manager (QUserManger) ----------------------------------
    void RecvMsg_GetFriendIdListResponse(const char* pData, int seq) override;
    // pData comes without a length. The method that receives it must know the record's layout from
    // the callback alone, so routing an answer to another method would make it read the wrong
    // layout.
    void RecvMsg_GetFriendBaseInfoListResponse(const char* pData, int seq) override;
    void RecvMsg_AddFriendResponse(const char* pData, int seq) override;
    // The spelling has to match IKoraCallBackNotify. Because of override, a name changed here
    // alone does not compile instead of silently leaving the callback unhandled.
    void RecvMsg_DeleteFrientResponse(const char* pData, int seq) override;
    void RecvMsg_ChangeBranchResponse(const char* pData, int seq) override;
    void RecvMsg_GetUserInfoResponse(const char* pData, int seq) override;
    void RecvMsg_UpdateFriendRemarkResponse(const char* pData, int seq) override;
    void RecvMsg_SetFriendSettingResponse(const char* pData, int seq) override;
    void RecvMsg_GetFriendSettingResponse(const char* pData, int seq) override;
    void RecvMsg_GetUserOnlineStateResponse(const char* pData, int seq) override;
    void RecvMsg_AddBranchResponse(const char* pData, int seq) override;
    void RecvMsg_DeleteBranchResponse(const char* pData, int seq) override;
    void RecvMsg_UpdateBranchNameResponse(const char* pData, int seq) override;
    void RecvMsg_GetBranchListResponse(const char* pData, int seq) override;
    void RecvMsg_UpdateOnlineStateResponse(const char* pData, int seq) override;
    // The answer to a message this client sent, with its sequence number; a message from someone
    // else comes through RecvMsg_RecvMessage, which has none.
    void RecvMsg_RecvSendMessageResponse(const char* pData, int seq) override;
    void RecvMsg_GetHistoryMessageCountResponse(const char* pData, int seq) override;
    void RecvMsg_GetHistoryMessageResponse(const char* pData, int seq) override;
    // Group history, yet it belongs to the friends manager like the other history answers, not to
    // QGroupManger.
    void RecvMsg_GetHistoryGroupMessageResponse(const char* pData, int seq) override;
    // Reaches QUserManger::RecvMsg_FriendVerificationResponse.
    void RecvMsg_FriendVerificationRequestResponse(const char* pData, int seq) override;
    // The other side's request, pushed without a sequence number. The similarly named callback
    // above is the answer to a request of this client.
    void RecvMsg_FriendVerificationRequest(const char* pData) override;
    void RecvMsg_AddFriendNotify(const char* pData) override;
    void RecvMsg_DeleteFrientNotify(const char* pData) override;
    void RecvMsg_FriendStateNotify(const char* pData) override;
    void RecvMsg_FriendStateList(const char* pData) override;
    void RecvMsg_RecvMessage(const char* pData) override;
    // Carries the status as a plain number, so unlike the pushes around it there is no record to
    // read or copy.
    void RecvMsg_OnlineStatusNotify(int value) override;

    // ---- Groups manager (QGroupManger) -----------------------------------
    void RecvMsg_GetGroupListResponse(const char* pData, int seq) override;
    // Tells this client how its own request went. The membership change as a push is
    // RecvMsg_JoinGroupNotify, so the two must not be handled as one event.
    void RecvMsg_JoinGroupResponse(const char* pData, int seq) override;
    void RecvMsg_QuitGroupResponse(const char* pData, int seq) override;
    void RecvMsg_GetGroupMemberIDListResponse(const char* pData, int seq) override;
    void RecvMsg_KickoutGroupMemberResponse(const char* pData, int seq) override;
    void RecvMsg_SetGroupManagerResponse(const char* pData, int seq) override;
    void RecvMsg_CreateGroupReqsponse(const char* pData, int seq) override;
    void RecvMsg_DropGroupReqsponse(const char* pData, int seq) override;
    void RecvMsg_UpdateGroupInfoReqsponse(const char* pData, int seq) override;
    void RecvMsg_UpdateGroupSettingReqsponse(const char* pData, int seq) override;
    void RecvMsg_GetGroupInfoReqsponse(const char* pData, int seq) override;
    void RecvMsg_UpdateGroupNoticeReqsponse(const char* pData, int seq) override;
    void RecvMsg_GetGroupCardReqsponse(const char* pData, int seq) override;
    void RecvMsg_UpdateGroupCardReqsponse(const char* pData, int seq) override;
    void RecvMsg_SetGroupMsgModeResponse(const char* pData, int seq) override;
    void RecvMsg_SetGroupTalkModeResponse(const char* pData, int seq) override;
    void RecvMsg_GetGroupOptionReqsponse(const char* pData, int seq) override;
    void RecvMsg_GetGroupUserBaseInfoResponse(const char* pData, int seq) override;
    void RecvMsg_GetGroupManagerListReqsponse(const char* pData, int seq) override;
    // This and the next three concern the user's own data but go to the groups manager. Look
    // there, not in QUserManger, when a profile change seems to have no effect.
    void RecvMsg_UpdateUserInfoReqsponse(const char* pData, int seq) override;
    void RecvMsg_UpdateUserMoodReqsponse(const char* pData, int seq) override;
    void RecvMsg_UpdateUserNicknameReqsponse(const char* pData, int seq) override;
    void RecvMsg_UpdateUserAvatarReqsponse(const char* pData, int seq) override;
    void RecvMsg_RecvSendGroupMsgResponse(const char* pData, int seq) override;
    void RecvMsg_RegisterInterestGroupIdResponse(const char* pData, int seq) override;
    void RecvMsg_UnRegisterInterestGroupIdResponse(const char* pData, int seq) override;
    void RecvMsg_JoinGroupConfirmReqsponse(const char* pData, int seq) override;
    // From here to the end of the group the callbacks are pushes without a sequence number; they
    // can arrive at any time, also while a request of this client is still unanswered.
    void RecvMsg_JoinGroupNotify(const char* pData) override;
    void RecvMsg_QuitGroupNotify(const char* pData) override;
    void RecvMsg_KickoutGroupMemberNotify(const char* pData) override;
    void RecvMsg_SetGroupManagerNotify(const char* pData) override;
    void RecvMsg_DropGroupNotify(const char* pData) override;
    void RecvMsg_UpdateGroupInfoNotify(const char* pData) override;
    void RecvMsg_UpdateGroupSettingNotify(const char* pData) override;
    void RecvMsg_UpdateGroupNoticeNotify(const char* pData) override;
    void RecvMsg_UpdateGroupCardNotify(const char* pData) override;
    void RecvMsg_RecvGroupMsg(const char* pData) override;
    void RecvMsg_JoinGroupVerifyRequest(const char* pData) override;
    void RecvMsg_JoinGroupAuditNotify(const char* pData) override;

    // ---- Room answers (queued after the sequence check) ------------------
    void OnEnterChannel(const EnterChannelResponse_s& record, int seq, int error,
                        const char* text) override;
    // seq is the number to match and error is the outcome, both delivered beside the record. The
    // record and text belong to the caller and the worker reads them after this call has returned,
    // so a copy that kept a pointer into them would dangle.
    void OnExitChannel(const ExitChannelResponse_s& record, int seq, int error,
                       const char* text) override;
    void OnGetChannelInfo(const GetChannelInfoResponse_s& record, int seq, int error,
                          const char* text) override;
    // cmd_resp is shared by several of the set answers. Only the callback type tells them apart
    // once queued, so a wrong type number would compile and reach the wrong handler.
    void OnSetChannelInfo(const cmd_resp& record, int seq, int error, const char* text) override;
    void OnGetUserInfo(const UserInfo_s& record, int seq, int error, const char* text) override;
    void OnSetUserInfo(const cmd_resp& record, int seq, int error, const char* text) override;
    void OnGetAnchorInfo(const GetAnchorInfoResponse_s& record, int seq, int error,
                         const char* text) override;
    void OnGetChannelManager(const GetChannelManagerResponse_s& record, int seq, int error,
                             const char* text) override;
    void OnSetChannelManageUserInfo(const cmd_resp& record, int seq, int error,
                                    const char* text) override;
    void OnGetChannelNotice(const GetChannelNoticeResponse_s& record, int seq, int error,
                            const char* text) override;
    void OnSetChannelNotice(const cmd_resp& record, int seq, int error, const char* text) override;
    void OnGetUserBlackList(const GetUserBlackListResponse_s& record, int seq, int error,
                            const char* text) override;
    void OnSetUserBlackList(const cmd_resp& record, int seq, int error, const char* text) override;
    void OnGetAmusementTask(const GetAmusementTaskResponse_s& record, int seq, int error,
                            const char* text) override;
    void OnSetAmusementTaskFlower(const SetAmusementTaskFlowerResponse_s& record, int seq,
                                  int error, const char* text) override;
    void OnSetLiveNotifyMe(const cmd_resp& record, int seq, int error, const char* text) override;
    void OnGetChannelBlackList(const GetChannelBlackListResponse_s& record, int seq, int error,
                               const char* text) override;
    void OnSetChannelBlackList(const cmd_resp& record, int seq, int error,
                               const char* text) override;
    void OnGetMicStateInfo(const GetMicStateInfoResponse_s& record, int seq, int error,
                           const char* text) override;
    void OnControlMenuMic(const ControlMenuMicResponse_s& record, int seq, int error,
                          const char* text) override;
    void OnGetMicUserList(const GetMicUserListResponse_s& record, int seq, int error,
                          const char* text) override;
    void OnControlMicQueue(const ControlMicQueueResponse_s& record, int seq, int error,
                           const char* text) override;
    // Part of this answer takes effect at once on the network thread, ahead of answers and
    // notifications still waiting in the queue. Code on the worker must not assume that it sees
    // the earlier state.
    void OnRequestFreeVoice(const RequestFreeVoiceResponse_s& record, int seq, int error,
                            const char* text) override;
    void OnQueryAccountBalance(const QueryAccountBalanceResponse_s& record, int seq, int error,
                               const char* text) override;
    void OnGetGift(const GetGiftResponse_s& record, int seq, int error, const char* text) override;
    void OnSendGift(const SendGiftResponse_s& record, int seq, int error,
                    const char* text) override;
    void OnGetSupportTeams(const GetSupportTeamsResponse_s& record, int seq, int error,
                           const char* text) override;
    void OnGetIntimate(const GetIntimateResponse_s& record, int seq, int error,
                       const char* text) override;
    void OnSetAmusementTaskHeart(const SetAmusementTaskHeartResponse_s& record, int seq,
                                 int error, const char* text) override;
    void OnShoutTrumpet(const ShoutTrumpetResponse_s& record, int seq, int error,
                        const char* text) override;
    void OnGetControlGlobal(const LevelControl_s& record, int seq, int error,
                            const char* text) override;
    void OnGetExpendTopUser(const GetExpendTopUserResponse_s& record, int seq, int error,
                            const char* text) override;
    void OnGetVisitRecord(const GetVisitRecordResponse_s& record, int seq, int error,
                          const char* text) override;
    // Another cmd_resp answer: the record does not say which setting was changed, so the callback
    // type has to.
    void OnSetCollectionUserChannel(const cmd_resp& record, int seq, int error,
                                    const char* text) override;
    void OnGetChannelUnionList(const GetChannelUnionListResponse_s& record, int seq, int error,
                               const char* text) override;
    void OnGetOnlineUserInfo(const GetOnlineUserInfoResponse_s& record, int seq, int error,
                             const char* text) override;
    void OnGetVipUsers(const GetVipUsersResponse_s& record, int seq, int error,
                       const char* text) override;
    void OnGetCarConfig(const GetCarConfigResponse_s& record, int seq, int error,
                        const char* text) override;
    void OnKickChannelUser(const KickChannelUserResponse_s& record, int seq, int error,
                           const char* text) override;
    void OnSetBroadcast(const SetBroadcastResponse_s& record, int seq, int error,
                        const char* text) override;
    void OnGetChannelLimitUserList(const GetChannelLimitUserListResponse_s& record, int seq,
                                   int error, const char* text) override;
    void OnSetChannelLimitUser(const SetChannelLimitUserResponse_s& record, int seq, int error,
                               const char* text) override;
    void OnGetChannelWriteLimit(const GetChannelWriteLimitResponse_s& record, int seq, int error,
                                const char* text) override;
    void OnSetChannelWriteLimit(const SetChannelWriteLimitResponse_s& record, int seq, int error,
                                const char* text) override;
    // The system broadcast arrives with the answers but is a push.
    void OnNotifySysBroadcastMsg(const SendSysBroadcastMsgRequest_s& record, int value,
                                 const char* text) override;

    // ---- Room notifications (queued, never matched) ----------------------
    void OnNotifyUserOnline(const UserOnlineNotify_s& record, int value,
                            const char* text) override;
    // Notifications have no sequence parameter: value stands where an answer has its error. They
    // are not replies, so a missing or outdated stored number must not cause one to be dropped.
    void OnNotifyOnlineUserCount(const OnlineUserCountNotify_s& record, int value,
                                 const char* text) override;
    void OnNotifySupportingTeam(const SupportingTeamNotify_s& record, int value,
                                const char* text) override;
    void OnNotifySendFlower(const SendFlowerNotify_s& record, int value,
                            const char* text) override;
    void OnNotifyClickHeart(const ClickHeartNotify_s& record, int value,
                            const char* text) override;
    void OnNotifySetChannelInfo(const SetChannelInfoNotify_s& record, int value,
                                const char* text) override;
    void OnNotifyControlMic(const ControlMicNotify_s& record, int value,
                            const char* text) override;
    void OnNotifyMicControlMenu(const MicControlMenuNotify_s& record, int value,
                                const char* text) override;
    void OnNotifySendGift(const SendGiftNotify_s& record, int value, const char* text) override;
    void OnNotifyExitChannel(const ExitChannelNotify_s& record, int value,
                             const char* text) override;
    void OnNotifySubscribeLiveCount(const SubscribeLiveCountNotify_s& record, int value,
                                    const char* text) override;
    void OnNotifySetChannelBaseInfo(const SetChannelBaseInfoNotify_s& record, int value,
                                    const char* text) override;
    void OnNotifySetChannelManager(const SetChannelManagerNotify_s& record, int value,
                                   const char* text) override;
    void OnNotifySetChannelBroadcast(const SetChannelBroadcastNotify_s& record, int value,
                                     const char* text) override;
    void OnNotifySetChannelBlackUser(const SetChannelBlackUserNotify_s& record, int value,
                                     const char* text) override;
    // Uses the same record type as OnNotifyUserOnline. The two need different callback types, or a
    // change of user data would be taken for a user coming online.
    void OnNotifySetUserInfo(const UserOnlineNotify_s& record, int value,
                             const char* text) override;
    void OnNotifySetAnchorInfo(const SetAnchorInfoNotify_s& record, int value,
                               const char* text) override;
    void OnNotifyExpendTopUserChange(const ExpendTopUserChangeNotify_s& record, int value,
                                     const char* text) override;
    void OnNotifyKickChannelUser(const KickChannelUserNotify_s& record, int value,
                                 const char* text) override;
    void OnNotifyChangeSupportingTeam(const ChangeSupportingTeamNotify_s& record, int value,
                                      const char* text) override;
    void OnNotifyBroadcastMsg(const BroadcastMsgNotify_s& record, int value,
                              const char* text) override;
    // The push about a broadcast setting; OnSetBroadcast is the answer to this client's own
    // request and is matched first.
    void OnNotifySetBroadcast(const SetBroadcastNotify_s& record, int value,
                              const char* text) override;
    void OnNotifySetGift(const SetGiftNotify_s& record, int value, const char* text) override;
    void OnNotifySetControlGlobal(const SetControlGlobalNotify_s& record, int value,
                                  const char* text) override;
    void OnNotifyUpdateCarConfig(const UpdateCarConfigNotify_s& record, int value,
                                 const char* text) override;
    void OnNotifyChannelManageUserInfo(const ChannelManageUserInfoNotify_s& record, int value,
                                       const char* text) override;
    void OnNotifyShoutTrumpet(const ShoutTrumpetNotify_s& record, int value,
                              const char* text) override;
    void OnNotifyAnchorMicStarted(const AnchorMicStartedNotify_s& record, int value,
                                  const char* text) override;
    void OnNotifySetNoble(const SetNobleNotify_s& record, int value, const char* text) override;
    // A value other than 0 drops the notice. Otherwise the record goes straight to the host's
    // signal on the network thread, so it can overtake room notifications queued before it.
    void OnNotifyLiveStarted(const LiveStartedNotify_s& record, int value,
                             const char* text) override;
    void OnNotifySetChannelLimitUser(const SetChannelLimitUserNotify_s& record, int value,
                                     const char* text) override;
    void OnNotifyChannelWriteLimit(const ChannelWriteLimitNotify_s& record, int value,
                                   const char* text) override;
    // Ignored when value is not 0 or the JSON is empty or null; json_length bounds the text. The
    // update counts as mandatory unless the field reads "false": {"res":{"result":"ok"}} gives a
    // good result, mandatory set and install clear. The result is stored under the reply data lock
    // and announced after the lock is released, so a slot that runs at once can take that lock.
    // Without an update manager nothing is stored or announced.
    void OnNotifySetUpdateConfig(const SetUpdateConfigNotify_s& record, int value,
                                 const char* text) override;

private:
    // Whether an answer of callback type Type carries the sequence number
    // stored for its request kind (always true for types without a key).
    template <int Type>
    static bool matchesStoredSequence(int seq);
    // The check comes before the copy. With one number stored per kind, a newer request replaces
    // the older: after requests 41 and 42 of one kind, answer 41 is dropped and 42 is queued. The
    // templates have no bodies here, so a source file that calls them needs their definitions in
    // sight.
    template <int Type, typename Record>
    static void queueAnswer(const Record& record, int seq, int error, const char* text);
    // Takes no sequence number, so an answer queued through it by mistake would skip the match and
    // an outdated one would get through.
    template <int Type, typename Record>
    static void queueNotification(const Record& record, int value, const char* text);
    // Runs on the network thread and takes no sequence number; an answer that must be matched has
    // to pass matchesStoredSequence before this call. Long work here holds up the library's
    // thread.
    template <int Type, typename Record>
    static void handleNow(const Record& record, int error, const char* text);

    // Taken with exchange(false), which reads and clears in one step, so one setting excuses one
    // disconnection even when two events come on different threads.
    std::atomic<bool> m_bLoginPwdWrong{false};
    // Left untouched when the password flag has already excused the disconnection; it then waits
    // for the next one or for a new connection.
    std::atomic<bool> m_bSwitchAccount{false};
    // Starts true so that only a loss seen by OnServerDisconnected can lead to a new login.
    std::atomic<bool> m_bConnected{true};
};
