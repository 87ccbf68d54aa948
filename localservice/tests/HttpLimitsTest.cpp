// The HTTP listener's own bounds and reading: peers that have not sent a
// whole request are bounded per address (a new one takes the place of the
// longest waiting), a head beyond its limit is refused, a chunked body and
// requests sent back to back on one connection reach the handler whole and
// in order.

#include "RawReplies.h"
#include "WebClient.h"

#include "http/HttpListener.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kora::localservice::test {
namespace {

// Answers with the request's path and the body it got.
class HttpLimitsTest : public ::testing::Test
{
protected:
    void start(const HttpLimits& limits)
    {
        listener = std::make_unique<HttpListener>(
            "test", 0,
            [](Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
                std::string body;
                Poco::StreamCopier::copyToString(request.stream(), body);
                sendReply(response, 200, "text/plain", request.getURI() + " " + body);
            },
            nullptr, limits);
        listener->start();
    }

    Poco::Net::StreamSocket connect() const
    {
        Poco::Net::StreamSocket socket(Poco::Net::SocketAddress("127.0.0.1", listener->port()));
        socket.setReceiveTimeout(Poco::Timespan(5, 0));
        return socket;
    }

    static bool closedByPeer(Poco::Net::StreamSocket& socket)
    {
        char byte = 0;
        try {
            return socket.receiveBytes(&byte, 1) == 0;
        } catch (const Poco::TimeoutException&) {
            return false; // still open
        } catch (const Poco::Exception&) {
            return true; // reset
        }
    }

    std::unique_ptr<HttpListener> listener;
};

TEST_F(HttpLimitsTest, ANewPeerTakesThePlaceOfTheLongestWaitingFromItsAddress)
{
    HttpLimits limits;
    limits.maxWaitingPerAddress = 3;
    start(limits);
    std::vector<Poco::Net::StreamSocket> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(connect()); // taken from the backlog in this order
    }
    Poco::Net::StreamSocket honest = connect();
    const std::string request = "GET /honest HTTP/1.1\r\nHost: x\r\n\r\n";
    honest.sendBytes(request.data(), static_cast<int>(request.size()));
    EXPECT_NE(receiveUntil(honest, "/honest ").find("200 OK"), std::string::npos);
    EXPECT_TRUE(closedByPeer(silent[0]));
    silent[1].setReceiveTimeout(Poco::Timespan(0, 200 * 1000));
    EXPECT_FALSE(closedByPeer(silent[1]));
}

TEST_F(HttpLimitsTest, AHeadBeyondItsLimitIsRefused)
{
    HttpLimits limits;
    limits.maxHeadBytes = 1024;
    start(limits);
    Poco::Net::StreamSocket socket = connect();
    const std::string head =
        "GET /long HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(2048, 'a') + "\r\n\r\n";
    socket.sendBytes(head.data(), static_cast<int>(head.size()));
    const std::string reply = receiveUntil(socket, "\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << reply;
}

TEST_F(HttpLimitsTest, AChunkedBodyAndRequestsBackToBackReachTheHandlerWholeAndInOrder)
{
    start(HttpLimits());
    Poco::Net::StreamSocket socket = connect();
    const std::string requests =
        "POST /chunked HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5\r\nhello\r\n7;note=x\r\n, world\r\n0\r\n\r\n"
        "POST /second HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc";
    socket.sendBytes(requests.data(), static_cast<int>(requests.size()));
    const std::string replies = receiveUntil(socket, "/second abc");
    const auto first = replies.find("/chunked hello, world");
    const auto second = replies.find("/second abc");
    ASSERT_NE(first, std::string::npos) << replies;
    ASSERT_NE(second, std::string::npos) << replies;
    EXPECT_LT(first, second);
}

TEST_F(HttpLimitsTest, ABodyWhoseEndHasTwoReadingsIsRefused)
{
    start(HttpLimits());
    const std::pair<const char*, const char*> framings[] = {
        {"Content-Length: 3\r\nContent-Length: 100", "abc"},
        {"Content-Length: 3\r\nTransfer-Encoding: chunked", "3\r\nabc\r\n0\r\n\r\n"},
        {"Transfer-Encoding: chunked\r\nContent-Length: 3", "3\r\nabc\r\n0\r\n\r\n"},
        {"Transfer-Encoding: gzip", "abc"},
        {"Content-Length: +3", "abc"},
        {"Content-Length: 3, 3", "abc"},
        // A chunk's size followed by anything but an extension.
        {"Transfer-Encoding: chunked", "3xyz\r\nabc\r\n0\r\n\r\n"},
    };
    for (const auto& [framing, body] : framings) {
        SCOPED_TRACE(framing);
        Poco::Net::StreamSocket socket = connect();
        const std::string request = std::string("POST /twice HTTP/1.1\r\nHost: x\r\n") + framing
                                    + "\r\n\r\n" + body;
        socket.sendBytes(request.data(), static_cast<int>(request.size()));
        const std::string reply = receiveUntil(socket, "\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
        EXPECT_TRUE(closedByPeer(socket));
    }
}

// What fails while a connection is served ends that request or connection,
// never the listener: a handler that throws is answered 500 (whatever it
// throws), a failure on the event loop while a head is read is answered 400.
TEST_F(HttpLimitsTest, AFailureWhileAConnectionIsServedEndsOnlyThatConnection)
{
    HttpLimits limits;
    limits.bodyLimit = [](const std::string& uri) -> std::size_t {
        if (uri == "/loop") {
            throw std::runtime_error("the limit of a target is not known");
        }
        return 1024;
    };
    listener = std::make_unique<HttpListener>(
        "test", 0,
        [](Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
            if (request.getURI() == "/thrown") {
                throw 42; // not even an exception class
            }
            if (request.getURI() == "/failed") {
                throw std::runtime_error("the handler failed");
            }
            sendReply(response, 200, "text/plain", request.getURI());
        },
        nullptr, limits);
    listener->start();
    const std::pair<const char*, const char*> cases[] = {
        {"/thrown", "HTTP/1.1 500"}, {"/failed", "HTTP/1.1 500"}, {"/loop", "HTTP/1.1 400"}};
    for (const auto& [path, status] : cases) {
        SCOPED_TRACE(path);
        Poco::Net::StreamSocket socket = connect();
        const std::string request = std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
        socket.sendBytes(request.data(), static_cast<int>(request.size()));
        const std::string reply = receiveUntil(socket, "\r\n\r\n");
        EXPECT_EQ(reply.rfind(status, 0), 0u) << reply;
        EXPECT_TRUE(closedByPeer(socket));
    }
    Poco::Net::StreamSocket honest = connect();
    const std::string request = "GET /honest HTTP/1.1\r\nHost: x\r\n\r\n";
    honest.sendBytes(request.data(), static_cast<int>(request.size()));
    EXPECT_NE(receiveUntil(honest, "/honest").find("200 OK"), std::string::npos);
}

} // namespace
} // namespace kora::localservice::test
