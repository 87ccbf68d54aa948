/*
 * Lays out the packed memory blocks in which room-server answers reach a callback receiver, and
 * checks their sizes at compile time. Small answers are flat blocks of numbers and text arrays.
 * List answers consist of a head with a count and a pointer to an array of element structures, and
 * GlobalGiftInfo_s elements point to further arrays of their own. A receiver reads the head, walks
 * the stated number of elements and has to copy the arrays as well as the head, since a plain
 * structure copy duplicates only the pointers. Field order and width are part of the binary
 * contract, so library and receivers must be compiled with the same definitions and pointer size.
 */
#pragma once

// Records of the room-server answers (IKoraCallBackNotify slots 82 to 135)
// and the element records of their lists. Plain byte-packed structures: each
// field follows the previous one with no gap; ids and counters are unsigned,
// codes are signed 32-bit values of the room schema's enumerations, a bool is
// one byte. A text[N] array holds at most N-1 bytes and always ends with a
// zero byte. A list is an element count and a pointer to exactly that many
// elements (null when the count is 0). Text pointers point into the parsed
// message. The record, its arrays and its texts belong to the library and are
// valid only while the callback runs: copy what you keep.

#include "KoraRecordsFwd.h"
#include "RoomRequestRecords.h" // UserInfo_s, shared with the requests

#include <cstdint>

#pragma pack(push, 1)

// ---- Status-like answers --------------------------------------------------

// The answer of the eight state-changing commands (set channel info, user
// info, black list, notice, live notice, manager, collection, user black list).
struct cmd_resp
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t ancher_uid;
    std::uint64_t process_flag;
};

// Field for field the same layout as cmd_resp, but a separate type, so a field added to one does
// not appear in the other.
struct ShoutTrumpetResponse_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t ancher_uid;
    std::uint64_t process_flag;
};

// The anchor comes before the channel here.
struct SetChannelLimitUserResponse_s
{
    std::uint64_t uid;
    // At offset 8, where cmd_resp has channel_id. Both structures are 32 bytes, so reading one as
    // the other compiles and passes the size checks but swaps the two ids.
    std::uint64_t ancher_uid;
    std::uint64_t channel_id;
    std::uint64_t process_flag;
};

// Carries no anchor id, so process_flag sits at offset 16 here and at offset 24 in cmd_resp; the
// two cannot be read through one another.
struct SetChannelWriteLimitResponse_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t process_flag;
};

// Answers told by their status alone.
struct KickChannelUserResponse_s
{
};

// An empty structure still occupies one byte in C++, which is why its size is checked as 1. That
// byte carries no information and should not be read as a code.
struct SetBroadcastResponse_s
{
};

// ---- Entering and leaving -------------------------------------------------

struct EnterChannelResponse_s
{
    std::uint64_t channel_id;
    std::uint64_t uid;
    std::uint64_t sys_timer;
    // Narrowing keeps the remainder modulo 65536: a result code of 65537 would show here as 1, and
    // 65536 as 0.
    std::uint16_t err_no; // low 16 bits of the server's result code
};

// Close_type: close_type code, 0 to 6.
struct ExitChannelResponse_s
{
    std::uint64_t operator_uid;
    std::uint64_t channel_id;
    std::uint64_t by_operator_uid;
    std::int32_t close_type;
};

// ---- Channel texts and configuration documents ----------------------------

// The channel system broadcast pushed under the answer command 0x300b.
struct SendSysBroadcastMsgRequest_s
{
    std::uint64_t channel_id;
    // The array always takes its full 8192 bytes, so the block is 8200 bytes however short the
    // text is; the longest text it can hold is 8191 bytes.
    char broadcast_msg[8192];
};

struct GetChannelInfoResponse_s
{
    std::uint64_t channel_id;
    const char* set_msg;
    // Follows the pointer, so its offset depends on the pointer size: 16 in a 64-bit build, 12 in
    // a 32-bit one.
    std::uint32_t set_msg_length;
};

struct GetChannelNoticeResponse_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    char channel_notice[256];
};

struct GetGiftResponse_s
{
    // Points into the parsed message, so a receiver that needs the document after the callback has
    // to copy the json_length bytes and not the pointer.
    const char* json;
    std::uint32_t json_length;
};

struct GetCarConfigResponse_s
{
    // Unlike GetGiftResponse_s, no length accompanies this pointer, so a reader has only the
    // text's own end to go by.
    const char* json;
};

// The JSON of the first rights table only; null when the answer has none.
struct LevelControl_s
{
    // Test for null before reading: an answer without a rights table still delivers this
    // structure.
    const char* json;
};

// ---- Anchor, gifts and amusement ------------------------------------------

struct GetIntimateResponse_s
{
    std::uint64_t user_id;
    std::uint64_t ancher_uid;
    std::uint32_t intimate_level;
    std::uint32_t intimate_value;
    std::uint32_t rank;
};

// Currency: pay_currency_type code.
struct SendGiftResponse_s
{
    std::uint64_t uid;
    // Lies before the currency code that gives it its unit, so both have to be read together.
    // AccountBalance_s uses the same pair in the same order.
    double remain;
    std::uint32_t currency;
};

struct NotifyLiveStartResponse_s
{
    std::uint32_t result;
    // The 32-bit result in front puts this 64-bit id at offset 4, which is not a multiple of 8.
    // Read such fields by value through the structure; a plain std::uint64_t pointer to one may be
    // misaligned, which some processors do not tolerate.
    std::uint64_t anchor_id;
    std::uint64_t channel_id;
};

struct GetChannelWriteLimitResponse_s
{
    std::uint64_t channelid;
    std::uint64_t type;
};

struct ControlMenuMicResponse_s
{
    std::uint64_t process_flag;
    std::uint64_t operator_id;
    std::uint64_t to_uid;
    std::uint64_t channel_id;
    // 32 bits wide here, while the action of ControlMicQueueResponse_s has 64 bits, so code shared
    // between the two must not assume one width.
    std::uint32_t action;
};

// Type: mic_control_type code.
struct ControlMicQueueResponse_s
{
    std::uint64_t process_flag;
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::int32_t type;
    // Starts at offset 28, straight after the 32-bit type: 3 x 8 + 4.
    std::uint64_t action;
    std::uint64_t serial_num;
};

// A user's amusement task; the same eleven fields end the flower and heart
// answers.
struct GetAmusementTaskResponse_s
{
    // These eleven fields take 2 x 8 + 9 x 4 = 52 bytes. The flower and heart answers repeat them
    // in the same order, so a change here has to be made in all three structures.
    std::uint64_t uid;
    std::uint64_t time;
    std::uint32_t amusement_level;
    std::uint32_t amusement_value;
    std::uint32_t amusement_task_level;
    std::uint32_t amusement_current_task_step;
    std::uint32_t amusement_current_task_number;
    std::uint32_t flower;
    std::uint32_t heart;
    std::uint32_t current_level_start_value;
    std::uint32_t next_level_start_value;
};

struct SetAmusementTaskFlowerResponse_s
{
    std::uint64_t user_id;
    std::uint64_t anchor_id;
    // Ends the part specific to this answer: 8 + 8 + 4 = 20 bytes, so the task begins at offset 20
    // and the whole block is 20 + 52 = 72 bytes.
    std::uint32_t amusement_inc_value;
    // The task.
    std::uint64_t uid;
    std::uint64_t time;
    std::uint32_t amusement_level;
    std::uint32_t amusement_value;
    std::uint32_t amusement_task_level;
    std::uint32_t amusement_current_task_step;
    std::uint32_t amusement_current_task_number;
    std::uint32_t flower;
    std::uint32_t heart;
    std::uint32_t current_level_start_value;
    std::uint32_t next_level_start_value;
};

struct SetAmusementTaskHeartResponse_s
{
    std::uint64_t user_id;
    std::uint64_t anchor_id;
    std::uint32_t intimate_level;
    std::uint32_t intimate_value;
    std::uint32_t rank;
    std::uint32_t intimate_inc_value;
    std::uint32_t amusement_inc_value;
    // Last field before the task, which therefore begins at offset 2 x 8 + 6 x 4 = 40 and brings
    // the block to 92 bytes. The task's uid is a field of its own beside user_id above.
    std::uint32_t anchor_grow_inc_value;
    // The task.
    std::uint64_t uid;
    std::uint64_t time;
    std::uint32_t amusement_level;
    std::uint32_t amusement_value;
    std::uint32_t amusement_task_level;
    std::uint32_t amusement_current_task_step;
    std::uint32_t amusement_current_task_number;
    std::uint32_t flower;
    std::uint32_t heart;
    std::uint32_t current_level_start_value;
    std::uint32_t next_level_start_value;
};

// ---- Microphone state -----------------------------------------------------

struct GetMicStateInfoResponse_s
{
    std::uint64_t channel_id;
    std::int32_t current_mic_mode;
    // The three flags take one byte each with no filler, so the next 64-bit field starts at offset
    // 8 + 4 + 3 = 15. Widening a flag would shift every field after it.
    bool current_link_mic_mode;
    bool control_mic_state;
    bool forbid_mic_state;
    std::uint64_t anchor_up_mic_time;
    std::uint64_t anchor_remain_mic_time;
    std::uint64_t current_first_up_mic_id;
    std::uint64_t first_id_media_state;
    std::uint64_t current_link_mic_id;
    std::uint64_t link_id_media_state;
    std::int32_t speech_count;
    // Holds speech_count ids and is null when that count is 0. It lies at the odd offset 67, so it
    // too should be read through the packed structure.
    std::uint64_t* speech_ids;
};

// ---- Anchor profile -------------------------------------------------------

// Anchor_type: AnchorType code.
struct GetAnchorInfoResponse_s
{
    std::uint64_t user_id;
    char anchor_calias[64];
    char anchor_rear_light_icon[256];
    std::int32_t anchor_type;
    // The type code before it has 4 bytes, so this id starts at 8 + 64 + 256 + 4 = 332 and the
    // 64-bit fields after it are not on multiples of 8 either.
    std::uint64_t anchor_union_id;
    std::uint64_t anchor_grow_level;
    std::uint64_t anchor_grow_value;
    char anchor_header_pic_id[512];
    std::uint64_t anchor_rose_total;
    std::uint64_t anchor_live_notify_total;
    std::uint32_t anchor_contract;
    std::uint32_t operate_opt;
    std::uint32_t age;
    std::uint32_t birthday_month;
    std::uint32_t birthday_day;
    char constellation[32];
    char address1[128];
    char address2[128];
    char address3[128];
    char person_explanation[500];
    std::uint64_t lumoid;
    std::uint32_t live_notify_me;
    std::uint64_t current_level_begin_value;
    std::uint64_t next_level_begin_value;
};

// ---- Rights of the levels -------------------------------------------------

// Manage_level: manage_level code.
struct GetLevelControlVestResponse_s
{
    std::uint64_t uid;
    std::int32_t manage_level;
    // The vest rights are the only ones of the four level answers with an icon. It adds 512 bytes,
    // moving name to offset 524 where the other three have it at 12.
    char icon[512];
    char name[128];
    std::int32_t function_count;
    std::uint32_t* functions;
};

// Same offsets as the noble and anchor answers, but the level is an unsigned number here and a
// signed code in those two.
struct GetLevelControlVipResponse_s
{
    std::uint64_t uid;
    std::uint32_t vip_level;
    char name[128];
    std::int32_t function_count;
    std::uint32_t* functions;
};

// Noble_level: NobleLel code.
struct GetLevelControlNobleResponse_s
{
    std::uint64_t uid;
    std::int32_t noble_level;
    char name[128];
    std::int32_t function_count;
    std::uint32_t* functions;
};

// Anchor_type: AnchorType code.
struct GetLevelControlAnchorResponse_s
{
    std::uint64_t uid;
    std::int32_t anchor_type;
    char name[128];
    std::int32_t function_count;
    std::uint32_t* functions;
};

// ---- List elements --------------------------------------------------------

// Gender: GenderType code.
struct ChannelManageUser_s
{
    std::uint64_t uid;
    std::uint64_t vip_lvl;
    std::uint64_t channel_id;
    std::int32_t gender;
    // Unsigned here, whereas the field of the same name in UnionChannel_s and QueueMicUser_s is
    // signed; comparing them directly mixes signedness.
    std::uint32_t channel_manage_level;
    char calias[64];
    char icontail[256];
    std::uint32_t set_opt;
    std::uint64_t operator_uid;
};

struct ChannelBlackUser_s
{
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t channel_id;
    std::uint64_t hacker_u;
    char hacker_calias[64];
    std::uint64_t hacker_lumoid;
    std::uint64_t set_opt;
};

// Also the element of the supporting-team notification.
struct SupportingTeamUser_s
{
    std::uint64_t user_id;
    char calias[64];
    std::uint64_t lumoid;
    std::uint32_t intimate_level;
    std::uint32_t intimate_value;
};

// Noble_level: NobleLel code.
struct ExpendTopUser_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t ancher_uid;
    std::uint64_t expend_kb_sum;
    std::int32_t noble_level;
    std::uint32_t guard_level;
    char calias[64];
    std::uint64_t lumoid;
    char ancher_calias[64];
    std::uint64_t ancher_lumoid;
};

struct VisitRecord_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    // One byte, which gives the element an odd size: 8 + 8 + 1 + 64 + 8 = 89. Element i starts at
    // 89 x i, so step through the array with this type and never with a rounded size.
    bool live_b;
    char channel_name[64];
    std::uint64_t visit_time;
};

// Channel_manage_level: manage_level code.
struct UnionChannel_s
{
    std::uint64_t channel_id;
    std::uint64_t channel_integral;
    std::int32_t channel_manage_level;
    char channel_name[64];
};

// A queue entry of the microphone; also the element of the microphone
// notifications. Gender, channel_manage_level and noble_level are codes.
struct QueueMicUser_s
{
    std::uint64_t uid;
    std::int32_t gender;
    std::int32_t channel_manage_level;
    char calias[64];
    std::uint64_t lumoid;
    char rear_light_icon[256];
    char header_pic_id[512];
    std::int32_t noble_level;
    // Unsigned, while the anchor_type of GetAnchorInfoResponse_s and
    // GetLevelControlAnchorResponse_s is signed.
    std::uint32_t anchor_type;
};

// Currency: pay_currency_type code.
struct AccountBalance_s
{
    double remain;
    std::uint32_t currency;
};

// Resembles ExpendTopUser_s but has no expend_kb_sum, so noble_level is at offset 24 instead of
// 32, and the anchor's texts and number are absent. The two element types are not interchangeable.
struct VipTopUser_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t ancher_uid;
    std::int32_t noble_level;
    std::uint32_t guard_level;
    char calias[64];
    std::uint64_t lumoid;
};

struct GiftOrderInfo_s
{
    std::uint32_t gift_id;
    std::uint32_t orderes;
};

struct GiftEffectInfo_s
{
    std::uint32_t id;
    char effectnum[128];
    char effectname[128];
};

struct GiftGroupInfo_s
{
    std::uint32_t id;
    std::uint32_t counts;
    char name[128];
    char desc[512];
};

struct GlobalGiftInfo_s
{
    std::uint32_t id;
    char pid[128];
    std::uint32_t orderes;
    double lmoney;
    std::uint32_t lticket;
    std::uint32_t lmetacs;
    char pic[512];
    char pic_gif[512];
    std::int32_t group_count;
    // Plain 32-bit numbers, group_count of them, and not GiftGroupInfo_s records. Keeping a gift
    // beyond the callback means copying this array and effects for each element, besides the
    // element itself.
    std::uint32_t* groups;
    std::int32_t effect_count;
    std::uint32_t* effects;
    std::uint32_t stype;
    char name[128];
    char desc[512];
    char mpicgif[512];
    char selectpic[512];
};

// ---- List answers ---------------------------------------------------------

struct GetChannelManagerResponse_s
{
    std::uint64_t channel_id;
    std::int32_t manager_count;
    ChannelManageUser_s* managers;
};

struct GetChannelBlackListResponse_s
{
    std::uint64_t channel_id;
    std::int32_t user_count;
    ChannelBlackUser_s* users;
};

struct GetSupportTeamsResponse_s
{
    std::uint64_t ancher_uid;
    std::int32_t user_count;
    SupportingTeamUser_s* users;
};

struct GetExpendTopUserResponse_s
{
    std::int32_t user_count;
    ExpendTopUser_s* users;
};

struct GetVisitRecordResponse_s
{
    std::uint64_t uid;
    std::int32_t record_count;
    VisitRecord_s* records;
};

struct GetChannelUnionListResponse_s
{
    std::uint64_t uid;
    std::int32_t channel_count;
    UnionChannel_s* channels;
};

struct GetOnlineUserInfoResponse_s
{
    std::uint64_t channel_id;
    std::uint64_t index;
    // Separate from user_count, which alone gives the length of users; using this value as the
    // loop bound could run past the array.
    std::uint32_t online_count;
    std::int32_t user_count;
    UserInfo_s* users;
};

struct GetMicUserListResponse_s
{
    std::uint64_t channel_id;
    std::int32_t user_count;
    QueueMicUser_s* users;
};

struct QueryAccountBalanceResponse_s
{
    std::uint64_t uid;
    std::int32_t account_count;
    AccountBalance_s* accounts;
};

struct GetVipUsersResponse_s
{
    std::uint64_t channel_id;
    std::int32_t user_count;
    VipTopUser_s* users;
};

struct GetFreeVoiceUserListResponse_s
{
    std::uint32_t result;
    std::uint64_t channel_id;
    std::int32_t user_count;
    std::uint64_t* user_ids;
};

// Identical in layout to GetFreeVoiceUserListResponse_s, result first, so the two have to be
// changed together if one routine reads both.
struct RequestFreeVoiceResponse_s
{
    std::uint32_t result;
    std::uint64_t channel_id;
    std::int32_t user_count;
    std::uint64_t* user_ids;
};

struct GetChannelLimitUserListResponse_s
{
    std::uint64_t channelid;
    // Each count stands directly before its own pointer here, unlike in
    // GetUserBlackListResponse_s, where both counts come first.
    std::int32_t msg_count;
    std::uint64_t* msg_user_ids;
    std::int32_t voice_count;
    std::uint64_t* voice_user_ids;
};

struct GetGlobalGiftConfResponse_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    // The three lists are independent: each has its own count, and any of them may be empty with a
    // null pointer while the others are filled.
    std::int32_t order_count;
    GiftOrderInfo_s* orders;
    std::int32_t effect_count;
    GiftEffectInfo_s* effects;
    std::int32_t group_count;
    GiftGroupInfo_s* groups;
};

struct GetGlobalGiftInfoResponse_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::int32_t gift_count;
    GlobalGiftInfo_s* gifts;
};

// Both counts come before both pointers.
struct GetUserBlackListResponse_s
{
    std::uint64_t uid;
    std::int32_t msg_count;
    std::int32_t voice_count;
    std::uint64_t* msg_user_ids;
    std::uint64_t* voice_user_ids;
    // Comes after both pointers, at offset 32 in a 64-bit build and 24 in a 32-bit one.
    std::uint64_t operator_opt;
};

// The pointer comes before the count.
struct GetCollectionUserChannelResponse_s
{
    std::uint64_t uid;
    char remarks[256];
    std::uint64_t* channel_ids;
    std::int32_t channel_count;
};

#pragma pack(pop)

// The layouts are a contract with receivers built apart from the library.
static_assert(sizeof(cmd_resp) == 32);
// These checks catch a changed width, a lost field or missing packing, but not two fields of equal
// size that trade places. The order has to be compared by eye when a structure is edited.
static_assert(sizeof(ShoutTrumpetResponse_s) == 32);
static_assert(sizeof(SetChannelLimitUserResponse_s) == 32);
static_assert(sizeof(SetChannelWriteLimitResponse_s) == 24);
static_assert(sizeof(KickChannelUserResponse_s) == 1);
static_assert(sizeof(SetBroadcastResponse_s) == 1);
static_assert(sizeof(EnterChannelResponse_s) == 26);
static_assert(sizeof(ExitChannelResponse_s) == 28);
static_assert(sizeof(SendSysBroadcastMsgRequest_s) == 8200);
// Sizes with pointers are written in terms of sizeof(void*) so that they hold for 32-bit and
// 64-bit builds: this one is 16 or 20 bytes.
static_assert(sizeof(GetChannelInfoResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(GetChannelNoticeResponse_s) == 272);
static_assert(sizeof(GetGiftResponse_s) == 4 + sizeof(void*));
static_assert(sizeof(GetCarConfigResponse_s) == sizeof(void*));
static_assert(sizeof(LevelControl_s) == sizeof(void*));
static_assert(sizeof(GetIntimateResponse_s) == 28);
static_assert(sizeof(SendGiftResponse_s) == 20);
static_assert(sizeof(NotifyLiveStartResponse_s) == 20);
static_assert(sizeof(GetChannelWriteLimitResponse_s) == 16);
static_assert(sizeof(ControlMenuMicResponse_s) == 36);
static_assert(sizeof(ControlMicQueueResponse_s) == 44);
static_assert(sizeof(GetAmusementTaskResponse_s) == 52);
static_assert(sizeof(SetAmusementTaskFlowerResponse_s) == 72);
static_assert(sizeof(SetAmusementTaskHeartResponse_s) == 92);
static_assert(sizeof(GetMicStateInfoResponse_s) == 67 + sizeof(void*));
static_assert(sizeof(GetAnchorInfoResponse_s) == 1848);
static_assert(sizeof(GetLevelControlVestResponse_s) == 656 + sizeof(void*));
static_assert(sizeof(GetLevelControlVipResponse_s) == 144 + sizeof(void*));
static_assert(sizeof(GetLevelControlNobleResponse_s) == 144 + sizeof(void*));
static_assert(sizeof(GetLevelControlAnchorResponse_s) == 144 + sizeof(void*));
static_assert(sizeof(ChannelManageUser_s) == 364);
static_assert(sizeof(ChannelBlackUser_s) == 176);
static_assert(sizeof(SupportingTeamUser_s) == 88);
static_assert(sizeof(ExpendTopUser_s) == 184);
static_assert(sizeof(VisitRecord_s) == 89);
static_assert(sizeof(UnionChannel_s) == 84);
static_assert(sizeof(QueueMicUser_s) == 864);
static_assert(sizeof(AccountBalance_s) == 12);
static_assert(sizeof(VipTopUser_s) == 104);
static_assert(sizeof(GiftOrderInfo_s) == 8);
static_assert(sizeof(GiftEffectInfo_s) == 260);
static_assert(sizeof(GiftGroupInfo_s) == 648);
// 2852 is the sum of everything but the two pointers, so an element takes 2868 bytes in a 64-bit
// build.
static_assert(sizeof(GlobalGiftInfo_s) == 2852 + 2 * sizeof(void*));
static_assert(sizeof(GetChannelManagerResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(GetChannelBlackListResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(GetSupportTeamsResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(GetExpendTopUserResponse_s) == 4 + sizeof(void*));
static_assert(sizeof(GetVisitRecordResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(GetChannelUnionListResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(GetOnlineUserInfoResponse_s) == 24 + sizeof(void*));
static_assert(sizeof(GetMicUserListResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(QueryAccountBalanceResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(GetVipUsersResponse_s) == 12 + sizeof(void*));
static_assert(sizeof(GetFreeVoiceUserListResponse_s) == 16 + sizeof(void*));
static_assert(sizeof(RequestFreeVoiceResponse_s) == 16 + sizeof(void*));
static_assert(sizeof(GetChannelLimitUserListResponse_s) == 16 + 2 * sizeof(void*));
static_assert(sizeof(GetGlobalGiftConfResponse_s) == 28 + 3 * sizeof(void*));
static_assert(sizeof(GetGlobalGiftInfoResponse_s) == 20 + sizeof(void*));
static_assert(sizeof(GetUserBlackListResponse_s) == 24 + 2 * sizeof(void*));
static_assert(sizeof(GetCollectionUserChannelResponse_s) == 268 + sizeof(void*));
