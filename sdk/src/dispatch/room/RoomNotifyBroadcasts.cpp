// Room notifications that post text to the room: the channel system
// broadcast, system broadcasts, role-addressed channel broadcasts, trumpets.

#include "dispatch/room/RoomFill.h"
#include "dispatch/room/RoomNotifyHandlers.h"
#include "dispatch/room/RoomNotifySkeleton.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// The text is not copied: broadcast_msg points into the parsed message and dies with it. A
// receiver that needs the text after the callback returns must copy it.
void fillSetChannelBroadcast(const channel_sys_broadcast& m, SetChannelBroadcastNotify_s& r,
                             ListStore&)
{
    r.channel_id = m._channel_id();
    r.broadcast_msg = openText(m._broadcast_msg());
    // The length counts bytes without the closing zero: "hello" gives 5, and a character stored as
    // several UTF-8 bytes counts several times.
    r.broadcast_msg_length = openLength(m._broadcast_msg());
}

// Unlike the channel system broadcast, the texts go through copyText and have no length fields.
// The three times and stat are passed on as received; no check here drops an entry by its endtime.
void fillBroadcastMsg(const broadcast_msg& m, BroadcastMsgNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    copyText(r.title, m._title());
    copyText(r.content, m._content());
    copyText(r.url, m._url());
    copyText(r.pic, m._pic());
    r.type = m._type();
    r.addtime = m._addtime();
    r.pubtime = m._pubtime();
    r.endtime = m._endtime();
    r.stat = m._stat();
    copyText(r.putname, m._putname());
}

// The role levels addressed are a repeated number field, delivered as an array with level_count
// entries. For levels 1 and 3, level_count is 2 and manage_levels holds 1, 3; for no levels the
// pointer is null. The fill does not test the local user's level against them.
void fillSetBroadcast(const channel_broadcast& m, SetBroadcastNotify_s& r, ListStore& lists)
{
    r.channel_id = m._channel_id();
    r.level_count = m._channel_manage_level_size();
    r.manage_levels = copyNumbers<std::int32_t>(lists, m._channel_manage_level());
    r.font = m._font();
    r.font_size = m._font_size();
    r.font_colour = m._font_colour();
    copyText(r.broadcast_msg, m._broadcast_msg());
    r.uid = m._uid();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
}

// Carries the sender's name and number next to the text, unlike the status answer to the trumpet
// command, which has its own record and handler.
void fillShoutTrumpet(const shout_trumpet& m, ShoutTrumpetNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    copyText(r.msg, m._msg());
    r.time = m._time();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
}

} // namespace

// The record filled here borrows its text from the message, so the message has to stay alive until
// the callback has returned.
int HandleNotifySetChannelBroadcast(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<channel_sys_broadcast, SetChannelBroadcastNotify_s,
                        &fillSetChannelBroadcast,
                        &IKoraCallBackNotify::OnNotifySetChannelBroadcast>(context, envelope);
}

int HandleNotifyBroadcastMsg(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<broadcast_msg, BroadcastMsgNotify_s, &fillBroadcastMsg,
                        &IKoraCallBackNotify::OnNotifyBroadcastMsg>(context, envelope);
}

// One of the handlers here whose fill allocates: the levels array comes from the store, so a
// refused allocation leaves manage_levels null with a non-zero level_count.
int HandleNotifySetBroadcast(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<channel_broadcast, SetBroadcastNotify_s, &fillSetBroadcast,
                        &IKoraCallBackNotify::OnNotifySetBroadcast>(context, envelope);
}

int HandleNotifyShoutTrumpet(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<shout_trumpet, ShoutTrumpetNotify_s, &fillShoutTrumpet,
                        &IKoraCallBackNotify::OnNotifyShoutTrumpet>(context, envelope);
}

} // namespace kora::dispatch::room
