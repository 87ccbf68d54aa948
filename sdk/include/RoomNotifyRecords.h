/*
 * Defines the plain structs through which the library hands room events to a receiver's callbacks:
 * users, anchors, gifts, channel limits, microphones, broadcasts and configuration documents. They
 * have no methods and release nothing, so a pointer member is a borrowed view. One-byte packing
 * removes padding, so a field's offset is the sum of the sizes before it, which makes field order
 * and width part of the binary interface. The assertions at the end pin the total size of each
 * record: a changed width stops the build, but two swapped fields of unchanged total size pass
 * unnoticed.
 */
#pragma once

// Records of the room notifications (IKoraCallBackNotify slots 138 to 179),
// which arrive inside downlink group messages. Every record begins with the
// same head taken from the group message: group_id (its group number),
// from_user_id (its sender) and message_pts. The conventions of the answer
// records hold: byte-packed, unsigned ids and counters, signed 32-bit codes,
// one-byte bools, text[N] cut to N-1 bytes and zero-terminated. Texts of open
// length are a pointer into the parsed message plus its length in bytes. A
// list is a count and a pointer to exactly that many elements (null when the
// count is 0); the count is unsigned for lists of element records and signed
// for lists of plain numbers. Everything is valid only while the callback
// runs: copy what you keep.

#include "KoraRecordsFwd.h"
#include "RoomAnswerRecords.h" // SupportingTeamUser_s, QueueMicUser_s

#include <cstdint>

#pragma pack(push, 1)

// ---- Users of the room ----------------------------------------------------

// A user entered (2000) or a user's room profile changed (2017). Gender,
// platform_type, noble_level, channel_manage_level and anchor_type are codes.
struct UserOnlineNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    // Ends the shared head: 8 + 8 + 4 = 20 bytes. The fields particular to a record therefore
    // start at offset 20, and every size asserted below includes these 20 bytes.
    std::uint32_t message_pts;
    // Sits at offset 20, where natural alignment would place it at 24. A receiver compiled without
    // the same packing reads this and later fields from the wrong place. Read such a member by
    // value or copy it to a local; a plain pointer or reference to it would be misaligned.
    std::uint64_t uid;
    // At most 511 bytes of text plus the terminator. A longer id arrives shortened with no flag
    // saying so, so a text of exactly 511 bytes may be complete or cut.
    char header_pic_id[512];
    char car_id[256];
    char grow_value[64];
    std::int32_t gender;
    std::int32_t platform_type;
    std::uint32_t vip_level;
    std::uint32_t anchor_level;
    std::int32_t noble_level;
    // Signed here, but unsigned in SetChannelManagerNotify_s and ChannelManageUserInfoNotify_s.
    // Convert explicitly when comparing values from the two kinds of record.
    std::int32_t channel_manage_level;
    std::int32_t anchor_type;
    char calias[64];
    char rear_light_icon[256];
    char cidiograph[128];
    std::uint64_t channel_id;
    std::uint32_t government_level;
    std::uint64_t lumoid;
    std::uint64_t car_type_id;
};

struct OnlineUserCountNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t user_count;
};

// Close_type: close_type code.
struct ExitChannelNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    // Two groups of the same shape follow: uid, nick name and lumoid for the operator, then the
    // same for by_operator after channel_id. The uids lie at offsets 20 and 108, so exchanging the
    // groups would leave the asserted size of 192 unchanged.
    std::uint64_t operator_uid;
    char operator_nick_name[64];
    std::uint64_t operator_lumoid;
    std::uint64_t channel_id;
    std::uint64_t by_operator_uid;
    char by_operator_nick_name[64];
    std::uint64_t by_operator_lumoid;
    std::int32_t close_type;
};

struct KickChannelUserNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    // The two users are interleaved here, unlike in ExitChannelNotify_s: both uids come first
    // (offsets 20 and 28), then both names (36 and 100), then both lumoids. Code that copies one
    // user as a block cannot be shared between the two records.
    std::uint64_t uid;
    std::uint64_t operator_uid;
    char calias[64];
    char operator_calias[64];
    std::uint64_t lumoid;
    std::uint64_t operator_lumoid;
    std::uint64_t channel_id;
    // 32 bits wide here, while the duration fields of FrozenChannelNotify_s,
    // ForbidChannelMicNotify_s and ForbidAnchorMicNotify_s have 64 bits.
    std::uint32_t duration;
    char reason[128];
};

struct UserUpdateLumoidNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    std::uint64_t lumoid;
};

struct UserSignVipNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    std::uint32_t vip_level;
};

// Gerder: GenderType code.
struct UserUpdateBaseInfoNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    char calias[64];
    std::int32_t gerder;
    char header_pic_id[512];
    char cidiograph[128];
};

// Has the same 36-byte shape as UserUpdateLumoidNotify_s: a head and two 64-bit ids. Neither size
// nor content tells them apart, so the receiver must rely on which callback was invoked.
struct UserUpdateCarNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    std::uint64_t car_type_id;
};

// Noble_level: NobleLel code (also in RenewNobleNotify_s).
struct SetNobleNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t channel_id;
    std::int32_t noble_level;
    std::uint64_t anchor_id;
    std::uint64_t time;
};

// Matches SetNobleNotify_s field for field, 128 bytes each. They remain distinct types, so a
// change to one layout has to be repeated in the other if receivers handle both with shared code.
struct RenewNobleNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t channel_id;
    std::int32_t noble_level;
    std::uint64_t anchor_id;
    std::uint64_t time;
};

// ---- Anchors and supporters -----------------------------------------------

struct SupportingTeamNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t ancher_uid;
    // Bounds the walk over users. With 0 the pointer is null, so a loop that tests the count first
    // never dereferences it.
    std::uint32_t count;
    // Copying the struct copies only this address. To keep the list after the callback, copy count
    // elements into storage of your own.
    SupportingTeamUser_s* users;
};

// Carries a single user inline and has no pointer member, so a plain struct copy is complete and
// may outlive the callback.
struct ChangeSupportingTeamNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t ancher_uid;
    std::uint64_t user_id;
    char calias[64];
    std::uint64_t lumoid;
    std::uint32_t intimate_level;
    std::uint32_t intimate_value;
};

// Anchor_type: AnchorType code.
struct SetAnchorInfoNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t user_id;
    char anchor_calias[64];
    char anchor_rear_light_icon[256];
    std::int32_t anchor_type;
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
    // Holds up to 499 bytes of text. The odd capacity is part of the layout: rounding it to 512
    // would move lumoid and everything after it by 12 bytes.
    char person_explanation[500];
    std::uint64_t lumoid;
    std::uint32_t live_notify_me;
    std::uint64_t current_level_begin_value;
    std::uint64_t next_level_begin_value;
};

// Anchor_type is the message's plain number here.
struct AnchorMicStartedNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t user_id;
    char anchor_calias[64];
    char anchor_rear_light_icon[256];
    std::int32_t anchor_type;
    std::uint64_t anchor_union_id;
    std::uint64_t anchor_grow_level;
    std::uint64_t anchor_grow_value;
    char anchor_header_pic_id[512];
    std::uint64_t anchor_rose_total;
    std::uint64_t anchor_live_notify_total;
    // Up to this point the fields match those of SetAnchorInfoNotify_s. At offset 904 they part:
    // lumoid stands here, while the other record has anchor_contract, so a cast between the two
    // would misread the rest.
    std::uint64_t lumoid;
    std::uint64_t current_level_begin_value;
    std::uint64_t next_level_begin_value;
};

struct SubscribeLiveCountNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t ancher_uid;
    std::uint64_t channel_id;
    // A 64-bit total carried as a value, not the length of a list; no pointer belongs to it.
    std::uint64_t count;
};

struct LiveStartedNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t anchor_id;
    std::uint64_t channel_id;
    char anchor_calias[64];
    char anchor_header_pic_id[512];
    std::uint64_t lumoid;
    std::uint64_t anchor_union_id;
};

// Noble_level: NobleLel code.
struct ExpendTopUserChangeNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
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

// ---- Flowers, hearts and gifts --------------------------------------------

struct SendFlowerNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t operator_uid;
    char calias[64];
    std::uint64_t lumoid;
    char operator_calias[64];
    std::uint64_t operator_lumoid;
    // The record matches ClickHeartNotify_s up to offset 188. Here a 32-bit counter follows, which
    // pushes time to offset 192; in the heart record time itself starts at 188.
    std::uint32_t task_flower_count;
    std::uint64_t time;
    std::uint32_t vip_level;
    std::uint64_t flower_count;
};

struct ClickHeartNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    std::uint64_t channel_id;
    std::uint64_t operator_uid;
    char calias[64];
    std::uint64_t lumoid;
    char operator_calias[64];
    std::uint64_t operator_lumoid;
    std::uint64_t time;
    std::uint64_t anchor_grow_level;
    std::uint64_t anchor_grow_value;
    std::uint64_t current_level_begin_value;
    std::uint64_t next_level_begin_value;
};

// Usr_noble_level: NobleLel code.
struct SendGiftNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::int32_t usr_noble_level;
    std::uint64_t ancher_uid;
    char ancher_calias[64];
    std::uint64_t ancher_lumoid;
    std::uint32_t gift_id;
    // A plain number in this record. Unlike the count of SupportingTeamNotify_s, it does not bound
    // an array.
    std::uint32_t count;
    std::uint64_t channel_id;
    // One byte at offset 200, so continue_count starts at 201 and the record ends at the odd size
    // of 205. In an array of these records, the second one begins at byte 205.
    bool continus_pay;
    std::uint32_t continue_count;
};

// ---- Channel settings, managers and limits --------------------------------

struct SetChannelInfoNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t channel_id;
    // Points into the parsed message, and nothing in the record promises a terminating zero. Take
    // exactly set_msg_length bytes instead of passing the pointer to a function that expects a C
    // string.
    const char* set_msg;
    // Follows a pointer, so its offset depends on the build: 36 with 8-byte pointers, 32 with
    // 4-byte ones. Receiver and library must have the same pointer width.
    std::uint32_t set_msg_length;
};

struct SetChannelBaseInfoNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    std::uint64_t channel_id;
    const char* notice;
    std::uint32_t notice_length;
};

// Gender: GenderType code (also in ChannelManageUserInfoNotify_s).
struct SetChannelManagerNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    // 64 bits wide, while vip_level in UserOnlineNotify_s has 32. Storing it in the narrower type
    // needs a deliberate conversion.
    std::uint64_t vip_lvl;
    std::uint64_t channel_id;
    std::int32_t gender;
    std::uint32_t channel_manage_level;
    char calias[64];
    std::uint64_t lumoid;
    char icontail[256];
    std::uint32_t set_opt;
    std::uint64_t operator_uid;
    char operator_calias[64];
    std::uint64_t operator_lumoid;
};

// Repeats the layout of SetChannelManagerNotify_s exactly, 464 bytes each. Only the callback that
// delivers it shows which event took place, so keep the two definitions in step when editing
// either.
struct ChannelManageUserInfoNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    std::uint64_t vip_lvl;
    std::uint64_t channel_id;
    std::int32_t gender;
    std::uint32_t channel_manage_level;
    char calias[64];
    std::uint64_t lumoid;
    char icontail[256];
    std::uint32_t set_opt;
    std::uint64_t operator_uid;
    char operator_calias[64];
    std::uint64_t operator_lumoid;
};

struct SetChannelBlackUserNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t channel_id;
    std::uint64_t hacker_u;
    char hacker_calias[64];
    std::uint64_t hacker_lumoid;
    // 64 bits here, against 32 for the set_opt of the two manager records.
    std::uint64_t set_opt;
    char why[128];
};

struct SetChannelLimitUserNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    // The channel comes before the user, the reverse of SetChannelBlackUserNotify_s. Both are
    // 64-bit ids, so positional initialization in the wrong order compiles and passes the size
    // check.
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

struct ChannelWriteLimitNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    // Spelled without an underscore here and in SetChannelLimitUserNotify_s, FrozenChannelNotify_s
    // and ForbidChannelMicNotify_s. A template that reads channel_id will not compile for these
    // four, and renaming the member breaks the source of existing receivers.
    std::uint64_t channelid;
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t operator_opt;
};

// Reason stands before start_time: the record follows the field numbers.
struct FrozenChannelNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t channelid;
    std::uint64_t operator_uid;
    char reason[128];
    // Lies at offset 164: the head's 20 bytes, two 8-byte ids and the 128 bytes of reason. Moving
    // it before reason would keep the size at 180 and yet break receivers already built.
    std::uint64_t start_time;
    std::uint64_t duration;
};

// ---- Microphone -----------------------------------------------------------

// Type: mic_control_type code.
struct ControlMicNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    char nick_name[64];
    std::uint64_t lumoid;
    std::uint64_t channel_id;
    std::int32_t type;
    // 64 bits wide here but 32 in MicControlMenuNotify_s, so the two microphone records cannot
    // share one reader for their tails.
    std::uint64_t action;
    std::uint32_t count;
    QueueMicUser_s* mic_users;
};

struct MicControlMenuNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t operator_id;
    char nick_name[64];
    std::uint64_t lumoid;
    std::uint64_t to_uid;
    char to_nick_name[64];
    std::uint64_t to_lumoid;
    std::uint64_t channel_id;
    std::uint32_t action;
    std::uint32_t count;
    // Null when count is 0. The elements belong to the library and end with the callback, so a
    // queue that must be kept has to be copied element by element, not just by pointer.
    QueueMicUser_s* mic_users;
};

struct VoiceUserChangedNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint32_t result;
    std::uint64_t channel_id;
    // Signed, because the list holds plain ids and not records. Convert it before using it as a
    // container size or comparing it with an unsigned index.
    std::int32_t count;
    // An array of count 64-bit ids. The pointer member itself sits at offset 36, which is not a
    // multiple of 8, so read it by value before walking the list.
    std::uint64_t* user_ids;
};

struct ForbidChannelMicNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t channelid;
    std::uint64_t duration;
    char cause[128];
};

struct ForbidAnchorMicNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
    std::uint64_t duration;
    char cause[128];
};

// ---- Broadcasts and trumpets ----------------------------------------------

struct SetChannelBroadcastNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t channel_id;
    // Text of open length that is not cut, in contrast to the fixed broadcast_msg array of
    // SetBroadcastNotify_s. It is read through its length and must be copied before the callback
    // returns.
    const char* broadcast_msg;
    std::uint32_t broadcast_msg_length;
};

struct BroadcastMsgNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    char title[256];
    // Stored inline, so at most 8191 bytes arrive. This array makes up most of the 9212-byte
    // record; passing the struct by value copies all of it, however short the text is.
    char content[8192];
    char url[128];
    char pic[512];
    std::uint32_t type;
    std::uint64_t addtime;
    std::uint64_t pubtime;
    std::uint64_t endtime;
    std::uint32_t stat;
    char putname[64];
};

// Manage_levels: manage_level codes of the addressed levels.
struct SetBroadcastNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t channel_id;
    std::int32_t level_count;
    // This pointer stands in the middle of the record, so every later field moves with the pointer
    // width: font lies at offset 40 with 8-byte pointers and at 36 with 4-byte ones. The list has
    // level_count signed entries and is null when that is 0.
    std::int32_t* manage_levels;
    std::uint32_t font;
    std::uint32_t font_size;
    std::uint32_t font_colour;
    char broadcast_msg[8192];
    std::uint64_t uid;
    char calias[64];
    std::uint64_t lumoid;
};

struct ShoutTrumpetNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint64_t uid;
    std::uint64_t channel_id;
    // Inline text of up to 8191 bytes. With no pointer in the record, a struct copy keeps the
    // whole message.
    char msg[8192];
    std::uint64_t time;
    char calias[64];
    std::uint64_t lumoid;
};

// ---- Configuration documents ----------------------------------------------

struct SetGiftNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    // A document of json_length bytes inside the parsed message. Give a parser both pointer and
    // length, and copy the bytes first if parsing happens later or on another thread.
    const char* json;
    std::uint32_t json_length;
};

struct SetControlGlobalNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    const char* json;
    std::uint32_t json_length;
};

struct UpdateCarConfigNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    const char* json;
    std::uint32_t json_length;
};

// The length comes before the pointer here.
struct SetUpdateConfigNotify_s
{
    std::uint64_t group_id;
    std::uint64_t from_user_id;
    std::uint32_t message_pts;
    std::uint32_t json_length;
    // Starts at offset 24, while the other three json records have their pointer at 20. Size is
    // the same for all four, so the assertions cannot catch a reader that uses the wrong order;
    // access the members by name.
    const char* json;
};

#pragma pack(pop)

// The layouts are a contract with receivers built apart from the library.
static_assert(sizeof(UserOnlineNotify_s) == 20 + 1344);
// Head plus one 64-bit value: 20 + 8 = 28. Without packing, alignment would typically make this
// 32, so the check also fails if the packing directive is lost. The single-argument form of
// static_assert needs C++17.
static_assert(sizeof(OnlineUserCountNotify_s) == 28);
static_assert(sizeof(ExitChannelNotify_s) == 192);
static_assert(sizeof(KickChannelUserNotify_s) == 320);
static_assert(sizeof(UserUpdateLumoidNotify_s) == 36);
static_assert(sizeof(UserSignVipNotify_s) == 32);
static_assert(sizeof(UserUpdateBaseInfoNotify_s) == 736);
static_assert(sizeof(UserUpdateCarNotify_s) == 36);
static_assert(sizeof(SetNobleNotify_s) == 128);
static_assert(sizeof(RenewNobleNotify_s) == 128);
// Pointer size is added separately so that the check holds on 32-bit and 64-bit builds: 36 or 40
// bytes here. It covers the pointer alone; the layout of SupportingTeamUser_s, which sets the step
// from one element to the next, is not tested by it.
static_assert(sizeof(SupportingTeamNotify_s) == 32 + sizeof(void*));
static_assert(sizeof(ChangeSupportingTeamNotify_s) == 116);
static_assert(sizeof(SetAnchorInfoNotify_s) == 20 + 1848);
static_assert(sizeof(AnchorMicStartedNotify_s) == 928);
static_assert(sizeof(SubscribeLiveCountNotify_s) == 44);
static_assert(sizeof(LiveStartedNotify_s) == 628);
static_assert(sizeof(ExpendTopUserChangeNotify_s) == 204);
static_assert(sizeof(SendFlowerNotify_s) == 212);
static_assert(sizeof(ClickHeartNotify_s) == 228);
// An odd total caused by the one-byte bool: 20 for the head, 184 for the other fields and 1 for
// continus_pay.
static_assert(sizeof(SendGiftNotify_s) == 205);
static_assert(sizeof(SetChannelInfoNotify_s) == 32 + sizeof(void*));
static_assert(sizeof(SetChannelBaseInfoNotify_s) == 40 + sizeof(void*));
static_assert(sizeof(SetChannelManagerNotify_s) == 464);
static_assert(sizeof(ChannelManageUserInfoNotify_s) == 464);
static_assert(sizeof(SetChannelBlackUserNotify_s) == 324);
static_assert(sizeof(SetChannelLimitUserNotify_s) == 204);
static_assert(sizeof(ChannelWriteLimitNotify_s) == 116);
static_assert(sizeof(FrozenChannelNotify_s) == 180);
static_assert(sizeof(ControlMicNotify_s) == 124 + sizeof(void*));
static_assert(sizeof(MicControlMenuNotify_s) == 196 + sizeof(void*));
static_assert(sizeof(VoiceUserChangedNotify_s) == 36 + sizeof(void*));
static_assert(sizeof(ForbidChannelMicNotify_s) == 164);
static_assert(sizeof(ForbidAnchorMicNotify_s) == 236);
static_assert(sizeof(SetChannelBroadcastNotify_s) == 32 + sizeof(void*));
static_assert(sizeof(BroadcastMsgNotify_s) == 9212);
// Made up of 32 bytes up to level_count, the pointer, 12 bytes of font fields, 8192 of text and 80
// for the sender's uid, calias and lumoid.
static_assert(sizeof(SetBroadcastNotify_s) == 8316 + sizeof(void*));
static_assert(sizeof(ShoutTrumpetNotify_s) == 8308);
static_assert(sizeof(SetGiftNotify_s) == 24 + sizeof(void*));
static_assert(sizeof(SetControlGlobalNotify_s) == 24 + sizeof(void*));
static_assert(sizeof(UpdateCarConfigNotify_s) == 24 + sizeof(void*));
static_assert(sizeof(SetUpdateConfigNotify_s) == 24 + sizeof(void*));
