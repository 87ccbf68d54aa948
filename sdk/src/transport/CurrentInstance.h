#pragma once

// The network object that CreateIKoraCommon returned last. The logout answer
// and the kick push stop "the current instance"; they never touch the object
// itself (it may be released on another thread at that moment): they only
// check that there is one and stop the connections, which is all its Stop
// does.

#include <cstdint>

namespace kora {

void setCurrentInstance(const void* instance);
// Clears the pointer when it is `instance`.
void clearCurrentInstance(const void* instance);
bool hasCurrentInstance();
// The library's Stop when there is a current instance; false when none.
// With `login` (the number of the login whose logout answer or kick push is
// handled), only that login's connections are stopped: a late answer of a
// replaced login (a new login has begun meanwhile, possibly of a new
// object) stops nothing of the new one.
bool stopCurrentInstance(std::uint64_t login = 0);

} // namespace kora
