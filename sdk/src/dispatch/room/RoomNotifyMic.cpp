// Room notifications about the microphone: queue and menu changes, the free
// voice users, microphone bans of the channel and of an anchor.

#include "dispatch/room/RoomFill.h"
#include "dispatch/room/RoomNotifyHandlers.h"
#include "dispatch/room/RoomNotifySkeleton.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// Besides the scalar fields this builds a list in the ListStore, which belongs to decodeNotify and
// is gone once the callback has returned.
void fillControlMic(const notify_control_mic& m, ControlMicNotify_s& r, ListStore& lists)
{
    r.uid = m._uid();
    copyText(r.nick_name, m._nick_name());
    r.lumoid = m._lumoid();
    // The message's accessor is spelled with three n, the record's field with two.
    r.channel_id = m._channnel_id();
    r.type = m._type();
    r.action = m._action();
    // The count is taken from the message, not from the copied list. If the copy goes over budget,
    // decodeNotify sees lists.exceeded() and discards the record, so the receiver does not get a
    // count with an incomplete list.
    r.count = static_cast<std::uint32_t>(m._mic_users_size());
    r.mic_users = copyList<QueueMicUser_s>(lists, m._mic_users(), fillQueueMicUser);
}

// Two parties are copied here, the operator and the to_ user, each with an id, a name and a
// lumoid; keep the to_ fields paired with the to_ accessors.
void fillMicControlMenu(const notify_mic_control_menu& m, MicControlMenuNotify_s& r,
                        ListStore& lists)
{
    r.operator_id = m._operator_id();
    copyText(r.nick_name, m._nick_name());
    r.lumoid = m._lumoid();
    r.to_uid = m._to_uid();
    copyText(r.to_nick_name, m._to_nick_name());
    r.to_lumoid = m._to_lumoid();
    r.channel_id = m._channel_id();
    r.action = m._action_();
    r.count = static_cast<std::uint32_t>(m._mic_users_size());
    // Uses the same element record and element fill as fillControlMic, so a change to
    // fillQueueMicUser affects both notifications.
    r.mic_users = copyList<QueueMicUser_s>(lists, m._mic_users(), fillQueueMicUser);
}

void fillVoiceUserChanged(const free_audio_response& m, VoiceUserChangedNotify_s& r,
                          ListStore& lists)
{
    // This is the message's own result field. It is separate from the int argument of the
    // callback, which decodeNotify passes as 0 for every delivered record.
    r.result = m._result();
    r.channel_id = m._channel_id();
    r.count = m._user_ids_size();
    // The ids are copied as 64-bit numbers with no fill per element; a message with three ids
    // gives a count of 3 and three numbers.
    r.user_ids = copyNumbers<std::uint64_t>(lists, m._user_ids());
}

// Concerns a channel as a whole, so no user is copied; the anchor form below has a uid but no
// channel id.
void fillForbidChannelMic(const forbid_channel_mic& m, ForbidChannelMicNotify_s& r, ListStore&)
{
    r.channelid = m._channelid();
    r.duration = m._duration();
    copyText(r.cause, m._cause());
}

void fillForbidAnchorMic(const forbid_anchor_mic& m, ForbidAnchorMicNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    r.duration = m._duration();
    copyText(r.cause, m._cause());
}

} // namespace

// Returns 0 both for bytes that do not parse and for a user list over budget; the receiver sees
// the same error text for either.
int HandleNotifyControlMic(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<notify_control_mic, ControlMicNotify_s, &fillControlMic,
                        &IKoraCallBackNotify::OnNotifyControlMic>(context, envelope);
}

int HandleNotifyMicControlMenu(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<notify_mic_control_menu, MicControlMenuNotify_s, &fillMicControlMenu,
                        &IKoraCallBackNotify::OnNotifyMicControlMenu>(context, envelope);
}

int HandleNotifyVoiceUserChanged(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<free_audio_response, VoiceUserChangedNotify_s, &fillVoiceUserChanged,
                        &IKoraCallBackNotify::OnNotifyVoiceUserChanged>(context, envelope);
}

int HandleNotifyForbidChannelMic(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<forbid_channel_mic, ForbidChannelMicNotify_s, &fillForbidChannelMic,
                        &IKoraCallBackNotify::OnNotifyForbidChannelMic>(context, envelope);
}

// No list is involved, so the only failure is a message that does not parse.
int HandleNotifyForbidAnchorMic(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<forbid_anchor_mic, ForbidAnchorMicNotify_s, &fillForbidAnchorMic,
                        &IKoraCallBackNotify::OnNotifyForbidAnchorMic>(context, envelope);
}

} // namespace kora::dispatch::room
