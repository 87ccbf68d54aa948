/*
 * Accepts connections on a port and keeps the list of them while one event loop drives their
 * reading and writing and a worker pool runs the handler. A new socket passes through admit(),
 * which makes room among the connections still waiting for a whole request, and then starts itself
 * on the loop. tick() later enforces deadlines and the memory bound and drops closed connections
 * from the list. The list has no lock: it is touched on the loop's thread, and by stop() once the
 * loop has ended.
 */
#include "http/HttpListener.h"

#include "http/HttpConnection.h"
#include "net/EventLoop.h"
#include "net/LoopbackAcceptor.h"
#include "net/PeerLog.h"
#include "net/WorkerPool.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <algorithm>

namespace kora::localservice {
namespace {

// Deadlines are looked at no more often than this (one that has come is met
// within it); a connection asks for a look within it when bytes arrived that
// count against the bound of what the waiting peers hold.
constexpr std::chrono::milliseconds kLeastGap(100);

} // namespace

HttpListener::HttpListener(std::string name, std::uint16_t port, Handler handler,
                           Poco::Net::Context::Ptr tls, const HttpLimits& limits)
    : m_name(std::move(name))
    , m_handler(std::move(handler))
    , m_limits(limits)
    , m_tls(std::move(tls))
    , m_params(new Poco::Net::HTTPServerParams)
{
    m_log = std::make_unique<PeerLog>("localservice: " + m_name, limits.logInterval);
    // Made here rather than in start(), so port() has an acceptor to ask before the listener runs.
    m_acceptor = std::make_unique<LoopbackAcceptor>(port);
    m_params->setKeepAlive(true);
    m_loop = std::make_unique<EventLoop>(m_name, [this] { tick(); });
    // The callback dereferences m_loop, so it is set only once the loop exists.
    m_log->setWake([this](PeerLog::Clock::time_point when) { m_loop->wakeAt(when); });
    // The clamp comes before the cast: 0 threads gives one worker, and -1 becomes 1 instead of a
    // huge unsigned count.
    m_workers = std::make_unique<WorkerPool>(m_name + " work",
                                             static_cast<std::size_t>(std::max(1, limits.threads)));
    // Built last because it holds references to the loop, workers and log made above. The TLS
    // context is a raw pointer that m_tls keeps alive.
    m_shared.reset(new HttpShared{*m_loop, *m_workers, m_handler, m_limits, *m_params,
                                  m_tls ? m_tls->sslContext() : nullptr, *m_log});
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
    // Posted so that watching, and with it admit(), happens on the loop's thread.
    m_loop->post([this] {
        m_acceptor->watch(*m_loop,
                          [this](Poco::Net::StreamSocket socket) { admit(std::move(socket)); },
                          *m_log);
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
    // The loop ends before the workers, so no connection can dispatch to a stopped pool; the list
    // is cleared only when neither runs.
    m_loop->stop();
    m_workers->stop();
    m_connections.clear();
    m_open.store(0);
    m_acceptor->close();
    m_log->writeAll();
}

void HttpListener::admit(Poco::Net::StreamSocket socket)
{
    auto connection = std::make_shared<HttpConnection>(std::move(socket), *m_shared);
    // The newcomer is not in the list yet and is not counted. With a limit of 8 per address, the
    // ninth waiting connection closes the oldest of the eight, so the count stays at 8.
    std::size_t waiting = 0;
    std::size_t fromPeer = 0;
    for (const auto& other : m_connections) {
        if (!other->closed() && other->waiting()) {
            ++waiting;
            fromPeer += other->peerHost() == connection->peerHost();
        }
    }
    if (fromPeer >= m_limits.maxWaitingPerAddress) {
        m_log->note("connections were closed as the longest waiting of their address",
                    "has " + std::to_string(fromPeer) + " connections from "
                        + connection->peerHost() + " without a whole request, closing the oldest");
        closeLongestWaiting(connection->peerHost());
    } else if (waiting >= m_limits.maxWaiting) {
        m_log->note("connections were closed as the longest waiting of all",
                    "has " + std::to_string(waiting)
                        + " connections without a whole request, closing the oldest");
        closeLongestWaiting(std::string());
    }
    m_connections.push_back(connection);
    m_open.store(static_cast<int>(m_connections.size()));
    connection->start();
}

// An empty host matches every address. Closing leaves the entry in the list, which tick() prunes
// later; on equal times the earlier admitted one goes.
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
    auto next = HttpConnection::Clock::time_point::max();
    std::size_t buffered = 0;
    for (const auto& connection : m_connections) {
        next = std::min(next, connection->checkDeadline(now));
        buffered += connection->bufferedBytes();
    }
    // Frees memory by age of step, not by size: with a bound of 100 and waiting connections
    // holding 60 (oldest) and 50, the first is closed and 50 remain. Requests already with a
    // worker are spared, so the total may stay above the bound when no waiting connection holds
    // bytes.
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
        // Subtracted before close(), while the size is still the one that was summed.
        buffered -= longest->bufferedBytes();
        longest->close();
    }
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const auto& c) { return c->closed(); }),
                        m_connections.end());
    m_open.store(static_cast<int>(m_connections.size()));
    m_acceptor->resume();
    next = std::min(next, m_log->writeDue(now));
    if (next != HttpConnection::Clock::time_point::max()) {
        // A deadline 30 ms away is met at 100 ms, one 5 s away on time; with nothing due, no wake
        // is requested.
        m_loop->wakeAt(std::max(next, now + kLeastGap));
    }
}

void sendReply(Poco::Net::HTTPServerResponse& response, int status, const std::string& contentType,
               const std::string& body)
{
    response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
    response.setContentType(contentType);
    // Length in bytes, not characters: a UTF-8 "é" counts as 2, and an empty body gives 0.
    response.setContentLength(static_cast<std::streamsize>(body.size()));
    response.sendBuffer(body.data(), body.size());
}

} // namespace kora::localservice
