// Fields of the room-server messages from last_gift_rec to frozen_channel:
// gift broadcasts, kicks, the rights table, rankings, black lists,
// subscriptions, flower and heart tasks, generic queries and answers,
// microphone control, unions, entering and leaving a room.

#include "SchemaCheck.h"

namespace {

using namespace schema_check;

// Messages 40 to 95 of the file, in declaration order, each with its fields
// in declaration order: name, number, label, type and enum or message type.
const std::vector<MessageRow>& activityMessages()
{
    // The fields of the four control menus.
    static const std::vector<FieldRow> controlMenuFields = {
        {"_to_uid", 1, kReq, kU64},
        {"_channel_id", 2, kOpt, kU64},
        {"_operator_id", 3, kOpt, kU64},
        {"_action_", 4, kOpt, kU32},
    };
    // The fields of both task answers.
    static const std::vector<FieldRow> taskAnswerFields = {
        {"_uid", 1, kReq, kU64},        {"_channel_id", 2, kOpt, kU64},
        {"_ancher_uid", 3, kOpt, kU64}, {"_task_count", 5, kOpt, kU32},
        {"_ret_flag", 6, kOpt, kU32},
    };
    // Built once, on the first call, and after the two shared field lists above, which its
    // initializer reads. A row's position is part of the check: row i stands for the message i
    // places after last_gift_rec, so a new message goes where the schema declares it, not at the
    // end. Rows that name a shared list change together; a field added to only one of those
    // messages needs a list of its own, as mic_control_menu_resp has because its leading
    // _process_flag moves every later number up by one. Equal names do not mean equal types:
    // _costnum is kU32 in gift_exchange_req but kDbl in sys_deduction_request.
    static const std::vector<MessageRow> rows = {
        {"last_gift_rec",
         {
             {"_time", 1, kReq, kU32},
             {"_gift_id", 2, kOpt, kU32},
             {"_count", 3, kOpt, kU32},
             {"_continue_count", 4, kOpt, kU32},
         }},
        {"gift_exchange_req",
         {
             {"_orderid", 1, kReq, kStr},
             {"_uid", 2, kReq, kU64},
             {"_ancher_uid", 3, kOpt, kU64},
             {"_gift_id", 4, kOpt, kU32},
             {"_channel_id", 5, kOpt, kU64},
             {"_count", 6, kOpt, kU32},
             {"_currency", 7, kOpt, kU32},
             {"_costnum", 8, kOpt, kU32},
             {"_exchange_currency", 9, kOpt, kU32},
             {"_exchange_count", 10, kOpt, kU32},
         }},
        {"purchase_action_broadcast",
         {
             {"_uid", 1, kReq, kU64},
             {"_calias", 2, kOpt, kStr},
             {"_lumoid", 3, kOpt, kU64},
             {"_usr_noble_level", 4, kOpt, kEnum, "NobleLel"},
             {"_ancher_uid", 5, kOpt, kU64},
             {"_ancher_calias", 6, kOpt, kStr},
             {"_ancher_lumoid", 7, kOpt, kU64},
             {"_gift_id", 8, kOpt, kU32},
             {"_count", 9, kOpt, kU32},
             {"_channel_id", 10, kOpt, kU64},
             {"_continus_pay", 11, kOpt, kBool},
             {"_continue_count", 12, kOpt, kU32},
         }},
        {"kick_channel_user",
         {
             {"_uid", 1, kReq, kU64},
             {"_operator_uid", 2, kReq, kU64},
             {"_channel_id", 3, kOpt, kU64},
             {"_time", 4, kOpt, kU32},
             {"_duration", 5, kOpt, kU32},
             {"_reason", 6, kOpt, kStr},
         }},
        {"kick_user_notify",
         {
             {"_uid", 1, kReq, kU64},
             {"_operator_uid", 2, kReq, kU64},
             {"_calias", 3, kOpt, kStr},
             {"_operator_calias", 4, kOpt, kStr},
             {"_lumoid", 5, kOpt, kU64},
             {"_operator_lumoid", 6, kOpt, kU64},
             {"_channel_id", 7, kOpt, kU64},
             {"_duration", 8, kOpt, kU32},
             {"_reason", 9, kOpt, kStr},
         }},
        {"sys_deduction_request",
         {
             {"_orderid", 1, kReq, kStr},
             {"_uid", 2, kReq, kU64},
             {"_ancher_uid", 3, kOpt, kU64},
             {"_gift_id", 4, kOpt, kU32},
             {"_channel_id", 5, kOpt, kU64},
             {"_count", 6, kOpt, kU32},
             {"_currency", 7, kOpt, kU32},
             {"_costnum", 8, kOpt, kDbl},
         }},
        {"level_control",
         {
             {"_json", 1, kReq, kStr},
         }},
        {"level_control_list",
         {
             {"_manage_function_list", 1, kRep, kMsg, "level_control"},
         }},
        {"level_control_vest_request",
         {
             {"_uid", 1, kReq, kU64},
             {"_manage_level", 2, kOpt, kEnum, "manage_level"},
         }},
        {"level_control_vest_responce",
         {
             {"_uid", 1, kReq, kU64},
             {"_manage_level", 2, kOpt, kEnum, "manage_level"},
             {"_icon", 3, kOpt, kStr},
             {"_name", 4, kOpt, kStr},
             {"_functionlist", 5, kRep, kU32},
         }},
        {"level_control_vip_request",
         {
             {"_uid", 1, kReq, kU64},
             {"_vip_level", 2, kOpt, kU32},
         }},
        {"level_control_vip_responce",
         {
             {"_uid", 1, kReq, kU64},
             {"_vip_level", 2, kOpt, kU32},
             {"_name", 3, kOpt, kStr},
             {"_functionlist", 4, kRep, kU32},
         }},
        {"level_control_noble_request",
         {
             {"_uid", 1, kReq, kU64},
             {"_noble_level", 2, kOpt, kEnum, "NobleLel"},
         }},
        {"level_control_noble_responce",
         {
             {"_uid", 1, kReq, kU64},
             {"_noble_level", 2, kOpt, kEnum, "NobleLel"},
             {"_name", 3, kOpt, kStr},
             {"_functionlist", 4, kRep, kU32},
         }},
        {"level_control_anchor_request",
         {
             {"_uid", 1, kReq, kU64},
             {"_anchor_type", 2, kOpt, kEnum, "AnchorType"},
         }},
        {"level_control_anchor_responce",
         {
             {"_uid", 1, kReq, kU64},
             {"_anchor_type", 2, kOpt, kEnum, "AnchorType"},
             {"_name", 3, kOpt, kStr},
             {"_functionlist", 4, kRep, kU32},
         }},
        {"expend_top_user",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_ancher_uid", 3, kOpt, kU64},
             {"_expend_kb_sum", 4, kOpt, kU64},
             {"_noble_level", 5, kOpt, kEnum, "NobleLel"},
             {"_guard_level", 6, kOpt, kU32},
             {"_calias", 7, kOpt, kStr},
             {"_lumoid", 8, kOpt, kU64},
             {"_ancher_calias", 9, kOpt, kStr},
             {"_ancher_lumoid", 10, kOpt, kU64},
         }},
        {"expend_top_user_list",
         {
             {"_channel_id", 1, kReq, kU64},
             {"_calias", 2, kRep, kMsg, "expend_top_user"},
         }},
        {"hacker_user",
         {
             {"_uid", 1, kReq, kU64},
             {"_calias", 2, kOpt, kStr},
             {"_lumoid", 3, kOpt, kU64},
             {"_channel_id", 4, kOpt, kU64},
             {"_hacker_u", 5, kReq, kU64},
             {"_hacker_calias", 6, kOpt, kStr},
             {"_hacker_lumoid", 7, kOpt, kU64},
             {"_set_opt", 8, kOpt, kU64},
             {"_why", 9, kOpt, kStr},
         }},
        {"hacker_user_list",
         {
             {"_channel_id", 1, kReq, kU64},
             {"_hacker_u", 2, kRep, kMsg, "hacker_user"},
         }},
        {"user_hacker_user_list",
         {
             {"_uid", 1, kReq, kU64},
             {"_hacker_msg_u", 2, kRep, kU64},
             {"_hacker_voice_u", 3, kRep, kU64},
             {"_operator_opt", 4, kOpt, kU64},
         }},
        {"live_notify_me",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_ancher_uid", 3, kOpt, kU64},
             {"_check_opt", 4, kOpt, kU32},
         }},
        {"cmd_resp",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_ancher_uid", 3, kOpt, kU64},
             {"_process_flag", 4, kOpt, kU64},
         }},
        {"live_notify_me_count",
         {
             {"_ancher_uid", 1, kReq, kU64},
             {"_channel_id", 2, kReq, kU64},
             {"_count", 3, kReq, kU64},
         }},
        {"user_collection_channel",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kRep, kU64},
             {"_set_opt", 3, kOpt, kU32},
             {"_remarks", 4, kOpt, kStr},
         }},
        {"user_visit_record",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kReq, kU64},
             {"_live_b", 3, kOpt, kBool},
             {"_channel_name", 4, kOpt, kStr},
             {"_visit_time", 5, kOpt, kFx32},
             {"_set_opt", 6, kOpt, kU32},
         }},
        {"user_visit_record_list",
         {
             {"_uid", 1, kReq, kU64},
             {"_visit_record", 2, kRep, kMsg, "user_visit_record"},
         }},
        {"amusement_task_flower",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_operator_uid", 3, kOpt, kU64},
             {"_calias", 4, kOpt, kStr},
             {"_lumoid", 5, kOpt, kU64},
             {"_operator_calias", 6, kOpt, kStr},
             {"_operator_lumoid", 7, kOpt, kU64},
             {"_flower_count", 8, kOpt, kU32},
             {"_time", 9, kOpt, kU64},
         }},
        {"amusement_task_flower_resp", taskAnswerFields},
        {"amusement_task_resp", taskAnswerFields},
        {"amusement_task_flower_ancher_count",
         {
             {"_ancher_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_calias", 3, kOpt, kStr},
             {"_flower_count", 4, kOpt, kU32},
         }},
        {"amusement_task_heart",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_operator_uid", 3, kOpt, kU64},
             {"_calias", 4, kOpt, kStr},
             {"_lumoid", 5, kOpt, kU64},
             {"_operator_calias", 6, kOpt, kStr},
             {"_operator_lumoid", 7, kOpt, kU64},
             {"_time", 8, kOpt, kU64},
         }},
        {"amusement_task_punch_clock",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_ancher_uid", 3, kOpt, kU64},
         }},
        {"cmd_req",
         {
             {"_uid", 1, kReq, kU64},
             {"_uid2", 2, kOpt, kU64},
             {"_channel_id", 3, kOpt, kU64},
             {"_index", 4, kOpt, kU64},
             {"_singlepack_count", 5, kOpt, kU64},
             {"_uid_list", 6, kRep, kU64},
         }},
        {"cmd_req_by_channel",
         {
             {"_channel_id", 1, kReq, kU64},
         }},
        {"amusement_task",
         {
             {"_uid", 1, kReq, kU64},
             {"_time", 2, kOpt, kU64},
             {"_amusement_level", 3, kOpt, kU32},
             {"_amusement_value", 4, kOpt, kU32},
             {"_amusement_task_level", 5, kOpt, kU32},
             {"_amusement_current_task_step", 6, kOpt, kU32},
             {"_amusement_current_task_number", 7, kOpt, kU32},
             {"_flower", 8, kOpt, kU32},
             {"_heart", 9, kOpt, kU32},
             {"_current_level_start_value", 10, kOpt, kU32},
             {"_next_level_start_value", 11, kOpt, kU32},
         }},
        {"Up_Amusement_task",
         {
             {"_uid", 1, kReq, kU64},
         }},
        {"Up_Amusement_task_resp",
         {
             {"_errno", 1, kReq, kU64},
             {"_time", 2, kOpt, kU64},
         }},
        {"anchor_punch_card_response",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_running_days", 3, kOpt, kU32},
             {"_current_user_count", 4, kOpt, kU32},
         }},
        {"control_mic",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_type", 3, kOpt, kEnum, "mic_control_type"},
             {"_action", 4, kOpt, kU64},
             {"_serial_num", 5, kOpt, kU64},
         }},
        {"control_mic_resp",
         {
             {"_process_flag", 1, kReq, kU64},
             {"_uid", 2, kReq, kU64},
             {"_channel_id", 3, kOpt, kU64},
             {"_type", 4, kOpt, kEnum, "mic_control_type"},
             {"_action", 5, kOpt, kU64},
             {"_serial_num", 6, kOpt, kU64},
         }},
        {"user_list_control_menu", controlMenuFields},
        {"channel_list_control_menu", controlMenuFields},
        {"manage_user_control_menu", controlMenuFields},
        {"mic_control_menu", controlMenuFields},
        {"mic_control_menu_resp",
         {
             {"_process_flag", 1, kReq, kU64},
             {"_to_uid", 2, kReq, kU64},
             {"_channel_id", 3, kOpt, kU64},
             {"_operator_id", 4, kOpt, kU64},
             {"_action_", 5, kOpt, kU32},
         }},
        {"search_user_request",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_name", 3, kOpt, kStr},
             {"_index", 4, kOpt, kU64},
             {"_singlepack_count", 5, kOpt, kU64},
         }},
        {"union_channel",
         {
             {"_channel_id", 1, kReq, kU64},
             {"_channel_integral", 2, kOpt, kU64},
             {"_channel_manage_level", 3, kOpt, kEnum, "manage_level"},
             {"_channel_name", 4, kOpt, kStr},
         }},
        {"union_channel_list",
         {
             {"_uid", 1, kReq, kU64},
             {"_union_channel_list", 2, kRep, kMsg, "union_channel"},
         }},
        {"user_close",
         {
             {"_operator_uid", 1, kReq, kU64},
             {"_operator_nick_name", 2, kOpt, kStr},
             {"_operator_lumoid", 3, kOpt, kU64},
             {"_channel_id", 4, kOpt, kU64},
             {"_by_operator_uid", 5, kOpt, kU64},
             {"_by_operator_nick_name", 6, kOpt, kStr},
             {"_by_operator_lumoid", 7, kOpt, kU64},
             {"_close_type_", 8, kOpt, kEnum, "close_type"},
         }},
        {"user_close_resp",
         {
             {"_operator_uid", 1, kReq, kU64},
             {"_channel_id", 2, kOpt, kU64},
             {"_by_operator_uid", 3, kOpt, kU64},
             {"_close_type_", 4, kOpt, kEnum, "close_type"},
         }},
        {"user_enter",
         {
             {"_uid", 1, kReq, kU64},
         }},
        {"enter_info",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kReq, kU64},
             {"_cmd", 3, kOpt, kEnum, "PlatformType"},
             {"_lumoid", 4, kOpt, kU64},
         }},
        {"enter_info_resp",
         {
             {"_uid", 1, kReq, kU64},
             {"_channel_id", 2, kReq, kU64},
             {"_sys_timer", 3, kOpt, kU64},
             {"_errno", 4, kOpt, kU32},
         }},
        {"frozen_user",
         {
             {"_uid", 1, kReq, kU64},
             {"_operator_uid", 2, kReq, kU64},
             {"_reason", 3, kOpt, kStr},
         }},
        {"frozen_channel",
         {
             {"_channelid", 1, kReq, kU64},
             {"_operator_uid", 2, kReq, kU64},
             {"_start_time", 4, kOpt, kU64},
             {"_duration", 5, kOpt, kU64},
             {"_reason", 3, kOpt, kStr},
         }},

    };
    // Returning a reference is sound only because rows is static: it lives until the program ends,
    // so callers may keep the reference or use it directly in an expression. With an automatic
    // variable it would dangle as soon as the function returned. Both tests below get the same
    // object, so the size checked by one is the size of the table that the other compares with the
    // schema. The table is const, so neither test can alter what the other sees, and the order in
    // which they run does not matter.
    return rows;
}

// Guards the length of the table separately from its contents. The field test below hands over a
// start index and the table but no end index, so a row lost from the end would leave the remaining
// rows lined up with their messages, and the loss would show only here. A row lost from the middle
// is different: each later row then stands one place too early and meets the wrong message. When a
// message is added to or removed from this stretch of the schema, the count here has to change
// along with the table.
TEST(RoomServerFieldsActivity, CoversItsRangeOfMessages)
{
    // Messages 40 to 95, both ends included, make 95 - 40 + 1 = 56 rows. Counted from zero they
    // take the indexes 39 to 94, so the first message after this table has index 39 + 56 = 95. The
    // literal is unsigned because size() returns an unsigned type, which avoids comparing signed
    // with unsigned inside the macro. EXPECT_EQ records a mismatch without ending the program, so
    // the field test still runs and can show which row is out of place.
    EXPECT_EQ(activityMessages().size(), 56u);
}

// Pins the declared schema, so that an edit to the .proto shows up here even where everything
// still compiles. Number and type decide how a field is written on the wire: _visit_time as kFx32
// takes four fixed bytes, while a kU32 field is a varint of one to five bytes, so swapping the two
// would break peers built with the other form. The label matters too, since a message that lacks a
// required field fails the normal parse. Order means declaration order, not number order:
// frozen_channel declares _reason, number 3, last, after numbers 4 and 5, and its row must list it
// there.
TEST(RoomServerFieldsActivity, EachMessageDeclaresExactlyTheseFieldsInThisOrder)
{
    // The start index counts from zero, as protobuf descriptors do, so message 40 of the file is
    // index 39. Row 0, last_gift_rec, belongs to index 39; row 2, purchase_action_broadcast, to
    // 41; and row 55, frozen_channel, to 39 + 55 = 94. The match is by position, so a message
    // inserted into the .proto anywhere before last_gift_rec moves this whole stretch by one, and
    // the 39 must become 40 although no row has changed. Without that, last_gift_rec would be held
    // against the message declared just before it, and each following row would be off by one as
    // well.
    expectMessageRange(generatedFile("roomserver-v1.74.proto"), 39, activityMessages());
}

} // namespace
