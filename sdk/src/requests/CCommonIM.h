/*
 * Forms the lower layer of a class chain over the IKoraCommon interface, with CCommonShow deriving
 * from it to fill the slots that follow. A call takes a const pointer to the caller's record, and
 * the body in CCommonIM.cpp hands it with a fixed descriptor to one shared send function, whose
 * int result is returned. No request, connection or result is kept in the object, so one call
 * leaves nothing here for the next.
 */
#pragma once

// The instant-messaging (slots 6 to 48, access server) and message-transfer
// (slots 49 to 56, message transfer server) request operations. Declares the
// virtual destructor, which follows the interface's 110 operations in the
// table. Holds no data.

#include "IKoraCommon.h"

// Slots 6 to 56 make 51 operations, one for each override below. An override's slot comes from the
// order of declaration in IKoraCommon, so moving lines within this class does not change the
// table, while reordering the interface would.
class CCommonIM : public IKoraCommon
{
public:
    // Has to be written out: declaring the copy constructor below stops the compiler from
    // supplying a default constructor, and derived classes that declare none of their own need
    // one.
    CCommonIM() = default;
    // The declared copy operations and destructor also keep the compiler from generating move
    // operations, so moving an object copies it. With no data members in this class there is
    // nothing extra to lose by that.
    CCommonIM(const CCommonIM&) = default;
    CCommonIM& operator=(const CCommonIM&) = default;
    // Virtual from this class down, so deleting a derived object through a CCommonIM pointer runs
    // the derived destructor. Its position after the interface's operations is part of the table
    // layout, and a new virtual function declared before it would shift it.
    virtual ~CCommonIM();

    // The override keyword on these declarations makes the build fail if a name or record type
    // stops matching the interface. Without it a mismatch would quietly add a new virtual function
    // and leave the interface's slot as it was.
    int GetFriendIdList(const GetFriendIdListRequest_t* pRequest) override;
    int GetFriendBaseInfoList(const GetFriendBaseInfoListRequest_t* pRequest) override;
    int GetGroupList(const GetGroupListRequest_t* pRequest) override;
    int AddFriend(const AddFriendRequest_t* pRequest) override;
    int FriendVerification(const FriendVerificationRequest_t* pRequest) override;
    int DeleteFrient(const DeleteFrientRequest_t* pRequest) override;
    int AddFriendConfirm(const AddFriendConfirmRequest_t* pRequest) override;
    int ChangeBranch(const ChangeBranchRequest_t* pRequest) override;
    int GetUserInfo(const GetUserInfoRequest_t* pRequest) override;
    int UpdateFriendRemark(const UpdateFriendRemarkRequest_t* pRequest) override;
    int SetFriendSetting(const SetFriendSettingRequest_t* pRequest) override;
    int GetFriendSetting(const GetFriendSettingRequest_t* pRequest) override;
    int GetUserOnlineState(const GetUserOnlineStateRequest_t* pRequest) override;
    int AddBranch(const AddBranchRequest_t* pRequest) override;
    int DeleteBranch(const DeleteBranchRequest_t* pRequest) override;
    int UpdateBranchName(const UpdateBranchNameRequest_t* pRequest) override;
    int GetBranchList(const GetBranchListRequest_t* pRequest) override;
    int UpdateOnlineState(const UpdateOnlineStateRequest_t* pRequest) override;
    int JoinGroup(const JoinGroupRequest_t* pRequest) override;
    int QuitGroup(const QuitGroupRequest_t* pRequest) override;
    int GetGroupMemberIDList(const GetGroupMemberIDListRequest_t* pRequest) override;
    int GetGroupUserBaseInfo(const GetGroupUserBaseInfoRequest_t* pRequest) override;
    int KickoutGroupMember(const KickoutGroupMemberInfo_t* pRequest) override;
    int SetGroupManager(const SetGroupManagerInfo_t* pRequest) override;
    int CreateGroup(const CreateGroupRequest_t* pRequest) override;
    int DropGroup(const DropGroupRequest_t* pRequest) override;
    int UpdateGroupUserRemark(const UpdateGroupUserRemarkInfo_t* pRequest) override;
    int UpdateGroupInfo(const UpdateGroupInfo_t* pRequest) override;
    int UpdateGroupSetting(const UpdateGroupSettingRequest_t* pRequest) override;
    int GetGroupInfo(const GetGroupInfoRequest_t* pRequest) override;
    int UpdateGroupNotice(const UpdateGroupNotice_t* pRequest) override;
    int GetGroupCard(const GetGroupCardRequest_t* pRequest) override;
    int UpdateGroupCard(const UpdateGroupCardRequest_t* pRequest) override;
    int SetGroupMsgMode(const SetGroupMsgModeRequest_t* pRequest) override;
    int SetGroupTalkMode(const SetGroupTalkModeRequest_t* pRequest) override;
    int GetGroupOption(const GetGroupOptionRequest_t* pRequest) override;
    int GetGroupManagerList(const GetGroupManagerListRequest_t* pRequest) override;
    int JoinGroupVerify(const JoinGroupVerifyRequest_t* pRequest) override;
    int JoinGroupConfirm(const JoinGroupConfirmRequest_t* pRequest) override;
    int UpdateUserInfo(const UpdateUserInfo_t* pRequest) override;
    int UpdateUserMood(const UpdateUserMoodRequest_t* pRequest) override;
    int UpdateUserNickname(const UpdateUserNickNameRequest_t* pRequest) override;
    int UpdateUserAvatar(const UpdateAvatarRequest_t* pRequest) override;
    // The switch from access server to message transfer server falls here: slots 49 to 56 are the
    // eight functions from this one to the end of the class.
    int SendMessage(const SendMsgRequest_t* pRequest) override;
    int SendGroupMsg(const SendGroupMsgRequest_t* pRequest) override;
    int RegisterInterestGroupId(const RegisterInterestGroupIdRequest_t* pRequest) override;
    int UnRegisterInterestGroupId(const UnRegisterInterestGroupIdRequest_t* pRequest) override;
    int GetHistoryMessageCount(const HistoryMessageCountRequest_t* pRequest) override;
    int GetHistoryMessage(const HistoryMessageRequest_t* pRequest) override;
    int GetHistoryGroupMessage(const HistoryGroupMessageRequest_t* pRequest) override;
    int GetHistoryNotifyMessage(const HistoryMessageRequest_t* pRequest) override;
};
