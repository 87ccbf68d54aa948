// Requests a hostile peer sends to end the service or an honest user's
// session: request heads whose body length is no number (on every HTTP
// port, plain and encrypted), chunked bodies with endless lines or past
// their limit, and JSON nested deeper than the reader goes, on the web and
// on the wire. Each is refused with the request's error
// answer; the service stays up and the sender's connection stays open.

#include "RawReplies.h"
#include "ServiceHarness.h"
#include "WebClient.h"

#include "net/FrameListener.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kora::localservice::test {
namespace {

constexpr std::uint16_t kSetChannelInfo = 0x3001;

struct Port
{
    const char* name;
    bool tls;
    bool loadBalancer;
};

TEST(HostileRequestsTest, ABodyLengthThatIsNoNumberIsRefusedOnEveryPortAndTheServiceStaysUp)
{
    auto service = startService();
    const Port ports[] = {{"web", false, false}, {"web over TLS", true, false},
                          {"load balancer", false, true}};
    const char* const lengths[] = {"abc", "12abc", "1e3", "18446744073709551617",
                                   "99999999999999999999999"};
    // The peer checks no certificate: it only wants its bytes read.
    const Poco::Net::Context::Ptr anyServer(new Poco::Net::Context(
        Poco::Net::Context::TLS_CLIENT_USE, "", "", "", Poco::Net::Context::VERIFY_NONE, 9, false));
    for (const Port& port : ports) {
        for (const char* length : lengths) {
            SCOPED_TRACE(std::string(port.name) + ", Content-Length: " + length);
            const Poco::Net::SocketAddress address(
                "127.0.0.1", port.loadBalancer ? service->lbPort() : service->webPort());
            std::unique_ptr<Poco::Net::StreamSocket> socket;
            if (port.tls) {
                socket = std::make_unique<Poco::Net::SecureStreamSocket>(address, anyServer);
            } else {
                socket = std::make_unique<Poco::Net::StreamSocket>(address);
            }
            socket->setReceiveTimeout(Poco::Timespan(5, 0));
            const std::string head = std::string("POST /Showpc/getUserInfo HTTP/1.1\r\n")
                                     + "Host: 127.0.0.1\r\nContent-Length: " + length + "\r\n\r\n";
            socket->sendBytes(head.data(), static_cast<int>(head.size()));
            const std::string reply = receiveUntil(*socket, "\r\n\r\n");
            EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
        }
    }
    // Everyone else is still served: a login, a web request, a look-up.
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    EXPECT_EQ(webCall(*service, alice, "/Showpc/getUserInfo", "userid=10001")["resultcode"].asInt(),
              200);
    const HttpReply lookup = httpRequest(service->lbPort(), "GET", "/");
    EXPECT_EQ(lookup.status, 200);
    EXPECT_EQ(lookup.body, "127.0.0.1:" + std::to_string(service->accessPort()));
}

// A socket to the web port, plain or over TLS; the peer checks no
// certificate (it only wants its bytes read).
std::unique_ptr<Poco::Net::StreamSocket> webSocket(LocalService& service, bool tls)
{
    const Poco::Net::SocketAddress address("127.0.0.1", service.webPort());
    std::unique_ptr<Poco::Net::StreamSocket> socket;
    if (tls) {
        static const Poco::Net::Context::Ptr anyServer(
            new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
                                   Poco::Net::Context::VERIFY_NONE, 9, false));
        socket = std::make_unique<Poco::Net::SecureStreamSocket>(address, anyServer);
    } else {
        socket = std::make_unique<Poco::Net::StreamSocket>(address);
    }
    // Past it a request counts as unanswered: long before its deadline.
    socket->setReceiveTimeout(Poco::Timespan(5, 0));
    return socket;
}

void sendAll(Poco::Net::StreamSocket& socket, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        sent += static_cast<std::size_t>(socket.sendBytes(
            bytes.data() + sent, static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 20))));
    }
}

struct ChunkedCase
{
    const char* name;
    // Sent one after the other; over TLS each send is a record of its own
    // (or several, past 16 KiB).
    std::vector<std::string> sends;
    const char* status;
};

std::string chunks(std::size_t count, std::size_t size)
{
    std::string bytes;
    char line[16];
    std::snprintf(line, sizeof line, "%zx\r\n", size);
    for (std::size_t i = 0; i < count; ++i) {
        bytes += line + std::string(size, 'c') + "\r\n";
    }
    return bytes;
}

std::vector<ChunkedCase> chunkedCases()
{
    // 255 chunks of 4 KiB: 1,044,480 bytes of the update check's 1 MiB.
    const std::string nearlyFull = chunks(255, 4096);
    // A chunk of 4,000 bytes whose size line is 65,000 bytes long (within
    // the head's 64 KiB), then one of 4 KiB that takes the body past the
    // limit. The line's last bytes, its data and the last size line come
    // in one TLS record at the end: the service can take none of the line
    // before its end has come, so that record does not fit what it reads
    // at once, and the size line past the limit waits inside the TLS layer.
    const std::string longLine = "fa0;x=" + std::string(65000 - 6, 'e');
    const std::string lastRecord =
        longLine.substr(longLine.size() - 100) + "\r\n" + std::string(4000, 'd') + "\r\n1000\r\n";
    return {
        {"a chunk-size line of 100,000 bytes", {"f;" + std::string(100000, 'x')}, "HTTP/1.1 400"},
        {"a trailer line of 100,000 bytes",
         {"3\r\nabc\r\n0\r\nX-Trailer: " + std::string(100000, 't')}, "HTTP/1.1 400"},
        {"a trailer of 80,000 bytes in short lines",
         {"3\r\nabc\r\n0\r\n" + [] {
              std::string lines;
              for (int i = 0; i < 2000; ++i) {
                  lines += "X-Trailer: " + std::string(28, 't') + "\r\n";
              }
              return lines + "\r\n";
          }()},
         "HTTP/1.1 400"},
        {"a body past 1 MiB whose last size line comes in the last record",
         {nearlyFull + longLine.substr(0, longLine.size() - 100), lastRecord}, "HTTP/1.1 413"},
    };
}

// A chunk-size or trailer line longer than a head may be, and a chunked
// body that grows past its limit: answered at once, plain and over TLS,
// never left to the request's deadline (60 s).
TEST(HostileRequestsTest, ChunkedBodiesBeyondTheirLimitsAreRefusedAtOnceOnBothSchemes)
{
    auto service = startService();
    const std::string head =
        "POST /Vms/v_http HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (const bool tls : {false, true}) {
        for (const ChunkedCase& c : chunkedCases()) {
            SCOPED_TRACE(std::string(c.name) + (tls ? ", over TLS" : ", plain"));
            const auto socket = webSocket(*service, tls);
            sendAll(*socket, head + c.sends.front());
            for (std::size_t i = 1; i < c.sends.size(); ++i) {
                sendAll(*socket, c.sends[i]);
            }
            const std::string reply = receiveUntil(*socket, "\r\n\r\n");
            EXPECT_EQ(reply.rfind(c.status, 0), 0u) << reply.substr(0, 200);
        }
    }
    // An honest chunked request is still read whole.
    const auto socket = webSocket(*service, true);
    sendAll(*socket, head + "9\r\nversion=1\r\n0\r\n\r\n");
    EXPECT_EQ(receiveUntil(*socket, "\r\n\r\n").rfind("HTTP/1.1 200", 0), 0u);
}

std::string nestedArrays(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[')
           + std::string(static_cast<std::size_t>(depth), ']');
}

std::string nestedObjects(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    text += "1";
    text += std::string(static_cast<std::size_t>(depth), '}');
    return text;
}

TEST(HostileRequestsTest, JsonNestedBeyondTheReadersLimitIsRefusedAndTheConnectionStays)
{
    auto service = startService();
    TestUser carol = loginUser(*service, "carol", "carol-pw"); // the owner of the room
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);

    // The room's set-up, from its owner and from a visitor who may not set it.
    const std::string setup = R"({"channelsetup":)" + nestedArrays(1001) + "}";
    roomserver::channel_master_info request;
    request.set__channel_id(kRoom);
    request.set__channel_set_msg(setup);
    EXPECT_EQ(call(*carol.access, kSetChannelInfo, request).header.status, 400);
    EXPECT_EQ(call(*bob.access, kSetChannelInfo, request).header.status, 403);
    // Still connected and still in her room: a line she writes there is taken.
    EXPECT_FALSE(carol.access->waitClosed(std::chrono::milliseconds(100)));
    EXPECT_EQ(call(*carol.access, Cmd::KeepAlive, std::string()).header.status, kStatusOk);
    lumo_mts::UplinkGroupMessageRequest line;
    line.set_from_user_id(carol.id);
    line.mutable_group_id()->set_number(kRoom);
    line.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    line.set_message("still here");
    line.set_message_type(0);
    line.set_message_priority(0);
    EXPECT_EQ(call(*carol.mts, Cmd::UplinkGroupMessage, line).header.status, kStatusOk);

    // The channel edit on the web: a refusal in the reply, not a failed
    // request; from a user who owns no channel, not even read.
    const std::string edit = R"({"channelid":1001,"strChnDesc":)" + nestedObjects(5000) + "}";
    EXPECT_EQ(webCall(*service, carol, "/Connector/queryapphomepage", edit)["resultcode"].asInt(),
              400);
    EXPECT_EQ(webCall(*service, bob, "/Connector/queryapphomepage", edit)["resultcode"].asInt(),
              403);
}

// A frame handler that fails, whatever it throws, ends its own connection;
// the listener's workers and loops serve the others on.
TEST(HostileRequestsTest, AFrameHandlerThatThrowsEndsOnlyItsConnection)
{
    constexpr std::uint16_t kEcho = 1;
    constexpr std::uint16_t kThrowValue = 2;
    constexpr std::uint16_t kThrowException = 3;
    FrameListener listener(
        "test", 0,
        [](const FrameConnection::Pointer& connection, const Frame& frame) {
            if (frame.header.commandId == kThrowValue) {
                throw 42; // not even an exception class
            }
            if (frame.header.commandId == kThrowException) {
                throw std::runtime_error("the handler failed");
            }
            connection->post(encodeAnswer(frame, kStatusOk));
        },
        [](const FrameConnection::Pointer&) {}, ListenerLimits());
    listener.start();
    for (const std::uint16_t command : {kThrowValue, kThrowException}) {
        FrameClient failing(listener.port());
        failing.request(command);
        EXPECT_TRUE(failing.waitClosed());
    }
    FrameClient honest(listener.port());
    EXPECT_EQ(call(honest, kEcho, std::string()).header.status, kStatusOk);
}

} // namespace
} // namespace kora::localservice::test
