// Losing and regaining the connections once the login is complete: one
// disconnection report per online period, reconnection about once a second,
// one recovery report once both are back.

#include "LibraryFixture.h"
#include "RecordingNotify.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kora::test {
namespace {

using Clock = std::chrono::steady_clock;

class TimedNotify : public RecordingNotify
{
public:
    void OnSocketError(int code, const char* text, int length) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_errorTimes.push_back(Clock::now());
        }
        RecordingNotify::OnSocketError(code, text, length);
    }
    std::vector<Clock::time_point> errorTimes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errorTimes;
    }

private:
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_errorTimes;
};

using ReconnectTest = LibraryFixture<TimedNotify>;

TEST_F(ReconnectTest, BothDroppingIsReportedOnceAndTheirReturnOnce)
{
    loginFully();
    service.access.closeClient();
    service.mts.closeClient();
    ASSERT_TRUE(notify.waitFor("OnServerDisconnected"));
    ASSERT_TRUE(service.access.waitForAccepted(2));
    ASSERT_TRUE(service.mts.waitForAccepted(2));
    ASSERT_TRUE(notify.waitFor("OnServerRecovered"));
    EXPECT_TRUE(CKoraSocketAccess::GetInstance()->isConnected());
    EXPECT_TRUE(CKoraSocketTransmit::GetInstance()->isConnected());

    // One report each: the second drop found the user offline already, the
    // first connection back found its partner still down.
    EXPECT_EQ(notify.count("OnServerDisconnected"), 1);
    EXPECT_EQ(notify.count("OnServerRecovered"), 1);
    EXPECT_EQ(notify.last("OnServerDisconnected").text, "server disconnect socket!");
    // Only the TCP connections come back: no login frame is sent again.
    EXPECT_EQ(service.access.framesWithCommand(Command::Login).size(), 1u);
    EXPECT_EQ(service.mts.framesWithCommand(Command::LoginMts).size(), 1u);
}

TEST_F(ReconnectTest, ServerThatIsGoneIsTriedAboutOnceASecondUntilItIsBack)
{
    loginFully();
    service.access.stop();
    ASSERT_TRUE(notify.waitFor("OnServerDisconnected"));
    const std::size_t before = notify.errorTimes().size();
    ASSERT_TRUE(notify.waitFor("OnSocketError", static_cast<int>(before) + 3));
    const std::vector<Clock::time_point> times = notify.errorTimes();
    for (std::size_t i = before + 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(900));
    }
    EXPECT_EQ(
        notify.last("OnSocketError").text.rfind("connect server failed! ip:127.0.0.1,port:", 0),
        0u);

    service.access.restart(); // same port
    ASSERT_TRUE(notify.waitFor("OnServerRecovered"));
    ASSERT_TRUE(service.access.waitForClient());
    EXPECT_EQ(notify.count("OnServerRecovered"), 1);
}

TEST_F(ReconnectTest, AServerThatStopsAnsweringIsTakenForLostAndReconnected)
{
    loginFully();
    // A server stopped in its tracks (SIGSTOP) keeps its sockets open and
    // sends nothing, not even the answers to keep-alives. Its silence must
    // end the connection, or the client stays "connected" for ever.
    struct Limits
    {
        Limits()
        {
            CKoraSocketAccess::GetInstance()->setSilenceLimit(std::chrono::milliseconds(1500));
        }
        ~Limits() { CKoraSocketAccess::GetInstance()->setSilenceLimit(std::chrono::seconds(40)); }
    } shortLimit;
    ASSERT_TRUE(notify.waitFor("OnServerDisconnected"));
    EXPECT_NE(notify.last("OnSocketError").text.find("no answer from the server"),
              std::string::npos)
        << notify.last("OnSocketError").text;
    // The reconnection takes over and connects again.
    ASSERT_TRUE(service.access.waitForAccepted(2));
}

TEST_F(ReconnectTest, DropBeforeTheTransferLoginSucceededIsNotRepaired)
{
    service.answerLogin(); // the transfer server never answers its login
    ASSERT_GT(login(), 0);
    ASSERT_TRUE(service.mts.waitForCommand(Command::LoginMts));
    service.access.closeClient();
    ASSERT_TRUE(notify.waitFor("OnServerDisconnected"));
    EXPECT_FALSE(service.access.waitForAccepted(2, std::chrono::milliseconds(2500)));
    EXPECT_FALSE(CKoraSocketAccess::GetInstance()->isConnected());
}

// The transfer login answer arms reconnection of both connections; one that
// dropped before the answer came must be repaired, not taken for healthy.
TEST_F(ReconnectTest, ArmingRepairsAConnectionThatDroppedBeforeIt)
{
    service.answerLogin();
    ASSERT_GT(login(), 0);
    ASSERT_TRUE(service.mts.waitForCommand(Command::LoginMts));
    service.access.closeClient();
    ASSERT_TRUE(notify.waitFor("OnServerDisconnected"));

    const RecordedFrame mtsLogin = service.mts.framesWithCommand(Command::LoginMts)[0];
    ASSERT_TRUE(service.mts.send(
        makeFrame(Command::LoginMts, FrameKind::Answer, mtsLogin.header.sequence, 200)));
    ASSERT_TRUE(notify.waitFor("OnServerConnected"));
    ASSERT_TRUE(service.access.waitForAccepted(2));
    ASSERT_TRUE(notify.waitFor("OnServerRecovered"));
    EXPECT_TRUE(CKoraSocketAccess::GetInstance()->isConnected());
    EXPECT_FALSE(CKoraSocketAccess::GetInstance()->hasError());
}

} // namespace
} // namespace kora::test
