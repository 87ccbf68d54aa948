/*
 * Keeps one mutex-guarded pointer that is compared and tested but never dereferenced, and passes a
 * stop request on to the connections only while that pointer is set.
 */
#include "transport/CurrentInstance.h"

#include "transport/ConnectionLifetime.h"

#include <mutex>

namespace kora {
namespace {

struct Current
{
    std::mutex mutex;
    const void* instance = nullptr;
};

Current& current()
{
    static Current* state = new Current; // used by threads running at exit
    return *state;
}

} // namespace

void setCurrentInstance(const void* instance)
{
    std::lock_guard<std::mutex> lock(current().mutex);
    current().instance = instance;
}

void clearCurrentInstance(const void* instance)
{
    std::lock_guard<std::mutex> lock(current().mutex);
    // When a newer object has been registered meanwhile, releasing the older one leaves the newer
    // pointer in place.
    if (current().instance == instance) {
        current().instance = nullptr;
    }
}

bool hasCurrentInstance()
{
    std::lock_guard<std::mutex> lock(current().mutex);
    return current().instance != nullptr;
}

bool stopCurrentInstance(std::uint64_t login)
{
    if (!hasCurrentInstance()) {
        return false;
    }
    // The mutex is already released here, so closing connections never holds up the other
    // functions.
    stopConnections(login);
    return true;
}

} // namespace kora
