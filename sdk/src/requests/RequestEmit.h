#pragma once

// The one path from a request record to a frame on the wire. An operation is
// described by a RequestOp (its connection, its command id and the function
// that fills its message from the record); a request operation of the
// interface is `return sendRequestOp(kSomeOp, record);`.

#include "transport/FrameSend.h"

#include <cstdint>
#include <optional>

namespace kora::detail {

template <class Record, class Message> struct RequestOp
{
    Connection connection;
    std::uint16_t commandId;
    // Fills the empty message from the record; false refuses the request.
    bool (*fill)(const Record& record, Message& message);
};

// The message that `op` would send for `record`: nothing when the record is
// missing, when a value is refused, or when the message lacks a required
// field (sending it would fail on the peer, and serialising it would throw).
template <class Record, class Message>
std::optional<Message> buildRequest(const RequestOp<Record, Message>& op, const Record* record)
{
    if (record == nullptr) {
        return std::nullopt;
    }
    Message message;
    if (!op.fill(*record, message) || !message.IsInitialized()) {
        return std::nullopt;
    }
    return message;
}

template <class Record, class Message>
int sendRequestOp(const RequestOp<Record, Message>& op, const Record* record)
{
    const std::optional<Message> message = buildRequest(op, record);
    if (!message) {
        return 0;
    }
    // Framing, sending and the trace line are the transport's; it returns the
    // frame's sequence number, or 0 when the frame was not sent.
    return static_cast<int>(sendRequest(op.connection, op.commandId, *message));
}

} // namespace kora::detail
