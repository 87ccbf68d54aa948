#pragma once

// Filling room records from parsed room-server messages. Where an answer and
// a notification (or a list element) carry the same message fields under the
// same names, the fill is written once here as a template over the record and
// shared; each decoder adds only what its record does differently. Records
// arrive zero-filled, so absent message fields leave the message's default.

#include "RoomAnswerRecords.h"
#include "dispatch/room/ListStore.h"
#include "roomserver-v1.74.pb.h"
#include "util/TextCopy.h"

#include <cstdint>
#include <string>

namespace kora::dispatch::room {

// ---- Lists ------------------------------------------------------------------

// An array of `source.size()` elements from the store, each filled from its
// message element in message order; null for an empty list or when the store
// refuses (the decoder then drops the frame).
template <typename T, typename Repeated, typename FillElement>
T* copyList(ListStore& lists, const Repeated& source, FillElement fillElement)
{
    T* array = lists.allocate<T>(source.size());
    if (array != nullptr) {
        for (int i = 0; i < source.size(); ++i) {
            fillElement(source.Get(i), array[i], lists);
        }
    }
    return array;
}

// An array of plain numbers.
template <typename T, typename Repeated> T* copyNumbers(ListStore& lists, const Repeated& source)
{
    T* array = lists.allocate<T>(source.size());
    if (array != nullptr) {
        for (int i = 0; i < source.size(); ++i) {
            array[i] = static_cast<T>(source.Get(i));
        }
    }
    return array;
}

// An open text: the pointer to the zero-terminated text inside the parsed
// message, valid while the message lives.
inline const char* openText(const std::string& text)
{
    return text.c_str();
}

inline std::uint32_t openLength(const std::string& text)
{
    return static_cast<std::uint32_t>(text.size());
}

// ---- Shared fills -----------------------------------------------------------

// user_info: the room profile answer, the online list's elements and the
// user-online and user-changed notifications.
template <typename R> void fillUserInfo(const roomserver::user_info& m, R& r)
{
    r.uid = m._uid();
    copyText(r.header_pic_id, m._header_pic_id());
    copyText(r.car_id, m._car_id());
    copyText(r.grow_value, m._grow_value());
    r.gender = m._gender();
    r.platform_type = m._platform_type();
    r.vip_level = m._vip_level();
    r.anchor_level = m._anchor_level();
    r.noble_level = m._noble_level();
    r.channel_manage_level = m._channel_manage_level();
    r.anchor_type = m._anchor_type();
    copyText(r.calias, m._calias());
    copyText(r.rear_light_icon, m._rear_light_icon());
    copyText(r.cidiograph, m._cidiograph());
    r.channel_id = m._channel_id();
    r.government_level = m._government_level();
    r.lumoid = m._lumoid();
    r.car_type_id = m._car_type_id();
}

// The first ten fields of anchor_info, which mic_anchor_info repeats under
// the same numbers (its anchor type is a plain number).
template <typename M, typename R> void fillAnchorBasics(const M& m, R& r)
{
    r.user_id = m._user_id();
    copyText(r.anchor_calias, m._anchor_calias());
    copyText(r.anchor_rear_light_icon, m._anchor_rear_light_icon());
    r.anchor_type = static_cast<std::int32_t>(m._anchor_type());
    r.anchor_union_id = m._anchor_union_id();
    r.anchor_grow_level = m._anchor_grow_level();
    r.anchor_grow_value = m._anchor_grow_value();
    copyText(r.anchor_header_pic_id, m._anchor_header_pic_id());
    r.anchor_rose_total = m._anchor_rose_total();
    r.anchor_live_notify_total = m._anchor_live_notify_total();
}

// anchor_info: the anchor profile answer and notification.
template <typename R> void fillAnchorInfo(const roomserver::anchor_info& m, R& r)
{
    fillAnchorBasics(m, r);
    r.anchor_contract = m._anchor_contract();
    r.operate_opt = m._operate_opt();
    r.age = m._age();
    r.birthday_month = m._birthday_month();
    r.birthday_day = m._birthday_day();
    copyText(r.constellation, m._constellation());
    copyText(r.address1, m._address1());
    copyText(r.address2, m._address2());
    copyText(r.address3, m._address3());
    copyText(r.person_explanation, m._person_explanation());
    r.lumoid = m._lumoid();
    r.live_notify_me = m._live_notify_me();
    r.current_level_begin_value = m._current_level_begin_value();
    r.next_level_begin_value = m._next_level_begin_value();
}

// expend_top_user: the top-spender list's elements and notification.
template <typename R> void fillExpendTopUser(const roomserver::expend_top_user& m, R& r)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    r.ancher_uid = m._ancher_uid();
    r.expend_kb_sum = m._expend_kb_sum();
    r.noble_level = m._noble_level();
    r.guard_level = m._guard_level();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    copyText(r.ancher_calias, m._ancher_calias());
    r.ancher_lumoid = m._ancher_lumoid();
}

// channel_manage_user_info: the nine fields of a manager list's element; the
// manager notifications carry three more.
template <typename R> void fillChannelManager(const roomserver::channel_manage_user_info& m, R& r)
{
    r.uid = m._uid();
    r.vip_lvl = m._vip_lvl();
    r.channel_id = m._channel_id();
    r.gender = m._gender();
    r.channel_manage_level = m._channel_manage_level();
    copyText(r.calias, m._calias());
    copyText(r.icontail, m._icontail());
    r.set_opt = m._set_opt();
    r.operator_uid = m._operator_uid();
}

// hacker_user: the eight fields of a black list's element; the notification
// adds the reason.
template <typename R> void fillBlackUser(const roomserver::hacker_user& m, R& r)
{
    r.uid = m._uid();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    r.channel_id = m._channel_id();
    r.hacker_u = m._hacker_u();
    copyText(r.hacker_calias, m._hacker_calias());
    r.hacker_lumoid = m._hacker_lumoid();
    r.set_opt = m._set_opt();
}

// channel_master_info: the channel settings answer and notification.
template <typename R> void fillChannelSettings(const roomserver::channel_master_info& m, R& r)
{
    r.channel_id = m._channel_id();
    r.set_msg = openText(m._channel_set_msg());
    r.set_msg_length = openLength(m._channel_set_msg());
}

// global_gift_conf: the gift document answer and notification.
template <typename R> void fillGiftDocument(const roomserver::global_gift_conf& m, R& r)
{
    r.json = openText(m._gift_json());
    r.json_length = openLength(m._gift_json());
}

// cmd_resp: the generic status answer and the records that repeat its four
// fields (in their own order).
template <typename R> void fillCmdResp(const roomserver::cmd_resp& m, R& r)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    r.ancher_uid = m._ancher_uid();
    r.process_flag = m._process_flag();
}

// amusement_task: the task answer, and the task block that ends the flower
// and heart answers.
template <typename R> void fillAmusementTask(const roomserver::amusement_task& m, R& r)
{
    r.uid = m._uid();
    r.time = m._time();
    r.amusement_level = m._amusement_level();
    r.amusement_value = m._amusement_value();
    r.amusement_task_level = m._amusement_task_level();
    r.amusement_current_task_step = m._amusement_current_task_step();
    r.amusement_current_task_number = m._amusement_current_task_number();
    r.flower = m._flower();
    r.heart = m._heart();
    r.current_level_start_value = m._current_level_start_value();
    r.next_level_start_value = m._next_level_start_value();
}

// ---- Shared list elements ---------------------------------------------------

void fillSupportingTeamUser(const roomserver::supporting_team& m, SupportingTeamUser_s& r,
                            ListStore& lists);
void fillQueueMicUser(const roomserver::queue_mic_user& m, QueueMicUser_s& r, ListStore& lists);

} // namespace kora::dispatch::room
