#include "net/FrameListener.h"

#include <sched.h>

#include <algorithm>
#include <iostream>
#include <thread>

namespace kora::localservice {
namespace {

// How often the time-outs and login deadlines are looked at.
constexpr std::chrono::milliseconds kTick(100);

} // namespace

std::size_t ListenerLimits::defaultLoops()
{
    // The cores this process may run on (a service pinned to two cores has
    // two, whatever the machine has).
    std::size_t cores = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        cores = static_cast<std::size_t>(CPU_COUNT(&set));
    }
    return std::clamp<std::size_t>(cores / 2, 2, 8);
}

FrameListener::FrameListener(std::string name, std::uint16_t port,
                             FrameConnection::FrameHandler onFrame,
                             FrameConnection::CloseHandler onClosed,
                             const ListenerLimits& limits, SendBudget* budget)
    : m_name(std::move(name))
    , m_acceptor(m_name, port)
    , m_limits(limits)
    , m_budget(budget)
    , m_onFrame(std::move(onFrame))
    , m_onClosed(std::move(onClosed))
    , m_workers(m_name + " work", std::max<std::size_t>(1, limits.workers))
{
    for (std::size_t i = 0; i < std::max<std::size_t>(1, limits.loops); ++i) {
        m_loops.push_back(std::make_unique<EventLoop>(m_name, kTick, [this, i] { tick(i); }));
    }
}

FrameListener::~FrameListener()
{
    stop();
}

void FrameListener::start()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_started || m_stopping.load()) {
            return;
        }
        m_started = true;
    }
    for (const auto& loop : m_loops) {
        loop->start();
    }
    acceptLoop().post([this] {
        m_acceptor.watch(acceptLoop(),
                         [this](Poco::Net::StreamSocket socket) { admit(std::move(socket)); });
    });
}

void FrameListener::admit(Poco::Net::StreamSocket socket)
{
    if (m_stopping.load()) {
        return; // the socket closes here
    }
    FrameConnection::Pointer connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        closeLateLogins(true);
        const auto loggedIn = std::count_if(m_connections.begin(), m_connections.end(),
                                            [](const auto& c) { return c->loggedIn() && !c->closing(); });
        if (static_cast<std::size_t>(loggedIn) >= m_limits.maxLoggedIn) {
            std::cerr << "localservice: " << m_name << " has " << loggedIn
                      << " users logged in, refusing another connection\n";
            socket.close();
            return;
        }
        const std::uint64_t id = m_nextId++;
        connection = std::make_shared<FrameConnection>(std::move(socket), id,
                                                       *m_loops[id % m_loops.size()], m_workers,
                                                       m_limits.idleTimeout, m_budget);
        m_connections.push_back(connection);
    }
    // The connection's loop takes it up on its own thread (before anything
    // else posted for it there).
    m_loops[connection->id() % m_loops.size()]->post([this, connection] {
        connection->start(m_onFrame, m_onClosed, [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closedOne.notify_all();
        });
    });
}

void FrameListener::closeLateLogins(bool admitting)
{
    const auto now = FrameConnection::Clock::now();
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

void FrameListener::tick(std::size_t index)
{
    std::vector<FrameConnection::Pointer> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index == 0) {
            closeLateLogins(false);
            m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                               [](const auto& c) { return c->finished(); }),
                                m_connections.end());
        }
        for (const auto& connection : m_connections) {
            if (connection->id() % m_loops.size() == index) {
                connections.push_back(connection);
            }
        }
    }
    const auto now = FrameConnection::Clock::now();
    for (const auto& connection : connections) {
        connection->checkTimeouts(now);
    }
    if (index == 0 && !m_stopping.load()) {
        m_acceptor.resume();
    }
}

void FrameListener::stop()
{
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping.exchange(true)) {
            return;
        }
        started = m_started;
    }
    if (started) {
        acceptLoop().post([this] {
            m_acceptor.forget();
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& connection : m_connections) {
                connection->close();
            }
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_closedOne.wait(lock, [this] {
            return std::all_of(m_connections.begin(), m_connections.end(),
                               [](const auto& c) { return c->finished(); });
        });
    }
    for (const auto& loop : m_loops) {
        loop->stop();
    }
    m_workers.stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.clear();
    }
    m_acceptor.close();
}

} // namespace kora::localservice
