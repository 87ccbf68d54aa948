#pragma once

// Golden room-server messages for the room dispatch tests and the fuzz seed
// corpus: every field holds a value derived from its field number (and from
// its position in a list), so that a record field taken from the wrong
// message field shows. Also the message of every room answer command and
// every room notification type, so that a seed writer can build a valid
// frame for each. No test framework here: the seed writer includes it too.

#include "roomserver-v1.74.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <string>

namespace roomtest {

// ---- Golden values ----------------------------------------------------------
//
// Field n of a message filled with salt e holds u64(n, e), u32(n, e), dbl(n, e),
// text(n, e), true, or the last value of its enumeration. The top message has
// salt 0; element j of a repeated field inside a message of salt e has salt
// itemSalt(e, j) (numbers of a repeated scalar field likewise); a singular
// nested message has salt nestedSalt(e).

inline int itemSalt(int parent, int j)
{
    return parent * 100 + 1 + j;
}
inline int nestedSalt(int parent)
{
    return parent + 50;
}

inline std::uint64_t u64(int n, int e = 0)
{
    return (static_cast<std::uint64_t>(e + 1) << 32) + static_cast<std::uint64_t>(n);
}
inline std::uint32_t u32(int n, int e = 0)
{
    return static_cast<std::uint32_t>(e) * 1000u + 100u + static_cast<std::uint32_t>(n);
}
inline double dbl(int n, int e = 0)
{
    return e * 1000.0 + n + 0.5;
}
inline std::string text(int n, int e = 0)
{
    return "t" + std::to_string(e) + "." + std::to_string(n);
}

// Repeated enum fields count down from the enumeration's last value.
inline int enumAt(int last, int j)
{
    return last - j;
}

// False when a field has a type without golden value (none in the room
// schema today).
inline bool fillGolden(google::protobuf::Message& m, int listSize, int salt = 0)
{
    bool complete = true;
    using google::protobuf::FieldDescriptor;
    const auto* d = m.GetDescriptor();
    const auto* r = m.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        const int n = f->number();
        if (f->is_repeated()) {
            for (int j = 0; j < listSize; ++j) {
                const int e = itemSalt(salt, j);
                switch (f->cpp_type()) {
                case FieldDescriptor::CPPTYPE_UINT64:
                    r->AddUInt64(&m, f, u64(n, e));
                    break;
                case FieldDescriptor::CPPTYPE_UINT32:
                    r->AddUInt32(&m, f, u32(n, e));
                    break;
                case FieldDescriptor::CPPTYPE_ENUM: {
                    const auto* values = f->enum_type();
                    r->AddEnum(
                        &m, f,
                        values->value(values->value_count() - 1 - j % values->value_count()));
                    break;
                }
                case FieldDescriptor::CPPTYPE_MESSAGE:
                    complete = fillGolden(*r->AddMessage(&m, f), listSize, e) && complete;
                    break;
                default:
                    complete = false;
                }
            }
            continue;
        }
        switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_UINT64:
            r->SetUInt64(&m, f, u64(n, salt));
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            r->SetUInt32(&m, f, u32(n, salt));
            break;
        case FieldDescriptor::CPPTYPE_INT32:
            r->SetInt32(&m, f, static_cast<std::int32_t>(u32(n, salt)));
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            r->SetDouble(&m, f, dbl(n, salt));
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            r->SetBool(&m, f, true);
            break;
        case FieldDescriptor::CPPTYPE_STRING:
            r->SetString(&m, f, text(n, salt));
            break;
        case FieldDescriptor::CPPTYPE_ENUM: {
            const auto* values = f->enum_type();
            r->SetEnum(&m, f, values->value(values->value_count() - 1));
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE:
            complete =
                fillGolden(*r->MutableMessage(&m, f), listSize, nestedSalt(salt)) && complete;
            break;
        default:
            complete = false;
        }
    }
    return complete;
}

// ---- Messages of the room commands and notification types -------------------

struct RoomAnswerMessage
{
    std::uint16_t command;
    const char* message; // name in the roomserver package; null: no body read
};

// Every room answer command with a decoder.
inline const RoomAnswerMessage kRoomAnswerMessages[] = {
    {0x3001, "cmd_resp"},
    {0x3002, "cmd_resp"},
    {0x3004, "cmd_resp"},
    {0x3007, "send_flower_response"},
    {0x3008, "enter_info_resp"},
    {0x3009, "cmd_resp"},
    {0x300a, "user_hacker_user_list"},
    {0x300b, "channel_sys_broadcast"},
    {0x300d, "gift_expand_rsp"},
    {0x300e, "cmd_resp"},
    {0x3016, "click_heart_response"},
    {0x3017, "cmd_resp"},
    {0x301e, "cmd_resp"},
    {0x3020, nullptr},
    {0x3022, "user_collection_channel"},
    {0x3023, "online_user_info"},
    {0x303e, "vip_top_user_list"},
    {0x303f, "usr_account_query_resp"},
    {0x3040, nullptr},
    {0x3041, "global_car_config"},
    {0x3043, "free_audio_response"},
    {0x3044, "free_audio_response"},
    {0x3050, "notify_live_start_response"},
    {0x3051, "cmd_resp"},
    {0x3052, "channel_limit_user_list"},
    {0x3053, "cmd_resp"},
    {0x3054, "channel_typewriting_info"},
    {0x3055, "cmd_resp"},
    {0x3056, "global_gift_conf_response"},
    {0x3057, "global_gift_info_response"},
    {0x3058, "level_control_vest_responce"},
    {0x3059, "level_control_vip_responce"},
    {0x3062, "level_control_noble_responce"},
    {0x3063, "level_control_anchor_responce"},
    {0x3101, "channel_manage_list"},
    {0x3102, "user_info"},
    {0x3103, "channel_master_info"},
    {0x3104, "hacker_user_list"},
    {0x3107, "amusement_task"},
    {0x3108, "user_close_resp"},
    {0x3109, "channel_base_info"},
    {0x310c, "mic_state_info"},
    {0x310d, "global_gift_conf"},
    {0x3110, "supporting_team_list"},
    {0x3112, "anchor_info"},
    {0x3119, "level_control_list"},
    {0x311b, "expend_top_user_list"},
    {0x311c, "user_visit_record_list"},
    {0x311f, "anchor_intimate"},
    {0x3120, "union_channel_list"},
    {0x3121, "cmd_resp"},
    {0x3501, "mic_control_menu_resp"},
    {0x3502, "queue_mic_user_list"},
    {0x3503, "control_mic_resp"},
};

struct RoomNotifyMessage
{
    std::uint32_t type;
    const char* message; // name in the roomserver package
};

// Every room notification type with a decoder.
inline const RoomNotifyMessage kRoomNotifyMessages[] = {
    {2000, "user_info"},
    {2001, "online_user_count"},
    {2002, "supporting_team_list"},
    {2003, "send_flower_notify"},
    {2004, "click_heart_notify"},
    {2005, "channel_master_info"},
    {2006, "notify_control_mic"},
    {2007, "notify_mic_control_menu"},
    {2008, "purchase_action_broadcast"},
    {2009, "user_close"},
    {2010, "live_notify_me_count"},
    {2011, "channel_base_info"},
    {2012, "channel_manage_user_info"},
    {2013, "channel_sys_broadcast"},
    {2014, "hacker_user"},
    {2016, "expend_top_user"},
    {2017, "user_info"},
    {2018, "anchor_info"},
    {2019, "kick_user_notify"},
    {2020, "change_supporting_team"},
    {2021, "broadcast_msg"},
    {2022, "channel_broadcast"},
    {2026, "channel_manage_user_info"},
    {2027, "free_audio_response"},
    {2028, "shout_trumpet"},
    {2029, "frozen_channel"},
    {2030, "mic_anchor_info"},
    {2031, "set_noble"},
    {2032, "renew_noble"},
    {2033, "live_started_notify"},
    {2034, "channel_limit_user"},
    {2035, "channel_typewriting"},
    {2036, "user_apply_lumoid"},
    {2037, "user_sign_vip_notify"},
    {2038, "set_user_base_info"},
    {2039, "user_update_car"},
    {2040, "forbid_channel_mic"},
    {2041, "forbid_anchor_mic"},
    {2097, "global_gift_conf"},
    {2098, "level_control"},
    {2099, "global_car_config"},
    {2100, "global_update_conf"},
};

// The golden body of the named roomserver message with `listSize` elements
// in every list; empty for a null or unknown name.
inline std::string goldenBody(const char* message, int listSize)
{
    if (message == nullptr) {
        return std::string();
    }
    const auto* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
            std::string("roomserver.") + message);
    if (descriptor == nullptr) {
        return std::string();
    }
    std::unique_ptr<google::protobuf::Message> m(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    fillGolden(*m, listSize);
    return m->SerializeAsString();
}

} // namespace roomtest
