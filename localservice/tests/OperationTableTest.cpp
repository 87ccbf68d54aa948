// Every request operation of the client's network library has its answerer
// here, and the table names each operation once, in slot order.

#include "ServiceHarness.h"
#include "ops/OperationTable.h"

#include <gtest/gtest.h>

#include <set>

namespace kora::localservice::test {
namespace {

TEST(OperationTableTest, NamesEachOperationOnceInSlotOrder)
{
    int slot = 6;
    std::set<std::string> names;
    for (const Operation& operation : operations()) {
        EXPECT_EQ(operation.slot, slot++);
        EXPECT_TRUE(names.insert(operation.name).second) << operation.name;
        const bool transfer = operation.command >= 0x4200 && operation.command < 0x4300;
        EXPECT_EQ(operation.server == Server::MessageTransfer, transfer) << operation.name;
    }
    EXPECT_EQ(slot, 110);
}

TEST(OperationTableTest, EveryOperationIsAnswered)
{
    auto service = startService();
    EXPECT_EQ(service->unansweredOperations(), std::vector<std::string>{});
}

TEST(OperationTableTest, AnOperationWithoutItsHandlerIsReported)
{
    const auto missing = checkOperations({}, {0x3008}, {});
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(missing.front(), "6 GetFriendIdList (0x4105) has no handler");
    EXPECT_EQ(missing.size(), 103u);
}

} // namespace
} // namespace kora::localservice::test
