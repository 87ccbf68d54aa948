// A channel broadcast reaches the room's users of the levels it names; its
// sender is shown his own broadcast from the answer, and the service does
// not push it to him as well (he would read it twice).

#include "ServiceHarness.h"

#include <gtest/gtest.h>

namespace kora::localservice::test {
namespace {

constexpr std::uint64_t kRoom = 1001;
constexpr std::uint16_t kSetBroadcast = 0x3020;
constexpr std::uint32_t kBroadcastNotice = 2022;
constexpr std::uint16_t kStatusOk = 200;

TEST(BroadcastAudienceTest, TheNamedLevelsHearItAndTheSenderIsNotPushedHisOwn)
{
    std::unique_ptr<LocalService> service = startService();
    TestUser erin = loginUser(*service, "erin", "erin-pw"); // a manager, level 4
    TestUser bob = loginUser(*service, "bob", "bob-pw");     // a visitor, level 0
    ASSERT_EQ(enterRoom(erin, kRoom).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);

    roomserver::channel_broadcast request;
    request.set__uid(erin.id);
    request.set__channel_id(kRoom);
    request.add__channel_manage_level(roomserver::manage_level_null);
    request.add__channel_manage_level(roomserver::manage_level_ma); // erin's own level
    request.set__broadcast_msg(R"({"f":"SimSun"}今晚八点开播)");
    ASSERT_EQ(call(*erin.access, kSetBroadcast, request).header.status, kStatusOk);

    const auto heard = waitForGroupMessages(*bob.mts, kBroadcastNotice);
    ASSERT_EQ(heard.size(), 1u);
    // Anything for erin would have come before the answer to a keep-alive
    // sent after bob heard it.
    ASSERT_TRUE(erin.mts->waitForAnswer(erin.mts->request(Cmd::MtsKeepAlive)));
    for (const auto& message : groupMessages(*erin.mts)) {
        EXPECT_NE(message.message_type(), kBroadcastNotice) << "the sender was pushed his own";
    }
}

} // namespace
} // namespace kora::localservice::test
