// The connection base against a loopback fake server: sending with its
// checks, receiving frames whole, failures, and the rules that keep a closed
// or replaced socket from disturbing the connection in service.

#include "FakeFrameServer.h"
#include "RecordingNotify.h"
#include "TestConnection.h"
#include "log/SdkLogger.h"
#include "transport/CPacketBuilder.h"
#include "transport/NotifyGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <testsupport/TempDir.h>
#include <testsupport/Wait.h>
#include <thread>

namespace kora::test {
namespace {

// MakeHeader draws a new sequence number on each call, so two calls with the same arguments give
// frames that differ in that field. A test that compares bytes must keep the string it sent.
std::string requestFrame(std::uint16_t commandId, const std::string& body)
{
    PacketHeader header;
    CPacketBuilder().MakeHeader(&header, static_cast<std::uint32_t>(body.size()), commandId,
                                FrameKind::Request);
    return std::string(reinterpret_cast<const char*>(&header), kHeaderSize) + body;
}

// SetUp only points the connection at the fake server's port; each test calls Connect itself, and
// also Start when it needs the receive thread. Tests that only send leave Start out, so nothing
// reads in the background.
class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        receiverGate().set(&notify);
        // The online flag outlives a test: LateFailureOfAReplacedSocketLeavesTheNewOneAlone, for
        // one, ends with it on. Without this reset, the outcome of a test would depend on the one
        // run before it.
        SetOnlineFlag(false);
        connection.SetPort(server.port());
    }
    void TearDown() override
    {
        // Stop comes first because the receive thread can still report through the gate. The
        // recorder leaves the gate only then, and before the fixture destroys it.
        connection.Stop();
        receiverGate().clear(&notify);
    }
    // Passes the true length of the frame, so a test that wants a wrong size has to call Send
    // directly. The result is that of Send: 1 for sent, 0 for refused.
    int sendFrame(const std::string& frame)
    {
        return connection.Send(frame.data(), static_cast<std::uint32_t>(frame.size()));
    }

    // Members are destroyed in reverse order, so the connection goes first, then the server, and
    // the recorder outlives both.
    RecordingNotify notify;
    FakeFrameServer server;
    TestConnection connection;
};

TEST_F(ConnectionTest, SendPutsTheWholeFrameOnTheWireAndReportsItThroughOnLog)
{
    ASSERT_EQ(connection.Connect(), 1);
    const std::string frame = requestFrame(0x4105, "body bytes");
    ASSERT_EQ(sendFrame(frame), 1);
    ASSERT_TRUE(server.waitForFrames(1));
    EXPECT_EQ(server.frames()[0].bytes(), frame);
    // The sequence number comes from a counter shared with the other tests, so the expected text
    // takes it from the frame instead of a fixed value. The reported size is that of the body, 10
    // bytes, not the 34 of the whole frame.
    const PacketHeader header = readHeader(frame.data());
    EXPECT_EQ(notify.last("OnLog").text,
              "send command_id=0x4105 request_id=" + std::to_string(header.sequence) + " size=10.");
}

TEST_F(ConnectionTest, SendRefusesWhatFailsTheFrameChecksWithoutAReport)
{
    ASSERT_EQ(connection.Connect(), 1);
    std::string wrongMagic = requestFrame(0x4105, "abc");
    // Index 1 is the 'R' of the magic bytes 'K', 'R'; the first byte stays right, so a check of
    // that byte alone would let this frame through.
    wrongMagic[1] = 'X';
    const std::string good = requestFrame(0x4105, "abc");
    struct Case
    {
        const char* what;
        std::string bytes;
        std::uint32_t size;
    };
    // The good frame is 24 + 3 = 27 bytes. The size cases claim 28 and 26 while the header still
    // says a body of 3, and the 28 case really holds 28 bytes so that the claimed range can be
    // read. The last case has too few bytes to hold the length field's full header.
    const Case cases[] = {
        {"second magic byte not R", wrongMagic, static_cast<std::uint32_t>(wrongMagic.size())},
        {"size one byte longer", good + "x", static_cast<std::uint32_t>(good.size() + 1)},
        {"size one byte shorter", good, static_cast<std::uint32_t>(good.size() - 1)},
        {"shorter than a header", good.substr(0, 10), 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connection.Send(c.bytes.data(), c.size), 0) << c.what;
    }
    // Covers OnLog as well as OnSocketError: a refused frame leaves no trace at the receiver.
    EXPECT_TRUE(notify.calls().empty());
    // The connection is unharmed: a good frame still goes out, alone.
    ASSERT_EQ(sendFrame(good), 1);
    ASSERT_TRUE(server.waitForFrames(1));
    EXPECT_EQ(server.frames().size(), 1u);
}

TEST_F(ConnectionTest, SendOnAConnectionThatIsNotOpenReturnsZeroSilently)
{
    // The two sends cover both ways of not being open: never connected, and connected then closed.
    // The empty call list at the end also shows that a successful Connect and a deliberate Close
    // report nothing here.
    EXPECT_EQ(sendFrame(requestFrame(0x4105, "x")), 0);
    ASSERT_EQ(connection.Connect(), 1);
    connection.Close();
    EXPECT_EQ(sendFrame(requestFrame(0x4105, "x")), 0);
    EXPECT_TRUE(notify.calls().empty());
}

TEST_F(ConnectionTest, ConnectOnAnOpenSocketKeepsTheConnection)
{
    ASSERT_EQ(connection.Connect(), 1);
    // Connect can return before the server has accepted, so the first connection is waited for
    // before the second call. A second socket would then show as a count of 2 or as a frame from
    // connection 2.
    ASSERT_TRUE(server.waitForAccepted(1));
    EXPECT_EQ(connection.Connect(), 1);
    ASSERT_EQ(sendFrame(requestFrame(0x4105, "")), 1);
    ASSERT_TRUE(server.waitForFrames(1));
    EXPECT_EQ(server.acceptedCount(), 1);
    EXPECT_EQ(server.frames()[0].connection, 1);
}

TEST_F(ConnectionTest, ConnectFailureIsLoggedAndReported)
{
    // With the listener gone, the connection attempt to its old port fails. The online flag is off
    // here, so a failed Connect is reported whatever the flag says, unlike the loss of an open
    // connection.
    server.stop();
    EXPECT_EQ(connection.Connect(), 0);
    EXPECT_FALSE(connection.isConnected());
    ASSERT_EQ(notify.count("OnSocketError"), 1);
    // Searching with rfind from position 0 and expecting 0 means "starts with". The system's own
    // error text follows the prefix and differs between platforms, so it is left out of the
    // comparison.
    EXPECT_EQ(notify.last("OnSocketError")
                  .text.rfind("connect server failed! ip:127.0.0.1,port:" +
                                  std::to_string(server.port()) + ". error msg:",
                              0),
              0u);
}

TEST_F(ConnectionTest, ReceivedFramesArriveWholeHoweverTheyAreCut)
{
    // Start is called before there is a socket: the receive thread has to cope with that and pick
    // up the connection made afterwards.
    ASSERT_EQ(connection.Start(), 1);
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(server.waitForClient());
    // The first frame is 24 + 300 = 324 bytes. It is cut into 10 header bytes, then 14 header and
    // 86 body bytes, then the last 214 body bytes with all of the second frame behind them. The
    // reader must therefore stop exactly at a frame's end and keep what follows for the next one.
    const std::string a = makeFrame(0x4105, FrameKind::Answer, 7, 200, std::string(300, 'a'));
    const std::string b = makeFrame(0x4106, FrameKind::Answer, 8, 200, "");
    const std::string c = makeFrame(0x4107, FrameKind::Push, 9, 200, "ccc");
    // A header in two pieces, a body in two pieces, two frames in one write.
    ASSERT_TRUE(server.sendPieces({a.substr(0, 10), a.substr(10, 100), a.substr(110) + b, c}));
    ASSERT_TRUE(connection.waitForReceived(3));
    const std::vector<std::string> got = connection.received();
    EXPECT_EQ(got[0], a);
    EXPECT_EQ(got[1], b);
    // A frame without a body is complete after its 24 header bytes and is delivered at once, with
    // no wait for more data.
    EXPECT_EQ(got[1].size(), 24u);
    EXPECT_EQ(got[2], c);
}

TEST_F(ConnectionTest, BodyOfExactlyTheLimitIsDeliveredOneByteMoreFailsTheConnection)
{
    // OnServerDisconnected is reported only while the flag is on, and the second half of the test
    // waits for that call.
    SetOnlineFlag(true);
    ASSERT_EQ(connection.Start(), 1);
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(server.waitForClient());
    const std::string atLimit =
        makeFrame(0x4222, FrameKind::Push, 1, 200, std::string(kMaxBodyLength, 'z'));
    ASSERT_TRUE(server.send(atLimit));
    ASSERT_TRUE(connection.waitForReceived(1));
    EXPECT_EQ(connection.received()[0].size(), kHeaderSize + kMaxBodyLength);

    // One byte over: refused from its header alone, before any body byte.
    std::string tooBig = makeFrame(0x4222, FrameKind::Push, 2, 200, "");
    const std::uint32_t length = kMaxBodyLength + 1;
    // Bytes 4 to 7 hold the body length, so the header now announces 2097153 bytes while none
    // follow. A reader that waited for the body would never report the failure, and the wait below
    // would time out.
    std::memcpy(&tooBig[4], &length, 4);
    ASSERT_TRUE(server.send(tooBig));
    ASSERT_TRUE(notify.waitFor("OnServerDisconnected"));
    EXPECT_NE(
        notify.last("OnSocketError").text.find("packet too big! command_id=0x4222,size=2097153"),
        std::string::npos);
    // Both callbacks get the same text, so a receiver that handles just one of them still learns
    // the reason.
    EXPECT_EQ(notify.last("OnServerDisconnected").text, notify.last("OnSocketError").text);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_TRUE(connection.hasError());
    // The count stays at the one frame of legal size: nothing of the refused frame was handed on.
    EXPECT_EQ(connection.received().size(), 1u);
}

TEST_F(ConnectionTest, PeerCloseIsReportedOncePerOnlinePeriod)
{
    SetOnlineFlag(true);
    ASSERT_EQ(connection.Start(), 1);
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(server.waitForClient());
    server.closeClient();
    ASSERT_TRUE(notify.waitFor("OnServerDisconnected"));
    EXPECT_EQ(notify.last("OnServerDisconnected").text, "server disconnect socket!");
    // The order matters as well as the names: the socket error comes first, then the
    // disconnection.
    EXPECT_EQ(notify.names(), (std::vector<std::string>{"OnSocketError", "OnServerDisconnected"}));
    EXPECT_FALSE(connection.isConnected());
    // The loss itself turned the flag off. That is what makes the report happen once: it stays off
    // until something turns it on again, and Connect alone does not.
    EXPECT_FALSE(isOnline());

    // Offline now: the next drop is logged, not reported.
    ASSERT_EQ(connection.Connect(), 1);
    // Waiting for the second accept makes sure that closeClient drops the new connection and not
    // the one already closed.
    ASSERT_TRUE(server.waitForAccepted(2));
    server.closeClient();
    // No disconnection report comes for this drop, so there is no callback to wait for and the
    // connection's state is polled instead.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !connection.isConnected(); }));
    EXPECT_EQ(notify.count("OnServerDisconnected"), 1);
}

// A frame begun on one socket is never completed with bytes of the next.
TEST_F(ConnectionTest, PartialFrameIsDiscardedWhenTheSocketIsReplaced)
{
    // Start is left out on purpose: the test calls ReceivePacket itself, so it decides when the
    // partial frame is read and when the socket changes. A receive thread would compete for the
    // same bytes.
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(server.waitForClient());
    const std::string first = makeFrame(0x4105, FrameKind::Answer, 1, 200, "old frame");
    ASSERT_TRUE(server.send(first.substr(0, 10)));
    // The state belongs to the caller and is passed in again after the socket has been replaced.
    // If its 10 old bytes were kept, the first 14 bytes of the new frame would complete a header
    // mixed from two frames.
    ReceiveState state;
    connection.ReceivePacket(state);
    ASSERT_EQ(state.headerBytes, 10u);

    connection.Close();
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(server.waitForAccepted(2));
    ASSERT_TRUE(server.waitForClient());
    const std::string second = makeFrame(0x4106, FrameKind::Answer, 2, 200, "new frame");
    ASSERT_TRUE(server.send(second));
    std::unique_ptr<KoraMessage> got;
    // One call need not deliver a whole frame, so the calls repeat until a message is queued. The
    // limit of 10 turns a frame that never completes into a failed assertion instead of an endless
    // loop.
    for (int step = 0; step < 10 && !got; ++step) {
        connection.ReceivePacket(state);
        got = connection.popQueued();
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(got->GetBuffer(), static_cast<std::size_t>(got->size())), second);
}

// The receive thread fails on the old socket after a new one is in service:
// the late failure must not take the new connection down.
TEST_F(ConnectionTest, LateFailureOfAReplacedSocketLeavesTheNewOneAlone)
{
    SetOnlineFlag(true);
    std::atomic<bool> replaced{false};
    // The hook swaps the socket when a receive fails, so the failure of the old socket is handled
    // with a new one already in place. This makes a rare race happen on every run.
    connection.whenReceiveFails = [&] {
        // Only the first failure swaps the socket. Later ones, such as those that may come while
        // the test shuts down, must not open further connections.
        if (!replaced.exchange(true)) {
            connection.Close();
            connection.Connect();
        }
    };
    ASSERT_EQ(connection.Start(), 1);
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(server.waitForClient());
    server.closeClient();
    // The second accept proves that the hook ran; without it the checks below could pass on a
    // connection that was never replaced.
    ASSERT_TRUE(server.waitForAccepted(2));
    ASSERT_TRUE(server.waitForClient());

    const std::string frame = makeFrame(0x4105, FrameKind::Answer, 3, 200, "after");
    ASSERT_TRUE(server.send(frame));
    ASSERT_TRUE(connection.waitForReceived(1));
    EXPECT_EQ(connection.received()[0], frame);
    EXPECT_TRUE(connection.isConnected());
    EXPECT_FALSE(connection.hasError());
    EXPECT_TRUE(server.hasClient());
    // The flag was on, so a disconnection report was possible: its absence and the flag still
    // being on show that the old failure was dropped.
    EXPECT_EQ(notify.count("OnServerDisconnected"), 0);
    EXPECT_TRUE(isOnline());
}

TEST_F(ConnectionTest, FramesOfEightThreadsNeverInterleave)
{
    ASSERT_EQ(connection.Connect(), 1);
    constexpr int kThreads = 8;
    constexpr int kFrames = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFrames; ++i) {
                // Sizes run from 1000 to 60999 and differ between threads and rounds. For t = 1, i
                // = 1 the sum is 112648, the remainder 52648 and the size 53648. The largest sum,
                // 4139864, fits an int easily.
                const std::size_t size =
                    1000 + static_cast<std::size_t>((t * 7919 + i * 104729) % 60000);
                // Both the command id and the fill letter follow from the thread number: thread 2
                // sends 0x4102 with a body of 'c' only. A byte that lands in another thread's
                // frame is thereby visible.
                const std::string frame =
                    requestFrame(static_cast<std::uint16_t>(0x4100 + t),
                                 std::string(size, static_cast<char>('a' + t)));
                if (sendFrame(frame) != 1) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // 8 threads with 40 frames each make 320 frames, some of them tens of kilobytes long, hence
    // the longer time limit.
    ASSERT_TRUE(server.waitForFrames(kThreads * kFrames, std::chrono::seconds(20)));
    for (const RecordedFrame& frame : server.frames()) {
        // The command id gives back the thread number. Its range is checked before it is used to
        // work out the letter, since a torn header could hold any id.
        const int t = frame.header.commandId - 0x4100;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(frame.body, std::string(frame.body.size(), static_cast<char>('a' + t)));
    }
}

TEST_F(ConnectionTest, KeepAliveFramesAreReportedButNeverLogged)
{
    testsupport::TempDir dir;
    // Declared after the directory and so undone before it: the process has left the temporary
    // directory when that is removed.
    testsupport::ScopedCurrentDir cwd(dir.path());
    // The log file is opened under the current directory as log/SDKLog.txt, so the folder is
    // created before the log is reopened.
    std::filesystem::create_directory(dir.path() / "log");
    detail::reopenSdkLog();

    ASSERT_EQ(connection.Start(), 1);
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(server.waitForClient());
    // 0x4102 and 0x4200 are the keep-alives of the access and transfer connections. 0x4105 is an
    // ordinary command that must show up in the log; without it, a log that stayed empty would
    // pass.
    for (std::uint16_t command :
         {std::uint16_t{0x4102}, std::uint16_t{0x4200}, std::uint16_t{0x4105}}) {
        ASSERT_EQ(sendFrame(requestFrame(command, "")), 1);
        ASSERT_TRUE(server.send(makeFrame(command, FrameKind::Answer, 5, 200, "")));
    }
    ASSERT_TRUE(connection.waitForReceived(3));
    // Lines written so far must survive the reopening, since the last two searches look for them.
    detail::reopenSdkLog();
    const std::string log = testsupport::readFile(dir.path() / "log" / "SDKLog.txt");
    // Six frames pass but only three calls are expected: the three sends account for them, so
    // received frames reach the log file and not OnLog.
    EXPECT_EQ(notify.count("OnLog"), 3);
    EXPECT_EQ(log.find("0x4102"), std::string::npos);
    EXPECT_EQ(log.find("0x4200"), std::string::npos);
    EXPECT_NE(log.find("<debug> send command_id=0x4105"), std::string::npos);
    EXPECT_NE(log.find("<debug> recv command_id=0x4105 request_id=5 size=0."), std::string::npos);
}

// The receiver may call back into the library from any callback: no library
// lock is held while it runs (a send from inside OnLog would otherwise wait
// for the send mutex its own thread holds).
class ReentrantNotify : public RecordingNotify
{
public:
    explicit ReentrantNotify(TestConnection& connection) : m_connection(connection) {}
    void OnLog(int level, const char* text) override
    {
        RecordingNotify::OnLog(level, text);
        // The nested Send calls OnLog again. The flag is set before that send, so the inner call
        // finds it true and the recursion ends after one level.
        if (!m_sentFromCallback.exchange(true)) {
            const std::string frame = requestFrame(0x4106, "from OnLog");
            m_connection.Send(frame.data(), static_cast<std::uint32_t>(frame.size()));
        }
    }
    void OnServerDisconnected(const char* text) override
    {
        RecordingNotify::OnServerDisconnected(text);
        m_connection.Connect();
    }

private:
    TestConnection& m_connection;
    std::atomic<bool> m_sentFromCallback{false};
};

TEST(ConnectionCallbacks, ReceiverMayCallIntoTheLibraryFromACallback)
{
    FakeFrameServer server;
    TestConnection connection;
    ReentrantNotify notify(connection);
    receiverGate().set(&notify);
    connection.SetPort(server.port());
    ASSERT_EQ(connection.Start(), 1);
    ASSERT_EQ(connection.Connect(), 1);

    // Send returns 0 or 1, so -1 can only mean that it has not returned yet.
    std::atomic<int> sent{-1};
    // The send runs on its own thread so that a deadlock shows up as a wait that times out. The
    // size is the 24-byte header plus the 5 letters of "outer", and the temporary string lives
    // until Send has returned.
    std::thread sender(
        [&] { sent = connection.Send(requestFrame(0x4105, "outer").data(), 24 + 5); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent.load() != -1; }))
        << "a send from inside OnLog blocked the sending thread";
    sender.join();
    EXPECT_EQ(sent.load(), 1);
    ASSERT_TRUE(server.waitForFrames(2));
    // The inner frame arrives first, which shows that Send calls OnLog before it writes its own
    // frame.
    EXPECT_EQ(server.frames()[0].header.commandId, 0x4106); // sent from inside OnLog
    EXPECT_EQ(server.frames()[1].header.commandId, 0x4105);

    // A reconnection from inside OnServerDisconnected, on the receive thread.
    SetOnlineFlag(true);
    server.closeClient();
    // The test itself does not reconnect, so a second accept can only come from the Connect inside
    // the callback.
    ASSERT_TRUE(server.waitForAccepted(2));
    EXPECT_TRUE(testsupport::waitUntil([&] { return connection.isConnected(); }));
    // The receiver is declared after the connection and so destroyed before it. Stopping the
    // connection and clearing the gate here keeps later reports away from it.
    connection.Stop();
    receiverGate().clear(&notify);
}

TEST(OnlineFlag, ReportsWhetherACallChangedIt)
{
    // The result is ignored because earlier tests may have left the flag either way; from here on
    // its state is known. Of several calls that turn the flag off, just the first gets true, which
    // lets a caller act once per change.
    SetOnlineFlag(false);
    EXPECT_TRUE(SetOnlineFlag(true));
    EXPECT_FALSE(SetOnlineFlag(true));
    EXPECT_TRUE(SetOnlineFlag(false));
    EXPECT_FALSE(SetOnlineFlag(false));
}

TEST(PacketQueue, KeepsOrderAndIgnoresNull)
{
    PacketQueue queue;
    queue.Push(nullptr);
    // A null message adds no entry, so a null result from Pop can only mean that the queue is
    // empty.
    EXPECT_EQ(queue.size(), 0u);
    auto first = std::make_unique<KoraMessage>(24);
    auto second = std::make_unique<KoraMessage>(30);
    // The buffer's address serves as the identity of the first message. It is taken before the
    // move, after which the local pointer is null.
    const char* firstBuffer = first->GetBuffer();
    queue.Push(std::move(first));
    queue.Push(std::move(second));
    EXPECT_EQ(queue.Pop()->GetBuffer(), firstBuffer);
    EXPECT_EQ(queue.Pop()->size(), 30);
    EXPECT_EQ(queue.Pop(), nullptr);
}

} // namespace
} // namespace kora::test
