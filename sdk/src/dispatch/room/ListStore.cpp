#include "dispatch/room/ListStore.h"

#include <atomic>

namespace kora::dispatch::room {
namespace {

std::atomic<std::int64_t>& liveBytes()
{
    static std::atomic<std::int64_t> bytes{0};
    return bytes;
}

} // namespace

ListStore::~ListStore()
{
    // Newest first: the inner arrays of an element were allocated after the
    // array that holds the element.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
        it->release(it->pointer);
        liveBytes().fetch_sub(static_cast<std::int64_t>(it->bytes), std::memory_order_relaxed);
    }
}

void ListStore::keep(void* pointer, std::size_t bytes, void (*release)(void*))
{
    m_owned.push_back(Owned{pointer, release, bytes});
    m_bytes += bytes;
    liveBytes().fetch_add(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
}

namespace detail {
std::int64_t liveListBytes()
{
    return liveBytes().load(std::memory_order_relaxed);
}
} // namespace detail

} // namespace kora::dispatch::room
