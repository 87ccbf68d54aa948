#include "net/LoopbackAcceptor.h"

#include "net/EventLoop.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Timespan.h>

#include <sys/epoll.h>

#include <iostream>

namespace kora::localservice {
namespace {

// Connections taken from the backlog in one round at most, so that a burst
// of connections does not hold the loop from the ones it serves.
constexpr int kAcceptsPerRound = 64;

} // namespace

LoopbackAcceptor::LoopbackAcceptor(std::string name, std::uint16_t port)
    : m_name(std::move(name))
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

void LoopbackAcceptor::watch(EventLoop& loop, Admit admit)
{
    m_loop = &loop;
    m_admit = std::move(admit);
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
            // Out of descriptors, most likely: the backlog waits a tick
            // rather than waking the loop without end.
            std::cerr << "localservice: " << m_name << " accept failed: " << e.displayText()
                      << '\n';
            m_paused = true;
            m_loop->change(m_fd, 0);
            return;
        }
        m_admit(std::move(socket));
    }
}

} // namespace kora::localservice
