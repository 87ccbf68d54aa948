// The whole system on one machine: the loopback service and two host
// programs, each a process of its own, talking over 127.0.0.1 as they would
// over the network.

#include "HostHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <testsupport/TempDir.h>

namespace hosttest {
namespace {

// The index of the first line at or after `from` that matches `pattern`;
// throws (failing the test with the host's last output) when none comes.
std::size_t at(ChildProcess& process, const std::string& pattern, std::size_t from = 0,
               std::chrono::milliseconds timeout = 15s)
{
    const auto index = process.waitForLine(std::regex(pattern), from, timeout);
    if (!index) {
        throw std::runtime_error("no line matching /" + pattern + "/ after line " +
                                 std::to_string(from) + "; output ends with:\n" + process.tail());
    }
    return *index;
}

// A hub line with literal text (its parentheses and quotes escaped).
std::string hubLine(const std::string& text)
{
    return "^" + escapeRegex(text) + "$";
}

// A host's message-transfer login is done once a line of its own has been
// accepted on that connection (the login went out first on it). Until then
// a message for it would wait in the service's history instead of reaching
// it, so the exchanges below start only after this.
std::size_t readyForChat(ChildProcess& host, std::size_t from)
{
    host.writeLine("say (ready)");
    return at(host, hubLine("room UpDataUI_RecvSendGroupMsgResponse_signle(0)"), from);
}

class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service = std::make_unique<ServiceChild>();
        ASSERT_TRUE(service->ready()) << service->process().tail();
    }

    std::unique_ptr<ChildProcess> host(const HostLogin& login)
    {
        const std::filesystem::path folder = dir.path() / login.user;
        std::filesystem::create_directories(folder);
        return startHost(login, service->ports().lb, service->ports().web, folder.string());
    }

    testsupport::TempDir dir;
    std::unique_ptr<ServiceChild> service;
};

TEST_F(EndToEndTest, TwoHostsShareARoomAndComeBackAfterTheServiceRestarts)
{
    // The room's anchor comes in first: the seed lines her up for the
    // microphone, so she is the anchor the gift below goes to. Only users
    // inside a room are ever on its microphones.
    auto carol = host({"carol", "carol-pw", 1001});
    at(*carol, "^host entered room=1001 user=10003$");
    auto alice = host({"alice", "alice-pw", 1001});
    const std::size_t aliceIn = at(*alice, "^host entered room=1001 user=10001$");
    auto bob = host({"bob", "bob-pw", 1001});
    const std::size_t bobIn = at(*bob, "^host entered room=1001 user=10002$");

    // Each sees all three in the user list.
    at(*alice, "^host users room=1001 count=3 ids=10001,10002,10003$", aliceIn);
    at(*bob, "^host users room=1001 count=3 ids=10001,10002,10003$", bobIn);
    std::size_t aliceAt = readyForChat(*alice, aliceIn);
    std::size_t bobAt = readyForChat(*bob, bobIn);

    // Public chat both ways, in UTF-8.
    alice->writeLine("say hello from alice");
    at(*bob, hubLine(R"(room UpDataUI_RecvPublicChatMsg_signle(10001, "hello from alice"))"),
       bobAt);
    bob->writeLine("say 你好，Alice！");
    at(*alice, hubLine(R"(room UpDataUI_RecvPublicChatMsg_signle(10002, "你好，Alice！"))"),
       aliceAt);

    // Private lines both ways.
    alice->writeLine("pm 10002 just for bob");
    at(*bob, hubLine(R"(room UpDataUI_RecvPrivateChatMsg_signle(10001, 10002, "just for bob"))"),
       bobAt);
    bob->writeLine("pm 10001 just for alice");
    at(*alice,
       hubLine(R"(room UpDataUI_RecvPrivateChatMsg_signle(10002, 10001, "just for alice"))"),
       aliceAt);
    // To a user the service does not know: the lines waiting for his address
    // are given up with a word, not kept for ever.
    alice->writeLine("pm 99999 to nobody");
    at(*alice,
       R"(^host command-error command=pm reason="partner 99999 not found, 1 line\(s\) not sent"$)",
       aliceAt);

    // A gift to the room's anchor: the giver and the other both see it.
    at(*alice, "^host anchor room=1001 id=10003 ", aliceIn);
    at(*bob, "^host anchor room=1001 id=10003 ", bobIn);
    alice->writeLine("gift 1 2");
    at(*alice, "^host gift-received from=10001 anchor=10003 gift=1 count=2$", aliceAt);
    at(*bob, "^host gift-received from=10001 anchor=10003 gift=1 count=2$", bobAt);

    // The anchor goes; the two others stay for the rest.
    const std::size_t aliceBeforeCarol = alice->lineCount();
    carol->writeLine("quit");
    EXPECT_EQ(carol->waitExit(), 0);
    at(*alice, "^host users room=1001 count=2 ids=10001,10002$", aliceBeforeCarol);

    // The service dies and comes back on the same ports.
    const ServicePorts ports = service->ports();
    const std::size_t aliceBefore = alice->lineCount();
    const std::size_t bobBefore = bob->lineCount();
    service->kill();
    at(*alice, "^host disconnected$", aliceBefore);
    at(*bob, "^host disconnected$", bobBefore);
    service = std::make_unique<ServiceChild>(ports);
    ASSERT_TRUE(service->ready()) << service->process().tail();

    // Both log in again by themselves and are back in the room.
    const std::size_t aliceAgain =
        at(*alice, R"(^host login ok user=10001 nick="Alice" again=1$)", aliceBefore, 30s);
    const std::size_t bobAgain =
        at(*bob, R"(^host login ok user=10002 nick="Bob" again=1$)", bobBefore, 30s);
    at(*alice, "^host recovered$", aliceBefore);
    at(*bob, "^host recovered$", bobBefore);
    const std::size_t aliceBack = at(*alice, "^host entered room=1001 user=10001$", aliceAgain);
    const std::size_t bobBack = at(*bob, "^host entered room=1001 user=10002$", bobAgain);
    at(*alice, "^host users room=1001 count=2 ids=10001,10002$", aliceBack);
    at(*bob, "^host users room=1001 count=2 ids=10001,10002$", bobBack);
    aliceAt = readyForChat(*alice, aliceBack);
    bobAt = readyForChat(*bob, bobBack);
    // The room's private chat learns its partners afresh after entering: the
    // first line from a partner waits for the partner's address, and the
    // data library keeps only one waiting line, so lines that arrive
    // meanwhile can come out of order. One line from Bob makes him known to
    // Alice before the lines that are counted below.
    bob->writeLine("pm 10001 back again");
    aliceAt = at(*alice,
                 hubLine(R"(room UpDataUI_RecvPrivateChatMsg_signle(10002, 10001, "back again"))"),
                 aliceAt);

    // Nothing sent after the reconnection is lost, and it arrives in order.
    constexpr int kLines = 5;
    for (int i = 1; i <= kLines; ++i) {
        alice->writeLine("say after restart " + std::to_string(i));
        bob->writeLine("pm 10001 pm after restart " + std::to_string(i));
    }
    std::size_t bobNext = bobAt;
    std::size_t aliceNext = aliceAt;
    for (int i = 1; i <= kLines; ++i) {
        const std::string n = std::to_string(i);
        bobNext = at(*bob,
                     hubLine("room UpDataUI_RecvPublicChatMsg_signle(10001, \"after restart " + n +
                             "\")"),
                     bobNext) +
                  1;
        aliceNext = at(*alice,
                       hubLine("room UpDataUI_RecvPrivateChatMsg_signle(10002, 10001, \"pm after "
                               "restart " +
                               n + "\")"),
                       aliceNext) +
                    1;
    }
    EXPECT_EQ(bob->findLines(std::regex("RecvPublicChatMsg_signle\\(10001, \"after restart"), bobAt)
                  .size(),
              static_cast<std::size_t>(kLines));

    // Bob leaves; Alice sees him go.
    const std::size_t aliceBeforeLeave = alice->lineCount();
    bob->writeLine("leave");
    at(*bob, "^host left room=1001$", bobAt);
    at(*alice, hubLine("room UpDataUI_NotifyExitChannel_signle(10002)"), aliceBeforeLeave);
    at(*alice, "^host users room=1001 count=1 ids=10001$", aliceBeforeLeave);

    // Both end cleanly: logged out, status 0, no command refused on the way
    // but the line to the unknown user.
    alice->writeLine("quit");
    bob->writeLine("quit");
    at(*alice, "^host logged-out$", aliceAt);
    at(*bob, "^host logged-out$", bobAt);
    EXPECT_EQ(alice->waitExit(), 0);
    EXPECT_EQ(bob->waitExit(), 0);
    EXPECT_TRUE(
        alice->findLines(std::regex("^host command-error (?!command=pm reason=\"partner 99999 )"))
            .empty())
        << alice->tail();
    EXPECT_TRUE(bob->findLines(std::regex("^host command-error")).empty()) << bob->tail();
}

// How a login or an entering that the service refuses ends.
struct RefusalCase
{
    const char* name;
    HostLogin login;
    const char* line;  // what the host prints
    bool stillRunning; // whether it goes on (and quits on request)
    int exitStatus;
};

// Test names and failure messages show the case by its name.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusalTest : public EndToEndTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusalTest, IsReportedAndEndsAsExpected)
{
    const RefusalCase& c = GetParam();
    auto process = host(c.login);
    at(*process, c.line);
    if (c.stillRunning) {
        process->writeLine("say nobody hears this");
        at(*process, R"(^host command-error command=say reason="not in a room"$)");
        process->writeLine("quit");
    }
    EXPECT_EQ(process->waitExit(), c.exitStatus) << process->tail();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        RefusalCase{"WrongPassword",
                    {"alice", "not-her-password", 1001},
                    R"(^host login failed code=401 text="wrong user name or password"$)",
                    false,
                    1},
        RefusalCase{"BlackListedUser",
                    {"dave", "dave-pw", 1001},
                    "^host enter-refused room=1001 reason=banned$",
                    true,
                    0},
        RefusalCase{"UnknownRoom",
                    {"bob", "bob-pw", 4242, {"--enter-timeout", "2"}},
                    "^host enter-refused room=4242 reason=no-answer$",
                    true,
                    0}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace hosttest
