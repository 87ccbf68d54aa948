#pragma once

// A token bucket: `burst` actions at once, then `perSecond` a second. The
// service keeps one per user and kind of request (UserBudgets), so that a
// single user cannot make it push without pause to every member of a room.

#include <algorithm>
#include <chrono>

namespace kora::localservice {

class RateLimit
{
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(double perSecond, double burst, Clock::time_point start = Clock::now())
        : m_perSecond(perSecond)
        , m_burst(burst)
        , m_tokens(burst)
        , m_last(start)
    {
    }

    // True when one more action is allowed at `now` (and takes it).
    bool allow(Clock::time_point now = Clock::now())
    {
        m_tokens = tokensAt(now);
        m_last = now;
        if (m_tokens < 1.0) {
            return false;
        }
        m_tokens -= 1.0;
        return true;
    }

    // True when the bucket has filled up again by `now`: it then allows
    // what a fresh one would.
    bool full(Clock::time_point now) const { return tokensAt(now) >= m_burst; }

private:
    double tokensAt(Clock::time_point now) const
    {
        const std::chrono::duration<double> elapsed = now - m_last;
        return std::min(m_burst, m_tokens + std::max(0.0, elapsed.count()) * m_perSecond);
    }

    double m_perSecond;
    double m_burst;
    double m_tokens;
    Clock::time_point m_last;
};

} // namespace kora::localservice
