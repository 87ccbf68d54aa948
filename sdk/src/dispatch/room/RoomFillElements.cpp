/*
 * Copies one supporting-team member or one microphone-queue user from its message element into a
 * record. Both functions accept the ListStore that copyList hands to element fills but allocate
 * nothing from it, and their external linkage lets several decoders share one definition.
 */
#include "dispatch/room/RoomFill.h"

namespace kora::dispatch::room {

void fillSupportingTeamUser(const roomserver::supporting_team& m, SupportingTeamUser_s& r,
                            ListStore&)
{
    r.user_id = m._user_id();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    r.intimate_level = m._intimate_level();
    r.intimate_value = m._intimate_value();
}

void fillQueueMicUser(const roomserver::queue_mic_user& m, QueueMicUser_s& r, ListStore&)
{
    r.uid = m._uid();
    r.gender = m._gender();
    r.channel_manage_level = m._channel_manage_level();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    copyText(r.rear_light_icon, m._rear_light_icon());
    copyText(r.header_pic_id, m._header_pic_id());
    r.noble_level = m._noble_level();
    r.anchor_type = m._anchor_type();
}

} // namespace kora::dispatch::room
