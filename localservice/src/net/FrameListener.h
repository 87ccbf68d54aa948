#pragma once

// Accepts frame connections on 127.0.0.1 and owns them until they end.

#include "net/FrameConnection.h"

#include <Poco/Net/ServerSocket.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kora::localservice {

// How long and how many peers may wait before they log in. The connection
// cap is shared with honest users: a peer that connects and then sends
// nothing, or a byte a minute, must not keep a place for ever.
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

    // Connections beyond this many at once are closed as they come (each
    // costs two threads).
    static constexpr std::size_t kMaxConnections = 256;

    std::uint16_t port() const { return m_port; }
    const std::string& name() const { return m_name; }

    void start();
    // Stops accepting, closes every connection and waits for their threads.
    // Handlers may still run until it returns; none runs afterwards.
    void stop();

private:
    void acceptLoop();
    void reapFinished();
    // Closes the connections past their login deadline, and makes room for
    // one more waiting connection when `admitting`; under m_mutex.
    void closeLateLogins(bool admitting);

    const std::string m_name;
    Poco::Net::ServerSocket m_server;
    std::uint16_t m_port = 0;
    const ListenerLimits m_limits;
    SendBudget* const m_budget;
    FrameConnection::FrameHandler m_onFrame;
    FrameConnection::CloseHandler m_onClosed;

    std::mutex m_mutex;
    std::vector<FrameConnection::Pointer> m_connections;
    std::uint64_t m_nextId = 1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
};

} // namespace kora::localservice
