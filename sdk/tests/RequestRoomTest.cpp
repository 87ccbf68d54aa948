// What the room request operations with a message of their own send: each
// record field in its message field, the codes checked, clamped or refused,
// the lists built from pointers, and the byte examples of the room protocol.

#include "RequestCheck.h"
#include "requests/RoomRequestOps.h"

#include <limits>

namespace {

using namespace request_check;
using namespace kora::detail;

// Builds an enter request in which the platform is the one code under test. The cases accept 1 and
// 7 and refuse 0 and 8, so both edges of the range are covered from inside and outside.
EnterChannelRequest_s enterRequest(std::int32_t platform)
{
    EnterChannelRequest_s r{};
    r.channel_id = 1001;
    r.uid = 5;
    r.platform_type = platform;
    // Zero on purpose: the cases expect `_lumoid: 0` to be written out, not dropped as a default
    // value.
    r.lumoid = 0;
    return r;
}

// A valid room profile; the five codes are given.
UserInfo_s profile(std::int32_t gender, std::int32_t platform, std::int32_t noble,
                   std::int32_t manage, std::int32_t anchor)
{
    // Starting from zeros leaves the rear light icon and the cidiograph empty. The expected text
    // still lists both, so a builder that skipped empty strings would fail.
    UserInfo_s r{};
    r.uid = 5;
    setText(r.header_pic_id, "pic");
    setText(r.car_id, "car");
    // Growth is text in the record and in the message, hence the quotes around 12 in the expected
    // text.
    setText(r.grow_value, "12");
    r.gender = gender;
    r.platform_type = platform;
    // The three plain levels are 3, 4 and 2, all different, so that two of them swapped in the
    // builder would show in the text.
    r.vip_level = 3;
    r.anchor_level = 4;
    r.noble_level = noble;
    r.channel_manage_level = manage;
    r.anchor_type = anchor;
    setText(r.calias, "nick");
    r.channel_id = 1001;
    r.government_level = 2;
    r.lumoid = 88;
    r.car_type_id = 9;
    return r;
}

// What profile(1, 6, 6, 6, 3) must become: gender 1 prints as man_type, platform 6 as platform_pc,
// noble 6 as duke_lvl, manage level 6 as manage_level_ow and anchor type 3 as anchor_gold_star.
// The refusal cases change one of these five arguments at a time, so each refusal can be put down
// to that one code.
const std::string kProfileText =
    "_uid: 5 _header_pic_id: 'pic' _car_id: 'car' _grow_value: '12' _gender: man_type "
    "_platform_type: platform_pc _vip_level: 3 _anchor_level: 4 _noble_level: duke_lvl "
    "_channel_manage_level: manage_level_ow _anchor_type: anchor_gold_star _calias: 'nick' "
    "_rear_light_icon: '' _cidiograph: '' _channel_id: 1001 _government_level: 2 _lumoid: 88 "
    "_car_type_id: 9";

// Builds a complete leave request around the given close type. The cases accept 6 and refuse 7 and
// -1. The operator and by-operator values differ in all three pairs, so exchanging the two people
// cannot go unnoticed.
ExitChannelRequest_s exitRequest(std::int32_t closeType)
{
    ExitChannelRequest_s r{};
    r.operator_uid = 5;
    setText(r.operator_nick_name, "me");
    r.operator_lumoid = 50;
    r.channel_id = 1001;
    r.by_operator_uid = 6;
    setText(r.by_operator_nick_name, "boss");
    r.by_operator_lumoid = 60;
    r.close_type = closeType;
    return r;
}

// Builds a manage-level change with the given level; 6 is accepted, 7 and -1 are refused. It fills
// more of the record than the message carries, to prove that the surplus stays behind.
SetChannelManageUserInfoRequest_s manageRequest(std::int32_t level)
{
    SetChannelManageUserInfoRequest_s r{};
    r.operator_uid = 6;
    r.uid = 5;
    r.channel_id = 1001;
    // Not sent, like the gender and the icontail below: the expected text has no field for these
    // three. They are set to non-zero values so that a leak into the message would be visible.
    r.vip_lvl = 7;
    r.channel_manage_level = level;
    r.gender = 1;
    setText(r.icontail, "tail");
    r.set_opt = 1;
    setText(r.calias, "nick");
    r.lumoid = 50;
    setText(r.operator_calias, "boss");
    r.operator_lumoid = 60;
    return r;
}

// Builds a gift request with the given count. The count is unsigned in the record, so a caller's
// -1 arrives as 4294967295; the cases want that refused and 0x7FFFFFFF, the largest signed 32-bit
// value, accepted.
SendGiftRequest_s giftRequest(std::uint32_t count)
{
    SendGiftRequest_s r{};
    r.uid = 5;
    r.ancher_uid = 6;
    r.channel_id = 1001;
    r.gift_id = 12;
    r.count = count;
    r.currency = 1;
    return r;
}

// Builds a queue request for the given mode; 5 is accepted and prints as forbid_mic_mode, while 6
// and -1 are refused.
ControlMicQueueRequest_s micQueueRequest(std::int32_t type)
{
    ControlMicQueueRequest_s r{};
    r.uid = 5;
    r.channel_id = 1001;
    r.type = type;
    // All bits set, to test the widening: the text must show 4294967295. A conversion that passed
    // through a signed type would give another number.
    r.action = 0xFFFFFFFF;
    r.serial_num = 3;
    return r;
}

// A broadcast to the given levels (the list outlives the call that reads it).
Outcome broadcastTo(const std::vector<std::int32_t>& levels, bool withList = true)
{
    // Kept on the heap and not on the stack, as is done for the other record with a long text. It
    // is freed on return, after outcomeOf has finished with it.
    auto r = std::make_unique<SetBroadcastRequest_s>();
    *r = SetBroadcastRequest_s{};
    r->channel_id = 1001;
    // Taken from the vector even when the list itself is withheld, so that {1, 2} without a list
    // gives a count of 2 beside a null pointer.
    r->level_count = static_cast<std::int32_t>(levels.size());
    // The record borrows the vector's storage. A temporary vector in the caller is enough, because
    // it lives until the end of the full call expression.
    r->manage_levels = withList ? levels.data() : nullptr;
    r->font = 1;
    r->font_size = 12;
    // Sent as a plain number: 0xFF0000 is the 16711680 of the expected text.
    r->font_colour = 0xFF0000;
    setText(r->broadcast_msg, "hello");
    r->uid = 5;
    setText(r->calias, "nick");
    r->lumoid = 50;
    return outcomeOf(kSetBroadcast, *r);
}

// The part of the text that does not depend on the levels. It opens with a space because it is
// appended directly to the last level printed.
const std::string kBroadcastTail = " _font: 1 _font_size: 12 _font_colour: 16711680 "
                                   "_broadcast_msg: 'hello' _uid: 5 _calias: 'nick' _lumoid: 50";

// Builds a gift query whose count is given apart from the ids, so that the two can disagree: no
// ids counted, a negative count, or a count with a null list. With a list, a positive count must
// not exceed ids.size(), since the record carries nothing else that tells where the ids end.
Outcome giftInfoFor(const std::vector<std::uint32_t>& ids, std::int32_t count, bool withList)
{
    GetGlobalGiftInfoRequest_s r{};
    r.uid = 5;
    r.channel_id = 1001;
    r.gift_count = count;
    r.gift_ids = withList ? ids.data() : nullptr;
    return outcomeOf(kGetGlobalGiftInfo, r);
}

// A row holds the test name, the code that runs the builder, the expected server and command id,
// and the expected message as text, or nullopt where the record must be refused. GoogleTest wants
// parameter names that are unique and made of letters, digits and underscores, so keep to that in
// new rows. The records are made inside the lambdas, so nothing is built until the test in
// question runs.
std::vector<RequestCase> roomCases()
{
    return {
        // Entering and leaving.
        {"EnterChannel_LowestPlatform", [] { return outcomeOf(kEnterChannel, enterRequest(1)); },
         kAccess, 0x3008, "_uid: 5 _channel_id: 1001 _cmd: platform_web _lumoid: 0"},
        {"EnterChannel_HighestPlatform", [] { return outcomeOf(kEnterChannel, enterRequest(7)); },
         kAccess, 0x3008, "_uid: 5 _channel_id: 1001 _cmd: platform_mac _lumoid: 0"},
        {"EnterChannel_PlatformZeroRefused",
         [] { return outcomeOf(kEnterChannel, enterRequest(0)); }, kAccess, 0x3008, std::nullopt},
        {"EnterChannel_PlatformEightRefused",
         [] { return outcomeOf(kEnterChannel, enterRequest(8)); }, kAccess, 0x3008, std::nullopt},
        {"ExitChannel_HighestCloseType", [] { return outcomeOf(kExitChannel, exitRequest(6)); },
         kAccess, 0x3108,
         "_operator_uid: 5 _operator_nick_name: 'me' _operator_lumoid: 50 _channel_id: 1001 "
         "_by_operator_uid: 6 _by_operator_nick_name: 'boss' _by_operator_lumoid: 60 "
         "_close_type_: close_system_other_kick"},
        {"ExitChannel_CloseTypeSevenRefused",
         [] { return outcomeOf(kExitChannel, exitRequest(7)); }, kAccess, 0x3108, std::nullopt},
        {"ExitChannel_NegativeCloseTypeRefused",
         [] { return outcomeOf(kExitChannel, exitRequest(-1)); }, kAccess, 0x3108, std::nullopt},

        // Channel settings, notice, black list, flowers, live notifications.
        {"SetChannelInfo_CountedBytesWithNul",
         [] {
             // The text contains a NUL on purpose: seven characters of JSON, the NUL, then "rest".
             // A builder that measured it with strlen would stop after seven.
             static const char settings[] = "{\"a\":1}\0rest";
             SetChannelInfoRequest_s r{};
             r.channel_id = 1001;
             r.set_msg = settings;
             // Seven characters, the NUL and one more, the r of "rest". The expected text
             // therefore ends in \000r, and the remaining letters must not appear.
             r.set_msg_length = 9;
             return outcomeOf(kSetChannelInfo, r);
         },
         kAccess, 0x3001, "_channel_id: 1001 _channel_set_msg: '{\"a\":1}\\000r'"},
        {"SetChannelInfo_NoBytes",
         [] {
             // The pointer stays null and the length 0. That pair is accepted, and the empty text
             // is still written as a field.
             SetChannelInfoRequest_s r{};
             r.channel_id = 1001;
             return outcomeOf(kSetChannelInfo, r);
         },
         kAccess, 0x3001, "_channel_id: 1001 _channel_set_msg: ''"},
        {"SetChannelInfo_LengthWithoutBytesRefused",
         [] {
             SetChannelInfoRequest_s r{};
             r.channel_id = 1001;
             // A length with no bytes behind it must be refused before anything is read through
             // the null pointer.
             r.set_msg_length = 4;
             return outcomeOf(kSetChannelInfo, r);
         },
         kAccess, 0x3001, std::nullopt},
        {"SetChannelBlackList",
         [] {
             // Two people appear here, the one who acts and the one being listed, each with an id,
             // a name and a lumoid. All six values differ, so crossed fields show.
             SetChannelBlackListRequest_s r{};
             r.uid = 5;
             setText(r.calias, "me");
             r.lumoid = 50;
             r.channel_id = 1001;
             r.hacker_u = 7;
             setText(r.hacker_calias, "bad");
             r.hacker_lumoid = 70;
             r.set_opt = 1;
             setText(r.why, "spam");
             return outcomeOf(kSetChannelBlackList, r);
         },
         kAccess, 0x3004,
         "_uid: 5 _calias: 'me' _lumoid: 50 _channel_id: 1001 _hacker_u: 7 "
         "_hacker_calias: 'bad' _hacker_lumoid: 70 _set_opt: 1 _why: 'spam'"},
        {"SetAmusementTaskFlower",
         [] {
             // The message order is not the record order: the channel and the operator's id come
             // ahead of the first person's name in the expected text.
             SetAmusementTaskFlowerRequest_s r{};
             r.uid = 5;
             setText(r.calias, "me");
             r.lumoid = 50;
             r.channel_id = 1001;
             r.operator_uid = 6;
             setText(r.operator_calias, "star");
             r.operator_lumoid = 60;
             r.flower_count = 3;
             // Too large for 32 bits, so a time cut short anywhere on the way would change the
             // number.
             r.time = 1700000000123;
             return outcomeOf(kSetAmusementTaskFlower, r);
         },
         kAccess, 0x3007,
         "_uid: 5 _channel_id: 1001 _operator_uid: 6 _calias: 'me' _lumoid: 50 "
         "_operator_calias: 'star' _operator_lumoid: 60 _flower_count: 3 _time: 1700000000123"},
        {"GetChannelManager",
         [] {
             GetChannelManagerRequest_s r{};
             r.channel_id = 1001;
             return outcomeOf(kGetChannelManager, r);
         },
         kAccess, 0x3101, "_channel_id: 1001"},
        {"SetChannelNotice",
         [] {
             SetChannelNoticeRequest_s r{};
             r.uid = 5;
             r.channel_id = 1001;
             // Expected in a field spelled _channel_noitce; the text in the case has to follow the
             // message's own spelling.
             setText(r.notice, "welcome");
             return outcomeOf(kSetChannelNotice, r);
         },
         kAccess, 0x3009, "_uid: 5 _channel_id: 1001 _channel_noitce: 'welcome'"},
        {"SetLiveNotifyMe",
         [] {
             SetLiveNotifyMeRequest_s r{};
             r.uid = 5;
             r.channel_id = 1001;
             // Two user ids travel in this request, 5 for the user and 6 for the anchor, and
             // neither may land in the other's field.
             r.ancher_uid = 6;
             r.check_opt = 1;
             return outcomeOf(kSetLiveNotifyMe, r);
         },
         kAccess, 0x300e, "_uid: 5 _channel_id: 1001 _ancher_uid: 6 _check_opt: 1"},
        {"GetChannelInfo",
         [] {
             GetChannelInfoRequest_s r{};
             r.channel_id = 1001;
             return outcomeOf(kGetChannelInfo, r);
         },
         kAccess, 0x3103, "_channel_id: 1001"},

        // The user's room profile: five codes, the first bad one refuses.
        {"SetUserInfo_AllEighteenFields",
         [] { return outcomeOf(kSetUserInfo, profile(1, 6, 6, 6, 3)); }, kAccess, 0x3002,
         kProfileText},
        {"SetUserInfo_GenderTwoRefused",
         [] { return outcomeOf(kSetUserInfo, profile(2, 6, 6, 6, 3)); }, kAccess, 0x3002,
         std::nullopt},
        {"SetUserInfo_PlatformZeroRefused",
         [] { return outcomeOf(kSetUserInfo, profile(1, 0, 6, 6, 3)); }, kAccess, 0x3002,
         std::nullopt},
        {"SetUserInfo_NobleEightRefused",
         [] { return outcomeOf(kSetUserInfo, profile(1, 6, 8, 6, 3)); }, kAccess, 0x3002,
         std::nullopt},
        {"SetUserInfo_InspectorLevelRefused",
         [] { return outcomeOf(kSetUserInfo, profile(1, 6, 6, 7, 3)); }, kAccess, 0x3002,
         std::nullopt},
        {"SetUserInfo_AnchorTypeFourRefused",
         [] { return outcomeOf(kSetUserInfo, profile(1, 6, 6, 6, 4)); }, kAccess, 0x3002,
         std::nullopt},

        // Manage levels, collections, hearts, the personal black list.
        {"SetChannelManageUserInfo_CarriedFieldsNotSent",
         [] { return outcomeOf(kSetChannelManageUserInfo, manageRequest(6)); }, kAccess, 0x3017,
         "_uid: 5 _channel_id: 1001 _channel_manage_level: 6 _calias: 'nick' _lumoid: 50 "
         "_set_opt: 1 _operator_uid: 6 _operator_calias: 'boss' _operator_lumoid: 60"},
        {"SetChannelManageUserInfo_InspectorLevelRefused",
         [] { return outcomeOf(kSetChannelManageUserInfo, manageRequest(7)); }, kAccess, 0x3017,
         std::nullopt},
        {"SetChannelManageUserInfo_NegativeLevelRefused",
         [] { return outcomeOf(kSetChannelManageUserInfo, manageRequest(-1)); }, kAccess, 0x3017,
         std::nullopt},
        {"SetCollectionUserChannel",
         [] {
             // Here the option and the remark have values; the byte examples further down send the
             // same request with both left at zero and empty.
             SetCollectionUserChannelRequest_s r{};
             r.uid = 5;
             r.channel_id = 1001;
             r.set_opt = 2;
             setText(r.remarks, "fav");
             return outcomeOf(kSetCollectionUserChannel, r);
         },
         kAccess, 0x301e, "_uid: 5 _channel_id: 1001 _set_opt: 2 _remarks: 'fav'"},
        {"SetAmusementTaskHeart_NoTime",
         [] {
             // Has the same people and the same field order as the flower request, but the
             // expected text ends at _operator_lumoid, with no count and no time after it.
             SetAmusementTaskHeartRequest_s r{};
             r.uid = 5;
             r.operator_uid = 6;
             r.channel_id = 1001;
             setText(r.calias, "me");
             r.lumoid = 50;
             setText(r.operator_calias, "star");
             r.operator_lumoid = 60;
             return outcomeOf(kSetAmusementTaskHeart, r);
         },
         kAccess, 0x3016,
         "_uid: 5 _channel_id: 1001 _operator_uid: 6 _calias: 'me' _lumoid: 50 "
         "_operator_calias: 'star' _operator_lumoid: 60"},

        // Gifts: a count below 1 buys nothing.
        {"SendGift", [] { return outcomeOf(kSendGift, giftRequest(1)); }, kAccess, 0x300d,
         "_uid: 5 _channel_id: 1001 _ancher_uid: 6 _gift_id: 12 _count: 1 _currency: 1"},
        {"SendGift_LargestCount", [] { return outcomeOf(kSendGift, giftRequest(0x7FFFFFFF)); },
         kAccess, 0x300d,
         "_uid: 5 _channel_id: 1001 _ancher_uid: 6 _gift_id: 12 _count: 2147483647 "
         "_currency: 1"},
        {"SendGift_CountZeroRefused", [] { return outcomeOf(kSendGift, giftRequest(0)); }, kAccess,
         0x300d, std::nullopt},
        {"SendGift_NegativeCountRefused",
         [] { return outcomeOf(kSendGift, giftRequest(static_cast<std::uint32_t>(-1))); }, kAccess,
         0x300d, std::nullopt},

        // The microphone.
        {"ControlMenuMic",
         [] {
             // The record names the operator first, while the message puts the target user first.
             // The ids 6 and 5 make an exchange visible.
             ControlMenuMicRequest_s r{};
             r.operator_id = 6;
             r.to_uid = 5;
             r.channel_id = 1001;
             r.action = 4;
             return outcomeOf(kControlMenuMic, r);
         },
         kAccess, 0x3501, "_to_uid: 5 _channel_id: 1001 _operator_id: 6 _action_: 4"},
        {"ControlMicQueue_HighestModeActionWidened",
         [] { return outcomeOf(kControlMicQueue, micQueueRequest(5)); }, kAccess, 0x3503,
         "_uid: 5 _channel_id: 1001 _type: forbid_mic_mode _action: 4294967295 _serial_num: 3"},
        {"ControlMicQueue_ModeSixRefused",
         [] { return outcomeOf(kControlMicQueue, micQueueRequest(6)); }, kAccess, 0x3503,
         std::nullopt},
        {"ControlMicQueue_NegativeModeRefused",
         [] { return outcomeOf(kControlMicQueue, micQueueRequest(-1)); }, kAccess, 0x3503,
         std::nullopt},

        // Account, cars, kicks.
        {"QueryAccountBalance",
         [] {
             QueryAccounBalancetRequest_s r{};
             r.uid = 5;
             r.currency = 2;
             return outcomeOf(kQueryAccountBalance, r);
         },
         kAccess, 0x303f, "_uid: 5 _currency: 2"},
        {"GetCarConfig",
         [] {
             GetCarConfigRequest_s r{};
             r.uid = 5;
             return outcomeOf(kGetCarConfig, r);
         },
         kAccess, 0x3041, "_uid: 5"},
        {"KickChannelUser_FullReasonStopsAtItsEnd",
         [] {
             // Places four known bytes directly after the record, so that reading past its end
             // would pick up something recognisable and not whatever happens to be in memory.
             struct
             {
                 KickChannelUserRequest_s r;
                 char after[4];
             } buffer{};
             buffer.r.uid = 7;
             buffer.r.operator_uid = 5;
             buffer.r.channel_id = 1001;
             buffer.r.time = 1700000000;
             buffer.r.duration = 600;
             // Fills the array to its last byte and leaves no terminating NUL, so the builder has
             // to be bounded by the size of the array and cannot search for an end.
             fillFull(buffer.r.reason, 'r');
             // Must come to nothing: the expected reason is 128 times r, and an X in it would mean
             // that the copy ran on.
             std::memset(buffer.after, 'X', sizeof buffer.after);
             return outcomeOf(kKickChannelUser, buffer.r);
         },
         kAccess, 0x3040,
         "_uid: 7 _operator_uid: 5 _channel_id: 1001 _time: 1700000000 _duration: 600 "
         "_reason: '" +
             std::string(128, 'r') + "'"},

        // Broadcasts: only levels 0 to 8 are addressed; nobody addressed, no broadcast.
        {"SetBroadcast_LevelsOutsideSkipped",
         [] {
             // 2 and 8 are kept in the order given, and the 9 between them is dropped. One bad
             // level does not spoil the broadcast.
             return broadcastTo({2, 9, 8});
         },
         kAccess, 0x3020,
         "_channel_id: 1001 _channel_manage_level: manage_level_r "
         "_channel_manage_level: government_supervisor" +
             kBroadcastTail},
        {"SetBroadcast_NoValidLevelRefused",
         [] {
             // One value above the range and one below it. Both are skipped, which leaves nobody
             // to address, so the request is refused and not sent with an empty list.
             return broadcastTo({9, -1});
         },
         kAccess, 0x3020, std::nullopt},
        {"SetBroadcast_NoLevelsRefused", [] { return broadcastTo({}); }, kAccess, 0x3020,
         std::nullopt},
        {"SetBroadcast_CountWithoutListRefused",
         [] {
             // The count says 2 but the list pointer is null, so the request is refused and the
             // list is not read.
             return broadcastTo({1, 2}, false);
         },
         kAccess, 0x3020, std::nullopt},

        // Free voice, trumpets, live starts.
        {"GetFreeVoiceUserList",
         [] {
             GetFreeVoiceUserListRequest_s r{};
             r.user_id = 5;
             r.channel_id = 1001;
             return outcomeOf(kGetFreeVoiceUserList, r);
         },
         kAccess, 0x3043, "_user_id: 5 _channel_id: 1001"},
        {"RequestFreeVoice",
         [] {
             RequestFreeVoiceRequest_s r{};
             r.user_id = 5;
             r.channel_id = 1001;
             // The largest unsigned 64-bit value, which must be printed in full; passing through a
             // signed or narrower type would alter it.
             r.action = std::numeric_limits<std::uint64_t>::max();
             return outcomeOf(kRequestFreeVoice, r);
         },
         kAccess, 0x3044, "_user_id: 5 _channel_id: 1001 _action: 18446744073709551615"},
        {"ShoutTrumpet_FullMessage",
         [] {
             // On the heap because the message text alone takes 8192 bytes.
             auto r = std::make_unique<ShoutTrumpetRequest_s>();
             *r = ShoutTrumpetRequest_s{};
             r->uid = 5;
             r->channel_id = 1001;
             // Leaves no room for a NUL, like the full kick reason. All 8192 characters are
             // expected, so a builder that kept the last byte back for a terminator would fail.
             fillFull(r->msg, 't');
             r->time = 99;
             setText(r->calias, "me");
             r->lumoid = 50;
             return outcomeOf(kShoutTrumpet, *r);
         },
         kAccess, 0x3051,
         "_uid: 5 _channel_id: 1001 _msg: '" + std::string(8192, 't') +
             "' _time: 99 _calias: 'me' _lumoid: 50"},
        {"NotifyLiveStart",
         [] {
             NotifyLiveStartRequest_s r{};
             r.anchor_id = 6;
             r.channel_id = 1001;
             return outcomeOf(kNotifyLiveStart, r);
         },
         kAccess, 0x3050, "_anchor_id: 6 _channel_id: 1001"},

        // User and typing limits.
        {"SetChannelLimitUser",
         [] {
             // The type and the option, 2 and 1, are neighbouring small numbers in the record;
             // they differ so that an exchange would be caught.
             SetChannelLimitUserRequest_s r{};
             r.channelid = 1001;
             r.uid = 7;
             r.operator_uid = 5;
             setText(r.calias, "bad");
             r.lumoid = 70;
             setText(r.operator_calias, "me");
             r.operator_lumoid = 50;
             r.operator_type = 2;
             r.operator_opt = 1;
             return outcomeOf(kSetChannelLimitUser, r);
         },
         kAccess, 0x3053,
         "_channelid: 1001 _uid: 7 _operator_uid: 5 _calias: 'bad' _lumoid: 70 "
         "_operator_calias: 'me' _operator_lumoid: 50 _operator_type: 2 _operator_opt: 1"},
        {"SetChannelWriteLimit",
         [] {
             SetChannelWriteLimitRequest_s r{};
             // The record is filled with the user first here, but the expected message starts with
             // the channel.
             r.uid = 5;
             r.channelid = 1001;
             setText(r.calias, "me");
             r.lumoid = 50;
             r.operator_opt = 30;
             return outcomeOf(kSetChannelWriteLimit, r);
         },
         kAccess, 0x3055, "_channelid: 1001 _uid: 5 _calias: 'me' _lumoid: 50 _operator_opt: 30"},

        // The gift catalogue.
        {"GetGlobalGiftConf",
         [] {
             GetGlobalGiftConfRequest_s r{};
             r.uid = 5;
             r.channel_id = 1001;
             return outcomeOf(kGetGlobalGiftConf, r);
         },
         kAccess, 0x3056, "_uid: 5 _channel_id: 1001"},
        {"GetGlobalGiftInfo_IdsInOrder",
         [] {
             // Deliberately unsorted: the ids have to go out as 30, 10, 20, exactly as listed, one
             // repeated field for each.
             return giftInfoFor({30, 10, 20}, 3, true);
         },
         kAccess, 0x3057, "_uid: 5 _channel_id: 1001 _gift_id: 30 _gift_id: 10 _gift_id: 20"},
        {"GetGlobalGiftInfo_NoIdsRefused", [] { return giftInfoFor({30}, 0, true); }, kAccess,
         0x3057, std::nullopt},
        {"GetGlobalGiftInfo_NegativeCountRefused", [] { return giftInfoFor({30}, -2, true); },
         kAccess, 0x3057, std::nullopt},
        {"GetGlobalGiftInfo_CountWithoutListRefused", [] { return giftInfoFor({}, 2, false); },
         kAccess, 0x3057, std::nullopt},

        // Level-control lists: vest refuses, noble and anchor send 0 instead.
        {"GetLevelControlVest_HighestLevel",
         [] {
             // The braces fill the record by position: the user id, then the level. Level 8 is the
             // highest accepted and prints as government_supervisor.
             GetLevelControlVestRequest_s r{5, 8};
             return outcomeOf(kGetLevelControlVest, r);
         },
         kAccess, 0x3058, "_uid: 5 _manage_level: government_supervisor"},
        {"GetLevelControlVest_NineRefused",
         [] {
             // One above the highest level. This list refuses it, where the noble and anchor lists
             // below would send 0.
             GetLevelControlVestRequest_s r{5, 9};
             return outcomeOf(kGetLevelControlVest, r);
         },
         kAccess, 0x3058, std::nullopt},
        {"GetLevelControlVest_NegativeRefused",
         [] {
             // The lower edge: a negative level is refused too, and is not turned into 0.
             GetLevelControlVestRequest_s r{5, -1};
             return outcomeOf(kGetLevelControlVest, r);
         },
         kAccess, 0x3058, std::nullopt},
        {"GetLevelControlVip",
         [] {
             // No range applies to the VIP level. The whole unsigned 32-bit value passes through
             // and prints as 4294967295.
             GetLevelControlVipRequest_s r{5, 0xFFFFFFFF};
             return outcomeOf(kGetLevelControlVip, r);
         },
         kAccess, 0x3059, "_uid: 5 _vip_level: 4294967295"},
        {"GetLevelControlNoble_InRange",
         [] {
             // The last noble level that is kept as it is; 8 already falls outside.
             GetLevelControlNobleRequest_s r{5, 7};
             return outcomeOf(kGetLevelControlNoble, r);
         },
         kAccess, 0x3062, "_uid: 5 _noble_level: kingliness_lvl"},
        {"GetLevelControlNoble_EightSentAsZero",
         [] {
             // Out of range here means that no level is named: 8 goes out as 0, null_lvl. The same
             // 8 makes SetUserInfo refuse its record, so the two operations must not share one
             // check.
             GetLevelControlNobleRequest_s r{5, 8};
             return outcomeOf(kGetLevelControlNoble, r);
         },
         kAccess, 0x3062, "_uid: 5 _noble_level: null_lvl"},
        {"GetLevelControlNoble_NegativeSentAsZero",
         [] {
             // Values below the range end at 0 as well, so the replacement covers both sides.
             GetLevelControlNobleRequest_s r{5, -3};
             return outcomeOf(kGetLevelControlNoble, r);
         },
         kAccess, 0x3062, "_uid: 5 _noble_level: null_lvl"},
        {"GetLevelControlAnchor_InRange",
         [] {
             // 3 is the highest anchor type kept, the same code that the full room profile uses.
             GetLevelControlAnchorRequest_s r{5, 3};
             return outcomeOf(kGetLevelControlAnchor, r);
         },
         kAccess, 0x3063, "_uid: 5 _anchor_type: anchor_gold_star"},
        {"GetLevelControlAnchor_FourSentAsZero",
         [] {
             // Replaced by 0, anchor_null, as for the noble level, while SetUserInfo refuses an
             // anchor type of 4.
             GetLevelControlAnchorRequest_s r{5, 4};
             return outcomeOf(kGetLevelControlAnchor, r);
         },
         kAccess, 0x3063, "_uid: 5 _anchor_type: anchor_null"},
    };
}

// Has no setup of its own. It exists to give the parameterised test below its parameter type.
class RoomRequests : public ::testing::TestWithParam<RequestCase>
{
};

// Runs once for each row of roomCases(). The judgement of a row, accepted or refused, is left to
// checkCase, so a new case needs a new row and no new test.
TEST_P(RoomRequests, SendsTheRecordAsItsMessage)
{
    checkCase(GetParam());
}

// caseName supplies the name of each test from its row, so a failure report points to the case and
// not to an index.
INSTANTIATE_TEST_SUITE_P(Room, RoomRequests, ::testing::ValuesIn(roomCases()), caseName);

// Bodies given byte for byte.
struct BodyCase
{
    // Printed through SCOPED_TRACE and not used as a test name, so spaces and punctuation are
    // allowed here.
    const char* name;
    std::function<Outcome()> run;
    // Compared as a string with the output of toHex: pairs of upper-case digits with one space
    // between them and none at the ends.
    const char* hex;
};

// Builds a personal black-list change. The block type decides which message field receives the
// blocked user's id.
SetUserBlackListRequest_s blockRequest(std::uint32_t blockType, std::uint32_t operatorOpt = 1)
{
    SetUserBlackListRequest_s r{};
    r.uid = 5;
    r.user_id = 7;
    // Bit 0x10 puts the id 7 into field 2 (bytes 10 07) and bit 0x01 puts it into field 3 (18 07).
    // With both bits set only field 3 is written. With neither, or with an unrelated bit such as
    // 2, the id is left out and the message holds just the user and the option.
    r.block_type = blockType;
    // Field 4 of the message. The value 0xFFFFFFFF must take five bytes, FF FF FF FF 0F; had it
    // been extended with its sign, it would take ten.
    r.operator_opt = operatorOpt;
    return r;
}

// Checks what the text cases cannot show: field numbers, wire types and the exact encoding. In the
// first example 08 05 is field 1 with 5, 10 E9 07 is field 2 with 1001 (0x69 + 7 * 128 = 105 +
// 896), 18 06 is field 3 with platform 6, and 20 00 is field 4 with a zero that is present all the
// same.
TEST(RoomRequestBodies, MatchTheProtocolExamples)
{
    const BodyCase cases[] = {
        {"enter with lumoid 0 present", [] { return outcomeOf(kEnterChannel, enterRequest(6)); },
         "08 05 10 E9 07 18 06 20 00"},
        {"collect one channel, empty remark present",
         [] {
             // The option and the remark stay unset, yet both are on the wire: 18 00 is field 3
             // with 0, and 22 00 is field 4 as a text of length 0.
             SetCollectionUserChannelRequest_s r{};
             r.uid = 5;
             r.channel_id = 1001;
             return outcomeOf(kSetCollectionUserChannel, r);
         },
         "08 05 10 E9 07 18 00 22 00"},
        {"block messages", [] { return outcomeOf(kSetUserBlackList, blockRequest(0x10)); },
         "08 05 10 07 20 01"},
        {"block voice", [] { return outcomeOf(kSetUserBlackList, blockRequest(0x01)); },
         "08 05 18 07 20 01"},
        {"both bits: voice only", [] { return outcomeOf(kSetUserBlackList, blockRequest(0x11)); },
         "08 05 18 07 20 01"},
        {"neither bit", [] { return outcomeOf(kSetUserBlackList, blockRequest(0)); },
         "08 05 20 01"},
        {"other bit", [] { return outcomeOf(kSetUserBlackList, blockRequest(2)); }, "08 05 20 01"},
        {"operator option widened without sign",
         [] { return outcomeOf(kSetUserBlackList, blockRequest(0, 0xFFFFFFFF)); },
         "08 05 20 FF FF FF FF 0F"},
        {"settings text of length 0",
         [] {
             // The byte form of the case without settings: field 2 follows the channel as 12 00,
             // an empty text that is present.
             SetChannelInfoRequest_s r{};
             r.channel_id = 1001;
             return outcomeOf(kSetChannelInfo, r);
         },
         "08 E9 07 12 00"},
        {"black-list option widened without sign",
         [] {
             // Sets three members and leaves the rest at zero. All nine fields are still written,
             // the empty texts as 12 00, 32 00 and 4A 00.
             SetChannelBlackListRequest_s r{};
             r.uid = 5;
             r.hacker_u = 7;
             // Field 8, in five bytes after its tag 40. As with the operator option above, a sign
             // must not be carried into the wider type.
             r.set_opt = 0xFFFFFFFF;
             return outcomeOf(kSetChannelBlackList, r);
         },
         "08 05 12 00 18 00 20 00 28 07 32 00 38 00 40 FF FF FF FF 0F 4A 00"},
    };
    for (const BodyCase& c : cases) {
        // Adds the name of the example to any failure inside this pass of the loop; without it the
        // report would not say which row was at fault.
        SCOPED_TRACE(c.name);
        const Outcome outcome = c.run();
        // Has to be an ASSERT, because the next line dereferences the message. A refused example
        // therefore ends the test, and the examples after it are not run.
        ASSERT_NE(outcome.message, nullptr);
        // A difference in bytes is reported and the loop goes on, so one run can show several
        // wrong encodings.
        EXPECT_EQ(toHex(outcome.message->SerializeAsString()), c.hex);
    }
}

} // namespace
