// Room-server messages built through their generated setters and the exact
// bytes they serialize to: set fields are written in field-number order even
// when they hold 0 or an empty text, unset ones are left out, repeated numbers
// go one tag per element, fields 16 and up take two-byte tags.

#include "SchemaCheck.h"
#include "roomserver-v1.74.pb.h"

#include <utility>

namespace {

using namespace schema_check;

// A builder of one message of type T, filled by fill.
template <typename T, typename Fill> std::function<std::unique_ptr<Message>()> make(Fill fill)
{
    // Captures fill by copy, as the returned function is stored in the table and called long after
    // make has returned. Each call builds a new message. T appears only in the return path and
    // cannot be deduced, so callers write make<T>.
    return [fill]() -> std::unique_ptr<Message> {
        auto message = std::make_unique<T>();
        fill(*message);
        // The explicit return type of the lambda makes this convert the pointer to T into an
        // owning pointer to Message, which lets one table hold builders of different message
        // types.
        return message;
    };
}

// Each case has a description, a builder and the expected bytes in hexadecimal. The index of a
// case becomes part of its test name, so a case inserted in the middle renumbers the ones after
// it.
const std::vector<EncodeCase>& encodeCases()
{
    using namespace roomserver;
    // A key in the byte strings is the field number times 8 plus the wire type: 0 for a varint, 1
    // for eight bytes, 2 for a length and its content, 5 for four bytes. So 0x20 is field 4 as a
    // varint, and 0x12 is field 2 with a length.
    static const std::vector<EncodeCase> cases = {
        {"entering channel 5 as user 300 from a PC, public number 0 written",
         make<enter_info>([](enter_info& m) {
             // 300 is 2 * 128 + 44. A varint writes the low seven bits first with the top bit set
             // to say that more follows: 44 is 0x2c and becomes ac, then 02.
             m.set__uid(300);
             m.set__channel_id(5);
             m.set__cmd(platform_pc);
             // The setter marks the field as present even for 0, so it is written as 20 00;
             // without this call the last two bytes would be gone.
             m.set__lumoid(0);
         }),
         "08 ac 02 10 05 18 06 20 00"},
        {"user 300 leaving channel 5 by itself: empty nicknames, zeros and close type written",
         make<user_close>([](user_close& m) {
             m.set__operator_uid(300);
             // An empty text that was set is a key and a length of 0, 12 00, with no content after
             // it.
             m.set__operator_nick_name("");
             m.set__operator_lumoid(0);
             m.set__channel_id(5);
             m.set__by_operator_uid(300);
             m.set__by_operator_nick_name("");
             m.set__by_operator_lumoid(0);
             m.set__close_type_(close_default);
         }),
         "08 ac 02 12 00 18 00 20 05 28 ac 02 32 00 38 00 40 00"},
        {"a frozen channel is written 1, 2, 3, 4, 5 although declared 1, 2, 4, 5, 3",
         make<frozen_channel>([](frozen_channel& m) {
             m.set__channelid(5);
             m.set__operator_uid(7);
             // Key 1a is field 3 with a length, followed by the length 2 and the letters 61 62.
             m.set__reason("ab");
             m.set__start_time(1);
             m.set__duration(2);
         }),
         "08 05 10 07 1a 02 61 62 20 01 28 02"},
        {"a user-only query carries field 1 alone",
         make<cmd_req>([](cmd_req& m) { m.set__uid(1); }), "08 01"},
        {"a paged query with index and page size 0 still carries both",
         make<cmd_req>([](cmd_req& m) {
             m.set__uid(1);
             // Index and page size are fields 4 and 5, keys 0x20 and 0x28; the jump from 08 to 20
             // shows that the unset numbers between leave no trace.
             m.set__index(0);
             m.set__singlepack_count(0);
         }),
         "08 01 20 00 28 00"},
        {"a user-id list goes one tag 0x30 per id", make<cmd_req>([](cmd_req& m) {
             m.set__uid(1);
             // Each added id repeats the key. A packed list would instead be a single 32 02 05 06,
             // so adding the packed option to the schema would break this case.
             m.add__uid_list(5);
             m.add__uid_list(6);
         }),
         "08 01 30 05 30 06"},
        {"a channel-only query carries the channel id alone",
         make<cmd_req_by_channel>([](cmd_req_by_channel& m) { m.set__channel_id(9); }), "08 09"},
        {"asking for the free voice writes action 0 under key 0x18",
         make<request_free_audio>([](request_free_audio& m) {
             m.set__user_id(1);
             m.set__channel_id(2);
             m.set__action(0);
         }),
         "08 01 10 02 18 00"},
        {"a gift of count 0 still carries the count under key 0x28",
         make<gift_expand_req>([](gift_expand_req& m) {
             m.set__uid(1);
             m.set__channel_id(2);
             m.set__ancher_uid(3);
             m.set__gift_id(4);
             m.set__count(0);
             // The schema test lists no field of type pay_currency_type, so _currency is a plain
             // number and the enumerator converts to 3 here. The setter would accept any other
             // number just as well.
             m.set__currency(currency_L_bond);
         }),
         "08 01 10 02 18 03 20 04 28 00 30 03"},
        {"a remaining balance of 12.5 is key 0x11 and eight little-endian bytes",
         make<gift_expand_rsp>([](gift_expand_rsp& m) {
             m.set__uid(1);
             // 12.5 is 1.5625 * 2^3. The biased exponent is 1023 + 3 = 0x402 and the fraction
             // .5625 starts with the digit 9, which gives 0x4029000000000000; its lowest byte goes
             // first, so 29 40 comes last.
             m.set__remain(12.5);
         }),
         "08 01 11 00 00 00 00 00 00 29 40"},
        {"a balance entry is a double then a currency", make<account_info>([](account_info& m) {
             m.set__remain(12.5);
             m.set__currency(currency_L_coin);
         }),
         "09 00 00 00 00 00 00 29 40 10 01"},
        {"a deduction's cost is a double under tag 65",
         make<sys_deduction_request>([](sys_deduction_request& m) {
             m.set__orderid("a");
             m.set__uid(1);
             // The 65 of the description is decimal: field 8 with wire type 1 is 8 * 8 + 1 = 65,
             // or 0x41.
             m.set__costnum(12.5);
         }),
         "0a 01 61 10 01 41 00 00 00 00 00 00 29 40"},
        {"an exchange's cost is a whole number", make<gift_exchange_req>([](gift_exchange_req& m) {
             m.set__orderid("a");
             m.set__uid(1);
             // The same name and number 8 as in sys_deduction_request, but a varint here, hence
             // key 0x40 and not 0x41. The two messages cannot be read as each other.
             m.set__costnum(12);
         }),
         "0a 01 61 10 01 40 0c"},
        {"a visit time of 1 is key 0x2d and four little-endian bytes",
         make<user_visit_record>([](user_visit_record& m) {
             m.set__uid(1);
             m.set__channel_id(2);
             // 0x2d is field 5 with wire type 5, a fixed four-byte number, so the size does not
             // depend on the value. As a float, 1 would read 00 00 80 3f.
             m.set__visit_time(1);
         }),
         "08 01 10 02 2d 01 00 00 00"},
        {"a user search for the name ab", make<search_user_request>([](search_user_request& m) {
             m.set__uid(1);
             m.set__name("ab");
         }),
         "08 01 1a 02 61 62"},
        {"a live-start request for anchor 123456 in channel 7",
         make<notify_live_start>([](notify_live_start& m) {
             // 123456 is 7 * 16384 + 68 * 128 + 64, so the groups from the low end are 0x40, 0x44
             // and 7, and the first two get the continuation bit: c0 c4 07.
             m.set__anchor_id(123456);
             m.set__channel_id(7);
         }),
         "08 c0 c4 07 10 07"},
        {"a live-start request with both ids 0 still writes both",
         make<notify_live_start>([](notify_live_start& m) {
             m.set__anchor_id(0);
             m.set__channel_id(0);
         }),
         "08 00 10 00"},
        {"a car configuration request for user 1",
         make<request_car_config>([](request_car_config& m) { m.set__uid(1); }), "08 01"},
        {"member limits with only the channel set",
         make<member_limit>([](member_limit& m) { m.set__channelid(5); }), "08 05"},
        {"a VIP sign-up with all six fields is written in number order, experience last",
         make<user_sign_vip>([](user_sign_vip& m) {
             m.set__uid(1);
             m.set__vip_level(2);
             // Set third but written last under key 0x30, because the order of the setter calls
             // has no influence on the bytes.
             m.set__vip_experience(6);
             m.set__start_time(3);
             m.set__end_time(4);
             m.set__vip_type(vip_month);
         }),
         "08 01 10 02 18 03 20 04 28 01 30 06"},
        {"signed-anchor fields 15, 16, 21 and 22 take tags 7a, 82 01, a8 01 and b2 01",
         make<signed_star_anchor>([](signed_star_anchor& m) {
             m.set__uid(1);
             m.set__channel_id(2);
             m.set__addtime(3);
             m.set__city("c");
             // One-byte keys end at field 15, whose text key is 15 * 8 + 2 = 122 = 7a. Field 16
             // gives 130, which no longer fits in seven bits and is written 82 01.
             m.set__realname("r");
             m.set__result(0);
             m.set__reason("x");
         }),
         "08 01 10 02 18 03 7a 01 63 82 01 01 72 a8 01 00 b2 01 01 78"},
        {"an anchor's fields 16 and 24 take tags 82 01 and c0 01",
         make<anchor_info>([](anchor_info& m) {
             m.set__user_id(1);
             m.set__constellation("c");
             // 24 * 8 = 192 is 128 + 64, so the key is c0 01 before the value 05.
             m.set__next_level_begin_value(5);
         }),
         "08 01 82 01 01 63 c0 01 05"},
        {"a user's fields 16 and 19 take tags 80 01 and 98 01, an empty text is written",
         make<user_info>([](user_info& m) {
             m.set__uid(1);
             // A text in this message, field 2. The field of the same name in channel_config_info
             // is a number.
             m.set__header_pic_id("");
             m.set__government_level(2);
             m.set__login_type(guest_login);
         }),
         "08 01 12 00 80 01 02 98 01 01"},
        {"a microphone-queue user with its tail mark set to 0", make<mic_user>([](mic_user& m) {
             m.set__uid(1);
             m.set__tail_mark(0);
         }),
         "08 01 20 00"},
        {"a microphone-queue user without its tail mark",
         make<mic_user>([](mic_user& m) { m.set__uid(1); }), "08 01"},
        {"a user ban with its option set to 0", make<forbid_user>([](forbid_user& m) {
             m.set__operator_uid(1);
             m.set__opt(0);
         }),
         "08 01 20 00"},
        {"a channel notice goes under tag 0x2a", make<channel_base_info>([](channel_base_info& m) {
             m.set__uid(1);
             m.set__channel_id(2);
             m.set__channel_noitce("n");
         }),
         "08 01 10 02 2a 01 6e"},
        {"broadcast roles go one tag 0x18 per role, unpacked",
         make<channel_broadcast>([](channel_broadcast& m) {
             m.set__channel_id(1);
             // Role 3 and role 8 each come with their own key 0x18; packed they would be 1a 02 03
             // 08.
             m.add__channel_manage_level(manage_level_ca);
             m.add__channel_manage_level(government_supervisor);
         }),
         "08 01 18 03 18 08"},
        {"ban lists go one tag 0x10 or 0x18 per user, unpacked",
         make<channel_limit_user_list>([](channel_limit_user_list& m) {
             m.set__channelid(1);
             m.add__limit_msg_u(5);
             m.add__limit_voice_u(6);
         }),
         "08 01 10 05 18 06"},
        {"gift ids 7, 7 and 3 go as three tags in that order, channel 0 written",
         make<global_gift_info_request>([](global_gift_info_request& m) {
             m.set__uid(1);
             m.set__channel_id(0);
             m.add__gift_id(7);
             // The repeated 7 is kept, since a repeated field is a list in insertion order and
             // drops no duplicates.
             m.add__gift_id(7);
             m.add__gift_id(3);
         }),
         "08 01 10 00 18 07 18 07 18 03"},
        {"every field of a channel configuration, tags 08 to 7a",
         make<channel_config_info>([](channel_config_info& m) {
             // Fields 1 to 15 fill the whole range of one-byte keys. The numeric values equal
             // their field numbers, and the texts hold the number as a hexadecimal digit, so a
             // value landing in the wrong field is easy to spot in the bytes.
             m.set__channelid(1);
             m.set__userinitiator(2);
             m.set__channel_score(3);
             m.set__level("4");
             m.set__header_pic_id(5);
             m.set__banned("6");
             m.set__channel_name("7");
             m.set__channel_type(8);
             m.set__channel_medals("9");
             m.set__subchannel_type(10);
             m.set__channel_card(11);
             m.set__channel_level(12);
             m.set__usernumber_limit(13);
             m.set__channel_mic_time(14);
             m.set__channel_welcome("f");
         }),
         "08 01 10 02 18 03 22 01 34 28 05 32 01 36 3a 01 37 40 08 4a 01 39 50 0a 58 0b 60 0c"
         " 68 0d 70 0e 7a 01 66"},
        {"a channel with its nested configuration and set-up",
         make<channel_info>([](channel_info& m) {
             m.set__channelid(1);
             // The mutable accessor creates the nested message inside its parent, which owns it,
             // and marks it present. It is then written as key, length 2 and its own bytes 08 01.
             m.mutable__config()->set__channelid(1);
             m.mutable__channel_setup()->set__channelid(1);
         }),
         "08 01 12 02 08 01 1a 02 08 01"},
        {"a trumpet shout with time, nickname and public number written as 0 and empty",
         make<shout_trumpet>([](shout_trumpet& m) {
             m.set__uid(1);
             m.set__channel_id(2);
             m.set__msg("hi");
             m.set__time(0);
             m.set__calias("");
             m.set__lumoid(0);
         }),
         "08 01 10 02 1a 02 68 69 20 00 2a 00 30 00"},
        {"a kick with an empty reason still carries all six fields",
         make<kick_channel_user>([](kick_channel_user& m) {
             m.set__uid(1);
             m.set__operator_uid(2);
             m.set__channel_id(3);
             m.set__time(4);
             // 720 is 5 * 128 + 80; 80 is 0x50 and with the continuation bit d0, followed by 05.
             m.set__duration(720);
             m.set__reason("");
         }),
         "08 01 10 02 18 03 20 04 28 d0 05 32 00"},
        {"a channel ban with empty nicknames and zero public numbers carries all nine fields",
         make<hacker_user>([](hacker_user& m) {
             m.set__uid(1);
             m.set__calias("");
             m.set__lumoid(0);
             m.set__channel_id(2);
             m.set__hacker_u(3);
             m.set__hacker_calias("");
             m.set__hacker_lumoid(0);
             m.set__set_opt(1);
             m.set__why("w");
         }),
         "08 01 12 00 18 00 20 02 28 03 32 00 38 00 40 01 4a 01 77"},
        {"taking the microphone: setting 3, action 2, channel and serial 0 written",
         make<control_mic>([](control_mic& m) {
             m.set__uid(1);
             m.set__channel_id(0);
             // queue_mic_mode is 3, the setting of the description, written under key 0x18.
             m.set__type(queue_mic_mode);
             m.set__action(2);
             m.set__serial_num(0);
         }),
         "08 01 10 00 18 03 20 02 28 00"},
        {"a queue-menu command", make<mic_control_menu>([](mic_control_menu& m) {
             m.set__to_uid(2);
             m.set__channel_id(3);
             m.set__operator_id(1);
             // The field name ends in an underscore here, unlike _action of control_mic, so the
             // setter does as well. Both are field 4.
             m.set__action_(6);
         }),
         "08 02 10 03 18 01 20 06"},
        {"a user's chat ban with empty nicknames and zero public numbers",
         make<channel_limit_user>([](channel_limit_user& m) {
             m.set__channelid(1);
             m.set__uid(2);
             m.set__operator_uid(3);
             m.set__calias("");
             m.set__lumoid(0);
             m.set__operator_calias("");
             m.set__operator_lumoid(0);
             m.set__operator_type(2);
             m.set__operator_opt(1);
         }),
         "08 01 10 02 18 03 22 00 28 00 32 00 38 00 40 02 48 01"},
        {"a channel typing limit with all five fields",
         make<channel_typewriting>([](channel_typewriting& m) {
             m.set__channelid(1);
             m.set__uid(2);
             m.set__calias("");
             m.set__lumoid(0);
             m.set__operator_opt(2);
         }),
         "08 01 10 02 1a 00 20 00 28 02"},
        {"a live-notice subscription", make<live_notify_me>([](live_notify_me& m) {
             m.set__uid(1);
             m.set__channel_id(2);
             m.set__ancher_uid(3);
             m.set__check_opt(1);
         }),
         "08 01 10 02 18 03 20 01"},
        {"collecting one channel with a remark",
         make<user_collection_channel>([](user_collection_channel& m) {
             m.set__uid(1);
             // The channel id is repeated in this message. A list of one element has the same
             // bytes as a singular field, 10 05.
             m.add__channel_id(5);
             m.set__set_opt(0);
             m.set__remarks("r");
         }),
         "08 01 10 05 18 00 22 01 72"},
        {"asking for a government level's rights",
         make<level_control_vest_request>([](level_control_vest_request& m) {
             m.set__uid(1);
             m.set__manage_level(government_inspector);
         }),
         "08 01 10 07"},
        {"a heart notice nests the heart as a length-delimited field 1",
         make<click_heart_notify>([](click_heart_notify& m) {
             m.mutable__heart_task()->set__uid(1);
             m.set__anchor_grow_level(2);
         }),
         "0a 02 08 01 10 02"},
        {"a heart answer nests the amusement task as field 9",
         make<click_heart_response>([](click_heart_response& m) {
             m.set__user_id(1);
             // Repeated calls return the same nested message, so the three values gather in one
             // task: 08 01 18 0a 48 03, six bytes after key 4a and length 06.
             m.mutable__task()->set__uid(1);
             m.mutable__task()->set__amusement_level(10);
             m.mutable__task()->set__heart(3);
         }),
         "08 01 4a 06 08 01 18 0a 48 03"},
        {"a noble notice with the king's level", make<set_noble>([](set_noble& m) {
             m.set__uid(1);
             m.set__channel_id(2);
             // The schema declares this field as required, so the message counts as incomplete
             // without it. kingliness_lvl is 7, giving 28 07.
             m.set__noble_level(kingliness_lvl);
         }),
         "08 01 20 02 28 07"},
        {"a microphone state with its flags and the speakers one tag 0x60 each",
         make<mic_state_info>([](mic_state_info& m) {
             m.set__channel_id(5);
             m.set__current_mic_mode(2);
             // A bool travels as a varint, 1 for true, so it looks like a number field: 20 01.
             m.set__control_mic_state(true);
             m.add__current_speech_id(5);
             m.add__current_speech_id(6);
         }),
         "08 05 10 02 20 01 60 05 60 06"},
    };
    return cases;
}

// The parameter is an index and not the case itself, so the test body and the name generator both
// look up the same row of the shared table.
class RoomServerEncode : public ::testing::TestWithParam<size_t>
{
};

// Runs once per row. The index comes from the range below, which ends before encodeCases().size(),
// so the unchecked access stays inside the table.
TEST_P(RoomServerEncode, SerializesToTheseBytesAndReadsBack)
{
    expectEncode(encodeCases()[GetParam()]);
}

// The range excludes its upper bound. Its type is spelled out because the literal 0 is an int and
// size() is not, which would leave the template argument ambiguous. New rows are picked up without
// a change here.
INSTANTIATE_TEST_SUITE_P(Examples, RoomServerEncode,
                         ::testing::Range<size_t>(0, encodeCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // GoogleTest requires the generated names to be unique within the
                             // suite. The index in front ensures that, even if two descriptions
                             // gave the same text.
                             return std::to_string(info.param) + "_" +
                                    testName(encodeCases()[info.param].what);
                         });

} // namespace
