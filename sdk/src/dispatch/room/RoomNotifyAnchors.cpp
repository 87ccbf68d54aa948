// Room notifications about anchors: profiles, the microphone start, live
// starts and subscribers, supporting teams and the top spender.

#include "dispatch/room/RoomFill.h"
#include "dispatch/room/RoomNotifyHandlers.h"
#include "dispatch/room/RoomNotifySkeleton.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// Delivers the anchor's uid and the team as an array from the store, one SupportingTeamUser_s per
// message element. An empty team gives count 0 and a null users pointer.
void fillSupportingTeam(const supporting_team_list& m, SupportingTeamNotify_s& r, ListStore& lists)
{
    r.ancher_uid = m._ancher_uid();
    // Protobuf reports sizes as a signed int that is never negative, so the conversion to unsigned
    // keeps the value.
    r.count = static_cast<std::uint32_t>(m._supporting_team_list_size());
    r.users =
        copyList<SupportingTeamUser_s>(lists, m._supporting_team_list(), fillSupportingTeamUser);
}

// count is a number carried by the message itself, not the length of a list, so there is no array
// to go with it.
void fillSubscribeLiveCount(const live_notify_me_count& m, SubscribeLiveCountNotify_s& r,
                            ListStore&)
{
    r.ancher_uid = m._ancher_uid();
    r.channel_id = m._channel_id();
    r.count = m._count();
}

// Adds the store parameter that the notification decoder's fill has and the shared fill lacks; the
// list is not used.
void fillExpendTopUserChange(const expend_top_user& m, ExpendTopUserChangeNotify_s& r, ListStore&)
{
    fillExpendTopUser(m, r);
}

// The shared fill sets the complete profile, including the fields common with the microphone
// start.
void fillSetAnchorInfo(const anchor_info& m, SetAnchorInfoNotify_s& r, ListStore&)
{
    fillAnchorInfo(m, r);
}

// Describes one team member, so the user's fields sit directly in the record beside the anchor's
// uid. They are the same five that fillSupportingTeamUser copies, but from a different message
// type, so a field added to one must be added to the other by hand.
void fillChangeSupportingTeam(const change_supporting_team& m, ChangeSupportingTeamNotify_s& r,
                              ListStore&)
{
    r.ancher_uid = m._ancher_uid();
    r.user_id = m._user_id();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
    r.intimate_level = m._intimate_level();
    r.intimate_value = m._intimate_value();
}

// mic_anchor_info is not an anchor_info, so fillAnchorInfo cannot take it. The template
// fillAnchorBasics accepts either message and sets the first ten fields; the three lines after it
// add what this message has beyond those.
void fillAnchorMicStarted(const mic_anchor_info& m, AnchorMicStartedNotify_s& r, ListStore&)
{
    fillAnchorBasics(m, r);
    r.lumoid = m._lumoid();
    r.current_level_begin_value = m._current_level_begin_value();
    r.next_level_begin_value = m._next_level_begin_value();
}

// Here the anchor is identified by anchor_id, while the profile records use user_id. The field
// names follow the message, so the two cannot share a fill.
void fillLiveStarted(const live_started_notify& m, LiveStartedNotify_s& r, ListStore&)
{
    r.anchor_id = m._anchor_id();
    r.channel_id = m._channel_id();
    copyText(r.anchor_calias, m._anchor_calias());
    copyText(r.anchor_header_pic_id, m._anchor_header_pic_id());
    r.lumoid = m._lumoid();
    r.anchor_union_id = m._anchor_union_id();
}

} // namespace

// The handlers stand outside the unnamed namespace so that code in other sources can call them.
// They receive an envelope instead of the raw frame that answer handlers take, and this source has
// no table rows for them.
int HandleNotifySupportingTeam(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<supporting_team_list, SupportingTeamNotify_s, &fillSupportingTeam,
                        &IKoraCallBackNotify::OnNotifySupportingTeam>(context, envelope);
}

int HandleNotifySubscribeLiveCount(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<live_notify_me_count, SubscribeLiveCountNotify_s, &fillSubscribeLiveCount,
                        &IKoraCallBackNotify::OnNotifySubscribeLiveCount>(context, envelope);
}

int HandleNotifyExpendTopUserChange(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<expend_top_user, ExpendTopUserChangeNotify_s, &fillExpendTopUserChange,
                        &IKoraCallBackNotify::OnNotifyExpendTopUserChange>(context, envelope);
}

int HandleNotifySetAnchorInfo(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<anchor_info, SetAnchorInfoNotify_s, &fillSetAnchorInfo,
                        &IKoraCallBackNotify::OnNotifySetAnchorInfo>(context, envelope);
}

// Reports a change to a single member; the entire team arrives through HandleNotifySupportingTeam
// with a different record and callback.
int HandleNotifyChangeSupportingTeam(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<change_supporting_team, ChangeSupportingTeamNotify_s,
                        &fillChangeSupportingTeam,
                        &IKoraCallBackNotify::OnNotifyChangeSupportingTeam>(context, envelope);
}

// Uses the shorter microphone-start record, so the callback gets no contract, birthday or address
// fields.
int HandleNotifyAnchorMicStarted(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<mic_anchor_info, AnchorMicStartedNotify_s, &fillAnchorMicStarted,
                        &IKoraCallBackNotify::OnNotifyAnchorMicStarted>(context, envelope);
}

int HandleNotifyLiveStarted(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<live_started_notify, LiveStartedNotify_s, &fillLiveStarted,
                        &IKoraCallBackNotify::OnNotifyLiveStarted>(context, envelope);
}

} // namespace kora::dispatch::room
