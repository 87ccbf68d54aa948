// Room answers about the channel itself: entering and leaving, its settings
// text, notice, typing limit, and the channel system broadcast that the
// server pushes under an answer command.

#include "dispatch/room/RoomAnswerSkeleton.h"
#include "dispatch/room/RoomFill.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// The record keeps 16 bits of the server's 32-bit result code. A code that
// does not fit is saturated rather than cut, so that no failure code reads as
// 0 (entered) or 2 (queued) once its high bits are dropped.
std::uint16_t entryResult(std::uint32_t code)
{
    return code > 0xFFFFu ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(code);
}

void fillEnterChannel(const enter_info_resp& m, EnterChannelResponse_s& r, ListStore&)
{
    r.channel_id = m._channel_id();
    r.uid = m._uid();
    r.sys_timer = m._sys_timer();
    r.err_no = entryResult(m._errno());
}

void fillExitChannel(const user_close_resp& m, ExitChannelResponse_s& r, ListStore&)
{
    r.operator_uid = m._operator_uid();
    r.channel_id = m._channel_id();
    r.by_operator_uid = m._by_operator_uid();
    r.close_type = m._close_type_();
}

void fillGetChannelInfo(const channel_master_info& m, GetChannelInfoResponse_s& r, ListStore&)
{
    fillChannelSettings(m, r);
}

void fillGetChannelNotice(const channel_base_info& m, GetChannelNoticeResponse_s& r, ListStore&)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    copyText(r.channel_notice, m._channel_noitce());
}

void fillGetChannelWriteLimit(const channel_typewriting_info& m, GetChannelWriteLimitResponse_s& r,
                              ListStore&)
{
    r.channelid = m._channelid();
    r.type = m._type();
}

int HandleEnterChannel(const Context& context, const char* frame)
{
    return decodeAnswer<enter_info_resp, EnterChannelResponse_s, &fillEnterChannel,
                        &IKoraCallBackNotify::OnEnterChannel>(context, frame);
}

int HandleExitChannel(const Context& context, const char* frame)
{
    return decodeAnswer<user_close_resp, ExitChannelResponse_s, &fillExitChannel,
                        &IKoraCallBackNotify::OnExitChannel>(context, frame);
}

int HandleGetChannelInfo(const Context& context, const char* frame)
{
    return decodeAnswer<channel_master_info, GetChannelInfoResponse_s, &fillGetChannelInfo,
                        &IKoraCallBackNotify::OnGetChannelInfo>(context, frame);
}

int HandleGetChannelNotice(const Context& context, const char* frame)
{
    return decodeAnswer<channel_base_info, GetChannelNoticeResponse_s, &fillGetChannelNotice,
                        &IKoraCallBackNotify::OnGetChannelNotice>(context, frame);
}

int HandleGetChannelWriteLimit(const Context& context, const char* frame)
{
    return decodeAnswer<channel_typewriting_info, GetChannelWriteLimitResponse_s,
                        &fillGetChannelWriteLimit, &IKoraCallBackNotify::OnGetChannelWriteLimit>(
        context, frame);
}

// The channel system broadcast is a push, not an answer: it goes out with 0
// and no text whatever the frame's status.
int HandleNotifySysBroadcastMsg(const Context& context, const char* frame)
{
    const FrameView view(frame);
    MessageArena arena;
    const channel_sys_broadcast* message =
        arena.parse<channel_sys_broadcast>(view.body, view.header.bodyLength);
    if (message == nullptr) {
        reportAnswerError(context, view.header);
        return 0;
    }
    SendSysBroadcastMsgRequest_s record;
    std::memset(&record, 0, sizeof record);
    record.channel_id = message->_channel_id();
    copyText(record.broadcast_msg, message->_broadcast_msg());
    context.notify.call([&](IKoraCallBackNotify& receiver) {
        receiver.OnNotifySysBroadcastMsg(record, 0, nullptr);
    });
    return 1;
}

const Registration kRoomAnswersChannelRows{
    {Table::Room, 0x3008, &HandleEnterChannel},
    {Table::Room, 0x3108, &HandleExitChannel},
    {Table::Room, 0x3103, &HandleGetChannelInfo},
    {Table::Room, 0x3109, &HandleGetChannelNotice},
    {Table::Room, 0x3054, &HandleGetChannelWriteLimit},
    {Table::Room, 0x300b, &HandleNotifySysBroadcastMsg},
};

} // namespace
} // namespace kora::dispatch::room
