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

class FrameListener
{
public:
    // Binds 127.0.0.1:`port` (0: an ephemeral port) at once; throws
    // Poco::Exception when the port cannot be bound.
    FrameListener(std::string name, std::uint16_t port, FrameConnection::FrameHandler onFrame,
                  FrameConnection::CloseHandler onClosed, std::chrono::milliseconds idleTimeout);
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

    const std::string m_name;
    Poco::Net::ServerSocket m_server;
    std::uint16_t m_port = 0;
    std::chrono::milliseconds m_idleTimeout;
    FrameConnection::FrameHandler m_onFrame;
    FrameConnection::CloseHandler m_onClosed;

    std::mutex m_mutex;
    std::vector<FrameConnection::Pointer> m_connections;
    std::uint64_t m_nextId = 1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
};

} // namespace kora::localservice
