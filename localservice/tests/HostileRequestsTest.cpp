// Requests a hostile peer sends to end the service or an honest user's
// session: request heads whose body length is no number (on every HTTP
// port, plain and encrypted), and JSON nested deeper than the reader goes,
// on the web and on the wire. Each is refused with the request's error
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
