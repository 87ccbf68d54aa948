// Creating, starting, replacing and releasing the network object: the order
// of operations it accepts, and that nothing reaches a receiver or a freed
// object once Release has returned.

#include "FakeService.h"
#include "IKoraCommon.h"
#include "RecordingNotify.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/ConnectionLifetime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <testsupport/Wait.h>
#include <thread>

namespace kora::test {
namespace {

constexpr std::uint16_t kBlockingCommand = 0x4FF1;

// Holds the process thread inside a callback until released: the first
// callback of every frame of the command `blocked` (before its handler runs).
class BlockingNotify : public RecordingNotify
{
public:
    explicit BlockingNotify(std::uint16_t blocked = kBlockingCommand) : m_blocked(blocked) {}

    void OnCmdResponseRecv(unsigned short commandId, unsigned short status,
                           const char* text) override
    {
        RecordingNotify::OnCmdResponseRecv(commandId, status, text);
        if (commandId != m_blocked) {
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        m_left = true;
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool left()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_left;
    }

private:
    const std::uint16_t m_blocked;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
    bool m_left = false;
};

class LifecycleTest : public ::testing::Test
{
protected:
    void TearDown() override { stopConnections(); }
    int login(IKoraCommon* common)
    {
        const LogonRequest_t block = service.logonBlock();
        return common->Login(&block);
    }
    FakeService service;
};

TEST_F(LifecycleTest, OperationsOutOfOrderAreRefused)
{
    RecordingNotify notify;
    IKoraCommon* common = CreateIKoraCommon();
    ASSERT_NE(common, nullptr);
    const LogonRequest_t block = service.logonBlock();
    EXPECT_EQ(common->Start(), 0) << "Start before Init";
    EXPECT_EQ(common->Login(&block), 0) << "Login before Start";
    common->Init(nullptr);
    EXPECT_EQ(common->Start(), 0) << "Init without a receiver initialises nothing";
    common->Init(&notify);
    EXPECT_EQ(common->Start(), 1);
    EXPECT_EQ(common->Start(), 1) << "a second Start";
    EXPECT_EQ(common->Login(nullptr), 0);
    EXPECT_EQ(common->Logout(nullptr), 0);
    EXPECT_EQ(service.access.acceptedCount(), 0);
    common->Release();
}

TEST_F(LifecycleTest, ReleaseWaitsForACallbackInProgressAndNoneRunsAfterIt)
{
    BlockingNotify notify;
    IKoraCommon* common = CreateIKoraCommon();
    common->Init(&notify);
    ASSERT_EQ(common->Start(), 1);
    ASSERT_GT(login(common), 0);
    ASSERT_TRUE(service.access.waitForClient());

    ASSERT_TRUE(service.access.send(makeFrame(kBlockingCommand, FrameKind::Push, 1, 200)));
    ASSERT_TRUE(notify.waitEntered());
    std::atomic<bool> released{false};
    std::thread releasing([&] {
        common->Release();
        released = true;
    });
    EXPECT_FALSE(
        testsupport::waitUntil([&] { return released.load(); }, std::chrono::milliseconds(300)))
        << "Release returned while its receiver was still being called";
    notify.release();
    releasing.join();
    EXPECT_TRUE(notify.left());

    // Frames still arrive and are handled (the kick push is acknowledged),
    // but the released object's receiver hears nothing, and with no current
    // instance left the push stops nothing.
    const std::size_t calls = notify.calls().size();
    ASSERT_TRUE(service.access.send(makeFrame(Command::KickUserOffline, FrameKind::Push, 55, 200,
                                              std::string("\x0a\x04\x08\x01\x12\x00", 6))));
    ASSERT_TRUE(service.access.waitForCommand(Command::KickUserOffline));
    EXPECT_EQ(notify.calls().size(), calls);
    EXPECT_TRUE(CKoraSocketAccess::GetInstance()->isConnected());
}

TEST_F(LifecycleTest, SecondCreateStopsTheFirstWhichStaysReleasable)
{
    RecordingNotify first;
    RecordingNotify second;
    IKoraCommon* one = CreateIKoraCommon();
    one->Init(&first);
    ASSERT_EQ(one->Start(), 1);
    ASSERT_GT(login(one), 0);
    ASSERT_TRUE(service.access.waitForClient());

    IKoraCommon* two = CreateIKoraCommon();
    ASSERT_TRUE(service.access.waitForClientGone());
    EXPECT_FALSE(CKoraSocketAccess::GetInstance()->isConnected());
    EXPECT_EQ(two->Start(), 0) << "the new object needs its own Init";
    one->Release();

    two->Init(&second);
    ASSERT_EQ(two->Start(), 1);
    ASSERT_GT(login(two), 0);
    ASSERT_TRUE(service.access.waitForAccepted(2));
    two->Stop();
    two->Release();
}

// The kick push (and the logout answer) of a login stops the current
// instance's connections. Handled late, on the process thread, after a new
// login has begun (the user logs in again, or a new object was created and
// logs in, as the next case of a test program does), it must stop only what
// belonged to its own login: the new login's connection stays, and so does a
// frame waiting on it.
TEST_F(LifecycleTest, ALateKickOfAReplacedLoginLeavesTheNewLoginConnected)
{
    constexpr std::uint16_t kAfterKick = 0x4FF2;
    BlockingNotify notify(Command::KickUserOffline);
    IKoraCommon* common = CreateIKoraCommon();
    // On every way out, a failed check included: the held callback goes on,
    // and the object is released before its receiver goes.
    struct End
    {
        BlockingNotify& notify;
        IKoraCommon* common;
        ~End()
        {
            notify.release();
            common->Stop();
            common->Release();
        }
    } end{notify, common};
    common->Init(&notify);
    ASSERT_EQ(common->Start(), 1);
    ASSERT_GT(login(common), 0);
    ASSERT_TRUE(service.access.waitForClient());

    // The kick of this login is received; its handler is held.
    ASSERT_TRUE(service.access.send(makeFrame(Command::KickUserOffline, FrameKind::Push, 55, 200,
                                              std::string("\x0a\x04\x08\x01\x12\x00", 6))));
    ASSERT_TRUE(notify.waitEntered());

    // A new login meanwhile, on a new connection.
    ASSERT_GT(login(common), 0) << "the new login is sent";
    ASSERT_TRUE(service.access.waitForAccepted(2));
    ASSERT_TRUE(service.access.waitForCommand(Command::Login, 2));

    // The kick's handler goes on; a frame for the new login follows it on
    // the same process thread.
    notify.release();
    ASSERT_TRUE(service.access.send(makeFrame(kAfterKick, FrameKind::Push, 56, 200)));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        for (const Call& call : notify.calls()) {
            if (call.name == "OnCmdResponseRecv" && call.a == kAfterKick) {
                return true;
            }
        }
        return false;
    })) << "the late kick closed the new login's connection or dropped its frame";
    EXPECT_TRUE(CKoraSocketAccess::GetInstance()->isConnected());
}

TEST_F(LifecycleTest, CreateAfterReleaseStopsNothing)
{
    RecordingNotify notify;
    IKoraCommon* one = CreateIKoraCommon();
    one->Init(&notify);
    ASSERT_EQ(one->Start(), 1);
    ASSERT_GT(login(one), 0);
    ASSERT_TRUE(service.access.waitForClient());
    one->Release();

    IKoraCommon* two = CreateIKoraCommon();
    EXPECT_TRUE(CKoraSocketAccess::GetInstance()->isConnected());
    EXPECT_TRUE(service.access.hasClient());
    two->Release();
}

// Init again while frames are being processed: the decoders are replaced
// under the process thread's feet, which must never use a freed one.
TEST_F(LifecycleTest, ReplacingTheReceiverWhileFramesFlowLosesNoFrameAndFreesNothingInUse)
{
    RecordingNotify a;
    RecordingNotify b;
    IKoraCommon* common = CreateIKoraCommon();
    common->Init(&a);
    ASSERT_EQ(common->Start(), 1);
    ASSERT_GT(login(common), 0);
    ASSERT_TRUE(service.access.waitForClient());

    constexpr int kFrames = 300;
    std::thread pushing([&] {
        for (int i = 0; i < kFrames; ++i) {
            service.access.send(
                makeFrame(0x4FF2, FrameKind::Push, static_cast<std::uint32_t>(i + 1), 200));
        }
    });
    for (int i = 0; i < 100; ++i) {
        common->Init(i % 2 == 0 ? static_cast<IKoraCallBackNotify*>(&b) : &a);
    }
    pushing.join();
    auto reported = [&] {
        int n = 0;
        for (RecordingNotify* notify : {&a, &b}) {
            for (const Call& call : notify->calls()) {
                n += call.name == "OnCmdResponseRecv" && call.a == 0x4FF2 ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_TRUE(testsupport::waitUntil([&] { return reported() == kFrames; }));
    common->Stop();
    common->Release();
}

} // namespace
} // namespace kora::test
