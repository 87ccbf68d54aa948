/*
 * Takes loopback connections in on the first event loop, spreads them over the loops by id, and
 * closes them on time-out, on overload or at shutdown. start() posts the accept watch, which calls
 * admit() for a new socket; admit() registers the connection and posts its start to its own loop.
 * From then on tick() runs per loop over that loop's connections. The loops and stop() share
 * m_connections, which is read and changed under m_mutex. stop() closes the connections, waits for
 * them to finish, and only then ends loops and workers.
 */
#include "net/FrameListener.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kora::localservice {
namespace {

// Deadlines are looked at no more often than this, however many there are
// (a crowd connecting at once has as many login deadlines): one that has
// come is met within it.
constexpr std::chrono::milliseconds kLeastGap(100);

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
    // 12 cores give 6 loops, 2 cores give 2 rather than 1, and 32 give 8 rather than 16.
    return std::clamp<std::size_t>(cores / 2, 2, 8);
}

FrameListener::FrameListener(std::string name, std::uint16_t port,
                             FrameConnection::FrameHandler onFrame,
                             FrameConnection::CloseHandler onClosed,
                             const ListenerLimits& limits, SendBudget* budget)
    : m_name(std::move(name))
    , m_acceptor(port)
    , m_limits(limits)
    , m_budget(budget)
    , m_log("localservice: " + m_name, limits.logInterval)
    , m_onFrame(std::move(onFrame))
    , m_onClosed(std::move(onClosed))
    , m_workers(m_name + " work", std::max<std::size_t>(1, limits.workers))
{
    // At least one loop must exist: acceptLoop() takes the front one, and ids are divided by the
    // number of loops.
    for (std::size_t i = 0; i < std::max<std::size_t>(1, limits.loops); ++i) {
        m_loops.push_back(std::make_unique<EventLoop>(m_name, [this, i] { tick(i); }));
    }
    // The first loop writes the log's counts when they are due.
    m_log.setWake([this](PeerLog::Clock::time_point when) { acceptLoop().wakeAt(when); });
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
                         [this](Poco::Net::StreamSocket socket) { admit(std::move(socket)); },
                         m_log);
    });
}

void FrameListener::admit(Poco::Net::StreamSocket socket)
{
    // stop() posts its closing to this same loop, so a socket past this check is in m_connections
    // before that walk begins.
    if (m_stopping.load()) {
        return; // the socket closes here
    }
    FrameConnection::Pointer connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        closeLateLogins(true, FrameConnection::Clock::now());
        const auto loggedIn = std::count_if(m_connections.begin(), m_connections.end(),
                                            [](const auto& c) { return c->loggedIn() && !c->closing(); });
        if (static_cast<std::size_t>(loggedIn) >= m_limits.maxLoggedIn) {
            m_log.note("connections were refused with every place of a user taken",
                       "has " + std::to_string(loggedIn)
                           + " users logged in, refusing another connection");
            socket.close();
            return;
        }
        // With 4 loops, ids 1, 2, 3, 4 go to loops 1, 2, 3, 0. tick() finds a loop's connections
        // by the same remainder, so the two must agree.
        const std::uint64_t id = m_nextId++;
        connection = std::make_shared<FrameConnection>(
            std::move(socket), id, *m_loops[id % m_loops.size()], m_workers, m_log,
            m_limits.idleTimeout, m_limits.loginCommand, m_budget);
        m_connections.push_back(connection);
    }
    // admit() runs on the first loop, which keeps the login deadlines.
    acceptLoop().wakeAt(connection->acceptedAt() + m_limits.loginDeadline);
    // The connection's loop takes it up on its own thread (before anything
    // else posted for it there).
    m_loops[connection->id() % m_loops.size()]->post([this, connection] {
        connection->start(m_onFrame, m_onClosed, [this] {
            // The first to finish since the last reaping asks for the tick; others that finish
            // within the gap are reaped by it too.
            if (!m_reapDue.exchange(true)) {
                acceptLoop().wakeAt(FrameConnection::Clock::now() + kLeastGap);
            }
            // Taking the mutex keeps the notification from falling between stop()'s check and its
            // wait, where it would be lost.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closedOne.notify_all();
        });
    });
}

FrameConnection::Clock::time_point
FrameListener::closeLateLogins(bool admitting, FrameConnection::Clock::time_point now)
{
    FrameConnection::Pointer longestWaiting;
    std::size_t waiting = 0;
    auto next = FrameConnection::Clock::time_point::max();
    for (const auto& connection : m_connections) {
        if (connection->loggedIn() || connection->closing()) {
            continue;
        }
        // With a deadline of 15 s, a connection exactly 15 s old is still kept; the wake asked for
        // 100 ms later closes it.
        if (now - connection->acceptedAt() > m_limits.loginDeadline) {
            m_log.note("connections did not log in in time",
                       "connection " + connection->peerAddress()
                           + " did not log in in time, closing it");
            // m_mutex is held here and the finish callback locks it, so close() must not run that
            // callback inline.
            connection->close();
            continue;
        }
        next = std::min(next, connection->acceptedAt() + m_limits.loginDeadline);
        // One whose login has arrived waits for the service, not for its peer.
        if (connection->loginArrived()) {
            continue;
        }
        ++waiting;
        if (!longestWaiting || connection->acceptedAt() < longestWaiting->acceptedAt()) {
            longestWaiting = connection;
        }
    }
    // With 64 waiting and a limit of 64, the oldest goes and the newcomer makes it 64 again. With
    // a limit of 0 and nobody waiting there is none to close, hence the pointer check.
    if (admitting && waiting >= m_limits.maxWaitingForLogin && longestWaiting) {
        m_log.note("connections were closed as the longest waiting for a login",
                   "has " + std::to_string(waiting)
                       + " connections waiting for a login, closing the oldest");
        longestWaiting->close();
    }
    return next;
}

void FrameListener::tick(std::size_t index)
{
    const auto now = FrameConnection::Clock::now();
    auto next = FrameConnection::Clock::time_point::max();
    std::vector<FrameConnection::Pointer> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index == 0) {
            next = closeLateLogins(false, now);
            // Cleared before the scan: a connection that finishes during it sets the flag again
            // and gets another tick.
            if (m_reapDue.exchange(false)) {
                m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                                   [](const auto& c) { return c->finished(); }),
                                    m_connections.end());
            }
        }
        for (const auto& connection : m_connections) {
            if (connection->id() % m_loops.size() == index) {
                connections.push_back(connection);
            }
        }
    }
    // Checked without m_mutex; the copied pointers keep the connections alive if the first loop
    // reaps them meanwhile.
    for (const auto& connection : connections) {
        next = std::min(next, connection->checkTimeouts(now));
    }
    if (index == 0) {
        if (!m_stopping.load()) {
            m_acceptor.resume();
        }
        next = std::min(next, m_log.writeDue(now));
    }
    // A deadline 5 ms away is met after 100 ms, one 3 s away on time. With nothing due, no wake is
    // asked for.
    if (next != FrameConnection::Clock::time_point::max()) {
        m_loops[index]->wakeAt(std::max(next, now + kLeastGap));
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
            // Accepting ends first, so no connection joins the list after the walk.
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
    // The loops had to run until here, as they do the closing waited for above.
    for (const auto& loop : m_loops) {
        loop->stop();
    }
    m_workers.stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.clear();
    }
    m_acceptor.close();
    m_log.writeAll();
}

} // namespace kora::localservice
