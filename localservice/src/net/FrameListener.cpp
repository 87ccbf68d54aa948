#include "net/FrameListener.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Timespan.h>

#include <algorithm>
#include <iostream>

namespace kora::localservice {
namespace {

// How often the accept loop looks at the stop flag.
const Poco::Timespan kAcceptPoll(0, 100 * 1000);

} // namespace

FrameListener::FrameListener(std::string name, std::uint16_t port,
                             FrameConnection::FrameHandler onFrame,
                             FrameConnection::CloseHandler onClosed,
                             const ListenerLimits& limits, SendBudget* budget)
    : m_name(std::move(name))
    , m_limits(limits)
    , m_budget(budget)
    , m_onFrame(std::move(onFrame))
    , m_onClosed(std::move(onClosed))
{
    m_server.bind(Poco::Net::SocketAddress("127.0.0.1", port), true);
    m_server.listen(64);
    m_port = m_server.address().port();
}

FrameListener::~FrameListener()
{
    stop();
}

void FrameListener::start()
{
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

void FrameListener::acceptLoop()
{
    while (!m_stopping.load()) {
        try {
            if (!m_server.poll(kAcceptPoll, Poco::Net::Socket::SELECT_READ)) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    closeLateLogins(false);
                }
                reapFinished();
                continue;
            }
            Poco::Net::StreamSocket socket = m_server.acceptConnection();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping.load()) {
                socket.close();
                break;
            }
            closeLateLogins(true);
            const auto open = std::count_if(m_connections.begin(), m_connections.end(),
                                            [](const auto& c) { return !c->closing(); });
            if (static_cast<std::size_t>(open) >= kMaxConnections) {
                std::cerr << "localservice: " << m_name << " has " << kMaxConnections
                          << " connections, refusing another\n";
                socket.close();
                continue;
            }
            auto connection = std::make_shared<FrameConnection>(
                std::move(socket), m_nextId++, m_limits.idleTimeout, m_budget);
            m_connections.push_back(connection);
            connection->start(m_onFrame, m_onClosed);
        } catch (const Poco::Exception& e) {
            std::cerr << "localservice: " << m_name << " accept failed: " << e.displayText()
                      << '\n';
        }
        reapFinished();
    }
}

void FrameListener::closeLateLogins(bool admitting)
{
    const auto now = std::chrono::steady_clock::now();
    FrameConnection::Pointer longestWaiting;
    std::size_t waiting = 0;
    for (const auto& connection : m_connections) {
        if (connection->loggedIn() || connection->closing()) {
            continue;
        }
        if (now - connection->acceptedAt() > m_limits.loginDeadline) {
            std::cerr << "localservice: " << m_name << " connection " << connection->peerAddress()
                      << " did not log in in time, closing it\n";
            connection->close();
            continue;
        }
        ++waiting;
        if (!longestWaiting || connection->acceptedAt() < longestWaiting->acceptedAt()) {
            longestWaiting = connection;
        }
    }
    if (admitting && waiting >= m_limits.maxWaitingForLogin && longestWaiting) {
        std::cerr << "localservice: " << m_name << " has " << waiting
                  << " connections waiting for a login, closing the oldest\n";
        longestWaiting->close();
    }
}

void FrameListener::reapFinished()
{
    std::vector<FrameConnection::Pointer> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->finished()) {
                done.push_back(*it);
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& connection : done) {
        connection->join();
    }
}

void FrameListener::stop()
{
    if (m_stopping.exchange(true)) {
        if (m_acceptThread.joinable()) {
            m_acceptThread.join();
        }
        return;
    }
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    std::vector<FrameConnection::Pointer> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections.swap(m_connections);
    }
    for (const auto& connection : connections) {
        connection->close();
    }
    for (const auto& connection : connections) {
        connection->join();
    }
    try {
        m_server.close();
    } catch (const Poco::Exception&) {
    }
}

} // namespace kora::localservice
