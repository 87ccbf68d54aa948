#pragma once

// The one path by which request operations put a message on the wire.

#include <cstdint>

namespace google::protobuf {
class MessageLite;
}

namespace kora::detail {

enum class Connection
{
    Access,   // the access server's connection
    Transmit, // the message transfer server's connection
};

// The connection most request operations use.
constexpr Connection kAccess = Connection::Access;

// Frames `message` behind a request header (kind 1, `commandId`, the next
// value of the library-wide sequence counter) and sends the frame on the
// given connection. Returns the frame's sequence number, or 0 when nothing
// was sent: the message is not fully initialised, the connection is not open,
// or the send failed. Once the frame is built it also writes the trace line
// "send cmd:<hex id> seq:<n> len:<body length>" (to standard output, or to
// the library's log when the program asked for that), so the request
// operations do not write it themselves.
std::uint32_t sendRequest(Connection connection, std::uint16_t commandId,
                          const google::protobuf::MessageLite& message);

} // namespace kora::detail
