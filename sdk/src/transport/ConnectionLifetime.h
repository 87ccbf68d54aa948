#pragma once

#include <cstdint>

namespace kora {

// The two connections live until the process ends and their threads run as
// long. So that no thread runs while the process tears down its globals, the
// first Start arranges for both connections to be stopped (threads ended and
// joined) at exit.
void stopConnectionsAtExit();

// What the library's Stop does to the connections: the online flag is
// cleared, both connections are closed by request (not reconnected) and
// frames that are still queued are dropped. With `login`, only while that
// login has not been replaced, and only the connections opened for it.
void stopConnections(std::uint64_t login = 0);

} // namespace kora
