// The two sequence stores: a request kind maps to the number of its last
// request; an answer is taken only with that number.

#include "ImSeCodeLink.h"
#include "show/ShowSeCodeLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

TEST(CoreShowSeCodeLinkTest, FreshStoreHasKeysZeroToThirtyThreeAtZeroAndNothingElse)
{
    // The process-wide store: this test runs before anything stores in it
    // (each test of this file runs in its own process under ctest).
    ShowSeCodeLink* store = ShowSeCodeLink::instance();
    for (int key = 0; key <= 46; ++key) {
        int value = -7;
        EXPECT_FALSE(store->lookup(key, &value)) << key;
        EXPECT_EQ(value, 0) << key;
        EXPECT_EQ(store->contains(key), key <= 33) << key;
    }
}

TEST(CoreShowSeCodeLinkTest, LookupFollowsTheLastStore)
{
    struct Case
    {
        const char* name;
        int key;
        std::vector<int> stores;
        bool found;
        int value;
    };
    const Case cases[] = {
        {"a stored number", 0, {17}, true, 17},
        {"zero after a number", 1, {17, 0}, false, 0},
        {"negative number", 2, {-1}, true, -1},
        {"only the last of two", 3, {5, 9}, true, 9},
        {"a key that enters on its first store", 40, {123}, true, 123},
        {"free voice keys are separate", 45, {88}, true, 88},
    };
    ShowSeCodeLink* store = ShowSeCodeLink::instance();
    for (const Case& c : cases) {
        for (int value : c.stores) {
            store->insert(c.key, value);
        }
        int value = 12345;
        EXPECT_EQ(store->lookup(c.key, &value), c.found) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    int untouched = 1;
    EXPECT_FALSE(store->lookup(44, &untouched)) << "storing under 45 leaves 44";
    EXPECT_FALSE(store->lookup(34, &untouched));
}

TEST(CoreShowSeCodeLinkTest, TwoFirstCallsFromTwoThreadsGetOneStore)
{
    auto first = std::async(std::launch::async, [] { return ShowSeCodeLink::instance(); });
    auto second = std::async(std::launch::async, [] { return ShowSeCodeLink::instance(); });
    EXPECT_EQ(first.get(), second.get());
}

// An answer that arrives while its request is still being sent is looked up
// only after the request's number has been stored.
TEST(CoreShowSeCodeLinkTest, LookupWaitsForTheNumberOfARequestBeingSent)
{
    ShowSeCodeLink* store = ShowSeCodeLink::instance();
    store->insert(6, 3); // an earlier request of the kind
    std::future<int> answer;
    const int sent = store->sendAndInsert(6, [&] {
        answer = std::async(std::launch::async, [store] {
            int value = 0;
            store->lookup(6, &value);
            return value;
        });
        // While the request is being sent the look-up cannot finish.
        EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        return 42;
    });
    EXPECT_EQ(sent, 42);
    EXPECT_EQ(answer.get(), 42);
}

class CoreImSeCodeLinkTest : public ::testing::Test
{
protected:
    ~CoreImSeCodeLinkTest() override { ImSeCodeLink::release(); }
};

TEST_F(CoreImSeCodeLinkTest, SingletonIsPublishedAndReleased)
{
    EXPECT_FALSE(ImSeCodeLink::isInstance());
    ImSeCodeLink* store = ImSeCodeLink::instance();
    EXPECT_TRUE(ImSeCodeLink::isInstance());
    EXPECT_EQ(g_pGlobal_Imsecode, store);
    EXPECT_EQ(ImSeCodeLink::instance(), store);
    ImSeCodeLink::release();
    EXPECT_FALSE(ImSeCodeLink::isInstance());
    EXPECT_EQ(g_pGlobal_Imsecode, nullptr);
    ImSeCodeLink::release(); // a second release does nothing
}

TEST_F(CoreImSeCodeLinkTest, OnlyTheAnswerToTheLastRequestOfAKindMatches)
{
    ImSeCodeLink* store = ImSeCodeLink::instance();
    int value = -1;
    EXPECT_FALSE(store->GetSeCode(13, &value)) << "never stored";
    EXPECT_EQ(value, 0);

    store->SetSeCode(13, 100); // first request
    store->SetSeCode(13, 101); // second request of the same kind
    ASSERT_TRUE(store->GetSeCode(13, &value));
    EXPECT_NE(value, 100) << "the answer to the first request is ignored";
    EXPECT_EQ(value, 101);

    store->SetSeCode(20, 7);
    EXPECT_FALSE(store->GetSeCode(21, &value)) << "keys are independent";

    store->SetSeCode(20, 0);
    EXPECT_FALSE(store->GetSeCode(20, &value)) << "a failed send stores 0";
    EXPECT_EQ(value, 0);
}

TEST_F(CoreImSeCodeLinkTest, SendAndStoreHoldsTheLockAcrossTheSend)
{
    ImSeCodeLink* store = ImSeCodeLink::instance();
    std::future<int> answer;
    store->sendAndStore(14, [&] {
        answer = std::async(std::launch::async, [store] {
            int value = 0;
            store->GetSeCode(14, &value);
            return value;
        });
        EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        return 55;
    });
    EXPECT_EQ(answer.get(), 55);
}

} // namespace
