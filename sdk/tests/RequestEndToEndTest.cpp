// The request operations through the public interface of a logged-in library:
// each frame reaches the server of its connection with kind 1, its command
// id, the sequence number that the operation returned and the body that the
// operation builds; sequence numbers follow one counter across both servers.

#include "IKoraCommon.h"
#include "LibraryFixture.h"
#include "RequestCheck.h"
#include "RequestOperationTable.h"
#include "transport/PacketHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <testsupport/Wait.h>
#include <vector>

namespace kora::test {
namespace {

using namespace kora::detail;
using request_check::acceptedRecord;
using request_table::Operation;
using request_table::operations;
using request_table::Server;

// Ties each operation in the table to the fake server that should receive it. The tests start from
// the fixture's login, call operations through `common` and judge them by the frames the two fake
// servers recorded.
class RequestEndToEndTest : public LibraryFixture<>
{
protected:
    // Returns the fixture's own server, not a copy, so later frames show through the reference.
    // Any value other than Access selects the transfer server.
    FakeFrameServer& serverOf(Server server)
    {
        return server == Server::Access ? service.access : service.mts;
    }
};

TEST_F(RequestEndToEndTest, EveryOperationReachesItsServerWithItsCommandAndBody)
{
    // An ASSERT inside a helper only leaves that helper; the wrapper ends this test too, so no
    // operation is called on a half-finished login.
    ASSERT_NO_FATAL_FAILURE(loginFully());
    // Links a recorded frame back to its operation by sequence number. The pointers refer to the
    // entries that operations() yields, so these must stay in place until the checks below have
    // run.
    std::map<std::uint32_t, const Operation*> sent;
    for (const Operation& op : operations()) {
        const int seq = op.call(*common, true);
        ASSERT_GT(seq, 0) << op.name;
        // emplace leaves an existing key alone and returns false in `second`, so a repeated number
        // fails here instead of hiding the earlier operation.
        ASSERT_TRUE(sent.emplace(static_cast<std::uint32_t>(seq), &op).second)
            << op.name << " reused sequence number " << seq;
    }
    std::map<Server, std::size_t> expectedCount;
    for (const Operation& op : operations()) {
        ++expectedCount[op.server];
    }
    for (Server server : {Server::Access, Server::Transmit}) {
        FakeFrameServer& fake = serverOf(server);
        // Every request with a sequence number above the login's own frames.
        auto requests = [&] {
            std::vector<RecordedFrame> found;
            for (const RecordedFrame& frame : fake.frames()) {
                // Frames whose number no operation returned, such as keep-alives, are left out of
                // both the count and the checks.
                if (sent.count(frame.header.sequence) != 0) {
                    found.push_back(frame);
                }
            }
            return found;
        };
        // A returned sequence number does not mean that the frame has arrived, hence the polling.
        // An operation missing from its server makes this wait fail, while one that landed on the
        // wrong server is caught by the server check below.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return requests().size() >= expectedCount[server];
        })) << requests().size()
            << " of " << expectedCount[server] << " frames arrived";
        for (const RecordedFrame& frame : requests()) {
            // at() finds its key, because requests() kept only numbers present in `sent`.
            const Operation& op = *sent.at(frame.header.sequence);
            SCOPED_TRACE(op.name);
            EXPECT_EQ(op.server, server);
            EXPECT_EQ(frame.header.kind, FrameKind::Request);
            EXPECT_EQ(frame.header.commandId, op.commandId);
            EXPECT_EQ(frame.header.status, 200);
            EXPECT_EQ(frame.body, op.body());
        }
    }
}

TEST_F(RequestEndToEndTest, SequenceNumbersFollowOneCounterAcrossBothServers)
{
    ASSERT_NO_FATAL_FAILURE(loginFully());
    const auto group = acceptedRecord<GetGroupListRequest_t>();
    const auto history = acceptedRecord<HistoryMessageRequest_t>();
    const auto enter = acceptedRecord<EnterChannelRequest_s>();
    const int first = common->GetGroupList(&group);
    const int second = common->GetHistoryNotifyMessage(&history);
    const int third = common->EnterChannel(&enter);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    ASSERT_GT(third, second);
    ASSERT_TRUE(service.access.waitForCommand(0x3008));
    ASSERT_TRUE(service.mts.waitForCommand(0x4232));
    // Only keep-alives, which draw from the same counter, may fall between. A
    // keep-alive that drew its number may still be on its way to the server.
    const auto expected = static_cast<std::size_t>(third - first - 1);
    // With first 10, second 12 and third 15, `expected` is 4: the numbers 11 to 14. `between`
    // collects all four, `commands` only those of 11, 13 and 14, since 12 is the history request
    // itself.
    std::vector<std::uint32_t> between;
    std::vector<std::uint32_t> commands;
    const auto collect = [&] {
        // The poll runs this repeatedly and rescans every frame, so results of the previous round
        // must go first or they would count twice.
        between.clear();
        commands.clear();
        for (FakeFrameServer* fake : {&service.access, &service.mts}) {
            for (const RecordedFrame& frame : fake->frames()) {
                const auto seq = frame.header.sequence;
                if (seq > static_cast<std::uint32_t>(first) &&
                    seq < static_cast<std::uint32_t>(third)) {
                    between.push_back(seq);
                    if (seq != static_cast<std::uint32_t>(second)) {
                        commands.push_back(frame.header.commandId);
                    }
                }
            }
        }
        return between.size() >= expected;
    };
    // The result is ignored on purpose: after a timeout the vectors hold the last scan, and the
    // size check below reports the shortfall.
    testsupport::waitUntil(collect, std::chrono::seconds(5));
    for (const std::uint32_t command : commands) {
        EXPECT_TRUE(isKeepAliveCommand(command)) << std::hex << command;
    }
    // adjacent_find sees only neighbouring duplicates, so the sort must come first. The right
    // count without duplicates, all strictly between first and third, means that no number was
    // skipped.
    std::sort(between.begin(), between.end());
    EXPECT_EQ(between.size(), expected);
    EXPECT_TRUE(std::adjacent_find(between.begin(), between.end()) == between.end());
}

TEST_F(RequestEndToEndTest, RefusedAndMissingRecordsSendNothing)
{
    ASSERT_NO_FATAL_FAILURE(loginFully());
    // Taken as a baseline, so that the later checks measure only what this test adds.
    const auto enterFrames = service.access.framesWithCommand(0x3008).size();
    EnterChannelRequest_s refused = acceptedRecord<EnterChannelRequest_s>();
    // Only this field differs from an accepted record, which holds 6, so the 0 returned below is
    // due to it.
    refused.platform_type = 8;
    EXPECT_EQ(common->EnterChannel(&refused), 0);
    EXPECT_EQ(common->EnterChannel(nullptr), 0);
    EXPECT_EQ(common->SendGift(nullptr), 0);
    SendGiftRequest_s noGift = acceptedRecord<SendGiftRequest_s>();
    noGift.count = 0;
    EXPECT_EQ(common->SendGift(&noGift), 0);
    // A frame sent afterwards arrives after anything the refusals might have sent.
    const auto enter = acceptedRecord<EnterChannelRequest_s>();
    ASSERT_GT(common->EnterChannel(&enter), 0);
    ASSERT_TRUE(service.access.waitForCommand(0x3008, enterFrames + 1));
    // Exact equality matters: the wait above would also be satisfied by more frames than the one
    // valid request.
    EXPECT_EQ(service.access.framesWithCommand(0x3008).size(), enterFrames + 1);
    EXPECT_TRUE(service.access.framesWithCommand(0x300d).empty());
}

TEST_F(RequestEndToEndTest, BeforeLoginNothingIsSent)
{
    // Both records are acceptable ones, so the zeros below come from the missing login and not
    // from a refused record.
    const auto group = acceptedRecord<GetGroupListRequest_t>();
    const auto history = acceptedRecord<HistoryMessageRequest_t>();
    EXPECT_EQ(common->GetGroupList(&group), 0);
    EXPECT_EQ(common->GetHistoryMessage(&history), 0);
    // Stronger than finding no frames: not even a connection was accepted.
    EXPECT_EQ(service.access.acceptedCount(), 0);
    EXPECT_EQ(service.mts.acceptedCount(), 0);
}

} // namespace
} // namespace kora::test
