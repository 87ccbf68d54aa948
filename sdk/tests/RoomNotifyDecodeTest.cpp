// Every room notification type reaches its operation with its record filled
// from a golden message carried in a downlink group message: the head from
// the group message, the rest from the message, lists of 0, 1 and 3 elements.

#include "RoomDispatchHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace roomtest;
using namespace roomserver;
using kora::dispatch::room::DispatchRoomNotify;

// Needs all 64 bits: read as a signed number it would be negative, and cut to 32 bits it would
// leave only 0x123.
constexpr std::uint64_t kGroup = 0x8000000000000123ull; // above 2^63: kept whole
// Differs from kGroup in both its high and low digits, so a head with the two ids swapped fails on
// either field.
constexpr std::uint64_t kSender = 0x7000000000000456ull;
// Has its top 28 bits set, so passing it through any narrower integer would change it.
constexpr std::uint32_t kPts = 0xFFFFFFF0u;

// One row of the table. The record reaches the test as a bare const void*, so the check carries
// the type_index of the record it expects, and the test compares that before it lets the
// RecordCheck cast and read.
struct NotifyCase
{
    std::uint32_t type;
    const char* operation;
    // Called anew for each list size, so one row serves all sizes. The result is the serialized
    // room message alone, without the group message around it.
    std::string (*body)(int listSize);
    std::pair<std::type_index, RecordCheck> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NotifyCase. Failures then print a row as "2003 OnNotifySendFlower" and not as raw bytes.
void PrintTo(const NotifyCase& row, std::ostream* os)
{
    *os << row.type << ' ' << row.operation;
}

// The seven task fields that the flower and heart notifications share; the
// task is the nested message of field 1.
template <typename R> void expectTaskParties(const R& r)
{
    // nestedSalt(0) is 50, so uid must be (51 << 32) + 1 and calias "t50.4". A decoder that read
    // field 1 or 4 of the outer message by mistake would not give these.
    const int e = nestedSalt(0);
    EXPECT_EQ(field(r.uid), u64(1, e));
    EXPECT_EQ(field(r.channel_id), u64(2, e));
    EXPECT_EQ(field(r.operator_uid), u64(3, e));
    EXPECT_EQ(std::string(r.calias), text(4, e));
    EXPECT_EQ(field(r.lumoid), u64(5, e));
    EXPECT_EQ(std::string(r.operator_calias), text(6, e));
    EXPECT_EQ(field(r.operator_lumoid), u64(7, e));
}

// A template because types 2012 and 2026 carry the same message but fill two different record
// types.
template <typename R> void expectManagerNotify(const R& r)
{
    // Salt 0 means that the manager is the top message itself. Where the same fields are elements
    // of a list, the salt would be itemSalt(0, j).
    expectChannelManager(r, 0);
    EXPECT_EQ(field(r.lumoid), u64(7));
    EXPECT_EQ(std::string(r.operator_calias), text(11));
    EXPECT_EQ(field(r.operator_lumoid), u64(12));
}

// The set and renew messages share the field numbers 1 to 7, so one body checks both record types.
template <typename R> void expectNoble(const R& r)
{
    EXPECT_EQ(field(r.uid), u64(1));
    EXPECT_EQ(std::string(r.calias), text(2));
    EXPECT_EQ(field(r.lumoid), u64(3));
    EXPECT_EQ(field(r.channel_id), u64(4));
    // An enumeration has no value built from its field number: fillGolden sets its last value, so
    // the expected value is a constant.
    EXPECT_EQ(field(r.noble_level), kNobleLast);
    EXPECT_EQ(field(r.anchor_id), u64(6));
    EXPECT_EQ(field(r.time), u64(7));
}

// Shared by the four configuration notifications, whose text is field 1 of their message.
template <typename R> void expectJson(const R& r)
{
    // Building a std::string from a null pointer is undefined, so this has to stop the helper
    // first. ASSERT leaves only this function, and it needs a void return type to compile.
    ASSERT_NE(field(r.json), nullptr);
    EXPECT_EQ(std::string(r.json), text(1));
    // The length leaves out the terminating zero: text(1) is "t0.1", so 4 is expected.
    EXPECT_EQ(field(r.json_length), text(1).size());
}

// Shared by the control-mic and mic-menu notifications, which both end in a list of queue users.
void expectMicUsers(std::uint32_t count, const QueueMicUser_s* users, int k)
{
    expectList(count, users, k);
    // Testing `users` as well keeps a missing list a plain failure and not a crash. Element j was
    // filled with salt 1 + j, so field 1 of the first element is (2 << 32) + 1, and a repeated or
    // shifted element shows.
    for (int j = 0; j < k && users; ++j) {
        expectQueueMicUser(users[j], itemSalt(0, j));
    }
}

// To add a type, give the operation name, the golden message and the record type, and add the same
// type to kRoomNotifyMessages, as a test below compares the two sizes. The lambda's second
// argument is the list size, left unnamed where the record has no list. Types 2000 and 2017 share
// both message and record, so only the operation name tells them apart.
const NotifyCase kNotifications[] = {
    {2000, "OnNotifyUserOnline", &golden<user_info>,
     check<UserOnlineNotify_s>([](const UserOnlineNotify_s& r, int) { expectUserInfo(r, 0); })},
    {2001, "OnNotifyOnlineUserCount", &golden<online_user_count>,
     check<OnlineUserCountNotify_s>(
         [](const OnlineUserCountNotify_s& r, int) { EXPECT_EQ(field(r.user_count), u64(2)); })},
    {2002, "OnNotifySupportingTeam", &golden<supporting_team_list>,
     check<SupportingTeamNotify_s>([](const SupportingTeamNotify_s& r, int k) {
         EXPECT_EQ(field(r.ancher_uid), u64(1));
         expectList(r.count, r.users, k);
         // With k = 0 the loop does not run and only the count and pointer are checked.
         for (int j = 0; j < k && r.users; ++j) {
             expectSupportingTeamUser(r.users[j], itemSalt(0, j));
         }
     })},
    {2003, "OnNotifySendFlower", &golden<send_flower_notify>,
     check<SendFlowerNotify_s>([](const SendFlowerNotify_s& r, int) {
         expectTaskParties(r);
         // Count and time come from the nested task: u32(8, 50) is 50 * 1000 + 100 + 8 = 50108.
         // The next two checks go back to the outer message, where vip_level is u32(2) = 102.
         EXPECT_EQ(field(r.task_flower_count), u32(8, nestedSalt(0)));
         EXPECT_EQ(field(r.time), u64(9, nestedSalt(0)));
         EXPECT_EQ(field(r.vip_level), u32(2));
         EXPECT_EQ(field(r.flower_count), u64(3));
     })},
    {2004, "OnNotifyClickHeart", &golden<click_heart_notify>,
     check<ClickHeartNotify_s>([](const ClickHeartNotify_s& r, int) {
         expectTaskParties(r);
         // The time is field 8 of the task here but field 9 in the flower notification, so this
         // check cannot move into expectTaskParties.
         EXPECT_EQ(field(r.time), u64(8, nestedSalt(0)));
         EXPECT_EQ(field(r.anchor_grow_level), u64(2));
         EXPECT_EQ(field(r.anchor_grow_value), u64(3));
         EXPECT_EQ(field(r.current_level_begin_value), u64(4));
         EXPECT_EQ(field(r.next_level_begin_value), u64(5));
     })},
    {2005, "OnNotifySetChannelInfo", &golden<channel_master_info>,
     check<SetChannelInfoNotify_s>([](const SetChannelInfoNotify_s& r, int) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         // Leaves the lambda before the text is read, as a null pointer cannot be turned into a
         // string.
         ASSERT_NE(field(r.set_msg), nullptr);
         EXPECT_EQ(std::string(r.set_msg), text(2));
         EXPECT_EQ(field(r.set_msg_length), text(2).size());
     })},
    {2006, "OnNotifyControlMic", &golden<notify_control_mic>,
     check<ControlMicNotify_s>([](const ControlMicNotify_s& r, int k) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(std::string(r.nick_name), text(2));
         EXPECT_EQ(field(r.lumoid), u64(3));
         EXPECT_EQ(field(r.channel_id), u64(4));
         EXPECT_EQ(field(r.type), kMicControlLast);
         // A 64-bit value here, (1 << 32) + 6, while the action of the mic-menu notification below
         // is 32-bit, 100 + 8 = 108.
         EXPECT_EQ(field(r.action), u64(6));
         expectMicUsers(r.count, r.mic_users, k);
     })},
    {2007, "OnNotifyMicControlMenu", &golden<notify_mic_control_menu>,
     check<MicControlMenuNotify_s>([](const MicControlMenuNotify_s& r, int k) {
         // The operator (fields 1 to 3) and the target (4 to 6) have the same kinds of fields. The
         // field number inside each value is what shows a swap of the two.
         EXPECT_EQ(field(r.operator_id), u64(1));
         EXPECT_EQ(std::string(r.nick_name), text(2));
         EXPECT_EQ(field(r.lumoid), u64(3));
         EXPECT_EQ(field(r.to_uid), u64(4));
         EXPECT_EQ(std::string(r.to_nick_name), text(5));
         EXPECT_EQ(field(r.to_lumoid), u64(6));
         EXPECT_EQ(field(r.channel_id), u64(7));
         EXPECT_EQ(field(r.action), u32(8));
         expectMicUsers(r.count, r.mic_users, k);
     })},
    {2008, "OnNotifySendGift", &golden<purchase_action_broadcast>,
     check<SendGiftNotify_s>([](const SendGiftNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(std::string(r.calias), text(2));
         EXPECT_EQ(field(r.lumoid), u64(3));
         EXPECT_EQ(field(r.usr_noble_level), kNobleLast);
         EXPECT_EQ(field(r.ancher_uid), u64(5));
         EXPECT_EQ(std::string(r.ancher_calias), text(6));
         EXPECT_EQ(field(r.ancher_lumoid), u64(7));
         EXPECT_EQ(field(r.gift_id), u32(8));
         EXPECT_EQ(field(r.count), u32(9));
         EXPECT_EQ(field(r.channel_id), u64(10));
         // The golden value of a bool is true, so a field left at false is noticed.
         EXPECT_TRUE(r.continus_pay);
         EXPECT_EQ(field(r.continue_count), u32(12));
     })},
    {2009, "OnNotifyExitChannel", &golden<user_close>,
     check<ExitChannelNotify_s>([](const ExitChannelNotify_s& r, int) {
         // The operator_ group is filled from fields 1 to 3 and the by_operator_ group from 5 to
         // 7, with the channel between them.
         EXPECT_EQ(field(r.operator_uid), u64(1));
         EXPECT_EQ(std::string(r.operator_nick_name), text(2));
         EXPECT_EQ(field(r.operator_lumoid), u64(3));
         EXPECT_EQ(field(r.channel_id), u64(4));
         EXPECT_EQ(field(r.by_operator_uid), u64(5));
         EXPECT_EQ(std::string(r.by_operator_nick_name), text(6));
         EXPECT_EQ(field(r.by_operator_lumoid), u64(7));
         EXPECT_EQ(field(r.close_type), kCloseTypeLast);
     })},
    {2010, "OnNotifySubscribeLiveCount", &golden<live_notify_me_count>,
     check<SubscribeLiveCountNotify_s>([](const SubscribeLiveCountNotify_s& r, int) {
         EXPECT_EQ(field(r.ancher_uid), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         EXPECT_EQ(field(r.count), u64(3));
     })},
    {2011, "OnNotifySetChannelBaseInfo", &golden<channel_base_info>,
     check<SetChannelBaseInfoNotify_s>([](const SetChannelBaseInfoNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         ASSERT_NE(field(r.notice), nullptr);
         // The notice is field 5, not the one that follows channel_id, so text(5) = "t0.5" is
         // expected.
         EXPECT_EQ(std::string(r.notice), text(5));
         EXPECT_EQ(field(r.notice_length), text(5).size());
     })},
    {2012, "OnNotifySetChannelManager", &golden<channel_manage_user_info>,
     check<SetChannelManagerNotify_s>(
         [](const SetChannelManagerNotify_s& r, int) { expectManagerNotify(r); })},
    {2013, "OnNotifySetChannelBroadcast", &golden<channel_sys_broadcast>,
     check<SetChannelBroadcastNotify_s>([](const SetChannelBroadcastNotify_s& r, int) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         ASSERT_NE(field(r.broadcast_msg), nullptr);
         EXPECT_EQ(std::string(r.broadcast_msg), text(2));
         EXPECT_EQ(field(r.broadcast_msg_length), text(2).size());
     })},
    {2014, "OnNotifySetChannelBlackUser", &golden<hacker_user>,
     check<SetChannelBlackUserNotify_s>([](const SetChannelBlackUserNotify_s& r, int) {
         // The shared helper checks the record at salt 0; the reason text, field 9, is checked
         // here on its own.
         expectBlackUser(r, 0);
         EXPECT_EQ(std::string(r.why), text(9));
     })},
    {2016, "OnNotifyExpendTopUserChange", &golden<expend_top_user>,
     check<ExpendTopUserChangeNotify_s>(
         [](const ExpendTopUserChangeNotify_s& r, int) { expectExpendTopUser(r, 0); })},
    {2017, "OnNotifySetUserInfo", &golden<user_info>,
     check<UserOnlineNotify_s>([](const UserOnlineNotify_s& r, int) { expectUserInfo(r, 0); })},
    {2018, "OnNotifySetAnchorInfo", &golden<anchor_info>,
     check<SetAnchorInfoNotify_s>(
         [](const SetAnchorInfoNotify_s& r, int) { expectAnchorInfo(r); })},
    {2019, "OnNotifyKickChannelUser", &golden<kick_user_notify>,
     check<KickChannelUserNotify_s>([](const KickChannelUserNotify_s& r, int) {
         // User and operator alternate in this message: ids are 1 and 2, names 3 and 4, lumoids 5
         // and 6. Keep the pairs in that order when editing.
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.operator_uid), u64(2));
         EXPECT_EQ(std::string(r.calias), text(3));
         EXPECT_EQ(std::string(r.operator_calias), text(4));
         EXPECT_EQ(field(r.lumoid), u64(5));
         EXPECT_EQ(field(r.operator_lumoid), u64(6));
         EXPECT_EQ(field(r.channel_id), u64(7));
         // A 32-bit duration, 108. The durations in types 2029, 2040 and 2041 are 64-bit and use
         // u64 instead.
         EXPECT_EQ(field(r.duration), u32(8));
         EXPECT_EQ(std::string(r.reason), text(9));
     })},
    {2020, "OnNotifyChangeSupportingTeam", &golden<change_supporting_team>,
     check<ChangeSupportingTeamNotify_s>([](const ChangeSupportingTeamNotify_s& r, int) {
         EXPECT_EQ(field(r.ancher_uid), u64(1));
         EXPECT_EQ(field(r.user_id), u64(2));
         EXPECT_EQ(std::string(r.calias), text(3));
         EXPECT_EQ(field(r.lumoid), u64(4));
         // The two 32-bit values are 105 and 106, so exchanging level and value fails.
         EXPECT_EQ(field(r.intimate_level), u32(5));
         EXPECT_EQ(field(r.intimate_value), u32(6));
     })},
    {2021, "OnNotifyBroadcastMsg", &golden<broadcast_msg>,
     check<BroadcastMsgNotify_s>([](const BroadcastMsgNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(std::string(r.title), text(2));
         EXPECT_EQ(std::string(r.content), text(3));
         EXPECT_EQ(std::string(r.url), text(4));
         EXPECT_EQ(std::string(r.pic), text(5));
         EXPECT_EQ(field(r.type), u32(6));
         // Three neighbouring times of the same width differ only in their last digit: 4294967303,
         // 4294967304 and 4294967305.
         EXPECT_EQ(field(r.addtime), u64(7));
         EXPECT_EQ(field(r.pubtime), u64(8));
         EXPECT_EQ(field(r.endtime), u64(9));
         EXPECT_EQ(field(r.stat), u32(10));
         EXPECT_EQ(std::string(r.putname), text(11));
     })},
    {2022, "OnNotifySetBroadcast", &golden<channel_broadcast>,
     check<SetBroadcastNotify_s>([](const SetBroadcastNotify_s& r, int k) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         expectList(r.level_count, r.manage_levels, k);
         // The golden list counts down from the last value: with k = 3 the elements are last, last
         // - 1 and last - 2. This holds as long as the enumeration ends in at least three
         // consecutive numbers.
         for (int j = 0; j < k && r.manage_levels; ++j) {
             EXPECT_EQ(field(r.manage_levels[j]), enumAt(kManageLevelLast, j)) << "element " << j;
         }
         EXPECT_EQ(field(r.font), u32(4));
         EXPECT_EQ(field(r.font_size), u32(5));
         EXPECT_EQ(field(r.font_colour), u32(6));
         EXPECT_EQ(std::string(r.broadcast_msg), text(7));
         EXPECT_EQ(field(r.uid), u64(8));
         EXPECT_EQ(std::string(r.calias), text(9));
         EXPECT_EQ(field(r.lumoid), u64(10));
     })},
    {2026, "OnNotifyChannelManageUserInfo", &golden<channel_manage_user_info>,
     check<ChannelManageUserInfoNotify_s>(
         [](const ChannelManageUserInfoNotify_s& r, int) { expectManagerNotify(r); })},
    {2027, "OnNotifyVoiceUserChanged", &golden<free_audio_response>,
     check<VoiceUserChangedNotify_s>([](const VoiceUserChangedNotify_s& r, int k) {
         EXPECT_EQ(field(r.result), u32(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         // The ids are a repeated scalar, field 3, with the salt 1 + j. Three elements are (2 <<
         // 32) + 3, (3 << 32) + 3 and (4 << 32) + 3.
         expectIds(r.count, r.user_ids, k, 3);
     })},
    {2028, "OnNotifyShoutTrumpet", &golden<shout_trumpet>,
     check<ShoutTrumpetNotify_s>([](const ShoutTrumpetNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         EXPECT_EQ(std::string(r.msg), text(3));
         EXPECT_EQ(field(r.time), u64(4));
         EXPECT_EQ(std::string(r.calias), text(5));
         EXPECT_EQ(field(r.lumoid), u64(6));
     })},
    {2029, "OnNotifyFrozenChannel", &golden<frozen_channel>,
     check<FrozenChannelNotify_s>([](const FrozenChannelNotify_s& r, int) {
         EXPECT_EQ(field(r.channelid), u64(1));
         EXPECT_EQ(field(r.operator_uid), u64(2));
         EXPECT_EQ(std::string(r.reason), text(3));
         EXPECT_EQ(field(r.start_time), u64(4));
         EXPECT_EQ(field(r.duration), u64(5));
     })},
    {2030, "OnNotifyAnchorMicStarted", &golden<mic_anchor_info>,
     check<AnchorMicStartedNotify_s>([](const AnchorMicStartedNotify_s& r, int) {
         // u32(4) is 100 + 4 = 104, which fits an int, so the cast keeps the value.
         expectAnchorBasics(r, static_cast<int>(u32(4)));
         EXPECT_EQ(field(r.lumoid), u64(11));
         EXPECT_EQ(field(r.current_level_begin_value), u64(12));
         EXPECT_EQ(field(r.next_level_begin_value), u64(13));
     })},
    {2031, "OnNotifySetNoble", &golden<set_noble>,
     check<SetNobleNotify_s>([](const SetNobleNotify_s& r, int) { expectNoble(r); })},
    {2032, "OnNotifyRenewNoble", &golden<renew_noble>,
     check<RenewNobleNotify_s>([](const RenewNobleNotify_s& r, int) { expectNoble(r); })},
    {2033, "OnNotifyLiveStarted", &golden<live_started_notify>,
     check<LiveStartedNotify_s>([](const LiveStartedNotify_s& r, int) {
         EXPECT_EQ(field(r.anchor_id), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         EXPECT_EQ(std::string(r.anchor_calias), text(3));
         EXPECT_EQ(std::string(r.anchor_header_pic_id), text(4));
         EXPECT_EQ(field(r.lumoid), u64(5));
         EXPECT_EQ(field(r.anchor_union_id), u64(6));
     })},
    {2034, "OnNotifySetChannelLimitUser", &golden<channel_limit_user>,
     check<SetChannelLimitUserNotify_s>([](const SetChannelLimitUserNotify_s& r, int) {
         EXPECT_EQ(field(r.channelid), u64(1));
         EXPECT_EQ(field(r.uid), u64(2));
         EXPECT_EQ(field(r.operator_uid), u64(3));
         EXPECT_EQ(std::string(r.calias), text(4));
         EXPECT_EQ(field(r.lumoid), u64(5));
         EXPECT_EQ(std::string(r.operator_calias), text(6));
         EXPECT_EQ(field(r.operator_lumoid), u64(7));
         // Type and option are compared as full 64-bit values, so narrowing either to an int would
         // lose the upper half, which is 1.
         EXPECT_EQ(field(r.operator_type), u64(8));
         EXPECT_EQ(field(r.operator_opt), u64(9));
     })},
    {2035, "OnNotifyChannelWriteLimit", &golden<channel_typewriting>,
     check<ChannelWriteLimitNotify_s>([](const ChannelWriteLimitNotify_s& r, int) {
         EXPECT_EQ(field(r.channelid), u64(1));
         EXPECT_EQ(field(r.uid), u64(2));
         EXPECT_EQ(std::string(r.calias), text(3));
         EXPECT_EQ(field(r.lumoid), u64(4));
         // The option is field 5 in this message but field 9 in the limit-user one above.
         EXPECT_EQ(field(r.operator_opt), u64(5));
     })},
    {2036, "OnNotifyUserUpdateLumoid", &golden<user_apply_lumoid>,
     check<UserUpdateLumoidNotify_s>([](const UserUpdateLumoidNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.lumoid), u64(2));
     })},
    {2037, "OnNotifyUserSignVip", &golden<user_sign_vip_notify>,
     check<UserSignVipNotify_s>([](const UserSignVipNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.vip_level), u32(2));
     })},
    {2038, "OnNotifyUserUpdateBaseInfo", &golden<set_user_base_info>,
     check<UserUpdateBaseInfoNotify_s>([](const UserUpdateBaseInfoNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(std::string(r.calias), text(2));
         // The last value of the enumeration is expected, so a field left at the first value fails
         // when there is more than one.
         EXPECT_EQ(field(r.gerder), kGenderLast);
         EXPECT_EQ(std::string(r.header_pic_id), text(4));
         EXPECT_EQ(std::string(r.cidiograph), text(5));
     })},
    {2039, "OnNotifyUserUpdateCar", &golden<user_update_car>,
     check<UserUpdateCarNotify_s>([](const UserUpdateCarNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.car_type_id), u64(2));
     })},
    {2040, "OnNotifyForbidChannelMic", &golden<forbid_channel_mic>,
     check<ForbidChannelMicNotify_s>([](const ForbidChannelMicNotify_s& r, int) {
         EXPECT_EQ(field(r.channelid), u64(1));
         EXPECT_EQ(field(r.duration), u64(2));
         // The cause is field 3 here and field 5 in the anchor variant below, which has a name and
         // a lumoid in front of it.
         EXPECT_EQ(std::string(r.cause), text(3));
     })},
    {2041, "OnNotifyForbidAnchorMic", &golden<forbid_anchor_mic>,
     check<ForbidAnchorMicNotify_s>([](const ForbidAnchorMicNotify_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(std::string(r.calias), text(2));
         EXPECT_EQ(field(r.lumoid), u64(3));
         EXPECT_EQ(field(r.duration), u64(4));
         EXPECT_EQ(std::string(r.cause), text(5));
     })},
    {2097, "OnNotifySetGift", &golden<global_gift_conf>,
     check<SetGiftNotify_s>([](const SetGiftNotify_s& r, int) { expectJson(r); })},
    {2098, "OnNotifySetControlGlobal", &golden<level_control>,
     check<SetControlGlobalNotify_s>(
         [](const SetControlGlobalNotify_s& r, int) { expectJson(r); })},
    {2099, "OnNotifyUpdateCarConfig", &golden<global_car_config>,
     check<UpdateCarConfigNotify_s>([](const UpdateCarConfigNotify_s& r, int) { expectJson(r); })},
    {2100, "OnNotifySetUpdateConfig", &golden<global_update_conf>,
     check<SetUpdateConfigNotify_s>([](const SetUpdateConfigNotify_s& r, int) { expectJson(r); })},
};

// Holds no state: each test builds its own Harness, so the parameter, a table row with a list
// size, is the only input.
class RoomNotifyGolden : public ::testing::TestWithParam<std::tuple<NotifyCase, int>>
{
};

// The whole road from the group message frame: the head comes from the
// carrying message, the rest from the room message inside it.
TEST_P(RoomNotifyGolden, FillsHeadAndRecordAndPassesZeroAndNull)
{
    const NotifyCase& row = std::get<0>(GetParam());
    const int k = std::get<1>(GetParam());
    Harness h;
    // Counts finished inspections. Without it, a record that never reached the callback would
    // leave all field checks unrun and the test could still pass.
    int inspected = 0;
    // The checks run inside the callback because the lists are gone once the dispatch returns. An
    // ASSERT in here leaves only the lambda, before the increment, so the count below fails too.
    h.recorder.inspect = [&](const Hit& hit, const void* record) {
        ASSERT_EQ(hit.recordType, row.check.first) << hit.name << " got another record type";
        // Every notification record begins with the same head.
        struct Head
        {
            std::uint64_t group_id;
            std::uint64_t from_user_id;
            std::uint32_t message_pts;
        } head;
        // Copies 8 + 8 + 4 = 20 bytes, not sizeof(head), which alignment usually pads to 24 and
        // which would then read past the head. memcpy also works if the record is not aligned.
        std::memcpy(&head, record, 20);
        EXPECT_EQ(head.group_id, kGroup);
        EXPECT_EQ(head.from_user_id, kSender);
        EXPECT_EQ(head.message_pts, kPts);
        row.check.second(record, k);
        ++inspected;
    };

    // Built from the inside out: the room message goes into a group message, and that into a push
    // frame. The string must outlive the dispatch call, which gets a pointer into it.
    const std::string bytes =
        frame(0x4224, 200, 77, groupMessageBody(kGroup, kSender, kPts, row.type, row.body(k)),
              kora::FrameKind::Push);
    // Zero is expected here for a delivered notification, whereas Harness::notify below is
    // expected to give 1 for one delivered and 0 for one reported as an error. The two results are
    // not interchangeable.
    EXPECT_EQ(DispatchRoomNotify(h.context, bytes.data()), 0);

    // Comparing the whole list of names also rules out a second call or an extra error report, and
    // stopping here keeps hits[0] valid.
    ASSERT_EQ(h.recorder.names(), std::vector<std::string>{row.operation});
    EXPECT_EQ(inspected, 1);
    // These are the zero and the null in the test's name: the sequence number and the text of a
    // notification.
    EXPECT_EQ(h.recorder.hits[0].seq, 0);
    EXPECT_TRUE(h.recorder.hits[0].textNull);
    // Read after the dispatch has returned, so list memory still held by then counts as a leak.
    EXPECT_EQ(kora::dispatch::room::detail::liveListBytes(), 0) << "lists outlived the call";
}

// Each row runs with all three sizes: 0 for an empty list, 1 for the smallest filled one, and 3 so
// that a wrong step between elements shows.
INSTANTIATE_TEST_SUITE_P(EveryType, RoomNotifyGolden,
                         ::testing::Combine(::testing::ValuesIn(kNotifications),
                                            ::testing::Values(0, 1, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<NotifyCase, int>>& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. Type 2006 with three elements becomes "2006_list3".
                             return std::to_string(std::get<0>(info.param).type) + "_list" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A message that lacks its required fields (an empty one) never parses: each
// type reports "can not parse notify message" with the group message's ids.
TEST(RoomNotifyDecode, EmptyMessageOfEveryTypeIsReportedUnparsable)
{
    // A fresh Harness for each type keeps hits[0] the report of this type and not of an earlier
    // one.
    for (const NotifyCase& row : kNotifications) {
        Harness h;
        EXPECT_EQ(h.notify(row.type, std::string(), kGroup, kSender, kPts), 0);
        // Must stop the test on a mismatch, since the next line indexes the first hit. It ends the
        // whole loop, so later types are not tried after a failure.
        ASSERT_EQ(h.recorder.names(), std::vector<std::string>{"OnNotifyMessageError"}) << row.type;
        const Hit& hit = h.recorder.hits[0];
        // The ids come from the group message, which did parse, so the report can still name
        // group, sender and type.
        EXPECT_EQ(hit.group, kGroup);
        EXPECT_EQ(hit.sender, kSender);
        EXPECT_EQ(hit.messageType, row.type);
        EXPECT_EQ(hit.text, "can not parse notify message");
    }
}

// The type-to-message table that the fuzz seeds are written from names the
// message each decoder parses.
TEST(RoomNotifyDecode, SeedMessageOfEveryTypeIsDelivered)
{
    EXPECT_EQ(std::size(kRoomNotifyMessages), std::size(kNotifications));
    for (const RoomNotifyMessage& row : kRoomNotifyMessages) {
        Harness h;
        // goldenBody returns an empty string for an unknown message name, and an empty body does
        // not parse. A misspelt name in the table therefore gives 0 here and not 1.
        EXPECT_EQ(h.notify(row.type, goldenBody(row.message, 2)), 1) << row.type;
        ASSERT_EQ(h.recorder.hits.size(), 1u) << row.type;
        // Only delivery is checked; the contents of each record are left to the golden test above.
        EXPECT_NE(h.recorder.hits[0].name, "OnNotifyMessageError") << row.type;
    }
}

// The router hands over 2000..2022, 2026..2041 and 2097..2100. Every type of
// those ranges but 2015 has a decoder (so an empty message fails to parse);
// 2015 and any other type find no handler.
TEST(RoomNotifyDecode, TypesWithoutDecoderFindNoHandler)
{
    // Runs ten numbers past either end, and through the gaps 2023 to 2025 and 2042 to 2096, so a
    // range widened by one at any edge is caught.
    for (std::uint32_t type = 1990; type <= 2110; ++type) {
        // Written out again rather than taken from the router, so the test has its own statement
        // of the ranges. Change both together.
        const bool routed = (type >= 2000 && type <= 2022) || (type >= 2026 && type <= 2041) ||
                            (type >= 2097 && type <= 2100);
        EXPECT_EQ(kora::dispatch::room::IsRoomNotifyType(type), routed) << type;
        Harness h;
        // The empty body lets one input tell the cases apart: a type with a decoder fails to
        // parse, and one without is turned down before parsing matters.
        EXPECT_EQ(h.notify(type, std::string(), kGroup, kSender, kPts), 0);
        ASSERT_EQ(h.recorder.hits.size(), 1u) << type;
        const Hit& hit = h.recorder.hits[0];
        EXPECT_EQ(hit.name, "OnNotifyMessageError");
        EXPECT_EQ(hit.messageType, type);
        EXPECT_EQ(hit.group, kGroup);
        EXPECT_EQ(hit.sender, kSender);
        // && binds tighter than ?:, so the whole condition picks the text. Type 2014 expects the
        // parse error, while 2015, though routed, and 2023, which is not, both expect the missing
        // handler.
        EXPECT_EQ(hit.text, routed && type != 2015 ? "can not parse notify message"
                                                   : "do not find notify handler")
            << type;
    }
}

} // namespace
