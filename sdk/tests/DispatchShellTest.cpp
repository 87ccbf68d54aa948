// Routing of received frames: room answers by command id alone, everything
// else reported and then routed by kind (push or answer) and command id to
// the handler that a file registered for it.

#include "FakeFrameServer.h"
#include "RecordingNotify.h"
#include "TestConnection.h"
#include "dispatch/HandlerRegistry.h"
#include "dispatch/ImDispatcher.h"
#include "dispatch/PushAck.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"
#include "transport/CPacketBuilder.h"

#include <gtest/gtest.h>

namespace kora::test {
namespace {

// Registered in both the push and the answer table, so the same id can show which of the two was
// searched.
constexpr std::uint16_t kTestCommand = 0x4FE0;
// Lies inside the room range, which the cases below place at 0x3001 to 0x3FFF.
constexpr std::uint16_t kTestRoomCommand = 0x3FFE;

// Holds the connection that the last handler was given. The pointer is only compared, and tests
// set it to null before each case so that an earlier call cannot pass for a new one.
std::atomic<const CKoraSocket*> g_lastConnection{nullptr};

// The three test handlers return 11, 12 and 13. The dispatcher passes a handler's result on, so
// the number alone tells which one ran, while 0 means that none did.
int testPushHandler(const dispatch::Context& context, const char*)
{
    g_lastConnection = &context.connection;
    return 11;
}

int testAnswerHandler(const dispatch::Context& context, const char*)
{
    g_lastConnection = &context.connection;
    return 12;
}

int testRoomHandler(const dispatch::Context& context, const char*)
{
    g_lastConnection = &context.connection;
    return 13;
}

// Registered the way every handler file registers its rows.
const dispatch::Registration kTestRows{
    {dispatch::Table::Push, kTestCommand, &testPushHandler},
    {dispatch::Table::Answer, kTestCommand, &testAnswerHandler},
    {dispatch::Table::Room, kTestRoomCommand, &testRoomHandler},
};

// The connection is never opened: the frames are built in memory and handed straight to the
// dispatcher, so these tests need no server unless they create one.
class DispatchShellTest : public ::testing::Test
{
protected:
    void SetUp() override { receiverGate().set(&notify); }
    void TearDown() override { receiverGate().clear(&notify); }
    // Builds a header-only frame with sequence number 9. The bytes are kept in the fixture, so
    // they remain valid after the call.
    int process(std::uint16_t commandId, std::uint8_t kind, std::uint16_t status = 200)
    {
        frame = makeFrame(commandId, kind, 9, status);
        return dispatcher.Process(frame.data());
    }

    RecordingNotify notify;
    TestConnection connection;
    // Takes the connection as an argument, so it is declared after it and destroyed before it.
    dispatch::ImDispatcher dispatcher{receiverGate(), connection};
    std::string frame;
};

TEST_F(DispatchShellTest, AccessKeepAliveAnswerIsReportedAndGoesNoFurther)
{
    // 2 is the answer kind and 1 the request kind. All four values give the same outcome, so this
    // command is settled before the kind is looked at.
    for (const std::uint8_t kind :
         {std::uint8_t{2}, std::uint8_t{1}, std::uint8_t{9}, std::uint8_t{7}}) {
        notify.clear();
        EXPECT_EQ(process(0x4102, kind, 321), 1) << int(kind);
        const std::vector<Call> calls = notify.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "OnCmdResponseRecv");
        EXPECT_EQ(calls[0].a, 0x4102u);
        // The status of the frame is passed on as it came; 321 is used because it cannot be
        // mistaken for the usual 200.
        EXPECT_EQ(calls[0].b, 321u);
        EXPECT_EQ(calls[0].text, "message received from server");
    }
}

TEST_F(DispatchShellTest, KindChoosesBetweenPushAndAnswerHandlers)
{
    struct Case
    {
        std::uint16_t commandId;
        std::uint8_t kind;
        int result;
    };
    // The rows for 0x4104 and 0x4101 use commands that do have a handler, but in the other table.
    // They show that a lookup does not fall back from one table to the other.
    const Case cases[] = {
        {kTestCommand, FrameKind::Request, 11}, // a received kind 1 is a push
        {kTestCommand, FrameKind::Push, 11},
        {kTestCommand, FrameKind::Answer, 12},
        {kTestCommand, 3, 0},           // no such kind
        {0x4104, FrameKind::Answer, 0}, // push-only command as an answer
        {0x4101, FrameKind::Push, 0},   // answer-only command as a push
        {0x4200, FrameKind::Answer, 0}, // transfer keep-alive answer
        {0x4202, FrameKind::Answer, 0}, // transfer logout answer
        {0x3000, FrameKind::Answer, 0},
        {0x4000, FrameKind::Answer, 0},
    };
    for (const Case& c : cases) {
        notify.clear();
        g_lastConnection = nullptr;
        EXPECT_EQ(process(c.commandId, c.kind), c.result)
            << std::hex << c.commandId << " kind " << int(c.kind);
        // The report is expected for each row, including those that end with 0: it does not depend
        // on a handler being found.
        EXPECT_EQ(notify.names(true), std::vector<std::string>{"OnCmdResponseRecv"});
        EXPECT_EQ(g_lastConnection.load(), c.result != 0 ? &connection : nullptr);
    }
}

TEST_F(DispatchShellTest, ConnectionsSendRoomAnswersToTheRoomDecoderAndTheRestToTheOther)
{
    CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    CKoraSocketTransmit* transmit = CKoraSocketTransmit::GetInstance();
    // The two connections are shared instances that get to know each other through Init, so both
    // must exist before either is initialised.
    ASSERT_EQ(access->Init(transmit, &notify), 1);
    ASSERT_EQ(transmit->Init(access, &notify), 1);
    struct Case
    {
        std::uint16_t commandId;
        bool room;
    };
    // 0x3001 and 0x3FFF are the first and last room ids, 0x3000 and 0x4000 their neighbours
    // outside. An off-by-one error at either end changes the report count for one of them.
    const Case cases[] = {{0x3001, true},  {kTestRoomCommand, true}, {0x3FFF, true},
                          {0x3000, false}, {0x4000, false},          {kTestCommand, false}};
    for (CKoraSocket* connection :
         {static_cast<CKoraSocket*>(access), static_cast<CKoraSocket*>(transmit)}) {
        for (const Case& c : cases) {
            notify.clear();
            g_lastConnection = nullptr;
            const std::string bytes = makeFrame(c.commandId, FrameKind::Answer, 1, 200);
            const int result = connection->ProcessPacket(bytes.data(), 0);
            EXPECT_EQ(notify.count("OnCmdResponseRecv"), c.room ? 0 : 1) << std::hex << c.commandId;
            // Exact results are checked only for the two ids whose handlers are defined in this
            // test; for the others the report count shows the route taken.
            if (c.commandId == kTestRoomCommand) {
                EXPECT_EQ(result, 13);
            }
            if (c.commandId == kTestCommand) {
                EXPECT_EQ(result, 12);
            }
            if (result != 0) {
                EXPECT_EQ(g_lastConnection.load(), connection);
            }
        }
        // A null packet is answered with 0 and never read.
        EXPECT_EQ(connection->ProcessPacket(nullptr, 0), 0);
    }
}

TEST(HandlerRegistry, EveryCommandHasOneHandlerPerTableAndTheTransportRowsArePresent)
{
    // Rows are added by separate files, so two files could claim the same command in one table
    // without either noticing; this check is what reveals it.
    EXPECT_TRUE(dispatch::duplicateEntries().empty());
    const std::vector<dispatch::Entry> rows = dispatch::registeredEntries();
    EXPECT_TRUE(std::is_sorted(
        rows.begin(), rows.end(), [](const dispatch::Entry& a, const dispatch::Entry& b) {
            // Sorted by table first and by command id within a table, so the same id may occur
            // once in each table.
            return a.table != b.table ? a.table < b.table : a.commandId < b.commandId;
        }));
    for (const std::uint16_t answer : {0x4101, 0x4103, 0x4201, 0x4202}) {
        EXPECT_NE(dispatch::findHandler(dispatch::Table::Answer, answer), nullptr)
            << std::hex << answer;
    }
    EXPECT_NE(dispatch::findHandler(dispatch::Table::Push, 0x4104), nullptr);
    EXPECT_EQ(dispatch::findHandler(dispatch::Table::Push, 0x4101), nullptr);
    EXPECT_EQ(dispatch::findHandler(dispatch::Table::Answer, 0x4104), nullptr);
}

TEST(PushAcknowledgement, IsAHeaderOnlyAnswerWithThePushsNumber)
{
    FakeFrameServer server;
    TestConnection connection;
    connection.SetPort(server.port());
    ASSERT_EQ(connection.Connect(), 1);
    // From 500, the acknowledgement draws 501 and the check at the end gets 502. The push is built
    // with a number of its own and leaves the counter alone.
    detail::setSequenceCounter(500);
    PacketHeader push = readHeader(makeFrame(0x4115, FrameKind::Push, 4242, 200).data());
    EXPECT_EQ(dispatch::acknowledgePush(connection, push), 1);
    ASSERT_TRUE(server.waitForFrames(1));
    const RecordedFrame ack = server.frames()[0];
    // Comparing all the bytes covers the whole rule at once: the command 0x4115 and the number
    // 4242 are the push's own, the kind becomes answer, and nothing follows the 24 header bytes.
    EXPECT_EQ(ack.bytes(), makeFrame(0x4115, FrameKind::Answer, 4242, 200));
    // Building the acknowledgement still drew a number from the counter.
    EXPECT_EQ(detail::nextSequence(), 502u);
}

} // namespace
} // namespace kora::test
