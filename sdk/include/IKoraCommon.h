/*
 * Declares the sending half of the library: an abstract table of 110 operations and the exported
 * function that creates the object behind it. A request hands over a record and gets back only a
 * sequence number, while its result comes later, on another thread, through the receiver given to
 * Init. The caller therefore keeps a map from sequence number to purpose and resolves it in the
 * callbacks. Instant-messaging and transfer records end in _t and room records in _s, which
 * matters where two names are otherwise equal.
 */
#pragma once

// The network library's request interface. The user obtains an object from
// CreateIKoraCommon, hands it a callback receiver (Init), starts its threads
// (Start), logs in, and then sends requests. Each request operation reads its
// plain record during the call and returns the sequence number of the frame it
// wrote, or 0 when nothing was written; the answer comes back through
// IKoraCallBackNotify with the same sequence number. Including this header
// brings every record of both interfaces.
//
// The order of the virtual operations below is the binary contract between
// the library and its users, which are built separately: never reorder,
// insert or remove an operation.

#include "IKoraCallBackNotify.h"
#include "ImAnswerRecords.h"
#include "ImRequestRecords.h"
#include "KoraCommonExport.h"
#include "KoraLoginRecords.h"
#include "KoraRecordsFwd.h"
#include "RoomAnswerRecords.h"
#include "RoomNotifyRecords.h"
#include "RoomRequestRecords.h"

// Every operation is pure, so callers depend on the table layout alone and need no import besides
// CreateIKoraCommon. A result of 0 means no answer will follow, so do not record it as
// outstanding. Nothing here holds an answer back until the caller has stored the returned number:
// a callback may run first, and bookkeeping shared with the receiver needs a lock that covers both
// the request and the storing.
class KORACOMMON_EXPORT IKoraCommon
{
public:
    // Transport (slots 0 to 5).
    virtual void Init(IKoraCallBackNotify* pNotify) = 0;
    // From this call on, callbacks may arrive, so the receiver passed to Init has to be fully
    // constructed and ready by now.
    virtual int Start() = 0;
    // Also performed by CreateIKoraCommon on the object created earlier, so creating a second
    // object ends the work of the first. Two connections cannot be kept going side by side this
    // way.
    virtual void Stop() = 0;
    // Ends the object's life: drop every copy of the pointer afterwards. A delete through this
    // interface does not compile, because the destructor is protected.
    virtual void Release() = 0;
    // The returned number only says that a frame was written, not that the user is logged in. The
    // outcome arrives in RecvMsg_LoginResponse with the same number, and requests that need a
    // login should wait for it.
    virtual int Login(const LogonRequest_t* pRequest) = 0;
    virtual int Logout(const LogoutRequest_t* pRequest) = 0;
    // Instant messaging, on the access connection (slots 6 to 48).
    virtual int GetFriendIdList(const GetFriendIdListRequest_t* pRequest) = 0;
    virtual int GetFriendBaseInfoList(const GetFriendBaseInfoListRequest_t* pRequest) = 0;
    virtual int GetGroupList(const GetGroupListRequest_t* pRequest) = 0;
    virtual int AddFriend(const AddFriendRequest_t* pRequest) = 0;
    virtual int FriendVerification(const FriendVerificationRequest_t* pRequest) = 0;
    virtual int DeleteFrient(const DeleteFrientRequest_t* pRequest) = 0;
    virtual int AddFriendConfirm(const AddFriendConfirmRequest_t* pRequest) = 0;
    virtual int ChangeBranch(const ChangeBranchRequest_t* pRequest) = 0;
    // The instant-messaging lookup, taking GetUserInfoRequest_t. The room lookup is
    // GetShowUserInfo, whose record GetUserInfoRequest_s differs in the last letter only.
    virtual int GetUserInfo(const GetUserInfoRequest_t* pRequest) = 0;
    virtual int UpdateFriendRemark(const UpdateFriendRemarkRequest_t* pRequest) = 0;
    virtual int SetFriendSetting(const SetFriendSettingRequest_t* pRequest) = 0;
    virtual int GetFriendSetting(const GetFriendSettingRequest_t* pRequest) = 0;
    virtual int GetUserOnlineState(const GetUserOnlineStateRequest_t* pRequest) = 0;
    virtual int AddBranch(const AddBranchRequest_t* pRequest) = 0;
    virtual int DeleteBranch(const DeleteBranchRequest_t* pRequest) = 0;
    virtual int UpdateBranchName(const UpdateBranchNameRequest_t* pRequest) = 0;
    virtual int GetBranchList(const GetBranchListRequest_t* pRequest) = 0;
    virtual int UpdateOnlineState(const UpdateOnlineStateRequest_t* pRequest) = 0;
    virtual int JoinGroup(const JoinGroupRequest_t* pRequest) = 0;
    virtual int QuitGroup(const QuitGroupRequest_t* pRequest) = 0;
    virtual int GetGroupMemberIDList(const GetGroupMemberIDListRequest_t* pRequest) = 0;
    virtual int GetGroupUserBaseInfo(const GetGroupUserBaseInfoRequest_t* pRequest) = 0;
    // Several group and user operations take records named Info_t, or without Request in the name,
    // so the type cannot be derived from the operation's name.
    virtual int KickoutGroupMember(const KickoutGroupMemberInfo_t* pRequest) = 0;
    virtual int SetGroupManager(const SetGroupManagerInfo_t* pRequest) = 0;
    virtual int CreateGroup(const CreateGroupRequest_t* pRequest) = 0;
    virtual int DropGroup(const DropGroupRequest_t* pRequest) = 0;
    virtual int UpdateGroupUserRemark(const UpdateGroupUserRemarkInfo_t* pRequest) = 0;
    virtual int UpdateGroupInfo(const UpdateGroupInfo_t* pRequest) = 0;
    virtual int UpdateGroupSetting(const UpdateGroupSettingRequest_t* pRequest) = 0;
    virtual int GetGroupInfo(const GetGroupInfoRequest_t* pRequest) = 0;
    virtual int UpdateGroupNotice(const UpdateGroupNotice_t* pRequest) = 0;
    virtual int GetGroupCard(const GetGroupCardRequest_t* pRequest) = 0;
    virtual int UpdateGroupCard(const UpdateGroupCardRequest_t* pRequest) = 0;
    virtual int SetGroupMsgMode(const SetGroupMsgModeRequest_t* pRequest) = 0;
    virtual int SetGroupTalkMode(const SetGroupTalkModeRequest_t* pRequest) = 0;
    virtual int GetGroupOption(const GetGroupOptionRequest_t* pRequest) = 0;
    virtual int GetGroupManagerList(const GetGroupManagerListRequest_t* pRequest) = 0;
    virtual int JoinGroupVerify(const JoinGroupVerifyRequest_t* pRequest) = 0;
    virtual int JoinGroupConfirm(const JoinGroupConfirmRequest_t* pRequest) = 0;
    virtual int UpdateUserInfo(const UpdateUserInfo_t* pRequest) = 0;
    virtual int UpdateUserMood(const UpdateUserMoodRequest_t* pRequest) = 0;
    virtual int UpdateUserNickname(const UpdateUserNickNameRequest_t* pRequest) = 0;
    virtual int UpdateUserAvatar(const UpdateAvatarRequest_t* pRequest) = 0;

    // Message transfer, on the transmit connection (slots 49 to 56).
    virtual int SendMessage(const SendMsgRequest_t* pRequest) = 0;
    virtual int SendGroupMsg(const SendGroupMsgRequest_t* pRequest) = 0;
    virtual int RegisterInterestGroupId(const RegisterInterestGroupIdRequest_t* pRequest) = 0;
    virtual int UnRegisterInterestGroupId(const UnRegisterInterestGroupIdRequest_t* pRequest) = 0;
    virtual int GetHistoryMessageCount(const HistoryMessageCountRequest_t* pRequest) = 0;
    virtual int GetHistoryMessage(const HistoryMessageRequest_t* pRequest) = 0;
    virtual int GetHistoryGroupMessage(const HistoryGroupMessageRequest_t* pRequest) = 0;
    // Takes the same record type as GetHistoryMessage, so the compiler cannot catch a mix-up of
    // the two; the choice lies in the operation alone.
    virtual int GetHistoryNotifyMessage(const HistoryMessageRequest_t* pRequest) = 0;

    // Room requests, on the access connection (slots 57 to 109).
    virtual int EnterChannel(const EnterChannelRequest_s* pRequest) = 0;
    virtual int SetChannelInfo(const SetChannelInfoRequest_s* pRequest) = 0;
    // Takes UserInfo_s, the type OnGetUserInfo delivers, and not a request type of its own.
    virtual int SetUserInfo(const UserInfo_s* pRequest) = 0;
    virtual int SetChannelBlackList(const SetChannelBlackListRequest_s* pRequest) = 0;
    virtual int SetAmusementTaskFlower(const SetAmusementTaskFlowerRequest_s* pRequest) = 0;
    virtual int GetChannelManager(const GetChannelManagerRequest_s* pRequest) = 0;
    virtual int SetChannelNotice(const SetChannelNoticeRequest_s* pRequest) = 0;
    virtual int GetUserBlackList(const GetUserBlackListRequest_s* pRequest) = 0;
    virtual int SetLiveNotifyMe(const SetLiveNotifyMeRequest_s* pRequest) = 0;
    virtual int ExitChannel(const ExitChannelRequest_s* pRequest) = 0;
    virtual int GetChannelInfo(const GetChannelInfoRequest_s* pRequest) = 0;
    virtual int GetChannelBlackList(const GetChannelBlackListRequest_s* pRequest) = 0;
    virtual int GetAmusementTask(const GetAmusementTaskRequest_s* pRequest) = 0;
    virtual int GetChannelNotice(const GetChannelNoticeRequest_s* pRequest) = 0;
    virtual int GetMicStateInfo(const GetMicStateInfoRequest_s* pRequest) = 0;
    virtual int GetGift(const GetGiftRequest_s* pRequest) = 0;
    virtual int GetSupportTeams(const GetSupportTeamsRequest_s* pRequest) = 0;
    virtual int GetIntimate(const GetIntimateRequest_s* pRequest) = 0;
    virtual int GetAnchorInfo(const GetAnchorInfoRequest_s* pRequest) = 0;
    // Answered by OnGetUserInfo. Do not rename it to an overload of GetUserInfo: Microsoft's
    // compiler places overloaded virtual functions next to each other in the table, which would
    // move the slots of everything in between.
    virtual int GetShowUserInfo(const GetUserInfoRequest_s* pRequest) = 0;
    virtual int SetChannelManageUserInfo(const SetChannelManageUserInfoRequest_s* pRequest) = 0;
    virtual int GetControlGlobal(const GetControlGlobalRequest_s* pRequest) = 0;
    virtual int GetExpendTopUser(const GetExpendTopUserRequest_s* pRequest) = 0;
    virtual int GetVisitRecord(const GetVisitRecordRequest_s* pRequest) = 0;
    virtual int SetCollectionUserChannel(const SetCollectionUserChannelRequest_s* pRequest) = 0;
    virtual int SetAmusementTaskHeart(const SetAmusementTaskHeartRequest_s* pRequest) = 0;
    virtual int GetChannelUnionList(const GetChannelUnionListRequest_s* pRequest) = 0;
    virtual int SetUserBlackList(const SetUserBlackListRequest_s* pRequest) = 0;
    virtual int GetCollectionUserChannel(const GetCollectionUserChannelRequest_s* pRequest) = 0;
    virtual int GetOnlineUserInfo(const GetOnlineUserInfoRequest_s* pRequest) = 0;
    virtual int SendGift(const SendGiftRequest_s* pRequest) = 0;
    virtual int ControlMenuMic(const ControlMenuMicRequest_s* pRequest) = 0;
    virtual int GetMicUserList(const GetMicUserListRequest_s* pRequest) = 0;
    virtual int ControlMicQueue(const ControlMicQueueRequest_s* pRequest) = 0;
    // The record type is spelled QueryAccounBalancetRequest_s, so searching for the operation's
    // name does not find it.
    virtual int QueryAccountBalance(const QueryAccounBalancetRequest_s* pRequest) = 0;
    virtual int GetVipUsers(const GetVipUsersRequest_s* pRequest) = 0;
    virtual int GetCarConfig(const GetCarConfigRequest_s* pRequest) = 0;
    virtual int KickChannelUser(const KickChannelUserRequest_s* pRequest) = 0;
    virtual int SetBroadcast(const SetBroadcastRequest_s* pRequest) = 0;
    virtual int GetFreeVoiceUserList(const GetFreeVoiceUserListRequest_s* pRequest) = 0;
    virtual int RequestFreeVoice(const RequestFreeVoiceRequest_s* pRequest) = 0;
    virtual int ShoutTrumpet(const ShoutTrumpetRequest_s* pRequest) = 0;
    // Sends a request, in spite of its name. The reply is OnNotifyLiveStart, with this call's
    // sequence number.
    virtual int NotifyLiveStart(const NotifyLiveStartRequest_s* pRequest) = 0;
    virtual int GetChannelLimitUserList(const GetChannelLimitUserListRequest_s* pRequest) = 0;
    virtual int SetChannelLimitUser(const SetChannelLimitUserRequest_s* pRequest) = 0;
    virtual int GetChannelWriteLimit(const GetChannelWriteLimitRequest_s* pRequest) = 0;
    virtual int SetChannelWriteLimit(const SetChannelWriteLimitRequest_s* pRequest) = 0;
    virtual int GetGlobalGiftConf(const GetGlobalGiftConfRequest_s* pRequest) = 0;
    virtual int GetGlobalGiftInfo(const GetGlobalGiftInfoRequest_s* pRequest) = 0;
    virtual int GetLevelControlVest(const GetLevelControlVestRequest_s* pRequest) = 0;
    virtual int GetLevelControlVip(const GetLevelControlVipRequest_s* pRequest) = 0;
    virtual int GetLevelControlNoble(const GetLevelControlNobleRequest_s* pRequest) = 0;
    // Slot 109, the last one. Its answer is OnGetLevelControlAnchor at slot 135 of the callback
    // table.
    virtual int GetLevelControlAnchor(const GetLevelControlAnchorRequest_s* pRequest) = 0;

protected:
    // Objects are destroyed through Release, never through this interface;
    // the destructor is protected and non-virtual so that the table holds
    // exactly the operations above.
    ~IKoraCommon() = default;
};

// Creates the network object (stopping the one created before, if any).
// Returns null when the object cannot be allocated.
extern "C" KORACOMMON_EXPORT IKoraCommon* CreateIKoraCommon();
