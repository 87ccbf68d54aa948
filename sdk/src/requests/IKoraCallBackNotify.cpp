// Empty default bodies of the callback interface: a receiver overrides only
// what it needs.

#include "IKoraCallBackNotify.h"

// Parameters stay unnamed throughout, as no body reads them. A call that the receiver has not
// overridden returns at once and its data is dropped without a trace, log text included.
void IKoraCallBackNotify::OnLog(int, const char*) {}
// Connected and recovered are separate callbacks without arguments. A receiver that overrides only
// this one is not told of a recovery through it; the disconnect callback is the one of the three
// that brings a text.
void IKoraCallBackNotify::OnServerConnected() {}
void IKoraCallBackNotify::OnServerRecovered() {}
void IKoraCallBackNotify::OnServerDisconnected(const char*) {}
// Sets the pattern for the RecvMsg_ answers: a text first, then an int. Nothing here extends the
// life of the text, so an override that needs it after returning should take its own copy.
void IKoraCallBackNotify::RecvMsg_LoginResponse(const char*, int) {}
// The exception among the RecvMsg_ answers: it brings the int alone, so an override written with a
// text parameter would not match it.
void IKoraCallBackNotify::RecvMsg_KeepLiveResponse(int) {}
void IKoraCallBackNotify::RecvMsg_LogoutResponse(const char*, int) {}
// Callbacks for events, as opposed to answers, mostly carry the text without an int. A handler
// shared with the login and logout answers therefore has no int to pass on here.
void IKoraCallBackNotify::RecvMsg_KickUserOffline(const char*) {}
void IKoraCallBackNotify::RecvMsg_GetFriendIdListResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetFriendBaseInfoListResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetGroupListResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_AddFriendResponse(const char*, int) {}
// This name and the next differ only by the ending "Response" and the extra int. Overriding one
// leaves the other on its empty body.
void IKoraCallBackNotify::RecvMsg_FriendVerificationRequest(const char*) {}
void IKoraCallBackNotify::RecvMsg_FriendVerificationRequestResponse(const char*, int) {}
// The answer to a confirmation and the notice about an added friend arrive through different
// functions, so a receiver that keeps a friend list may need both.
void IKoraCallBackNotify::RecvMsg_AddFriendConfirmResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_AddFriendNotify(const char*) {}
// An override must repeat the spelling "Frient", here and in the notice below. With "Friend" it
// would declare a new function, and this empty body would go on being called; the override keyword
// turns that slip into a build error.
void IKoraCallBackNotify::RecvMsg_DeleteFrientResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_DeleteFrientNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_ChangeBranchResponse(const char*, int) {}
// Delivers user information as text. OnGetUserInfo further down is a different callback that
// brings a UserInfo_s record, and overriding one does not cover the other.
void IKoraCallBackNotify::RecvMsg_GetUserInfoResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateFriendRemarkResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_SetFriendSettingResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetFriendSettingResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetUserOnlineStateResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_AddBranchResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_DeleteBranchResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateBranchNameResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetBranchListResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateOnlineStateResponse(const char*, int) {}
// The notice and the list below have the same parameters, a text alone, so the compiler cannot
// tell if the two bodies are exchanged in a receiver.
void IKoraCallBackNotify::RecvMsg_FriendStateNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_FriendStateList(const char*) {}
// The one RecvMsg_ callback ending in "Notify" that brings an int instead of a text.
void IKoraCallBackNotify::RecvMsg_OnlineStatusNotify(int) {}
// For joining, quitting, removing a member and setting a manager, the answer has a text and an
// int, while the matching notice has only the text.
void IKoraCallBackNotify::RecvMsg_JoinGroupResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_JoinGroupNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_QuitGroupResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_QuitGroupNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_GetGroupMemberIDListResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_KickoutGroupMemberResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_KickoutGroupMemberNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_SetGroupManagerResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_SetGroupManagerNotify(const char*) {}
// From here many group and user answers end in "Reqsponse", and overrides must be spelled the same
// way. The endings are mixed, so copy each name from its declaration instead of deriving it from a
// neighbour.
void IKoraCallBackNotify::RecvMsg_CreateGroupReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_DropGroupReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_DropGroupNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupUserRemarkReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupUserRemarkNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupInfoReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupInfoNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupSettingReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupSettingNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_GetGroupInfoReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupNoticeReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupNoticeNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_GetGroupCardReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupCardReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateGroupCardNotify(const char*) {}
// This one and the talk mode answer end in "Response" again, although the names just before and
// after them end in "Reqsponse".
void IKoraCallBackNotify::RecvMsg_SetGroupMsgModeResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_SetGroupTalkModeResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetGroupOptionReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetGroupUserBaseInfoResponse(const char*, int) {}
// A notice among the group answers: it has no int, unlike the functions on both sides of it.
void IKoraCallBackNotify::RecvMsg_GroupUserStateNotify(const char*) {}
void IKoraCallBackNotify::RecvMsg_GetGroupManagerListReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateUserInfoReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateUserMoodReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateUserNicknameReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UpdateUserAvatarReqsponse(const char*, int) {}
// Concerns the sending of a message and carries an int. Incoming messages have their own text-only
// callbacks two lines on, so overriding this one alone receives none of them.
void IKoraCallBackNotify::RecvMsg_RecvSendMessageResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_RecvSendGroupMsgResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_RecvMessage(const char*) {}
void IKoraCallBackNotify::RecvMsg_RecvGroupMsg(const char*) {}
// Registering and unregistering have separate answers with equal parameters; an override of one is
// not called for the other.
void IKoraCallBackNotify::RecvMsg_RegisterInterestGroupIdResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_UnRegisterInterestGroupIdResponse(const char*, int) {}
// Has neither the RecvMsg_ prefix nor any argument, so a receiver learns only that the call took
// place and must take everything else from its own state.
void IKoraCallBackNotify::RegisterInterestNotify() {}
// The message count, the messages and the group messages come through three separate callbacks.
// Overriding the count alone yields no message text.
void IKoraCallBackNotify::RecvMsg_GetHistoryMessageCountResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetHistoryMessageResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_GetHistoryGroupMessageResponse(const char*, int) {}
// Separate from RecvMsg_LoginResponse though the parameters are the same; a receiver interested in
// both logins overrides both.
void IKoraCallBackNotify::RecvMsg_LoginMtsResponse(const char*, int) {}
// The join check uses four functions: a request and a notice with text only, and two answers with
// an added int. The confirmation alone is spelled "Reqsponse".
void IKoraCallBackNotify::RecvMsg_JoinGroupVerifyRequest(const char*) {}
void IKoraCallBackNotify::RecvMsg_JoinGroupVerifyResponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_JoinGroupConfirmReqsponse(const char*, int) {}
void IKoraCallBackNotify::RecvMsg_JoinGroupAuditNotify(const char*) {}
// From here the answers bring a typed record by const reference, followed by two ints and a text.
// An override can read the record but not change it through the reference, and has to copy
// whatever it keeps.
void IKoraCallBackNotify::OnEnterChannel(const EnterChannelResponse_s&, int, int, const char*) {}
// Several setters share the record cmd_resp. Its type does not show which operation was answered;
// only the callback that was called does, so a common handler must be told by its caller.
void IKoraCallBackNotify::OnSetChannelInfo(const cmd_resp&, int, int, const char*) {}
void IKoraCallBackNotify::OnSetUserInfo(const cmd_resp&, int, int, const char*) {}
void IKoraCallBackNotify::OnSetChannelBlackList(const cmd_resp&, int, int, const char*) {}
// Not every setter uses cmd_resp: this one has a record of its own, as do the heart, broadcast,
// limit user and write limit setters below.
void IKoraCallBackNotify::OnSetAmusementTaskFlower(const SetAmusementTaskFlowerResponse_s&, int,
                                                   int, const char*)
{}
void IKoraCallBackNotify::OnGetChannelManager(const GetChannelManagerResponse_s&, int, int,
                                              const char*)
{}
void IKoraCallBackNotify::OnSetChannelNotice(const cmd_resp&, int, int, const char*) {}
void IKoraCallBackNotify::OnGetUserBlackList(const GetUserBlackListResponse_s&, int, int,
                                             const char*)
{}
// A notice in the midst of the answers. It has one int instead of two, and its record is a type
// named as a request, so the signature of a neighbouring answer does not fit.
void IKoraCallBackNotify::OnNotifySysBroadcastMsg(const SendSysBroadcastMsgRequest_s&, int,
                                                  const char*)
{}
void IKoraCallBackNotify::OnSetLiveNotifyMe(const cmd_resp&, int, int, const char*) {}
void IKoraCallBackNotify::OnExitChannel(const ExitChannelResponse_s&, int, int, const char*) {}
void IKoraCallBackNotify::OnGetChannelInfo(const GetChannelInfoResponse_s&, int, int, const char*)
{}
void IKoraCallBackNotify::OnGetChannelBlackList(const GetChannelBlackListResponse_s&, int, int,
                                                const char*)
{}
void IKoraCallBackNotify::OnGetAmusementTask(const GetAmusementTaskResponse_s&, int, int,
                                             const char*)
{}
void IKoraCallBackNotify::OnGetChannelNotice(const GetChannelNoticeResponse_s&, int, int,
                                             const char*)
{}
void IKoraCallBackNotify::OnGetMicStateInfo(const GetMicStateInfoResponse_s&, int, int, const char*)
{}
void IKoraCallBackNotify::OnGetGift(const GetGiftResponse_s&, int, int, const char*) {}
void IKoraCallBackNotify::OnGetSupportTeams(const GetSupportTeamsResponse_s&, int, int, const char*)
{}
void IKoraCallBackNotify::OnGetIntimate(const GetIntimateResponse_s&, int, int, const char*) {}
void IKoraCallBackNotify::OnGetAnchorInfo(const GetAnchorInfoResponse_s&, int, int, const char*) {}
// The record is UserInfo_s itself, not a type ending in "Response_s"; the parameter type cannot be
// derived from the callback's name.
void IKoraCallBackNotify::OnGetUserInfo(const UserInfo_s&, int, int, const char*) {}
void IKoraCallBackNotify::OnSetChannelManageUserInfo(const cmd_resp&, int, int, const char*) {}
// Takes LevelControl_s, whereas the vest, VIP, noble and anchor variants further down each have a
// response type of their own.
void IKoraCallBackNotify::OnGetControlGlobal(const LevelControl_s&, int, int, const char*) {}
void IKoraCallBackNotify::OnGetExpendTopUser(const GetExpendTopUserResponse_s&, int, int,
                                             const char*)
{}
void IKoraCallBackNotify::OnGetVisitRecord(const GetVisitRecordResponse_s&, int, int, const char*)
{}
void IKoraCallBackNotify::OnSetCollectionUserChannel(const cmd_resp&, int, int, const char*) {}
void IKoraCallBackNotify::OnSetAmusementTaskHeart(const SetAmusementTaskHeartResponse_s&, int, int,
                                                  const char*)
{}
void IKoraCallBackNotify::OnGetChannelUnionList(const GetChannelUnionListResponse_s&, int, int,
                                                const char*)
{}
// Differs from OnSetChannelBlackList above only in its name, since both take cmd_resp with the
// same further parameters. Exchanged bodies would compile without complaint.
void IKoraCallBackNotify::OnSetUserBlackList(const cmd_resp&, int, int, const char*) {}
void IKoraCallBackNotify::OnGetCollectionUserChannel(const GetCollectionUserChannelResponse_s&, int,
                                                     int, const char*)
{}
void IKoraCallBackNotify::OnGetOnlineUserInfo(const GetOnlineUserInfoResponse_s&, int, int,
                                              const char*)
{}
void IKoraCallBackNotify::OnSendGift(const SendGiftResponse_s&, int, int, const char*) {}
// The menu and the microphone queue report through different callbacks with different records, so
// handling one does not cover the other.
void IKoraCallBackNotify::OnControlMenuMic(const ControlMenuMicResponse_s&, int, int, const char*)
{}
void IKoraCallBackNotify::OnGetMicUserList(const GetMicUserListResponse_s&, int, int, const char*)
{}
void IKoraCallBackNotify::OnControlMicQueue(const ControlMicQueueResponse_s&, int, int, const char*)
{}
void IKoraCallBackNotify::OnQueryAccountBalance(const QueryAccountBalanceResponse_s&, int, int,
                                                const char*)
{}
void IKoraCallBackNotify::OnGetVipUsers(const GetVipUsersResponse_s&, int, int, const char*) {}
void IKoraCallBackNotify::OnGetCarConfig(const GetCarConfigResponse_s&, int, int, const char*) {}
void IKoraCallBackNotify::OnKickChannelUser(const KickChannelUserResponse_s&, int, int, const char*)
{}
void IKoraCallBackNotify::OnSetBroadcast(const SetBroadcastResponse_s&, int, int, const char*) {}
// The list of free voice users and the answer to a free voice request are two callbacks with
// unrelated record types.
void IKoraCallBackNotify::OnGetFreeVoiceUserList(const GetFreeVoiceUserListResponse_s&, int, int,
                                                 const char*)
{}
void IKoraCallBackNotify::OnRequestFreeVoice(const RequestFreeVoiceResponse_s&, int, int,
                                             const char*)
{}
void IKoraCallBackNotify::OnShoutTrumpet(const ShoutTrumpetResponse_s&, int, int, const char*) {}
void IKoraCallBackNotify::OnNotifyLiveStart(const NotifyLiveStartResponse_s&, int, int, const char*)
{}
// Reading the list of limited users and setting a limited user have separate answers; the write
// limit pair below follows the same split.
void IKoraCallBackNotify::OnGetChannelLimitUserList(const GetChannelLimitUserListResponse_s&, int,
                                                    int, const char*)
{}
void IKoraCallBackNotify::OnSetChannelLimitUser(const SetChannelLimitUserResponse_s&, int, int,
                                                const char*)
{}
void IKoraCallBackNotify::OnGetChannelWriteLimit(const GetChannelWriteLimitResponse_s&, int, int,
                                                 const char*)
{}
void IKoraCallBackNotify::OnSetChannelWriteLimit(const SetChannelWriteLimitResponse_s&, int, int,
                                                 const char*)
{}
// The gift configuration and the gift information are distinct record types, so an override of one
// cannot be reused for the other by renaming it.
void IKoraCallBackNotify::OnGetGlobalGiftConf(const GetGlobalGiftConfResponse_s&, int, int,
                                              const char*)
{}
void IKoraCallBackNotify::OnGetGlobalGiftInfo(const GetGlobalGiftInfoResponse_s&, int, int,
                                              const char*)
{}
// The four level answers from here on have equal shapes but four record types. The compiler thus
// rejects an override that pairs a name with the wrong record, provided it is marked override.
void IKoraCallBackNotify::OnGetLevelControlVest(const GetLevelControlVestResponse_s&, int, int,
                                                const char*)
{}
void IKoraCallBackNotify::OnGetLevelControlVip(const GetLevelControlVipResponse_s&, int, int,
                                               const char*)
{}
void IKoraCallBackNotify::OnGetLevelControlNoble(const GetLevelControlNobleResponse_s&, int, int,
                                                 const char*)
{}
void IKoraCallBackNotify::OnGetLevelControlAnchor(const GetLevelControlAnchorResponse_s&, int, int,
                                                  const char*)
{}
// Brings no record, only two numbers and a text. The error callback below has exactly the same
// parameters, so only the name separates success handling from error handling.
void IKoraCallBackNotify::OnCmdResponseRecv(unsigned short, unsigned short, const char*) {}
void IKoraCallBackNotify::OnCmdResponseError(unsigned short, unsigned short, const char*) {}
// From here the typed notices take a record, one int and a text. That is one int fewer than the
// typed answers, so a signature copied from those above does not override anything here.
void IKoraCallBackNotify::OnNotifyUserOnline(const UserOnlineNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyOnlineUserCount(const OnlineUserCountNotify_s&, int, const char*)
{}
void IKoraCallBackNotify::OnNotifySupportingTeam(const SupportingTeamNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifySendFlower(const SendFlowerNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyClickHeart(const ClickHeartNotify_s&, int, const char*) {}
// Separate from OnNotifySetChannelBaseInfo below, which has its own record; a receiver that shows
// channel data may have to override both.
void IKoraCallBackNotify::OnNotifySetChannelInfo(const SetChannelInfoNotify_s&, int, const char*) {}
// Microphone control and the microphone control menu are announced separately, with a record type
// for each.
void IKoraCallBackNotify::OnNotifyControlMic(const ControlMicNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyMicControlMenu(const MicControlMenuNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifySendGift(const SendGiftNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyExitChannel(const ExitChannelNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifySubscribeLiveCount(const SubscribeLiveCountNotify_s&, int,
                                                     const char*)
{}
void IKoraCallBackNotify::OnNotifySetChannelBaseInfo(const SetChannelBaseInfoNotify_s&, int,
                                                     const char*)
{}
void IKoraCallBackNotify::OnNotifySetChannelManager(const SetChannelManagerNotify_s&, int,
                                                    const char*)
{}
// Setting a channel broadcast, setting a broadcast and the broadcast message itself are three
// callbacks with three record types, and overriding one leaves the other two empty.
void IKoraCallBackNotify::OnNotifySetChannelBroadcast(const SetChannelBroadcastNotify_s&, int,
                                                      const char*)
{}
void IKoraCallBackNotify::OnNotifySetChannelBlackUser(const SetChannelBlackUserNotify_s&, int,
                                                      const char*)
{}
// Shares the record UserOnlineNotify_s with OnNotifyUserOnline. A handler common to both cannot
// tell from the type whether a user came online or was changed.
void IKoraCallBackNotify::OnNotifySetUserInfo(const UserOnlineNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifySetAnchorInfo(const SetAnchorInfoNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyExpendTopUserChange(const ExpendTopUserChangeNotify_s&, int,
                                                      const char*)
{}
// The notice about a removed user; OnKickChannelUser above is the answer with two ints. Both names
// can be overridden in one receiver without conflict.
void IKoraCallBackNotify::OnNotifyKickChannelUser(const KickChannelUserNotify_s&, int, const char*)
{}
void IKoraCallBackNotify::OnNotifyChangeSupportingTeam(const ChangeSupportingTeamNotify_s&, int,
                                                       const char*)
{}
void IKoraCallBackNotify::OnNotifyBroadcastMsg(const BroadcastMsgNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifySetBroadcast(const SetBroadcastNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifySetGift(const SetGiftNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifySetControlGlobal(const SetControlGlobalNotify_s&, int,
                                                   const char*)
{}
void IKoraCallBackNotify::OnNotifyUpdateCarConfig(const UpdateCarConfigNotify_s&, int, const char*)
{}
// The name has no "Set" in it, unlike the answer OnSetChannelManageUserInfo, so an override named
// after the answer would not match.
void IKoraCallBackNotify::OnNotifyChannelManageUserInfo(const ChannelManageUserInfoNotify_s&, int,
                                                        const char*)
{}
void IKoraCallBackNotify::OnNotifyVoiceUserChanged(const VoiceUserChangedNotify_s&, int,
                                                   const char*)
{}
void IKoraCallBackNotify::OnNotifyShoutTrumpet(const ShoutTrumpetNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyFrozenChannel(const FrozenChannelNotify_s&, int, const char*) {}
// A started anchor microphone and a started live show are different notices; the latter follows a
// few lines below with its own record.
void IKoraCallBackNotify::OnNotifyAnchorMicStarted(const AnchorMicStartedNotify_s&, int,
                                                   const char*)
{}
// Setting and renewing a noble are told apart by callback and by record, so a receiver that tracks
// the current state needs both.
void IKoraCallBackNotify::OnNotifySetNoble(const SetNobleNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyRenewNoble(const RenewNobleNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyLiveStarted(const LiveStartedNotify_s&, int, const char*) {}
// This notice and the write limit notice after it accompany the answers of similar name above, but
// carry notify records and a single int.
void IKoraCallBackNotify::OnNotifySetChannelLimitUser(const SetChannelLimitUserNotify_s&, int,
                                                      const char*)
{}
void IKoraCallBackNotify::OnNotifyChannelWriteLimit(const ChannelWriteLimitNotify_s&, int,
                                                    const char*)
{}
// Changes to a user are spread over several notices: this one, the VIP signing, the base
// information and the car. None of these defaults forwards to another, so each must be overridden
// to be seen.
void IKoraCallBackNotify::OnNotifyUserUpdateLumoid(const UserUpdateLumoidNotify_s&, int,
                                                   const char*)
{}
void IKoraCallBackNotify::OnNotifyUserSignVip(const UserSignVipNotify_s&, int, const char*) {}
void IKoraCallBackNotify::OnNotifyUserUpdateBaseInfo(const UserUpdateBaseInfoNotify_s&, int,
                                                     const char*)
{}
void IKoraCallBackNotify::OnNotifyUserUpdateCar(const UserUpdateCarNotify_s&, int, const char*) {}
// Forbidding the microphone of a channel and of an anchor are two notices with their own records.
void IKoraCallBackNotify::OnNotifyForbidChannelMic(const ForbidChannelMicNotify_s&, int,
                                                   const char*)
{}
void IKoraCallBackNotify::OnNotifyForbidAnchorMic(const ForbidAnchorMicNotify_s&, int, const char*)
{}
void IKoraCallBackNotify::OnNotifySetUpdateConfig(const SetUpdateConfigNotify_s&, int, const char*)
{}
// Brings three unsigned numbers and a text, but no record. The widths must be kept in an override:
// unsigned long instead of unsigned long long is a different type, even where both have 64 bits.
void IKoraCallBackNotify::OnNotifyMessageError(unsigned long long, unsigned long long, unsigned int,
                                               const char*)
{}
// Has one unsigned short, where OnCmdResponseRecv has two, so one override cannot serve both and a
// shared handler needs a value for the missing number.
void IKoraCallBackNotify::OnNotifyMessageRecv(unsigned short, const char*) {}
