/*
 * Declares the receiving half of the library's request and answer pair: an abstract class of 182
 * virtual operations, of which a receiver must supply one. Answers carry the sequence number that
 * the matching IKoraCommon request returned, so a receiver pairs the two by that number; pushes
 * carry none. Instant-messaging operations hand over raw blocks, while room operations hand over
 * typed records by reference. As calls can overlap on different threads, a receiver has to guard
 * any state that its overrides share. Whatever must outlive a call has to be copied before the
 * override returns.
 */
#pragma once

// The callback interface through which the network library reports
// everything: transport errors, connection events, answers to requests,
// server pushes and generic receive and error reports. The user derives from
// it, implements OnSocketError and overrides whatever else it needs; every
// other operation has an empty default body. Calls arrive on the library's
// own threads, possibly on two at once, and never while a library lock is
// held. Records and texts passed in are valid only during the call.
//
// The order of the virtual operations below is the binary contract between
// the library and its users, which are built separately: never reorder,
// insert or remove an operation.

#include "KoraCommonExport.h"
#include "KoraRecordsFwd.h"

// A receiver cannot be instantiated until it implements OnSocketError, the sole pure operation.
// For the rest a wrong spelling or parameter list in the derived class does not fail to build: it
// declares an unrelated function and the empty default goes on running. Mark each override with
// the override keyword so that the compiler reports the mismatch. The export macro covers the
// default bodies, which are only declared here and must be linked from the library.
class KORACOMMON_EXPORT IKoraCallBackNotify
{
public:
    // Connection events (slots 0 to 4).
    virtual void OnSocketError(int code, const char* text, int length) = 0;
    // Carries no sequence number, so a log line cannot be tied to a request. Without an override
    // the text is dropped, because the default body is empty.
    virtual void OnLog(int level, const char* text);
    // Takes no arguments, so a receiver serving more than one purpose must keep its own connection
    // state. OnServerRecovered is a separate operation, and overriding this one alone does not
    // cover it.
    virtual void OnServerConnected();
    // Reported apart from OnServerConnected with the same empty signature. Work that has to happen
    // after both events needs both overrides, for instance two short ones calling one shared
    // method.
    virtual void OnServerRecovered();
    // Unlike OnSocketError, this passes no length, so the extent of the text has to come from the
    // text itself. Copy it before handing it to another thread, as the pointer is good only until
    // the return.
    virtual void OnServerDisconnected(const char* text);

    // Instant-messaging answers (record block, sequence number) and pushes
    // (record block only); the block layouts belong to the decoders.
    virtual void RecvMsg_LoginResponse(const char* pData, int seq);
    // The value arrives as a plain int instead of a block, so there is nothing to decode and
    // nothing that expires when the call returns. There is no sequence number either, so it cannot
    // be matched to a request.
    virtual void RecvMsg_KeepLiveResponse(int value);
    virtual void RecvMsg_LogoutResponse(const char* pData, int seq);
    // A push: it can arrive without any request outstanding, so an override must not look for a
    // waiting caller.
    virtual void RecvMsg_KickUserOffline(const char* pData);
    // As with the other instant-messaging answers, the signature has no error argument, unlike the
    // room answers further down. An override learns from seq which request is answered and has to
    // take everything else from the block.
    virtual void RecvMsg_GetFriendIdListResponse(const char* pData, int seq);
    virtual void RecvMsg_GetFriendBaseInfoListResponse(const char* pData, int seq);
    virtual void RecvMsg_GetGroupListResponse(const char* pData, int seq);
    virtual void RecvMsg_AddFriendResponse(const char* pData, int seq);
    // Named a request, yet it has the push form with no sequence number: it comes in from the
    // server. The next operation is the one that answers this user's own FriendVerification call.
    virtual void RecvMsg_FriendVerificationRequest(const char* pData);
    // Answers FriendVerification, with seq equal to what that call returned. Mixing it up with the
    // push above would compile only if the parameter lists were changed too, since this one takes
    // two arguments.
    virtual void RecvMsg_FriendVerificationRequestResponse(const char* pData, int seq);
    virtual void RecvMsg_AddFriendConfirmResponse(const char* pData, int seq);
    virtual void RecvMsg_AddFriendNotify(const char* pData);
    // The spelling DeleteFrient is shared with the request operation and its record type. An
    // override under the corrected spelling would be a new function, and the empty default would
    // still receive the answer.
    virtual void RecvMsg_DeleteFrientResponse(const char* pData, int seq);
    // The push beside the answer above: the answer goes with a sequence number of this user's own
    // request, while this one stands alone and may come at any time.
    virtual void RecvMsg_DeleteFrientNotify(const char* pData);
    virtual void RecvMsg_ChangeBranchResponse(const char* pData, int seq);
    virtual void RecvMsg_GetUserInfoResponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateFriendRemarkResponse(const char* pData, int seq);
    virtual void RecvMsg_SetFriendSettingResponse(const char* pData, int seq);
    virtual void RecvMsg_GetFriendSettingResponse(const char* pData, int seq);
    virtual void RecvMsg_GetUserOnlineStateResponse(const char* pData, int seq);
    virtual void RecvMsg_AddBranchResponse(const char* pData, int seq);
    virtual void RecvMsg_DeleteBranchResponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateBranchNameResponse(const char* pData, int seq);
    virtual void RecvMsg_GetBranchListResponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateOnlineStateResponse(const char* pData, int seq);
    virtual void RecvMsg_FriendStateNotify(const char* pData);
    virtual void RecvMsg_FriendStateList(const char* pData);
    // Like the keep-live answer, this passes an int by value in place of a block, so it must not
    // be routed through a handler that expects a pointer to decode.
    virtual void RecvMsg_OnlineStatusNotify(int value);
    virtual void RecvMsg_JoinGroupResponse(const char* pData, int seq);
    virtual void RecvMsg_JoinGroupNotify(const char* pData);
    virtual void RecvMsg_QuitGroupResponse(const char* pData, int seq);
    virtual void RecvMsg_QuitGroupNotify(const char* pData);
    virtual void RecvMsg_GetGroupMemberIDListResponse(const char* pData, int seq);
    virtual void RecvMsg_KickoutGroupMemberResponse(const char* pData, int seq);
    virtual void RecvMsg_KickoutGroupMemberNotify(const char* pData);
    virtual void RecvMsg_SetGroupManagerResponse(const char* pData, int seq);
    virtual void RecvMsg_SetGroupManagerNotify(const char* pData);
    // From here on many answers end in Reqsponse, though not all: RecvMsg_SetGroupMsgModeResponse
    // and RecvMsg_GetGroupUserBaseInfoResponse use the usual ending. Copy the exact name when
    // overriding, because guessing the ending leaves the default body in place.
    virtual void RecvMsg_CreateGroupReqsponse(const char* pData, int seq);
    virtual void RecvMsg_DropGroupReqsponse(const char* pData, int seq);
    virtual void RecvMsg_DropGroupNotify(const char* pData);
    virtual void RecvMsg_UpdateGroupUserRemarkReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateGroupUserRemarkNotify(const char* pData);
    virtual void RecvMsg_UpdateGroupInfoReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateGroupInfoNotify(const char* pData);
    virtual void RecvMsg_UpdateGroupSettingReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateGroupSettingNotify(const char* pData);
    virtual void RecvMsg_GetGroupInfoReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateGroupNoticeReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateGroupNoticeNotify(const char* pData);
    virtual void RecvMsg_GetGroupCardReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateGroupCardReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateGroupCardNotify(const char* pData);
    virtual void RecvMsg_SetGroupMsgModeResponse(const char* pData, int seq);
    virtual void RecvMsg_SetGroupTalkModeResponse(const char* pData, int seq);
    virtual void RecvMsg_GetGroupOptionReqsponse(const char* pData, int seq);
    // Its slot does not follow the order of the requests: GetGroupUserBaseInfo comes straight
    // after GetGroupMemberIDList in IKoraCommon, while here many operations lie between the two
    // answers. Match by name and sequence number, not by position.
    virtual void RecvMsg_GetGroupUserBaseInfoResponse(const char* pData, int seq);
    virtual void RecvMsg_GroupUserStateNotify(const char* pData);
    virtual void RecvMsg_GetGroupManagerListReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateUserInfoReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateUserMoodReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateUserNicknameReqsponse(const char* pData, int seq);
    virtual void RecvMsg_UpdateUserAvatarReqsponse(const char* pData, int seq);
    // Despite Recv in the name this is the answer to a message being sent, as its sequence number
    // shows. Incoming messages arrive through RecvMsg_RecvMessage, which takes the block alone.
    virtual void RecvMsg_RecvSendMessageResponse(const char* pData, int seq);
    virtual void RecvMsg_RecvSendGroupMsgResponse(const char* pData, int seq);
    // Incoming traffic with no sequence number. The block expires on return, so an override that
    // queues messages for another thread has to copy the contents, not the pointer.
    virtual void RecvMsg_RecvMessage(const char* pData);
    virtual void RecvMsg_RecvGroupMsg(const char* pData);
    virtual void RecvMsg_RegisterInterestGroupIdResponse(const char* pData, int seq);
    virtual void RecvMsg_UnRegisterInterestGroupIdResponse(const char* pData, int seq);
    // The one operation in this group without the RecvMsg_ prefix and without arguments. It is not
    // the answer to RegisterInterestGroupId, which has its own operation with a sequence number.
    // It still occupies slot 73, so it cannot be moved to tidier company.
    virtual void RegisterInterestNotify();
    virtual void RecvMsg_GetHistoryMessageCountResponse(const char* pData, int seq);
    // GetHistoryMessage and GetHistoryNotifyMessage take the same record type, and no callback
    // here bears the second name. A receiver that uses both requests should remember which
    // sequence number belonged to which call.
    virtual void RecvMsg_GetHistoryMessageResponse(const char* pData, int seq);
    virtual void RecvMsg_GetHistoryGroupMessageResponse(const char* pData, int seq);
    virtual void RecvMsg_LoginMtsResponse(const char* pData, int seq);
    // Again a push despite the word Request: someone's wish to join is delivered here without a
    // sequence number. The answer to this user's own JoinGroupVerify is the operation after it.
    virtual void RecvMsg_JoinGroupVerifyRequest(const char* pData);
    virtual void RecvMsg_JoinGroupVerifyResponse(const char* pData, int seq);
    virtual void RecvMsg_JoinGroupConfirmReqsponse(const char* pData, int seq);
    // Last of the block-based operations, at slot 81. The room operations that follow start at
    // slot 82 and switch from raw blocks to typed records.
    virtual void RecvMsg_JoinGroupAuditNotify(const char* pData);

    // Room answers: record, sequence number, error flag (0 when the status
    // was 200, else -1) and the text "error code <status>".
    virtual void OnEnterChannel(const EnterChannelResponse_s& record, int seq, int error,
                                const char* text);
    // The text is filled on success as well, so test the error flag and not the text. Status 200
    // gives error 0 with "error code 200"; status 404 gives error -1 with "error code 404". Eight
    // room answers share the cmd_resp record, so only the operation called tells which kind of
    // request was answered.
    virtual void OnSetChannelInfo(const cmd_resp& record, int seq, int error, const char* text);
    // Returns just a cmd_resp, although the request sent a whole UserInfo_s. A receiver that wants
    // to show the new values must keep what it sent, or ask again and wait for OnGetUserInfo.
    virtual void OnSetUserInfo(const cmd_resp& record, int seq, int error, const char* text);
    virtual void OnSetChannelBlackList(const cmd_resp& record, int seq, int error,
                                       const char* text);
    virtual void OnSetAmusementTaskFlower(const SetAmusementTaskFlowerResponse_s& record, int seq,
                                          int error, const char* text);
    virtual void OnGetChannelManager(const GetChannelManagerResponse_s& record, int seq, int error,
                                     const char* text);
    virtual void OnSetChannelNotice(const cmd_resp& record, int seq, int error, const char* text);
    virtual void OnGetUserBlackList(const GetUserBlackListResponse_s& record, int seq, int error,
                                    const char* text);
    // The channel system broadcast: record, then always 0 and null.
    virtual void OnNotifySysBroadcastMsg(const SendSysBroadcastMsgRequest_s& record, int value,
                                         const char* text);
    // The broadcast just above has no matching request and shifts the pairing of room slots.
    // Before it an answer lies 25 slots after its request, as with EnterChannel at 57 and 82; from
    // here on it is 26, as with SetLiveNotifyMe at 65 and 91. Code that computes one slot from the
    // other would go wrong at this point.
    virtual void OnSetLiveNotifyMe(const cmd_resp& record, int seq, int error, const char* text);
    virtual void OnExitChannel(const ExitChannelResponse_s& record, int seq, int error,
                               const char* text);
    virtual void OnGetChannelInfo(const GetChannelInfoResponse_s& record, int seq, int error,
                                  const char* text);
    virtual void OnGetChannelBlackList(const GetChannelBlackListResponse_s& record, int seq,
                                       int error, const char* text);
    virtual void OnGetAmusementTask(const GetAmusementTaskResponse_s& record, int seq, int error,
                                    const char* text);
    virtual void OnGetChannelNotice(const GetChannelNoticeResponse_s& record, int seq, int error,
                                    const char* text);
    virtual void OnGetMicStateInfo(const GetMicStateInfoResponse_s& record, int seq, int error,
                                   const char* text);
    virtual void OnGetGift(const GetGiftResponse_s& record, int seq, int error, const char* text);
    virtual void OnGetSupportTeams(const GetSupportTeamsResponse_s& record, int seq, int error,
                                   const char* text);
    virtual void OnGetIntimate(const GetIntimateResponse_s& record, int seq, int error,
                               const char* text);
    virtual void OnGetAnchorInfo(const GetAnchorInfoResponse_s& record, int seq, int error,
                                 const char* text);
    // Pairs with the request GetShowUserInfo, not with GetUserInfo, whose answer is the
    // block-based RecvMsg_GetUserInfoResponse. The record type is the one SetUserInfo accepts, so
    // a received record can be copied, changed and sent back.
    virtual void OnGetUserInfo(const UserInfo_s& record, int seq, int error, const char* text);
    virtual void OnSetChannelManageUserInfo(const cmd_resp& record, int seq, int error,
                                            const char* text);
    // The record is a LevelControl_s and not a type named after the operation, unlike most room
    // answers that return data. The four level control answers near the end of this group have
    // record types of their own.
    virtual void OnGetControlGlobal(const LevelControl_s& record, int seq, int error,
                                    const char* text);
    virtual void OnGetExpendTopUser(const GetExpendTopUserResponse_s& record, int seq, int error,
                                    const char* text);
    virtual void OnGetVisitRecord(const GetVisitRecordResponse_s& record, int seq, int error,
                                  const char* text);
    virtual void OnSetCollectionUserChannel(const cmd_resp& record, int seq, int error,
                                            const char* text);
    virtual void OnSetAmusementTaskHeart(const SetAmusementTaskHeartResponse_s& record, int seq,
                                         int error, const char* text);
    virtual void OnGetChannelUnionList(const GetChannelUnionListResponse_s& record, int seq,
                                       int error, const char* text);
    virtual void OnSetUserBlackList(const cmd_resp& record, int seq, int error, const char* text);
    virtual void OnGetCollectionUserChannel(const GetCollectionUserChannelResponse_s& record,
                                            int seq, int error, const char* text);
    virtual void OnGetOnlineUserInfo(const GetOnlineUserInfoResponse_s& record, int seq, int error,
                                     const char* text);
    virtual void OnSendGift(const SendGiftResponse_s& record, int seq, int error, const char* text);
    // Easy to confuse with OnControlMicQueue: the two answer different requests and take different
    // records. The notifications are named differently again, OnNotifyMicControlMenu and
    // OnNotifyControlMic.
    virtual void OnControlMenuMic(const ControlMenuMicResponse_s& record, int seq, int error,
                                  const char* text);
    virtual void OnGetMicUserList(const GetMicUserListResponse_s& record, int seq, int error,
                                  const char* text);
    virtual void OnControlMicQueue(const ControlMicQueueResponse_s& record, int seq, int error,
                                   const char* text);
    virtual void OnQueryAccountBalance(const QueryAccountBalanceResponse_s& record, int seq,
                                       int error, const char* text);
    virtual void OnGetVipUsers(const GetVipUsersResponse_s& record, int seq, int error,
                               const char* text);
    virtual void OnGetCarConfig(const GetCarConfigResponse_s& record, int seq, int error,
                                const char* text);
    virtual void OnKickChannelUser(const KickChannelUserResponse_s& record, int seq, int error,
                                   const char* text);
    virtual void OnSetBroadcast(const SetBroadcastResponse_s& record, int seq, int error,
                                const char* text);
    virtual void OnGetFreeVoiceUserList(const GetFreeVoiceUserListResponse_s& record, int seq,
                                        int error, const char* text);
    virtual void OnRequestFreeVoice(const RequestFreeVoiceResponse_s& record, int seq, int error,
                                    const char* text);
    virtual void OnShoutTrumpet(const ShoutTrumpetResponse_s& record, int seq, int error,
                                const char* text);
    // An answer, although its name begins like a notification: it has a sequence number and a live
    // error flag, and it replies to the NotifyLiveStart request. The server's push is
    // OnNotifyLiveStarted, one suffix longer, whose second argument is always 0. Overriding the
    // wrong one compiles without complaint.
    virtual void OnNotifyLiveStart(const NotifyLiveStartResponse_s& record, int seq, int error,
                                   const char* text);
    virtual void OnGetChannelLimitUserList(const GetChannelLimitUserListResponse_s& record, int seq,
                                           int error, const char* text);
    virtual void OnSetChannelLimitUser(const SetChannelLimitUserResponse_s& record, int seq,
                                       int error, const char* text);
    virtual void OnGetChannelWriteLimit(const GetChannelWriteLimitResponse_s& record, int seq,
                                        int error, const char* text);
    virtual void OnSetChannelWriteLimit(const SetChannelWriteLimitResponse_s& record, int seq,
                                        int error, const char* text);
    virtual void OnGetGlobalGiftConf(const GetGlobalGiftConfResponse_s& record, int seq, int error,
                                     const char* text);
    virtual void OnGetGlobalGiftInfo(const GetGlobalGiftInfoResponse_s& record, int seq, int error,
                                     const char* text);
    virtual void OnGetLevelControlVest(const GetLevelControlVestResponse_s& record, int seq,
                                       int error, const char* text);
    virtual void OnGetLevelControlVip(const GetLevelControlVipResponse_s& record, int seq,
                                      int error, const char* text);
    virtual void OnGetLevelControlNoble(const GetLevelControlNobleResponse_s& record, int seq,
                                        int error, const char* text);
    // Closes the room answers at slot 135. Slots 82 to 135 hold 53 answers, one for each room
    // request, plus the one broadcast in their midst.
    virtual void OnGetLevelControlAnchor(const GetLevelControlAnchorResponse_s& record, int seq,
                                         int error, const char* text);

    // Generic receive and error reports.
    virtual void OnCmdResponseRecv(unsigned short commandId, unsigned short status,
                                   const char* text);
    // Has the same parameters as OnCmdResponseRecv, so swapping the two overrides would go
    // unnoticed by the compiler. The status is the plain number here, not the 0 or -1 flag of the
    // room answers. With only a command id and no sequence number, it cannot single out one of
    // several outstanding requests of the same kind.
    virtual void OnCmdResponseError(unsigned short commandId, unsigned short status,
                                    const char* text);

    // Room notifications: record, then always 0 and null.
    virtual void OnNotifyUserOnline(const UserOnlineNotify_s& record, int value, const char* text);
    // As in the other room notifications, value is not a status and not a count; the information
    // is in the record. Because text is null, it must not be passed to anything that needs a
    // string, such as the std::string constructor.
    virtual void OnNotifyOnlineUserCount(const OnlineUserCountNotify_s& record, int value,
                                         const char* text);
    virtual void OnNotifySupportingTeam(const SupportingTeamNotify_s& record, int value,
                                        const char* text);
    virtual void OnNotifySendFlower(const SendFlowerNotify_s& record, int value, const char* text);
    virtual void OnNotifyClickHeart(const ClickHeartNotify_s& record, int value, const char* text);
    // The push counterpart of OnSetChannelInfo. That one concludes this user's request and carries
    // its sequence number; this one has its own record type and says nothing about any request.
    virtual void OnNotifySetChannelInfo(const SetChannelInfoNotify_s& record, int value,
                                        const char* text);
    virtual void OnNotifyControlMic(const ControlMicNotify_s& record, int value, const char* text);
    virtual void OnNotifyMicControlMenu(const MicControlMenuNotify_s& record, int value,
                                        const char* text);
    virtual void OnNotifySendGift(const SendGiftNotify_s& record, int value, const char* text);
    virtual void OnNotifyExitChannel(const ExitChannelNotify_s& record, int value,
                                     const char* text);
    virtual void OnNotifySubscribeLiveCount(const SubscribeLiveCountNotify_s& record, int value,
                                            const char* text);
    virtual void OnNotifySetChannelBaseInfo(const SetChannelBaseInfoNotify_s& record, int value,
                                            const char* text);
    virtual void OnNotifySetChannelManager(const SetChannelManagerNotify_s& record, int value,
                                           const char* text);
    // One of three similar notifications with different records: this one, OnNotifyBroadcastMsg
    // and OnNotifySetBroadcast. Check the record type in the parameter list before adding an
    // override.
    virtual void OnNotifySetChannelBroadcast(const SetChannelBroadcastNotify_s& record, int value,
                                             const char* text);
    virtual void OnNotifySetChannelBlackUser(const SetChannelBlackUserNotify_s& record, int value,
                                             const char* text);
    // Shares the UserOnlineNotify_s record with OnNotifyUserOnline. If both overrides forward to
    // one method, they must also pass which event occurred, since the type does not tell them
    // apart.
    virtual void OnNotifySetUserInfo(const UserOnlineNotify_s& record, int value, const char* text);
    virtual void OnNotifySetAnchorInfo(const SetAnchorInfoNotify_s& record, int value,
                                       const char* text);
    virtual void OnNotifyExpendTopUserChange(const ExpendTopUserChangeNotify_s& record, int value,
                                             const char* text);
    virtual void OnNotifyKickChannelUser(const KickChannelUserNotify_s& record, int value,
                                         const char* text);
    virtual void OnNotifyChangeSupportingTeam(const ChangeSupportingTeamNotify_s& record, int value,
                                              const char* text);
    virtual void OnNotifyBroadcastMsg(const BroadcastMsgNotify_s& record, int value,
                                      const char* text);
    virtual void OnNotifySetBroadcast(const SetBroadcastNotify_s& record, int value,
                                      const char* text);
    virtual void OnNotifySetGift(const SetGiftNotify_s& record, int value, const char* text);
    virtual void OnNotifySetControlGlobal(const SetControlGlobalNotify_s& record, int value,
                                          const char* text);
    virtual void OnNotifyUpdateCarConfig(const UpdateCarConfigNotify_s& record, int value,
                                         const char* text);
    virtual void OnNotifyChannelManageUserInfo(const ChannelManageUserInfoNotify_s& record,
                                               int value, const char* text);
    virtual void OnNotifyVoiceUserChanged(const VoiceUserChangedNotify_s& record, int value,
                                          const char* text);
    virtual void OnNotifyShoutTrumpet(const ShoutTrumpetNotify_s& record, int value,
                                      const char* text);
    virtual void OnNotifyFrozenChannel(const FrozenChannelNotify_s& record, int value,
                                       const char* text);
    virtual void OnNotifyAnchorMicStarted(const AnchorMicStartedNotify_s& record, int value,
                                          const char* text);
    virtual void OnNotifySetNoble(const SetNobleNotify_s& record, int value, const char* text);
    virtual void OnNotifyRenewNoble(const RenewNobleNotify_s& record, int value, const char* text);
    // The push form, to be kept apart from OnNotifyLiveStart, which answers a request made by this
    // user.
    virtual void OnNotifyLiveStarted(const LiveStartedNotify_s& record, int value,
                                     const char* text);
    virtual void OnNotifySetChannelLimitUser(const SetChannelLimitUserNotify_s& record, int value,
                                             const char* text);
    virtual void OnNotifyChannelWriteLimit(const ChannelWriteLimitNotify_s& record, int value,
                                           const char* text);
    virtual void OnNotifyUserUpdateLumoid(const UserUpdateLumoidNotify_s& record, int value,
                                          const char* text);
    virtual void OnNotifyUserSignVip(const UserSignVipNotify_s& record, int value,
                                     const char* text);
    virtual void OnNotifyUserUpdateBaseInfo(const UserUpdateBaseInfoNotify_s& record, int value,
                                            const char* text);
    virtual void OnNotifyUserUpdateCar(const UserUpdateCarNotify_s& record, int value,
                                       const char* text);
    virtual void OnNotifyForbidChannelMic(const ForbidChannelMicNotify_s& record, int value,
                                          const char* text);
    virtual void OnNotifyForbidAnchorMic(const ForbidAnchorMicNotify_s& record, int value,
                                         const char* text);
    // Last of the 42 room notifications, at slot 179. The two operations after it break the
    // pattern of record, 0 and null.
    virtual void OnNotifySetUpdateConfig(const SetUpdateConfigNotify_s& record, int value,
                                         const char* text);

    // Undeliverable and received group notifications.
    virtual void OnNotifyMessageError(unsigned long long groupId, unsigned long long senderId,
                                      unsigned int messageType, const char* text);
    // Here the text is the payload, and no record comes with it. The command id is the only other
    // information, so an override has to branch on it. This is slot 181, the end of the table.
    virtual void OnNotifyMessageRecv(unsigned short commandId, const char* text);

protected:
    // The receiver's owner destroys it through its own type; the destructor
    // is protected and non-virtual so that the table holds exactly the
    // operations above.
    ~IKoraCallBackNotify() = default;
};
