// A stalled peer never blocks a caller for ever: connecting gives up after
// 10 s, sending after 10 s without progress.

#include "FakeFrameServer.h"
#include "RecordingNotify.h"
#include "TestConnection.h"
#include "transport/CPacketBuilder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kora::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Times two waits that end only by timeout, each against a loopback peer that makes no progress: a
// send to a server that stops reading, and a connect to a listener that never accepts. The fixture
// registers the recorder with the receiver gate before each test. Afterwards it stops the
// connection first and only then clears the gate, so the recorder stays registered while the
// connection shuts down. Both tests expect a return of 0, one recorded socket error and a duration
// between 9.5 s and 13 s.
class TimeoutSlowTest : public ::testing::Test
{
protected:
    void SetUp() override { receiverGate().set(&notify); }
    void TearDown() override
    {
        connection.Stop();
        receiverGate().clear(&notify);
    }
    RecordingNotify notify;
    TestConnection connection;
};

TEST_F(TimeoutSlowTest, SendToAPeerThatStoppedReadingGivesUpAfterTenSeconds)
{
    FakeFrameServer server;
    connection.SetPort(server.port());
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(server.waitForClient());
    server.setStalled(true);

    // Far more than the socket buffers of both ends can hold.
    const std::string body(32 * 1024 * 1024, 'x');
    PacketHeader header;
    CPacketBuilder().MakeHeader(&header, static_cast<std::uint32_t>(body.size()), 0x4221,
                                FrameKind::Request);
    const std::string frame =
        std::string(reinterpret_cast<const char*>(&header), kHeaderSize) + body;

    // The clock starts after the 32 MiB frame is built, so copying the body does not count as
    // waiting.
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(connection.Send(frame.data(), static_cast<std::uint32_t>(frame.size())), 0);
    const Clock::duration took = Clock::now() - start;
    EXPECT_GE(took, milliseconds(9500));
    EXPECT_LE(took, milliseconds(13000));
    EXPECT_EQ(notify.count("OnSocketError"), 1);
    EXPECT_TRUE(connection.hasError());
}

TEST_F(TimeoutSlowTest, ConnectToAListenerThatNeverAcceptsGivesUpAfterTenSeconds)
{
    // A listener with a full accept queue drops further connection attempts.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one; getsockname below reads it back for the fillers
    // and the connection.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // These non-blocking connects return at once and their results are ignored. They only have to
    // occupy the queue, and their descriptors stay open until the timed attempt is over.
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }

    connection.SetPort(ntohs(address.sin_port));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(connection.Connect(), 0);
    const Clock::duration took = Clock::now() - start;
    EXPECT_GE(took, milliseconds(9500));
    EXPECT_LE(took, milliseconds(13000));
    ASSERT_EQ(notify.count("OnSocketError"), 1);
    EXPECT_EQ(
        notify.last("OnSocketError").text.rfind("connect server failed! ip:127.0.0.1,port:", 0),
        0u);
    for (const int fd : fillers) {
        ::close(fd);
    }
    ::close(listener);
}

} // namespace
} // namespace kora::test
