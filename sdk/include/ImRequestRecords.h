#pragma once

// Request records of the instant-messaging and message-transfer operations
// (IKoraCommon slots 6 to 56). Plain byte-packed structures: every field
// follows the previous one without a gap, ids are unsigned 64-bit, texts are
// fixed arrays holding a NUL-terminated string (a text that fills its array
// without a NUL is read up to the array's end and no further). A record with
// a trailing list of one element is of variable length: the caller allocates
// room for the count it states. Records are read during the call only.

#include "KoraRecordsFwd.h"

#include <cstdint>

#pragma pack(push, 1)

// Friends, branches and the user's own profile.

struct GetFriendIdListRequest_t
{
    std::uint64_t user_id;
    std::uint64_t version_id;
};

// Friend_count ids follow the count; the caller allocates 12 + 8 x friend_count bytes.
struct GetFriendBaseInfoListRequest_t
{
    std::uint64_t user_id;
    std::uint32_t friend_count;
    std::uint64_t friend_id[1];
};

struct GetGroupListRequest_t
{
    std::uint64_t user_id;
};

struct AddFriendRequest_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
};

// Also the layout of a pushed friend request.
struct FriendVerificationRequest_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
    std::uint32_t type;
    std::uint32_t question_type;
    char verify_msg[64];
};

struct DeleteFrientRequest_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
};

struct AddFriendConfirmRequest_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
    std::uint16_t code;
    char msg[128];
};

struct ChangeBranchRequest_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
    std::uint64_t branch_id;
};

struct GetUserInfoRequest_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
};

struct UpdateFriendRemarkRequest_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
    char remark[64];
};

struct SetFriendSettingRequest_t
{
    std::uint64_t user_id;
    std::uint16_t verify_type;
    std::uint16_t question_type;
    char answer[64];
};

struct GetFriendSettingRequest_t
{
    std::uint64_t user_id;
};

// User_count ids follow the count (none when it is 0 or below).
struct GetUserOnlineStateRequest_t
{
    std::int32_t user_count;
    std::uint64_t user_id[1];
};

struct AddBranchRequest_t
{
    std::uint64_t user_id;
    char branch_name[64];
    std::uint16_t branch_sort;
};

struct DeleteBranchRequest_t
{
    std::uint64_t user_id;
    std::uint64_t branch_id;
};

struct UpdateBranchNameRequest_t
{
    std::uint64_t user_id;
    std::uint64_t branch_id;
    char branch_name[64];
    std::uint32_t branch_sort;
};

struct GetBranchListRequest_t
{
    std::uint64_t user_id;
    std::uint64_t version_id;
};

struct UpdateOnlineStateRequest_t
{
    std::uint64_t user_id;
    std::uint32_t terminal_type;
    std::uint16_t online_state;
};

struct UpdateUserInfo_t
{
    std::uint64_t user_id;
    char email[32];
    char nick_name[64];
    char sign[128];
    std::uint16_t sex;
    std::uint16_t constellation;
    std::uint16_t age;
    char birthday[32];
    char city[128];
    char mobile[20];
    char personal_desc[500];
    char like[32];
    char real_name[64];
};

struct UpdateUserMoodRequest_t
{
    std::uint64_t user_id;
    char mood[128];
};

struct UpdateUserNickNameRequest_t
{
    std::uint64_t user_id;
    char nick_name[64];
};

struct UpdateAvatarRequest_t
{
    std::uint64_t user_id;
    std::uint32_t avatar_id;
    char avatar[512];
};

// Groups (plain 64-bit group numbers).

struct JoinGroupRequest_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
};

struct QuitGroupRequest_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
};

struct GetGroupMemberIDListRequest_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
};

// Count ids follow the count; the caller allocates 12 + 8 x count bytes.
struct GetGroupUserBaseInfoRequest_t
{
    std::uint64_t group_id;
    std::uint32_t count;
    std::uint64_t user_ids[1];
};

struct KickoutGroupMemberInfo_t
{
    std::uint64_t group_id;
    std::uint64_t group_user_id;
    std::uint64_t user_id;
};

struct SetGroupManagerInfo_t
{
    std::uint64_t group_id;
    std::uint64_t group_user_id;
    std::uint64_t user_id;
    std::uint16_t control_value;
};

struct CreateGroupRequest_t
{
    std::uint64_t user_id;
    char group_name[64];
    std::uint32_t group_type;
    char group_icon[512];
    char group_intro[256];
    std::uint16_t verify_type;
    std::uint32_t avatar_id;
    std::uint32_t sub_type;
};

struct DropGroupRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
};

struct UpdateGroupUserRemarkInfo_t
{
    std::uint64_t user_id;
    std::uint64_t group_user_id;
    std::uint64_t group_id;
    char remark[64];
};

struct UpdateGroupInfo_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    char group_name[64];
    char remark[64];
    std::uint32_t type;
    char group_intro[256];
    char group_notice[256];
    char avatar[512];
    std::uint32_t sub_type;
    std::uint32_t avatar_id;
};

// Extra_value is carried but not sent.
struct UpdateGroupSettingRequest_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
    std::uint16_t verify_type;
    std::uint64_t extra_value;
};

struct GetGroupInfoRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
};

struct UpdateGroupNotice_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    char notice[256];
};

struct GetGroupCardRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
};

struct UpdateGroupCardRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    char nickname[64];
    char tel[20];
    char email[32];
    char remark[500];
};

struct SetGroupMsgModeRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    std::uint32_t msg_mode;
};

// The same request with a trailing value that is not sent; it converts to SetGroupMsgModeRequest_t.
struct SetGroupMsgRequest_t : SetGroupMsgModeRequest_t
{
    std::uint32_t extra_value;
};

struct SetGroupTalkModeRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    std::uint32_t talk_mode;
};

struct GetGroupOptionRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
};

struct GetGroupManagerListRequest_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
};

// Also the layout of a pushed join request.
struct JoinGroupVerifyRequest_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
    std::uint32_t verify_type;
    char verify_msg[64];
    std::uint64_t group_manager_id;
};

struct JoinGroupConfirmRequest_t
{
    std::uint32_t result_code;
    char result_msg[128];
    std::uint64_t user_id;
    std::uint64_t group_user_id;
    std::uint64_t group_id;
};

// Message transfer. Group types are the values of GroupType: 0, 1, 2, 3 and 2147483647.

// Message holds message_len bytes (at most 8192), NUL bytes allowed.
struct SendMsgRequest_t
{
    std::uint64_t from_user_id;
    std::uint64_t to_user_id;
    std::uint32_t is_online;
    char mts_ip[32];
    std::uint32_t mts_port;
    std::uint32_t message_type;
    std::uint32_t message_len;
    char message[8192];
};

// Message holds message_len bytes (at most 8192), NUL bytes allowed.
struct SendGroupMsgRequest_t
{
    std::uint64_t from_user_id;
    std::uint64_t group_number;
    std::uint32_t group_type;
    std::uint32_t message_type;
    std::uint32_t message_priority;
    std::uint32_t message_len;
    char message[8192];
};

struct GroupIdItem_t
{
    std::uint64_t number;
    std::uint32_t type;
};

// Count entries follow the count; the caller allocates 12 + 12 x count bytes.
struct RegisterInterestGroupIdRequest_t
{
    std::uint64_t user_id;
    std::uint32_t count;
    GroupIdItem_t entries[1];
};

// Same layout as RegisterInterestGroupIdRequest_t.
struct UnRegisterInterestGroupIdRequest_t
{
    std::uint64_t user_id;
    std::uint32_t count;
    GroupIdItem_t entries[1];
};

// Count ids follow the count; the caller allocates 20 + 8 x count bytes.
struct HistoryMessageCountRequest_t
{
    std::uint64_t to_user_id;
    std::uint32_t begin_time;
    std::uint32_t time_length;
    std::uint32_t count;
    std::uint64_t from_user_ids[1];
};

// From_user_id is not read when asking for stored notifications.
struct HistoryMessageRequest_t
{
    std::uint64_t from_user_id;
    std::uint64_t to_user_id;
    std::uint32_t begin_time;
    std::uint32_t time_length;
    std::uint32_t message_count;
};

struct HistoryGroupMessageRequest_t
{
    std::uint64_t group_number;
    std::uint32_t group_type;
    std::uint32_t begin_time;
    std::uint32_t time_length;
    std::uint32_t message_count;
};

#pragma pack(pop)

// The layout is a contract with callers built separately.
static_assert(sizeof(GetFriendIdListRequest_t) == 16);
static_assert(sizeof(GetFriendBaseInfoListRequest_t) == 20);
static_assert(sizeof(GetGroupListRequest_t) == 8);
static_assert(sizeof(AddFriendRequest_t) == 16);
static_assert(sizeof(FriendVerificationRequest_t) == 88);
static_assert(sizeof(DeleteFrientRequest_t) == 16);
static_assert(sizeof(AddFriendConfirmRequest_t) == 146);
static_assert(sizeof(ChangeBranchRequest_t) == 24);
static_assert(sizeof(GetUserInfoRequest_t) == 16);
static_assert(sizeof(UpdateFriendRemarkRequest_t) == 80);
static_assert(sizeof(SetFriendSettingRequest_t) == 76);
static_assert(sizeof(GetFriendSettingRequest_t) == 8);
static_assert(sizeof(GetUserOnlineStateRequest_t) == 12);
static_assert(sizeof(AddBranchRequest_t) == 74);
static_assert(sizeof(DeleteBranchRequest_t) == 16);
static_assert(sizeof(UpdateBranchNameRequest_t) == 84);
static_assert(sizeof(GetBranchListRequest_t) == 16);
static_assert(sizeof(UpdateOnlineStateRequest_t) == 14);
static_assert(sizeof(UpdateUserInfo_t) == 1014);
static_assert(sizeof(UpdateUserMoodRequest_t) == 136);
static_assert(sizeof(UpdateUserNickNameRequest_t) == 72);
static_assert(sizeof(UpdateAvatarRequest_t) == 524);
static_assert(sizeof(JoinGroupRequest_t) == 16);
static_assert(sizeof(QuitGroupRequest_t) == 16);
static_assert(sizeof(GetGroupMemberIDListRequest_t) == 16);
static_assert(sizeof(GetGroupUserBaseInfoRequest_t) == 20);
static_assert(sizeof(KickoutGroupMemberInfo_t) == 24);
static_assert(sizeof(SetGroupManagerInfo_t) == 26);
static_assert(sizeof(CreateGroupRequest_t) == 854);
static_assert(sizeof(DropGroupRequest_t) == 16);
static_assert(sizeof(UpdateGroupUserRemarkInfo_t) == 88);
static_assert(sizeof(UpdateGroupInfo_t) == 1180);
static_assert(sizeof(UpdateGroupSettingRequest_t) == 26);
static_assert(sizeof(GetGroupInfoRequest_t) == 16);
static_assert(sizeof(UpdateGroupNotice_t) == 272);
static_assert(sizeof(GetGroupCardRequest_t) == 16);
static_assert(sizeof(UpdateGroupCardRequest_t) == 632);
static_assert(sizeof(SetGroupMsgModeRequest_t) == 20);
static_assert(sizeof(SetGroupMsgRequest_t) == 24);
static_assert(sizeof(SetGroupTalkModeRequest_t) == 20);
static_assert(sizeof(GetGroupOptionRequest_t) == 16);
static_assert(sizeof(GetGroupManagerListRequest_t) == 16);
static_assert(sizeof(JoinGroupVerifyRequest_t) == 92);
static_assert(sizeof(JoinGroupConfirmRequest_t) == 156);
static_assert(sizeof(SendMsgRequest_t) == 8256);
static_assert(sizeof(SendGroupMsgRequest_t) == 8224);
static_assert(sizeof(GroupIdItem_t) == 12);
static_assert(sizeof(RegisterInterestGroupIdRequest_t) == 24);
static_assert(sizeof(UnRegisterInterestGroupIdRequest_t) == 24);
static_assert(sizeof(HistoryMessageCountRequest_t) == 28);
static_assert(sizeof(HistoryMessageRequest_t) == 28);
static_assert(sizeof(HistoryGroupMessageRequest_t) == 24);
