// The room-server schema as the generated pool holds it: the file and its
// registration name, the order of its messages and enumerations, the values
// and validity sets of the enumerations, and which fields are enum-typed.

#include "SchemaCheck.h"
#include "roomserver-v1.74.pb.h"

#include <set>
#include <tuple>
#include <utility>

namespace {

using namespace schema_check;

// Key under which the tests ask generatedFile for the file. The lookup goes by the exact string,
// dots and version included, so the constant has to change together with the name the generated
// code registers.
const char* const kRoomFile = "roomserver-v1.74.proto";

// The position in this list is the expected message index, counted from 0, while the group
// comments inside count from 1: user_info is the sixth entry and has index 5. A message inserted
// in the middle of the schema shifts the index of each one after it, so it has to be inserted at
// the same place here.
const std::vector<std::string>& messageOrder()
{
    // Built on the first call and then shared by reference, so the loop that calls messageOrder()
    // for each index does not copy the list.
    static const std::vector<std::string> names = {
        // Messages 1 to 10.
        "anchor_intimate",
        "supporting_team",
        "change_supporting_team",
        "supporting_team_list",
        "anchor_info",
        "user_info",
        "online_user_count",
        "online_user_info",
        "channel_base_info",
        "channel_sys_broadcast",
        // Messages 11 to 20.
        "channel_broadcast",
        "channel_master_info",
        "channel_master_req",
        "channel_meetting",
        "channel_manage_user_info",
        "channel_manage_list",
        "channel_manage_req",
        "mic_anchor_info",
        "queue_mic_user",
        "queue_mic_user_list",
        // Messages 21 to 30.
        "global_gift_conf",
        "global_gift_conf_request",
        "global_gift_conf_response",
        "global_gift_orderes_info",
        "global_gift_effect_info",
        "global_gift_group_info",
        "global_gift_info_request",
        "global_gift_info_response",
        "global_gift_info",
        "mic_state_info",
        // Messages 31 to 40.
        "free_audio_response",
        "request_free_audio_users",
        "request_free_audio",
        "gift_info",
        "gift_expand_req",
        "gift_expand_rsp",
        "usr_account_query_req",
        "usr_account_query_resp",
        "account_info",
        "last_gift_rec",
        // Messages 41 to 50.
        "gift_exchange_req",
        "purchase_action_broadcast",
        "kick_channel_user",
        "kick_user_notify",
        "sys_deduction_request",
        "level_control",
        "level_control_list",
        "level_control_vest_request",
        "level_control_vest_responce",
        "level_control_vip_request",
        // Messages 51 to 60.
        "level_control_vip_responce",
        "level_control_noble_request",
        "level_control_noble_responce",
        "level_control_anchor_request",
        "level_control_anchor_responce",
        "expend_top_user",
        "expend_top_user_list",
        "hacker_user",
        "hacker_user_list",
        "user_hacker_user_list",
        // Messages 61 to 70.
        "live_notify_me",
        "cmd_resp",
        "live_notify_me_count",
        "user_collection_channel",
        "user_visit_record",
        "user_visit_record_list",
        "amusement_task_flower",
        "amusement_task_flower_resp",
        "amusement_task_resp",
        "amusement_task_flower_ancher_count",
        // Messages 71 to 80.
        "amusement_task_heart",
        "amusement_task_punch_clock",
        "cmd_req",
        "cmd_req_by_channel",
        "amusement_task",
        "Up_Amusement_task",
        "Up_Amusement_task_resp",
        "anchor_punch_card_response",
        "control_mic",
        "control_mic_resp",
        // Messages 81 to 90.
        "user_list_control_menu",
        "channel_list_control_menu",
        "manage_user_control_menu",
        "mic_control_menu",
        "mic_control_menu_resp",
        "search_user_request",
        "union_channel",
        "union_channel_list",
        "user_close",
        "user_close_resp",
        // Messages 91 to 100.
        "user_enter",
        "enter_info",
        "enter_info_resp",
        "frozen_user",
        "frozen_channel",
        "mic_user",
        "notify_control_mic",
        "notify_mic_control_menu",
        "forbid_user",
        "broadcast_msg",
        // Messages 101 to 110.
        "union_star",
        "channel_inform",
        "channel_report",
        "signed_star_anchor",
        "ancher_signed",
        "vip_top_user",
        "vip_top_user_list",
        "parking",
        "parking_lot_list",
        "request_car_config",
        // Messages 111 to 120.
        "global_car_config",
        "global_channel_user_number_config",
        "black_manage_opt",
        "shout_trumpet",
        "set_noble",
        "renew_noble",
        "notify_live_start",
        "notify_live_start_response",
        "live_started_notify",
        "click_heart_response",
        // Messages 121 to 130.
        "send_flower_response",
        "click_heart_notify",
        "send_flower_notify",
        "channel_limit_user_list",
        "channel_limit_user",
        "channel_typewriting",
        "channel_typewriting_info",
        "global_update_conf",
        "user_update_base_info",
        "user_sign_vip",
        // Messages 131 to 140.
        "user_sign_vip_notify",
        "set_user_government_level",
        "user_update_car",
        "user_apply_lumoid",
        "set_user_base_info",
        "member_limit",
        "channel_setup",
        "channel_config_info",
        "channel_info",
        "update_channel_setup",
        // Messages 141 to 143.
        "update_channel_info",
        "forbid_anchor_mic",
        "forbid_channel_mic",
    };
    return names;
}

// Pins what identifies the file as a whole. The comparisons of descriptors are by pointer: the
// pool keeps one descriptor object per file, so equal addresses mean the same registered file and
// not merely an equal one.
TEST(RoomServerSchema, FileIsRegisteredUnderItsExactNameAndPackage)
{
    const FileDescriptor* file = generatedFile(kRoomFile);
    // Fatal on purpose, since the lines below dereference the pointer; a failed lookup ends the
    // test here instead of crashing it.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name(), "roomserver-v1.74.proto");
    EXPECT_EQ(file->package(), "roomserver");
    // Proto2 matters to the other tests: its optional fields record whether they were set, its
    // enumerations may start at a number other than 0, and its repeated numbers are unpacked
    // unless declared otherwise.
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    // With no imports, each message or enumeration type used by a field has to be declared in this
    // same file.
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    // Options are themselves a message, so a size of 0 bytes means that no option is set. A single
    // option such as a Java package or an optimization mode would make the size positive.
    EXPECT_EQ(file->options().ByteSizeLong(), 0u) << "file options";
    // The two totals are tied to the tables of this test: 143 is also the required length of
    // messageOrder(), and 12 is the number of rows in enumerations(). Adding a type means changing
    // the number and the table together.
    EXPECT_EQ(file->message_type_count(), 143);
    EXPECT_EQ(file->enum_type_count(), 12);

    // The generated classes describe themselves through the same file.
    EXPECT_EQ(roomserver::user_info::descriptor()->file(), file);
    // An enumeration is checked as well as a message, because the two kinds reach their
    // descriptors through separate generated functions.
    EXPECT_EQ(roomserver::VipType_descriptor()->file(), file);
    // The symbol is looked up by its full name, package first. It names the last message of the
    // file, at index 142.
    EXPECT_EQ(
        DescriptorPool::generated_pool()->FindFileContainingSymbol("roomserver.forbid_channel_mic"),
        file);
}

// Order is compared position by position, so two swapped messages give two failures, each with its
// index, while a missing one is already caught by the counts before the loop.
TEST(RoomServerSchema, MessagesAreDeclaredInTheirOrder)
{
    const FileDescriptor* file = generatedFile(kRoomFile);
    ASSERT_NE(file, nullptr);
    // Both lengths are asserted before the loop, because the index runs up to the file's count and
    // is used unchecked on the list. With 143 on both sides the last access is at 142.
    ASSERT_EQ(messageOrder().size(), 143u);
    ASSERT_EQ(file->message_type_count(), 143);
    for (int i = 0; i < file->message_type_count(); ++i)
        EXPECT_EQ(file->message_type(i)->name(), messageOrder()[static_cast<size_t>(i)])
            << "message index " << i;

    // The generated classes carry the same index as the file.
    EXPECT_EQ(roomserver::anchor_intimate::descriptor()->index(), 0);
    // Index 5 belongs to the sixth name in messageOrder(); the three spot checks cover the start,
    // an inner position and the end of the list.
    EXPECT_EQ(roomserver::user_info::descriptor()->index(), 5);
    EXPECT_EQ(roomserver::forbid_channel_mic::descriptor()->index(), 142);
}

// Goes from descriptor to instance, the path that code takes when it knows a message only by its
// descriptor. The prototype belongs to the factory and must not be deleted or changed; a working
// copy would come from its New().
TEST(RoomServerSchema, EveryMessageHasItsDefaultInstanceInTheGeneratedFactory)
{
    const FileDescriptor* file = generatedFile(kRoomFile);
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* descriptor = file->message_type(i);
        // The generated factory knows the compiled-in messages only and returns null for a
        // descriptor of another pool, so a non-null result also ties the descriptor to linked
        // generated code.
        const Message* prototype =
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor);
        ASSERT_NE(prototype, nullptr) << descriptor->name();
        // Pointer equality again: the instance has to describe itself by the very descriptor it
        // was looked up with.
        EXPECT_EQ(prototype->GetDescriptor(), descriptor);
        // A default instance has no field set and so takes no bytes. Measuring the size does not
        // check required fields, which is why set_noble, whose _noble_level is required, can be
        // measured here too.
        EXPECT_EQ(prototype->ByteSizeLong(), 0u) << descriptor->name();
    }
}

// This flatness is what lets the other tests walk message_type(i) and enum_type(i) of the file
// without descending into messages. It also rules out map fields, since protobuf declares a nested
// entry type for each of them.
TEST(RoomServerSchema, NoMessageNestsTypesOrEnumerations)
{
    const FileDescriptor* file = generatedFile(kRoomFile);
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* descriptor = file->message_type(i);
        EXPECT_EQ(descriptor->nested_type_count(), 0) << descriptor->name();
        EXPECT_EQ(descriptor->enum_type_count(), 0) << descriptor->name();
    }
}

// One expected enumeration together with the generated functions that answer for it. Holding
// function pointers lets one loop test twelve unrelated C++ enum types through the same plain int
// interface.
struct EnumRow
{
    // Unqualified, because it is compared with the descriptor's name() and not with full_name().
    const char* name;
    // Pairs of name and number in declaration order. The order counts, as the first pair gives the
    // value that an absent field reads.
    std::vector<std::pair<const char*, int>> values;
    // Takes a plain int and not the enum type, so numbers outside the declared set can be asked
    // about.
    bool (*isValid)(int);
    // Called in the order test to show that the generated accessor and the file's own list lead to
    // the same descriptor object.
    const EnumDescriptor* (*descriptor)();
};

// The twelve enumerations in declaration order, with their values in order.
const std::vector<EnumRow>& enumerations()
{
    // Row i is compared with enum_type(i), so the rows must keep the schema's order. PlatformType
    // and VipType begin at 1; for these two, 0 is not a declared number at all, and their absent
    // fields read 1.
    static const std::vector<EnumRow> rows = {
        {"AnchorType",
         {{"anchor_null", 0}, {"anchor_default", 1}, {"anchor_star", 2}, {"anchor_gold_star", 3}},
         roomserver::AnchorType_IsValid,
         roomserver::AnchorType_descriptor},
        {"IconState",
         {{"state_null", 0},
          {"state_net_speed", 1},
          {"state_up_mic", 2},
          {"state_forbid_speed", 3},
          {"state_forbid_input", 4},
          {"state_reject_chat", 5},
          {"state_reject_speed", 6},
          {"state_reject_voice", 7},
          {"state_link_mic_master", 8},
          {"state_link_mic_slave", 9}},
         roomserver::IconState_IsValid,
         roomserver::IconState_descriptor},
        {"GenderType",
         {{"woman_type", 0}, {"man_type", 1}},
         roomserver::GenderType_IsValid,
         roomserver::GenderType_descriptor},
        {"PlatformType",
         {{"platform_web", 1},
          {"platform_android", 2},
          {"platform_ios", 3},
          {"platform_android_pad", 4},
          {"platform_ios_ipad", 5},
          {"platform_pc", 6},
          {"platform_mac", 7}},
         roomserver::PlatformType_IsValid,
         roomserver::PlatformType_descriptor},
        {"LoginType",
         {{"normal_login", 0}, {"guest_login", 1}},
         roomserver::LoginType_IsValid,
         roomserver::LoginType_descriptor},
        {"NobleLel",
         {{"null_lvl", 0},
          {"Lord_lvl", 1},
          {"baron_lvl", 2},
          {"viscount_lvl", 3},
          {"count_lvl", 4},
          {"marquis_lvl", 5},
          {"duke_lvl", 6},
          {"kingliness_lvl", 7}},
         roomserver::NobleLel_IsValid,
         roomserver::NobleLel_descriptor},
        {"CarType",
         {{"car_type0", 0}},
         roomserver::CarType_IsValid,
         roomserver::CarType_descriptor},
        {"mic_control_type",
         {{"video_mode", 0},
          {"audio_mode", 1},
          {"choose_mic_mode", 2},
          {"queue_mic_mode", 3},
          {"control_mic_mode", 4},
          {"forbid_mic_mode", 5}},
         roomserver::mic_control_type_IsValid,
         roomserver::mic_control_type_descriptor},
        {"pay_currency_type",
         {{"currency_Invalid", 0},
          {"currency_L_coin", 1},
          {"currency_L_bean", 2},
          {"currency_L_bond", 3}},
         roomserver::pay_currency_type_IsValid,
         roomserver::pay_currency_type_descriptor},
        {"manage_level",
         {{"manage_level_null", 0},
          {"manage_level_vip", 1},
          {"manage_level_r", 2},
          {"manage_level_ca", 3},
          {"manage_level_ma", 4},
          {"manage_level_vp", 5},
          {"manage_level_ow", 6},
          {"government_inspector", 7},
          {"government_supervisor", 8}},
         roomserver::manage_level_IsValid,
         roomserver::manage_level_descriptor},
        {"close_type",
         {{"close_default", 0},
          {"close_self_repeat", 1},
          {"close_other_self_repeat", 2},
          {"close_self_kick", 3},
          {"close_other_kick", 4},
          {"close_system_self_kick", 5},
          {"close_system_other_kick", 6}},
         roomserver::close_type_IsValid,
         roomserver::close_type_descriptor},
        {"VipType",
         {{"vip_month", 1}, {"vip_quarter", 2}, {"vip_half_year", 3}, {"vip_year", 4}},
         roomserver::VipType_IsValid,
         roomserver::VipType_descriptor},
    };
    return rows;
}

// Walks the file and the table side by side. A wrong value count is fatal and ends the whole test,
// so enumerations after the faulty one are not compared in that run.
TEST(RoomServerSchema, EnumerationsAreDeclaredInOrderWithTheirValues)
{
    const FileDescriptor* file = generatedFile(kRoomFile);
    ASSERT_NE(file, nullptr);
    // Guards the table access below: the loop is bounded by the file's count, and equal sizes keep
    // i inside the table.
    ASSERT_EQ(file->enum_type_count(), static_cast<int>(enumerations().size()));
    for (int i = 0; i < file->enum_type_count(); ++i) {
        const EnumRow& row = enumerations()[static_cast<size_t>(i)];
        // Adds the enumeration's name to each failure message until the end of this pass; without
        // it a failing number would not tell which row it came from.
        SCOPED_TRACE(row.name);
        const EnumDescriptor* descriptor = file->enum_type(i);
        EXPECT_EQ(descriptor->name(), row.name);
        EXPECT_EQ(row.descriptor(), descriptor);
        // An enumeration with two names for one number needs the allow_alias option, which would
        // show here as a non-zero size. An empty set of options therefore also means that the
        // numbers within an enumeration are distinct.
        EXPECT_EQ(descriptor->options().ByteSizeLong(), 0u) << "enum options";
        // Must be fatal, because v is used below to index row.values, which has no bounds check of
        // its own.
        ASSERT_EQ(descriptor->value_count(), static_cast<int>(row.values.size()));
        for (int v = 0; v < descriptor->value_count(); ++v) {
            EXPECT_EQ(descriptor->value(v)->name(), row.values[static_cast<size_t>(v)].first);
            EXPECT_EQ(descriptor->value(v)->number(), row.values[static_cast<size_t>(v)].second);
        }
    }
}

// Matters when parsing: proto2 puts a number that fails this kind of check among the unknown
// fields instead of storing it in the enum field.
TEST(RoomServerSchema, ValidityTestAcceptsExactlyTheDeclaredNumbers)
{
    for (const EnumRow& row : enumerations()) {
        SCOPED_TRACE(row.name);
        // Rebuilt for each row, so numbers of one enumeration cannot make those of another pass.
        std::set<int> declared;
        for (const auto& value : row.values)
            declared.insert(value.second);
        // The largest number declared in the table is 9, of state_link_mic_slave, so 10 and 11 lie
        // past the end for each row, as -1 lies before the start. For PlatformType the test
        // expects 0 refused, 1 to 7 accepted and 8 refused. Of the two large probes, 65536 would
        // turn into 0 if cut to 16 bits.
        for (int number : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255, 65536})
            EXPECT_EQ(row.isValid(number), declared.count(number) == 1) << number;
    }
}

TEST(RoomServerSchema, GeneratedEnumerationHelpersFollowTheDeclaredValues)
{
    // Smallest, largest and array-size constants.
    EXPECT_EQ(roomserver::PlatformType_MIN, roomserver::platform_web);
    // MIN and MAX go by number, not by position in the declaration; in this enumeration the two
    // agree.
    EXPECT_EQ(roomserver::PlatformType_MAX, roomserver::platform_mac);
    // The array size is the largest number plus one, not the count of values: PlatformType has
    // seven values ending at 7, which gives 8, so an array indexed directly by value has an unused
    // slot 0.
    EXPECT_EQ(roomserver::PlatformType_ARRAYSIZE, 8);
    EXPECT_EQ(roomserver::VipType_MIN, roomserver::vip_month);
    EXPECT_EQ(roomserver::VipType_MAX, roomserver::vip_year);
    EXPECT_EQ(roomserver::CarType_MIN, roomserver::car_type0);
    // A single value numbered 0 gives 0 + 1 = 1.
    EXPECT_EQ(roomserver::CarType_ARRAYSIZE, 1);
    EXPECT_EQ(roomserver::manage_level_MAX, roomserver::government_supervisor);
    // The largest number is 9, so the size is 10; here it equals the count of values because the
    // numbering starts at 0 without gaps.
    EXPECT_EQ(roomserver::IconState_ARRAYSIZE, 10);

    // Names and parsing by name, misspellings included.
    EXPECT_EQ(roomserver::NobleLel_Name(roomserver::Lord_lvl), "Lord_lvl");
    EXPECT_EQ(roomserver::pay_currency_type_Name(roomserver::currency_Invalid), "currency_Invalid");
    // Starts at a value other than the expected one, so the comparison after parsing shows that
    // the call really wrote to it.
    roomserver::manage_level level = roomserver::manage_level_null;
    EXPECT_TRUE(roomserver::manage_level_Parse("government_supervisor", &level));
    EXPECT_EQ(level, roomserver::government_supervisor);
    roomserver::close_type close = roomserver::close_default;
    // An undeclared name makes the parse return false and leaves the output variable as it was, so
    // callers have to look at the result and not at the variable.
    EXPECT_FALSE(roomserver::close_type_Parse("close_unknown", &close));
    EXPECT_EQ(close, roomserver::close_default);
}

// One expected enum-typed field. The table built from it serves twice: as the exact set of such
// fields, and as the list of fields whose default is tried on live messages.
struct EnumFieldRow
{
    const char* message;
    const char* field;
    // The number used on the wire; changing it breaks the reading of data already written, even if
    // the name stays.
    int number;
    // Tells optional, required and repeated apart. The label is part of the compared key, so a
    // field turned from optional into required is reported as a difference.
    FieldDescriptor::Label label;
    const char* enumeration;
};

// Every enum-typed field of the file, grouped by its enumeration. Fields of
// the same name declared as plain integers elsewhere (_anchor_type of
// mic_anchor_info and queue_mic_user, _channel_manage_level of
// channel_meetting and channel_manage_user_info) are not among them.
const std::vector<EnumFieldRow>& enumFields()
{
    // The grouping is for reading only, as the rows are compared as a set. Names are spelled as in
    // the schema, _gerder included, and do not always hint at the type: _cmd of channel_meetting
    // and enter_info is a PlatformType.
    static const std::vector<EnumFieldRow> rows = {
        {"anchor_info", "_anchor_type", 4, kOpt, "AnchorType"},
        {"user_info", "_anchor_type", 11, kOpt, "AnchorType"},
        {"level_control_anchor_request", "_anchor_type", 2, kOpt, "AnchorType"},
        {"level_control_anchor_responce", "_anchor_type", 2, kOpt, "AnchorType"},
        {"ancher_signed", "_anchor_type", 11, kOpt, "AnchorType"},

        {"user_info", "_gender", 5, kOpt, "GenderType"},
        {"channel_meetting", "_gender", 8, kOpt, "GenderType"},
        {"channel_manage_user_info", "_gender", 4, kOpt, "GenderType"},
        {"queue_mic_user", "_gender", 2, kOpt, "GenderType"},
        {"user_update_base_info", "_gerder", 3, kOpt, "GenderType"},
        {"set_user_base_info", "_gerder", 3, kOpt, "GenderType"},

        {"user_info", "_platform_type", 6, kOpt, "PlatformType"},
        {"channel_meetting", "_cmd", 9, kOpt, "PlatformType"},
        {"enter_info", "_cmd", 3, kOpt, "PlatformType"},

        {"user_info", "_login_type", 19, kOpt, "LoginType"},

        {"user_info", "_noble_level", 9, kOpt, "NobleLel"},
        {"queue_mic_user", "_noble_level", 8, kOpt, "NobleLel"},
        {"purchase_action_broadcast", "_usr_noble_level", 4, kOpt, "NobleLel"},
        {"level_control_noble_request", "_noble_level", 2, kOpt, "NobleLel"},
        {"level_control_noble_responce", "_noble_level", 2, kOpt, "NobleLel"},
        {"expend_top_user", "_noble_level", 5, kOpt, "NobleLel"},
        {"vip_top_user", "_noble_level", 4, kOpt, "NobleLel"},
        {"parking", "_noble_level", 2, kOpt, "NobleLel"},
        {"set_noble", "_noble_level", 5, kReq, "NobleLel"},
        {"renew_noble", "_noble_level", 5, kReq, "NobleLel"},

        {"control_mic", "_type", 3, kOpt, "mic_control_type"},
        {"control_mic_resp", "_type", 4, kOpt, "mic_control_type"},
        {"notify_control_mic", "_type", 5, kOpt, "mic_control_type"},

        {"user_info", "_channel_manage_level", 10, kOpt, "manage_level"},
        {"channel_broadcast", "_channel_manage_level", 3, kRep, "manage_level"},
        {"queue_mic_user", "_channel_manage_level", 3, kOpt, "manage_level"},
        {"level_control_vest_request", "_manage_level", 2, kOpt, "manage_level"},
        {"level_control_vest_responce", "_manage_level", 2, kOpt, "manage_level"},
        {"union_channel", "_channel_manage_level", 3, kOpt, "manage_level"},

        {"user_close", "_close_type_", 8, kOpt, "close_type"},
        {"user_close_resp", "_close_type_", 4, kOpt, "close_type"},

        {"user_sign_vip", "_vip_type", 5, kOpt, "VipType"},
    };
    return rows;
}

using EnumFieldKey = std::tuple<std::string, std::string, int, int, std::string>;

// Collects the enum-typed fields from the descriptors and compares them with the table in both
// directions: a field missing from the table fails as much as a row without a field.
TEST(RoomServerSchema, EnumTypedFieldsAreExactlyThese)
{
    const FileDescriptor* file = generatedFile(kRoomFile);
    ASSERT_NE(file, nullptr);
    std::set<EnumFieldKey> found;
    for (int m = 0; m < file->message_type_count(); ++m) {
        const Descriptor* message = file->message_type(m);
        for (int f = 0; f < message->field_count(); ++f) {
            const FieldDescriptor* field = message->field(f);
            // The descriptor returns null for a field of any other type, which makes this the
            // filter that leaves out integer fields, whatever their names.
            if (field->enum_type() != nullptr)
                found.emplace(message->name(), field->name(), field->number(), field->label(),
                              field->enum_type()->name());
        }
    }
    // Built with the same key type as the found set. Both sets sort themselves, so neither the
    // order of the table nor the order of declaration affects the result.
    std::set<EnumFieldKey> expected;
    for (const EnumFieldRow& row : enumFields())
        expected.emplace(row.message, row.field, row.number, row.label, row.enumeration);
    // Number and label take part in the comparison along with the names, so a field that was
    // merely renumbered appears once in each set with different keys.
    EXPECT_EQ(found, expected);

    // Three enumerations are vocabulary only: no field is declared with them.
    for (const EnumFieldKey& key : found)
        EXPECT_TRUE(std::get<4>(key) != "IconState" && std::get<4>(key) != "CarType" &&
                    std::get<4>(key) != "pay_currency_type")
            << std::get<0>(key) << "." << std::get<1>(key);
}

// Takes each singular field of the table through absent, set and cleared by reflection, so a new
// row is covered without further code. The test needs proto2 presence: the value alone cannot tell
// an absent field from one set to the first value.
TEST(RoomServerSchema, AbsentEnumFieldReadsItsFirstValueAlsoAfterClear)
{
    for (const EnumFieldRow& row : enumFields()) {
        SCOPED_TRACE(std::string(row.message) + "." + row.field);
        // A new message per row, so a field set for an earlier row cannot be present here.
        std::unique_ptr<Message> message = newMessage(qualified("roomserver", row.message));
        ASSERT_NE(message, nullptr);
        const FieldDescriptor* field = message->GetDescriptor()->FindFieldByName(row.field);
        ASSERT_NE(field, nullptr);
        // HasField and GetEnumValue are for singular fields and abort on a repeated one. This
        // skips _channel_manage_level of channel_broadcast, the one row marked kRep.
        if (field->is_repeated())
            continue;
        const EnumDescriptor* type = field->enum_type();
        // Taken by position, because proto2 uses the first declared value as the default of an
        // enum field that names none.
        const int first = type->value(0)->number();
        // States the expected number independently of the descriptor: 1 for the two enumerations
        // that start at 1, and 0 for the others.
        EXPECT_EQ(first, (type->name() == "PlatformType" || type->name() == "VipType") ? 1 : 0);

        const google::protobuf::Reflection* reflection = message->GetReflection();
        EXPECT_FALSE(reflection->HasField(*message, field));
        EXPECT_EQ(reflection->GetEnumValue(*message, field), first);

        // Chosen to differ from the first value, so that the set and cleared states can be told
        // apart. Each enumeration used by a field has at least two values; for _platform_type the
        // pair is 1 and 7.
        const int last = type->value(type->value_count() - 1)->number();
        // Takes the number, not the position. It comes from the descriptor and is therefore a
        // declared one, which is stored in the field itself.
        reflection->SetEnumValue(message.get(), field, last);
        EXPECT_TRUE(reflection->HasField(*message, field));
        EXPECT_EQ(reflection->GetEnumValue(*message, field), last);
        // Clearing has to drop the presence mark as well as the value, which the two checks after
        // it look at separately.
        message->Clear();
        EXPECT_FALSE(reflection->HasField(*message, field));
        EXPECT_EQ(reflection->GetEnumValue(*message, field), first);
    }
}

// The same rule seen through the typed accessors that application code calls. Each line reads from
// a temporary, which lives to the end of the expression; the getter returns the enum by value, so
// nothing dangles.
TEST(RoomServerSchema, GeneratedGettersOfAbsentEnumFieldsReadTheFirstValue)
{
    EXPECT_EQ(roomserver::enter_info()._cmd(), roomserver::platform_web);
    EXPECT_EQ(roomserver::channel_meetting()._cmd(), roomserver::platform_web);
    // An absent platform is indistinguishable from platform_web through the getter alone. Code
    // that must know the difference has to ask has__platform_type() first.
    EXPECT_EQ(roomserver::user_info()._platform_type(), roomserver::platform_web);
    EXPECT_EQ(roomserver::user_sign_vip()._vip_type(), roomserver::vip_month);
    // The first value of GenderType is woman_type, so a user without a gender reads as that value
    // too, and only the presence test separates the two.
    EXPECT_EQ(roomserver::user_info()._gender(), roomserver::woman_type);
    EXPECT_EQ(roomserver::user_close()._close_type_(), roomserver::close_default);
    EXPECT_EQ(roomserver::control_mic()._type(), roomserver::video_mode);
    EXPECT_EQ(roomserver::queue_mic_user()._noble_level(), roomserver::null_lvl);
    EXPECT_EQ(roomserver::union_channel()._channel_manage_level(), roomserver::manage_level_null);
    EXPECT_EQ(roomserver::ancher_signed()._anchor_type(), roomserver::anchor_null);
}

} // namespace
