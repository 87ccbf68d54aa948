#pragma once

// Request records of the room operations (IKoraCommon slots 57 to 109).
// Plain byte-packed structures: every field follows the previous one without
// a gap, user and channel ids are unsigned 64-bit, codes are signed 32-bit
// values of the room schema's enumerations, texts are fixed arrays holding a
// NUL-terminated string (a text that fills its array without a NUL is read up
// to the array's end and no further). Pointers in a record address data that
// the caller owns. Records are read during the call only.

#include "KoraRecordsFwd.h"

#include <cstdint>

#pragma pack(push, 1)

// Room requests, first part.

// Platform_type: PlatformType, 1 to 7.
struct EnterChannelRequest_s
{
    std::uint64_t channel_id;
    std::uint64_t uid;
    // A zero-filled record holds 0 here, which is below the range, so the caller has to set this
    // field explicitly.
    std::int32_t platform_type;
    // Starts at offset 20 (8 + 8 + 4). With 8-byte alignment it would move to 24 and the record
    // would grow from 28 to 32 bytes.
    std::uint64_t lumoid;
};

// Set_msg_length bytes at set_msg are sent (owned by the caller).
struct SetChannelInfoRequest_s
{
    std::uint64_t channel_id;
    // The length is given separately, so the end of the text is set by set_msg_length and not by a
    // NUL.
    const char* set_msg;
    std::uint32_t set_msg_length;
};

// A user's room profile: the request of SetUserInfo and the record of the answers that return one.
struct UserInfo_s
{
    std::uint64_t uid;
    // A text takes its whole array however short it is, which puts gender at 8 + 512 + 256 + 64 =
    // 840.
    char header_pic_id[512];
    char car_id[256];
    char grow_value[64];
    std::int32_t gender;
    std::int32_t platform_type;
    std::uint32_t vip_level;
    std::uint32_t anchor_level;
    std::int32_t noble_level;
    std::int32_t channel_manage_level;
    std::int32_t anchor_type;
    char calias[64];
    char rear_light_icon[256];
    char cidiograph[128];
    // Lies at offset 1316, which is not a multiple of 8. Access it through the struct or with
    // memcpy; an ordinary 64-bit pointer to it would be misaligned.
    std::uint64_t channel_id;
    std::uint32_t government_level;
    std::uint64_t lumoid;
    std::uint64_t car_type_id;
};

struct SetChannelBlackListRequest_s
{
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t channel_id;
    // The hacker_ fields repeat the order of uid, calias and lumoid after channel_id. Both groups
    // have the same types, so filling them the wrong way round compiles and passes the size check.
    std::uint64_t hacker_u;
    char hacker_calias[64];
    std::uint64_t hacker_lumoid;
    std::uint32_t set_opt;
    char why[128];
};

struct SetAmusementTaskFlowerRequest_s
{
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t channel_id;
    std::uint64_t operator_uid;
    char operator_calias[64];
    std::uint64_t operator_lumoid;
    std::uint32_t flower_count;
    std::uint64_t time;
};

struct GetChannelManagerRequest_s
{
    std::uint64_t channel_id;
};

struct SetChannelNoticeRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    // Holds 255 bytes of text and a NUL. The limit counts bytes, so text in a multi-byte encoding
    // fits fewer characters.
    char notice[256];
};

struct GetUserBlackListRequest_s
{
    std::uint64_t uid;
    // The paging pair is 64-bit here and in the channel blacklist and VIP requests, but 32-bit in
    // the collection and online-user requests: 16 bytes against 8, so the pair must be copied
    // field by field between them.
    std::uint64_t index;
    std::uint64_t singlepack_count;
};

struct SetLiveNotifyMeRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t ancher_uid;
    // No padding follows this field, so an array of these records has a stride of 28 bytes and
    // every second element starts off an 8-byte boundary.
    std::uint32_t check_opt;
};

// Close_type: 0 to 6.
struct ExitChannelRequest_s
{
    std::uint64_t operator_uid;
    char operator_nick_name[64];
    std::uint64_t operator_lumoid;
    std::uint64_t channel_id;
    std::uint64_t by_operator_uid;
    char by_operator_nick_name[64];
    std::uint64_t by_operator_lumoid;
    std::int32_t close_type;
};

struct GetChannelInfoRequest_s
{
    std::uint64_t channel_id;
};

struct GetChannelBlackListRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t index;
    std::uint64_t singlepack_count;
};

struct GetAmusementTaskRequest_s
{
    std::uint64_t uid;
};

struct GetChannelNoticeRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
};

struct GetMicStateInfoRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
};

struct GetGiftRequest_s
{
    std::uint64_t uid;
};

struct GetSupportTeamsRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    // Three ids of one type stand in a row with the channel in the middle, so the compiler cannot
    // catch swapped values. The intimate, anchor-info and top-user requests share this layout.
    std::uint64_t uid2;
};

struct GetIntimateRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t uid2;
};

// Room requests, second part.

struct GetAnchorInfoRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t uid2;
};

struct GetUserInfoRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
};

// Channel_manage_level: 0 to 6; vip_lvl, gender and icontail are not sent.
struct SetChannelManageUserInfoRequest_s
{
    std::uint64_t operator_uid;
    std::uint64_t uid;
    std::uint64_t channel_id;
    // The unsent fields still hold their place: without vip_lvl, gender and icontail, set_opt
    // would move from offset 296 to 28.
    std::uint64_t vip_lvl;
    std::int32_t channel_manage_level;
    std::int32_t gender;
    char icontail[256];
    std::uint32_t set_opt;
    char calias[64];
    std::uint64_t lumoid;
    char operator_calias[64];
    std::uint64_t operator_lumoid;
};

struct GetControlGlobalRequest_s
{
    std::uint64_t uid;
};

struct GetExpendTopUserRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t uid2;
};

struct GetVisitRecordRequest_s
{
    std::uint64_t uid;
};

struct SetCollectionUserChannelRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint32_t set_opt;
    char remarks[256];
};

struct SetAmusementTaskHeartRequest_s
{
    std::uint64_t uid;
    // Comes before channel_id here but after it in the flower request, so the two records cannot
    // be filled by shared offsets.
    std::uint64_t operator_uid;
    std::uint64_t channel_id;
    char calias[64];
    std::uint64_t lumoid;
    char operator_calias[64];
    std::uint64_t operator_lumoid;
};

struct GetChannelUnionListRequest_s
{
    std::uint64_t uid;
};

// Block_type: bit 0 blocks voice, bit 4 messages.
struct SetUserBlackListRequest_s
{
    std::uint64_t uid;
    std::uint64_t user_id;
    // A bit mask, not a code: 1 blocks voice, 16 blocks messages and 17 blocks both.
    std::uint32_t block_type;
    std::uint32_t operator_opt;
};

struct GetCollectionUserChannelRequest_s
{
    std::uint64_t uid;
    std::uint32_t index;
    std::uint32_t singlepack_count;
};

struct GetOnlineUserInfoRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint32_t index;
    std::uint32_t singlepack_count;
};

// Room requests, third part.

// Count must be at least 1.
struct SendGiftRequest_s
{
    std::uint64_t uid;
    std::uint64_t ancher_uid;
    std::uint64_t channel_id;
    std::uint32_t gift_id;
    // A zero-filled record misses the minimum. The field is unsigned, so a signed -1 assigned to
    // it becomes 4294967295, which still counts as at least 1.
    std::uint32_t count;
    std::uint32_t currency;
};

struct ControlMenuMicRequest_s
{
    std::uint64_t operator_id;
    std::uint64_t to_uid;
    std::uint64_t channel_id;
    std::uint32_t action;
};

struct GetMicUserListRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
};

// Type: mic_control_type, 0 to 5.
struct ControlMicQueueRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::int32_t type;
    std::uint32_t action;
    std::uint64_t serial_num;
};

struct QueryAccounBalancetRequest_s
{
    std::uint64_t uid;
    std::uint32_t currency;
};

struct GetVipUsersRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t index;
    std::uint64_t singlepack_count;
};

struct GetCarConfigRequest_s
{
    std::uint64_t uid;
};

struct KickChannelUserRequest_s
{
    // Here uid comes first and operator_uid second, while ExitChannelRequest_s begins with its
    // operator_uid.
    std::uint64_t uid;
    std::uint64_t operator_uid;
    std::uint64_t channel_id;
    std::uint32_t time;
    std::uint32_t duration;
    char reason[128];
};

// Manage_levels points to level_count codes (owned by the caller); only codes 0 to 8 are sent.
struct SetBroadcastRequest_s
{
    std::uint64_t channel_id;
    // Counts elements, not bytes: three codes are given as 3 although they occupy 12 bytes. With
    // the codes 2, 9 and 5 the count is still 3, but only 2 and 5 are sent.
    std::int32_t level_count;
    // Stands at offset 12, so a 64-bit pointer is not aligned here.
    const std::int32_t* manage_levels;
    std::uint32_t font;
    std::uint32_t font_size;
    std::uint32_t font_colour;
    // The text lies inside the record, so each instance takes more than 8 KB of stack or heap even
    // for a short message.
    char broadcast_msg[8192];
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
};

struct GetFreeVoiceUserListRequest_s
{
    std::uint64_t user_id;
    std::uint64_t channel_id;
};

struct RequestFreeVoiceRequest_s
{
    std::uint64_t user_id;
    std::uint64_t channel_id;
    // This action is 64-bit, whereas the two mic control requests hold a 32-bit one.
    std::uint64_t action;
};

struct ShoutTrumpetRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    char msg[8192];
    std::uint64_t time;
    char calias[64];
    std::uint64_t lumoid;
};

struct NotifyLiveStartRequest_s
{
    std::uint64_t anchor_id;
    std::uint64_t channel_id;
};

struct GetChannelLimitUserListRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
};

struct SetChannelLimitUserRequest_s
{
    // The channel leads here, but SetChannelWriteLimitRequest_s begins with uid. Both are 64-bit,
    // so positional initialisation in the wrong order compiles.
    std::uint64_t channelid;
    std::uint64_t uid;
    std::uint64_t operator_uid;
    char calias[64];
    std::uint64_t lumoid;
    char operator_calias[64];
    std::uint64_t operator_lumoid;
    std::uint64_t operator_type;
    std::uint64_t operator_opt;
};

struct GetChannelWriteLimitRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
};

struct SetChannelWriteLimitRequest_s
{
    std::uint64_t uid;
    std::uint64_t channelid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t operator_opt;
};

struct GetGlobalGiftConfRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
};

// Gift_ids points to gift_count ids (owned by the caller); at least one is required.
struct GetGlobalGiftInfoRequest_s
{
    std::uint64_t uid;
    std::uint64_t channel_id;
    // The number of ids at gift_ids, not their size: two ids take 8 bytes and count as 2.
    std::int32_t gift_count;
    const std::uint32_t* gift_ids;
};

// Manage_level: 0 to 8.
struct GetLevelControlVestRequest_s
{
    std::uint64_t uid;
    // Zero is a valid level, so a zero-filled record asks about level 0 and does not count as
    // unset.
    std::int32_t manage_level;
};

struct GetLevelControlVipRequest_s
{
    std::uint64_t uid;
    std::uint32_t vip_level;
};

// Noble_level outside 0 to 7 is sent as 0.
struct GetLevelControlNobleRequest_s
{
    std::uint64_t uid;
    // An out-of-range level is not refused: 9 gives the same request as 0.
    std::int32_t noble_level;
};

// Anchor_type outside 0 to 3 is sent as 0.
struct GetLevelControlAnchorRequest_s
{
    std::uint64_t uid;
    // Likewise 4 or -1 asks for type 0, so a caller sees no error for a mistaken value.
    std::int32_t anchor_type;
};

#pragma pack(pop)

// The layout is a contract with callers built separately.
static_assert(sizeof(EnterChannelRequest_s) == 28);
static_assert(sizeof(SetChannelInfoRequest_s) == 12 + sizeof(void*));
// 8 for uid, 832 for three texts, 28 for seven 32-bit fields, 448 for three more texts and 28 for
// the last four fields. Only the total is checked: swapping two fields of equal size keeps 1344
// and still changes the layout.
static_assert(sizeof(UserInfo_s) == 1344);
static_assert(sizeof(SetChannelBlackListRequest_s) == 300);
static_assert(sizeof(SetAmusementTaskFlowerRequest_s) == 180);
static_assert(sizeof(GetChannelManagerRequest_s) == 8);
static_assert(sizeof(SetChannelNoticeRequest_s) == 272);
static_assert(sizeof(GetUserBlackListRequest_s) == 24);
static_assert(sizeof(SetLiveNotifyMeRequest_s) == 28);
static_assert(sizeof(ExitChannelRequest_s) == 172);
static_assert(sizeof(GetChannelInfoRequest_s) == 8);
static_assert(sizeof(GetChannelBlackListRequest_s) == 32);
static_assert(sizeof(GetAmusementTaskRequest_s) == 8);
static_assert(sizeof(GetChannelNoticeRequest_s) == 16);
static_assert(sizeof(GetMicStateInfoRequest_s) == 16);
static_assert(sizeof(GetGiftRequest_s) == 8);
static_assert(sizeof(GetSupportTeamsRequest_s) == 24);
static_assert(sizeof(GetIntimateRequest_s) == 24);
static_assert(sizeof(GetAnchorInfoRequest_s) == 24);
static_assert(sizeof(GetUserInfoRequest_s) == 16);
static_assert(sizeof(SetChannelManageUserInfoRequest_s) == 444);
static_assert(sizeof(GetControlGlobalRequest_s) == 8);
static_assert(sizeof(GetExpendTopUserRequest_s) == 24);
static_assert(sizeof(GetVisitRecordRequest_s) == 8);
static_assert(sizeof(SetCollectionUserChannelRequest_s) == 276);
static_assert(sizeof(SetAmusementTaskHeartRequest_s) == 168);
static_assert(sizeof(GetChannelUnionListRequest_s) == 8);
static_assert(sizeof(SetUserBlackListRequest_s) == 24);
static_assert(sizeof(GetCollectionUserChannelRequest_s) == 16);
static_assert(sizeof(GetOnlineUserInfoRequest_s) == 24);
static_assert(sizeof(SendGiftRequest_s) == 36);
static_assert(sizeof(ControlMenuMicRequest_s) == 28);
static_assert(sizeof(GetMicUserListRequest_s) == 16);
static_assert(sizeof(ControlMicQueueRequest_s) == 32);
static_assert(sizeof(QueryAccounBalancetRequest_s) == 12);
static_assert(sizeof(GetVipUsersRequest_s) == 32);
static_assert(sizeof(GetCarConfigRequest_s) == 8);
static_assert(sizeof(KickChannelUserRequest_s) == 160);
// 24 bytes of small fields before the text, 8192 of text and 80 after it, plus the pointer: 8304
// bytes on a 64-bit target and 8300 on a 32-bit one.
static_assert(sizeof(SetBroadcastRequest_s) == 8296 + sizeof(void*));
static_assert(sizeof(GetFreeVoiceUserListRequest_s) == 16);
static_assert(sizeof(RequestFreeVoiceRequest_s) == 24);
static_assert(sizeof(ShoutTrumpetRequest_s) == 8288);
static_assert(sizeof(NotifyLiveStartRequest_s) == 16);
static_assert(sizeof(GetChannelLimitUserListRequest_s) == 16);
static_assert(sizeof(SetChannelLimitUserRequest_s) == 184);
static_assert(sizeof(GetChannelWriteLimitRequest_s) == 16);
static_assert(sizeof(SetChannelWriteLimitRequest_s) == 96);
static_assert(sizeof(GetGlobalGiftConfRequest_s) == 16);
static_assert(sizeof(GetGlobalGiftInfoRequest_s) == 20 + sizeof(void*));
static_assert(sizeof(GetLevelControlVestRequest_s) == 12);
static_assert(sizeof(GetLevelControlVipRequest_s) == 12);
static_assert(sizeof(GetLevelControlNobleRequest_s) == 12);
// The total is 12 and not 16 because packing also removes the padding after the last field.
static_assert(sizeof(GetLevelControlAnchorRequest_s) == 12);
