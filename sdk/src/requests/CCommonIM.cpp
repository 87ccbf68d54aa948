// Each operation is its descriptor applied to the record: the filling,
// checks and routing live with the descriptors, the framing in RequestEmit.

#include "requests/CCommonIM.h"

#include "requests/ImRequestOps.h"
#include "requests/MtsRequestOps.h"

using namespace kora::detail;

// Defaulted here and not in the class body, so it is compiled once, with this file. Under the
// Itanium C++ ABI (GCC, Clang) it is also the key function, the first virtual member that is
// neither pure nor inline, which makes the compiler emit the class's virtual table here. A build
// that leaves this file out then fails to link with an undefined virtual table.
CCommonIM::~CCommonIM() = default;

// The pointer is passed on untested, null included, and the int from sendRequestOp goes back to
// the caller unchanged. The functions below work the same way, so the descriptor constant is the
// one thing in a body that selects the operation; a new function copied from a neighbour needs its
// own constant.
int CCommonIM::GetFriendIdList(const GetFriendIdListRequest_t* pRequest)
{
    return sendRequestOp(kGetFriendIdList, pRequest);
}

int CCommonIM::GetFriendBaseInfoList(const GetFriendBaseInfoListRequest_t* pRequest)
{
    return sendRequestOp(kGetFriendBaseInfoList, pRequest);
}

int CCommonIM::GetGroupList(const GetGroupListRequest_t* pRequest)
{
    return sendRequestOp(kGetGroupList, pRequest);
}

int CCommonIM::AddFriend(const AddFriendRequest_t* pRequest)
{
    return sendRequestOp(kAddFriend, pRequest);
}

// Has its own record and descriptor, apart from those of AddFriend and AddFriendConfirm, so
// changing the record of one of the three does not touch the other two.
int CCommonIM::FriendVerification(const FriendVerificationRequest_t* pRequest)
{
    return sendRequestOp(kFriendVerification, pRequest);
}

// The method, its record and its descriptor share the spelling DeleteFrient. The method overrides
// an interface function, so its name can change only together with the interface.
int CCommonIM::DeleteFrient(const DeleteFrientRequest_t* pRequest)
{
    return sendRequestOp(kDeleteFrient, pRequest);
}

int CCommonIM::AddFriendConfirm(const AddFriendConfirmRequest_t* pRequest)
{
    return sendRequestOp(kAddFriendConfirm, pRequest);
}

int CCommonIM::ChangeBranch(const ChangeBranchRequest_t* pRequest)
{
    return sendRequestOp(kChangeBranch, pRequest);
}

// The record suffix matters here: GetUserInfoRequest_t belongs to this operation, while
// GetUserInfoRequest_s, with the other suffix, is what CCommonShowEx::GetShowUserInfo takes.
int CCommonIM::GetUserInfo(const GetUserInfoRequest_t* pRequest)
{
    return sendRequestOp(kGetUserInfo, pRequest);
}

int CCommonIM::UpdateFriendRemark(const UpdateFriendRemarkRequest_t* pRequest)
{
    return sendRequestOp(kUpdateFriendRemark, pRequest);
}

int CCommonIM::SetFriendSetting(const SetFriendSettingRequest_t* pRequest)
{
    return sendRequestOp(kSetFriendSetting, pRequest);
}

int CCommonIM::GetFriendSetting(const GetFriendSettingRequest_t* pRequest)
{
    return sendRequestOp(kGetFriendSetting, pRequest);
}

int CCommonIM::GetUserOnlineState(const GetUserOnlineStateRequest_t* pRequest)
{
    return sendRequestOp(kGetUserOnlineState, pRequest);
}

int CCommonIM::AddBranch(const AddBranchRequest_t* pRequest)
{
    return sendRequestOp(kAddBranch, pRequest);
}

int CCommonIM::DeleteBranch(const DeleteBranchRequest_t* pRequest)
{
    return sendRequestOp(kDeleteBranch, pRequest);
}

int CCommonIM::UpdateBranchName(const UpdateBranchNameRequest_t* pRequest)
{
    return sendRequestOp(kUpdateBranchName, pRequest);
}

int CCommonIM::GetBranchList(const GetBranchListRequest_t* pRequest)
{
    return sendRequestOp(kGetBranchList, pRequest);
}

int CCommonIM::UpdateOnlineState(const UpdateOnlineStateRequest_t* pRequest)
{
    return sendRequestOp(kUpdateOnlineState, pRequest);
}

int CCommonIM::JoinGroup(const JoinGroupRequest_t* pRequest)
{
    return sendRequestOp(kJoinGroup, pRequest);
}

int CCommonIM::QuitGroup(const QuitGroupRequest_t* pRequest)
{
    return sendRequestOp(kQuitGroup, pRequest);
}

int CCommonIM::GetGroupMemberIDList(const GetGroupMemberIDListRequest_t* pRequest)
{
    return sendRequestOp(kGetGroupMemberIDList, pRequest);
}

int CCommonIM::GetGroupUserBaseInfo(const GetGroupUserBaseInfoRequest_t* pRequest)
{
    return sendRequestOp(kGetGroupUserBaseInfo, pRequest);
}

// The parameter type ends in Info_t and not Request_t, yet it is used as the request record like
// the others. SetGroupManager and UpdateGroupUserRemark follow the same pattern.
int CCommonIM::KickoutGroupMember(const KickoutGroupMemberInfo_t* pRequest)
{
    return sendRequestOp(kKickoutGroupMember, pRequest);
}

int CCommonIM::SetGroupManager(const SetGroupManagerInfo_t* pRequest)
{
    return sendRequestOp(kSetGroupManager, pRequest);
}

int CCommonIM::CreateGroup(const CreateGroupRequest_t* pRequest)
{
    return sendRequestOp(kCreateGroup, pRequest);
}

int CCommonIM::DropGroup(const DropGroupRequest_t* pRequest)
{
    return sendRequestOp(kDropGroup, pRequest);
}

int CCommonIM::UpdateGroupUserRemark(const UpdateGroupUserRemarkInfo_t* pRequest)
{
    return sendRequestOp(kUpdateGroupUserRemark, pRequest);
}

// UpdateGroupInfo_t is the outgoing record of this call, not a result; reading the group goes
// through GetGroupInfo with a record of its own.
int CCommonIM::UpdateGroupInfo(const UpdateGroupInfo_t* pRequest)
{
    return sendRequestOp(kUpdateGroupInfo, pRequest);
}

int CCommonIM::UpdateGroupSetting(const UpdateGroupSettingRequest_t* pRequest)
{
    return sendRequestOp(kUpdateGroupSetting, pRequest);
}

int CCommonIM::GetGroupInfo(const GetGroupInfoRequest_t* pRequest)
{
    return sendRequestOp(kGetGroupInfo, pRequest);
}

int CCommonIM::UpdateGroupNotice(const UpdateGroupNotice_t* pRequest)
{
    return sendRequestOp(kUpdateGroupNotice, pRequest);
}

int CCommonIM::GetGroupCard(const GetGroupCardRequest_t* pRequest)
{
    return sendRequestOp(kGetGroupCard, pRequest);
}

int CCommonIM::UpdateGroupCard(const UpdateGroupCardRequest_t* pRequest)
{
    return sendRequestOp(kUpdateGroupCard, pRequest);
}

int CCommonIM::SetGroupMsgMode(const SetGroupMsgModeRequest_t* pRequest)
{
    return sendRequestOp(kSetGroupMsgMode, pRequest);
}

int CCommonIM::SetGroupTalkMode(const SetGroupTalkModeRequest_t* pRequest)
{
    return sendRequestOp(kSetGroupTalkMode, pRequest);
}

int CCommonIM::GetGroupOption(const GetGroupOptionRequest_t* pRequest)
{
    return sendRequestOp(kGetGroupOption, pRequest);
}

int CCommonIM::GetGroupManagerList(const GetGroupManagerListRequest_t* pRequest)
{
    return sendRequestOp(kGetGroupManagerList, pRequest);
}

int CCommonIM::JoinGroupVerify(const JoinGroupVerifyRequest_t* pRequest)
{
    return sendRequestOp(kJoinGroupVerify, pRequest);
}

int CCommonIM::JoinGroupConfirm(const JoinGroupConfirmRequest_t* pRequest)
{
    return sendRequestOp(kJoinGroupConfirm, pRequest);
}

int CCommonIM::UpdateUserInfo(const UpdateUserInfo_t* pRequest)
{
    return sendRequestOp(kUpdateUserInfo, pRequest);
}

int CCommonIM::UpdateUserMood(const UpdateUserMoodRequest_t* pRequest)
{
    return sendRequestOp(kUpdateUserMood, pRequest);
}

// Method and descriptor write Nickname, the record type writes NickName; the capital N matters
// when searching for uses.
int CCommonIM::UpdateUserNickname(const UpdateUserNickNameRequest_t* pRequest)
{
    return sendRequestOp(kUpdateUserNickname, pRequest);
}

// The last of the access server operations, slot 48. The record name leaves out "User", unlike the
// method and the descriptor.
int CCommonIM::UpdateUserAvatar(const UpdateAvatarRequest_t* pRequest)
{
    return sendRequestOp(kUpdateUserAvatar, pRequest);
}

// From here on the operations belong to the message transfer server, starting at slot 49. Where
// windows.h is included it defines a macro called SendMessage, so this definition and the class
// declaration must be compiled with the same macro state, or their names no longer match.
int CCommonIM::SendMessage(const SendMsgRequest_t* pRequest)
{
    return sendRequestOp(kSendMessage, pRequest);
}

int CCommonIM::SendGroupMsg(const SendGroupMsgRequest_t* pRequest)
{
    return sendRequestOp(kSendGroupMsg, pRequest);
}

int CCommonIM::RegisterInterestGroupId(const RegisterInterestGroupIdRequest_t* pRequest)
{
    return sendRequestOp(kRegisterInterestGroupId, pRequest);
}

// Takes a record type of its own, not the one used to register, so the two calls cannot share one
// record variable.
int CCommonIM::UnRegisterInterestGroupId(const UnRegisterInterestGroupIdRequest_t* pRequest)
{
    return sendRequestOp(kUnRegisterInterestGroupId, pRequest);
}

int CCommonIM::GetHistoryMessageCount(const HistoryMessageCountRequest_t* pRequest)
{
    return sendRequestOp(kGetHistoryMessageCount, pRequest);
}

// Shares its record type with GetHistoryNotifyMessage. The compiler cannot tell the two calls
// apart by their argument, so only the method called, and the constant in its body, decides which
// history is asked for.
int CCommonIM::GetHistoryMessage(const HistoryMessageRequest_t* pRequest)
{
    return sendRequestOp(kGetHistoryMessage, pRequest);
}

int CCommonIM::GetHistoryGroupMessage(const HistoryGroupMessageRequest_t* pRequest)
{
    return sendRequestOp(kGetHistoryGroupMessage, pRequest);
}

// Same HistoryMessageRequest_t as GetHistoryMessage but a different descriptor. Swapping the two
// constants would change what is requested without any change in the method signatures.
int CCommonIM::GetHistoryNotifyMessage(const HistoryMessageRequest_t* pRequest)
{
    return sendRequestOp(kGetHistoryNotifyMessage, pRequest);
}
