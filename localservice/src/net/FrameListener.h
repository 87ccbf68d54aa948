#pragma once

// Accepts frame connections on 127.0.0.1 and owns them until they end. A
// few event loop threads (ListenerLimits::loops) read and write the
// connections, each connection staying with one, and the first also
// accepts; a few workers run the handlers. A connection costs a socket and
// its buffers, never a thread of its own.

#include "net/EventLoop.h"
#include "net/FrameConnection.h"
#include "net/LoopbackAcceptor.h"
#include "net/PeerLog.h"
#include "net/WorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kora::localservice {

// How long and how many peers may wait before they log in, and how many
// may be logged in. The two are apart: peers that connect and then send
// nothing, or a byte a minute, can only take each other's places, never a
// logged-in user's or the place of one about to log in.
struct ListenerLimits
{
    // A connection that sends nothing for this long is closed.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(90)};
    // A connection that has not logged in within this time is closed (the
    // client sends its login right after connecting).
    std::chrono::milliseconds loginDeadline{std::chrono::seconds(15)};
    // At most this many connections wait for their login at once; a new one
    // beyond it takes the place of the one that has waited longest.
    std::size_t maxWaitingForLogin = 64;
    // The command of the login frame (0: none). A connection whose login
    // frame has arrived waits no more: the service owes it an answer, and
    // it never loses its place to a newer connection (its login deadline
    // still holds).
    std::uint16_t loginCommand = 0;
    // With this many logged-in connections, new ones are refused.
    std::size_t maxLoggedIn = 4096;
    // Threads that read and write the connections (each connection stays
    // with one), and threads that run the frame handlers.
    std::size_t loops = defaultLoops();
    std::size_t workers = 3;
    // Lines that peers cause are summarised per kind over this interval
    // (see PeerLog).
    std::chrono::milliseconds logInterval{PeerLog::kInterval};

    // Half the cores the process may use, from 2 to 8: a chat line to a full room is
    // a write per member, and on loopback each write also costs the kernel
    // the receiving side's work, so the writes of a crowd are spread over
    // the cores there are. The number depends on the machine, never on the
    // connections.
    static std::size_t defaultLoops();
};

class FrameListener
{
public:
    // Binds 127.0.0.1:`port` (0: an ephemeral port) at once; throws
    // Poco::Exception when the port cannot be bound. `budget` (optional,
    // outliving the listener) bounds the bytes all connections keep queued.
    FrameListener(std::string name, std::uint16_t port, FrameConnection::FrameHandler onFrame,
                  FrameConnection::CloseHandler onClosed, const ListenerLimits& limits,
                  SendBudget* budget = nullptr);
    ~FrameListener();
    FrameListener(const FrameListener&) = delete;
    FrameListener& operator=(const FrameListener&) = delete;

    std::uint16_t port() const { return m_acceptor.port(); }
    const std::string& name() const { return m_name; }

    void start();
    // Stops accepting, closes every connection and waits for their close
    // handlers. Handlers may still run until it returns; none runs afterwards.
    void stop();

private:
    void admit(Poco::Net::StreamSocket socket);
    // Time-outs of the connections of loop `index`; on loop 0 also the
    // login deadlines, the reaping of finished connections, the accepting
    // after a pause and the log's counts. Asks the loop for the next time
    // something of it is due, and no other.
    void tick(std::size_t index);
    EventLoop& acceptLoop() { return *m_loops.front(); }
    // Closes the connections past their login deadline, and makes room for
    // one more waiting connection when `admitting`; under m_mutex. Returns
    // the next login deadline of those that wait (max() when none does).
    FrameConnection::Clock::time_point closeLateLogins(bool admitting,
                                                       FrameConnection::Clock::time_point now);

    const std::string m_name;
    LoopbackAcceptor m_acceptor;
    const ListenerLimits m_limits;
    SendBudget* const m_budget;
    PeerLog m_log;
    FrameConnection::FrameHandler m_onFrame;
    FrameConnection::CloseHandler m_onClosed;

    std::vector<std::unique_ptr<EventLoop>> m_loops;
    WorkerPool m_workers;

    std::mutex m_mutex;
    std::condition_variable m_closedOne;
    std::vector<FrameConnection::Pointer> m_connections;
    std::uint64_t m_nextId = 1;
    bool m_started = false;
    std::atomic<bool> m_stopping{false};
    // A connection has finished since the last reaping.
    std::atomic<bool> m_reapDue{false};
};

} // namespace kora::localservice
