#pragma once

// A small HTTP/1.1 server on 127.0.0.1 that hands every request to one
// function (on one of its own worker threads). Given a TLS context, the same
// port also speaks HTTPS: a connection whose first byte opens a TLS
// handshake is served encrypted, any other as plain HTTP, so that one
// address answers both schemes.

#include <Poco/Net/Context.h>
#include <Poco/Net/TCPServer.h>
#include <Poco/ThreadPool.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Poco::Net {
class HTTPServerRequest;
class HTTPServerResponse;
} // namespace Poco::Net

namespace kora::localservice {

// How many requests a listener serves at once and how long each step of a
// connection may take (see RequestDeadlines).
struct HttpLimits
{
    int threads = 32;
    // From the connection's start, or the end of its last reply, until a
    // request's head has arrived (an honest client sends it at once).
    std::chrono::milliseconds headDeadline{std::chrono::seconds(10)};
    // From a request's head until its reply is sent (the body included).
    std::chrono::milliseconds requestDeadline{std::chrono::seconds(60)};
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

    std::uint16_t port() const { return m_port; }
    const std::string& name() const { return m_name; }

    void start();
    // Stops accepting and ends the connections being served.
    void stop();

    // Connections being served on a worker, and accepted ones waiting for a
    // worker (0 before start).
    int busyWorkers() const;
    int waitingConnections() const;

    class Factory;

private:
    const std::string m_name;
    std::uint16_t m_port = 0;
    Poco::ThreadPool m_threads;
    Poco::SharedPtr<Factory> m_factory;
    std::unique_ptr<Poco::Net::TCPServer> m_server;
    bool m_running = false;
};

// Writes a whole reply with the given status, content type and body.
void sendReply(Poco::Net::HTTPServerResponse& response, int status, const std::string& contentType,
               const std::string& body);

} // namespace kora::localservice
