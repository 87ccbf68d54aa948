#pragma once

// A request whose head and body have arrived whole, and a reply written
// into memory: what a web handler works on once the event loop has read a
// request (see HttpListener). The handler sees POCO's usual server request
// and response; nothing it does touches the socket.

#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SocketAddress.h>

#include <sstream>
#include <string>

namespace kora::localservice {

class BufferedResponse : public Poco::Net::HTTPServerResponse
{
public:
    BufferedResponse() = default;

    void sendContinue() override {}
    std::ostream& send() override;
    void sendFile(const std::string& path, const std::string& mediaType) override;
    void sendBuffer(const void* buffer, std::size_t length) override;
    void redirect(const std::string& uri, HTTPStatus status = HTTP_FOUND) override;
    void requireAuthentication(const std::string& realm) override;
    bool sent() const override { return m_sent; }

    // The reply's bytes: head (with the body's length) and, unless the
    // request was a HEAD, the body.
    std::string bytes(bool headOnly);

private:
    std::ostringstream m_body;
    bool m_sent = false;
};

class BufferedRequest : public Poco::Net::HTTPServerRequest
{
public:
    // `head`: the request line and header fields as received (throws
    // Poco::Exception when they do not parse).
    BufferedRequest(const std::string& head, std::string body,
                    const Poco::Net::SocketAddress& client, const Poco::Net::SocketAddress& server,
                    const Poco::Net::HTTPServerParams& params, BufferedResponse& response,
                    bool secure);

    std::istream& stream() override { return m_body; }
    const Poco::Net::SocketAddress& clientAddress() const override { return m_client; }
    const Poco::Net::SocketAddress& serverAddress() const override { return m_server; }
    const Poco::Net::HTTPServerParams& serverParams() const override { return m_params; }
    Poco::Net::HTTPServerResponse& response() const override { return m_response; }
    bool secure() const override { return m_secure; }

private:
    std::istringstream m_body;
    const Poco::Net::SocketAddress m_client;
    const Poco::Net::SocketAddress m_server;
    const Poco::Net::HTTPServerParams& m_params;
    BufferedResponse& m_response;
    const bool m_secure;
};

} // namespace kora::localservice
