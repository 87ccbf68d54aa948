#pragma once

// The bytes that all connections of the service may hold queued for slow
// peers together. Each connection has a limit of its own, but a hundred
// members of a room that read nothing would each reach it: the budget
// bounds the sum, so that one chatty user cannot push the service's memory
// without limit.

#include <atomic>
#include <cstddef>

namespace kora::localservice {

class SendBudget
{
public:
    explicit SendBudget(std::size_t limit)
        : m_limit(limit)
    {
    }
    SendBudget(const SendBudget&) = delete;
    SendBudget& operator=(const SendBudget&) = delete;

    // Takes `bytes` when they fit under the limit.
    bool tryTake(std::size_t bytes)
    {
        std::size_t used = m_used.load();
        do {
            if (used + bytes > m_limit) {
                return false;
            }
        } while (!m_used.compare_exchange_weak(used, used + bytes));
        return true;
    }
    // Takes `bytes` whatever the limit (a peer within its fair share).
    void take(std::size_t bytes) { m_used.fetch_add(bytes); }
    void give(std::size_t bytes) { m_used.fetch_sub(bytes); }

    std::size_t used() const { return m_used.load(); }
    std::size_t limit() const { return m_limit; }

private:
    const std::size_t m_limit;
    std::atomic<std::size_t> m_used{0};
};

} // namespace kora::localservice
