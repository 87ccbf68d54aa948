/*
 * Finds the decoder for a room notification by its message type and runs it on an envelope that
 * describes the carrying group message. A whole frame is parsed first, while an already parsed
 * message enters through the overload with separate fields; both build an envelope and meet in the
 * same lookup. The lookup is a binary search over a constant table, so the rows must stay in
 * strictly ascending type order, which is checked at compile time. The envelope only borrows the
 * payload, so the message that owns the bytes must outlive the decoding call.
 */
#include "dispatch/room/RoomNotifyDecoder.h"

#include "MessageTransferServer.pb.h"
#include "dispatch/FrameView.h"
#include "dispatch/room/RoomNotifyHandlers.h"
#include "dispatch/room/RoomNotifySkeleton.h"

#include <algorithm>
#include <iterator>

namespace kora::dispatch::room {
namespace {

// One table entry, pairing a message type with the function that decodes it.
struct NotifyRow
{
    std::uint32_t type;
    NotifyDecoder decoder;
};

// In type order. Types 2015, 2023..2025 and 2042..2096 have no decoder.
constexpr NotifyRow kNotifyRows[] = {
    {2000, &HandleNotifyUserOnline},
    {2001, &HandleNotifyOnlineUserCount},
    {2002, &HandleNotifySupportingTeam},
    {2003, &HandleNotifySendFlower},
    {2004, &HandleNotifyClickHeart},
    {2005, &HandleNotifySetChannelInfo},
    {2006, &HandleNotifyControlMic},
    {2007, &HandleNotifyMicControlMenu},
    {2008, &HandleNotifySendGift},
    {2009, &HandleNotifyExitChannel},
    {2010, &HandleNotifySubscribeLiveCount},
    {2011, &HandleNotifySetChannelBaseInfo},
    {2012, &HandleNotifySetChannelManager},
    {2013, &HandleNotifySetChannelBroadcast},
    {2014, &HandleNotifySetChannelBlackUser},
    {2016, &HandleNotifyExpendTopUserChange},
    {2017, &HandleNotifySetUserInfo},
    {2018, &HandleNotifySetAnchorInfo},
    {2019, &HandleNotifyKickChannelUser},
    {2020, &HandleNotifyChangeSupportingTeam},
    {2021, &HandleNotifyBroadcastMsg},
    {2022, &HandleNotifySetBroadcast},
    {2026, &HandleNotifyChannelManageUserInfo},
    {2027, &HandleNotifyVoiceUserChanged},
    {2028, &HandleNotifyShoutTrumpet},
    {2029, &HandleNotifyFrozenChannel},
    {2030, &HandleNotifyAnchorMicStarted},
    {2031, &HandleNotifySetNoble},
    {2032, &HandleNotifyRenewNoble},
    {2033, &HandleNotifyLiveStarted},
    {2034, &HandleNotifySetChannelLimitUser},
    {2035, &HandleNotifyChannelWriteLimit},
    {2036, &HandleNotifyUserUpdateLumoid},
    {2037, &HandleNotifyUserSignVip},
    {2038, &HandleNotifyUserUpdateBaseInfo},
    {2039, &HandleNotifyUserUpdateCar},
    {2040, &HandleNotifyForbidChannelMic},
    {2041, &HandleNotifyForbidAnchorMic},
    {2097, &HandleNotifySetGift},
    {2098, &HandleNotifySetControlGlobal},
    {2099, &HandleNotifyUpdateCarConfig},
    {2100, &HandleNotifySetUpdateConfig},
};

// Evaluated by the compiler, so a misplaced row stops the build and costs nothing at run time.
constexpr bool rowsSorted()
{
    for (std::size_t i = 1; i < std::size(kNotifyRows); ++i) {
        // Using >= rejects duplicates as well as wrong order: two rows for 2008 would fail just as
        // 2009 before 2008 would. Gaps such as 2014 followed by 2016 pass.
        if (kNotifyRows[i - 1].type >= kNotifyRows[i].type) {
            return false;
        }
    }
    return true;
}
static_assert(rowsSorted(), "the notification table is looked up by binary search");

// Returns null for a type without a row, which DecodeRoomNotify turns into an error report.
NotifyDecoder findDecoder(std::uint32_t type)
{
    const auto it =
        std::lower_bound(std::begin(kNotifyRows), std::end(kNotifyRows), type,
                         [](const NotifyRow& row, std::uint32_t t) { return row.type < t; });
    // lower_bound gives the first row not below the type, so equality still has to be tested: 2015
    // lands on the row for 2016 and yields null. For 2101 it gives the end, which must be ruled
    // out before the row is read.
    return it != std::end(kNotifyRows) && it->type == type ? it->decoder : nullptr;
}

} // namespace

// Outside the unnamed namespace because decodeNotify, instantiated in the topic files, calls it
// too.
void reportNotifyError(const Context& context, const RoomNotifyEnvelope& envelope, const char* text)
{
    // The lambda captures by reference, so it relies on being run before this function returns.
    context.notify.call([&](IKoraCallBackNotify& receiver) {
        receiver.OnNotifyMessageError(envelope.group_id, envelope.from_user_id,
                                      envelope.message_type, text);
    });
}

bool IsRoomNotifyType(std::uint32_t messageType)
{
    // These ranges are kept by hand beside kNotifyRows. 2015 lies inside the first one but has no
    // row, so it is accepted here and then reported as having no handler.
    return (messageType >= 2000 && messageType <= 2022) ||
           (messageType >= 2026 && messageType <= 2041) ||
           (messageType >= 2097 && messageType <= 2100);
}

int DecodeRoomNotify(const Context& context, const RoomNotifyEnvelope& envelope)
{
    const NotifyDecoder decoder = findDecoder(envelope.message_type);
    if (decoder == nullptr) {
        // An unknown type is reported to the receiver, not dropped silently, and counts as not
        // delivered.
        reportNotifyError(context, envelope, kNotifyNoHandler);
        return 0;
    }
    return decoder(context, envelope);
}

int DecodeRoomNotify(const Context& context, std::uint64_t groupNumber, std::uint64_t fromUserId,
                     std::uint32_t messageType, const std::string& message,
                     std::uint32_t messagePts)
{
    // group_type keeps its default 0 because this form is not given one; decodeNotify does not
    // read it.
    RoomNotifyEnvelope envelope;
    envelope.group_id = groupNumber;
    envelope.from_user_id = fromUserId;
    envelope.message_pts = messagePts;
    envelope.message_type = messageType;
    envelope.payload_length = static_cast<std::uint32_t>(message.size());
    // Borrowed from the caller's string, which stays alive for the whole call.
    envelope.payload = message.data();
    return DecodeRoomNotify(context, envelope);
}

int DispatchRoomNotify(const Context& context, const char* frame)
{
    if (frame == nullptr) {
        return 0;
    }
    const FrameView view(frame);
    lumo_mts::DownlinkGroupMessageRequest request;
    if (!view.parse(request)) {
        return 0;
    }
    RoomNotifyEnvelope envelope;
    envelope.group_id = request.group_id().number();
    envelope.from_user_id = request.from_user_id();
    envelope.group_type = static_cast<std::uint32_t>(request.group_id().type());
    envelope.message_pts = request.message_pts();
    envelope.message_type = request.message_type();
    envelope.payload_length = static_cast<std::uint32_t>(request.message().size());
    // Points into request, a local that lives until the decoding below has finished.
    envelope.payload = request.message().data();
    // The result is dropped on purpose: failures past this point have already been reported
    // through the receiver.
    DecodeRoomNotify(context, envelope);
    return 0;
}

} // namespace kora::dispatch::room
