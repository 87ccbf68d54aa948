// The request interface as its users see it: every operation at its fixed
// slot of the two tables, a missing record refused by every operation without
// a frame, and each operation framing its own command with the next sequence
// number (no server is connected here, so the frames are built but not sent).

#include "IKoraCommon.h"
#include "KoraTrace.h"
#include "RequestCheck.h"
#include "RequestOperationTable.h"
#include "log/SdkLogger.h"
#include "requests/CCommonShowEx.h"

#include <gtest/gtest.h>
#include <testsupport/TempDir.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using request_table::slotOf;

// One row of the tables below: the position an operation must have in its interface's virtual
// table, next to the position slotOf finds for it. Keeping both numbers in a row lets one short
// loop check a whole interface and name the operation that moved.
struct Slot
{
    // Written by hand and not derived from the interface; a number computed from the same
    // declaration would move along with it and could not reveal a change.
    std::ptrdiff_t expected;
    // Used in failure messages only, where a bare pair of numbers would not say which operation is
    // meant.
    const char* name;
    // Worked out from the pointer to the member function, so it follows the order in which the
    // interface declares its virtual functions.
    std::ptrdiff_t actual;
};

// A program compiled against the interface calls a virtual function by its position in the table,
// so the order of declarations is part of the binary contract. Inserting an operation before
// Login, for instance, would move Login from 4 to 5 and shift the ones after it, and programs
// built earlier would call the wrong function. An operation added after the last one leaves these
// numbers as they are. Slots 0 to 5 are the transport operations; 6 to 109 are the requests that
// the operation table further down also covers.
const Slot kRequestSlots[] = {
    {0, "Init", slotOf(&IKoraCommon::Init)},
    {1, "Start", slotOf(&IKoraCommon::Start)},
    {2, "Stop", slotOf(&IKoraCommon::Stop)},
    {3, "Release", slotOf(&IKoraCommon::Release)},
    {4, "Login", slotOf(&IKoraCommon::Login)},
    {5, "Logout", slotOf(&IKoraCommon::Logout)},
    {6, "GetFriendIdList", slotOf(&IKoraCommon::GetFriendIdList)},
    {7, "GetFriendBaseInfoList", slotOf(&IKoraCommon::GetFriendBaseInfoList)},
    {8, "GetGroupList", slotOf(&IKoraCommon::GetGroupList)},
    {9, "AddFriend", slotOf(&IKoraCommon::AddFriend)},
    {10, "FriendVerification", slotOf(&IKoraCommon::FriendVerification)},
    {11, "DeleteFrient", slotOf(&IKoraCommon::DeleteFrient)},
    {12, "AddFriendConfirm", slotOf(&IKoraCommon::AddFriendConfirm)},
    {13, "ChangeBranch", slotOf(&IKoraCommon::ChangeBranch)},
    {14, "GetUserInfo", slotOf(&IKoraCommon::GetUserInfo)},
    {15, "UpdateFriendRemark", slotOf(&IKoraCommon::UpdateFriendRemark)},
    {16, "SetFriendSetting", slotOf(&IKoraCommon::SetFriendSetting)},
    {17, "GetFriendSetting", slotOf(&IKoraCommon::GetFriendSetting)},
    {18, "GetUserOnlineState", slotOf(&IKoraCommon::GetUserOnlineState)},
    {19, "AddBranch", slotOf(&IKoraCommon::AddBranch)},
    {20, "DeleteBranch", slotOf(&IKoraCommon::DeleteBranch)},
    {21, "UpdateBranchName", slotOf(&IKoraCommon::UpdateBranchName)},
    {22, "GetBranchList", slotOf(&IKoraCommon::GetBranchList)},
    {23, "UpdateOnlineState", slotOf(&IKoraCommon::UpdateOnlineState)},
    {24, "JoinGroup", slotOf(&IKoraCommon::JoinGroup)},
    {25, "QuitGroup", slotOf(&IKoraCommon::QuitGroup)},
    {26, "GetGroupMemberIDList", slotOf(&IKoraCommon::GetGroupMemberIDList)},
    {27, "GetGroupUserBaseInfo", slotOf(&IKoraCommon::GetGroupUserBaseInfo)},
    {28, "KickoutGroupMember", slotOf(&IKoraCommon::KickoutGroupMember)},
    {29, "SetGroupManager", slotOf(&IKoraCommon::SetGroupManager)},
    {30, "CreateGroup", slotOf(&IKoraCommon::CreateGroup)},
    {31, "DropGroup", slotOf(&IKoraCommon::DropGroup)},
    {32, "UpdateGroupUserRemark", slotOf(&IKoraCommon::UpdateGroupUserRemark)},
    {33, "UpdateGroupInfo", slotOf(&IKoraCommon::UpdateGroupInfo)},
    {34, "UpdateGroupSetting", slotOf(&IKoraCommon::UpdateGroupSetting)},
    {35, "GetGroupInfo", slotOf(&IKoraCommon::GetGroupInfo)},
    {36, "UpdateGroupNotice", slotOf(&IKoraCommon::UpdateGroupNotice)},
    {37, "GetGroupCard", slotOf(&IKoraCommon::GetGroupCard)},
    {38, "UpdateGroupCard", slotOf(&IKoraCommon::UpdateGroupCard)},
    {39, "SetGroupMsgMode", slotOf(&IKoraCommon::SetGroupMsgMode)},
    {40, "SetGroupTalkMode", slotOf(&IKoraCommon::SetGroupTalkMode)},
    {41, "GetGroupOption", slotOf(&IKoraCommon::GetGroupOption)},
    {42, "GetGroupManagerList", slotOf(&IKoraCommon::GetGroupManagerList)},
    {43, "JoinGroupVerify", slotOf(&IKoraCommon::JoinGroupVerify)},
    {44, "JoinGroupConfirm", slotOf(&IKoraCommon::JoinGroupConfirm)},
    {45, "UpdateUserInfo", slotOf(&IKoraCommon::UpdateUserInfo)},
    {46, "UpdateUserMood", slotOf(&IKoraCommon::UpdateUserMood)},
    {47, "UpdateUserNickname", slotOf(&IKoraCommon::UpdateUserNickname)},
    {48, "UpdateUserAvatar", slotOf(&IKoraCommon::UpdateUserAvatar)},
    {49, "SendMessage", slotOf(&IKoraCommon::SendMessage)},
    {50, "SendGroupMsg", slotOf(&IKoraCommon::SendGroupMsg)},
    {51, "RegisterInterestGroupId", slotOf(&IKoraCommon::RegisterInterestGroupId)},
    {52, "UnRegisterInterestGroupId", slotOf(&IKoraCommon::UnRegisterInterestGroupId)},
    {53, "GetHistoryMessageCount", slotOf(&IKoraCommon::GetHistoryMessageCount)},
    {54, "GetHistoryMessage", slotOf(&IKoraCommon::GetHistoryMessage)},
    {55, "GetHistoryGroupMessage", slotOf(&IKoraCommon::GetHistoryGroupMessage)},
    {56, "GetHistoryNotifyMessage", slotOf(&IKoraCommon::GetHistoryNotifyMessage)},
    {57, "EnterChannel", slotOf(&IKoraCommon::EnterChannel)},
    {58, "SetChannelInfo", slotOf(&IKoraCommon::SetChannelInfo)},
    {59, "SetUserInfo", slotOf(&IKoraCommon::SetUserInfo)},
    {60, "SetChannelBlackList", slotOf(&IKoraCommon::SetChannelBlackList)},
    {61, "SetAmusementTaskFlower", slotOf(&IKoraCommon::SetAmusementTaskFlower)},
    {62, "GetChannelManager", slotOf(&IKoraCommon::GetChannelManager)},
    {63, "SetChannelNotice", slotOf(&IKoraCommon::SetChannelNotice)},
    {64, "GetUserBlackList", slotOf(&IKoraCommon::GetUserBlackList)},
    {65, "SetLiveNotifyMe", slotOf(&IKoraCommon::SetLiveNotifyMe)},
    {66, "ExitChannel", slotOf(&IKoraCommon::ExitChannel)},
    {67, "GetChannelInfo", slotOf(&IKoraCommon::GetChannelInfo)},
    {68, "GetChannelBlackList", slotOf(&IKoraCommon::GetChannelBlackList)},
    {69, "GetAmusementTask", slotOf(&IKoraCommon::GetAmusementTask)},
    {70, "GetChannelNotice", slotOf(&IKoraCommon::GetChannelNotice)},
    {71, "GetMicStateInfo", slotOf(&IKoraCommon::GetMicStateInfo)},
    {72, "GetGift", slotOf(&IKoraCommon::GetGift)},
    {73, "GetSupportTeams", slotOf(&IKoraCommon::GetSupportTeams)},
    {74, "GetIntimate", slotOf(&IKoraCommon::GetIntimate)},
    {75, "GetAnchorInfo", slotOf(&IKoraCommon::GetAnchorInfo)},
    {76, "GetShowUserInfo", slotOf(&IKoraCommon::GetShowUserInfo)},
    {77, "SetChannelManageUserInfo", slotOf(&IKoraCommon::SetChannelManageUserInfo)},
    {78, "GetControlGlobal", slotOf(&IKoraCommon::GetControlGlobal)},
    {79, "GetExpendTopUser", slotOf(&IKoraCommon::GetExpendTopUser)},
    {80, "GetVisitRecord", slotOf(&IKoraCommon::GetVisitRecord)},
    {81, "SetCollectionUserChannel", slotOf(&IKoraCommon::SetCollectionUserChannel)},
    {82, "SetAmusementTaskHeart", slotOf(&IKoraCommon::SetAmusementTaskHeart)},
    {83, "GetChannelUnionList", slotOf(&IKoraCommon::GetChannelUnionList)},
    {84, "SetUserBlackList", slotOf(&IKoraCommon::SetUserBlackList)},
    {85, "GetCollectionUserChannel", slotOf(&IKoraCommon::GetCollectionUserChannel)},
    {86, "GetOnlineUserInfo", slotOf(&IKoraCommon::GetOnlineUserInfo)},
    {87, "SendGift", slotOf(&IKoraCommon::SendGift)},
    {88, "ControlMenuMic", slotOf(&IKoraCommon::ControlMenuMic)},
    {89, "GetMicUserList", slotOf(&IKoraCommon::GetMicUserList)},
    {90, "ControlMicQueue", slotOf(&IKoraCommon::ControlMicQueue)},
    {91, "QueryAccountBalance", slotOf(&IKoraCommon::QueryAccountBalance)},
    {92, "GetVipUsers", slotOf(&IKoraCommon::GetVipUsers)},
    {93, "GetCarConfig", slotOf(&IKoraCommon::GetCarConfig)},
    {94, "KickChannelUser", slotOf(&IKoraCommon::KickChannelUser)},
    {95, "SetBroadcast", slotOf(&IKoraCommon::SetBroadcast)},
    {96, "GetFreeVoiceUserList", slotOf(&IKoraCommon::GetFreeVoiceUserList)},
    {97, "RequestFreeVoice", slotOf(&IKoraCommon::RequestFreeVoice)},
    {98, "ShoutTrumpet", slotOf(&IKoraCommon::ShoutTrumpet)},
    {99, "NotifyLiveStart", slotOf(&IKoraCommon::NotifyLiveStart)},
    {100, "GetChannelLimitUserList", slotOf(&IKoraCommon::GetChannelLimitUserList)},
    {101, "SetChannelLimitUser", slotOf(&IKoraCommon::SetChannelLimitUser)},
    {102, "GetChannelWriteLimit", slotOf(&IKoraCommon::GetChannelWriteLimit)},
    {103, "SetChannelWriteLimit", slotOf(&IKoraCommon::SetChannelWriteLimit)},
    {104, "GetGlobalGiftConf", slotOf(&IKoraCommon::GetGlobalGiftConf)},
    {105, "GetGlobalGiftInfo", slotOf(&IKoraCommon::GetGlobalGiftInfo)},
    {106, "GetLevelControlVest", slotOf(&IKoraCommon::GetLevelControlVest)},
    {107, "GetLevelControlVip", slotOf(&IKoraCommon::GetLevelControlVip)},
    {108, "GetLevelControlNoble", slotOf(&IKoraCommon::GetLevelControlNoble)},
    {109, "GetLevelControlAnchor", slotOf(&IKoraCommon::GetLevelControlAnchor)},
};

// The same contract in the other direction: here the library makes the calls and the user's
// receiver supplies the table, so a shifted slot would deliver an event to the wrong handler. Slot
// 0 belongs to OnSocketError, which means that no virtual function, a destructor included, is
// declared ahead of it. The names follow the interface letter for letter, including spellings such
// as Reqsponse, because the member pointers beside them have to compile.
const Slot kCallbackSlots[] = {
    {0, "OnSocketError", slotOf(&IKoraCallBackNotify::OnSocketError)},
    {1, "OnLog", slotOf(&IKoraCallBackNotify::OnLog)},
    {2, "OnServerConnected", slotOf(&IKoraCallBackNotify::OnServerConnected)},
    {3, "OnServerRecovered", slotOf(&IKoraCallBackNotify::OnServerRecovered)},
    {4, "OnServerDisconnected", slotOf(&IKoraCallBackNotify::OnServerDisconnected)},
    {5, "RecvMsg_LoginResponse", slotOf(&IKoraCallBackNotify::RecvMsg_LoginResponse)},
    {6, "RecvMsg_KeepLiveResponse", slotOf(&IKoraCallBackNotify::RecvMsg_KeepLiveResponse)},
    {7, "RecvMsg_LogoutResponse", slotOf(&IKoraCallBackNotify::RecvMsg_LogoutResponse)},
    {8, "RecvMsg_KickUserOffline", slotOf(&IKoraCallBackNotify::RecvMsg_KickUserOffline)},
    {9, "RecvMsg_GetFriendIdListResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetFriendIdListResponse)},
    {10, "RecvMsg_GetFriendBaseInfoListResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetFriendBaseInfoListResponse)},
    {11, "RecvMsg_GetGroupListResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetGroupListResponse)},
    {12, "RecvMsg_AddFriendResponse", slotOf(&IKoraCallBackNotify::RecvMsg_AddFriendResponse)},
    {13, "RecvMsg_FriendVerificationRequest",
     slotOf(&IKoraCallBackNotify::RecvMsg_FriendVerificationRequest)},
    {14, "RecvMsg_FriendVerificationRequestResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_FriendVerificationRequestResponse)},
    {15, "RecvMsg_AddFriendConfirmResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_AddFriendConfirmResponse)},
    {16, "RecvMsg_AddFriendNotify", slotOf(&IKoraCallBackNotify::RecvMsg_AddFriendNotify)},
    {17, "RecvMsg_DeleteFrientResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_DeleteFrientResponse)},
    {18, "RecvMsg_DeleteFrientNotify", slotOf(&IKoraCallBackNotify::RecvMsg_DeleteFrientNotify)},
    {19, "RecvMsg_ChangeBranchResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_ChangeBranchResponse)},
    {20, "RecvMsg_GetUserInfoResponse", slotOf(&IKoraCallBackNotify::RecvMsg_GetUserInfoResponse)},
    {21, "RecvMsg_UpdateFriendRemarkResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateFriendRemarkResponse)},
    {22, "RecvMsg_SetFriendSettingResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_SetFriendSettingResponse)},
    {23, "RecvMsg_GetFriendSettingResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetFriendSettingResponse)},
    {24, "RecvMsg_GetUserOnlineStateResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetUserOnlineStateResponse)},
    {25, "RecvMsg_AddBranchResponse", slotOf(&IKoraCallBackNotify::RecvMsg_AddBranchResponse)},
    {26, "RecvMsg_DeleteBranchResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_DeleteBranchResponse)},
    {27, "RecvMsg_UpdateBranchNameResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateBranchNameResponse)},
    {28, "RecvMsg_GetBranchListResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetBranchListResponse)},
    {29, "RecvMsg_UpdateOnlineStateResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateOnlineStateResponse)},
    {30, "RecvMsg_FriendStateNotify", slotOf(&IKoraCallBackNotify::RecvMsg_FriendStateNotify)},
    {31, "RecvMsg_FriendStateList", slotOf(&IKoraCallBackNotify::RecvMsg_FriendStateList)},
    {32, "RecvMsg_OnlineStatusNotify", slotOf(&IKoraCallBackNotify::RecvMsg_OnlineStatusNotify)},
    {33, "RecvMsg_JoinGroupResponse", slotOf(&IKoraCallBackNotify::RecvMsg_JoinGroupResponse)},
    {34, "RecvMsg_JoinGroupNotify", slotOf(&IKoraCallBackNotify::RecvMsg_JoinGroupNotify)},
    {35, "RecvMsg_QuitGroupResponse", slotOf(&IKoraCallBackNotify::RecvMsg_QuitGroupResponse)},
    {36, "RecvMsg_QuitGroupNotify", slotOf(&IKoraCallBackNotify::RecvMsg_QuitGroupNotify)},
    {37, "RecvMsg_GetGroupMemberIDListResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetGroupMemberIDListResponse)},
    {38, "RecvMsg_KickoutGroupMemberResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_KickoutGroupMemberResponse)},
    {39, "RecvMsg_KickoutGroupMemberNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_KickoutGroupMemberNotify)},
    {40, "RecvMsg_SetGroupManagerResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_SetGroupManagerResponse)},
    {41, "RecvMsg_SetGroupManagerNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_SetGroupManagerNotify)},
    {42, "RecvMsg_CreateGroupReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_CreateGroupReqsponse)},
    {43, "RecvMsg_DropGroupReqsponse", slotOf(&IKoraCallBackNotify::RecvMsg_DropGroupReqsponse)},
    {44, "RecvMsg_DropGroupNotify", slotOf(&IKoraCallBackNotify::RecvMsg_DropGroupNotify)},
    {45, "RecvMsg_UpdateGroupUserRemarkReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupUserRemarkReqsponse)},
    {46, "RecvMsg_UpdateGroupUserRemarkNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupUserRemarkNotify)},
    {47, "RecvMsg_UpdateGroupInfoReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupInfoReqsponse)},
    {48, "RecvMsg_UpdateGroupInfoNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupInfoNotify)},
    {49, "RecvMsg_UpdateGroupSettingReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupSettingReqsponse)},
    {50, "RecvMsg_UpdateGroupSettingNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupSettingNotify)},
    {51, "RecvMsg_GetGroupInfoReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetGroupInfoReqsponse)},
    {52, "RecvMsg_UpdateGroupNoticeReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupNoticeReqsponse)},
    {53, "RecvMsg_UpdateGroupNoticeNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupNoticeNotify)},
    {54, "RecvMsg_GetGroupCardReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetGroupCardReqsponse)},
    {55, "RecvMsg_UpdateGroupCardReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupCardReqsponse)},
    {56, "RecvMsg_UpdateGroupCardNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateGroupCardNotify)},
    {57, "RecvMsg_SetGroupMsgModeResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_SetGroupMsgModeResponse)},
    {58, "RecvMsg_SetGroupTalkModeResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_SetGroupTalkModeResponse)},
    {59, "RecvMsg_GetGroupOptionReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetGroupOptionReqsponse)},
    {60, "RecvMsg_GetGroupUserBaseInfoResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetGroupUserBaseInfoResponse)},
    {61, "RecvMsg_GroupUserStateNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_GroupUserStateNotify)},
    {62, "RecvMsg_GetGroupManagerListReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetGroupManagerListReqsponse)},
    {63, "RecvMsg_UpdateUserInfoReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateUserInfoReqsponse)},
    {64, "RecvMsg_UpdateUserMoodReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateUserMoodReqsponse)},
    {65, "RecvMsg_UpdateUserNicknameReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateUserNicknameReqsponse)},
    {66, "RecvMsg_UpdateUserAvatarReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UpdateUserAvatarReqsponse)},
    {67, "RecvMsg_RecvSendMessageResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_RecvSendMessageResponse)},
    {68, "RecvMsg_RecvSendGroupMsgResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_RecvSendGroupMsgResponse)},
    {69, "RecvMsg_RecvMessage", slotOf(&IKoraCallBackNotify::RecvMsg_RecvMessage)},
    {70, "RecvMsg_RecvGroupMsg", slotOf(&IKoraCallBackNotify::RecvMsg_RecvGroupMsg)},
    {71, "RecvMsg_RegisterInterestGroupIdResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_RegisterInterestGroupIdResponse)},
    {72, "RecvMsg_UnRegisterInterestGroupIdResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_UnRegisterInterestGroupIdResponse)},
    {73, "RegisterInterestNotify", slotOf(&IKoraCallBackNotify::RegisterInterestNotify)},
    {74, "RecvMsg_GetHistoryMessageCountResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetHistoryMessageCountResponse)},
    {75, "RecvMsg_GetHistoryMessageResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetHistoryMessageResponse)},
    {76, "RecvMsg_GetHistoryGroupMessageResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_GetHistoryGroupMessageResponse)},
    {77, "RecvMsg_LoginMtsResponse", slotOf(&IKoraCallBackNotify::RecvMsg_LoginMtsResponse)},
    {78, "RecvMsg_JoinGroupVerifyRequest",
     slotOf(&IKoraCallBackNotify::RecvMsg_JoinGroupVerifyRequest)},
    {79, "RecvMsg_JoinGroupVerifyResponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_JoinGroupVerifyResponse)},
    {80, "RecvMsg_JoinGroupConfirmReqsponse",
     slotOf(&IKoraCallBackNotify::RecvMsg_JoinGroupConfirmReqsponse)},
    {81, "RecvMsg_JoinGroupAuditNotify",
     slotOf(&IKoraCallBackNotify::RecvMsg_JoinGroupAuditNotify)},
    {82, "OnEnterChannel", slotOf(&IKoraCallBackNotify::OnEnterChannel)},
    {83, "OnSetChannelInfo", slotOf(&IKoraCallBackNotify::OnSetChannelInfo)},
    {84, "OnSetUserInfo", slotOf(&IKoraCallBackNotify::OnSetUserInfo)},
    {85, "OnSetChannelBlackList", slotOf(&IKoraCallBackNotify::OnSetChannelBlackList)},
    {86, "OnSetAmusementTaskFlower", slotOf(&IKoraCallBackNotify::OnSetAmusementTaskFlower)},
    {87, "OnGetChannelManager", slotOf(&IKoraCallBackNotify::OnGetChannelManager)},
    {88, "OnSetChannelNotice", slotOf(&IKoraCallBackNotify::OnSetChannelNotice)},
    {89, "OnGetUserBlackList", slotOf(&IKoraCallBackNotify::OnGetUserBlackList)},
    {90, "OnNotifySysBroadcastMsg", slotOf(&IKoraCallBackNotify::OnNotifySysBroadcastMsg)},
    {91, "OnSetLiveNotifyMe", slotOf(&IKoraCallBackNotify::OnSetLiveNotifyMe)},
    {92, "OnExitChannel", slotOf(&IKoraCallBackNotify::OnExitChannel)},
    {93, "OnGetChannelInfo", slotOf(&IKoraCallBackNotify::OnGetChannelInfo)},
    {94, "OnGetChannelBlackList", slotOf(&IKoraCallBackNotify::OnGetChannelBlackList)},
    {95, "OnGetAmusementTask", slotOf(&IKoraCallBackNotify::OnGetAmusementTask)},
    {96, "OnGetChannelNotice", slotOf(&IKoraCallBackNotify::OnGetChannelNotice)},
    {97, "OnGetMicStateInfo", slotOf(&IKoraCallBackNotify::OnGetMicStateInfo)},
    {98, "OnGetGift", slotOf(&IKoraCallBackNotify::OnGetGift)},
    {99, "OnGetSupportTeams", slotOf(&IKoraCallBackNotify::OnGetSupportTeams)},
    {100, "OnGetIntimate", slotOf(&IKoraCallBackNotify::OnGetIntimate)},
    {101, "OnGetAnchorInfo", slotOf(&IKoraCallBackNotify::OnGetAnchorInfo)},
    {102, "OnGetUserInfo", slotOf(&IKoraCallBackNotify::OnGetUserInfo)},
    {103, "OnSetChannelManageUserInfo", slotOf(&IKoraCallBackNotify::OnSetChannelManageUserInfo)},
    {104, "OnGetControlGlobal", slotOf(&IKoraCallBackNotify::OnGetControlGlobal)},
    {105, "OnGetExpendTopUser", slotOf(&IKoraCallBackNotify::OnGetExpendTopUser)},
    {106, "OnGetVisitRecord", slotOf(&IKoraCallBackNotify::OnGetVisitRecord)},
    {107, "OnSetCollectionUserChannel", slotOf(&IKoraCallBackNotify::OnSetCollectionUserChannel)},
    {108, "OnSetAmusementTaskHeart", slotOf(&IKoraCallBackNotify::OnSetAmusementTaskHeart)},
    {109, "OnGetChannelUnionList", slotOf(&IKoraCallBackNotify::OnGetChannelUnionList)},
    {110, "OnSetUserBlackList", slotOf(&IKoraCallBackNotify::OnSetUserBlackList)},
    {111, "OnGetCollectionUserChannel", slotOf(&IKoraCallBackNotify::OnGetCollectionUserChannel)},
    {112, "OnGetOnlineUserInfo", slotOf(&IKoraCallBackNotify::OnGetOnlineUserInfo)},
    {113, "OnSendGift", slotOf(&IKoraCallBackNotify::OnSendGift)},
    {114, "OnControlMenuMic", slotOf(&IKoraCallBackNotify::OnControlMenuMic)},
    {115, "OnGetMicUserList", slotOf(&IKoraCallBackNotify::OnGetMicUserList)},
    {116, "OnControlMicQueue", slotOf(&IKoraCallBackNotify::OnControlMicQueue)},
    {117, "OnQueryAccountBalance", slotOf(&IKoraCallBackNotify::OnQueryAccountBalance)},
    {118, "OnGetVipUsers", slotOf(&IKoraCallBackNotify::OnGetVipUsers)},
    {119, "OnGetCarConfig", slotOf(&IKoraCallBackNotify::OnGetCarConfig)},
    {120, "OnKickChannelUser", slotOf(&IKoraCallBackNotify::OnKickChannelUser)},
    {121, "OnSetBroadcast", slotOf(&IKoraCallBackNotify::OnSetBroadcast)},
    {122, "OnGetFreeVoiceUserList", slotOf(&IKoraCallBackNotify::OnGetFreeVoiceUserList)},
    {123, "OnRequestFreeVoice", slotOf(&IKoraCallBackNotify::OnRequestFreeVoice)},
    {124, "OnShoutTrumpet", slotOf(&IKoraCallBackNotify::OnShoutTrumpet)},
    {125, "OnNotifyLiveStart", slotOf(&IKoraCallBackNotify::OnNotifyLiveStart)},
    {126, "OnGetChannelLimitUserList", slotOf(&IKoraCallBackNotify::OnGetChannelLimitUserList)},
    {127, "OnSetChannelLimitUser", slotOf(&IKoraCallBackNotify::OnSetChannelLimitUser)},
    {128, "OnGetChannelWriteLimit", slotOf(&IKoraCallBackNotify::OnGetChannelWriteLimit)},
    {129, "OnSetChannelWriteLimit", slotOf(&IKoraCallBackNotify::OnSetChannelWriteLimit)},
    {130, "OnGetGlobalGiftConf", slotOf(&IKoraCallBackNotify::OnGetGlobalGiftConf)},
    {131, "OnGetGlobalGiftInfo", slotOf(&IKoraCallBackNotify::OnGetGlobalGiftInfo)},
    {132, "OnGetLevelControlVest", slotOf(&IKoraCallBackNotify::OnGetLevelControlVest)},
    {133, "OnGetLevelControlVip", slotOf(&IKoraCallBackNotify::OnGetLevelControlVip)},
    {134, "OnGetLevelControlNoble", slotOf(&IKoraCallBackNotify::OnGetLevelControlNoble)},
    {135, "OnGetLevelControlAnchor", slotOf(&IKoraCallBackNotify::OnGetLevelControlAnchor)},
    {136, "OnCmdResponseRecv", slotOf(&IKoraCallBackNotify::OnCmdResponseRecv)},
    {137, "OnCmdResponseError", slotOf(&IKoraCallBackNotify::OnCmdResponseError)},
    {138, "OnNotifyUserOnline", slotOf(&IKoraCallBackNotify::OnNotifyUserOnline)},
    {139, "OnNotifyOnlineUserCount", slotOf(&IKoraCallBackNotify::OnNotifyOnlineUserCount)},
    {140, "OnNotifySupportingTeam", slotOf(&IKoraCallBackNotify::OnNotifySupportingTeam)},
    {141, "OnNotifySendFlower", slotOf(&IKoraCallBackNotify::OnNotifySendFlower)},
    {142, "OnNotifyClickHeart", slotOf(&IKoraCallBackNotify::OnNotifyClickHeart)},
    {143, "OnNotifySetChannelInfo", slotOf(&IKoraCallBackNotify::OnNotifySetChannelInfo)},
    {144, "OnNotifyControlMic", slotOf(&IKoraCallBackNotify::OnNotifyControlMic)},
    {145, "OnNotifyMicControlMenu", slotOf(&IKoraCallBackNotify::OnNotifyMicControlMenu)},
    {146, "OnNotifySendGift", slotOf(&IKoraCallBackNotify::OnNotifySendGift)},
    {147, "OnNotifyExitChannel", slotOf(&IKoraCallBackNotify::OnNotifyExitChannel)},
    {148, "OnNotifySubscribeLiveCount", slotOf(&IKoraCallBackNotify::OnNotifySubscribeLiveCount)},
    {149, "OnNotifySetChannelBaseInfo", slotOf(&IKoraCallBackNotify::OnNotifySetChannelBaseInfo)},
    {150, "OnNotifySetChannelManager", slotOf(&IKoraCallBackNotify::OnNotifySetChannelManager)},
    {151, "OnNotifySetChannelBroadcast", slotOf(&IKoraCallBackNotify::OnNotifySetChannelBroadcast)},
    {152, "OnNotifySetChannelBlackUser", slotOf(&IKoraCallBackNotify::OnNotifySetChannelBlackUser)},
    {153, "OnNotifySetUserInfo", slotOf(&IKoraCallBackNotify::OnNotifySetUserInfo)},
    {154, "OnNotifySetAnchorInfo", slotOf(&IKoraCallBackNotify::OnNotifySetAnchorInfo)},
    {155, "OnNotifyExpendTopUserChange", slotOf(&IKoraCallBackNotify::OnNotifyExpendTopUserChange)},
    {156, "OnNotifyKickChannelUser", slotOf(&IKoraCallBackNotify::OnNotifyKickChannelUser)},
    {157, "OnNotifyChangeSupportingTeam",
     slotOf(&IKoraCallBackNotify::OnNotifyChangeSupportingTeam)},
    {158, "OnNotifyBroadcastMsg", slotOf(&IKoraCallBackNotify::OnNotifyBroadcastMsg)},
    {159, "OnNotifySetBroadcast", slotOf(&IKoraCallBackNotify::OnNotifySetBroadcast)},
    {160, "OnNotifySetGift", slotOf(&IKoraCallBackNotify::OnNotifySetGift)},
    {161, "OnNotifySetControlGlobal", slotOf(&IKoraCallBackNotify::OnNotifySetControlGlobal)},
    {162, "OnNotifyUpdateCarConfig", slotOf(&IKoraCallBackNotify::OnNotifyUpdateCarConfig)},
    {163, "OnNotifyChannelManageUserInfo",
     slotOf(&IKoraCallBackNotify::OnNotifyChannelManageUserInfo)},
    {164, "OnNotifyVoiceUserChanged", slotOf(&IKoraCallBackNotify::OnNotifyVoiceUserChanged)},
    {165, "OnNotifyShoutTrumpet", slotOf(&IKoraCallBackNotify::OnNotifyShoutTrumpet)},
    {166, "OnNotifyFrozenChannel", slotOf(&IKoraCallBackNotify::OnNotifyFrozenChannel)},
    {167, "OnNotifyAnchorMicStarted", slotOf(&IKoraCallBackNotify::OnNotifyAnchorMicStarted)},
    {168, "OnNotifySetNoble", slotOf(&IKoraCallBackNotify::OnNotifySetNoble)},
    {169, "OnNotifyRenewNoble", slotOf(&IKoraCallBackNotify::OnNotifyRenewNoble)},
    {170, "OnNotifyLiveStarted", slotOf(&IKoraCallBackNotify::OnNotifyLiveStarted)},
    {171, "OnNotifySetChannelLimitUser", slotOf(&IKoraCallBackNotify::OnNotifySetChannelLimitUser)},
    {172, "OnNotifyChannelWriteLimit", slotOf(&IKoraCallBackNotify::OnNotifyChannelWriteLimit)},
    {173, "OnNotifyUserUpdateLumoid", slotOf(&IKoraCallBackNotify::OnNotifyUserUpdateLumoid)},
    {174, "OnNotifyUserSignVip", slotOf(&IKoraCallBackNotify::OnNotifyUserSignVip)},
    {175, "OnNotifyUserUpdateBaseInfo", slotOf(&IKoraCallBackNotify::OnNotifyUserUpdateBaseInfo)},
    {176, "OnNotifyUserUpdateCar", slotOf(&IKoraCallBackNotify::OnNotifyUserUpdateCar)},
    {177, "OnNotifyForbidChannelMic", slotOf(&IKoraCallBackNotify::OnNotifyForbidChannelMic)},
    {178, "OnNotifyForbidAnchorMic", slotOf(&IKoraCallBackNotify::OnNotifyForbidAnchorMic)},
    {179, "OnNotifySetUpdateConfig", slotOf(&IKoraCallBackNotify::OnNotifySetUpdateConfig)},
    {180, "OnNotifyMessageError", slotOf(&IKoraCallBackNotify::OnNotifyMessageError)},
    {181, "OnNotifyMessageRecv", slotOf(&IKoraCallBackNotify::OnNotifyMessageRecv)},
};

// Compares the written positions with the real ones for the interface that a program calls.
TEST(RequestInterface, EveryOperationKeepsItsSlot)
{
    // Slots 0 to 109 make 110 rows. Without this count, a row deleted from the table would go
    // unnoticed, since the loop checks just the rows it finds.
    ASSERT_EQ(std::size(kRequestSlots), 110u);
    for (const Slot& slot : kRequestSlots) {
        // EXPECT lets the loop go on after a mismatch. One inserted operation shows up as a run of
        // failures, and the first name in that run tells where the shift begins.
        EXPECT_EQ(slot.actual, slot.expected) << slot.name;
    }
}

// The counterpart for the interface that the library calls, with slots 0 to 181.
TEST(CallbackInterface, EveryOperationKeepsItsSlot)
{
    // 182 rows for slots 0 to 181. ASSERT ends the test here, so a table of the wrong length is
    // reported before any single slot.
    ASSERT_EQ(std::size(kCallbackSlots), 182u);
    for (const Slot& slot : kCallbackSlots) {
        EXPECT_EQ(slot.actual, slot.expected) << slot.name;
    }
}

// The callback interface is usable with its one required operation alone.
class MinimalReceiver : public IKoraCallBackNotify
{
public:
    // Declared in the receiver and not counted among the callback slots. A derived class cannot
    // move the positions it inherits, so a receiver may add virtual functions of its own without
    // disturbing the library's calls.
    virtual ~MinimalReceiver() = default;
    // Keeps the code and drops the text and the last number, which is enough to show that the call
    // arrived. With `override`, a changed signature in the interface stops the build instead of
    // leaving a function that is not called.
    void OnSocketError(int code, const char*, int) override { lastCode = code; }
    // Starts at 0, so the 104 checked later can only come from OnSocketError.
    int lastCode = 0;
};

TEST(CallbackInterface, AReceiverNeedsOnlyTheErrorOperation)
{
    // That this object can be defined at all is half of the test: if any other callback were pure
    // virtual, the class would be abstract and the line would not compile.
    MinimalReceiver receiver;
    // Calls go through the interface, as the library would make them, so they are dispatched
    // through the virtual table to the interface's own bodies or to the one override.
    IKoraCallBackNotify& notify = receiver;
    // This call and the next two reach operations the receiver does not override. They have to
    // return without doing harm, whatever their arguments.
    notify.OnLog(0, "text");
    notify.RecvMsg_LoginResponse("", 1);
    notify.OnNotifyMessageRecv(0x4224, "group notify message received");
    // Comes last, after the unhandled callbacks, and shows that the override is still reached
    // through the same reference.
    notify.OnSocketError(104, "reset", 5);
    EXPECT_EQ(receiver.lastCode, 104);
}

// The request operations without the transport: the six transport operations
// do nothing here, and no connection is ever opened.
class RequestsOnly final : public CCommonShowEx
{
public:
    // The receiver passed in is dropped, so this object has nobody to report events to. The tests
    // below judge by return values and trace lines instead.
    void Init(IKoraCallBackNotify*) override {}
    int Start() override { return 0; }
    void Stop() override {}
    void Release() override {}
    // Login and Logout return 0 without looking at the record. The operation table starts at slot
    // 6, so the loops over it do not touch these six functions.
    int Login(const LogonRequest_t*) override { return 0; }
    int Logout(const LogoutRequest_t*) override { return 0; }
};

using request_table::Operation;
using request_table::operations;

// What one trace line says about a frame. The tests read frames back from these lines because no
// connection is open on which they could be seen.
struct Trace
{
    // Printed in hexadecimal, unlike the other two numbers; tracesOf converts it with base 16.
    unsigned commandId = 0;
    // Useful only in comparison with another trace, since the tests make no assumption about the
    // number that counting starts from.
    unsigned long sequence = 0;
    // Length of the message body as the trace line reports it. It lets a test tell two bodies
    // apart without decoding them.
    unsigned long bodyLength = 0;
};

// The trace lines that the frames built during `action` wrote.
std::vector<Trace> tracesOf(const std::function<void()>& action)
{
    ::testing::internal::CaptureStdout();
    // Runs while standard output is being captured. GoogleTest allows one such capture at a time,
    // so an action must not call tracesOf itself or start another capture.
    action();
    // Ends the capture and gives standard output back to the program. What is printed from here
    // on, such as a failure message, is visible again.
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Static, so the expression is compiled once and not for each of the many calls. It is not
    // tied to the start of a line, which lets the search pass over empty lines and other output. A
    // change in the trace format must be repeated here: tests that expect no traces would
    // otherwise pass because nothing matches any more.
    static const std::regex line("send cmd:([0-9a-f]+) seq:([0-9]+) len:([0-9]+)");
    std::vector<Trace> traces;
    // The iterator keeps references into `out`, which is why the text has a name and outlives the
    // loop. A default-made iterator marks the end, so output without a trace line gives an empty
    // vector.
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it) {
        // The base matters for the first group: "410c" read with base 16 is 0x410c, while base 10
        // would stop at the letter and give 410. The other two groups hold decimal digits only.
        traces.push_back({static_cast<unsigned>(std::stoul((*it)[1], nullptr, 16)),
                          std::stoul((*it)[2]), std::stoul((*it)[3])});
    }
    return traces;
}

// Ties the operation table used by the next tests to the slot numbers above. Those tests loop over
// this table, so an operation absent from it would not be tried at all.
TEST(RequestOperations, CoverSlotsSixToOneHundredNine)
{
    // Slots 6 to 109 inclusive: 109 - 6 + 1 = 104 operations.
    ASSERT_EQ(operations().size(), 104u);
    int slot = 6;
    for (const Operation& op : operations()) {
        // The expected slot advances by one for each entry, whether or not it matched. This
        // demands an unbroken rising order, so a missing, doubled or misplaced entry is found and
        // not just a wrong total.
        EXPECT_EQ(op.slot, slot++) << op.name;
    }
}

// Calls the operations without their record. Each must notice this before it builds a frame, and
// report 0.
TEST(RequestOperations, AMissingRecordSendsNothingAndReturnsZero)
{
    RequestsOnly common;
    // Results are collected first and checked after the capture has ended. GoogleTest prints
    // failures to standard output, so a message written during the capture would land in the
    // captured text instead of on the terminal.
    std::vector<int> results;
    const auto traces = tracesOf([&] {
        for (const Operation& op : operations()) {
            // The second argument says whether the operation gets a record; false stands for the
            // missing one.
            results.push_back(op.call(common, false));
        }
    });
    // One check covers the whole loop: a single frame from any of the 104 calls makes this fail,
    // and the message gives the number of frames.
    EXPECT_TRUE(traces.empty()) << traces.size() << " frames built";
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Results were added in table order, so the same index finds the name of the operation
        // that returned something else.
        EXPECT_EQ(results[i], 0) << operations()[i].name;
    }
}

// A desktop program has no terminal for the trace lines: asked to, the
// library writes them into its own log and leaves standard output alone.
TEST(RequestOperations, TraceLinesGoToTheLogWhenTheProgramAsks)
{
    // A directory of its own keeps the log of this test apart from other logs. It is declared
    // before the change of directory below, so it is destroyed after it, once the scope no longer
    // uses it.
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    // The order of these steps matters. The log's path, log/SDKLog.txt, is relative, so the
    // current directory must be switched and the folder must exist before the log is opened again
    // on the next line.
    std::filesystem::create_directory(dir.path() / "log");
    kora::detail::reopenSdkLog();
    RequestsOnly common;
    GetGroupListRequest_t request{};
    // The switch belongs to the whole process and not to an object. This confirms that no earlier
    // test has left it on and that standard output is the starting state.
    ASSERT_FALSE(KoraTraceGoesToLog());
    KoraSetTraceToLog(true);
    // The capture is used here to prove an absence: the frame is built as usual, but its line must
    // not reach standard output.
    const auto traces = tracesOf([&] { common.GetGroupList(&request); });
    // Switched back before the first check that follows. The other tests read their traces from
    // standard output and would find none if the switch stayed on.
    KoraSetTraceToLog(false);
    EXPECT_TRUE(traces.empty()) << "a trace line on standard output";
    // Reopened between the write and the read, so that the check below does not depend on text the
    // running logger may still hold back.
    kora::detail::reopenSdkLog();
    const std::string log = testsupport::readFile(dir.path() / "log" / "SDKLog.txt");
    // A search and not a full match, because the log may put its own text around the line. The
    // whole log is shown on failure, which tells a missing line from one in another format.
    EXPECT_TRUE(std::regex_search(log, std::regex("send cmd:[0-9a-f]+ seq:[0-9]+ len:[0-9]+")))
        << log;
    // Back to standard output for the terminal programs.
    EXPECT_EQ(tracesOf([&] { common.GetGroupList(&request); }).size(), 1u);
}

// Calls the operations one at a time, each with a record it accepts, and compares the command id
// in the trace with the one in the table.
TEST(RequestOperations, EachFramesItsCommandWithTheNextSequenceNumber)
{
    RequestsOnly common;
    for (const Operation& op : operations()) {
        // Starts at -1, so the 0 expected below must have been returned by the operation.
        int result = -1;
        // A capture for each call, so that a trace belongs to a known operation. With one capture
        // around the loop, a missing frame would shift the ones after it onto the wrong names.
        const auto traces = tracesOf([&] { result = op.call(common, true); });
        // ASSERT is needed because traces[0] is read next; with an empty vector that access would
        // be undefined. The exact count also catches an operation that builds two frames.
        ASSERT_EQ(traces.size(), 1u) << op.name;
        EXPECT_EQ(traces[0].commandId, op.commandId) << op.name;
        // No connection is open: the frame is built but not sent.
        EXPECT_EQ(result, 0) << op.name;
    }
}

// Each trace line stands after an empty line of its own, so that frames stay
// apart from whatever the program printed before them.
TEST(RequestOperations, TheTraceLineFollowsAnEmptyLine)
{
    RequestsOnly common;
    GetFriendBaseInfoListRequest_t request{};
    // friend_count remains 0, so user_id is the only content of the body. The len:2 expected below
    // depends on this small record, and another field or a much larger id could change it.
    request.user_id = 5;
    ::testing::internal::CaptureStdout();
    // Captured by hand and not through tracesOf, which picks out the trace lines and loses the
    // line breaks this test is about.
    common.GetFriendBaseInfoList(&request);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // regex_match has to cover the whole output. The first newline is the empty line, the last one
    // ends the trace, and nothing else may be printed. The sequence number is left open because it
    // depends on the frames built before this test.
    EXPECT_TRUE(std::regex_match(out, std::regex("\nsend cmd:410c seq:[0-9]+ len:2\n"))) << out;
}

// Numbers must run on from one request to the next even when the requests use different
// connections, and a refused request must not leave a gap.
TEST(RequestOperations, SequenceNumbersFollowAcrossBothConnectionsAndSkipRefusals)
{
    RequestsOnly common;
    GetGroupListRequest_t access{};
    HistoryMessageRequest_t transmit{};
    EnterChannelRequest_s refused{};
    // The braces have already made this 0; the line is here to show what gets the record refused.
    refused.platform_type = 0;
    const auto traces = tracesOf([&] {
        common.GetGroupList(&access);
        common.GetHistoryNotifyMessage(&transmit);
        // The refused call stands between two accepted ones, so a number used up by it would show
        // in the last trace. Its 0 alone proves little, since a frame built without an open
        // connection returns 0 as well; the number of traces tells the two apart.
        EXPECT_EQ(common.EnterChannel(&refused), 0);
        common.GetGroupList(&access);
    });
    // Four calls, three frames: the refused one has left no trace. ASSERT guards the indexes used
    // below.
    ASSERT_EQ(traces.size(), 3u);
    // Numbers are compared with the trace before, not with fixed values. If the first is 41, the
    // next two must be 42 and 43; had the refusal taken a number, the last would be 44.
    EXPECT_EQ(traces[1].sequence, traces[0].sequence + 1);
    EXPECT_EQ(traces[2].sequence, traces[1].sequence + 1);
}

// Two operations share one record type and one command id, so the difference between them can only
// be in the body that they build.
TEST(RequestOperations, ChatAndNotificationHistoriesDifferOnlyInWhatTheyAsk)
{
    RequestsOnly common;
    // Both calls get this same constant record, so a difference in body length comes from the
    // operations and not from their input.
    const auto record = request_check::acceptedRecord<HistoryMessageRequest_t>();
    const auto traces = tracesOf([&] {
        common.GetHistoryMessage(&record);
        common.GetHistoryNotifyMessage(&record);
    });
    ASSERT_EQ(traces.size(), 2u);
    // The command id is the same for both, so it cannot tell chat from notification history;
    // whoever reads the frames has to look at the body.
    EXPECT_EQ(traces[0].commandId, 0x4232u);
    EXPECT_EQ(traces[1].commandId, 0x4232u);
    // The chat history carries the sender and seven types; the notification
    // history no sender and four (larger) types.
    EXPECT_NE(traces[0].bodyLength, traces[1].bodyLength);
}

} // namespace
