#pragma once

// Blocks that the instant-messaging answers and pushes hand to the callback
// interface as `const char*`. Every block is byte-packed (no gap between
// fields), zero-filled before it is filled, and valid only during the
// callback. Text arrays hold at most N-1 bytes of the received text followed
// by a zero byte; the rest of the array is zero. A field whose message field
// is absent holds 0 or an empty text.
//
// A list block is one piece of memory: its head, then `count` elements laid
// end to end with no pointer between them, then a zero tail. The element
// array is declared with one element so that a reader can index it; the
// elements actually present are those the head's count names. The branch
// list is the one list made of separate arrays (pointers in the block).
//
// Blocks shared with the request records: FriendVerificationRequest_t (a
// pushed friend request) and JoinGroupVerifyRequest_t (a pushed join request)
// from ImRequestRecords.h; ImStatusResult_t (answers without a body) from
// KoraLoginRecords.h.

#include "ImRequestRecords.h"
#include "KoraLoginRecords.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// ---- Single blocks of answers and pushes ---------------------------------

struct AddFriendResponse_t
{
    std::uint16_t verify_type;
    std::uint16_t question_type;
};

struct FriendVerificationRequestResponse_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
    std::uint16_t is_allow;
    char reason[128];
};

struct AddFriendNotify_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
    std::uint16_t code; // low 16 bits of the result code
    char msg[128];
};

struct DeleteFrientNotify_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
};

struct GetUserInfoResponse_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
    std::uint64_t lumo_number;
    char user_name[32];
    char email[32];
    char nick_name[64];
    std::uint32_t user_grade;
    char sign[128];
    std::uint16_t sex;
    std::uint16_t constellation;
    std::uint16_t age;
    char birthday[32];
    char city[128];
    char mobile[20];
    char personal_desc[500];
    char like[32];
    char real_name[64]; // never filled
};

struct AddBranchResponse_t
{
    std::uint64_t user_id;
    std::uint64_t branch_id;
    char branch_name[64];
    std::uint16_t branch_sort;
};

// A pushed friend state, and the element of FriendStateList_t.
struct FriendStateNotify_t
{
    std::uint64_t user_id;
    std::uint32_t terminal_type;
    std::uint16_t online_state;
    char mts_ip[32];
    std::uint32_t mts_port;
};

struct JoinGroupResponse_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
    std::uint16_t verify_type;
};

struct QuitGroupResponse_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
    std::uint16_t code;
    char msg[128];
};

struct CreateGroupResponse_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    std::uint32_t group_number;
    std::uint16_t code;
    char msg[128];
};

struct DropGroupResponse_t
{
    std::uint16_t code;
    char msg[128];
};

struct GetGroupInfoResponse_t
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
    std::uint64_t group_number;
    std::uint32_t avatar_id;
    std::uint64_t owner_id;
};

struct GetGroupCardResponse_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    char nickname[64];
    char tel[20];
    char email[32];
    char remark[500];
};

// When the result code is 1 only code and msg are filled.
struct GetGroupOptionResponse_t
{
    std::uint32_t code;
    char msg[128];
    std::uint64_t user_id;
    std::uint64_t group_id;
    std::uint32_t verify_type;
    std::uint64_t channel_id;
    std::int32_t msg_mode;
    std::int32_t talk_mode;
};

struct GetFriendSettingResponse_t
{
    std::uint32_t code;
    std::uint16_t verify_type;
    std::uint16_t question_type;
    char answer[64];
    char msg[128];
};

struct JoinGroupVerifyResponse_t
{
    std::uint32_t code;
    char msg[128];
};

struct JoinGroupAuditNotify_t
{
    std::uint32_t code;
    char msg[128];
    std::uint64_t user_id;
    std::uint64_t group_id;
    std::uint64_t group_manager_id;
};

// A private message. `message_len` is the byte length of the received text,
// at most 8191; `message` holds the text up to its first zero byte.
struct RecvMsgRequest_t
{
    std::uint64_t from_user_id;
    std::uint64_t to_user_id;
    std::uint32_t message_pts;
    std::uint32_t message_type;
    std::uint32_t message_len;
    char message[8192];
};

// An ordinary group message (also the element of the group history), with
// `message_len` and `message` as in RecvMsgRequest_t.
struct RecvGroupMsgRequest_t
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t group_type;
    std::uint32_t message_pts;
    std::uint32_t message_type;
    std::uint32_t message_len;
    char message[8192];
};

// ---- Elements of the list blocks -------------------------------------------

struct FriendBaseInfo_t
{
    std::uint64_t user_id;
    char nick_name[64];
    std::uint16_t avatar_id;
    char avatar[512];
    char sign[128];
    std::uint32_t level;
};

struct GroupListItem_t
{
    std::uint64_t group_id;
    char group_name[64];
    std::uint16_t avatar_id;
    char avatar[512];
    char remark[64];
};

struct GroupUserBaseInfo_t
{
    std::uint64_t user_id;
    char nick_name[64];
    std::uint16_t avatar_id;
    char avatar[512];
    std::uint16_t online_state;
    std::uint16_t role;
};

struct UserOnlineState_t
{
    std::uint64_t user_id;
    std::uint32_t online_state;
    char mts_ip[32];
    std::uint32_t mts_port;
    bool has_camera;
    std::uint32_t terminal_type;
};

struct HistoryCountItem_t
{
    std::uint64_t from_user_id;
    std::uint32_t count; // the counts of all message types of this sender added up
};

// ---- List blocks -------------------------------------------------------------

struct GetFriendIdListResponse_t
{
    std::uint64_t user_id;
    std::uint32_t friend_count;
    std::uint64_t version_id;
    std::uint64_t friend_id[1];
};

struct GetFriendBaseInfoListResponse_t
{
    std::uint64_t user_id;
    std::uint32_t friend_count;
    FriendBaseInfo_t friend_info[1];
};

struct GetGroupListResponse_t
{
    std::uint64_t user_id;
    std::uint32_t group_count;
    GroupListItem_t group_item[1];
};

struct FriendStateList_t
{
    std::uint64_t user_id;
    std::uint32_t sum_num;
    std::uint32_t friend_count;
    FriendStateNotify_t friend_state[1];
};

struct GetGroupMemberIDListResponse_t
{
    std::uint32_t user_count;
    std::uint64_t user_id[1];
};

struct GetGroupUserBaseInfoResponse_t
{
    std::uint64_t group_id;
    std::uint32_t user_count;
    GroupUserBaseInfo_t user_info[1];
};

struct GetUserOnlineStateResponse_t
{
    std::uint32_t user_count;
    UserOnlineState_t user_info[1];
};

struct GetGroupManagerListResponse_t
{
    std::uint32_t manager_count;
    std::uint64_t group_user_id[1];
};

struct GetHistoryMessageCountResponse_t
{
    std::uint64_t to_user_id;
    std::uint32_t begin_time;
    std::uint32_t time_length;
    std::uint32_t user_count;
    HistoryCountItem_t message_count_infos[1];
};

// `count` is the number of elements to walk: the answer's count, but never
// more than the messages it carries. All carried messages are present.
struct HistoryMessageResponse_t
{
    std::uint64_t from_user_id;
    std::uint64_t to_user_id;
    std::uint32_t current_time;
    std::uint32_t total_count;
    std::uint32_t count;
    std::uint32_t index;
    RecvMsgRequest_t messages[1];
};

struct HistoryGroupMessageResponse_t
{
    std::uint64_t group_id;
    std::uint32_t group_type;
    std::uint32_t current_time;
    std::uint32_t total_count;
    std::uint32_t count;
    std::uint32_t index;
    RecvGroupMsgRequest_t messages[1];
};

// ---- The branch list (separate arrays) ---------------------------------------

struct BranchUser_t
{
    std::uint64_t user_id;
    char user_remark[64];
};

struct BranchItem_t
{
    std::uint64_t branch_id;
    char branch_name[64];
    std::uint16_t branch_sort;
    std::uint32_t user_count;
    BranchUser_t* users; // user_count entries; null when there are none
};

struct GetBranchListResponse_t
{
    std::uint64_t user_id;
    std::uint32_t branch_count;
    BranchItem_t* branches; // branch_count entries; null when there are none
};

// ---- Group notifications carried by pushed group messages --------------------

struct JoinGroupNotify_t
{
    std::uint64_t group_id;
    std::uint64_t user_id; // the sender
};

struct QuitGroupNotify_t
{
    std::uint64_t group_id;
    std::uint64_t user_id; // the sender
};

struct KickoutGroupMemberNotify_t
{
    std::uint64_t group_id;
    std::uint64_t user_id; // the sender
    std::uint64_t admin_user_id;
};

struct SetGroupManagerNotify_t
{
    std::uint64_t group_id;
    std::uint64_t user_id; // the sender
    std::uint64_t super_admin_user_id;
    std::uint16_t control_value;
};

struct DropGroupNotify_t
{
    std::uint64_t super_admin_user_id;
    std::uint64_t group_id;
};

struct UpdateGroupUserRemarkNotify_t
{
    std::uint64_t admin_user_id;
    std::uint64_t user_id; // the sender
    std::uint64_t group_id;
    char remark[64];
};

struct UpdateGroupInfoNotify_t
{
    std::uint64_t user_id; // the sender
    std::uint64_t group_id;
    char group_name[64];
    char remark[64];
    std::uint32_t type;
    char group_intro[256];
    char group_notice[256];
    char avatar[512];        // not carried by the notification: empty
    std::uint32_t sub_type;  // not carried: 0
    std::uint32_t avatar_id; // not carried: 0
};

struct UpdateGroupSettingNotify_t
{
    std::uint64_t group_id;
    std::uint64_t user_id; // the sender
    std::uint16_t verify_type;
    std::uint64_t channel_id;
};

struct UpdateGroupNoticeNotify_t
{
    std::uint64_t user_id; // the sender
    std::uint64_t group_id;
    char notice[256];
};

// A member's state: the leading decimal number of the message text.
struct GroupUserStateNotify_t
{
    std::uint64_t user_id; // the sender
    std::uint64_t group_id;
    std::int32_t state;
};

#pragma pack(pop)

static_assert(sizeof(bool) == 1, "blocks carry bool as one byte");

static_assert(sizeof(AddFriendResponse_t) == 4, "block layout");
static_assert(sizeof(FriendVerificationRequest_t) == 88, "block layout");
static_assert(sizeof(FriendVerificationRequestResponse_t) == 146, "block layout");
static_assert(sizeof(AddFriendNotify_t) == 146, "block layout");
static_assert(sizeof(DeleteFrientNotify_t) == 16, "block layout");
static_assert(sizeof(GetUserInfoResponse_t) == 1066, "block layout");
static_assert(sizeof(AddBranchResponse_t) == 82, "block layout");
static_assert(sizeof(FriendStateNotify_t) == 50, "block layout");
static_assert(sizeof(JoinGroupResponse_t) == 18, "block layout");
static_assert(sizeof(QuitGroupResponse_t) == 146, "block layout");
static_assert(sizeof(CreateGroupResponse_t) == 150, "block layout");
static_assert(sizeof(DropGroupResponse_t) == 130, "block layout");
static_assert(sizeof(GetGroupInfoResponse_t) == 1196, "block layout");
static_assert(sizeof(GetGroupCardResponse_t) == 632, "block layout");
static_assert(sizeof(GetGroupOptionResponse_t) == 168, "block layout");
static_assert(sizeof(GetFriendSettingResponse_t) == 200, "block layout");
static_assert(sizeof(JoinGroupVerifyResponse_t) == 132, "block layout");
static_assert(sizeof(JoinGroupVerifyRequest_t) == 92, "block layout");
static_assert(sizeof(JoinGroupAuditNotify_t) == 156, "block layout");
static_assert(sizeof(RecvMsgRequest_t) == 8220, "block layout");
static_assert(sizeof(RecvGroupMsgRequest_t) == 8224, "block layout");

static_assert(sizeof(FriendBaseInfo_t) == 718, "element layout");
static_assert(sizeof(GroupListItem_t) == 650, "element layout");
static_assert(sizeof(GroupUserBaseInfo_t) == 590, "element layout");
static_assert(sizeof(UserOnlineState_t) == 53, "element layout");
static_assert(offsetof(UserOnlineState_t, terminal_type) == 49, "has_camera is one byte, no gap");
static_assert(sizeof(HistoryCountItem_t) == 12, "element layout");
static_assert(sizeof(BranchUser_t) == 72, "element layout");
static_assert(offsetof(BranchItem_t, users) == 78, "branch item layout");

static_assert(offsetof(GetFriendIdListResponse_t, friend_id) == 20, "list head");
static_assert(offsetof(GetFriendBaseInfoListResponse_t, friend_info) == 12, "list head");
static_assert(offsetof(GetGroupListResponse_t, group_item) == 12, "list head");
static_assert(offsetof(FriendStateList_t, friend_state) == 16, "list head");
static_assert(offsetof(GetGroupMemberIDListResponse_t, user_id) == 4, "list head");
static_assert(offsetof(GetGroupUserBaseInfoResponse_t, user_info) == 12, "list head");
static_assert(offsetof(GetUserOnlineStateResponse_t, user_info) == 4, "list head");
static_assert(offsetof(GetGroupManagerListResponse_t, group_user_id) == 4, "list head");
static_assert(offsetof(GetHistoryMessageCountResponse_t, message_count_infos) == 20, "list head");
static_assert(offsetof(HistoryMessageResponse_t, messages) == 32, "list head");
static_assert(offsetof(HistoryGroupMessageResponse_t, messages) == 28, "list head");
static_assert(offsetof(GetBranchListResponse_t, branches) == 12, "branch list head");

static_assert(sizeof(JoinGroupNotify_t) == 16, "block layout");
static_assert(sizeof(QuitGroupNotify_t) == 16, "block layout");
static_assert(sizeof(KickoutGroupMemberNotify_t) == 24, "block layout");
static_assert(sizeof(SetGroupManagerNotify_t) == 26, "block layout");
static_assert(sizeof(DropGroupNotify_t) == 16, "block layout");
static_assert(sizeof(UpdateGroupUserRemarkNotify_t) == 88, "block layout");
static_assert(sizeof(UpdateGroupInfoNotify_t) == 1180, "block layout");
static_assert(sizeof(UpdateGroupSettingNotify_t) == 26, "block layout");
static_assert(sizeof(UpdateGroupNoticeNotify_t) == 272, "block layout");
static_assert(sizeof(GroupUserStateNotify_t) == 20, "block layout");
