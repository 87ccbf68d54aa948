// Room answers of the commands that change state on the server: the generic
// status answer and its variants, and the answers told by their status alone.

#include "dispatch/room/RoomAnswerSkeleton.h"
#include "dispatch/room/RoomFill.h"

namespace kora::dispatch::room {
namespace {

// The room record `cmd_resp` and the message roomserver::cmd_resp share a
// name: the message is always written qualified here.

template <typename R> void fillStatus(const roomserver::cmd_resp& m, R& r, ListStore&)
{
    // Forwards to the shared two-parameter fill. The wrapper adds the unused ListStore parameter
    // so that the function has the shape decodeAnswer is given as its fill argument.
    fillCmdResp(m, r);
}

// Sets three fields and leaves ancher_uid out, although cmd_resp carries it; the status records
// filled through fillStatus do receive it. That difference is why this record has its own fill.
void fillSetChannelWriteLimit(const roomserver::cmd_resp& m, SetChannelWriteLimitResponse_s& r,
                              ListStore&)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    r.process_flag = m._process_flag();
}

// The callback is a template argument, so each instantiation is a separate plain function taking a
// context and a frame, and its address can go straight into a table row. The leading :: picks the
// global record rather than the message of the same name.
template <AnswerOperation<::cmd_resp> Operation>
int handleCmdResp(const Context& context, const char* frame)
{
    return decodeAnswer<roomserver::cmd_resp, ::cmd_resp, &fillStatus<::cmd_resp>, Operation>(
        context, frame);
}

// Same message and same four fields as the generic answer, but delivered in a record type of its
// own. fillStatus compiles for it because the record has members named uid, channel_id, ancher_uid
// and process_flag.
int HandleShoutTrumpet(const Context& context, const char* frame)
{
    return decodeAnswer<roomserver::cmd_resp, ShoutTrumpetResponse_s,
                        &fillStatus<ShoutTrumpetResponse_s>, &IKoraCallBackNotify::OnShoutTrumpet>(
        context, frame);
}

int HandleSetChannelLimitUser(const Context& context, const char* frame)
{
    return decodeAnswer<roomserver::cmd_resp, SetChannelLimitUserResponse_s,
                        &fillStatus<SetChannelLimitUserResponse_s>,
                        &IKoraCallBackNotify::OnSetChannelLimitUser>(context, frame);
}

// Parses the same cmd_resp message as its neighbours, but must name fillSetChannelWriteLimit to
// get the three-field copy.
int HandleSetChannelWriteLimit(const Context& context, const char* frame)
{
    return decodeAnswer<roomserver::cmd_resp, SetChannelWriteLimitResponse_s,
                        &fillSetChannelWriteLimit, &IKoraCallBackNotify::OnSetChannelWriteLimit>(
        context, frame);
}

// A row ties a number in the room table to the function that decodes its answer: 0x3001 runs
// handleCmdResp, which fills a ::cmd_resp and reports it through OnSetChannelInfo. The last two
// rows name no message and no fill, so a new command whose answer is just a status needs a row
// here and no handler.
const Registration kRoomAnswersStatusRows{
    {Table::Room, 0x3001, &handleCmdResp<&IKoraCallBackNotify::OnSetChannelInfo>},
    {Table::Room, 0x3002, &handleCmdResp<&IKoraCallBackNotify::OnSetUserInfo>},
    {Table::Room, 0x3004, &handleCmdResp<&IKoraCallBackNotify::OnSetChannelBlackList>},
    {Table::Room, 0x3009, &handleCmdResp<&IKoraCallBackNotify::OnSetChannelNotice>},
    {Table::Room, 0x300e, &handleCmdResp<&IKoraCallBackNotify::OnSetLiveNotifyMe>},
    {Table::Room, 0x3017, &handleCmdResp<&IKoraCallBackNotify::OnSetChannelManageUserInfo>},
    {Table::Room, 0x301e, &handleCmdResp<&IKoraCallBackNotify::OnSetCollectionUserChannel>},
    {Table::Room, 0x3121, &handleCmdResp<&IKoraCallBackNotify::OnSetUserBlackList>},
    {Table::Room, 0x3051, &HandleShoutTrumpet},
    {Table::Room, 0x3053, &HandleSetChannelLimitUser},
    {Table::Room, 0x3055, &HandleSetChannelWriteLimit},
    {Table::Room, 0x3020,
     &decodeStatusAnswer<SetBroadcastResponse_s, &IKoraCallBackNotify::OnSetBroadcast>},
    {Table::Room, 0x3040,
     &decodeStatusAnswer<KickChannelUserResponse_s, &IKoraCallBackNotify::OnKickChannelUser>},
};

} // namespace
} // namespace kora::dispatch::room
