// Room requests: gifts, the microphone menu and queue, account, cars, kicks,
// broadcasts, free voice, trumpets, live starts, user and typing limits, the
// gift catalogue and the level-control lists.

#include "requests/RequestFields.h"
#include "requests/RoomRequestOps.h"

#include <limits>

namespace kora::detail {
namespace {

namespace rs = roomserver;

// The count is tested before any field is set, so a refusal leaves the message untouched. 1 and
// 2147483647 pass; 0 and 2147483648 are refused, and so is -1 stored in the unsigned field, which
// reads as 4294967295.
bool fillSendGift(const SendGiftRequest_s& r, rs::gift_expand_req& m)
{
    // A count of 0, or one that a signed caller meant as negative, buys
    // nothing: refuse it rather than let the server interpret it.
    if (r.count == 0 ||
        r.count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    m.set__uid(r.uid);
    m.set__ancher_uid(r.ancher_uid);
    m.set__channel_id(r.channel_id);
    m.set__gift_id(r.gift_id);
    m.set__count(r.count);
    m.set__currency(r.currency);
    return true;
}

// No value is checked here: an action the server does not know is still sent.
bool fillControlMenuMic(const ControlMenuMicRequest_s& r, rs::mic_control_menu& m)
{
    m.set__operator_id(r.operator_id);
    m.set__to_uid(r.to_uid);
    m.set__channel_id(r.channel_id);
    m.set__action_(r.action);
    return true;
}

bool fillControlMicQueue(const ControlMicQueueRequest_s& r, rs::control_mic& m)
{
    m.set__uid(r.uid);
    m.set__channel_id(r.channel_id);
    // By now uid and channel_id are already in the message, so a refusal leaves it partly filled.
    // Only type is limited to 0..5; action and serial_num pass unchecked.
    if (!inRange(r.type, 0, 5)) {
        return false;
    }
    m.set__type(static_cast<rs::mic_control_type>(r.type));
    m.set__action(r.action);
    m.set__serial_num(r.serial_num);
    return true;
}

bool fillQueryAccountBalance(const QueryAccounBalancetRequest_s& r, rs::usr_account_query_req& m)
{
    m.set__uid(r.uid);
    m.set__currency(r.currency);
    return true;
}

bool fillGetCarConfig(const GetCarConfigRequest_s& r, rs::request_car_config& m)
{
    m.set__uid(r.uid);
    return true;
}

bool fillKickChannelUser(const KickChannelUserRequest_s& r, rs::kick_channel_user& m)
{
    m.set__uid(r.uid);
    m.set__operator_uid(r.operator_uid);
    m.set__channel_id(r.channel_id);
    // Time and duration are copied as the caller gave them, with no conversion or limit, so the
    // units are whatever the caller and the server agree on.
    m.set__time(r.time);
    m.set__duration(r.duration);
    m.set__reason(fixedText(r.reason));
    return true;
}

// Builds the list of addressed levels first and copies the texts only if somebody is left to
// address. Levels {2, 9, 8} give a message for 2 and 8; {9} alone gives none, and the request is
// refused.
bool fillSetBroadcast(const SetBroadcastRequest_s& r, rs::channel_broadcast& m)
{
    m.set__channel_id(r.channel_id);
    // A null list counts as an empty one whatever level_count says, and a level_count of 0 or less
    // skips the loop. Both end in the refusal below.
    if (r.manage_levels != nullptr) {
        for (std::int32_t i = 0; i < r.level_count; ++i) {
            // Copied out bytewise by arrayElement, since the caller's array need not be aligned.
            // level_count must not exceed the array's real length, which cannot be checked from
            // here.
            const std::int32_t level = arrayElement(r.manage_levels, static_cast<std::size_t>(i));
            // A bad level is skipped rather than refusing the whole request, unlike the
            // single-value checks elsewhere. Order and duplicates are kept, and 7 and 8 are
            // allowed here.
            if (inRange(level, 0, 8)) {
                m.add__channel_manage_level(static_cast<rs::manage_level>(level));
            }
        }
    }
    // A broadcast addressed to nobody is not sent.
    if (m._channel_manage_level_size() == 0) {
        return false;
    }
    m.set__font(r.font);
    m.set__font_size(r.font_size);
    m.set__font_colour(r.font_colour);
    m.set__broadcast_msg(fixedText(r.broadcast_msg));
    m.set__uid(r.uid);
    m.set__calias(fixedText(r.calias));
    m.set__lumoid(r.lumoid);
    return true;
}

bool fillGetFreeVoiceUserList(const GetFreeVoiceUserListRequest_s& r,
                              rs::request_free_audio_users& m)
{
    m.set__user_id(r.user_id);
    m.set__channel_id(r.channel_id);
    return true;
}

bool fillRequestFreeVoice(const RequestFreeVoiceRequest_s& r, rs::request_free_audio& m)
{
    m.set__user_id(r.user_id);
    m.set__channel_id(r.channel_id);
    m.set__action(r.action);
    return true;
}

// The time comes from the record; no clock is read here.
bool fillShoutTrumpet(const ShoutTrumpetRequest_s& r, rs::shout_trumpet& m)
{
    m.set__uid(r.uid);
    m.set__channel_id(r.channel_id);
    m.set__msg(fixedText(r.msg));
    m.set__time(r.time);
    m.set__calias(fixedText(r.calias));
    m.set__lumoid(r.lumoid);
    return true;
}

bool fillNotifyLiveStart(const NotifyLiveStartRequest_s& r, rs::notify_live_start& m)
{
    m.set__anchor_id(r.anchor_id);
    m.set__channel_id(r.channel_id);
    return true;
}

// Like the black list request, this one names two users: the plain uid, calias and lumoid, and the
// operator_ group. operator_type and operator_opt are passed on unchecked.
bool fillSetChannelLimitUser(const SetChannelLimitUserRequest_s& r, rs::channel_limit_user& m)
{
    m.set__channelid(r.channelid);
    m.set__uid(r.uid);
    m.set__operator_uid(r.operator_uid);
    m.set__calias(fixedText(r.calias));
    m.set__lumoid(r.lumoid);
    m.set__operator_calias(fixedText(r.operator_calias));
    m.set__operator_lumoid(r.operator_lumoid);
    m.set__operator_type(r.operator_type);
    m.set__operator_opt(r.operator_opt);
    return true;
}

bool fillSetChannelWriteLimit(const SetChannelWriteLimitRequest_s& r, rs::channel_typewriting& m)
{
    m.set__uid(r.uid);
    m.set__channelid(r.channelid);
    m.set__calias(fixedText(r.calias));
    m.set__lumoid(r.lumoid);
    m.set__operator_opt(r.operator_opt);
    return true;
}

bool fillGetGlobalGiftConf(const GetGlobalGiftConfRequest_s& r, rs::global_gift_conf_request& m)
{
    m.set__uid(r.uid);
    m.set__channel_id(r.channel_id);
    return true;
}

// The whole id list is copied into a repeated field, in the caller's order and with duplicates
// kept. No id is checked, so the message holds exactly gift_count entries.
bool fillGetGlobalGiftInfo(const GetGlobalGiftInfoRequest_s& r, rs::global_gift_info_request& m)
{
    // Asking for the details of no gift is refused; so is a count without ids.
    if (r.gift_count <= 0 || r.gift_ids == nullptr) {
        return false;
    }
    m.set__uid(r.uid);
    m.set__channel_id(r.channel_id);
    // gift_count is known to be positive here, so the cast to std::size_t cannot turn a negative
    // count into a huge index.
    for (std::int32_t i = 0; i < r.gift_count; ++i) {
        m.add__gift_id(arrayElement(r.gift_ids, static_cast<std::size_t>(i)));
    }
    return true;
}

bool fillGetLevelControlVest(const GetLevelControlVestRequest_s& r,
                             rs::level_control_vest_request& m)
{
    m.set__uid(r.uid);
    // The range reaches 8 because this asks about a level instead of assigning one;
    // fillSetUserInfo stops at 6.
    if (!inRange(r.manage_level, 0, 8)) {
        return false;
    }
    m.set__manage_level(static_cast<rs::manage_level>(r.manage_level));
    return true;
}

bool fillGetLevelControlVip(const GetLevelControlVipRequest_s& r, rs::level_control_vip_request& m)
{
    m.set__uid(r.uid);
    // Sent without a range check, as in fillSetUserInfo; there is no enum cast here that would
    // need one.
    m.set__vip_level(r.vip_level);
    return true;
}

bool fillGetLevelControlNoble(const GetLevelControlNobleRequest_s& r,
                              rs::level_control_noble_request& m)
{
    m.set__uid(r.uid);
    // Falls back to level 0 instead of refusing: 7 stays 7, while 8 and -1 both become 0. This
    // function therefore never returns false, and a caller cannot tell from the result that its
    // level was replaced.
    const std::int32_t level = inRange(r.noble_level, 0, 7) ? r.noble_level : 0;
    m.set__noble_level(static_cast<rs::NobleLel>(level));
    return true;
}

bool fillGetLevelControlAnchor(const GetLevelControlAnchorRequest_s& r,
                               rs::level_control_anchor_request& m)
{
    m.set__uid(r.uid);
    // Same fallback as for the noble level, with a narrower range: 3 stays 3, while 4 and -1
    // become 0.
    const std::int32_t type = inRange(r.anchor_type, 0, 3) ? r.anchor_type : 0;
    m.set__anchor_type(static_cast<rs::AnchorType>(type));
    return true;
}

} // namespace

// The template arguments must name the record and message that the fill function takes, which the
// compiler verifies through the pointer's type. The command id has no such check.
const RequestOp<SendGiftRequest_s, rs::gift_expand_req> kSendGift{kAccess, 0x300d, &fillSendGift};
const RequestOp<ControlMenuMicRequest_s, rs::mic_control_menu> kControlMenuMic{kAccess, 0x3501,
                                                                               &fillControlMenuMic};
const RequestOp<ControlMicQueueRequest_s, rs::control_mic> kControlMicQueue{kAccess, 0x3503,
                                                                            &fillControlMicQueue};
const RequestOp<QueryAccounBalancetRequest_s, rs::usr_account_query_req> kQueryAccountBalance{
    kAccess, 0x303f, &fillQueryAccountBalance};
const RequestOp<GetCarConfigRequest_s, rs::request_car_config> kGetCarConfig{kAccess, 0x3041,
                                                                             &fillGetCarConfig};
const RequestOp<KickChannelUserRequest_s, rs::kick_channel_user> kKickChannelUser{
    kAccess, 0x3040, &fillKickChannelUser};
const RequestOp<SetBroadcastRequest_s, rs::channel_broadcast> kSetBroadcast{kAccess, 0x3020,
                                                                            &fillSetBroadcast};
const RequestOp<GetFreeVoiceUserListRequest_s, rs::request_free_audio_users> kGetFreeVoiceUserList{
    kAccess, 0x3043, &fillGetFreeVoiceUserList};
const RequestOp<RequestFreeVoiceRequest_s, rs::request_free_audio> kRequestFreeVoice{
    kAccess, 0x3044, &fillRequestFreeVoice};
const RequestOp<ShoutTrumpetRequest_s, rs::shout_trumpet> kShoutTrumpet{kAccess, 0x3051,
                                                                        &fillShoutTrumpet};
const RequestOp<NotifyLiveStartRequest_s, rs::notify_live_start> kNotifyLiveStart{
    kAccess, 0x3050, &fillNotifyLiveStart};
const RequestOp<SetChannelLimitUserRequest_s, rs::channel_limit_user> kSetChannelLimitUser{
    kAccess, 0x3053, &fillSetChannelLimitUser};
const RequestOp<SetChannelWriteLimitRequest_s, rs::channel_typewriting> kSetChannelWriteLimit{
    kAccess, 0x3055, &fillSetChannelWriteLimit};
const RequestOp<GetGlobalGiftConfRequest_s, rs::global_gift_conf_request> kGetGlobalGiftConf{
    kAccess, 0x3056, &fillGetGlobalGiftConf};
const RequestOp<GetGlobalGiftInfoRequest_s, rs::global_gift_info_request> kGetGlobalGiftInfo{
    kAccess, 0x3057, &fillGetGlobalGiftInfo};
const RequestOp<GetLevelControlVestRequest_s, rs::level_control_vest_request> kGetLevelControlVest{
    kAccess, 0x3058, &fillGetLevelControlVest};
const RequestOp<GetLevelControlVipRequest_s, rs::level_control_vip_request> kGetLevelControlVip{
    kAccess, 0x3059, &fillGetLevelControlVip};
// The ids are hexadecimal and leave gaps: the vip query above is 0x3059, and this one is 0x3062,
// not 0x305a.
const RequestOp<GetLevelControlNobleRequest_s, rs::level_control_noble_request>
    kGetLevelControlNoble{kAccess, 0x3062, &fillGetLevelControlNoble};
const RequestOp<GetLevelControlAnchorRequest_s, rs::level_control_anchor_request>
    kGetLevelControlAnchor{kAccess, 0x3063, &fillGetLevelControlAnchor};

} // namespace kora::detail
