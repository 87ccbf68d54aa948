#include "http/HttpListener.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <iostream>

namespace kora::localservice {
namespace {

class FunctionHandler : public Poco::Net::HTTPRequestHandler
{
public:
    explicit FunctionHandler(const HttpListener::Handler& handler)
        : m_handler(handler)
    {
    }

    void handleRequest(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response) override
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

private:
    const HttpListener::Handler& m_handler;
};

class FunctionFactory : public Poco::Net::HTTPRequestHandlerFactory
{
public:
    explicit FunctionFactory(HttpListener::Handler handler)
        : m_handler(std::move(handler))
    {
    }

    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        // Ownership passes to the server, which deletes the handler.
        return new FunctionHandler(m_handler);
    }

private:
    const HttpListener::Handler m_handler;
};

} // namespace

HttpListener::HttpListener(std::string name, std::uint16_t port, Handler handler)
    : m_name(std::move(name))
    , m_threads(1, 16)
{
    Poco::Net::ServerSocket socket;
    socket.bind(Poco::Net::SocketAddress("127.0.0.1", port), true);
    socket.listen(64);
    m_port = socket.address().port();
    Poco::AutoPtr<Poco::Net::HTTPServerParams> params(new Poco::Net::HTTPServerParams);
    params->setMaxThreads(16);
    params->setKeepAlive(true);
    params->setTimeout(Poco::Timespan(10, 0));
    m_server = std::make_unique<Poco::Net::HTTPServer>(new FunctionFactory(std::move(handler)),
                                                       m_threads, socket, params);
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
    m_server->stopAll(true);
    m_threads.joinAll();
}

void sendReply(Poco::Net::HTTPServerResponse& response, int status, const std::string& contentType,
               const std::string& body)
{
    response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
    response.setContentType(contentType);
    response.setContentLength(static_cast<std::streamsize>(body.size()));
    response.sendBuffer(body.data(), body.size());
}

} // namespace kora::localservice
