/*
 * Keeps one deadline per descriptor in a map that the arming threads and a single watch thread
 * share under a mutex. The watch thread shuts down what is overdue, then sleeps until the nearest
 * deadline left or until it is notified.
 */
#include "http/RequestDeadlines.h"

#include <sys/socket.h>

#include <algorithm>

namespace kora::localservice {

RequestDeadlines::RequestDeadlines()
    : m_thread([this] { watch(); })
{
}

RequestDeadlines::~RequestDeadlines()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so the watch thread cannot miss it between its test and its wait.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void RequestDeadlines::arm(int fd, std::chrono::milliseconds within)
{
    if (fd < 0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deadlines[fd] = Clock::now() + within;
    }
    // The new deadline may be earlier than the one being waited for.
    m_changed.notify_all();
}

void RequestDeadlines::disarm(int fd)
{
    // No wake-up is needed: at worst the watch thread wakes for a forgotten deadline and works out
    // the next one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deadlines.erase(fd);
}

void RequestDeadlines::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const auto now = Clock::now();
        auto next = Clock::time_point::max();
        for (auto it = m_deadlines.begin(); it != m_deadlines.end();) {
            if (it->second <= now) {
                // Under the lock: the owner disarms before it closes the
                // socket, so this descriptor is still the connection's own.
                ::shutdown(it->first, SHUT_RDWR);
                it = m_deadlines.erase(it);
            } else {
                next = std::min(next, it->second);
                ++it;
            }
        }
        if (next == Clock::time_point::max()) {
            m_changed.wait(lock);
        } else {
            m_changed.wait_until(lock, next);
        }
    }
}

} // namespace kora::localservice
