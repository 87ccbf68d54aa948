// Room requests: entering and leaving, channel settings and notice, the
// user's room profile, black list, flowers and live notifications.

#include "requests/RequestFields.h"
#include "requests/RoomRequestOps.h"

namespace kora::detail {
namespace {

namespace rs = roomserver;

// The range check comes after two fields are already set, so a false result can leave the message
// partly filled. The same holds for the other fill functions that check midway: after false the
// message must be dropped, not sent.
bool fillEnterChannel(const EnterChannelRequest_s& r, rs::enter_info& m)
{
    m.set__channel_id(r.channel_id);
    m.set__uid(r.uid);
    // A static_cast to an enum checks nothing, so the number is tested first. Both ends count as
    // valid: 1 and 7 pass, 0 and 8 are refused.
    if (!inRange(r.platform_type, 1, 7)) {
        return false;
    }
    m.set__cmd(static_cast<rs::PlatformType>(r.platform_type));
    m.set__lumoid(r.lumoid);
    return true;
}

// The null check runs before any field is set, so a refused record leaves the message untouched. A
// null set_msg with length 0 is accepted and sends an empty text.
bool fillSetChannelInfo(const SetChannelInfoRequest_s& r, rs::channel_master_info& m)
{
    // A length without bytes to read is the caller's mistake: send nothing.
    if (r.set_msg == nullptr && r.set_msg_length != 0) {
        return false;
    }
    m.set__channel_id(r.channel_id);
    // The text is taken by its length and not up to a NUL, so a length of 5 copies five bytes even
    // if one of them is zero. The caller must therefore own at least set_msg_length readable
    // bytes. With length 0 the pointer is not read at all.
    m.set__channel_set_msg(r.set_msg_length != 0 ? std::string(r.set_msg, r.set_msg_length)
                                                 : std::string());
    return true;
}

// One bad enum value refuses the whole profile; nothing is clamped or left out. The five checked
// numbers are gender, platform_type, noble_level, channel_manage_level and anchor_type, while
// vip_level, anchor_level and government_level pass as they are.
bool fillSetUserInfo(const UserInfo_s& r, rs::user_info& m)
{
    m.set__uid(r.uid);
    m.set__header_pic_id(fixedText(r.header_pic_id));
    m.set__car_id(fixedText(r.car_id));
    m.set__grow_value(fixedText(r.grow_value));
    if (!inRange(r.gender, 0, 1)) {
        return false;
    }
    m.set__gender(static_cast<rs::GenderType>(r.gender));
    if (!inRange(r.platform_type, 1, 7)) {
        return false;
    }
    m.set__platform_type(static_cast<rs::PlatformType>(r.platform_type));
    m.set__vip_level(r.vip_level);
    m.set__anchor_level(r.anchor_level);
    // Here 0 is a valid level, unlike platform_type above, where the range starts at 1.
    if (!inRange(r.noble_level, 0, 7)) {
        return false;
    }
    m.set__noble_level(static_cast<rs::NobleLel>(r.noble_level));
    // The inspector levels (7 and 8) come from the server and are never set.
    if (!inRange(r.channel_manage_level, 0, 6)) {
        return false;
    }
    // At this point the value is 0..6. The broadcast and vest operations accept 0..8 for the same
    // enum, so the ranges must not be merged into one shared constant.
    m.set__channel_manage_level(static_cast<rs::manage_level>(r.channel_manage_level));
    if (!inRange(r.anchor_type, 0, 3)) {
        return false;
    }
    m.set__anchor_type(static_cast<rs::AnchorType>(r.anchor_type));
    m.set__calias(fixedText(r.calias));
    m.set__rear_light_icon(fixedText(r.rear_light_icon));
    m.set__cidiograph(fixedText(r.cidiograph));
    m.set__channel_id(r.channel_id);
    m.set__government_level(r.government_level);
    m.set__lumoid(r.lumoid);
    m.set__car_type_id(r.car_type_id);
    return true;
}

// Carries two users: uid, calias and lumoid describe one, the hacker_ fields the other. Swapping
// them would still compile, since the matching fields are copied the same way. set_opt goes out
// unchecked.
bool fillSetChannelBlackList(const SetChannelBlackListRequest_s& r, rs::hacker_user& m)
{
    m.set__uid(r.uid);
    m.set__calias(fixedText(r.calias));
    m.set__lumoid(r.lumoid);
    m.set__channel_id(r.channel_id);
    m.set__hacker_u(r.hacker_u);
    m.set__hacker_calias(fixedText(r.hacker_calias));
    m.set__hacker_lumoid(r.hacker_lumoid);
    m.set__set_opt(r.set_opt);
    m.set__why(fixedText(r.why));
    return true;
}

bool fillSetAmusementTaskFlower(const SetAmusementTaskFlowerRequest_s& r,
                                rs::amusement_task_flower& m)
{
    m.set__uid(r.uid);
    m.set__calias(fixedText(r.calias));
    m.set__lumoid(r.lumoid);
    m.set__channel_id(r.channel_id);
    // The operator_ fields identify a second user, separate from uid, calias and lumoid above.
    m.set__operator_uid(r.operator_uid);
    m.set__operator_calias(fixedText(r.operator_calias));
    m.set__operator_lumoid(r.operator_lumoid);
    m.set__flower_count(r.flower_count);
    m.set__time(r.time);
    return true;
}

bool fillGetChannelManager(const GetChannelManagerRequest_s& r, rs::channel_manage_req& m)
{
    m.set__channel_id(r.channel_id);
    return true;
}

bool fillSetChannelNotice(const SetChannelNoticeRequest_s& r, rs::channel_base_info& m)
{
    m.set__uid(r.uid);
    m.set__channel_id(r.channel_id);
    // The setter's spelling follows the field name in the .proto, so it can change only together
    // with that file.
    m.set__channel_noitce(fixedText(r.notice));
    return true;
}

bool fillSetLiveNotifyMe(const SetLiveNotifyMeRequest_s& r, rs::live_notify_me& m)
{
    m.set__uid(r.uid);
    m.set__channel_id(r.channel_id);
    m.set__ancher_uid(r.ancher_uid);
    m.set__check_opt(r.check_opt);
    return true;
}

// Two users again: operator_ and by_operator_ are separate groups and each must be copied to its
// own counterpart.
bool fillExitChannel(const ExitChannelRequest_s& r, rs::user_close& m)
{
    m.set__operator_uid(r.operator_uid);
    m.set__operator_nick_name(fixedText(r.operator_nick_name));
    m.set__operator_lumoid(r.operator_lumoid);
    m.set__channel_id(r.channel_id);
    m.set__by_operator_uid(r.by_operator_uid);
    m.set__by_operator_nick_name(fixedText(r.by_operator_nick_name));
    m.set__by_operator_lumoid(r.by_operator_lumoid);
    // This check comes last, so on refusal the other fields are already set. Seven values pass, 0
    // to 6.
    if (!inRange(r.close_type, 0, 6)) {
        return false;
    }
    m.set__close_type_(static_cast<rs::close_type>(r.close_type));
    return true;
}

bool fillGetChannelInfo(const GetChannelInfoRequest_s& r, rs::channel_master_req& m)
{
    m.set__channel_id(r.channel_id);
    return true;
}

} // namespace

// The fill function is private to this source and is reached from outside through the pointer
// stored here. The command id must belong to the message type named beside it, and the compiler
// checks only the function's types, not the number.
const RequestOp<EnterChannelRequest_s, rs::enter_info> kEnterChannel{kAccess, 0x3008,
                                                                     &fillEnterChannel};
const RequestOp<SetChannelInfoRequest_s, rs::channel_master_info> kSetChannelInfo{
    kAccess, 0x3001, &fillSetChannelInfo};
const RequestOp<UserInfo_s, rs::user_info> kSetUserInfo{kAccess, 0x3002, &fillSetUserInfo};
const RequestOp<SetChannelBlackListRequest_s, rs::hacker_user> kSetChannelBlackList{
    kAccess, 0x3004, &fillSetChannelBlackList};
const RequestOp<SetAmusementTaskFlowerRequest_s, rs::amusement_task_flower> kSetAmusementTaskFlower{
    kAccess, 0x3007, &fillSetAmusementTaskFlower};
const RequestOp<GetChannelManagerRequest_s, rs::channel_manage_req> kGetChannelManager{
    kAccess, 0x3101, &fillGetChannelManager};
const RequestOp<SetChannelNoticeRequest_s, rs::channel_base_info> kSetChannelNotice{
    kAccess, 0x3009, &fillSetChannelNotice};
const RequestOp<SetLiveNotifyMeRequest_s, rs::live_notify_me> kSetLiveNotifyMe{
    kAccess, 0x300e, &fillSetLiveNotifyMe};
const RequestOp<ExitChannelRequest_s, rs::user_close> kExitChannel{kAccess, 0x3108,
                                                                   &fillExitChannel};
const RequestOp<GetChannelInfoRequest_s, rs::channel_master_req> kGetChannelInfo{
    kAccess, 0x3103, &fillGetChannelInfo};

} // namespace kora::detail
