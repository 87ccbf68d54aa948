// Room requests: manage levels, collected channels, hearts and the personal
// black list.

#include "requests/RequestFields.h"
#include "requests/RoomRequestOps.h"

namespace kora::detail {
namespace {

namespace rs = roomserver;

// Bits of SetUserBlackListRequest_s::block_type.
constexpr std::uint32_t kBlockVoice = 0x01;
// A mask, so the value is hexadecimal: bit 4, decimal 16. A block_type of 0x11 has both bits set.
constexpr std::uint32_t kBlockMessages = 0x10;

bool fillSetChannelManageUserInfo(const SetChannelManageUserInfoRequest_s& r,
                                  rs::channel_manage_user_info& m)
{
    // vip_lvl, gender and icontail are carried by the record but not sent.
    m.set__operator_uid(r.operator_uid);
    m.set__uid(r.uid);
    m.set__channel_id(r.channel_id);
    // Checked before the conversion below, which would turn -1 into 4294967295.
    if (!inRange(r.channel_manage_level, 0, 6)) {
        return false;
    }
    // This message takes the level as a plain number, so the cast goes to std::uint32_t and not to
    // rs::manage_level as in fillSetUserInfo.
    m.set__channel_manage_level(static_cast<std::uint32_t>(r.channel_manage_level));
    m.set__set_opt(r.set_opt);
    m.set__calias(fixedText(r.calias));
    m.set__lumoid(r.lumoid);
    m.set__operator_calias(fixedText(r.operator_calias));
    m.set__operator_lumoid(r.operator_lumoid);
    return true;
}

bool fillSetCollectionUserChannel(const SetCollectionUserChannelRequest_s& r,
                                  rs::user_collection_channel& m)
{
    m.set__uid(r.uid);
    // The message field is repeated, hence add and not set; the record holds a single channel, so
    // one entry is added.
    m.add__channel_id(r.channel_id);
    m.set__remarks(fixedText(r.remarks));
    m.set__set_opt(r.set_opt);
    return true;
}

bool fillSetAmusementTaskHeart(const SetAmusementTaskHeartRequest_s& r, rs::amusement_task_heart& m)
{
    m.set__uid(r.uid);
    m.set__channel_id(r.channel_id);
    m.set__operator_uid(r.operator_uid);
    m.set__calias(fixedText(r.calias));
    m.set__lumoid(r.lumoid);
    m.set__operator_calias(fixedText(r.operator_calias));
    m.set__operator_lumoid(r.operator_lumoid);
    return true;
}

// block_type picks the list that receives user_id: 0x01 gives the voice list, 0x10 the message
// list, 0x11 the voice list alone. With neither bit, as in 0x02, both lists stay empty and the
// request is still accepted with uid and operator_opt. Blocking both ways therefore takes two
// requests.
bool fillSetUserBlackList(const SetUserBlackListRequest_s& r, rs::user_hacker_user_list& m)
{
    m.set__uid(r.uid);
    // One list at most; voice wins when both bits are set.
    if ((r.block_type & kBlockVoice) != 0) {
        m.add__hacker_voice_u(r.user_id);
    } else if ((r.block_type & kBlockMessages) != 0) {
        m.add__hacker_msg_u(r.user_id);
    }
    m.set__operator_opt(r.operator_opt);
    return true;
}

} // namespace

// The ids in this group do not follow the order of the definitions (0x3017, 0x301e, 0x3016,
// 0x3121), so a new one cannot be derived by counting on from its neighbour.
const RequestOp<SetChannelManageUserInfoRequest_s, rs::channel_manage_user_info>
    kSetChannelManageUserInfo{kAccess, 0x3017, &fillSetChannelManageUserInfo};
const RequestOp<SetCollectionUserChannelRequest_s, rs::user_collection_channel>
    kSetCollectionUserChannel{kAccess, 0x301e, &fillSetCollectionUserChannel};
const RequestOp<SetAmusementTaskHeartRequest_s, rs::amusement_task_heart> kSetAmusementTaskHeart{
    kAccess, 0x3016, &fillSetAmusementTaskHeart};
const RequestOp<SetUserBlackListRequest_s, rs::user_hacker_user_list> kSetUserBlackList{
    kAccess, 0x3121, &fillSetUserBlackList};

} // namespace kora::detail
