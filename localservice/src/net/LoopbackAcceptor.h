#pragma once

// A listening socket on 127.0.0.1 whose waiting connections an event loop
// takes without blocking and hands to the listener that owns it. When the
// process is out of descriptors, accepting pauses until resume() (the
// listener's next tick, which the pause asks the loop for a short while
// later) instead of waking the loop without end.

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kora::localservice {

class EventLoop;
class PeerLog;

class LoopbackAcceptor
{
public:
    using Admit = std::function<void(Poco::Net::StreamSocket)>;

    // Binds 127.0.0.1:`port` (0: an ephemeral port) and listens; throws
    // Poco::Exception when the port cannot be bound.
    explicit LoopbackAcceptor(std::uint16_t port);
    ~LoopbackAcceptor();
    LoopbackAcceptor(const LoopbackAcceptor&) = delete;
    LoopbackAcceptor& operator=(const LoopbackAcceptor&) = delete;

    std::uint16_t port() const { return m_port; }

    // ---- `loop`'s thread ---------------------------------------------------
    // Starts watching: each connection that waits goes to `admit`; a failed
    // accept is noted in `log` (outliving the watch).
    void watch(EventLoop& loop, Admit admit, PeerLog& log);
    // Accepts again after a pause (out of descriptors).
    void resume();
    // Stops watching; waiting connections stay in the backlog.
    void forget();

    // Closes the socket; not while watched.
    void close();

private:
    void acceptReady();

    Poco::Net::ServerSocket m_server;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    EventLoop* m_loop = nullptr;
    Admit m_admit;
    PeerLog* m_log = nullptr;
    bool m_paused = false;
};

} // namespace kora::localservice
