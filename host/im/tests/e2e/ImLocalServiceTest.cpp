// Two users of the loopback service, each with the instant-messaging
// windows of the desktop program (lumoim-peer), exchange private messages
// by typing them into their chat windows.

#include "HostHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace {

using hosttest::ChildProcess;
using hosttest::escapeRegex;
using namespace std::chrono_literals;

// Runs the chat end to end: one loopback service and one lumoim-peer process per user, driven by
// command lines on its input and checked by the lines it prints. Each test gets a fresh fixture,
// so no messages or files carry over from another test. The peers are locals of the test body and
// are destroyed before the fixture's service and folders.
class ImLocalServiceTest : public ::testing::Test
{
protected:
    // Works only once the service is ready, since its ports go into the arguments. The folder
    // holds the peer's working files and its stderr, so two peers running at once need different
    // ones.
    std::unique_ptr<ChildProcess> startPeer(const std::string& user, const std::string& password,
                                            const std::string& folder)
    {
        ChildProcess::Options options;
        options.program = LUMOIM_PEER_PROGRAM;
        options.arguments = {"--lb",       "127.0.0.1:" + std::to_string(m_service.ports().lb),
                             "--web",      "127.0.0.1:" + std::to_string(m_service.ports().web),
                             "--web-scheme", "http",
                             "--install-folder", folder,
                             "--user",     user,
                             "--password", password,
                             "--room",     "1001"};
        options.workingDirectory = folder;
        options.stderrFile = folder + "/stderr.txt";
        return std::make_unique<ChildProcess>(options);
    }

    hosttest::ServiceChild m_service;
    testsupport::TempDir m_aliceDir;
    testsupport::TempDir m_bobDir;
};

TEST_F(ImLocalServiceTest, TwoUsersExchangePrivateMessagesThroughTheirWindows)
{
    ASSERT_TRUE(m_service.ready());
    auto alice = startPeer("alice", "alice-pw", m_aliceDir.str());
    auto bob = startPeer("bob", "bob-pw", m_bobDir.str());
    // The ready line means the friend profiles have arrived. Before its windows exist, a peer
    // answers "im send" with "im send-refused".
    ASSERT_TRUE(alice->waitForLine(std::regex("^im ready friends=2$"), 0, 30s)) << alice->tail();
    ASSERT_TRUE(bob->waitForLine(std::regex("^im ready friends=1$"), 0, 30s)) << bob->tail();
    // The peer splits the command at the first space after the id, so the rest, spaces included,
    // is the text. The tags and the bracketed word must arrive as typed; escapeRegex keeps the
    // brackets from being read as a character class.
    const std::string hello = "你好 bob <b>not bold</b> [微笑]";
    ASSERT_TRUE(alice->writeLine("im send 10002 " + hello));
    ASSERT_TRUE(alice->waitForLine(std::regex("^im sent to=10002$"))) << alice->tail();
    const auto atBob = bob->waitForLine(
        std::regex("^im shown peer=10001 group=0 from=10001 text=\"" + escapeRegex(hello) + "\"$"),
        0, 15s);
    ASSERT_TRUE(atBob) << bob->tail();

    const std::string answer = "hi alice & co";
    ASSERT_TRUE(bob->writeLine("im send 10001 " + answer));
    ASSERT_TRUE(alice->waitForLine(
        std::regex("^im shown peer=10002 group=0 from=10002 text=\"" + escapeRegex(answer) + "\"$"),
        0, 15s))
        << alice->tail();
    // Each also shows its own line in its window.
    EXPECT_TRUE(alice->waitForLine(std::regex("^im shown peer=10002 group=0 from=10001 "), 0, 1s));
    // peer names the conversation and from the author: Bob's own answer is from=10002 inside the
    // conversation with 10001.
    EXPECT_TRUE(bob->waitForLine(std::regex("^im shown peer=10001 group=0 from=10002 "), 0, 1s));

    for (ChildProcess* peer : {alice.get(), bob.get()}) {
        peer->writeLine("quit");
        EXPECT_EQ(peer->waitExit(20s), 0) << peer->tail();
    }
}

// After a restart the friends window counts what came while the user was
// away, each line once, and a chat window opened then shows the whole
// recent conversation, both sides of it, which the service kept.
TEST_F(ImLocalServiceTest, AChatOpenedAfterARestartShowsTheConversationAndCountsEachLineOnce)
{
    ASSERT_TRUE(m_service.ready());
    auto alice = startPeer("alice", "alice-pw", m_aliceDir.str());
    auto bob = startPeer("bob", "bob-pw", m_bobDir.str());
    ASSERT_TRUE(alice->waitForLine(std::regex("^im ready friends=2$"), 0, 30s)) << alice->tail();
    ASSERT_TRUE(bob->waitForLine(std::regex("^im ready friends=1$"), 0, 30s)) << bob->tail();
    ASSERT_TRUE(alice->writeLine("im send 10002 before the restart"));
    // The position is kept so that the later wait for the same text can start behind this line.
    const auto firstSent = alice->waitForLine(std::regex("^im sent to=10002$"));
    ASSERT_TRUE(firstSent) << alice->tail();
    // Bob must have this line before he quits, so that only the later one is missed and the count
    // after the restart is 1, not 2.
    ASSERT_TRUE(bob->waitForLine(std::regex("^im shown peer=10001 group=0 from=10001 "
                                            "text=\"before the restart\"$"),
                                 0, 15s))
        << bob->tail();
    ASSERT_TRUE(bob->writeLine("im send 10001 my answer"));
    ASSERT_TRUE(alice->waitForLine(
        std::regex("^im shown peer=10002 group=0 from=10002 text=\"my answer\"$"), 0, 15s))
        << alice->tail();
    bob->writeLine("quit");
    ASSERT_EQ(bob->waitExit(20s), 0) << bob->tail();
    // The service has let Bob go (Alice is told he is offline): what comes
    // now waits for him.
    ASSERT_TRUE(alice->waitForLine(std::regex("^im friend-state user=10002 state=(?!1$)"), 0, 15s))
        << alice->tail();

    // Bob starts again once the service has taken the line.
    const auto firstAck = alice->waitForLine(std::regex("^im acked$"));
    // Alice has sent one line so far, so this ack belongs to it. If it stands at position 7, the
    // next wait starts at 8 and only a second ack can satisfy it.
    ASSERT_TRUE(firstAck) << alice->tail();
    ASSERT_TRUE(alice->writeLine("im send 10002 while you were away"));
    ASSERT_TRUE(alice->waitForLine(std::regex("^im sent to=10002$"), *firstSent + 1))
        << alice->tail();
    // "im sent" only tells that the button was pressed; the ack comes from the service. Without
    // this wait Bob could be back before the line was taken.
    ASSERT_TRUE(alice->waitForLine(std::regex("^im acked$"), *firstAck + 1)) << alice->tail();
    // Same account and folder, but a new process with its own output, so searching from 0 finds
    // nothing of the first run.
    auto again = startPeer("bob", "bob-pw", m_bobDir.str());
    ASSERT_TRUE(again->waitForLine(std::regex("^im ready friends=1$"), 0, 30s)) << again->tail();
    ASSERT_TRUE(again->waitForLine(std::regex("^im shown peer=10001 group=0 from=10001 "
                                              "text=\"while you were away\"$"),
                                   0, 15s))
        << again->tail();
    // The peer reads the count once per command, so the message must have arrived before it is
    // asked.
    ASSERT_TRUE(again->writeLine("im unread 10001"));
    ASSERT_TRUE(again->waitForLine(std::regex("^im unread peer=10001 count=1$"), 0, 10s))
        << again->tail();

    ASSERT_TRUE(again->writeLine("im open 10001"));
    for (const char* line : {"from=10001 text=\"before the restart\"",
                             "from=10002 text=\"my answer\""}) {
        // Each search starts at 0, so the two lines may come in either order.
        EXPECT_TRUE(again->waitForLine(
            std::regex(std::string("^im shown peer=10001 group=0 ") + line + "$"), 0, 15s))
            << line << again->tail();
    }
    // Opening the conversation clears the count. The earlier reply, count=1, cannot match the
    // pattern for 0.
    ASSERT_TRUE(again->writeLine("im unread 10001"));
    EXPECT_TRUE(again->waitForLine(std::regex("^im unread peer=10001 count=0$"), 0, 10s))
        << again->tail();

    for (ChildProcess* peer : {alice.get(), again.get()}) {
        peer->writeLine("quit");
        EXPECT_EQ(peer->waitExit(20s), 0) << peer->tail();
    }
}

} // namespace
