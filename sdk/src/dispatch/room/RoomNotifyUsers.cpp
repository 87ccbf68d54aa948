// Room notifications about the users of a room: arrivals and profile changes,
// departures and kicks, nobles, public numbers, VIP signs, cars.

#include "dispatch/room/RoomFill.h"
#include "dispatch/room/RoomNotifyHandlers.h"
#include "dispatch/room/RoomNotifySkeleton.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// The message type is fixed and only the record type is a parameter. Both handlers that use it,
// for 2000 and 2017, instantiate it with UserOnlineNotify_s.
template <typename R> void fillUserOnline(const user_info& m, R& r, ListStore&)
{
    // The user fields are set by the shared helper; the head was set by decodeNotify before this
    // call and must not be cleared here.
    fillUserInfo(m, r);
}

// Copies a single number. The group it applies to is in the record's head, not in this message.
void fillOnlineUserCount(const online_user_count& m, OnlineUserCountNotify_s& r, ListStore&)
{
    r.user_count = m._user_count();
}

// Two parties are copied, operator and by_operator, each with a uid, a nick name and a lumoid. The
// field names differ only by the prefix, so a mix-up would compile unnoticed.
void fillExitChannel(const user_close& m, ExitChannelNotify_s& r, ListStore&)
{
    r.operator_uid = m._operator_uid();
    copyText(r.operator_nick_name, m._operator_nick_name());
    r.operator_lumoid = m._operator_lumoid();
    r.channel_id = m._channel_id();
    r.by_operator_uid = m._by_operator_uid();
    copyText(r.by_operator_nick_name, m._by_operator_nick_name());
    r.by_operator_lumoid = m._by_operator_lumoid();
    // The accessor ends in an underscore, unlike its neighbours; the value is passed on
    // uninterpreted.
    r.close_type = m._close_type_();
}

// Here the second party is operator, whereas in fillExitChannel operator is the first party and
// by_operator the second.
void fillKickChannelUser(const kick_user_notify& m, KickChannelUserNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    r.operator_uid = m._operator_uid();
    copyText(r.calias, m._calias());
    copyText(r.operator_calias, m._operator_calias());
    r.lumoid = m._lumoid();
    r.operator_lumoid = m._operator_lumoid();
    r.channel_id = m._channel_id();
    // Copied as it arrives, with no conversion of units or check of range.
    r.duration = m._duration();
    copyText(r.reason, m._reason());
}

// set_noble and renew_noble carry the same fields.
template <typename M, typename R> void fillNoble(const M& m, R& r, ListStore&)
{
    // Matched by name for both instantiations, so a field added here must exist in set_noble,
    // renew_noble and both of their records.
    r.uid = m._uid();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    r.channel_id = m._channel_id();
    r.noble_level = m._noble_level();
    r.anchor_id = m._anchor_id();
    r.time = m._time();
}

// Carries only the uid and the lumoid; no name comes with them.
void fillUserUpdateLumoid(const user_apply_lumoid& m, UserUpdateLumoidNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    r.lumoid = m._lumoid();
}

void fillUserSignVip(const user_sign_vip_notify& m, UserSignVipNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    r.vip_level = m._vip_level();
}

// Copies a subset of a user's data, with no lumoid or level. Field names such as gerder and
// cidiograph follow the message's spelling.
void fillUserUpdateBaseInfo(const set_user_base_info& m, UserUpdateBaseInfoNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    copyText(r.calias, m._calias());
    r.gerder = m._gerder();
    copyText(r.header_pic_id, m._header_pic_id());
    copyText(r.cidiograph, m._cidiograph());
}

// Passes only the car's type id; details of the car are not part of this message.
void fillUserUpdateCar(const user_update_car& m, UserUpdateCarNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    r.car_type_id = m._car_type_id();
}

} // namespace

// Shares its message, record and fill with HandleNotifySetUserInfo below, so a change to any of
// them reaches both operations.
int HandleNotifyUserOnline(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<user_info, UserOnlineNotify_s, &fillUserOnline<UserOnlineNotify_s>,
                        &IKoraCallBackNotify::OnNotifyUserOnline>(context, envelope);
}

// Only the operation tells the receiver that this is 2017 and not 2000, since the record holds no
// message type.
int HandleNotifySetUserInfo(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<user_info, UserOnlineNotify_s, &fillUserOnline<UserOnlineNotify_s>,
                        &IKoraCallBackNotify::OnNotifySetUserInfo>(context, envelope);
}

int HandleNotifyOnlineUserCount(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<online_user_count, OnlineUserCountNotify_s, &fillOnlineUserCount,
                        &IKoraCallBackNotify::OnNotifyOnlineUserCount>(context, envelope);
}

// The record is zeroed before the fill runs, so a field that the fill does not assign reaches the
// receiver as zero.
int HandleNotifyExitChannel(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<user_close, ExitChannelNotify_s, &fillExitChannel,
                        &IKoraCallBackNotify::OnNotifyExitChannel>(context, envelope);
}

int HandleNotifyKickChannelUser(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<kick_user_notify, KickChannelUserNotify_s, &fillKickChannelUser,
                        &IKoraCallBackNotify::OnNotifyKickChannelUser>(context, envelope);
}

// This and HandleNotifyRenewNoble use separate instantiations of fillNoble, so the two records
// remain distinct types although they are filled alike.
int HandleNotifySetNoble(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<set_noble, SetNobleNotify_s, &fillNoble<set_noble, SetNobleNotify_s>,
                        &IKoraCallBackNotify::OnNotifySetNoble>(context, envelope);
}

int HandleNotifyRenewNoble(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<renew_noble, RenewNobleNotify_s,
                        &fillNoble<renew_noble, RenewNobleNotify_s>,
                        &IKoraCallBackNotify::OnNotifyRenewNoble>(context, envelope);
}

// The operation's parameter must be the record type named here; a mismatch fails to compile,
// because decodeNotify takes the operation as a typed member pointer.
int HandleNotifyUserUpdateLumoid(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<user_apply_lumoid, UserUpdateLumoidNotify_s, &fillUserUpdateLumoid,
                        &IKoraCallBackNotify::OnNotifyUserUpdateLumoid>(context, envelope);
}

int HandleNotifyUserSignVip(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<user_sign_vip_notify, UserSignVipNotify_s, &fillUserSignVip,
                        &IKoraCallBackNotify::OnNotifyUserSignVip>(context, envelope);
}

int HandleNotifyUserUpdateBaseInfo(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<set_user_base_info, UserUpdateBaseInfoNotify_s, &fillUserUpdateBaseInfo,
                        &IKoraCallBackNotify::OnNotifyUserUpdateBaseInfo>(context, envelope);
}

// As with the other decoders here, a failed parse goes to OnNotifyMessageError and this operation
// is not called.
int HandleNotifyUserUpdateCar(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<user_update_car, UserUpdateCarNotify_s, &fillUserUpdateCar,
                        &IKoraCallBackNotify::OnNotifyUserUpdateCar>(context, envelope);
}

} // namespace kora::dispatch::room
