#pragma once

// The lines that peers cause (a connection closed for what it did or did not
// do, one refused, a command not served) in a form no peer can make grow
// without bound: of each kind, the first line of an interval is written
// whole and the others are counted; the count is written once the interval
// is over ("... 4212 more ... in the last 10 s"). However many connections
// a peer opens, a listener writes at most two lines per kind and interval.
//
// The counts are written by writeDue(), which the owner runs when the time
// that `wake` was told of has come (its event loop's next deadline), so
// that a count is written on time even when nothing follows it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kora::localservice {

class PeerLog
{
public:
    using Clock = std::chrono::steady_clock;
    // Told (on any thread, no lock of the log held) when writeDue() has a
    // count to write: from that time on.
    using Wake = std::function<void(Clock::time_point)>;

    static constexpr std::chrono::seconds kInterval{10};

    // `prefix` starts every line ("localservice: access").
    explicit PeerLog(std::string prefix, std::chrono::milliseconds interval = kInterval);
    PeerLog(const PeerLog&) = delete;
    PeerLog& operator=(const PeerLog&) = delete;

    // Before the first note().
    void setWake(Wake wake);

    // Any thread. `kind` names what happened in the count's line, plural
    // ("connections did not log in in time"); `line` is the event's own
    // line (without the prefix and the line end), written when it is the
    // first of its kind in its interval.
    void note(const char* kind, const std::string& line, Clock::time_point now = Clock::now());

    // Writes the counts whose interval is over. Returns when the next count
    // is due (Clock::time_point::max() when none waits).
    Clock::time_point writeDue(Clock::time_point now = Clock::now());
    // Writes every count that waits, due or not (the owner stops).
    void writeAll();

private:
    struct Kind
    {
        const char* name = nullptr;
        Clock::time_point intervalEnd{};
        std::uint64_t counted = 0; // since the line that opened the interval
    };

    Kind& kindOf(const char* name);
    std::string countLine(const Kind& kind) const;

    const std::string m_prefix;
    const std::chrono::milliseconds m_interval;
    Wake m_wake;
    std::mutex m_mutex;
    std::vector<Kind> m_kinds;
};

// Notes that the store could not write (`error` says why; the request it
// served is answered 500). A full disk fails every write, whoever asks: its
// lines are summarised like those peers cause, not written once per write.
void noteStoreFailure(PeerLog& log, const std::exception& error);

} // namespace kora::localservice
