// Room notifications about the channel: its settings and notice, managers,
// black list, user limits, typing limit and freezes.

#include "dispatch/room/RoomFill.h"
#include "dispatch/room/RoomNotifyHandlers.h"
#include "dispatch/room/RoomNotifySkeleton.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// The shared fill stores a pointer to the settings text and its byte length, so the record depends
// on the parsed message staying alive.
void fillSetChannelInfo(const channel_master_info& m, SetChannelInfoNotify_s& r, ListStore&)
{
    fillChannelSettings(m, r);
}

// The notice is borrowed from the message in the same way as the channel settings text, and must
// be copied by a receiver that keeps it.
void fillSetChannelBaseInfo(const channel_base_info& m, SetChannelBaseInfoNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    // The accessor is spelled _channel_noitce because it follows the message's field name; the
    // record's member is notice. Pointer and length must be read from the same field.
    r.notice = openText(m._channel_noitce());
    r.notice_length = openLength(m._channel_noitce());
}

// Notifications 2012 and 2026 carry all twelve fields of the manager entry.
template <typename R> void fillManagerNotify(const channel_manage_user_info& m, R& r, ListStore&)
{
    // Sets the nine fields shared with the manager list; the lines below add the three that list
    // entries leave out. A field added to the shared fill therefore also reaches GetChannelManager
    // answers.
    fillChannelManager(m, r);
    r.lumoid = m._lumoid();
    copyText(r.operator_calias, m._operator_calias());
    r.operator_lumoid = m._operator_lumoid();
}

// Differs from a black list entry by the reason text alone, which is why the rest is left to the
// shared fill.
void fillSetChannelBlackUser(const hacker_user& m, SetChannelBlackUserNotify_s& r, ListStore&)
{
    fillBlackUser(m, r);
    copyText(r.why, m._why());
}

// Start time and duration are handed over separately, in the message's own units; no end time is
// computed. The channel is spelled channelid here, as in the two limit records below.
void fillFrozenChannel(const frozen_channel& m, FrozenChannelNotify_s& r, ListStore&)
{
    r.channelid = m._channelid();
    r.operator_uid = m._operator_uid();
    copyText(r.reason, m._reason());
    r.start_time = m._start_time();
    r.duration = m._duration();
}

// Names two people: uid, calias and lumoid belong to the limited user, and the operator_ fields to
// whoever acted. operator_type and operator_opt are passed on unchanged, so their meaning is left
// to the receiver.
void fillSetChannelLimitUser(const channel_limit_user& m, SetChannelLimitUserNotify_s& r,
                             ListStore&)
{
    r.channelid = m._channelid();
    r.uid = m._uid();
    r.operator_uid = m._operator_uid();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    copyText(r.operator_calias, m._operator_calias());
    r.operator_lumoid = m._operator_lumoid();
    r.operator_type = m._operator_type();
    r.operator_opt = m._operator_opt();
}

// Carries one user and operator_opt, with no separate operator fields, unlike the user limit
// notification above.
void fillChannelWriteLimit(const channel_typewriting& m, ChannelWriteLimitNotify_s& r, ListStore&)
{
    r.channelid = m._channelid();
    r.uid = m._uid();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    r.operator_opt = m._operator_opt();
}

} // namespace

int HandleNotifySetChannelInfo(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<channel_master_info, SetChannelInfoNotify_s, &fillSetChannelInfo,
                        &IKoraCallBackNotify::OnNotifySetChannelInfo>(context, envelope);
}

int HandleNotifySetChannelBaseInfo(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<channel_base_info, SetChannelBaseInfoNotify_s, &fillSetChannelBaseInfo,
                        &IKoraCallBackNotify::OnNotifySetChannelBaseInfo>(context, envelope);
}

// Shares the message and the fill template with HandleNotifyChannelManageUserInfo; the record type
// and the callback are what tell the two notifications apart. The template must be instantiated
// with the same record type that is named as the second argument.
int HandleNotifySetChannelManager(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<channel_manage_user_info, SetChannelManagerNotify_s,
                        &fillManagerNotify<SetChannelManagerNotify_s>,
                        &IKoraCallBackNotify::OnNotifySetChannelManager>(context, envelope);
}

// ChangeManageUserInfo data arrives in its own record type even though the fields set are the same
// twelve, so a change to fillManagerNotify affects both callbacks.
int HandleNotifyChannelManageUserInfo(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<channel_manage_user_info, ChannelManageUserInfoNotify_s,
                        &fillManagerNotify<ChannelManageUserInfoNotify_s>,
                        &IKoraCallBackNotify::OnNotifyChannelManageUserInfo>(context, envelope);
}

// Parses hacker_user directly, one entry per notification, whereas the black list answer wraps
// many of them in a list message.
int HandleNotifySetChannelBlackUser(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<hacker_user, SetChannelBlackUserNotify_s, &fillSetChannelBlackUser,
                        &IKoraCallBackNotify::OnNotifySetChannelBlackUser>(context, envelope);
}

int HandleNotifyFrozenChannel(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<frozen_channel, FrozenChannelNotify_s, &fillFrozenChannel,
                        &IKoraCallBackNotify::OnNotifyFrozenChannel>(context, envelope);
}

// Reports a change for one user; the complete lists of limited users come from the
// GetChannelLimitUserList answer.
int HandleNotifySetChannelLimitUser(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<channel_limit_user, SetChannelLimitUserNotify_s, &fillSetChannelLimitUser,
                        &IKoraCallBackNotify::OnNotifySetChannelLimitUser>(context, envelope);
}

// Decodes channel_typewriting, which is a different message from the cmd_resp that answers the
// write limit command.
int HandleNotifyChannelWriteLimit(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<channel_typewriting, ChannelWriteLimitNotify_s, &fillChannelWriteLimit,
                        &IKoraCallBackNotify::OnNotifyChannelWriteLimit>(context, envelope);
}

} // namespace kora::dispatch::room
