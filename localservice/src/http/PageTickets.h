#pragma once

// How a page opened in the system's browser knows its user. The session
// token never goes into an address (it would stay in the browser's history),
// so the client first asks the web API for a ticket (with the token in the
// request's body) and opens the page with that ticket. A ticket is good for
// one page load within a short time; the page it opens carries a page key in
// its own forms' bodies, good for that user's later requests of the page for
// a while. Both are random, and neither says anything about the token.
// Called with the state lock held.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace kora::localservice {

class PageTickets
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds kTicketLife{30};
    static constexpr std::chrono::minutes kPageKeyLife{30};
    // Beyond this many waiting tickets (or keys) the oldest go first.
    static constexpr std::size_t kMaxWaiting = 1024;

    std::string issue(std::uint64_t userId, Clock::time_point now = Clock::now());
    // The ticket's user, or 0 for a ticket that is unknown, used or stale. A
    // ticket is spent by its first use, whatever it answers.
    std::uint64_t redeem(const std::string& ticket, Clock::time_point now = Clock::now());

    std::string pageKey(std::uint64_t userId, Clock::time_point now = Clock::now());
    // The key's user while it is fresh, else 0.
    std::uint64_t keyUser(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Entry
    {
        std::uint64_t userId = 0;
        Clock::time_point expires;
    };
    static std::string randomText();
    static void add(std::map<std::string, Entry>& entries, const std::string& text, Entry entry,
                    Clock::time_point now);

    std::map<std::string, Entry> m_tickets;
    std::map<std::string, Entry> m_keys;
};

} // namespace kora::localservice
