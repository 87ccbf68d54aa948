#pragma once

// Reading a received frame inside a handler.

#include "transport/PacketHeader.h"

#include <google/protobuf/message_lite.h>

#include <climits>

namespace kora::dispatch {

struct FrameView
{
    PacketHeader header;
    const char* body;

    explicit FrameView(const char* frame) : header(readHeader(frame)), body(frame + kHeaderSize) {}

    // The complete parse of the body: every required field present and the
    // whole body consumed. False for a body that does not parse.
    bool parse(google::protobuf::MessageLite& message) const
    {
        if (header.bodyLength > static_cast<std::uint32_t>(INT_MAX)) {
            return false;
        }
        return message.ParseFromArray(body, static_cast<int>(header.bodyLength));
    }

    // The sequence number as the callbacks take it.
    int seq() const { return static_cast<int>(header.sequence); }
};

} // namespace kora::dispatch
