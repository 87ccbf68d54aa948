// The service under hostile peers and a full room: peers that trickle
// their requests (a head, then a body byte a second; a header line a second;
// a TLS handshake a byte a second) hold sockets, never the workers of the web
// and load-balancer ports; a thousand logged-in users and two hundred
// sockets waiting on the access port leave room for an honest login; the
// service's thread count does not follow its connections; the lines of a
// room reach everyone in one order; and a member who stops reading holds
// back no one else's lines.

#include "Crowd.h"
#include "ServiceHarness.h"
#include "SlowPeers.h"
#include "WebClient.h"

#include "testsupport/Wait.h"

#include <gtest/gtest.h>


#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace kora::localservice::test {
namespace {

using Clock = std::chrono::steady_clock;



// How long `request` took, in milliseconds.
template <typename Request>
double millisecondsOf(Request request)
{
    const auto began = Clock::now();
    request();
    return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// An honest HTTPS request of the web port (the update check needs no login).
int honestUpdateCheck(LocalService& service)
{
    return httpRequest(service.webPort(), "POST", "/Vms/v_http", "device=6&version=1",
                       trustingContext(service.tlsFiles().caCertificate))
        .status;
}

TEST(HostilePeersTest, HonestWebRequestsAreAnsweredWithinASecondWhileSlowPeersHoldThePorts)
{
    auto service = startService();
    // More slow peers than the ports have workers, on both ports.
    SlowPeers bodies(service->webPort(), 40, SlowPeers::Kind::BodyByteByByte);
    SlowPeers heads(service->webPort(), 100, SlowPeers::Kind::HeaderLineByLine);
    SlowPeers handshakes(service->webPort(), 20, SlowPeers::Kind::TlsHelloByteByByte);
    SlowPeers balancerHeads(service->lbPort(), 100, SlowPeers::Kind::HeaderLineByLine);
    SlowPeers balancerBodies(service->lbPort(), 40, SlowPeers::Kind::BodyByteByByte);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(heads.waitForRounds(1));
        int status = 0;
        const double web = millisecondsOf([&] { status = honestUpdateCheck(*service); });
        EXPECT_EQ(status, 200);
        EXPECT_LT(web, 1000.0) << "round " << round;
        HttpReply lookUp;
        const double balancer =
            millisecondsOf([&] { lookUp = httpRequest(service->lbPort(), "GET", "/"); });
        EXPECT_EQ(lookUp.status, 200);
        EXPECT_LT(balancer, 1000.0) << "round " << round;
        std::printf("round %d: web %.1f ms, load balancer %.1f ms\n", round, web, balancer);
    }
    // The slow peers were not cut off to make room: they are bounded by
    // their deadlines, not by the honest requests.
    EXPECT_EQ(bodies.open(), 40u);
    EXPECT_EQ(heads.open(), 100u);
}

TEST(HostilePeersTest, AThousandUsersAndSlowPeersLeaveRoomForAnHonestLoginAndThreadsStayFlat)
{
    raiseDescriptorLimit();
    constexpr std::size_t kFew = 100;
    constexpr std::size_t kMany = 1000;
    auto service = startService(seedWithCrowd(kMany), testOptions());
    Crowd crowd(*service, Crowd::Options{});
    const auto users = crowdUsers(kMany);
    crowd.join({users.begin(), users.begin() + kFew}, kRoom);
    const std::size_t threadsWithFew = processThreadCount();
    crowd.join({users.begin() + kFew, users.end()}, kRoom);
    const std::size_t threadsWithMany = processThreadCount();
    // Each connection used to cost two threads; now none.
    EXPECT_EQ(threadsWithMany, threadsWithFew);

    SlowPeers web(service->webPort(), 200, SlowPeers::Kind::HeaderLineByLine);
    SlowPeers access(service->accessPort(), 200, SlowPeers::Kind::FrameByteByByte);
    ASSERT_TRUE(web.waitForRounds(1));
    ASSERT_TRUE(access.waitForRounds(1));

    TestUser alice;
    const double login = millisecondsOf([&] { alice = loginUser(*service, "alice", "alice-pw"); });
    EXPECT_EQ(alice.id, kAlice);
    EXPECT_LT(login, 1000.0);
    int status = 0;
    const double request = millisecondsOf([&] { status = honestUpdateCheck(*service); });
    EXPECT_EQ(status, 200);
    EXPECT_LT(request, 1000.0);
    std::printf("%zu users in the room, 200 slow peers on the web and on the access port: honest "
                "login %.1f ms, honest web request %.1f ms; threads %zu with %zu users, %zu with "
                "%zu\n",
                kMany, login, request, threadsWithFew, kFew, threadsWithMany, kMany);
}

TEST(HostilePeersTest, TheLinesOfARoomReachEveryoneInOneOrder)
{
    raiseDescriptorLimit();
    constexpr std::size_t kUsers = 200;
    constexpr int kLinesEach = 5;
    auto service = startService(seedWithCrowd(kUsers), testOptions());
    Crowd crowd(*service, Crowd::Options{});
    std::mutex mutex;
    std::map<std::size_t, std::vector<std::string>> heard; // receiver -> lines in order
    crowd.onGroupMessage([&](std::size_t receiver, const Frame& frame) {
        lumo_mts::DownlinkGroupMessageRequest message;
        if (message.ParseFromString(frame.body) && message.message().rfind("line ", 0) == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            heard[receiver].push_back(message.message());
        }
    });
    crowd.join(crowdUsers(kUsers), kRoom);
    // Every user writes at once, several lines each, from several threads.
    std::vector<std::thread> writers;
    for (std::size_t t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int k = 0; k < kLinesEach; ++k) {
                for (std::size_t user = t; user < kUsers; user += 4) {
                    crowd.sendLine(user, "line " + std::to_string(user) + " " + std::to_string(k));
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const std::size_t lines = kUsers * kLinesEach;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            if (heard.size() < kUsers) {
                return false;
            }
            for (const auto& entry : heard) {
                if (entry.second.size() < lines - kLinesEach) {
                    return false;
                }
            }
            return true;
        },
        60s));
    EXPECT_EQ(crowd.acknowledged(), lines);
    // Two receivers agree on the order of every two lines both heard (each
    // hears all but its own).
    std::lock_guard<std::mutex> lock(mutex);
    std::map<std::string, std::size_t> place;
    const std::vector<std::string>& first = heard.begin()->second;
    for (std::size_t i = 0; i < first.size(); ++i) {
        place[first[i]] = i;
    }
    for (const auto& entry : heard) {
        std::size_t last = 0;
        bool started = false;
        for (const std::string& line : entry.second) {
            const auto found = place.find(line);
            if (found == place.end()) {
                continue; // the first receiver's own lines
            }
            EXPECT_TRUE(!started || found->second > last)
                << "receiver " << entry.first << " heard " << line << " out of order";
            last = found->second;
            started = true;
        }
    }
}

TEST(HostilePeersTest, AMemberWhoStopsReadingHoldsBackNoOneElsesLines)
{
    raiseDescriptorLimit();
    constexpr std::size_t kUsers = 20;
    constexpr int kLinesEach = 25; // within the burst of the chat budget
    // Far more than the kernel keeps for a peer that reads nothing (3.8 MB):
    // the rest waits in the service's queue for it.
    constexpr std::size_t kLineBytes = 8000;
    constexpr std::size_t kStalled = 0;
    auto service = startService(seedWithCrowd(kUsers), testOptions());
    Crowd crowd(*service, Crowd::Options{});
    const Clock::time_point origin = Clock::now();
    std::mutex mutex;
    std::map<std::string, Clock::time_point> sentAt;
    std::map<std::size_t, std::size_t> heard; // receiver -> lines
    double worstMs = 0;
    crowd.onGroupMessage([&](std::size_t receiver, const Frame& frame) {
        lumo_mts::DownlinkGroupMessageRequest message;
        if (!message.ParseFromString(frame.body) || message.message().rfind("line ", 0) != 0) {
            return;
        }
        const std::string key = message.message().substr(0, message.message().find(' ', 5));
        std::lock_guard<std::mutex> lock(mutex);
        ++heard[receiver];
        const auto sent = sentAt.find(key);
        const Clock::time_point at = sent == sentAt.end() ? origin : sent->second;
        worstMs = std::max(worstMs,
                           std::chrono::duration<double, std::milli>(Clock::now() - at).count());
    });
    crowd.join(crowdUsers(kUsers), kRoom);
    crowd.stopReading(kStalled);
    std::vector<std::thread> writers;
    for (std::size_t t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int k = 0; k < kLinesEach; ++k) {
                for (std::size_t user = t; user < kUsers; user += 4) {
                    if (user == kStalled) {
                        continue; // its acknowledgements would go unread
                    }
                    // "line <user>.<k> xxx...": the key is what comes before the padding.
                    const std::string key =
                        "line " + std::to_string(user) + "." + std::to_string(k);
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        sentAt[key] = Clock::now();
                    }
                    crowd.sendLine(user, key + " " + std::string(kLineBytes, 'x'));
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // All lines but the own (the stalled member writes none).
    const std::size_t eachHears = (kUsers - 2) * kLinesEach;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            for (std::size_t user = 0; user < kUsers; ++user) {
                if (user != kStalled && heard[user] < eachHears) {
                    return false;
                }
            }
            return true;
        },
        60s));
    EXPECT_EQ(crowd.acknowledged(), (kUsers - 1) * kLinesEach);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_LT(heard[kStalled], eachHears + kLinesEach);
    // Every line reached every reading member though one member's share of
    // the room's traffic went nowhere. How soon depends on the machine's
    // load (seconds on a busy one), so it is reported, not bounded.
    std::printf("a line's send to its delivery: at most %.1f ms; the stalled member heard %zu "
                "of %zu\n",
                worstMs, heard[kStalled], eachHears + kLinesEach);
}

} // namespace
} // namespace kora::localservice::test
