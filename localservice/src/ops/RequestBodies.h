#pragma once

// The message each request's handler reads from its body, and how many
// entries each list of a request may carry. A frame's body is read here,
// on the worker, before the handler takes the state lock: its lists are
// counted on the wire first (nothing is made for an entry beyond a list's
// bound, and the count stops there), then it is parsed. A body that does
// not parse or carries more than its bounds is handed to the handler as
// refused, which answers it as a body that does not parse (400), so that a
// peer's million ids cost a look at its bytes, never work under the lock.

#include "net/FrameCodec.h"
#include "ops/OperationTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace google::protobuf {
class Descriptor;
class FieldDescriptor;
class Message;
} // namespace google::protobuf

namespace kora::localservice {

// Sets `frame.request` (or `frame.refused`) when the command of `server`
// has a body that its handler reads; leaves other frames as they are.
void readRequestBody(Server server, Frame& frame);

// Entries a list of ids in a request may carry (friends, group members, the
// members of a branch, gifts): as many as a user may have friends and a
// group members.
constexpr std::size_t kMostListedIds = 500;
// Fields of a request that the schema does not know (or that come in
// another wire form than the field's): kept by the parser, so counted too.
constexpr std::size_t kMostUnknownEntries = 64;

namespace detail {

// A command and the message its handler reads; null when the handler does
// not read the body.
struct RequestKind
{
    Server server;
    std::uint16_t command;
    const google::protobuf::Message* prototype;
};

// Every command the service serves, with its message.
const std::vector<RequestKind>& requestKinds();
// The entry of a command, or null when the service does not serve it there.
const RequestKind* requestKind(Server server, std::uint16_t command);

// The most entries a request may carry in the list `field` (0 for a field
// no request may fill).
std::size_t mostEntries(const google::protobuf::FieldDescriptor& field);
// Whether `body`, read as `type`, keeps every list within its bound and no
// more unknown fields than kMostUnknownEntries, in each message it holds.
// False too when its wire form is broken (it would not parse either).
bool listsWithinBounds(const google::protobuf::Descriptor& type, const std::string& body);

} // namespace detail
} // namespace kora::localservice
