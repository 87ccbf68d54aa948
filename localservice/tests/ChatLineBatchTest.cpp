// The chat line writer's batch, piece by piece: the store keeps each group's
// newest lines whatever the batch mixes, and a batch of bytes for many
// connections reaches each of them in the order it was posted.

#include "FrameClient.h"
#include "ServiceHarness.h"

#include "net/FrameListener.h"
#include "store/ServiceStore.h"

#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kora::localservice::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kKept = ServiceStore::kMessagesPerGroup;

// Lines "<group> <n>" for the groups in `groups`, in that order.
std::vector<StoredGroupMessage> linesOf(const std::vector<std::uint64_t>& groups, int& counter)
{
    std::vector<StoredGroupMessage> lines;
    for (const std::uint64_t group : groups) {
        lines.push_back({group, 1, std::to_string(group) + " " + std::to_string(counter++)});
    }
    return lines;
}

// The numbers of the lines the store keeps for `group`, oldest first.
std::vector<int> keptNumbers(ServiceStore& store, std::uint64_t group)
{
    std::vector<int> numbers;
    for (const std::string& body : store.groupMessages(group, 1)) {
        numbers.push_back(std::stoi(body.substr(body.find(' ') + 1)));
    }
    return numbers;
}

struct BatchCase
{
    const char* name;
    // Batches of lines, each a list of groups (one line each).
    std::vector<std::vector<std::uint64_t>> batches;
};

class GroupLineStoreTest : public ::testing::TestWithParam<BatchCase>
{
};

TEST_P(GroupLineStoreTest, KeepsEachGroupsNewestLinesInTheirOrder)
{
    testsupport::TempDir folder;
    ServiceStore store(ServiceStore::pathIn(folder.str()));
    // What a store that cuts back after every line would keep.
    std::map<std::uint64_t, std::vector<int>> expected;
    int counter = 0;
    for (const auto& groups : GetParam().batches) {
        const std::vector<StoredGroupMessage> lines = linesOf(groups, counter);
        for (const StoredGroupMessage& line : lines) {
            std::vector<int>& kept = expected[line.number];
            kept.push_back(std::stoi(line.bytes.substr(line.bytes.find(' ') + 1)));
            if (kept.size() > kKept) {
                kept.erase(kept.begin());
            }
        }
        store.addGroupMessages(lines);
    }
    for (const auto& entry : expected) {
        EXPECT_EQ(keptNumbers(store, entry.first), entry.second) << "group " << entry.first;
    }
}

std::vector<std::uint64_t> repeated(std::uint64_t group, std::size_t count)
{
    return std::vector<std::uint64_t>(count, group);
}

std::vector<std::uint64_t> alternating(std::uint64_t a, std::uint64_t b, std::size_t count)
{
    std::vector<std::uint64_t> groups;
    for (std::size_t i = 0; i < count; ++i) {
        groups.push_back(i % 2 == 0 ? a : b);
    }
    return groups;
}

INSTANTIATE_TEST_SUITE_P(
    Batches, GroupLineStoreTest,
    ::testing::Values(
        BatchCase{"OneBatchUnderTheBound", {repeated(7, kKept - 1)}},
        BatchCase{"OneBatchAtTheBound", {repeated(7, kKept)}},
        BatchCase{"OneBatchOverTheBound", {repeated(7, kKept + 57)}},
        BatchCase{"ManyBatchesOverTheBound", {repeated(7, 150), repeated(7, 150), repeated(7, 3)}},
        BatchCase{"TwoGroupsInterleaved", {alternating(7, 8, 2 * kKept + 11), alternating(8, 7, 9)}},
        BatchCase{"ASmallGroupBesideAFullOne", {repeated(7, kKept + 5), {9, 9, 9}, repeated(7, 4)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A listener whose handler keeps every connection that logged in, so that
// the test can post to them from outside, as the line writer does.
class PostEachTest : public ::testing::Test
{
protected:
    static constexpr std::uint16_t kLogin = 1;
    static constexpr std::uint16_t kPush = 0x4224;

    void SetUp() override
    {
        ListenerLimits limits;
        limits.loops = 3; // connections on several loops
        listener = std::make_unique<FrameListener>(
            "test", 0,
            [this](const FrameConnection::Pointer& connection, const Frame& frame) {
                if (frame.header.commandId == kLogin) {
                    connection->markLoggedIn();
                    std::lock_guard<std::mutex> lock(mutex);
                    served.push_back(connection);
                }
            },
            [](const FrameConnection::Pointer&) {}, limits);
        listener->start();
    }

    // `count` clients, logged in one after the other, so that served[i] is
    // the service's side of clients[i].
    void connect(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<FrameClient>(listener->port()));
            clients.back()->request(kLogin);
            ASSERT_TRUE(testsupport::waitUntil(
                [&] {
                    std::lock_guard<std::mutex> lock(mutex);
                    return served.size() == i + 1;
                },
                10s));
        }
    }

    // The pushes client `index` has read so far, by their numbers.
    std::vector<std::uint32_t> numbersHeardBy(std::size_t index, std::size_t count)
    {
        std::vector<std::uint32_t> numbers;
        for (const Frame& frame : clients[index]->waitForCount(
                 [](const Frame& f) { return f.header.commandId == kPush; }, count)) {
            numbers.push_back(frame.header.sequence);
        }
        return numbers;
    }

    std::mutex mutex;
    std::vector<FrameConnection::Pointer> served;
    std::unique_ptr<FrameListener> listener;
    std::vector<std::unique_ptr<FrameClient>> clients;
};

std::string push(std::uint32_t number)
{
    return encodeFrame(0x4224, FrameKind::Push, number, kStatusOk, "line " + std::to_string(number));
}

TEST_F(PostEachTest, EveryConnectionGetsItsBytesInTheOrderTheyWerePosted)
{
    constexpr std::size_t kClients = 10;
    connect(kClients);
    // Single posts and batches mixed, as the handlers and the line writer
    // post to the same connections: every client must read 1, 2, ... 40.
    std::vector<std::uint32_t> expected;
    for (std::uint32_t number = 0; number < 40; number += 4) {
        for (std::size_t c = 0; c < kClients; ++c) {
            served[c]->post(push(number + 1));
        }
        std::vector<FrameConnection::Delivery> batch;
        for (std::size_t c = 0; c < kClients; ++c) {
            batch.push_back({served[c], push(number + 2) + push(number + 3)});
        }
        EXPECT_EQ(FrameConnection::postEach(std::move(batch)), kClients);
        for (std::size_t c = 0; c < kClients; ++c) {
            served[c]->post(push(number + 4));
        }
        for (std::uint32_t k = 1; k <= 4; ++k) {
            expected.push_back(number + k);
        }
    }
    for (std::size_t c = 0; c < kClients; ++c) {
        EXPECT_EQ(numbersHeardBy(c, expected.size()), expected) << "client " << c;
    }
}

TEST_F(PostEachTest, AClosedConnectionIsNotCountedAndTheOthersStillGetTheirBytes)
{
    connect(3);
    served[1]->close();
    ASSERT_TRUE(clients[1]->waitClosed());
    std::vector<FrameConnection::Delivery> batch;
    for (std::size_t c = 0; c < 3; ++c) {
        batch.push_back({served[c], push(7)});
    }
    EXPECT_EQ(FrameConnection::postEach(std::move(batch)), 2u);
    EXPECT_EQ(numbersHeardBy(0, 1), std::vector<std::uint32_t>{7});
    EXPECT_EQ(numbersHeardBy(2, 1), std::vector<std::uint32_t>{7});
}

} // namespace
} // namespace kora::localservice::test
