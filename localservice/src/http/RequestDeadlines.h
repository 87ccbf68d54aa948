#pragma once

// Deadlines for the connections of an HTTP listener. A socket's own receive
// time-out restarts with every byte, so a peer that sends its request a
// byte at a time keeps a worker thread for as long as it likes; with only a
// few workers, a handful of such peers stall every honest request. Here each
// connection has a deadline for the whole of its current step (the request's
// head, then the handling of the request), and one watch thread shuts down
// the sockets that miss theirs, which ends their blocked reads at once.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace kora::localservice {

class RequestDeadlines
{
public:
    using Clock = std::chrono::steady_clock;

    RequestDeadlines();
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    // The socket `fd` must finish its current step within `within`; arming
    // again replaces its deadline.
    void arm(int fd, std::chrono::milliseconds within);
    // Forgets `fd`; call it before the socket is closed.
    void disarm(int fd);

    // Keeps a connection's socket armed while it lives.
    class Guard
    {
    public:
        Guard(RequestDeadlines& deadlines, int fd, std::chrono::milliseconds within)
            : m_deadlines(deadlines)
            , m_fd(fd)
        {
            m_deadlines.arm(m_fd, within);
        }
        ~Guard() { m_deadlines.disarm(m_fd); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        RequestDeadlines& m_deadlines;
        const int m_fd;
    };

private:
    void watch();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Clock::time_point> m_deadlines;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kora::localservice
