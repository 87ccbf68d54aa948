#pragma once

// What each user may do in a given time, kept per user and not per login,
// so that logging in again does not start a fresh budget. One token bucket
// (RateLimit) per user and kind, made on the user's first request of that
// kind. A bucket that has filled up again allows what a fresh one would, so
// it is forgotten (looked for each minute, and whenever twice as many are
// kept as after the last look): what is kept follows the users who spent
// something lately, not every user ever seen.
//
// The budgets have a lock of their own and call nothing out while they
// hold it, so they may be used with or without the state lock held.

#include "util/RateLimit.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace kora::localservice {

// The kinds of request that fan out to many users and therefore have a
// budget. A person never meets them; a flood does.
enum class Budget {
    Lines,      // chat lines: room, group and private
    Gifts,      // gifts
    Flowers,    // flowers
    Microphone, // the microphone queue, its menu and free voice
    Trumpets,   // trumpets, heard in every room
};

struct BudgetRate
{
    double perSecond = 0;
    double burst = 0;
};

class UserBudgets
{
public:
    using Clock = RateLimit::Clock;

    // How much of each kind a user may do: `burst` at once, then `perSecond`.
    static BudgetRate rateOf(Budget budget);

    // True when the user may do one more of the kind at `now` (and counts it).
    bool allow(std::uint64_t userId, Budget budget, Clock::time_point now = Clock::now());

    // How many buckets are kept now.
    std::size_t kept() const;

    // Buckets kept before the full ones are looked for the first time.
    static constexpr std::size_t kFirstSweep = 256;
    // The full ones are looked for at least this often.
    static constexpr std::chrono::seconds kSweepEvery{60};

private:
    void forgetFull(Clock::time_point now);

    mutable std::mutex m_mutex;
    std::map<std::pair<std::uint64_t, Budget>, RateLimit> m_buckets;
    // The full buckets are looked for when this many are kept: twice what
    // was left the last time, so that the sweeps cost O(1) per request.
    std::size_t m_sweepAt = kFirstSweep;
    std::optional<Clock::time_point> m_lastSweep;
};

} // namespace kora::localservice
