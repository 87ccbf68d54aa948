#pragma once

// How a page opened in the system's browser knows its user. The session
// token never goes into an address (it would stay in the browser's history),
// so the client first asks the web API for a ticket (with the token in the
// request's body) and opens the page with that ticket. A ticket is good for
// one page load within a short time; the page it opens carries a page key in
// its own forms' bodies, good for that user's later requests of the page for
// a while. Both are random, and neither says anything about the token. Both
// belong to the login they were given for (its token, kept here only): the
// caller honours one only while that login lasts, so a log-out, a new login
// of the user elsewhere or a session put off-line ends every ticket and key
// that it led to. Called with the state lock held.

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

    // Whose a ticket or key is: the user and the token of the login it was
    // given for (userId 0: nobody's).
    struct Holder
    {
        std::uint64_t userId = 0;
        std::string token;
    };

    std::string issue(const Holder& holder, Clock::time_point now = Clock::now());
    // The ticket's holder, or nobody's for a ticket that is unknown, used or
    // stale. A ticket is spent by its first use, whatever it answers.
    Holder redeem(const std::string& ticket, Clock::time_point now = Clock::now());

    std::string pageKey(const Holder& holder, Clock::time_point now = Clock::now());
    // The key's holder while it is fresh, else nobody's.
    Holder keyHolder(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Entry
    {
        Holder holder;
        Clock::time_point expires;
    };
    static std::string randomText();
    static void add(std::map<std::string, Entry>& entries, const std::string& text, Entry entry,
                    Clock::time_point now);

    std::map<std::string, Entry> m_tickets;
    std::map<std::string, Entry> m_keys;
};

} // namespace kora::localservice
