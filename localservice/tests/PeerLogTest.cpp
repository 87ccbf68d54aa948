// However many connections a peer opens, the lines it causes are
// summarised: of each kind the first line of an interval and then a count,
// so no peer can make the service's log grow faster than a few lines a
// second.

#include "CerrCapture.h"
#include "ServiceHarness.h"

#include "net/FrameListener.h"
#include "net/LibraryLog.h"
#include "net/PeerLog.h"

#include "testsupport/Wait.h"

#include <google/protobuf/stubs/logging.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <vector>

namespace kora::localservice::test {
namespace {

// The counts the log's count lines of `kind` add up to.
std::uint64_t countedIn(const std::string& text, const std::string& kind)
{
    const std::regex line(": ([0-9]+) more " + kind + " in the last");
    std::uint64_t total = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        total += std::stoull((*it)[1].str());
    }
    return total;
}

// Sockets that connect and then do nothing (or send `bytes`); the service
// may close them.
std::vector<std::unique_ptr<Poco::Net::StreamSocket>> openPeers(std::uint16_t port, int count,
                                                                const std::string& bytes = {})
{
    std::vector<std::unique_ptr<Poco::Net::StreamSocket>> peers;
    for (int i = 0; i < count; ++i) {
        auto peer = std::make_unique<Poco::Net::StreamSocket>(
            Poco::Net::SocketAddress("127.0.0.1", port));
        if (!bytes.empty()) {
            peer->sendBytes(bytes.data(), static_cast<int>(bytes.size()));
        }
        peers.push_back(std::move(peer));
    }
    return peers;
}

TEST(PeerLogTest, EachKindHasOneLineAnIntervalAndACountOfTheRest)
{
    CerrCapture captured;
    PeerLog log("test", std::chrono::seconds(10));
    std::vector<PeerLog::Clock::time_point> wakes;
    log.setWake([&](PeerLog::Clock::time_point when) { wakes.push_back(when); });
    const auto start = PeerLog::Clock::now();
    for (int i = 0; i < 1000; ++i) {
        log.note("peers were late", "peer " + std::to_string(i) + " was late",
                 start + std::chrono::milliseconds(i));
    }
    log.note("peers were rude", "peer 7 was rude", start + std::chrono::seconds(1));
    EXPECT_EQ(captured.lines(), 2u) << captured.text();
    EXPECT_EQ(captured.linesWith("test: peer 0 was late"), 1u);
    EXPECT_EQ(captured.linesWith("test: peer 7 was rude"), 1u);
    // The count is due when the interval of its first line is over, once.
    ASSERT_EQ(wakes.size(), 1u);
    EXPECT_EQ(wakes.front(), start + std::chrono::seconds(10));
    EXPECT_EQ(log.writeDue(start + std::chrono::seconds(9)), start + std::chrono::seconds(10));
    EXPECT_EQ(captured.lines(), 2u);
    EXPECT_EQ(log.writeDue(start + std::chrono::seconds(10)), PeerLog::Clock::time_point::max());
    EXPECT_EQ(captured.linesWith("test: 999 more peers were late in the last 10 s"), 1u)
        << captured.text();
    // The next one opens an interval of its own with its line.
    log.note("peers were late", "peer 1000 was late", start + std::chrono::seconds(11));
    EXPECT_EQ(captured.linesWith("peer 1000 was late"), 1u);
    EXPECT_EQ(captured.lines(), 4u) << captured.text();
    // A count that waits when the log stops is written then.
    log.note("peers were late", "peer 1001 was late", start + std::chrono::seconds(12));
    log.writeAll();
    EXPECT_EQ(captured.linesWith("test: 1 more peers were late"), 1u) << captured.text();
}

TEST(PeerLogTest, ChurnOnTheServicePortsWritesAFewLinesNotOneAConnection)
{
    auto service = startService();
    CerrCapture captured;
    // Far more than may wait for a login, on the message-transfer port as
    // on the access port: each new one closes the longest waiting.
    // (Few enough that this process's sockets and the service's stay far
    // below the usual limit of 1,024 descriptors.)
    auto mtsWaiting = openPeers(service->mtsPort(), 200);
    auto accessWaiting = openPeers(service->accessPort(), 200);
    // Connections that each send a command that is not served, or bytes
    // that are no frame.
    const std::string junk = encodeFrame(0x4e00, FrameKind::Request, 1, kStatusOk);
    auto unserved = openPeers(service->accessPort(), 50, junk);
    std::string noFrame = junk;
    noFrame[0] = 'X';
    auto noMagic = openPeers(service->mtsPort(), 50, noFrame);
    // Every one of them has been dealt with when an honest login after them
    // is answered (the junk first: its connections came before).
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return captured.linesWith("bytes without the frame magic") > 0
                     && captured.linesWith("is not served") > 0; },
        10s))
        << captured.text();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_NE(alice.mts, nullptr);
    // Some 400 events, a line of each of the four kinds (two of them, were
    // the test slow enough for a count to come between them).
    EXPECT_GE(captured.linesWith("closing the oldest"), 2u) << captured.text();
    EXPECT_GE(captured.linesWith("is not served"), 1u) << captured.text();
    EXPECT_GE(captured.linesWith("bytes without the frame magic"), 1u) << captured.text();
    EXPECT_LE(captured.lines(), 12u) << captured.text();
}

// A listener of its own with a short interval: its counts come on time with
// nothing after them, and they count every event.
TEST(PeerLogTest, AListenerWritesItsCountsWhenTheyAreDueAndMissesNone)
{
    ListenerLimits limits;
    limits.maxWaitingForLogin = 4;
    limits.logInterval = std::chrono::milliseconds(300);
    FrameListener listener(
        "churn", 0, [](const FrameConnection::Pointer&, const Frame&) {},
        [](const FrameConnection::Pointer&) {}, limits);
    listener.start();
    CerrCapture captured;
    const int peers = 200;
    auto waiting = openPeers(listener.port(), peers);
    // Each connection beyond the four that may wait closed the one that
    // waited longest: one line, and the rest counted.
    const std::size_t evictions = peers - limits.maxWaitingForLogin;
    const std::string kind = "connections were closed as the longest waiting for a login";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            const std::string text = captured.text();
            return captured.linesWith("closing the oldest") + countedIn(text, kind) >= evictions;
        },
        10s))
        << captured.text();
    EXPECT_EQ(captured.linesWith("closing the oldest") + countedIn(captured.text(), kind),
              evictions)
        << captured.text();
    EXPECT_LE(captured.lines(), 6u) << captured.text();
}

// Bodies without a required field, each answered 400 by its handler: the
// protobuf library would write a line of its own for every one of them, to
// standard error, around the summary.
TEST(PeerLogTest, FramesWhoseBodiesDoNotParseWriteNoLineOfTheLibrary)
{
    auto service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    FrameClient stranger(service->accessPort());
    FrameClient mtsStranger(service->mtsPort());
    struct Case
    {
        const char* name;
        FrameClient& peer;
        std::uint16_t command;
    };
    const Case cases[] = {
        {"an empty login before any login", stranger, Cmd::Login},
        {"an empty message-transfer login", mtsStranger, Cmd::MtsLogin},
        {"a group history without its group", *alice.mts, 0x4227},
        {"a room query without its user", *alice.access, Cmd::OnlineUsers},
        {"a friend request without its users", *alice.access, 0x4107},
    };
    constexpr int kFrames = 2000;
    StderrCapture captured;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string frames;
        for (int i = 0; i < kFrames; ++i) {
            frames += encodeFrame(c.command, FrameKind::Request, 1 + i, kStatusOk);
        }
        c.peer.sendRaw(frames);
        const auto refused = c.peer.waitForCount(
            [&](const Frame& f) {
                return f.header.commandId == c.command && f.header.kind == FrameKind::Answer
                       && f.header.status == 400;
            },
            kFrames, 10s);
        EXPECT_EQ(refused.size(), static_cast<std::size_t>(kFrames));
    }
    // Not even summarised: the service answers them, the library is quiet.
    EXPECT_EQ(captured.linesWith("protobuf"), 0u) << captured.text().substr(0, 2000);
    EXPECT_LE(captured.lines(), 2u) << captured.text().substr(0, 2000);
}

// What the library writes anyway goes through the summary: to the log of
// the listener whose frame is handled, else to the process's own.
TEST(PeerLogTest, TheLibrarysOwnLinesAreSummarisedLikeAPeersLines)
{
    routeLibraryLines();
    CerrCapture captured;
    PeerLog listenerLog("test", std::chrono::seconds(10));
    {
        const LibraryLinesTo lines(listenerLog);
        for (int i = 0; i < 1000; ++i) {
            GOOGLE_LOG(ERROR) << "a body that the library did not like, " << i;
        }
    }
    for (int i = 0; i < 1000; ++i) {
        GOOGLE_LOG(WARNING) << "a warning outside any frame, " << i;
    }
    EXPECT_EQ(captured.linesWith("test: the protobuf library: a body that the library did not like, 0"),
              1u)
        << captured.text();
    EXPECT_EQ(captured.linesWith("localservice: library: the protobuf library: a warning outside any "
                                 "frame, 0"),
              1u)
        << captured.text();
    EXPECT_EQ(captured.lines(), 2u) << captured.text();
    listenerLog.writeAll();
    libraryLog().writeAll();
    EXPECT_EQ(captured.linesWith("test: 999 more errors of the protobuf library in the last 10 s"),
              1u)
        << captured.text();
    EXPECT_EQ(captured.linesWith(
                  "library: 999 more warnings of the protobuf library in the last 10 s"),
              1u)
        << captured.text();
}

} // namespace
} // namespace kora::localservice::test
