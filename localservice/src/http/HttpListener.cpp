#include "http/HttpListener.h"

#include "http/HttpConnection.h"
#include "net/EventLoop.h"
#include "net/LoopbackAcceptor.h"
#include "net/WorkerPool.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <algorithm>
#include <iostream>

namespace kora::localservice {
namespace {

// How often the deadlines are looked at.
constexpr std::chrono::milliseconds kTick(100);

} // namespace

HttpListener::HttpListener(std::string name, std::uint16_t port, Handler handler,
                           Poco::Net::Context::Ptr tls, const HttpLimits& limits)
    : m_name(std::move(name))
    , m_handler(std::move(handler))
    , m_limits(limits)
    , m_tls(std::move(tls))
    , m_params(new Poco::Net::HTTPServerParams)
{
    m_acceptor = std::make_unique<LoopbackAcceptor>(m_name, port);
    m_params->setKeepAlive(true);
    m_loop = std::make_unique<EventLoop>(m_name, kTick, [this] { tick(); });
    m_workers = std::make_unique<WorkerPool>(m_name + " work",
                                             static_cast<std::size_t>(std::max(1, limits.threads)));
    m_shared.reset(new HttpShared{*m_loop, *m_workers, m_handler, m_limits, *m_params,
                                  m_tls ? m_tls->sslContext() : nullptr});
}

HttpListener::~HttpListener()
{
    stop();
}

std::uint16_t HttpListener::port() const
{
    return m_acceptor->port();
}

void HttpListener::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    m_loop->start();
    m_loop->post([this] {
        m_acceptor->watch(*m_loop,
                          [this](Poco::Net::StreamSocket socket) { admit(std::move(socket)); });
    });
}

void HttpListener::stop()
{
    if (!m_running) {
        return;
    }
    m_running = false;
    m_loop->post([this] {
        m_acceptor->forget();
        for (const auto& connection : m_connections) {
            connection->close();
        }
    });
    // The loop runs what was posted before it ends.
    m_loop->post([] {});
    m_loop->stop();
    m_workers->stop();
    m_connections.clear();
    m_open.store(0);
    m_acceptor->close();
}

void HttpListener::admit(Poco::Net::StreamSocket socket)
{
    auto connection = std::make_shared<HttpConnection>(std::move(socket), *m_shared);
    std::size_t waiting = 0;
    std::size_t fromPeer = 0;
    for (const auto& other : m_connections) {
        if (!other->closed() && other->waiting()) {
            ++waiting;
            fromPeer += other->peerHost() == connection->peerHost();
        }
    }
    if (fromPeer >= m_limits.maxWaitingPerAddress) {
        std::cerr << "localservice: " << m_name << " has " << fromPeer << " connections from "
                  << connection->peerHost() << " without a whole request, closing the oldest\n";
        closeLongestWaiting(connection->peerHost());
    } else if (waiting >= m_limits.maxWaiting) {
        std::cerr << "localservice: " << m_name << " has " << waiting
                  << " connections without a whole request, closing the oldest\n";
        closeLongestWaiting(std::string());
    }
    m_connections.push_back(connection);
    m_open.store(static_cast<int>(m_connections.size()));
    connection->start();
}

void HttpListener::closeLongestWaiting(const std::string& host)
{
    std::shared_ptr<HttpConnection> longest;
    for (const auto& connection : m_connections) {
        if (connection->closed() || !connection->waiting()
            || (!host.empty() && connection->peerHost() != host)) {
            continue;
        }
        if (!longest || connection->stepSince() < longest->stepSince()) {
            longest = connection;
        }
    }
    if (longest) {
        longest->close();
    }
}

void HttpListener::tick()
{
    const auto now = HttpConnection::Clock::now();
    std::size_t buffered = 0;
    for (const auto& connection : m_connections) {
        connection->checkDeadline(now);
        buffered += connection->bufferedBytes();
    }
    while (buffered > m_limits.maxBufferedBytes) {
        std::shared_ptr<HttpConnection> longest;
        for (const auto& connection : m_connections) {
            if (!connection->closed() && connection->waiting() && connection->bufferedBytes() > 0
                && (!longest || connection->stepSince() < longest->stepSince())) {
                longest = connection;
            }
        }
        if (!longest) {
            break;
        }
        buffered -= longest->bufferedBytes();
        longest->close();
    }
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const auto& c) { return c->closed(); }),
                        m_connections.end());
    m_open.store(static_cast<int>(m_connections.size()));
    m_acceptor->resume();
}

void sendReply(Poco::Net::HTTPServerResponse& response, int status, const std::string& contentType,
               const std::string& body)
{
    response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
    response.setContentType(contentType);
    response.setContentLength(static_cast<std::streamsize>(body.size()));
    response.sendBuffer(body.data(), body.size());
}

} // namespace kora::localservice
