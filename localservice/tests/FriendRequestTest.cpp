// The add-friend exchange between two online users, as their clients see it:
// the asker learns from 0x4107 how the other user takes requests (the seed
// sets that per user), a verification request 0x410f reaches the other user
// as a push, and the answer 0x4143 ends in the notice 0x4142: to both users
// when it makes them friends (each client adds the other to its list), to the
// asker alone when it is a refusal.

#include "ServiceHarness.h"
#include "store/ServiceStore.h"

#include <gtest/gtest.h>

namespace kora::localservice::test {
namespace {

constexpr std::uint64_t kAskedFrank = 10006; // asked about every request (seed)
constexpr std::uint16_t kAddFriendCommand = 0x4107;
constexpr std::uint16_t kVerifyCommand = 0x410f;
constexpr std::uint16_t kConfirmCommand = 0x4143;
constexpr std::uint16_t kFriendNoticeCommand = 0x4142;

bool isPushOf(const Frame& frame, std::uint16_t command)
{
    return frame.header.commandId == command && frame.header.kind != 2;
}

TerminalProtocol::AddFriendResponse askToAddFriend(TestUser& asker, std::uint64_t other)
{
    TerminalProtocol::AddFriendRequest request;
    request.set_user_id(asker.id);
    request.set_friend_id(other);
    return parse<TerminalProtocol::AddFriendResponse>(call(*asker.access, kAddFriendCommand, request));
}

class FriendRequestTest : public ::testing::Test
{
protected:
    // Dave asks frank, who is asked about every request; frank's client
    // receives the request.
    void daveAsksFrank()
    {
        const TerminalProtocol::AddFriendResponse answer = askToAddFriend(dave, kAskedFrank);
        ASSERT_EQ(answer.verify_type(), 1u) << "frank wants to be asked";
        EXPECT_FALSE(service->state().store().isFriend(kDave, kAskedFrank));
        TerminalProtocol::AddFriendVerifyRequest request;
        request.set_user_id(kDave);
        request.set_friend_id(kAskedFrank);
        request.set_type(answer.verify_type());
        request.set_verify_msg("你好，我是Dave");
        const auto allowed =
            parse<TerminalProtocol::AddFriendVerifyResponse>(call(*dave.access, kVerifyCommand, request));
        ASSERT_EQ(allowed.is_allow(), 1u);
        const auto pushed =
            frank.access->waitFor([](const Frame& f) { return isPushOf(f, kVerifyCommand); });
        ASSERT_TRUE(pushed) << "frank's client hears nothing of the request";
        const auto heard = parse<TerminalProtocol::AddFriendVerifyRequest>(*pushed);
        EXPECT_EQ(heard.user_id(), kDave);
        EXPECT_EQ(heard.verify_msg(), "你好，我是Dave");
    }

    void frankAnswers(std::uint32_t code, const std::string& text)
    {
        TerminalProtocol::AddFriendConfirmRequest confirm;
        confirm.mutable_result()->set_code(code);
        confirm.mutable_result()->set_msg(text);
        confirm.set_user_id(kAskedFrank);
        confirm.set_friend_id(kDave);
        ASSERT_EQ(call(*frank.access, kConfirmCommand, confirm).header.status, kStatusOk);
    }

    std::unique_ptr<LocalService> service = startService();
    TestUser dave = loginUser(*service, "dave", "dave-pw");
    TestUser frank = loginUser(*service, "frank", "frank-pw");
};

TEST_F(FriendRequestTest, AnAcceptedRequestMakesBothFriendsAndBothHearIt)
{
    daveAsksFrank();
    frankAnswers(0, "ok");
    for (TestUser* user : {&dave, &frank}) {
        const auto notice =
            user->access->waitFor([](const Frame& f) { return isPushOf(f, kFriendNoticeCommand); });
        ASSERT_TRUE(notice) << user->id << " hears nothing of the friendship";
        const auto body = parse<TerminalProtocol::AddFriendNotify>(*notice);
        EXPECT_EQ(body.result().code(), 0u);
        EXPECT_EQ(body.user_id(), kDave) << "the asker";
        EXPECT_EQ(body.friend_id(), kAskedFrank) << "the one asked";
    }
    EXPECT_TRUE(service->state().store().isFriend(kDave, kAskedFrank));
    EXPECT_TRUE(service->state().store().isFriend(kAskedFrank, kDave));
    // Friends already: a second request is refused before it asks anyone.
    EXPECT_EQ(askToAddFriend(dave, kAskedFrank).verify_type(), 2u);
}

TEST_F(FriendRequestTest, ARefusalIsHeardByTheAskerAlone)
{
    daveAsksFrank();
    frankAnswers(1, "不认识");
    const auto notice = dave.access->waitFor([](const Frame& f) { return isPushOf(f, kFriendNoticeCommand); });
    ASSERT_TRUE(notice);
    const auto body = parse<TerminalProtocol::AddFriendNotify>(*notice);
    EXPECT_EQ(body.result().code(), 1u);
    EXPECT_EQ(body.result().msg(), "不认识");
    EXPECT_FALSE(service->state().store().isFriend(kDave, kAskedFrank));
    // A notice to frank would go out with his answer, before anything he
    // asks next is answered: a round trip of his own sees it arrive.
    const std::uint32_t sequence = frank.access->request(Cmd::KeepAlive);
    ASSERT_TRUE(frank.access->waitForAnswer(sequence));
    for (const Frame& frame : frank.access->frames()) {
        EXPECT_FALSE(isPushOf(frame, kFriendNoticeCommand)) << "the refusing user is told of his own refusal";
    }
}

TEST(FriendRequestSeedTest, AUserWhoIsAskedIsNotAddedAtOnce)
{
    auto service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    // dave takes requests at once (no setting), frank wants to be asked.
    EXPECT_EQ(askToAddFriend(alice, kAskedFrank).verify_type(), 1u);
    EXPECT_FALSE(service->state().store().isFriend(kAlice, kAskedFrank));
    EXPECT_EQ(askToAddFriend(alice, kDave).verify_type(), 0u);
    EXPECT_TRUE(service->state().store().isFriend(kAlice, kDave));
}

} // namespace
} // namespace kora::localservice::test
