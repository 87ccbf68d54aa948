#include "state/UserBudgets.h"

#include <algorithm>

namespace kora::localservice {

BudgetRate UserBudgets::rateOf(Budget budget)
{
    switch (budget) {
    case Budget::Lines:
        return {10.0, 30.0};
    case Budget::Gifts:
        // A click a gift; a person clicking as fast as possible stays below.
        return {5.0, 20.0};
    case Budget::Flowers:
        // The client gathers a flower every 30 seconds and gives them all at once.
        return {1.0, 5.0};
    case Budget::Microphone:
        // Going live alone is four steps (a place, video, audio, going up),
        // and each client's own media answers come on top of a manager's
        // clicks: the burst leaves room for a few of those at once.
        return {2.0, 20.0};
    case Budget::Trumpets:
        return {1.0, 5.0};
    }
    return {};
}

bool UserBudgets::allow(std::uint64_t userId, Budget budget, Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_lastSweep) {
        m_lastSweep = now;
    }
    if (m_buckets.size() >= m_sweepAt || now - *m_lastSweep >= kSweepEvery) {
        forgetFull(now);
    }
    const auto key = std::make_pair(userId, budget);
    auto it = m_buckets.find(key);
    if (it == m_buckets.end()) {
        const BudgetRate rate = rateOf(budget);
        it = m_buckets.emplace(key, RateLimit(rate.perSecond, rate.burst, now)).first;
    }
    return it->second.allow(now);
}

std::size_t UserBudgets::kept() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_buckets.size();
}

void UserBudgets::forgetFull(Clock::time_point now)
{
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        it = it->second.full(now) ? m_buckets.erase(it) : std::next(it);
    }
    m_sweepAt = std::max(kFirstSweep, 2 * m_buckets.size());
    m_lastSweep = now;
}

} // namespace kora::localservice
