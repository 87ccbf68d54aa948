#pragma once

#include "transport/PacketHeader.h"

namespace kora {
class CKoraSocket;
}

namespace kora::dispatch {

// Acknowledges a server push: a header-only frame of kind 2 with the push's
// command id, the push's sequence number and status 200, sent on
// `connection`. Building it still draws a number from the library counter.
// Returns the send's result (1 when sent).
int acknowledgePush(CKoraSocket& connection, const PacketHeader& push);

} // namespace kora::dispatch
