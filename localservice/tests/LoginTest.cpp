// Login, keep-alive, logout and the message-transfer login, seen from raw
// frames on the two connections.

#include "ServiceHarness.h"

#include <gtest/gtest.h>

#include <regex>

namespace kora::localservice::test {
namespace {

// Each test gets a service of its own, so sessions and tokens of one test cannot be met in
// another. The parameterised fixtures below inherit it.
class LoginTest : public ::testing::Test
{
protected:
    std::unique_ptr<LocalService> service = startService();
};

TEST_F(LoginTest, AnswerCarriesTheUserTheTokenAndThisServicesMtsAddress)
{
    // accessLogin fills this object from the answer, both the parsed login and the token, and
    // hands back the raw frame so that its header can be checked too.
    TestUser user;
    const Frame answer = accessLogin(*service, user, "alice", "alice-pw");
    EXPECT_EQ(answer.header.commandId, Cmd::Login);
    EXPECT_EQ(answer.header.kind, FrameKind::Answer);
    EXPECT_EQ(answer.header.status, kStatusOk);
    const TerminalProtocol::LoginResponse& login = user.login;
    EXPECT_EQ(login.result().code(), 0u);
    EXPECT_EQ(login.user_id(), 10001u);
    EXPECT_EQ(login.lumo_number(), 880001u);
    EXPECT_EQ(login.nick_name(), "Alice");
    EXPECT_EQ(login.avatar_id(), "1");
    EXPECT_EQ(login.avatar(), "head/10001-alice.png");
    // regex_match has to cover the whole token, so a longer one or one with capital letters fails,
    // not just one without 32 hex digits in it.
    EXPECT_TRUE(std::regex_match(login.token(), std::regex("[0-9a-f]{32}"))) << login.token();
    EXPECT_EQ(login.mts_ip(), "127.0.0.1");
    // Compared with the port of the running service, not a constant, because this is where a
    // client goes for its second login.
    EXPECT_EQ(login.mts_port(), service->mtsPort());
}

// The second login ends the first session, but the first token was copied into its TestUser, so
// the two can still be compared.
TEST_F(LoginTest, EachLoginGetsItsOwnToken)
{
    TestUser first;
    accessLogin(*service, first, "alice", "alice-pw");
    TestUser second;
    accessLogin(*service, second, "alice", "alice-pw");
    EXPECT_NE(first.token, second.token);
}

// A code of 0 stands for an accepted login; a refused one carries its error code and the user id
// 0.
struct NameCase
{
    const char* name;
    const char* loginName;
    const char* password;
    std::uint32_t code;
    std::uint64_t userId;
};

// GoogleTest finds this by the type's namespace and prints the case's name in failures, where it
// would otherwise print the struct's bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds GetParam to a fixture that is already a Test; TestWithParam would bring
// in Test a second time.
class LoginNames : public LoginTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(LoginNames, AcceptsTheRightNameAndPasswordOnly)
{
    TestUser user;
    const Frame answer = accessLogin(*service, user, GetParam().loginName, GetParam().password);
    EXPECT_EQ(user.login.result().code(), GetParam().code);
    // The body's code and the header's status agree except on success, where 0 pairs with
    // kStatusOk: WrongPassword expects 401 in both places. In the same way, the token is empty
    // exactly when the code is not 0.
    EXPECT_EQ(answer.header.status, GetParam().code == 0 ? kStatusOk : GetParam().code);
    EXPECT_EQ(user.login.user_id(), GetParam().userId);
    EXPECT_EQ(user.login.token().empty(), GetParam().code != 0);
}

// The first three cases name the same user by login name, id and public number, and all must yield
// 10002. An unknown user gets the same 401 as a wrong password.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginNames,
    ::testing::Values(NameCase{"LoginName", "bob", "bob-pw", 0, 10002},
                      NameCase{"UserId", "10002", "bob-pw", 0, 10002},
                      NameCase{"PublicNumber", "880002", "bob-pw", 0, 10002},
                      NameCase{"WrongPassword", "bob", "alice-pw", 401, 0},
                      NameCase{"EmptyPassword", "bob", "", 401, 0},
                      NameCase{"UnknownUser", "mallory", "x", 401, 0},
                      NameCase{"NumberOfNobody", "123", "x", 401, 0}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// Both requests go out before either answer is awaited, and each answer is then picked by the
// sequence its request returned.
TEST_F(LoginTest, KeepAlivesOfBothConnectionsAreAnsweredWithTheirSequence)
{
    TestUser user = loginUser(*service, "alice", "alice-pw");
    const std::uint32_t accessSequence = user.access->request(Cmd::KeepAlive);
    const std::uint32_t mtsSequence = user.mts->request(Cmd::MtsKeepAlive);
    const auto accessAnswer = user.access->waitForAnswer(accessSequence);
    const auto mtsAnswer = user.mts->waitForAnswer(mtsSequence);
    ASSERT_TRUE(accessAnswer && mtsAnswer);
    EXPECT_EQ(accessAnswer->header.commandId, Cmd::KeepAlive);
    EXPECT_EQ(accessAnswer->header.bodyLength, 0u);
    EXPECT_EQ(mtsAnswer->header.commandId, Cmd::MtsKeepAlive);
    EXPECT_EQ(mtsAnswer->header.status, kStatusOk);
}

// Each case spoils at most one of the two parts, so a refusal can be put down to that part.
struct MtsLoginCase
{
    const char* name;
    bool ownToken;      // the token of the access answer
    bool rightUser;     // the user id of the access answer
    std::uint16_t status;
};

void PrintTo(const MtsLoginCase& c, std::ostream* os)
{
    *os << c.name;
}

class MtsLogin : public LoginTest, public ::testing::WithParamInterface<MtsLoginCase>
{
};

TEST_P(MtsLogin, NeedsTheUserAndTokenOfALiveAccessLogin)
{
    // Only the access login is made here, and user stays in scope to the end so that its session
    // is alive while the second connection logs in.
    TestUser user;
    accessLogin(*service, user, "alice", "alice-pw");
    FrameClient mts(service->mtsPort());
    lumo_mts::LoginRequest request;
    // In OtherUser, Alice's valid token comes with Bob's id and is refused: a token counts only
    // for its own user. The wrong token has the usual 32 characters, so its length does not give
    // it away.
    request.set_user_id(GetParam().rightUser ? user.id : 10002);
    request.set_token(GetParam().ownToken ? user.token : std::string(32, '0'));
    EXPECT_EQ(call(mts, Cmd::MtsLogin, request).header.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Cases, MtsLogin,
                         ::testing::Values(MtsLoginCase{"Accepted", true, true, 200},
                                           MtsLoginCase{"WrongToken", false, true, 401},
                                           MtsLoginCase{"OtherUser", true, false, 401}),
                         [](const ::testing::TestParamInfo<MtsLoginCase>& info) {
                             return info.param.name;
                         });

TEST_F(LoginTest, LogoutEndsTheSessionAndItsToken)
{
    TestUser user = loginUser(*service, "alice", "alice-pw");
    TerminalProtocol::LogoutRequest logout;
    logout.set_user_id(user.id);
    logout.set_terminal_type(6);
    // Logout leaves the access connection open, which the second logout at the end relies on to
    // get its 401.
    const Frame answer = call(*user.access, Cmd::Logout, logout);
    const auto reply = parse<TerminalProtocol::LogoutResponse>(answer);
    EXPECT_EQ(reply.result().code(), 0u);
    EXPECT_EQ(reply.user_id(), user.id);

    // The old token no longer opens a message-transfer login.
    FrameClient mts(service->mtsPort());
    lumo_mts::LoginRequest request;
    request.set_user_id(user.id);
    request.set_token(user.token);
    EXPECT_EQ(call(mts, Cmd::MtsLogin, request).header.status, 401);
    // A second logout finds no session.
    EXPECT_EQ(call(*user.access, Cmd::Logout, logout).header.status, 401);
}

TEST_F(LoginTest, RequestsBeforeLoginAreRefused)
{
    // A bare connection without a login. Both requests use it, so the first refusal must be an
    // answer and not a close.
    FrameClient access(service->accessPort());
    TerminalProtocol::GetFriendListRequest friends;
    friends.set_user_id(10001);
    EXPECT_EQ(call(access, Cmd::FriendIds, friends).header.status, 401);
    roomserver::enter_info enter;
    enter.set__uid(10001);
    enter.set__channel_id(1001);
    EXPECT_EQ(call(access, Cmd::EnterChannel, enter).header.status, 401);
}

TEST_F(LoginTest, ALoginElsewherePushesTheFirstOneOut)
{
    TestUser first = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(first, 1001).header.status, kStatusOk);
    TestUser second = loginUser(*service, "alice", "alice-pw");

    // The predicate passes over other frames, so the kick need not be the next one to arrive.
    const auto kick = first.access->waitFor(
        [](const Frame& frame) { return frame.header.commandId == Cmd::Kick; });
    ASSERT_TRUE(kick);
    EXPECT_EQ(kick->header.kind, FrameKind::Push);
    EXPECT_EQ(parse<TerminalProtocol::KickUserOffline>(*kick).ip(), "127.0.0.1");
    // The kick is looked for on the access connection alone, but both connections of the first
    // login must end.
    EXPECT_TRUE(first.access->waitClosed());
    EXPECT_TRUE(first.mts->waitClosed());
    // The second login works on; the first one's token is gone.
    TerminalProtocol::GetFriendListRequest friends;
    friends.set_user_id(second.id);
    EXPECT_EQ(call(*second.access, Cmd::FriendIds, friends).header.status, kStatusOk);
}

TEST_F(LoginTest, FriendsListAndProfilesComeFromTheSeed)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TerminalProtocol::GetFriendListRequest list;
    list.set_user_id(alice.id);
    const auto friends =
        parse<TerminalProtocol::GetFriendListResponse>(call(*alice.access, Cmd::FriendIds, list));
    // The size is asserted first because the indexed reads below need both entries. Their order is
    // checked too.
    ASSERT_EQ(friends.friend_id_size(), 2);
    EXPECT_EQ(friends.friend_id(0), 10002u);
    EXPECT_EQ(friends.friend_id(1), 10003u);

    TerminalProtocol::GetUserInfoRequest info;
    info.set_user_id(alice.id);
    info.set_friend_id(10003);
    const auto carol =
        parse<TerminalProtocol::GetUserInfoResponse>(call(*alice.access, Cmd::UserInfo, info));
    EXPECT_EQ(carol.friend_id(), 10003u);
    EXPECT_EQ(carol.nick_name(), "主播Carol");
    EXPECT_EQ(carol.lumo_number(), 880003u);

    // Asking in another user's name is refused.
    list.set_user_id(10002);
    // The answer is 403, not the 401 of a connection without a login: Alice is known, but the id
    // in the request is not hers.
    EXPECT_EQ(call(*alice.access, Cmd::FriendIds, list).header.status, 403);
}

TEST_F(LoginTest, AFriendsLoginAndLogoutArePushedToTheOnlineFriend)
{
    // Alice must be logged in before Bob, or there would be no one online to hear of his login.
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    // The command is tested before the body is parsed, so frames of other kinds are never read as
    // this message.
    const auto online = alice.access->waitFor([](const Frame& frame) {
        return frame.header.commandId == Cmd::FriendState
               && parse<TerminalProtocol::FriendOnlineStateNotify>(frame).online_state() != 0;
    });
    ASSERT_TRUE(online);
    const auto state = parse<TerminalProtocol::FriendOnlineStateNotify>(*online);
    EXPECT_EQ(state.user_id(), bob.id);
    EXPECT_EQ(state.mts_port(), service->mtsPort());

    // Bob just drops the connection without a logout request, and his friend must still be told.
    bob.access->close();
    const auto offline = alice.access->waitFor([&](const Frame& frame) {
        return frame.header.commandId == Cmd::FriendState
               && parse<TerminalProtocol::FriendOnlineStateNotify>(frame).online_state() == 0;
    });
    ASSERT_TRUE(offline);
    EXPECT_EQ(parse<TerminalProtocol::FriendOnlineStateNotify>(*offline).user_id(), bob.id);
}

TEST_F(LoginTest, AnOversizedFrameClosesTheConnection)
{
    FrameClient access(service->accessPort());
    // The frame is encoded without a body, then bytes 4 to 7, the body length, are overwritten
    // with one more than the limit. No body follows, so the service has to close on the header
    // alone instead of waiting for the bytes it announces.
    std::string header = encodeFrame(Cmd::Login, FrameKind::Request, 1, kStatusOk);
    const std::uint32_t tooBig = kMaxBodyLength + 1;
    header.replace(4, 4, reinterpret_cast<const char*>(&tooBig), 4);
    access.sendRaw(header);
    EXPECT_TRUE(access.waitClosed());
}

} // namespace
} // namespace kora::localservice::test
