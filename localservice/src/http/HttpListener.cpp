#include "http/HttpListener.h"

#include "http/RequestDeadlines.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerConnection.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/TCPServerConnectionFactory.h>

#include <sys/socket.h>

#include <iostream>

namespace kora::localservice {
namespace {

// The first byte of a TLS connection: a handshake record.
constexpr unsigned char kTlsHandshakeRecord = 0x16;
// How long a new connection may stay silent, and a handshake may take.
const Poco::Timespan kFirstByteTimeout(10, 0);

// The socket descriptor a request came on (-1 when it cannot be told).
int socketOf(Poco::Net::HTTPServerRequest& request)
{
    auto* served = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request);
    return served ? static_cast<int>(served->socket().impl()->sockfd()) : -1;
}

class FunctionHandler : public Poco::Net::HTTPRequestHandler
{
public:
    FunctionHandler(const HttpListener::Handler& handler, RequestDeadlines& deadlines,
                    const HttpLimits& limits)
        : m_handler(handler)
        , m_deadlines(deadlines)
        , m_limits(limits)
    {
    }

    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override
    {
        const int fd = socketOf(request);
        m_deadlines.arm(fd, m_limits.requestDeadline);
        handle(request, response);
        // The next request on a kept-alive connection has a head deadline too.
        m_deadlines.arm(fd, m_limits.headDeadline);
    }

private:
    void handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
    {
        try {
            m_handler(request, response);
        } catch (const std::exception& e) {
            std::cerr << "localservice: " << request.getURI() << " failed: " << e.what() << '\n';
            if (!response.sent()) {
                sendReply(response, 500, "text/plain", "internal error\n");
            }
        }
    }

    const HttpListener::Handler& m_handler;
    RequestDeadlines& m_deadlines;
    const HttpLimits& m_limits;
};

} // namespace

// Makes the request handlers and tells the connections when the server stops.
class HttpListener::Factory : public Poco::Net::HTTPRequestHandlerFactory
{
public:
    Factory(Handler handler, const HttpLimits& limits)
        : m_handler(std::move(handler))
        , m_limits(limits)
    {
    }

    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        // Ownership passes to the server, which deletes the handler.
        return new FunctionHandler(m_handler, m_deadlines, m_limits);
    }

    // Ends the connections being served (each shuts its socket down).
    void stopConnections() { serverStopped(this, true); }

    RequestDeadlines& deadlines() { return m_deadlines; }
    const HttpLimits& limits() const { return m_limits; }

private:
    const Handler m_handler;
    const HttpLimits m_limits;
    RequestDeadlines m_deadlines;
};

namespace {

// One accepted connection: plain HTTP, or HTTPS when it opens with a TLS
// handshake and the listener has a TLS context.
class SniffingConnection : public Poco::Net::TCPServerConnection
{
public:
    SniffingConnection(const Poco::Net::StreamSocket& socket,
                       Poco::Net::HTTPServerParams::Ptr params,
                       Poco::SharedPtr<HttpListener::Factory> factory, Poco::Net::Context::Ptr tls)
        : TCPServerConnection(socket)
        , m_params(std::move(params))
        , m_factory(std::move(factory))
        , m_tls(std::move(tls))
    {
    }

    void run() override
    {
        try {
            Poco::Net::StreamSocket stream = socket();
            // The descriptor stays the connection's while it is served, TLS
            // or not; its deadline ends a peer that trickles its bytes.
            const RequestDeadlines::Guard deadline(m_factory->deadlines(),
                                                   static_cast<int>(stream.impl()->sockfd()),
                                                   m_factory->limits().headDeadline);
            if (m_tls && opensTls(stream)) {
                stream.setReceiveTimeout(kFirstByteTimeout);
                stream = Poco::Net::SecureStreamSocket::attach(stream, m_tls);
            }
            Poco::Net::HTTPServerConnection connection(stream, m_params, m_factory);
            connection.run();
        } catch (const Poco::Exception&) {
            // A failed handshake or a broken connection ends this connection only.
        } catch (const std::exception&) {
        }
    }

private:
    static bool opensTls(Poco::Net::StreamSocket& stream)
    {
        if (!stream.poll(kFirstByteTimeout, Poco::Net::Socket::SELECT_READ)) {
            return false; // silent: the HTTP session times out on its own
        }
        unsigned char first = 0;
        return stream.receiveBytes(&first, 1, MSG_PEEK) == 1 && first == kTlsHandshakeRecord;
    }

    Poco::Net::HTTPServerParams::Ptr m_params;
    Poco::SharedPtr<HttpListener::Factory> m_factory;
    Poco::Net::Context::Ptr m_tls;
};

class ConnectionFactory : public Poco::Net::TCPServerConnectionFactory
{
public:
    ConnectionFactory(Poco::Net::HTTPServerParams::Ptr params,
                      Poco::SharedPtr<HttpListener::Factory> factory, Poco::Net::Context::Ptr tls)
        : m_params(std::move(params))
        , m_factory(std::move(factory))
        , m_tls(std::move(tls))
    {
    }

    Poco::Net::TCPServerConnection* createConnection(const Poco::Net::StreamSocket& socket) override
    {
        // Ownership passes to the server's dispatcher.
        return new SniffingConnection(socket, m_params, m_factory, m_tls);
    }

private:
    Poco::Net::HTTPServerParams::Ptr m_params;
    Poco::SharedPtr<HttpListener::Factory> m_factory;
    Poco::Net::Context::Ptr m_tls;
};

} // namespace

HttpListener::HttpListener(std::string name, std::uint16_t port, Handler handler,
                           Poco::Net::Context::Ptr tls, const HttpLimits& limits)
    : m_name(std::move(name))
    , m_threads(1, limits.threads)
    , m_factory(new Factory(std::move(handler), limits))
{
    Poco::Net::ServerSocket socket;
    socket.bind(Poco::Net::SocketAddress("127.0.0.1", port), true);
    socket.listen(64);
    m_port = socket.address().port();
    Poco::Net::HTTPServerParams::Ptr params(new Poco::Net::HTTPServerParams);
    params->setMaxThreads(limits.threads);
    params->setKeepAlive(true);
    params->setTimeout(Poco::Timespan(10, 0));
    m_server = std::make_unique<Poco::Net::TCPServer>(
        new ConnectionFactory(params, m_factory, std::move(tls)), m_threads, socket, params);
}

HttpListener::~HttpListener()
{
    stop();
}

void HttpListener::start()
{
    m_server->start();
    m_running = true;
}

void HttpListener::stop()
{
    if (!m_running) {
        return;
    }
    m_running = false;
    m_server->stop();
    m_factory->stopConnections();
    m_threads.joinAll();
}

void sendReply(Poco::Net::HTTPServerResponse& response, int status, const std::string& contentType,
               const std::string& body)
{
    response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
    response.setContentType(contentType);
    response.setContentLength(static_cast<std::streamsize>(body.size()));
    response.sendBuffer(body.data(), body.size());
}

int HttpListener::busyWorkers() const
{
    return m_server ? m_server->currentThreads() : 0;
}

int HttpListener::waitingConnections() const
{
    return m_server ? m_server->queuedConnections() : 0;
}

} // namespace kora::localservice
