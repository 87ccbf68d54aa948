// Connections that cannot be trusted to be in step or alive are dropped: a
// client that sends bytes without the frame magic, and a client that stays
// silent beyond the idle deadline (its session ends and its seat is freed).

#include "ServiceHarness.h"

#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kora::localservice::test {
namespace {

TEST(ConnectionLimitsTest, BytesWithoutTheFrameMagicCloseTheConnection)
{
    auto service = startService();
    FrameClient client(service->accessPort());
    std::string frame = encodeFrame(0x4102, FrameKind::Request, 1, kStatusOk);
    frame[0] = 'X';
    client.sendRaw(frame);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.frames().empty());
}

TEST(ConnectionLimitsTest, ASilentClientIsDroppedAndLeavesItsRoom)
{
    // Long enough that the steps of logging in and entering, one after the
    // other, never leave a connection that silent even on a busy machine.
    ServiceOptions options;
    options.idleTimeoutSeconds = 3;
    auto service = startService(options);
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    {
        auto lock = service->state().lock();
        ASSERT_EQ(service->state().roomMembers(kRoom).size(), 1u);
    }
    // Nothing more comes from Alice: both connections go, and so does her seat.
    EXPECT_TRUE(alice.access->waitClosed(20s));
    EXPECT_TRUE(alice.mts->waitClosed(20s));
    // The socket closes first; the session ends right after, on the
    // service's reader thread.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            auto lock = service->state().lock();
            return service->state().roomMembers(kRoom).empty()
                   && service->state().session(alice.id) == nullptr;
        },
        20s));
}

} // namespace
} // namespace kora::localservice::test
