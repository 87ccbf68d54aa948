// A service with nothing to do sleeps: its event loops wait for a socket, a
// task or their next deadline, and do not turn round on a tick of their
// own. Counted as the loops' wake-ups (not processor time, which a busy
// machine blurs), with no client and with three idle users logged in. And
// the deadlines the loops no longer look at on a tick are still met.

#include "ServiceHarness.h"

#include "http/HttpListener.h"
#include "net/EventLoop.h"

#include "testsupport/Wait.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace kora::localservice::test {
namespace {

// The service has four listeners and up to eighteen loops; a loop that
// woke on a tick of 100 ms alone would make 10 a second each.
constexpr double kMostWakeupsPerSecond = 2.0;
constexpr auto kWindow = std::chrono::seconds(3);

double processorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The loops' wake-ups a second while nothing happens for kWindow.
double idleWakeupsPerSecond(const char* what)
{
    // What the start or the logins left to do is done within this.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t turns = EventLoop::turnsInProcess();
    const double cpu = processorSeconds();
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double rate = static_cast<double>(EventLoop::turnsInProcess() - turns) / seconds;
    std::printf("idle service, %s: %.1f wake-ups a second, %.2f %% of a core\n", what, rate,
                100.0 * (processorSeconds() - cpu) / seconds);
    return rate;
}

TEST(IdleServiceTest, WithNoClientTheLoopsDoNotWake)
{
    auto service = startService();
    EXPECT_LE(idleWakeupsPerSecond("no client"), kMostWakeupsPerSecond);
}

TEST(IdleServiceTest, WithThreeIdleUsersLoggedInTheLoopsDoNotWake)
{
    auto service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    for (TestUser* user : {&alice, &bob, &carol}) {
        ASSERT_EQ(enterRoom(*user, kRoom).header.status, kStatusOk);
    }
    EXPECT_LE(idleWakeupsPerSecond("three users in a room"), kMostWakeupsPerSecond);
    // And they are still served.
    EXPECT_EQ(call(*alice.access, Cmd::KeepAlive, std::string()).header.status, kStatusOk);
}

// The head deadline of a kept-alive connection begins with the end of its
// reply, sooner than the request deadline its loop last looked at.
TEST(IdleServiceTest, AKeptAliveConnectionStillMeetsItsHeadDeadline)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool handling = false;
    bool release = false;
    HttpLimits limits;
    limits.headDeadline = std::chrono::milliseconds(300);
    limits.requestDeadline = std::chrono::seconds(60);
    HttpListener listener(
        "test", 0,
        [&](Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& response) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                handling = true;
                changed.notify_all();
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
            }
            sendReply(response, 200, "text/plain", "ok\n");
        },
        nullptr, limits);
    listener.start();

    Poco::Net::StreamSocket peer(Poco::Net::SocketAddress("127.0.0.1", listener.port()));
    const std::string request = "GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    peer.sendBytes(request.data(), static_cast<int>(request.size()));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return handling; }));
    }
    // The handling outlasts the head deadline of the connection's start.
    std::this_thread::sleep_for(limits.headDeadline + std::chrono::milliseconds(200));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    // The reply, then nothing more from the peer: the connection is closed
    // about a head deadline later, not a request deadline.
    peer.setReceiveTimeout(Poco::Timespan(10, 0));
    std::string received;
    char chunk[4096];
    const auto replied = std::chrono::steady_clock::now();
    for (;;) {
        int n = 0;
        try {
            n = peer.receiveBytes(chunk, sizeof chunk);
        } catch (const Poco::Exception&) {
            break; // a time-out (still open) or a reset
        }
        if (n <= 0) {
            break;
        }
        received.append(chunk, static_cast<std::size_t>(n));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - replied);
    EXPECT_NE(received.find("200 OK"), std::string::npos) << received;
    EXPECT_LT(took.count(), 5000) << "the idle kept-alive connection stayed open";
}

} // namespace
} // namespace kora::localservice::test
