// Every room-server answer reaches its operation with its record filled from
// a golden body: one row per command, run with lists of 0, 1 and 3 elements.

#include "RoomDispatchHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace roomtest;
using namespace roomserver;

// One row ties together what a single answer must do: the operation it ends in, the command that
// selects its decoder, the body it is fed and the record it must produce. Rows hold plain pointers
// and a check object, so they can be copied into the test parameters.
struct AnswerCase
{
    const char* operation;
    std::uint16_t command;
    // Takes the number of elements to put in the message's lists, so one row serves the runs with
    // 0, 1 and 3 elements. Messages without lists get the same argument.
    std::string (*body)(int listSize);
    // The first half is the record type expected, the second the function that compares members.
    // The recorder hands records over as untyped pointers, so the type has to be compared before
    // the second half may run.
    std::pair<std::type_index, RecordCheck> check;
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. Without it a
// failing case would be shown as the raw bytes of the row.
void PrintTo(const AnswerCase& row, std::ostream* os)
{
    *os << row.operation;
}

// A template because several record types carry these same four members: ::cmd_resp,
// ShoutTrumpetResponse_s and SetChannelLimitUserResponse_s. The number given to u64 picks the
// golden value a member must hold, here 1 to 4.
template <typename R> void expectCmdResp(const R& r)
{
    EXPECT_EQ(field(r.uid), u64(1));
    EXPECT_EQ(field(r.channel_id), u64(2));
    EXPECT_EQ(field(r.ancher_uid), u64(3));
    EXPECT_EQ(field(r.process_flag), u64(4));
}

// Builds the rows whose record is the plain ::cmd_resp; for these only the operation name and the
// command differ. Answers that carry the same message but fill a record type of their own are
// written out in the table, since the expected type is part of the check.
AnswerCase cmdRespCase(const char* operation, std::uint16_t command)
{
    // Both names are qualified on purpose: roomserver::cmd_resp is the message on the wire,
    // ::cmd_resp the record passed to the operation. With roomserver opened by a using directive,
    // a bare cmd_resp would be ambiguous.
    return {operation, command, &golden<roomserver::cmd_resp>,
            check<::cmd_resp>([](const ::cmd_resp& r, int) { expectCmdResp(r); })};
}

// Shared by the four level-control answers. The name and the function list have different numbers
// from message to message, so the caller passes them: 4 and 5 for the vest answer, 3 and 4 for the
// vip, noble and anchor ones.
template <typename R> void expectLevelFunctions(const R& r, int k, int nameField, int listField)
{
    EXPECT_EQ(field(r.uid), u64(1));
    EXPECT_EQ(std::string(r.name), text(nameField));
    expectNumbers(r.function_count, r.functions, k, listField);
}

// Serves two rows, the free voice list and the free voice request. Both are fed a
// free_audio_response body but must arrive as different record types.
template <typename R> void expectFreeVoice(const R& r, int k)
{
    EXPECT_EQ(field(r.result), u32(1));
    EXPECT_EQ(field(r.channel_id), u64(2));
    expectIds(r.user_count, r.user_ids, k, 3);
}

// The table drives the parameterised test and the registration count at the end. An operation name
// also becomes part of a test name, so it must be unique and use only letters, digits and
// underscores. A new room command needs a row here and one in kRoomAnswerMessages, or the counts
// no longer agree.
const AnswerCase kAnswers[] = {
    cmdRespCase("OnSetChannelInfo", 0x3001),
    cmdRespCase("OnSetUserInfo", 0x3002),
    cmdRespCase("OnSetChannelBlackList", 0x3004),
    cmdRespCase("OnSetChannelNotice", 0x3009),
    cmdRespCase("OnSetLiveNotifyMe", 0x300e),
    cmdRespCase("OnSetChannelManageUserInfo", 0x3017),
    cmdRespCase("OnSetCollectionUserChannel", 0x301e),
    cmdRespCase("OnSetUserBlackList", 0x3121),
    {"OnShoutTrumpet", 0x3051, &golden<roomserver::cmd_resp>,
     check<ShoutTrumpetResponse_s>([](const ShoutTrumpetResponse_s& r, int) { expectCmdResp(r); })},
    {"OnSetChannelLimitUser", 0x3053, &golden<roomserver::cmd_resp>,
     check<SetChannelLimitUserResponse_s>(
         [](const SetChannelLimitUserResponse_s& r, int) { expectCmdResp(r); })},
    {"OnSetChannelWriteLimit", 0x3055, &golden<roomserver::cmd_resp>,
     check<SetChannelWriteLimitResponse_s>([](const SetChannelWriteLimitResponse_s& r, int) {
         // The body is the same one that expectCmdResp reads, so process_flag keeps number 4
         // although it is the third member compared here.
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         EXPECT_EQ(field(r.process_flag), u64(4));
     })},
    {"OnEnterChannel", 0x3008, &golden<enter_info_resp>,
     check<EnterChannelResponse_s>([](const EnterChannelResponse_s& r, int) {
         // The numbers follow the golden body and not the order of these checks: channel_id must
         // hold value 2 and uid value 1.
         EXPECT_EQ(field(r.channel_id), u64(2));
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.sys_timer), u64(3));
         EXPECT_EQ(field(r.err_no), u32(4));
     })},
    {"OnExitChannel", 0x3108, &golden<user_close_resp>,
     check<ExitChannelResponse_s>([](const ExitChannelResponse_s& r, int) {
         EXPECT_EQ(field(r.operator_uid), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         EXPECT_EQ(field(r.by_operator_uid), u64(3));
         // Enumerated members are compared with a named constant instead of a numbered value. The
         // same goes for the manage level, noble level, mic control and anchor type members in
         // later rows.
         EXPECT_EQ(field(r.close_type), kCloseTypeLast);
     })},
    {"OnGetChannelInfo", 0x3103, &golden<channel_master_info>,
     check<GetChannelInfoResponse_s>([](const GetChannelInfoResponse_s& r, int) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         // Building a std::string from a null pointer is undefined, so a missing text has to stop
         // here. The assertion returns from this lambda only; the test body carries on.
         ASSERT_NE(field(r.set_msg), nullptr);
         EXPECT_EQ(std::string(r.set_msg), text(2));
         // The length counts the characters of the text without a terminating zero.
         EXPECT_EQ(field(r.set_msg_length), text(2).size());
     })},
    {"OnGetChannelNotice", 0x3109, &golden<channel_base_info>,
     check<GetChannelNoticeResponse_s>([](const GetChannelNoticeResponse_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         EXPECT_EQ(std::string(r.channel_notice), text(5));
     })},
    {"OnGetChannelWriteLimit", 0x3054, &golden<channel_typewriting_info>,
     check<GetChannelWriteLimitResponse_s>([](const GetChannelWriteLimitResponse_s& r, int) {
         EXPECT_EQ(field(r.channelid), u64(1));
         EXPECT_EQ(field(r.type), u64(2));
     })},
    {"OnGetUserInfo", 0x3102, &golden<user_info>,
     check<UserInfo_s>([](const UserInfo_s& r, int) { expectUserInfo(r, 0); })},
    {"OnGetOnlineUserInfo", 0x3023, &golden<online_user_info>,
     check<GetOnlineUserInfoResponse_s>([](const GetOnlineUserInfoResponse_s& r, int k) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         EXPECT_EQ(field(r.index), u64(3));
         EXPECT_EQ(field(r.online_count), u32(5));
         // The count and the pointer are checked against k first, then the elements one by one.
         // The loop tests the pointer again so that a missing list is reported as a failure
         // instead of being dereferenced; with k of 0 it does not run at all.
         expectList(r.user_count, r.users, k);
         for (int j = 0; j < k && r.users; ++j) {
             // Each element has its own salt, made from the salt 0 of the outer message and the
             // position. With k of 3 the salts are itemSalt(0, 0), itemSalt(0, 1) and itemSalt(0,
             // 2), which ties every expected user to its place in the list.
             expectUserInfo(r.users[j], itemSalt(0, j));
         }
     })},
    {"OnGetChannelManager", 0x3101, &golden<channel_manage_list>,
     check<GetChannelManagerResponse_s>([](const GetChannelManagerResponse_s& r, int k) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         expectList(r.manager_count, r.managers, k);
         for (int j = 0; j < k && r.managers; ++j) {
             expectChannelManager(r.managers[j], itemSalt(0, j));
         }
     })},
    {"OnGetChannelBlackList", 0x3104, &golden<hacker_user_list>,
     check<GetChannelBlackListResponse_s>([](const GetChannelBlackListResponse_s& r, int k) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         expectList(r.user_count, r.users, k);
         for (int j = 0; j < k && r.users; ++j) {
             expectBlackUser(r.users[j], itemSalt(0, j));
         }
     })},
    {"OnGetUserBlackList", 0x300a, &golden<user_hacker_user_list>,
     check<GetUserBlackListResponse_s>([](const GetUserBlackListResponse_s& r, int k) {
         EXPECT_EQ(field(r.uid), u64(1));
         // Two separate lists of the same length k, told apart by their numbers: the message ids
         // are list 2 and the voice ids list 3.
         expectIds(r.msg_count, r.msg_user_ids, k, 2);
         expectIds(r.voice_count, r.voice_user_ids, k, 3);
         EXPECT_EQ(field(r.operator_opt), u64(4));
     })},
    {"OnGetCollectionUserChannel", 0x3022, &golden<user_collection_channel>,
     check<GetCollectionUserChannelResponse_s>(
         [](const GetCollectionUserChannelResponse_s& r, int k) {
             EXPECT_EQ(field(r.uid), u64(1));
             EXPECT_EQ(std::string(r.remarks), text(4));
             expectIds(r.channel_count, r.channel_ids, k, 2);
         })},
    {"OnGetVisitRecord", 0x311c, &golden<user_visit_record_list>,
     check<GetVisitRecordResponse_s>([](const GetVisitRecordResponse_s& r, int k) {
         EXPECT_EQ(field(r.uid), u64(1));
         expectList(r.record_count, r.records, k);
         for (int j = 0; j < k && r.records; ++j) {
             // One salt serves all members of the element; the number still tells them apart, as
             // in u64(1, e) for uid and u64(2, e) for channel_id.
             const int e = itemSalt(0, j);
             const VisitRecord_s& v = r.records[j];
             EXPECT_EQ(field(v.uid), u64(1, e));
             EXPECT_EQ(field(v.channel_id), u64(2, e));
             // A flag has no numbered value, so the check is for true, which a member left at zero
             // would fail. It stands between numbers 2 and 4.
             EXPECT_TRUE(v.live_b);
             EXPECT_EQ(std::string(v.channel_name), text(4, e));
             EXPECT_EQ(field(v.visit_time), u32(5, e));
         }
     })},
    {"OnGetChannelUnionList", 0x3120, &golden<union_channel_list>,
     check<GetChannelUnionListResponse_s>([](const GetChannelUnionListResponse_s& r, int k) {
         EXPECT_EQ(field(r.uid), u64(1));
         expectList(r.channel_count, r.channels, k);
         for (int j = 0; j < k && r.channels; ++j) {
             const int e = itemSalt(0, j);
             EXPECT_EQ(field(r.channels[j].channel_id), u64(1, e));
             EXPECT_EQ(field(r.channels[j].channel_integral), u64(2, e));
             // The constant takes no salt, so every channel in the list is expected to have the
             // same level while its other members vary with e.
             EXPECT_EQ(field(r.channels[j].channel_manage_level), kManageLevelLast);
             EXPECT_EQ(std::string(r.channels[j].channel_name), text(4, e));
         }
     })},
    {"OnGetVipUsers", 0x303e, &golden<vip_top_user_list>,
     check<GetVipUsersResponse_s>([](const GetVipUsersResponse_s& r, int k) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         expectList(r.user_count, r.users, k);
         for (int j = 0; j < k && r.users; ++j) {
             const int e = itemSalt(0, j);
             const VipTopUser_s& v = r.users[j];
             EXPECT_EQ(field(v.uid), u64(1, e));
             EXPECT_EQ(field(v.channel_id), u64(2, e));
             EXPECT_EQ(field(v.ancher_uid), u64(3, e));
             EXPECT_EQ(field(v.noble_level), kNobleLast);
             EXPECT_EQ(field(v.guard_level), u32(5, e));
             EXPECT_EQ(std::string(v.calias), text(6, e));
             EXPECT_EQ(field(v.lumoid), u64(7, e));
         }
     })},
    {"OnGetChannelLimitUserList", 0x3052, &golden<channel_limit_user_list>,
     check<GetChannelLimitUserListResponse_s>(
         [](const GetChannelLimitUserListResponse_s& r, int k) {
             EXPECT_EQ(field(r.channelid), u64(1));
             expectIds(r.msg_count, r.msg_user_ids, k, 2);
             expectIds(r.voice_count, r.voice_user_ids, k, 3);
         })},
    {"OnGetAnchorInfo", 0x3112, &golden<anchor_info>,
     check<GetAnchorInfoResponse_s>(
         [](const GetAnchorInfoResponse_s& r, int) { expectAnchorInfo(r); })},
    {"OnGetIntimate", 0x311f, &golden<anchor_intimate>,
     check<GetIntimateResponse_s>([](const GetIntimateResponse_s& r, int) {
         EXPECT_EQ(field(r.user_id), u64(1));
         EXPECT_EQ(field(r.ancher_uid), u64(2));
         EXPECT_EQ(field(r.intimate_level), u32(3));
         EXPECT_EQ(field(r.intimate_value), u32(4));
         EXPECT_EQ(field(r.rank), u32(5));
     })},
    {"OnGetSupportTeams", 0x3110, &golden<supporting_team_list>,
     check<GetSupportTeamsResponse_s>([](const GetSupportTeamsResponse_s& r, int k) {
         EXPECT_EQ(field(r.ancher_uid), u64(1));
         expectList(r.user_count, r.users, k);
         for (int j = 0; j < k && r.users; ++j) {
             expectSupportingTeamUser(r.users[j], itemSalt(0, j));
         }
     })},
    {"OnGetExpendTopUser", 0x311b, &golden<expend_top_user_list>,
     check<GetExpendTopUserResponse_s>([](const GetExpendTopUserResponse_s& r, int k) {
         // This record is checked for its list alone; no member outside the list is compared.
         expectList(r.user_count, r.users, k);
         for (int j = 0; j < k && r.users; ++j) {
             expectExpendTopUser(r.users[j], itemSalt(0, j));
         }
     })},
    {"OnNotifyLiveStart", 0x3050, &golden<notify_live_start_response>,
     check<NotifyLiveStartResponse_s>([](const NotifyLiveStartResponse_s& r, int) {
         EXPECT_EQ(field(r.result), u32(1));
         EXPECT_EQ(field(r.anchor_id), u64(2));
         EXPECT_EQ(field(r.channel_id), u64(3));
     })},
    {"OnGetAmusementTask", 0x3107, &golden<amusement_task>,
     check<GetAmusementTaskResponse_s>(
         [](const GetAmusementTaskResponse_s& r, int) { expectAmusementTask(r, 0); })},
    {"OnSetAmusementTaskFlower", 0x3007, &golden<send_flower_response>,
     check<SetAmusementTaskFlowerResponse_s>([](const SetAmusementTaskFlowerResponse_s& r, int) {
         EXPECT_EQ(field(r.user_id), u64(1));
         EXPECT_EQ(field(r.anchor_id), u64(2));
         EXPECT_EQ(field(r.amusement_inc_value), u32(3));
         // The response record is passed straight to the helper, so the task's members must be
         // reachable on the record itself and not through a separate task object.
         expectAmusementTask(r, nestedSalt(0));
     })},
    {"OnSetAmusementTaskHeart", 0x3016, &golden<click_heart_response>,
     check<SetAmusementTaskHeartResponse_s>([](const SetAmusementTaskHeartResponse_s& r, int) {
         EXPECT_EQ(field(r.user_id), u64(1));
         EXPECT_EQ(field(r.anchor_id), u64(2));
         EXPECT_EQ(field(r.intimate_level), u32(3));
         EXPECT_EQ(field(r.intimate_value), u32(4));
         EXPECT_EQ(field(r.rank), u32(5));
         EXPECT_EQ(field(r.intimate_inc_value), u32(6));
         EXPECT_EQ(field(r.amusement_inc_value), u32(7));
         EXPECT_EQ(field(r.anchor_grow_inc_value), u32(8));
         expectAmusementTask(r, nestedSalt(0));
     })},
    {"OnSendGift", 0x300d, &golden<gift_expand_rsp>,
     check<SendGiftResponse_s>([](const SendGiftResponse_s& r, int) {
         EXPECT_EQ(field(r.uid), u64(1));
         // EXPECT_EQ on a floating-point amount is an exact comparison; the decoder has to hand
         // the number on without rounding.
         EXPECT_EQ(field(r.remain), dbl(2));
         EXPECT_EQ(field(r.currency), u32(3));
     })},
    {"OnQueryAccountBalance", 0x303f, &golden<usr_account_query_resp>,
     check<QueryAccountBalanceResponse_s>([](const QueryAccountBalanceResponse_s& r, int k) {
         EXPECT_EQ(field(r.uid), u64(1));
         expectList(r.account_count, r.accounts, k);
         for (int j = 0; j < k && r.accounts; ++j) {
             EXPECT_EQ(field(r.accounts[j].remain), dbl(1, itemSalt(0, j)));
             EXPECT_EQ(field(r.accounts[j].currency), u32(2, itemSalt(0, j)));
         }
     })},
    {"OnGetGift", 0x310d, &golden<global_gift_conf>,
     check<GetGiftResponse_s>([](const GetGiftResponse_s& r, int) {
         ASSERT_NE(field(r.json), nullptr);
         EXPECT_EQ(std::string(r.json), text(1));
         EXPECT_EQ(field(r.json_length), text(1).size());
     })},
    {"OnGetCarConfig", 0x3041, &golden<global_car_config>,
     check<GetCarConfigResponse_s>([](const GetCarConfigResponse_s& r, int) {
         // The pointer is asserted first for the same reason as in the gift answer above: the next
         // line builds a string from it.
         ASSERT_NE(field(r.json), nullptr);
         EXPECT_EQ(std::string(r.json), text(1));
     })},
    {"OnGetGlobalGiftConf", 0x3056, &golden<global_gift_conf_response>,
     check<GetGlobalGiftConfResponse_s>([](const GetGlobalGiftConfResponse_s& r, int k) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         expectList(r.order_count, r.orders, k);
         expectList(r.effect_count, r.effects, k);
         expectList(r.group_count, r.groups, k);
         // One loop walks three lists of equal length, so it needs all three pointers. If one is
         // null, the element checks of the other two are skipped as well, and the expectList calls
         // above are what examine each list.
         for (int j = 0; j < k && r.orders && r.effects && r.groups; ++j) {
             const int e = itemSalt(0, j);
             EXPECT_EQ(field(r.orders[j].gift_id), u32(1, e));
             EXPECT_EQ(field(r.orders[j].orderes), u32(2, e));
             // Elements at the same position in the three lists share a salt, so effects[j].id and
             // groups[j].id are both expected to be u32(1, e).
             EXPECT_EQ(field(r.effects[j].id), u32(1, e));
             EXPECT_EQ(std::string(r.effects[j].effectnum), text(2, e));
             EXPECT_EQ(std::string(r.effects[j].effectname), text(3, e));
             EXPECT_EQ(field(r.groups[j].id), u32(1, e));
             EXPECT_EQ(field(r.groups[j].counts), u32(2, e));
             EXPECT_EQ(std::string(r.groups[j].name), text(3, e));
             EXPECT_EQ(std::string(r.groups[j].desc), text(4, e));
         }
     })},
    {"OnGetGlobalGiftInfo", 0x3057, &golden<global_gift_info_response>,
     check<GetGlobalGiftInfoResponse_s>([](const GetGlobalGiftInfoResponse_s& r, int k) {
         EXPECT_EQ(field(r.uid), u64(1));
         EXPECT_EQ(field(r.channel_id), u64(2));
         expectList(r.gift_count, r.gifts, k);
         for (int j = 0; j < k && r.gifts; ++j) {
             const int e = itemSalt(0, j);
             const GlobalGiftInfo_s& g = r.gifts[j];
             EXPECT_EQ(field(g.id), u32(1, e));
             EXPECT_EQ(std::string(g.pid), text(2, e));
             EXPECT_EQ(field(g.orderes), u32(3, e));
             EXPECT_EQ(field(g.lmoney), dbl(4, e));
             EXPECT_EQ(field(g.lticket), u32(5, e));
             EXPECT_EQ(field(g.lmetacs), u32(6, e));
             EXPECT_EQ(std::string(g.pic), text(7, e));
             EXPECT_EQ(std::string(g.pic_gif), text(8, e));
             // The nested lists: each gift's own ids, in order.
             expectNumbers(g.group_count, g.groups, k, 9, e);
             // Each gift has k ids in each of its two lists: with k of 3 that is three gifts and
             // nine effect ids in all. Passing e ties the ids to their own gift, so lists mixed up
             // between gifts are not what is expected here.
             expectNumbers(g.effect_count, g.effects, k, 10, e);
             EXPECT_EQ(field(g.stype), u32(11, e));
             EXPECT_EQ(std::string(g.name), text(12, e));
             EXPECT_EQ(std::string(g.desc), text(13, e));
             EXPECT_EQ(std::string(g.mpicgif), text(14, e));
             EXPECT_EQ(std::string(g.selectpic), text(15, e));
         }
     })},
    {"OnGetMicStateInfo", 0x310c, &golden<mic_state_info>,
     check<GetMicStateInfoResponse_s>([](const GetMicStateInfoResponse_s& r, int k) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         // The cast turns the expected value into a signed 32-bit number, so that the comparison
         // does not mix signed and unsigned operands.
         EXPECT_EQ(field(r.current_mic_mode), static_cast<std::int32_t>(u32(2)));
         // The three flags take the place of numbers 3 to 5; the numbered values go on with 6.
         EXPECT_TRUE(r.current_link_mic_mode);
         EXPECT_TRUE(r.control_mic_state);
         EXPECT_TRUE(r.forbid_mic_state);
         EXPECT_EQ(field(r.anchor_up_mic_time), u64(6));
         EXPECT_EQ(field(r.anchor_remain_mic_time), u64(7));
         EXPECT_EQ(field(r.current_first_up_mic_id), u64(8));
         EXPECT_EQ(field(r.first_id_media_state), u64(9));
         EXPECT_EQ(field(r.current_link_mic_id), u64(10));
         EXPECT_EQ(field(r.link_id_media_state), u64(11));
         expectIds(r.speech_count, r.speech_ids, k, 12);
     })},
    {"OnGetFreeVoiceUserList", 0x3043, &golden<free_audio_response>,
     check<GetFreeVoiceUserListResponse_s>(
         [](const GetFreeVoiceUserListResponse_s& r, int k) { expectFreeVoice(r, k); })},
    {"OnRequestFreeVoice", 0x3044, &golden<free_audio_response>,
     check<RequestFreeVoiceResponse_s>(
         [](const RequestFreeVoiceResponse_s& r, int k) { expectFreeVoice(r, k); })},
    {"OnGetMicUserList", 0x3502, &golden<queue_mic_user_list>,
     check<GetMicUserListResponse_s>([](const GetMicUserListResponse_s& r, int k) {
         EXPECT_EQ(field(r.channel_id), u64(1));
         expectList(r.user_count, r.users, k);
         for (int j = 0; j < k && r.users; ++j) {
             expectQueueMicUser(r.users[j], itemSalt(0, j));
         }
     })},
    {"OnControlMenuMic", 0x3501, &golden<mic_control_menu_resp>,
     check<ControlMenuMicResponse_s>([](const ControlMenuMicResponse_s& r, int) {
         EXPECT_EQ(field(r.process_flag), u64(1));
         // The checks follow the record, whose order differs from the numbering: operator_id holds
         // value 4, while to_uid and channel_id hold 2 and 3.
         EXPECT_EQ(field(r.operator_id), u64(4));
         EXPECT_EQ(field(r.to_uid), u64(2));
         EXPECT_EQ(field(r.channel_id), u64(3));
         EXPECT_EQ(field(r.action), u32(5));
     })},
    {"OnControlMicQueue", 0x3503, &golden<control_mic_resp>,
     check<ControlMicQueueResponse_s>([](const ControlMicQueueResponse_s& r, int) {
         EXPECT_EQ(field(r.process_flag), u64(1));
         EXPECT_EQ(field(r.uid), u64(2));
         EXPECT_EQ(field(r.channel_id), u64(3));
         EXPECT_EQ(field(r.type), kMicControlLast);
         EXPECT_EQ(field(r.action), u64(5));
         EXPECT_EQ(field(r.serial_num), u64(6));
     })},
    {"OnGetControlGlobal", 0x3119, &golden<level_control_list>,
     check<LevelControl_s>([](const LevelControl_s& r, int k) {
         // Only the first table's text; none without tables.
         if (k == 0) {
             // An answer without tables still reaches the operation with a record; the null text
             // is how the receiver learns that there was nothing in it.
             EXPECT_EQ(field(r.json), nullptr);
         } else {
             ASSERT_NE(field(r.json), nullptr);
             // Position 0 is fixed, whatever k is. With three tables the texts of the second and
             // third must not show up in the record.
             EXPECT_EQ(std::string(r.json), text(1, itemSalt(0, 0)));
         }
     })},
    {"OnGetLevelControlVest", 0x3058, &golden<level_control_vest_responce>,
     check<GetLevelControlVestResponse_s>([](const GetLevelControlVestResponse_s& r, int k) {
         // The icon has number 3 in this message, which moves the name to 4 and the function list
         // to 5.
         expectLevelFunctions(r, k, 4, 5);
         EXPECT_EQ(field(r.manage_level), kManageLevelLast);
         EXPECT_EQ(std::string(r.icon), text(3));
     })},
    {"OnGetLevelControlVip", 0x3059, &golden<level_control_vip_responce>,
     check<GetLevelControlVipResponse_s>([](const GetLevelControlVipResponse_s& r, int k) {
         expectLevelFunctions(r, k, 3, 4);
         EXPECT_EQ(field(r.vip_level), u32(2));
     })},
    {"OnGetLevelControlNoble", 0x3062, &golden<level_control_noble_responce>,
     check<GetLevelControlNobleResponse_s>([](const GetLevelControlNobleResponse_s& r, int k) {
         expectLevelFunctions(r, k, 3, 4);
         EXPECT_EQ(field(r.noble_level), kNobleLast);
     })},
    {"OnGetLevelControlAnchor", 0x3063, &golden<level_control_anchor_responce>,
     check<GetLevelControlAnchorResponse_s>([](const GetLevelControlAnchorResponse_s& r, int k) {
         expectLevelFunctions(r, k, 3, 4);
         EXPECT_EQ(field(r.anchor_type), kAnchorTypeLast);
     })},
};

// The fixture holds no state. Its parameter is a pair of table row and list size, and the harness
// is created in the test body, so no recorded call carries over from one case to the next.
class RoomAnswerGolden : public ::testing::TestWithParam<std::tuple<AnswerCase, int>>
{
};

// Sends one framed golden body through the harness and compares the record while the operation is
// being called. That timing matters: the last check demands that the lists are gone once the call
// returns, so a record kept for later would point at freed memory.
TEST_P(RoomAnswerGolden, FillsTheRecordAndPassesSequenceFlagAndText)
{
    const AnswerCase& row = std::get<0>(GetParam());
    const int k = std::get<1>(GetParam());
    Harness h;
    // Counts completed inspections. Without it a case whose callback never ran would pass all the
    // record checks simply by not making them.
    int inspected = 0;
    h.recorder.inspect = [&](const Hit& hit, const void* record) {
        // A wrong type must end the callback here, because the next line reads the record as the
        // type the row names. The assertion leaves only the lambda, so inspected stays 0 and the
        // count check below fails too.
        ASSERT_EQ(hit.recordType, row.check.first) << hit.name << " got another record type";
        row.check.second(record, k);
        ++inspected;
    };

    // The sequence number 4242 and the code 200 are chosen here and looked for again in the
    // recorded hit below.
    EXPECT_EQ(h.answer(frame(row.command, 200, 4242, row.body(k))), 1);

    // Compares the whole list of names, so an extra operation fails as well as a missing one. It
    // has to be an assertion because the code below reads hits[0], which does not exist in an
    // empty list.
    ASSERT_EQ(h.recorder.names(), std::vector<std::string>{row.operation});
    EXPECT_EQ(inspected, 1);
    const Hit& hit = h.recorder.hits[0];
    EXPECT_EQ(hit.seq, 4242);
    EXPECT_EQ(hit.flag, 0);
    // The text is made from the code in the frame, 200, and comes along even though the record was
    // filled.
    EXPECT_EQ(hit.text, "error code 200");
    // Lists live only for the duration of the call, so an operation that wants to keep elements
    // must copy them. The nested lists of the gift answer count here too.
    EXPECT_EQ(kora::dispatch::room::detail::liveListBytes(), 0) << "lists outlived the call";
}

// Combine forms every pairing of row and list size, so the 51 rows give 153 cases. Size 0 covers
// empty lists, 1 a single element, and 3 the order of elements.
INSTANTIATE_TEST_SUITE_P(EveryAnswer, RoomAnswerGolden,
                         ::testing::Combine(::testing::ValuesIn(kAnswers),
                                            ::testing::Values(0, 1, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<AnswerCase, int>>& info) {
                             // The generated name is the operation plus the size, such as
                             // OnGetVipUsers_list3. GoogleTest requires these names to be unique
                             // within the suite, so the size has to be part of them.
                             return std::string(std::get<0>(info.param).operation) + "_list" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Every answer of the table is registered for its command, and each command's
// row is the only one: a second registration would silently lose.
TEST(RoomAnswerTable, EveryCommandHasExactlyOneDecoder)
{
    for (const AnswerCase& row : kAnswers) {
        // A non-fatal check, so one run reports every command that lacks a handler. The
        // hexadecimal format affects only the failure message and matches how the table writes
        // commands.
        EXPECT_NE(kora::dispatch::findHandler(kora::dispatch::Table::Room, row.command), nullptr)
            << std::hex << row.command;
    }
    // The duplicate list covers all dispatch tables. Only an entry in the room table fails this
    // test; one from another table is passed over.
    for (const auto& entry : kora::dispatch::duplicateEntries()) {
        EXPECT_NE(entry.table, kora::dispatch::Table::Room)
            << "duplicate room command " << std::hex << entry.commandId;
    }
    // Counts the registered room handlers to catch the opposite case: a handler that exists but
    // has no row. With 51 rows the registry must hold 54 room entries.
    int roomRows = 0;
    for (const auto& entry : kora::dispatch::registeredEntries()) {
        roomRows += entry.table == kora::dispatch::Table::Room ? 1 : 0;
    }
    // The table above, plus the two status-only answers and the system broadcast.
    EXPECT_EQ(roomRows, static_cast<int>(std::size(kAnswers)) + 3);
    // Ties the message table to the same number, so a newly registered command also has to be
    // given its message there.
    EXPECT_EQ(roomRows, static_cast<int>(std::size(kRoomAnswerMessages)));
}

// The command-to-message table that the fuzz seeds are written from names the
// message each decoder parses: its golden body is delivered, never refused.
TEST(RoomAnswerTable, SeedBodyOfEveryCommandIsDelivered)
{
    for (const RoomAnswerMessage& row : kRoomAnswerMessages) {
        // A fresh harness for each row keeps the recorded hits to that row's call, which the size
        // check below relies on.
        Harness h;
        // Uses lists of two elements, a size the parameterised cases do not run.
        EXPECT_EQ(h.answer(frame(row.command, 200, 1, goldenBody(row.message, 2))), 1)
            << std::hex << row.command;
        // Guards the access to hits[0]. A failure here ends the whole test, so the rows after it
        // are not tried in that run.
        ASSERT_EQ(h.recorder.hits.size(), 1u) << std::hex << row.command;
        // A single hit is not enough proof, because a refused answer is also reported to the
        // recorder, under this name. Only another name shows that the body was parsed as the
        // message its command expects.
        EXPECT_NE(h.recorder.hits[0].name, "OnCmdResponseError") << std::hex << row.command;
    }
}

} // namespace
