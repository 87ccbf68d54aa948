/*
 * Gives a web handler an exchange held in memory: the request parses its head from one string and
 * streams its body from another, while the response gathers body bytes in a string stream. The
 * sending methods append to that stream or set headers, and mark the reply sent. bytes() comes
 * last, as it takes the length from what was gathered.
 */
#include "http/BufferedExchange.h"

#include <fstream>
#include <iterator>

namespace kora::localservice {

std::ostream& BufferedResponse::send()
{
    m_sent = true;
    return m_body;
}

void BufferedResponse::sendFile(const std::string& path, const std::string& mediaType)
{
    std::ifstream file(path, std::ios::binary);
    // Checked before any header is set, so a file that won't open leaves the response unchanged.
    if (!file) {
        throw Poco::FileNotFoundException(path);
    }
    setContentType(mediaType);
    m_body << file.rdbuf();
    m_sent = true;
}

void BufferedResponse::sendBuffer(const void* buffer, std::size_t length)
{
    m_body.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(length));
    m_sent = true;
}

void BufferedResponse::redirect(const std::string& uri, HTTPStatus status)
{
    setStatusAndReason(status);
    set("Location", uri);
    m_sent = true;
}

void BufferedResponse::requireAuthentication(const std::string& realm)
{
    setStatusAndReason(HTTP_UNAUTHORIZED);
    set("WWW-Authenticate", "Basic realm=\"" + realm + "\"");
    m_sent = true;
}

std::string BufferedResponse::bytes(bool headOnly)
{
    const std::string body = m_body.str();
    // The body is whole here: its length replaces a chunked reply.
    setChunkedTransferEncoding(false);
    // A HEAD reply keeps a length the handler set, since it may have written no body: 500 with
    // nothing written stays 500, but becomes 0 for a GET.
    if (!headOnly || !hasContentLength()) {
        setContentLength64(static_cast<Poco::Int64>(body.size()));
    }
    std::ostringstream out;
    write(out);
    if (!headOnly) {
        out << body;
    }
    return out.str();
}

BufferedRequest::BufferedRequest(const std::string& head, std::string body,
                                 const Poco::Net::SocketAddress& client,
                                 const Poco::Net::SocketAddress& server,
                                 const Poco::Net::HTTPServerParams& params,
                                 BufferedResponse& response, bool secure)
    : m_body(std::move(body))
    , m_client(client)
    , m_server(server)
    , m_params(params)
    , m_response(response)
    , m_secure(secure)
{
    std::istringstream in(head);
    read(in);
}

} // namespace kora::localservice
