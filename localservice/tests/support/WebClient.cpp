#include "WebClient.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <json/json.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kora::localservice::test {

HttpReply httpRequest(std::uint16_t port, const std::string& method, const std::string& path,
                      const std::string& body, Poco::Net::Context::Ptr tls)
{
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    if (tls) {
        session = std::make_unique<Poco::Net::HTTPSClientSession>("127.0.0.1", port, tls);
    } else {
        session = std::make_unique<Poco::Net::HTTPClientSession>("127.0.0.1", port);
    }
    // Ten seconds and no microseconds, a limit on each blocking socket step and not on the whole
    // exchange.
    session->setTimeout(Poco::Timespan(10, 0));
    Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
    if (method == Poco::Net::HTTPRequest::HTTP_POST) {
        request.setContentType("application/x-www-form-urlencoded");
        // Set before sendRequest(), which writes the headers; a body given with another method
        // than POST is not sent.
        request.setContentLength(static_cast<std::streamsize>(body.size()));
        session->sendRequest(request) << body;
    } else {
        session->sendRequest(request);
    }
    Poco::Net::HTTPResponse response;
    std::istream& in = session->receiveResponse(response);
    HttpReply reply;
    reply.status = response.getStatus();
    reply.contentType = response.getContentType();
    Poco::StreamCopier::copyToString(in, reply.body);
    return reply;
}

Poco::Net::Context::Ptr trustingContext(const std::string& caFile)
{
    // The final false leaves out the system's default CAs, so that only caFile can vouch for the
    // server; 9 is the depth allowed for the certificate chain.
    return new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", caFile,
                                  Poco::Net::Context::VERIFY_STRICT, 9, false);
}

Json::Value parseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    // A parse error marks the running test as failed but does not stop it, so the caller still
    // gets a value.
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

std::string encodeValue(const std::string& value)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, because a negative char is not allowed in isalnum and would index kHex out of
    // range.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // High half first: byte 0xE4 gives 14 and 4, so "%E4".
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::string form(const TestUser& user, const std::string& fields)
{
    return "token_userid=" + std::to_string(user.id) + "&token=" + encodeValue(user.token)
           + "&device=6&version=1&" + fields;
}

Json::Value webCall(LocalService& service, const TestUser& user, const std::string& path,
                    const std::string& fields)
{
    const HttpReply reply = httpRequest(service.webPort(), "POST", path, form(user, fields));
    if (reply.status != 200) {
        throw std::runtime_error(path + " answered HTTP " + std::to_string(reply.status));
    }
    return parseJson(reply.body);
}

std::string pngPicture()
{
    return pngOfSize(64);
}

std::string pngOfSize(std::size_t size)
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    // At least 8, so the signature is never cut: size 3 gives 8 bytes, size 64 the signature and
    // 56 filler bytes.
    bytes.resize(std::max<std::size_t>(size, 8), '\x42');
    return bytes;
}

} // namespace kora::localservice::test
