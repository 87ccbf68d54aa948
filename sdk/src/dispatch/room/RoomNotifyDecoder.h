#pragma once

// Room notifications: the room server reports every change in a room as a
// downlink group message whose message type names the notification and whose
// message bytes hold one serialized room-server message. The group-message
// router acknowledges the frame and hands the room types here; this decoder
// turns the message into its plain record and calls the receiver's operation
// with it, 0 and a null text. It sends nothing.
//
// Failures are reported through OnNotifyMessageError with the group number,
// the sender and the message type: "do not find notify handler" for a type
// without a decoder, "can not parse notify message" for a message that does
// not parse completely (or whose lists would exceed the frame's budget).

#include "dispatch/HandlerRegistry.h"

#include <cstdint>
#include <string>

namespace kora::dispatch::room {

// What a decoder reads of the carrying group message.
struct RoomNotifyEnvelope
{
    std::uint64_t group_id = 0;     // the group number
    std::uint64_t from_user_id = 0; // the sender
    std::uint32_t group_type = 0;   // GroupType code of the group id
    std::uint32_t message_pts = 0;
    std::uint32_t message_type = 0;
    std::uint32_t payload_length = 0;
    const char* payload = nullptr; // the message bytes (not owned)
};

// True for the message types the router hands to this decoder:
// 2000..2022, 2026..2041 and 2097..2100.
bool IsRoomNotifyType(std::uint32_t messageType);

// Decodes one room notification and makes its callback. 1 when the record was
// delivered, 0 when it was not (no decoder for the type, or a message that
// does not parse; both reported through OnNotifyMessageError).
int DecodeRoomNotify(const Context& context, const RoomNotifyEnvelope& envelope);

// The same from the fields of a parsed group message. The pts is part of the
// head of every record, so the router passes it too.
int DecodeRoomNotify(const Context& context, std::uint64_t groupNumber, std::uint64_t fromUserId,
                     std::uint32_t messageType, const std::string& message,
                     std::uint32_t messagePts);

// The whole-frame form: parses the frame's body as a downlink group message
// (complete parse) and decodes it. A body that does not parse is dropped
// without a report (the router has parsed and reported the same body). The
// router's acknowledgement is not sent here. Returns 0 always, like the
// router's other handlers ignore their result.
int DispatchRoomNotify(const Context& context, const char* frame);

} // namespace kora::dispatch::room
