// Room-server byte strings and what parsing them gives: required fields, also
// inside nested entries; unknown field numbers and out-of-range enumeration
// numbers kept as unknown fields and written back after the known ones;
// packed and unpacked repeated fields; merged nested messages; last value of
// a repeated scalar wins; malformed input.

#include "SchemaCheck.h"
#include "roomserver-v1.74.pb.h"

namespace {

using namespace schema_check;

// Gives the table behind the Cases runs of RoomServerParse. A row holds a description, the message
// name, the input bytes in hex, whether the parse succeeds, the fields expected afterwards as
// text, and, where the written form differs from the input, the bytes expected on writing back. A
// false row can still have text, because fields read before a required one is found missing stay
// in the message: "08 01 10 02" for change_supporting_team fails but leaves _ancher_uid 1 and
// _user_id 2. An empty text means no field was read, while nullptr marks bytes that cannot be
// decoded at all.
const std::vector<ParseCase>& parseCases()
{
    // A tag is the field number times 8 plus the wire type, written as a varint. For example, 82
    // 01 is 2 + 1 * 128 = 130 = 16 * 8 + 2, a length-delimited field 16, and c0 01 is 192 = 24 *
    // 8, a varint field 24. Likewise 4a and 48 are both field 9, packed and unpacked, which is why
    // packed input comes back with 48 before each value. The value 80 80 80 80 10 is 16 shifted
    // left by 28, or 4294967296: the 64-bit _opt of channel_report holds it, the narrower one of
    // forbid_user is left with 0.
    static const std::vector<ParseCase> cases = {
        // Required fields, at the top and in nested entries.
        {"an empty body lacks the required user", "anchor_intimate", "", false, ""},
        {"a supporter list without supporters", "supporting_team_list", "08 01", true,
         "_ancher_uid: 1"},
        {"a supporter list whose second supporter lacks its user fails as a whole",
         "supporting_team_list", "08 01 12 02 08 05 12 02 18 06", false,
         "_ancher_uid: 1 _supporting_team_list { _user_id: 5 } _supporting_team_list { _lumoid: 6 "
         "}"},
        {"a supporter change without level and value", "change_supporting_team", "08 01 10 02",
         false, "_ancher_uid: 1 _user_id: 2"},
        {"a supporter removal carries level and value as 0", "change_supporting_team",
         "08 01 10 02 28 00 30 00", true,
         "_ancher_uid: 1 _user_id: 2 _intimate_level: 0 _intimate_value: 0"},
        {"anchor information with only its user", "anchor_info", "08 01", true, "_user_id: 1"},
        {"two-byte tags of anchor fields 16 and 24", "anchor_info", "08 01 82 01 01 63 c0 01 05",
         true, "_user_id: 1 _constellation: \"c\" _next_level_begin_value: 5"},
        {"two-byte tags of user fields 16 and 19", "user_info", "08 01 80 01 02 98 01 01", true,
         "_uid: 1 _government_level: 2 _login_type: guest_login"},
        {"an online page without users", "online_user_info", "08 01", true, "_channel_id: 1"},
        {"an online page whose third user lacks its id fails as a whole", "online_user_info",
         "08 01 12 02 08 01 12 02 08 02 12 02 38 01", false,
         "_channel_id: 1 _online_user_info { _uid: 1 } _online_user_info { _uid: 2 } "
         "_online_user_info { _vip_level: 1 }"},
        {"a user count without the count", "online_user_count", "08 01", true, "_channel_id: 1"},
        {"a user count without the channel, which no reader uses", "online_user_count", "10 05",
         false, "_user_count: 5"},
        {"a channel notice with fields 1, 2 and 5", "channel_base_info", "08 01 10 02 2a 01 6e",
         true, "_uid: 1 _channel_id: 2 _channel_noitce: \"n\""},
        {"a channel notice with an undefined field 3", "channel_base_info",
         "08 01 10 02 18 09 2a 01 6e", true, "_uid: 1 _channel_id: 2 _channel_noitce: \"n\" 3: 9",
         "08 01 10 02 2a 01 6e 18 09"},
        {"a channel notice without its user", "channel_base_info", "10 02 2a 01 6e", false,
         "_channel_id: 2 _channel_noitce: \"n\""},
        {"a manager list whose entry lacks its user", "channel_manage_list", "08 01 12 02 10 05",
         false, "_channel_id: 1 _manage_list { _vip_lvl: 5 }"},
        {"an anchor start without the anchor", "mic_anchor_info", "12 01 61", false,
         "_anchor_calias: \"a\""},
        {"a queue entry without noble level", "queue_mic_user", "08 01", true, "_uid: 1"},
        {"a queue list whose entry lacks its user", "queue_mic_user_list", "08 01 12 02 22 00",
         false, "_channel_id: 1 _queue_mic { _calias: \"\" }"},
        {"a gift configuration without its document", "global_gift_conf", "", false, ""},
        {"a gift configuration with an empty document", "global_gift_conf", "0a 00", true,
         "_gift_json: \"\""},
        {"a document that is not UTF-8 is taken unchanged", "global_gift_conf", "0a 02 ff fe", true,
         "_gift_json: \"\\377\\376\""},
        {"gift tables whose order entry lacks its gift id", "global_gift_conf_response",
         "08 01 1a 02 10 05", false, "_uid: 1 _gift_orderes { _orderes: 5 }"},
        {"a catalogue gift whose preset ids arrive packed", "global_gift_info_response",
         "08 01 1a 06 08 07 4a 02 01 02", true, "_uid: 1 _gift_info { _id: 7 _group: 1 _group: 2 }",
         "08 01 1a 06 08 07 48 01 48 02"},
        {"a catalogue answer without its user", "global_gift_info_response", "1a 02 08 07", false,
         "_gift_info { _id: 7 }"},
        {"a microphone state with only its channel", "mic_state_info", "08 05", true,
         "_channel_id: 5"},
        {"speakers arriving packed", "mic_state_info", "08 05 62 02 05 06", true,
         "_channel_id: 5 _current_speech_id: 5 _current_speech_id: 6", "08 05 60 05 60 06"},
        {"a free-voice request without its channel", "request_free_audio", "08 01 18 00", false,
         "_user_id: 1 _action: 0"},
        {"a free-voice answer without its result", "free_audio_response", "10 01", false,
         "_channel_id: 1"},
        {"balances whose entry lacks the amount", "usr_account_query_resp", "08 01 12 02 10 03",
         false, "_uid: 1 _info { _currency: 3 }"},
        {"a purchase broadcast without its sender", "purchase_action_broadcast", "12 01 61", false,
         "_calias: \"a\""},
        {"a kick notice without its operator", "kick_user_notify", "08 01", false, "_uid: 1"},
        {"a rights-table list whose element lacks its text", "level_control_list", "0a 00", false,
         "_manage_function_list { }"},
        {"a rights-table list of two elements", "level_control_list",
         "0a 03 0a 01 61 0a 03 0a 01 62", true,
         "_manage_function_list { _json: \"a\" } _manage_function_list { _json: \"b\" }"},
        {"right codes arriving packed", "level_control_vest_responce", "08 01 2a 02 0a 0b", true,
         "_uid: 1 _functionlist: 10 _functionlist: 11", "08 01 28 0a 28 0b"},
        {"a ranking whose entry lacks its user", "expend_top_user_list", "08 01 12 02 10 05", false,
         "_channel_id: 1 _calias { _channel_id: 5 }"},
        {"a ban without the banned user", "hacker_user", "08 01", false, "_uid: 1"},
        {"message black list arriving packed", "user_hacker_user_list", "08 01 12 02 05 06", true,
         "_uid: 1 _hacker_msg_u: 5 _hacker_msg_u: 6", "08 01 10 05 10 06"},
        {"a subscriber count without the count", "live_notify_me_count", "08 01 10 02", false,
         "_ancher_uid: 1 _channel_id: 2"},
        {"visit records whose entry lacks its channel", "user_visit_record_list",
         "08 01 12 02 08 01", false, "_uid: 1 _visit_record { _uid: 1 }"},
        {"collected channels arriving packed", "user_collection_channel", "08 01 12 02 05 06", true,
         "_uid: 1 _channel_id: 5 _channel_id: 6", "08 01 10 05 10 06"},
        {"a heart notice whose heart lacks its giver", "click_heart_notify", "0a 02 10 05", false,
         "_heart_task { _channel_id: 5 }"},
        {"a heart notice without the heart", "click_heart_notify", "10 02", false,
         "_anchor_grow_level: 2"},
        {"a heart answer without the task", "click_heart_response", "08 01", true, "_user_id: 1"},
        {"a heart answer whose task lacks its user", "click_heart_response", "08 01 4a 02 18 05",
         false, "_user_id: 1 _task { _amusement_level: 5 }"},
        {"a flower notice without the anchor's total", "send_flower_notify", "0a 02 08 01", true,
         "_flower_task { _uid: 1 }"},
        {"a flower answer whose task lacks its user", "send_flower_response", "08 01 22 02 18 05",
         false, "_user_id: 1 _task { _amusement_level: 5 }"},
        {"an amusement task without its user", "amusement_task", "18 05", false,
         "_amusement_level: 5"},
        {"a microphone answer without its user", "control_mic_resp", "08 00", false,
         "_process_flag: 0"},
        {"a menu answer without its target", "mic_control_menu_resp", "08 00 20 01", false,
         "_process_flag: 0 _operator_id: 1"},
        {"a union list whose entry lacks its channel", "union_channel_list", "08 01 12 02 10 05",
         false, "_uid: 1 _union_channel_list { _channel_integral: 5 }"},
        {"an entry answer without its channel", "enter_info_resp", "08 01", false, "_uid: 1"},
        {"a freeze read in the order 1, 2, 4, 5, 3", "frozen_channel",
         "08 05 10 07 20 01 28 02 1a 02 61 62", true,
         "_channelid: 5 _operator_uid: 7 _reason: \"ab\" _start_time: 1 _duration: 2",
         "08 05 10 07 1a 02 61 62 20 01 28 02"},
        {"a freeze without its operator", "frozen_channel", "08 05", false, "_channelid: 5"},
        {"a queue notice whose third entry lacks its user", "notify_control_mic",
         "08 01 3a 02 08 01 3a 02 08 02 3a 02 22 00", false,
         "_uid: 1 _mic_users { _uid: 1 } _mic_users { _uid: 2 } _mic_users { _calias: \"\" }"},
        {"queue entries before, between and after the scalars keep their order",
         "notify_control_mic", "3a 02 08 01 08 09 3a 02 08 02 30 01 3a 02 08 03", true,
         "_uid: 9 _action: 1 _mic_users { _uid: 1 } _mic_users { _uid: 2 } _mic_users { _uid: 3 }",
         "08 09 30 01 3a 02 08 01 3a 02 08 02 3a 02 08 03"},
        {"an empty queue in a menu notice", "notify_mic_control_menu", "08 01 40 05", true,
         "_operator_id: 1 _action_: 5"},
        {"a broadcast notice with only its user", "broadcast_msg", "08 01", true, "_uid: 1"},
        {"an empty broadcast notice", "broadcast_msg", "", false, ""},
        {"a broadcast notice with an undefined field 12", "broadcast_msg", "08 01 60 05", true,
         "_uid: 1 12: 5"},
        {"a report without its user", "channel_report", "08 01 10 02", false,
         "_ow: 1 _channel_id: 2"},
        {"a report option above 32 bits", "channel_report", "08 01 10 02 18 03 50 80 80 80 80 10",
         true, "_ow: 1 _channel_id: 2 _uid: 3 _opt: 4294967296"},
        {"a user-ban option above 32 bits keeps only its low 32 bits", "forbid_user",
         "08 01 20 80 80 80 80 10", true, "_operator_uid: 1 _opt: 0", "08 01 20 00"},
        {"a signed-star record without its add time", "signed_star_anchor", "08 01 10 02", false,
         "_uid: 1 _channel_id: 2"},
        {"a signing record with only its user", "ancher_signed", "08 01", true, "_uid: 1"},
        {"a VIP board whose entry lacks its user", "vip_top_user_list", "08 01 12 02 10 05", false,
         "_channel_id: 1 _vip_user { _channel_id: 5 }"},
        {"an empty VIP board", "vip_top_user_list", "08 01", true, "_channel_id: 1"},
        {"a car configuration without its text", "global_car_config", "", false, ""},
        {"a car configuration with an empty text", "global_car_config", "0a 00", true,
         "_json: \"\""},
        {"a shout without its text", "shout_trumpet", "08 01 10 02", false,
         "_uid: 1 _channel_id: 2"},
        {"a live-start answer without its anchor", "notify_live_start_response", "08 00", false,
         "_result: 0"},
        {"an empty live-start notice", "live_started_notify", "", false, ""},
        {"a live-start notice with an undefined field 7", "live_started_notify", "08 01 38 05",
         true, "_anchor_id: 1 7: 5"},
        {"ban lists arriving packed and unpacked mixed", "channel_limit_user_list",
         "08 01 12 02 05 06 18 07", true,
         "_channelid: 1 _limit_msg_u: 5 _limit_msg_u: 6 _limit_voice_u: 7",
         "08 01 10 05 10 06 18 07"},
        {"a typing limit without its type", "channel_typewriting_info", "08 01", true,
         "_channelid: 1"},
        {"a public-number change without its user", "user_apply_lumoid", "10 05", false,
         "_lumoid: 5"},
        {"an update configuration with an empty text", "global_update_conf", "0a 00", true,
         "_update_json: \"\""},
        {"member limits with only the channel", "member_limit", "08 05", true, "_channelid: 5"},
        {"a microphone time above 32 bits", "channel_config_info", "08 01 70 80 80 80 80 10", true,
         "_channelid: 1 _channel_mic_time: 4294967296"},
        {"a channel whose configuration lacks its channel id", "channel_info", "08 01 12 02 3a 00",
         false, "_channelid: 1 _config { _channel_name: \"\" }"},
        {"a channel without its configuration", "channel_info", "08 01", true, "_channelid: 1"},
        {"a configuration change without the configuration", "update_channel_info", "08 01", false,
         "_uid: 1"},
        {"a configuration change with an empty configuration", "update_channel_info", "08 01 12 00",
         false, "_uid: 1 _channel_config { }"},
        {"a set-up change with only its user", "update_channel_setup", "08 01", true, "_uid: 1"},
        // A configuration that occurs twice is merged into one. The merged
        // configuration must still carry its own channel id to be complete.
        {"a configuration occurring twice, neither with its channel id", "channel_info",
         "08 01 12 03 3a 01 61 12 02 60 03", false,
         "_channelid: 1 _config { _channel_name: \"a\" _channel_level: 3 }",
         "08 01 12 05 3a 01 61 60 03"},
        {"a configuration occurring twice, the first with its channel id", "channel_info",
         "08 01 12 05 08 01 3a 01 61 12 02 60 03", true,
         "_channelid: 1 _config { _channelid: 1 _channel_name: \"a\" _channel_level: 3 }",
         "08 01 12 07 08 01 3a 01 61 60 03"},
        {"an anchor microphone ban without its duration", "forbid_anchor_mic", "08 01 12 01 61",
         false, "_uid: 1 _calias: \"a\""},
        {"an anchor microphone ban with user and duration only", "forbid_anchor_mic", "08 01 20 3c",
         true, "_uid: 1 _duration: 60"},
        {"a channel microphone ban", "forbid_channel_mic", "08 05 10 3c", true,
         "_channelid: 5 _duration: 60"},
        {"a channel microphone ban with its fields swapped", "forbid_channel_mic", "10 3c 08 05",
         true, "_channelid: 5 _duration: 60", "08 05 10 3c"},
        {"a field that occurs twice keeps its last value", "forbid_channel_mic",
         "08 05 08 06 10 01", true, "_channelid: 6 _duration: 1", "08 06 10 01"},
        {"a user list arriving packed under tag 0x32", "cmd_req", "08 01 32 02 05 06", true,
         "_uid: 1 _uid_list: 5 _uid_list: 6", "08 01 30 05 30 06"},
        {"an empty generic answer", "cmd_resp", "", false, ""},
        {"a generic answer with an undefined field", "cmd_resp", "08 01 38 05", true,
         "_uid: 1 7: 5"},
        {"a chat line's emoticons arriving packed", "channel_meetting", "08 01 10 02 22 02 05 06",
         true, "_channel_id: 1 _user_id: 2 _vip_expression_id: 5 _vip_expression_id: 6",
         "08 01 10 02 20 05 20 06"},

        // Malformed input.
        {"a body that ends inside a varint", "enter_info", "08", false, nullptr},
        {"a text longer than the body", "global_gift_conf", "0a 05 61", false, nullptr},
        {"a tag with field number 0", "cmd_resp", "00 01", false, nullptr},
        {"a tag with wire type 7", "cmd_resp", "08 01 0f", false, nullptr},
    };
    return cases;
}

// Enumeration numbers outside their enumeration: the field stays unset (and
// reads its first value), the number is kept as an unknown varint under the
// field's number and written again after the known fields.
const std::vector<ParseCase>& enumCases()
{
    // In the first rows the tag 18 is field 3 as a varint, so 18 06 sets _cmd to platform_pc,
    // while 18 00 and 18 08 show up as "3: 0" and "3: 8". With 18 09 18 07 the 7 sets the field
    // and the 9 stays beside it as unknown, so writing gives 18 07 18 09. These rows still parse,
    // since an unset optional field does not make a message incomplete. In set_noble the level is
    // required: 28 07 fills it, but 28 08 goes to the unknown fields and the parse returns false.
    static const std::vector<ParseCase> cases = {
        {"platform 0", "enter_info", "08 01 10 02 18 00", true, "_uid: 1 _channel_id: 2 3: 0"},
        {"platform 8", "enter_info", "08 01 10 02 18 08", true, "_uid: 1 _channel_id: 2 3: 8"},
        {"platform 6", "enter_info", "08 01 10 02 18 06", true,
         "_uid: 1 _channel_id: 2 _cmd: platform_pc"},
        {"an unknown platform before a known one is overwritten", "enter_info",
         "08 01 10 02 18 09 18 07", true, "_uid: 1 _channel_id: 2 _cmd: platform_mac 3: 9",
         "08 01 10 02 18 07 18 09"},
        {"VIP term 0", "user_sign_vip", "08 01 28 00", true, "_uid: 1 5: 0"},
        {"anchor type 7", "anchor_info", "08 01 20 07", true, "_user_id: 1 4: 7"},
        {"gender 5", "user_info", "08 01 28 05", true, "_uid: 1 5: 5"},
        {"close type 9", "user_close_resp", "08 ac 02 20 09", true, "_operator_uid: 300 4: 9"},
        {"noble level 9 in a purchase broadcast", "purchase_action_broadcast", "08 01 20 09", true,
         "_uid: 1 4: 9"},
        {"noble level 9 in a VIP board entry", "vip_top_user", "08 01 20 09", true, "_uid: 1 4: 9"},
        {"noble level 9 in a ranking entry", "expend_top_user", "08 01 28 09", true,
         "_uid: 1 5: 9"},
        {"microphone setting 9 in a notice", "notify_control_mic", "08 01 28 09", true,
         "_uid: 1 5: 9"},
        {"microphone setting 6 in an answer", "control_mic_resp", "08 00 10 01 20 06", true,
         "_process_flag: 0 _uid: 1 4: 6"},
        {"manage level 9 in a union channel", "union_channel", "08 01 18 09", true,
         "_channel_id: 1 3: 9"},
        {"gender 2 in a base-information notice", "set_user_base_info", "08 01 18 02", true,
         "_uid: 1 3: 2"},
        {"anchor type 7 in a signing record", "ancher_signed", "08 01 58 07", true,
         "_uid: 1 11: 7"},
        {"manage levels 7 and 8 are the government levels", "union_channel", "08 01 18 08", true,
         "_channel_id: 1 _channel_manage_level: government_supervisor"},

        // A required enum field with a number outside its enumeration stays
        // unset, so the message is incomplete however complete the rest is.
        {"noble level 8 in a new-noble notice", "set_noble", "08 01 20 02 28 08", false,
         "_uid: 1 _channel_id: 2 5: 8"},
        {"noble level 7 in a new-noble notice", "set_noble", "08 01 20 02 28 07", true,
         "_uid: 1 _channel_id: 2 _noble_level: kingliness_lvl"},
        {"noble level 8 in a renewal notice", "renew_noble", "08 01 20 02 28 08", false,
         "_uid: 1 _channel_id: 2 5: 8"},
        {"noble level 0 in a renewal notice", "renew_noble", "08 01 20 02 28 00", true,
         "_uid: 1 _channel_id: 2 _noble_level: null_lvl"},

        // The repeated role list: an out-of-range role is left out of the list
        // in both forms. The unpacked form keeps it as an unknown field; this
        // runtime keeps it so in the packed form too, as an unpacked varint.
        {"roles 3, 9, 8 unpacked", "channel_broadcast", "08 01 18 03 18 09 18 08", true,
         "_channel_id: 1 _channel_manage_level: manage_level_ca _channel_manage_level: "
         "government_supervisor 3: 9",
         "08 01 18 03 18 08 18 09"},
        {"roles 3, 9, 8 packed", "channel_broadcast", "08 01 1a 03 03 09 08", true,
         "_channel_id: 1 _channel_manage_level: manage_level_ca _channel_manage_level: "
         "government_supervisor 3: 9",
         "08 01 18 03 18 08 18 09"},
        {"roles 3, 8 packed read as unpacked", "channel_broadcast", "08 01 1a 02 03 08", true,
         "_channel_id: 1 _channel_manage_level: manage_level_ca _channel_manage_level: "
         "government_supervisor",
         "08 01 18 03 18 08"},
        {"no roles", "channel_broadcast", "08 01", true, "_channel_id: 1"},
    };
    return cases;
}

// The parameter is a row index into parseCases(), not the row itself. A separate fixture from the
// one for enumCases() is needed because gtest runs each TEST_P of a suite over all values of its
// instantiations; sharing one would apply the indexes of one table to the other.
class RoomServerParse : public ::testing::TestWithParam<size_t>
{
};

// Runs once per row of parseCases(). Adding a row is enough to get another test, but inserting it
// in the middle shifts the index, and so the test name, of the rows after it.
TEST_P(RoomServerParse, ReadsWhatTheBytesHold)
{
    // The index is in range because the instantiation below takes its upper bound from this same
    // table. The rows name their messages without a package, so the package is passed alongside.
    expectParse(parseCases()[GetParam()], "roomserver");
}

// Range is half-open, so the indexes run from 0 to size() - 1. The type is spelled out because 0
// is an int and size() is a size_t, and Range could not deduce one type from both. The table is a
// static inside a function, built on first use, so it is ready when its size is asked for here,
// whatever the order in which globals are initialised.
INSTANTIATE_TEST_SUITE_P(Cases, RoomServerParse, ::testing::Range<size_t>(0, parseCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // gtest requires the names within a suite to be unique. The leading
                             // index guarantees this even if two descriptions end up as the same
                             // text. The names may hold only letters, digits and underscores,
                             // while the descriptions contain spaces, commas and hyphens, so they
                             // go through testName first. The first row gets a name starting with
                             // "0_".
                             return std::to_string(info.param) + "_" +
                                    testName(parseCases()[info.param].what);
                         });

// The parameter is an index into enumCases(). The type carries no state of its own; it exists to
// bind the tests below to that table and its size.
class RoomServerEnumParse : public ::testing::TestWithParam<size_t>
{
};

// Covers optional, required and repeated enumeration fields alike. A row succeeds or fails by the
// same rule as in the other table: the parse returns false only when a required field ends up
// unset, and a number outside the enumeration does not set it.
TEST_P(RoomServerEnumParse, StoresOnlyNumbersOfTheEnumeration)
{
    // Out-of-range numbers appear in the expected text under their bare field number, such as "4:
    // 9", whereas a stored value appears by field and enumerator name. A number added to an
    // enumeration therefore changes the expected text of a row that uses it.
    expectParse(enumCases()[GetParam()], "roomserver");
}

// The bound must come from enumCases(), the table the test body indexes. The prefix Cases can be
// used again because the full suite name also contains the fixture, giving
// Cases/RoomServerEnumParse here.
INSTANTIATE_TEST_SUITE_P(Cases, RoomServerEnumParse,
                         ::testing::Range<size_t>(0, enumCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // As in the other instantiation, the index keeps names unique. It has
                             // to be read against enumCases(), so the same number in the two
                             // suites means unrelated rows.
                             return std::to_string(info.param) + "_" +
                                    testName(enumCases()[info.param].what);
                         });

// Checks through the generated accessors what a reader of the message sees, which the text of the
// table rows does not show. This is a plain TEST, listed as RoomServerEnumParse without the Cases/
// prefix, so a filter on the prefixed name does not run it.
TEST(RoomServerEnumParse, OutOfRangeNumberLeavesTheFieldReadingItsDefault)
{
    roomserver::enter_info entry;
    // The last two bytes give field 3 the number 0. ASSERT is used for the parse so that the
    // getters below are not judged on a message that was not read.
    ASSERT_TRUE(entry.ParseFromString(fromHex("08 01 10 02 18 00")));
    // The parse succeeded, so its result alone does not tell a caller that the platform was
    // unusable. The has accessor does show that no value was stored.
    EXPECT_FALSE(entry.has__cmd());
    // The number 0 is not a platform, yet the getter returns a valid one. platform_web is the
    // default for an unset field and not a conversion of the received 0, so code that branches on
    // _cmd() alone treats both numbers tried here as web.
    EXPECT_EQ(entry._cmd(), roomserver::platform_web);
    // ParseFromString clears the message before reading, so the object can be reused: nothing of
    // the number 0 from the first parse remains. 8 lies just above platform_mac, which is 7, and
    // so tests the other end of the range.
    ASSERT_TRUE(entry.ParseFromString(fromHex("08 01 10 02 18 08")));
    EXPECT_FALSE(entry.has__cmd());
    EXPECT_EQ(entry._cmd(), roomserver::platform_web);

    roomserver::user_sign_vip vip;
    // First the term is absent altogether, then it is sent as 0. Both give vip_month, so the
    // getter cannot tell a missing term from an unusable one.
    ASSERT_TRUE(vip.ParseFromString(fromHex("08 01")));
    EXPECT_EQ(vip._vip_type(), roomserver::vip_month);
    ASSERT_TRUE(vip.ParseFromString(fromHex("08 01 28 00")));
    // The 0 in 28 00 is kept as unknown field 5 and does not count as presence, so the field looks
    // just as it did when it was never sent.
    EXPECT_FALSE(vip.has__vip_type());
    EXPECT_EQ(vip._vip_type(), roomserver::vip_month);

    roomserver::user_info user;
    // Only the user id is sent, so each getter below returns the default of an absent field. These
    // defaults are the first enumerators, which makes the order of the enumerators in the schema
    // part of the behaviour: putting another one first would change what readers see for messages
    // that omit the field.
    ASSERT_TRUE(user.ParseFromString(fromHex("08 01")));
    EXPECT_EQ(user._platform_type(), roomserver::platform_web);
    // An absent gender reads as a definite one, not as a neutral value. Code that needs to know
    // whether a gender was sent has to ask the has accessor.
    EXPECT_EQ(user._gender(), roomserver::woman_type);
    EXPECT_EQ(user._noble_level(), roomserver::null_lvl);
    EXPECT_EQ(user._channel_manage_level(), roomserver::manage_level_null);
    EXPECT_EQ(user._anchor_type(), roomserver::anchor_null);
    EXPECT_EQ(user._login_type(), roomserver::normal_login);

    roomserver::channel_broadcast roles;
    // 1a is field 3 in length-delimited form, 03 is the payload length, and the roles are 3, 9 and
    // 8. The 9 is taken out while the other two keep their order.
    ASSERT_TRUE(roles.ParseFromString(fromHex("08 01 1a 03 03 09 08")));
    // The size must be settled before the elements are read, since an index past the end is not
    // allowed; ASSERT ends the test first. Two of the three received roles remain, with no
    // placeholder for the dropped one.
    ASSERT_EQ(roles._channel_manage_level_size(), 2);
    EXPECT_EQ(roles._channel_manage_level(0), roomserver::manage_level_ca);
    // The role sent third is now at index 1. Positions in the list therefore do not match
    // positions in the received data once a number has been dropped, and must not be used to pair
    // roles with anything else by order.
    EXPECT_EQ(roles._channel_manage_level(1), roomserver::government_supervisor);
}

// The encoding carries field numbers and wire types but no message or field names, so bytes of one
// type can be read as another if the numbers agree. The test sends five fields from the update to
// the notice and back. Changing a number or type in just one of the two messages would break this.
TEST(RoomServerParse, BaseInformationUpdateAndNoticeShareTheirEncoding)
{
    roomserver::user_update_base_info update;
    // The three texts differ from each other, so two text fields with exchanged numbers would be
    // noticed in the notice below. Fields not set here are not covered by the comparison.
    update.set__uid(1);
    update.set__calias("a");
    update.set__gerder(roomserver::man_type);
    update.set__header_pic_id("p");
    update.set__cidiograph("s");

    roomserver::set_user_base_info notice;
    // Succeeds only if the update's bytes also supply whatever the notice requires. A required
    // field added to the notice alone would make this return false.
    ASSERT_TRUE(notice.ParseFromString(update.SerializeAsString()));
    EXPECT_EQ(notice._uid(), 1u);
    EXPECT_EQ(notice._calias(), "a");
    EXPECT_EQ(notice._gerder(), roomserver::man_type);
    EXPECT_EQ(notice._header_pic_id(), "p");
    EXPECT_EQ(notice._cidiograph(), "s");
    // A number the notice does not declare, or one sent with a wire type it does not expect, would
    // not fail the parse but be kept here. An empty set shows that each field sent was taken up by
    // a declared one.
    EXPECT_TRUE(notice.unknown_fields().empty());

    roomserver::user_update_base_info back;
    ASSERT_TRUE(back.ParseFromString(notice.SerializeAsString()));
    // Compares encoded bytes, as generated messages have no equality operator. Both sides are
    // written by the same message type with fields in number order, so equal bytes mean the five
    // values survived both directions.
    EXPECT_EQ(back.SerializeAsString(), update.SerializeAsString());
}

// Guards against a text being cut at its first zero byte on the way into the message, through the
// encoding or back out. The encoding stores a length before the text and needs no terminator.
TEST(RoomServerParse, TextsKeepEmbeddedZeroBytes)
{
    roomserver::channel_master_info settings;
    // The length must be given. Without it the constructor would stop at the zero byte and keep
    // only the 5 characters before it, and the test would pass without checking anything. The 10
    // counts the brace, the quoted a, the colon, the zero byte, the quoted b and the closing
    // brace: 1 + 3 + 1 + 1 + 3 + 1. It has to be changed together with the literal.
    const std::string text("{\"a\":\0\"b\"}", 10);
    settings.set__channel_id(1);
    // Uses the overload that takes a pointer and a length. Passing the pointer alone would measure
    // the text up to the zero byte and store 5 characters instead of 10.
    settings.set__channel_set_msg(text.data(), text.size());

    roomserver::channel_master_info back;
    ASSERT_TRUE(back.ParseFromString(settings.SerializeAsString()));
    // Both sides are std::string, so the comparison covers the full length, including the zero
    // byte and the 4 characters after it. Comparing through c_str() would end at the zero byte and
    // miss a truncated text.
    EXPECT_EQ(back._channel_set_msg(), text);
}

} // namespace
