/*
 * Writes a line of a kind to stderr and only counts those that follow within the interval, so
 * repeated events cost one line and a count. note() decides between the two and, at the first
 * count, asks through the wake callback for a writeDue() at the interval's end. m_mutex guards the
 * kinds and the callback; writing and waking happen after it is released.
 */
#include "net/PeerLog.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>

namespace kora::localservice {

PeerLog::PeerLog(std::string prefix, std::chrono::milliseconds interval)
    : m_prefix(std::move(prefix))
    , m_interval(interval)
{
}

void PeerLog::setWake(Wake wake)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake = std::move(wake);
}

// Called under m_mutex. Equal literals may have different addresses, so the text is compared too;
// only the pointer is stored, so a name must outlive the log.
PeerLog::Kind& PeerLog::kindOf(const char* name)
{
    const auto it = std::find_if(m_kinds.begin(), m_kinds.end(), [name](const Kind& kind) {
        return kind.name == name || std::strcmp(kind.name, name) == 0;
    });
    if (it != m_kinds.end()) {
        return *it;
    }
    Kind& added = m_kinds.emplace_back();
    added.name = name;
    return added;
}

std::string PeerLog::countLine(const Kind& kind) const
{
    std::ostringstream line;
    line << m_prefix << ": " << kind.counted << " more " << kind.name << " in the last ";
    // 60000 ms reads as 60 s, while 1500 ms stays 1500 ms.
    if (m_interval.count() % 1000 == 0) {
        line << m_interval.count() / 1000 << " s\n";
    } else {
        line << m_interval.count() << " ms\n";
    }
    return line.str();
}

void PeerLog::note(const char* kind, const std::string& line, Clock::time_point now)
{
    std::string text;
    Wake wake;
    Clock::time_point due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Kind& entry = kindOf(kind);
        // With a 60 s interval and a line written at 0 s, lines at 10 s and 20 s are counted; one
        // at 70 s writes "2 more" first, unless writeDue() already has, then itself.
        if (now < entry.intervalEnd) {
            if (entry.counted++ == 0) {
                wake = m_wake; // the first count of the interval: its line is due at its end
                due = entry.intervalEnd;
            }
        } else {
            // A count that waits is written before the line that follows it.
            if (entry.counted > 0) {
                text = countLine(entry);
            }
            text += m_prefix + ": " + line + '\n';
            entry.counted = 0;
            entry.intervalEnd = now + m_interval;
        }
    }
    if (!text.empty()) {
        std::cerr << text << std::flush;
    }
    if (wake) {
        wake(due);
    }
}

PeerLog::Clock::time_point PeerLog::writeDue(Clock::time_point now)
{
    std::string text;
    Clock::time_point next = Clock::time_point::max();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Kind& kind : m_kinds) {
            if (kind.counted == 0) {
                continue;
            }
            if (now >= kind.intervalEnd) {
                text += countLine(kind);
                // intervalEnd stays in the past, so the next line of this kind is written in full.
                kind.counted = 0;
            } else {
                next = std::min(next, kind.intervalEnd);
            }
        }
    }
    if (!text.empty()) {
        std::cerr << text << std::flush;
    }
    return next;
}

void PeerLog::writeAll()
{
    // No interval ends after max(), so every waiting count is written now.
    writeDue(Clock::time_point::max());
}

void noteStoreFailure(PeerLog& log, const std::exception& error)
{
    log.note("writes failed in the store", std::string("the store failed: ") + error.what());
}

} // namespace kora::localservice
