#pragma once

// A token bucket: `burst` actions at once, then `perSecond` a second. The
// service gives each session one for the lines it writes, so that a single
// user cannot make it push without pause to every member of a room.

#include <algorithm>
#include <chrono>

namespace kora::localservice {

class RateLimit
{
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(double perSecond, double burst)
        : m_perSecond(perSecond)
        , m_burst(burst)
        , m_tokens(burst)
    {
    }

    // True when one more action is allowed at `now` (and takes it).
    bool allow(Clock::time_point now = Clock::now())
    {
        const std::chrono::duration<double> elapsed = now - m_last;
        m_last = now;
        m_tokens = std::min(m_burst, m_tokens + std::max(0.0, elapsed.count()) * m_perSecond);
        if (m_tokens < 1.0) {
            return false;
        }
        m_tokens -= 1.0;
        return true;
    }

private:
    double m_perSecond;
    double m_burst;
    double m_tokens;
    Clock::time_point m_last = Clock::now();
};

} // namespace kora::localservice
