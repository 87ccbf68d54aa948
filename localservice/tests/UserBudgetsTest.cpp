// What one user may do in a given time: chat lines, gifts, flowers,
// microphone-queue requests and trumpets each have a budget that a person
// never meets and a flood soon does, kept per user so that logging in again
// does not refill it; hearts keep their daily allowance the same way. The
// budgets of users who went idle are forgotten, so what is kept stays small.

#include "ServiceHarness.h"

#include "state/UserBudgets.h"
#include "util/WireText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kora::localservice::test {
namespace {

using Clock = UserBudgets::Clock;
using namespace std::chrono_literals;

constexpr Budget kAllBudgets[] = {Budget::Lines, Budget::Gifts, Budget::Flowers,
                                  Budget::Microphone, Budget::Trumpets};

// ---- the budgets on their own, on a clock of the test's own ------------------

struct PaceCase
{
    const char* name;
    Budget budget;
    int atOnce;                    // requests in one go at the start
    std::chrono::milliseconds gap; // then one request every gap
    int count;
};

void PrintTo(const PaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PersonsPaceTest : public ::testing::TestWithParam<PaceCase>
{
};

TEST_P(PersonsPaceTest, IsNeverRefused)
{
    const PaceCase& c = GetParam();
    UserBudgets budgets;
    Clock::time_point now = Clock::now();
    for (int i = 0; i < c.atOnce; ++i) {
        ASSERT_TRUE(budgets.allow(kAlice, c.budget, now)) << "request " << i << " of the first go";
    }
    for (int i = 0; i < c.count; ++i) {
        now += c.gap;
        ASSERT_TRUE(budgets.allow(kAlice, c.budget, now)) << "request " << i << " at the pace";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paces, PersonsPaceTest,
    ::testing::Values(
        // A quick typist pasting a few lines, then typing five lines a second for ten minutes.
        PaceCase{"Lines", Budget::Lines, 20, 200ms, 3000},
        // A fan clicking a gift four times a second for a minute.
        PaceCase{"Gifts", Budget::Gifts, 15, 250ms, 240},
        // The client gathers a flower every 30 seconds; the button may be pressed at once.
        PaceCase{"Flowers", Budget::Flowers, 2, 30s, 100},
        // Taking and leaving the queue, or a manager moving rows, once a second.
        PaceCase{"Microphone", Budget::Microphone, 8, 1s, 600},
        // A trumpet every two seconds, longer than typing one takes.
        PaceCase{"Trumpets", Budget::Trumpets, 3, 2s, 300}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

TEST(UserBudgetsTest, AFloodIsRefusedAfterTheBurstAndTouchesNoOtherBudget)
{
    for (const Budget budget : kAllBudgets) {
        UserBudgets budgets;
        const Clock::time_point now = Clock::now();
        const BudgetRate rate = UserBudgets::rateOf(budget);
        int allowed = 0;
        for (int i = 0; i < 1000; ++i) {
            allowed += budgets.allow(kAlice, budget, now) ? 1 : 0;
        }
        EXPECT_EQ(allowed, static_cast<int>(rate.burst));
        // Another user, and another kind of the same user, are not affected.
        EXPECT_TRUE(budgets.allow(kBob, budget, now));
        const Budget other = budget == Budget::Lines ? Budget::Gifts : Budget::Lines;
        EXPECT_TRUE(budgets.allow(kAlice, other, now));
        // The rate refills it.
        EXPECT_FALSE(budgets.allow(kAlice, budget, now + 1ms));
        EXPECT_TRUE(budgets.allow(kAlice, budget,
                                  now + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(1.0 / rate.perSecond))));
    }
}

TEST(UserBudgetsTest, TheBudgetsOfIdleUsersAreForgottenButNotThoseOfFloodingOnes)
{
    UserBudgets budgets;
    const Clock::time_point start = Clock::now();
    // One user floods; many others write a line each.
    while (budgets.allow(kAlice, Budget::Lines, start)) {
    }
    constexpr std::uint64_t kUsers = 20000;
    for (std::uint64_t user = 1; user <= kUsers; ++user) {
        budgets.allow(100000 + user, Budget::Lines, start);
    }
    EXPECT_EQ(budgets.kept(), kUsers + 1);
    // Many more come a moment later: the looks for full buckets find none,
    // and the flooding user's budget is not forgotten, so not refilled.
    for (std::uint64_t user = 1; user <= kUsers; ++user) {
        budgets.allow(200000 + user, Budget::Lines, start + 10ms);
    }
    EXPECT_FALSE(budgets.allow(kAlice, Budget::Lines, start + 20ms));
    // Once they are idle long enough to be full again, they are forgotten.
    EXPECT_TRUE(budgets.allow(kBob, Budget::Lines, start + UserBudgets::kSweepEvery + 1s));
    EXPECT_EQ(budgets.kept(), 1u);
}

// ---- hostile peers against the service -----------------------------------------

// A request of a hostile peer; `i` counts its requests.
using Request = std::function<std::string(const TestUser& peer, int i)>;

struct FloodCase
{
    const char* name;
    std::uint16_t command;
    bool onMts;                   // sent on the message-transfer connection
    std::optional<Budget> budget; // none: the daily allowance of hearts
    Request request;
};

void PrintTo(const FloodCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr std::uint32_t kHeartsPerDay = 10;
constexpr int kLogins = 3;

std::string floodRoomLine(const TestUser& peer, int i)
{
    lumo_mts::UplinkGroupMessageRequest request;
    request.set_from_user_id(peer.id);
    request.mutable_group_id()->set_number(kRoom);
    request.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    request.set_message("line " + std::to_string(i));
    request.set_message_type(1);
    request.set_message_priority(0);
    return request.SerializeAsString();
}

std::string floodGift(const TestUser& peer, int)
{
    roomserver::gift_expand_req request;
    request.set__uid(peer.id);
    request.set__channel_id(kRoom);
    request.set__ancher_uid(kCarol);
    request.set__gift_id(1);
    request.set__count(1);
    request.set__currency(1);
    return request.SerializeAsString();
}

std::string floodFlowers(const TestUser& peer, int)
{
    roomserver::amusement_task_flower request;
    request.set__uid(peer.id);
    request.set__channel_id(kRoom);
    request.set__operator_uid(kCarol);
    request.set__flower_count(1);
    return request.SerializeAsString();
}

std::string floodHeart(const TestUser& peer, int)
{
    roomserver::amusement_task_heart request;
    request.set__uid(peer.id);
    request.set__channel_id(kRoom);
    request.set__operator_uid(kCarol);
    return request.SerializeAsString();
}

// Takes a place in the queue and leaves it again, by turns.
std::string floodQueueStep(const TestUser& peer, int i)
{
    roomserver::control_mic request;
    request.set__uid(peer.id);
    request.set__channel_id(kRoom);
    request.set__type(roomserver::queue_mic_mode);
    request.set__action(i % 2);
    return request.SerializeAsString();
}

std::string floodTrumpet(const TestUser& peer, int)
{
    roomserver::shout_trumpet request;
    request.set__uid(peer.id);
    request.set__channel_id(kRoom);
    request.set__msg(toWireGbk("大家好"));
    return request.SerializeAsString();
}

class FloodTest : public ::testing::TestWithParam<FloodCase>
{
};

// The peer logs in again and again, each time entering the room and
// sending its requests all at once; a budget per login would let each
// login through with a fresh burst.
TEST_P(FloodTest, IsRefusedAfterABurstThatANewLoginDoesNotRefill)
{
    const FloodCase& c = GetParam();
    auto service = startService();
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);

    const double burst = c.budget ? UserBudgets::rateOf(*c.budget).burst : kHeartsPerDay;
    const int perLogin = 2 * static_cast<int>(burst);
    std::vector<std::uint16_t> statuses;
    const auto began = Clock::now();
    for (int login = 0; login < kLogins; ++login) {
        TestUser peer = loginUser(*service, "alice", "alice-pw");
        ASSERT_EQ(enterRoom(peer, kRoom).header.status, kStatusOk);
        FrameClient& client = c.onMts ? *peer.mts : *peer.access;
        std::vector<std::uint32_t> sequences;
        for (int i = 0; i < perLogin; ++i) {
            sequences.push_back(client.request(c.command, c.request(peer, i)));
        }
        for (const std::uint32_t sequence : sequences) {
            const std::optional<Frame> answer = client.waitForAnswer(sequence);
            ASSERT_TRUE(answer.has_value()) << "login " << login;
            statuses.push_back(answer->header.status);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();

    int accepted = 0;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        if (statuses[i] == 429) {
            continue;
        }
        ++accepted;
        // A burst at once is what a person may do: none of it is refused.
        EXPECT_TRUE(i >= burst || statuses[i] == kStatusOk) << "request " << i << ": " << statuses[i];
    }
    EXPECT_GE(accepted, static_cast<int>(burst));
    // The burst and what the rate refilled while the peer went on: never a
    // burst per login.
    const double allowed =
        c.budget ? burst + seconds * UserBudgets::rateOf(*c.budget).perSecond + 1 : burst;
    EXPECT_LE(accepted, allowed) << "in " << seconds << " s";
    EXPECT_LT(accepted, kLogins * burst);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FloodTest,
    ::testing::Values(FloodCase{"RoomLines", Cmd::UplinkGroupMessage, true, Budget::Lines, floodRoomLine},
                      FloodCase{"Gifts", Cmd::SendGift, false, Budget::Gifts, floodGift},
                      FloodCase{"Flowers", 0x3007, false, Budget::Flowers, floodFlowers},
                      FloodCase{"Hearts", 0x3016, false, std::nullopt, floodHeart},
                      FloodCase{"QueueSteps", 0x3503, false, Budget::Microphone, floodQueueStep},
                      FloodCase{"Trumpets", 0x3051, false, Budget::Trumpets, floodTrumpet}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kora::localservice::test
