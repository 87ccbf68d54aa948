/*
 * Hands out random texts that stand for a holder and turns them back into that holder until they
 * expire. Tickets and page keys lie in separate maps but are stored through the same add, which
 * also clears out old entries; a ticket goes at its first look-up, while a key can be looked up
 * again and again.
 */
#include "http/PageTickets.h"

#include <algorithm>
#include <random>
#include <utility>

namespace kora::localservice {

std::string PageTickets::randomText()
{
    // 128 bits from the system's random source, as hexadecimal digits.
    std::random_device source;
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int word = 0; word < 4; ++word) {
        // Four words of eight digits give 32 digits, the lowest four bits of a word first: 0x1F
        // becomes "f1000000".
        std::uint32_t bits = source();
        for (int digit = 0; digit < 8; ++digit) {
            text += kDigits[bits & 0xF];
            bits >>= 4;
        }
    }
    return text;
}

void PageTickets::add(std::map<std::string, Entry>& entries, const std::string& text, Entry entry,
                      Clock::time_point now)
{
    for (auto it = entries.begin(); it != entries.end();) {
        it = it->second.expires <= now ? entries.erase(it) : std::next(it);
    }
    // Stale entries are already gone, and "at least" leaves room for the new one. Entries of one
    // map share one lifetime, so the earliest expiry marks the oldest.
    while (entries.size() >= kMaxWaiting) {
        entries.erase(std::min_element(entries.begin(), entries.end(),
                                       [](const auto& a, const auto& b) {
                                           return a.second.expires < b.second.expires;
                                       }));
    }
    entries[text] = entry;
}

std::string PageTickets::issue(const Holder& holder, Clock::time_point now)
{
    const std::string ticket = randomText();
    add(m_tickets, ticket, Entry{holder, now + kTicketLife}, now);
    return ticket;
}

PageTickets::Holder PageTickets::redeem(const std::string& ticket, Clock::time_point now)
{
    const auto found = m_tickets.find(ticket);
    if (found == m_tickets.end()) {
        return {};
    }
    // Moved out first, because erasing destroys the entry.
    Entry entry = std::move(found->second);
    m_tickets.erase(found);
    return now < entry.expires ? std::move(entry.holder) : Holder{};
}

std::string PageTickets::pageKey(const Holder& holder, Clock::time_point now)
{
    const std::string key = randomText();
    add(m_keys, key, Entry{holder, now + kPageKeyLife}, now);
    return key;
}

PageTickets::Holder PageTickets::keyHolder(const std::string& key, Clock::time_point now)
{
    const auto found = m_keys.find(key);
    if (found == m_keys.end()) {
        return {};
    }
    // Use does not prolong a key: its expiry stays as issued.
    if (now >= found->second.expires) {
        m_keys.erase(found);
        return {};
    }
    return found->second.holder;
}

} // namespace kora::localservice
