// Room notifications about presents: flowers, hearts and gifts.

#include "dispatch/room/RoomFill.h"
#include "dispatch/room/RoomNotifyHandlers.h"
#include "dispatch/room/RoomNotifySkeleton.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// The seven fields that the flower task and the heart task share.
template <typename Task, typename R> void fillTaskParties(const Task& task, R& r)
{
    // Fields are matched by name at compile time, so both task messages and both records must keep
    // these names. Time is not part of this set; each caller copies it.
    r.uid = task._uid();
    r.channel_id = task._channel_id();
    r.operator_uid = task._operator_uid();
    copyText(r.calias, task._calias());
    r.lumoid = task._lumoid();
    copyText(r.operator_calias, task._operator_calias());
    r.operator_lumoid = task._operator_lumoid();
}

// Flattens a nested message: the parties, time and one count come from the inner task, the level
// and the other count from the outer notification.
void fillSendFlower(const send_flower_notify& m, SendFlowerNotify_s& r, ListStore&)
{
    const amusement_task_flower& task = m._flower_task();
    fillTaskParties(task, r);
    // Both the task and the notification have a _flower_count. The task's goes to
    // task_flower_count and the notification's to flower_count below; swapping them would still
    // compile.
    r.task_flower_count = task._flower_count();
    r.time = task._time();
    r.vip_level = m._vip_level();
    r.flower_count = m._flower_count();
}

void fillClickHeart(const click_heart_notify& m, ClickHeartNotify_s& r, ListStore&)
{
    // A reference is enough, since the parsed message outlives the fill.
    const amusement_task_heart& task = m._heart_task();
    fillTaskParties(task, r);
    r.time = task._time();
    // From here on the values belong to the outer notification, not to the heart task.
    r.anchor_grow_level = m._anchor_grow_level();
    r.anchor_grow_value = m._anchor_grow_value();
    r.current_level_begin_value = m._current_level_begin_value();
    r.next_level_begin_value = m._next_level_begin_value();
}

// This message is flat and names its second party ancher, not operator, so fillTaskParties does
// not fit it.
void fillSendGift(const purchase_action_broadcast& m, SendGiftNotify_s& r, ListStore&)
{
    r.uid = m._uid();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    r.usr_noble_level = m._usr_noble_level();
    r.ancher_uid = m._ancher_uid();
    copyText(r.ancher_calias, m._ancher_calias());
    r.ancher_lumoid = m._ancher_lumoid();
    r.gift_id = m._gift_id();
    r.count = m._count();
    r.channel_id = m._channel_id();
    r.continus_pay = m._continus_pay();
    r.continue_count = m._continue_count();
}

} // namespace

// On success the receiver gets the record during this call; the record is a local of decodeNotify,
// so a receiver that needs it later must copy it.
int HandleNotifySendFlower(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<send_flower_notify, SendFlowerNotify_s, &fillSendFlower,
                        &IKoraCallBackNotify::OnNotifySendFlower>(context, envelope);
}

int HandleNotifyClickHeart(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<click_heart_notify, ClickHeartNotify_s, &fillClickHeart,
                        &IKoraCallBackNotify::OnNotifyClickHeart>(context, envelope);
}

// Returns 0 without calling OnNotifySendGift when the bytes do not parse.
int HandleNotifySendGift(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<purchase_action_broadcast, SendGiftNotify_s, &fillSendGift,
                        &IKoraCallBackNotify::OnNotifySendGift>(context, envelope);
}

} // namespace kora::dispatch::room
