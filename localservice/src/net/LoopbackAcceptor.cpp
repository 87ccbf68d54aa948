#include "net/LoopbackAcceptor.h"

#include "net/EventLoop.h"
#include "net/PeerLog.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Timespan.h>

#include <sys/epoll.h>


namespace kora::localservice {
namespace {

// Connections taken from the backlog in one round at most, so that a burst
// of connections does not hold the loop from the ones it serves.
constexpr int kAcceptsPerRound = 64;
// After a failed accept, the backlog waits this long.
constexpr std::chrono::milliseconds kPause(100);

} // namespace

LoopbackAcceptor::LoopbackAcceptor(std::uint16_t port)
{
    m_server.bind(Poco::Net::SocketAddress("127.0.0.1", port), true);
    m_server.listen(256);
    m_server.setBlocking(false);
    m_fd = static_cast<int>(m_server.impl()->sockfd());
    m_port = m_server.address().port();
}

LoopbackAcceptor::~LoopbackAcceptor()
{
    close();
}

void LoopbackAcceptor::watch(EventLoop& loop, Admit admit, PeerLog& log)
{
    m_loop = &loop;
    m_admit = std::move(admit);
    m_log = &log;
    m_paused = false;
    m_loop->watch(m_fd, EPOLLIN, [this](std::uint32_t) { acceptReady(); });
}

void LoopbackAcceptor::resume()
{
    if (m_paused && m_loop) {
        m_paused = false;
        m_loop->change(m_fd, EPOLLIN);
    }
}

void LoopbackAcceptor::forget()
{
    if (m_loop) {
        m_loop->forget(m_fd);
        m_loop = nullptr;
    }
}

void LoopbackAcceptor::close()
{
    try {
        m_server.close();
    } catch (const Poco::Exception&) {
    }
}

void LoopbackAcceptor::acceptReady()
{
    for (int i = 0; i < kAcceptsPerRound && m_loop; ++i) {
        Poco::Net::StreamSocket socket;
        try {
            if (!m_server.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ)) {
                return;
            }
            socket = m_server.acceptConnection();
        } catch (const Poco::Exception& e) {
            // Out of descriptors, most likely (a flood of connections): the
            // backlog waits a tick rather than waking the loop without end.
            m_log->note("accepts failed", "accept failed: " + e.displayText());
            m_paused = true;
            m_loop->change(m_fd, 0);
            m_loop->wakeAt(EventLoop::Clock::now() + kPause);
            return;
        }
        m_admit(std::move(socket));
    }
}

} // namespace kora::localservice
