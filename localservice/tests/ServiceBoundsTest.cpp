// Bounds that keep the service up for honest users when a peer is hostile:
// acknowledged lines are stored first, a peer that never logs in loses its
// place, what slow readers may queue is bounded in all, the web ports cut
// a request that trickles in, a flood of lines is refused, broken UTF-8
// never gets in, and junk is logged once per connection.

#include "ServiceHarness.h"
#include "WebClient.h"

#include "http/HttpListener.h"
#include "net/FrameListener.h"
#include "store/Database.h"
#include "store/ServiceStore.h"
#include "util/Utf8Text.h"

#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kora::localservice::test {
namespace {

lumo_mts::UplinkGroupMessageRequest lineFrom(const TestUser& user, const std::string& text)
{
    lumo_mts::UplinkGroupMessageRequest request;
    request.set_from_user_id(user.id);
    request.mutable_group_id()->set_number(kRoom);
    request.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    request.set_message(text);
    request.set_message_type(0);
    request.set_message_priority(0);
    return request;
}

TEST(ServiceBoundsTest, ALineTheServiceCannotStoreIsNeverAcknowledged)
{
    testsupport::TempDir runFolder;
    auto service = startService(runFolder.str());
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    // The history's table goes away under the service: storing the next
    // line fails, as a full disk or a broken file would make it fail.
    {
        Database outside(ServiceStore::pathIn(runFolder.str()));
        outside.execute("DROP TABLE group_messages");
    }
    const std::uint32_t sequence =
        alice.mts->request(Cmd::UplinkGroupMessage, lineFrom(alice, "lost?"));
    // Refused, and the connection stays.
    const std::optional<Frame> answer = alice.mts->waitForAnswer(sequence);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->header.status, 500);
    EXPECT_TRUE(alice.mts->waitForAnswer(alice.mts->request(Cmd::MtsKeepAlive)));
    for (const Frame& frame : alice.mts->frames()) {
        EXPECT_FALSE(frame.header.kind == FrameKind::Answer && frame.header.sequence == sequence
                     && frame.header.status == kStatusOk)
            << "an unstored line was acknowledged";
    }
}

TEST(ServiceBoundsTest, AFloodOfLinesIsRefusedAfterTheBurst)
{
    auto service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    // All lines at once, then their answers: the service handles them in
    // far less time than it takes to refill the burst.
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> sequences;
    for (int i = 0; i < 60; ++i) {
        sequences.push_back(alice.mts->request(Cmd::UplinkGroupMessage,
                                               lineFrom(alice, "line " + std::to_string(i))));
    }
    int accepted = 0;
    int refused = 0;
    for (const std::uint32_t sequence : sequences) {
        const std::optional<Frame> answer = alice.mts->waitForAnswer(sequence);
        ASSERT_TRUE(answer.has_value());
        if (answer->header.status == kStatusOk) {
            ++accepted;
        } else {
            EXPECT_EQ(answer->header.status, 429);
            ++refused;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The burst, plus what the rate refilled while the lines were handled.
    const BudgetRate rate = UserBudgets::rateOf(Budget::Lines);
    const double allowed = rate.burst + seconds * rate.perSecond + 1;
    EXPECT_GE(accepted, static_cast<int>(rate.burst));
    EXPECT_LE(accepted, allowed);
    EXPECT_EQ(accepted + refused, 60);
}

// A frame listener of its own, with short limits: command 1 logs the peer
// in, command 2 makes the service queue `kBurstFrames` large frames for it.
class FrameLimitsTest : public ::testing::Test
{
protected:
    static constexpr std::uint16_t kLogin = 1;
    static constexpr std::uint16_t kBurst = 2;
    static constexpr int kBurstFrames = 64;
    static constexpr std::size_t kBurstFrameBytes = 256u << 10;

    void startListener(ListenerLimits limits, SendBudget* budget = nullptr)
    {
        listener = std::make_unique<FrameListener>(
            "test", 0,
            [](const FrameConnection::Pointer& connection, const Frame& frame) {
                if (frame.header.commandId == kLogin) {
                    connection->markLoggedIn();
                    connection->post(encodeAnswer(frame, kStatusOk));
                } else if (frame.header.commandId == kBurst) {
                    for (int i = 0; i < kBurstFrames; ++i) {
                        if (!connection->post(encodeFrame(0x99, FrameKind::Push, 0, kStatusOk,
                                                          std::string(kBurstFrameBytes, 'x')))) {
                            break;
                        }
                    }
                }
            },
            [this](const FrameConnection::Pointer&) { ++closed; }, limits, budget);
        listener->start();
    }

    std::atomic<int> closed{0};
    std::unique_ptr<FrameListener> listener;
};

TEST_F(FrameLimitsTest, APeerThatDoesNotLogInInTimeIsClosed)
{
    ListenerLimits limits;
    limits.loginDeadline = std::chrono::milliseconds(400);
    startListener(limits);
    FrameClient silent(listener->port());
    FrameClient honest(listener->port());
    ASSERT_EQ(call(honest, kLogin, std::string()).header.status, kStatusOk);
    // Keep-alives before a login do not count as one.
    silent.request(0x4102);
    EXPECT_TRUE(silent.waitClosed(5s));
    // The one that logged in keeps its connection past the deadline.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(call(honest, kLogin, std::string()).header.status, kStatusOk);
}

TEST_F(FrameLimitsTest, ANewPeerTakesThePlaceOfTheLongestWaiting)
{
    ListenerLimits limits;
    limits.maxWaitingForLogin = 3;
    startListener(limits);
    // Their age is in this order without a pause between them: each client
    // has connected (its handshake done) before the next begins, the
    // listener's one thread accepts them in the order they connected, and of
    // two accepted at the same instant the one accepted first counts as the
    // longest waiting.
    std::vector<std::unique_ptr<FrameClient>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<FrameClient>(listener->port()));
    }
    FrameClient late(listener->port());
    ASSERT_EQ(call(late, kLogin, std::string()).header.status, kStatusOk);
    EXPECT_TRUE(waiting[0]->waitClosed(5s));
    EXPECT_FALSE(waiting[1]->waitClosed(200ms));
    EXPECT_FALSE(waiting[2]->waitClosed(0s));
}

TEST_F(FrameLimitsTest, ALargeBodyBeforeTheLoginClosesTheConnection)
{
    startListener(ListenerLimits());
    FrameClient client(listener->port());
    // Only the header: the announced body never comes, and nothing may be
    // set aside for it.
    std::string frame =
        encodeFrame(0x4101, FrameKind::Request, 1, kStatusOk,
                    std::string(FrameConnection::kMaxBodyBeforeLogin + 1, 'a'));
    client.sendRaw(frame.substr(0, kHeaderSize));
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(FrameLimitsTest, PeersThatReadNothingCannotQueueBeyondTheServicesBudget)
{
    SendBudget budget(4u << 20);
    startListener(ListenerLimits(), &budget);
    // A peer that logs in, asks for a burst far above the budget (but below
    // its own connection's limit) and never reads.
    Poco::Net::StreamSocket reader(Poco::Net::SocketAddress::IPv4);
    reader.setReceiveBufferSize(4096);
    reader.connect(Poco::Net::SocketAddress("127.0.0.1", listener->port()));
    const std::string login = encodeFrame(kLogin, FrameKind::Request, 1, kStatusOk);
    const std::string burst = encodeFrame(kBurst, FrameKind::Request, 2, kStatusOk);
    reader.sendBytes(login.data(), static_cast<int>(login.size()));
    reader.sendBytes(burst.data(), static_cast<int>(burst.size()));
    static_assert(kBurstFrames * kBurstFrameBytes < FrameConnection::kMaxQueuedBytes);
    // Once the budget is spent, that peer is dropped and its queue given back.
    EXPECT_TRUE(testsupport::waitUntil([&] { return closed.load() == 1 && budget.used() == 0; },
                                       10s));
}

TEST(HttpDeadlinesTest, PeersThatTrickleTheirRequestDoNotStallAnHonestOne)
{
    HttpLimits limits;
    limits.threads = 2;
    limits.headDeadline = std::chrono::milliseconds(800);
    HttpListener listener(
        "test", 0,
        [](Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& response) {
            sendReply(response, 200, "text/plain", "ok\n");
        },
        nullptr, limits);
    listener.start();

    // More slow peers than workers, each sending a byte of its head now and then.
    std::atomic<bool> stop{false};
    std::vector<std::thread> trickles;
    for (int i = 0; i < 4; ++i) {
        trickles.emplace_back([&] {
            try {
                Poco::Net::StreamSocket slow(Poco::Net::SocketAddress("127.0.0.1", listener.port()));
                const std::string head = "GET /slow HTTP/1.1\r\nHost: x\r\nX-Padding: ";
                for (std::size_t k = 0; !stop.load(); ++k) {
                    const char byte = k < head.size() ? head[k] : 'a';
                    if (slow.sendBytes(&byte, 1) != 1) {
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            } catch (const Poco::Exception&) {
                // Cut off by the listener: what the test wants.
            }
        });
    }
    // The honest request comes only once every slow peer is connected and
    // trickling: more of them than workers, yet none holds a worker while its
    // head is still arriving.
    ASSERT_TRUE(testsupport::waitUntil([&] { return listener.openConnections() >= 4; }, 10s))
        << "the slow peers never connected";
    const auto began = std::chrono::steady_clock::now();
    HttpReply reply;
    try {
        reply = httpRequest(listener.port(), "GET", "/honest");
    } catch (const Poco::Exception& e) {
        ADD_FAILURE() << "the honest request failed: " << e.displayText();
    }
    const auto took = std::chrono::steady_clock::now() - began;
    stop.store(true);
    for (std::thread& trickle : trickles) {
        trickle.join();
    }
    EXPECT_EQ(reply.status, 200);
    EXPECT_LT(took, limits.headDeadline) << "served only once a slow peer was cut off";
}

struct Utf8Case
{
    const char* name;
    std::string text;
    bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

class Utf8TextTest : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8TextTest, WellFormedTextIsTold)
{
    EXPECT_EQ(isValidUtf8Text(GetParam().text), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8TextTest,
    ::testing::Values(Utf8Case{"Empty", "", true}, Utf8Case{"Ascii", "Alice <b>", true},
                      Utf8Case{"Chinese", "爱丽丝", true}, Utf8Case{"Emoji", "\xF0\x9F\x98\x80", true},
                      Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", true},
                      Utf8Case{"Gbk", "\xB0\xAE\xC0\xF6", false},
                      Utf8Case{"LoneContinuation", "a\x80", false},
                      Utf8Case{"OverlongSlash", "\xC0\xAF", false},
                      Utf8Case{"OverlongThree", "\xE0\x80\xAF", false},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                      Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", false},
                      Utf8Case{"CutAtEnd", "\xE4\xBD", false},
                      Utf8Case{"Nul", std::string("a\0b", 3), false}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

TEST(ServiceBoundsTest, ANicknameThatIsNoUtf8IsRefusedInTheRoom)
{
    auto service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    roomserver::user_info change;
    change.set__uid(alice.id);
    change.set__calias("Al\xFF\xFEice");
    EXPECT_NE(call(*alice.access, 0x3002, change).header.status, kStatusOk);
    change.set__calias("Alice 二世");
    EXPECT_EQ(call(*alice.access, 0x3002, change).header.status, kStatusOk);
}

TEST(ServiceBoundsTest, CommandsThatAreNotServedAreLoggedOncePerConnection)
{
    auto service = startService();
    FrameClient junk(service->accessPort());
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i) {
        junk.request(static_cast<std::uint16_t>(0x4e00 + i));
    }
    // A keep-alive answer comes after every junk frame was handled.
    const bool synced = junk.waitForAnswer(junk.request(0x4102)).has_value();
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(synced);
    std::size_t lines = 0;
    for (std::size_t at = logged.find("is not served"); at != std::string::npos;
         at = logged.find("is not served", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << logged;
}

} // namespace
} // namespace kora::localservice::test
