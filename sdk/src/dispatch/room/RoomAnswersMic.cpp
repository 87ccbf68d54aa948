// Room answers about the microphone: its state, the free voice, the queue,
// queue commands and the microphone menu.

#include "dispatch/room/RoomAnswerSkeleton.h"
#include "dispatch/room/RoomFill.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

void fillGetMicStateInfo(const mic_state_info& m, GetMicStateInfoResponse_s& r, ListStore& lists)
{
    r.channel_id = m._channel_id();
    r.current_mic_mode = m._current_mic_mode();
    r.current_link_mic_mode = m._current_link_mic_mode();
    r.control_mic_state = m._control_mic_state();
    r.forbid_mic_state = m._forbid_mic_state();
    r.anchor_up_mic_time = m._anchor_up_mic_time();
    r.anchor_remain_mic_time = m._anchor_remain_mic_time();
    r.current_first_up_mic_id = m._current_first_up_mic_id();
    r.first_id_media_state = m._first_id_media_state();
    r.current_link_mic_id = m._current_link_mic_id();
    r.link_id_media_state = m._link_id_media_state();
    // Each id takes eight bytes, so the 64 MiB budget allows at most 8,388,608 of them. Past that
    // speech_count would still hold the message's number, but decodeAnswer discards the record.
    r.speech_count = m._current_speech_id_size();
    r.speech_ids = copyNumbers<std::uint64_t>(lists, m._current_speech_id());
}

// Both free-voice answers carry the same record.
template <typename R> void fillFreeVoice(const free_audio_response& m, R& r, ListStore& lists)
{
    // Only the record type varies. The message is the same free_audio_response, but the two
    // callbacks take distinct record types, which is why this is a template.
    r.result = m._result();
    r.channel_id = m._channel_id();
    r.user_count = m._user_ids_size();
    r.user_ids = copyNumbers<std::uint64_t>(lists, m._user_ids());
}

void fillGetMicUserList(const queue_mic_user_list& m, GetMicUserListResponse_s& r, ListStore& lists)
{
    r.channel_id = m._channel_id();
    r.user_count = m._queue_mic_size();
    // copyList calls fillQueueMicUser for the elements. The finished array is valid only until the
    // callback returns, because the store is destroyed with decodeAnswer's locals.
    r.users = copyList<QueueMicUser_s>(lists, m._queue_mic(), fillQueueMicUser);
}

// This fill takes nothing from the store, so a body that does not parse is the only way this
// answer ends in the command error.
void fillControlMenuMic(const mic_control_menu_resp& m, ControlMenuMicResponse_s& r, ListStore&)
{
    r.process_flag = m._process_flag();
    r.operator_id = m._operator_id();
    r.to_uid = m._to_uid();
    r.channel_id = m._channel_id();
    r.action = m._action_();
}

// Close to the menu answer but a separate message: it has a single uid in place of operator_id and
// to_uid, and it adds type and serial_num.
void fillControlMicQueue(const control_mic_resp& m, ControlMicQueueResponse_s& r, ListStore&)
{
    r.process_flag = m._process_flag();
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    r.type = m._type();
    r.action = m._action();
    r.serial_num = m._serial_num();
}

int HandleGetMicStateInfo(const Context& context, const char* frame)
{
    return decodeAnswer<mic_state_info, GetMicStateInfoResponse_s, &fillGetMicStateInfo,
                        &IKoraCallBackNotify::OnGetMicStateInfo>(context, frame);
}

int HandleGetFreeVoiceUserList(const Context& context, const char* frame)
{
    // The instantiation named here must match the record argument above it, since AnswerFill
    // accepts no other record type.
    return decodeAnswer<free_audio_response, GetFreeVoiceUserListResponse_s,
                        &fillFreeVoice<GetFreeVoiceUserListResponse_s>,
                        &IKoraCallBackNotify::OnGetFreeVoiceUserList>(context, frame);
}

// The body has the same layout as that of the free-voice list, so only the command id tells the
// two apart. With their rows swapped, both would still parse and reach the wrong callback.
int HandleRequestFreeVoice(const Context& context, const char* frame)
{
    return decodeAnswer<free_audio_response, RequestFreeVoiceResponse_s,
                        &fillFreeVoice<RequestFreeVoiceResponse_s>,
                        &IKoraCallBackNotify::OnRequestFreeVoice>(context, frame);
}

int HandleGetMicUserList(const Context& context, const char* frame)
{
    return decodeAnswer<queue_mic_user_list, GetMicUserListResponse_s, &fillGetMicUserList,
                        &IKoraCallBackNotify::OnGetMicUserList>(context, frame);
}

int HandleControlMenuMic(const Context& context, const char* frame)
{
    return decodeAnswer<mic_control_menu_resp, ControlMenuMicResponse_s, &fillControlMenuMic,
                        &IKoraCallBackNotify::OnControlMenuMic>(context, frame);
}

// The record's process_flag comes from the body and is independent of the callback's error flag,
// which decodeAnswer derives from the frame's status alone.
int HandleControlMicQueue(const Context& context, const char* frame)
{
    return decodeAnswer<control_mic_resp, ControlMicQueueResponse_s, &fillControlMicQueue,
                        &IKoraCallBackNotify::OnControlMicQueue>(context, frame);
}

// These rows are the only link from a command id to the handlers above, so an id must be changed
// here and nowhere else in the microphone code.
const Registration kRoomAnswersMicRows{
    {Table::Room, 0x310c, &HandleGetMicStateInfo},
    {Table::Room, 0x3043, &HandleGetFreeVoiceUserList},
    {Table::Room, 0x3044, &HandleRequestFreeVoice},
    {Table::Room, 0x3502, &HandleGetMicUserList},
    {Table::Room, 0x3501, &HandleControlMenuMic},
    {Table::Room, 0x3503, &HandleControlMicQueue},
};

} // namespace
} // namespace kora::dispatch::room
