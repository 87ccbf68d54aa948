// Under a crowd of new connections, the one that waited longest for its
// login loses its place, but only while it still waits for its peer: once
// its login frame has arrived, the service owes it an answer and no newer
// connection takes its place.

#include "FrameClient.h"

#include "net/FrameListener.h"

#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace kora::localservice::test {
namespace {

// A listener whose login handler waits at a gate before it logs the peer in
// (body "ok") or refuses it (any other body), as handlers queued behind a
// crowd's closing connections wait for the state lock.
class LoginEvictionTest : public ::testing::Test
{
protected:
    static constexpr std::uint16_t kLoginCommand = 7;
    static constexpr std::size_t kMaxWaiting = 3;

    void SetUp() override
    {
        ListenerLimits limits;
        limits.maxWaitingForLogin = kMaxWaiting;
        limits.loginCommand = kLoginCommand;
        listener = std::make_unique<FrameListener>(
            "test", 0,
            [this](const FrameConnection::Pointer& connection, const Frame& frame) {
                if (frame.header.commandId != kLoginCommand) {
                    return;
                }
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    ++loginsInHand;
                    changed.notify_all();
                    changed.wait(lock, [this] { return open; });
                }
                if (frame.body == "ok") {
                    connection->markLoggedIn();
                    connection->post(encodeAnswer(frame, kStatusOk));
                } else {
                    connection->post(encodeAnswer(frame, 401));
                }
            },
            [](const FrameConnection::Pointer&) {}, limits);
        listener->start();
    }

    void TearDown() override
    {
        openGate();
        listener.reset();
    }

    void openGate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }

    bool waitLoginsInHand(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return loginsInHand >= count; });
    }

    // Connections that never log in, each new one closing the longest waiting.
    std::vector<std::unique_ptr<FrameClient>> crowd(std::size_t count)
    {
        std::vector<std::unique_ptr<FrameClient>> clients;
        for (std::size_t i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<FrameClient>(listener->port()));
        }
        return clients;
    }

    std::mutex mutex;
    std::condition_variable changed;
    int loginsInHand = 0;
    bool open = false;
    std::unique_ptr<FrameListener> listener;
};

TEST_F(LoginEvictionTest, AConnectionWhoseLoginHasArrivedKeepsItsPlace)
{
    FrameClient honest(listener->port());
    const std::uint32_t login = honest.request(kLoginCommand, "ok");
    ASSERT_TRUE(waitLoginsInHand(1));
    // The honest connection is the oldest of all; three times as many new
    // ones as may wait come while its login is being handled.
    auto others = crowd(3 * kMaxWaiting);
    ASSERT_TRUE(others.front()->waitClosed()) << "the crowd closed no one";
    EXPECT_FALSE(honest.waitClosed(0s));
    openGate();
    const std::optional<Frame> answer = honest.waitForAnswer(login);
    ASSERT_TRUE(answer.has_value()) << "the honest login was closed before its answer";
    EXPECT_EQ(answer->header.status, kStatusOk);
    EXPECT_FALSE(honest.waitClosed(200ms));
}

TEST_F(LoginEvictionTest, AConnectionWhoseLoginWasRefusedWaitsAgain)
{
    openGate();
    FrameClient refused(listener->port());
    const std::optional<Frame> answer = refused.waitForAnswer(refused.request(kLoginCommand, "no"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->header.status, 401);
    // Answered without a login, it is the longest waiting again.
    auto others = crowd(kMaxWaiting);
    EXPECT_TRUE(refused.waitClosed());
    EXPECT_FALSE(others.back()->waitClosed(0s));
}

} // namespace
} // namespace kora::localservice::test
