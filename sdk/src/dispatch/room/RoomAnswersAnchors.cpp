// Room answers about anchors: the anchor's profile, intimacy, supporting
// team, top spenders, the live-start notice, and the amusement task with its
// flower and heart actions.

#include "dispatch/room/RoomAnswerSkeleton.h"
#include "dispatch/room/RoomFill.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// Gives fillAnchorInfo the three-parameter shape that AnswerFill requires. The store stays unnamed
// because this fill takes no array from it.
void fillGetAnchorInfo(const anchor_info& m, GetAnchorInfoResponse_s& r, ListStore&)
{
    fillAnchorInfo(m, r);
}

void fillGetIntimate(const anchor_intimate& m, GetIntimateResponse_s& r, ListStore&)
{
    r.user_id = m._user_id();
    r.ancher_uid = m._ancher_uid();
    r.intimate_level = m._intimate_level();
    r.intimate_value = m._intimate_value();
    r.rank = m._rank();
}

void fillGetSupportTeams(const supporting_team_list& m, GetSupportTeamsResponse_s& r,
                         ListStore& lists)
{
    r.ancher_uid = m._ancher_uid();
    // The count comes from the message, the array from the store. If the store refuses the array
    // the two may disagree, but decodeAnswer then sees exceeded() and drops the record before the
    // receiver can read it.
    r.user_count = m._supporting_team_list_size();
    r.users =
        copyList<SupportingTeamUser_s>(lists, m._supporting_team_list(), fillSupportingTeamUser);
}

// Adapter for copyList, whose element fills take the store as a third argument so that an element
// can own lists. This element has none.
void fillExpendTopUserElement(const expend_top_user& m, ExpendTopUser_s& r, ListStore&)
{
    fillExpendTopUser(m, r);
}

void fillGetExpendTopUser(const expend_top_user_list& m, GetExpendTopUserResponse_s& r,
                          ListStore& lists)
{
    r.user_count = m._calias_size();
    r.users = copyList<ExpendTopUser_s>(lists, m._calias(), fillExpendTopUserElement);
}

void fillNotifyLiveStart(const notify_live_start_response& m, NotifyLiveStartResponse_s& r,
                         ListStore&)
{
    r.result = m._result();
    r.anchor_id = m._anchor_id();
    r.channel_id = m._channel_id();
}

// Here the task is the whole body, while the flower and heart answers carry it as a nested
// message. All three end in fillAmusementTask.
void fillGetAmusementTask(const amusement_task& m, GetAmusementTaskResponse_s& r, ListStore&)
{
    fillAmusementTask(m, r);
}

void fillSetAmusementTaskFlower(const send_flower_response& m, SetAmusementTaskFlowerResponse_s& r,
                                ListStore&)
{
    r.user_id = m._user_id();
    r.anchor_id = m._anchor_id();
    r.amusement_inc_value = m._amusement_inc_value();
    // The task's values go into the answer's own record. A protobuf getter returns a default
    // instance for an unset message field, so _task() can be read even when the server left it
    // out.
    fillAmusementTask(m._task(), r);
}

// Shares the ids, amusement_inc_value and the nested task with the flower fill, so a change to
// that part usually concerns both.
void fillSetAmusementTaskHeart(const click_heart_response& m, SetAmusementTaskHeartResponse_s& r,
                               ListStore&)
{
    r.user_id = m._user_id();
    r.anchor_id = m._anchor_id();
    r.intimate_level = m._intimate_level();
    r.intimate_value = m._intimate_value();
    r.rank = m._rank();
    r.intimate_inc_value = m._intimate_inc_value();
    r.amusement_inc_value = m._amusement_inc_value();
    r.anchor_grow_inc_value = m._anchor_grow_inc_value();
    fillAmusementTask(m._task(), r);
}

// Message, record, fill and operation are template arguments, so a fill or callback for another
// record type does not compile. The result is 1 when the record was handed to context.notify and 0
// when the command error was reported instead.
int HandleGetAnchorInfo(const Context& context, const char* frame)
{
    return decodeAnswer<anchor_info, GetAnchorInfoResponse_s, &fillGetAnchorInfo,
                        &IKoraCallBackNotify::OnGetAnchorInfo>(context, frame);
}

int HandleGetIntimate(const Context& context, const char* frame)
{
    return decodeAnswer<anchor_intimate, GetIntimateResponse_s, &fillGetIntimate,
                        &IKoraCallBackNotify::OnGetIntimate>(context, frame);
}

int HandleGetSupportTeams(const Context& context, const char* frame)
{
    return decodeAnswer<supporting_team_list, GetSupportTeamsResponse_s, &fillGetSupportTeams,
                        &IKoraCallBackNotify::OnGetSupportTeams>(context, frame);
}

// The users array belongs to the store inside decodeAnswer and is freed on return, so a receiver
// must copy the entries it wants to keep.
int HandleGetExpendTopUser(const Context& context, const char* frame)
{
    return decodeAnswer<expend_top_user_list, GetExpendTopUserResponse_s, &fillGetExpendTopUser,
                        &IKoraCallBackNotify::OnGetExpendTopUser>(context, frame);
}

int HandleNotifyLiveStart(const Context& context, const char* frame)
{
    return decodeAnswer<notify_live_start_response, NotifyLiveStartResponse_s, &fillNotifyLiveStart,
                        &IKoraCallBackNotify::OnNotifyLiveStart>(context, frame);
}

int HandleGetAmusementTask(const Context& context, const char* frame)
{
    return decodeAnswer<amusement_task, GetAmusementTaskResponse_s, &fillGetAmusementTask,
                        &IKoraCallBackNotify::OnGetAmusementTask>(context, frame);
}

int HandleSetAmusementTaskFlower(const Context& context, const char* frame)
{
    return decodeAnswer<send_flower_response, SetAmusementTaskFlowerResponse_s,
                        &fillSetAmusementTaskFlower,
                        &IKoraCallBackNotify::OnSetAmusementTaskFlower>(context, frame);
}

int HandleSetAmusementTaskHeart(const Context& context, const char* frame)
{
    return decodeAnswer<click_heart_response, SetAmusementTaskHeartResponse_s,
                        &fillSetAmusementTaskHeart, &IKoraCallBackNotify::OnSetAmusementTaskHeart>(
        context, frame);
}

// Nothing else uses these handlers, and they have internal linkage, so a handler whose row is
// removed can no longer be reached. A frame with command 0x3112, for example, is meant for
// HandleGetAnchorInfo and ends in OnGetAnchorInfo.
const Registration kRoomAnswersAnchorsRows{
    {Table::Room, 0x3112, &HandleGetAnchorInfo},
    {Table::Room, 0x311f, &HandleGetIntimate},
    {Table::Room, 0x3110, &HandleGetSupportTeams},
    {Table::Room, 0x311b, &HandleGetExpendTopUser},
    {Table::Room, 0x3050, &HandleNotifyLiveStart},
    {Table::Room, 0x3107, &HandleGetAmusementTask},
    {Table::Room, 0x3007, &HandleSetAmusementTaskFlower},
    {Table::Room, 0x3016, &HandleSetAmusementTaskHeart},
};

} // namespace
} // namespace kora::dispatch::room
