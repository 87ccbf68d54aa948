#pragma once

// A small HTTP/1.1 server on 127.0.0.1 that hands every request to one
// function. Given a TLS context, the same port also speaks HTTPS: a
// connection whose first byte opens a TLS handshake is served encrypted, any
// other as plain HTTP, so that one address answers both schemes.
//
// One event loop thread accepts the connections, completes their TLS
// handshakes, reads each request's head and body as they arrive and writes
// the replies; a fixed pool of workers runs the function on requests that
// have arrived whole. A peer that sends its request a byte at a time holds a
// socket and a buffer, never a worker, and the peers that have not sent a
// whole request yet are bounded per address and in all.

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Poco::Net {
class HTTPServerRequest;
class HTTPServerResponse;
} // namespace Poco::Net

namespace kora::localservice {

class EventLoop;
class HttpConnection;
class LoopbackAcceptor;
class PeerLog;
struct HttpShared;
class WorkerPool;

// How many requests a listener serves at once, how long each step of a
// connection may take and how much the peers still sending may hold.
struct HttpLimits
{
    // Workers that run the handler.
    int threads = 32;
    // From the connection's start, or the end of its last reply, until a
    // request's head has arrived (an honest client sends it at once); the
    // TLS handshake is part of it.
    std::chrono::milliseconds headDeadline{std::chrono::seconds(10)};
    // From a request's head until its reply is sent (the body included).
    std::chrono::milliseconds requestDeadline{std::chrono::seconds(60)};
    // A longer head is answered 431.
    std::size_t maxHeadBytes = 64u << 10;
    // A body announced longer is not read: the handler gets the request
    // without it (and refuses it by its length), and the connection ends
    // after the reply.
    std::size_t maxBodyBytes = 6u << 20;
    // When set, the limit of a request by its target (instead of
    // maxBodyBytes), so that a handler refuses a body before it is read.
    std::function<std::size_t(const std::string& uri)> bodyLimit;
    // Connections that have not sent a whole request (opening, in the
    // handshake, sending a head or a body, or idle between requests): at
    // most this many from one address and in all. A new connection beyond
    // either takes the place of the one that has waited longest (from that
    // address, or of all).
    std::size_t maxWaitingPerAddress = 256;
    std::size_t maxWaiting = 1024;
    // The request bytes all waiting connections hold together; past it, the
    // longest waiting are closed.
    std::size_t maxBufferedBytes = 64u << 20;
    // Lines that peers cause are summarised per kind over this interval
    // (see PeerLog).
    std::chrono::milliseconds logInterval{std::chrono::seconds(10)};
};

class HttpListener
{
public:
    using Handler =
        std::function<void(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse&)>;

    // Binds 127.0.0.1:`port` (0: ephemeral); throws Poco::Exception on
    // failure. `tls` (a server context) adds HTTPS on the same port.
    HttpListener(std::string name, std::uint16_t port, Handler handler,
                 Poco::Net::Context::Ptr tls = nullptr, const HttpLimits& limits = HttpLimits());
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    std::uint16_t port() const;
    const std::string& name() const { return m_name; }

    void start();
    // Stops accepting and ends every connection; a handler running goes on
    // to its end, its reply is dropped.
    void stop();

    // Connections accepted and not yet closed (any thread; 0 before start;
    // a closed one is counted until the loop's next look, within 0.1 s).
    int openConnections() const { return m_open.load(); }

private:
    void admit(Poco::Net::StreamSocket socket);
    // Closes the longest waiting connection of `host` (all when empty).
    void closeLongestWaiting(const std::string& host);
    // Deadlines, the bytes held, reaping, accepting after a pause and the
    // log's counts; asks the loop for the next time one of them is due.
    void tick();

    const std::string m_name;
    const Handler m_handler;
    const HttpLimits m_limits;
    Poco::Net::Context::Ptr m_tls;
    Poco::Net::HTTPServerParams::Ptr m_params;
    std::unique_ptr<PeerLog> m_log;
    std::unique_ptr<LoopbackAcceptor> m_acceptor;
    std::unique_ptr<EventLoop> m_loop;
    std::unique_ptr<WorkerPool> m_workers;
    std::unique_ptr<HttpShared> m_shared;
    // Loop thread only.
    std::vector<std::shared_ptr<HttpConnection>> m_connections;
    bool m_running = false;
    std::atomic<int> m_open{0};
};

// Writes a whole reply with the given status, content type and body.
void sendReply(Poco::Net::HTTPServerResponse& response, int status, const std::string& contentType,
               const std::string& body);

} // namespace kora::localservice
