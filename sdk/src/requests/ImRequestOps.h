/*
 * Declares the objects through which the rest of the program sends friend, profile and group
 * requests, each binding a record type to its protobuf message. A caller passes one of them with a
 * record pointer to sendRequestOp, which has buildRequest run the operation's fill function on an
 * empty message, checks the required fields and hands the result to the transport. The objects are
 * constant and hold no state between requests, so the operations need no order among themselves
 * here. Their definitions are split between ImFriendRequests.cpp and ImGroupRequests.cpp.
 */
#pragma once

// The instant-messaging request operations (friends, branches, the user's
// profile and groups): their command ids, connection and message filling.
// All of them go to the access server.

#include "ImRequestRecords.h"
#include "requests/RequestEmit.h"
#include "terminal_protocol.pb.h"

namespace kora::detail {

// extern makes this a declaration only, and it also gives the const definition external linkage.
// Changing a type here without changing the definition gives conflicting declarations and stops
// the build.
extern const RequestOp<GetFriendIdListRequest_t, TerminalProtocol::GetFriendListRequest>
    kGetFriendIdList;
// The record ends in a list of ids, so it must be allocated with room for as many as its
// friend_count says; sizeof the record alone does not cover a longer list.
extern const RequestOp<GetFriendBaseInfoListRequest_t, TerminalProtocol::GetFriendBasicInfoRequest>
    kGetFriendBaseInfoList;
// Listed among the friend operations but defined with the group ones.
extern const RequestOp<GetGroupListRequest_t, TerminalProtocol::GetGroupListRequest> kGetGroupList;
extern const RequestOp<AddFriendRequest_t, TerminalProtocol::AddFriendRequest> kAddFriend;
extern const RequestOp<FriendVerificationRequest_t, TerminalProtocol::AddFriendVerifyRequest>
    kFriendVerification;
// The spelling Frient belongs to the record and the operation, while the message says Friend;
// callers must use the names as they stand.
extern const RequestOp<DeleteFrientRequest_t, TerminalProtocol::DeleteFriendRequest> kDeleteFrient;
extern const RequestOp<AddFriendConfirmRequest_t, TerminalProtocol::AddFriendConfirmRequest>
    kAddFriendConfirm;
extern const RequestOp<ChangeBranchRequest_t, TerminalProtocol::UpdateFriendBranchRequest>
    kChangeBranch;
extern const RequestOp<GetUserInfoRequest_t, TerminalProtocol::GetUserInfoRequest> kGetUserInfo;
extern const RequestOp<UpdateFriendRemarkRequest_t, TerminalProtocol::UpdateFriendRemarkRequest>
    kUpdateFriendRemark;
extern const RequestOp<SetFriendSettingRequest_t, TerminalProtocol::SetFriendOptionRequest>
    kSetFriendSetting;
extern const RequestOp<GetFriendSettingRequest_t, TerminalProtocol::GetFriendVerifyInfoRequest>
    kGetFriendSetting;
// Also takes a record with a trailing id list, but its user_count is signed.
extern const RequestOp<GetUserOnlineStateRequest_t, TerminalProtocol::GetUserOnlineStateRequest>
    kGetUserOnlineState;
extern const RequestOp<AddBranchRequest_t, TerminalProtocol::AddBranchRequest> kAddBranch;
extern const RequestOp<DeleteBranchRequest_t, TerminalProtocol::DeleteBranchRequest> kDeleteBranch;
extern const RequestOp<UpdateBranchNameRequest_t, TerminalProtocol::UpdateBranchNameRequest>
    kUpdateBranchName;
extern const RequestOp<GetBranchListRequest_t, TerminalProtocol::GetBranchListRequest>
    kGetBranchList;
extern const RequestOp<UpdateOnlineStateRequest_t, TerminalProtocol::ChangeOnlineStateRequest>
    kUpdateOnlineState;
// sendRequestOp deduces the record type from both of its arguments, so passing a quit record with
// this operation fails to compile even though both records supply the same two ids.
extern const RequestOp<JoinGroupRequest_t, TerminalProtocol::JoinGroupRequest> kJoinGroup;
extern const RequestOp<QuitGroupRequest_t, TerminalProtocol::ExitGroupRequest> kQuitGroup;
extern const RequestOp<GetGroupMemberIDListRequest_t, TerminalProtocol::GetGroupUserListRequest>
    kGetGroupMemberIDList;
// The third operation here whose record carries a trailing id list, sized by its count field.
extern const RequestOp<GetGroupUserBaseInfoRequest_t, TerminalProtocol::GetGroupUserInfoRequest>
    kGetGroupUserBaseInfo;
extern const RequestOp<KickoutGroupMemberInfo_t, TerminalProtocol::KickoutGroupUserRequest>
    kKickoutGroupMember;
extern const RequestOp<SetGroupManagerInfo_t, TerminalProtocol::SetGroupManagerRequest>
    kSetGroupManager;
extern const RequestOp<CreateGroupRequest_t, TerminalProtocol::CreateGroupRequest> kCreateGroup;
extern const RequestOp<DropGroupRequest_t, TerminalProtocol::DeleteGroupRequest> kDropGroup;
extern const RequestOp<UpdateGroupUserRemarkInfo_t, TerminalProtocol::UpdateGroupRemarkRequest>
    kUpdateGroupUserRemark;
// Sends the whole set of group fields at once; kUpdateGroupNotice below covers the notice alone.
extern const RequestOp<UpdateGroupInfo_t, TerminalProtocol::UpdateGroupInfoRequest>
    kUpdateGroupInfo;
extern const RequestOp<UpdateGroupSettingRequest_t, TerminalProtocol::UpdateGroupOptionRequest>
    kUpdateGroupSetting;
extern const RequestOp<GetGroupInfoRequest_t, TerminalProtocol::GetGroupInfoRequest> kGetGroupInfo;
extern const RequestOp<UpdateGroupNotice_t, TerminalProtocol::UpdateGroupNotice> kUpdateGroupNotice;
extern const RequestOp<GetGroupCardRequest_t, TerminalProtocol::GetGroupUserCardRequest>
    kGetGroupCard;
extern const RequestOp<UpdateGroupCardRequest_t, TerminalProtocol::UpdateGroupUserCardRequest>
    kUpdateGroupCard;
extern const RequestOp<SetGroupMsgModeRequest_t, TerminalProtocol::SetGroupMsgModeRequest>
    kSetGroupMsgMode;
extern const RequestOp<SetGroupTalkModeRequest_t, TerminalProtocol::SetGroupTalkModeRequest>
    kSetGroupTalkMode;
extern const RequestOp<GetGroupOptionRequest_t, TerminalProtocol::GetGroupOptionRequest>
    kGetGroupOption;
extern const RequestOp<GetGroupManagerListRequest_t, TerminalProtocol::GetGroupManagerListRequest>
    kGetGroupManagerList;
extern const RequestOp<JoinGroupVerifyRequest_t, TerminalProtocol::JoinGroupVerifyRequest>
    kJoinGroupVerify;
extern const RequestOp<JoinGroupConfirmRequest_t, TerminalProtocol::JoinGroupConfirmRequest>
    kJoinGroupConfirm;
// The profile operations stand after the group ones here, though they are defined in the friend
// source file.
extern const RequestOp<UpdateUserInfo_t, TerminalProtocol::UpdateUserInfoRequest> kUpdateUserInfo;
extern const RequestOp<UpdateUserMoodRequest_t, TerminalProtocol::UpdateUserMoodRequest>
    kUpdateUserMood;
extern const RequestOp<UpdateUserNickNameRequest_t, TerminalProtocol::UpdateUserNickNameRequest>
    kUpdateUserNickname;
extern const RequestOp<UpdateAvatarRequest_t, TerminalProtocol::UpdateAvatarRequest>
    kUpdateUserAvatar;

} // namespace kora::detail
