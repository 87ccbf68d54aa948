// The channel-management page opened in the system's browser: it knows its
// user by a single-use ticket the client asked for with its token, refuses
// a used or stale ticket, and lets the owner take a user off a black list.
// Its ticket and key last no longer than the login they were given for.

#include "ServiceHarness.h"
#include "WebClient.h"
#include "http/PageTickets.h"

#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>

namespace kora::localservice::test {
namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(PageTickets, ATicketIsGoodOnceAndOnlyForAWhile)
{
    PageTickets tickets;
    const auto start = PageTickets::Clock::now();
    const PageTickets::Holder carol{kCarol, "carol's login"};
    const std::string first = tickets.issue(carol, start);
    const std::string second = tickets.issue({kErin, "erin's login"}, start);
    const std::string stale = tickets.issue(carol, start);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);
    const PageTickets::Holder redeemed = tickets.redeem(first, start + std::chrono::seconds(1));
    EXPECT_EQ(redeemed.userId, kCarol);
    EXPECT_EQ(redeemed.token, carol.token) << "the login it was given for";
    EXPECT_EQ(tickets.redeem(first, start + std::chrono::seconds(2)).userId, 0u) << "used";
    EXPECT_EQ(
        tickets.redeem(second, start + PageTickets::kTicketLife - std::chrono::seconds(1)).userId,
        kErin);
    EXPECT_EQ(tickets.redeem(stale, start + PageTickets::kTicketLife).userId, 0u) << "stale";
    EXPECT_EQ(tickets.redeem(stale, start).userId, 0u) << "a stale ticket is spent too";
    EXPECT_EQ(tickets.redeem(std::string(), start).userId, 0u);
    EXPECT_LE(PageTickets::kTicketLife, std::chrono::seconds(60));

    const std::string key = tickets.pageKey(carol, start);
    EXPECT_EQ(tickets.keyHolder(key, start + std::chrono::minutes(1)).userId, kCarol);
    EXPECT_EQ(tickets.keyHolder(key, start + std::chrono::minutes(2)).token, carol.token)
        << "not spent";
    EXPECT_EQ(tickets.keyHolder(key, start + PageTickets::kPageKeyLife).userId, 0u);
}

class PageTicketTest : public ::testing::Test
{
protected:
    std::string ticketFor(const TestUser& user)
    {
        const Json::Value reply = webCall(*service, user, "/Channelpc/pageticket", "");
        EXPECT_EQ(reply["resultcode"].asInt(), 200) << reply.toStyledString();
        return reply["ticket"].asString();
    }
    HttpReply page(std::uint64_t userId, const std::string& ticket)
    {
        return httpRequest(service->webPort(), "GET",
                           "/live/Channel/channelinfo?UserId=" + std::to_string(userId)
                               + "&ticket=" + ticket + "&token_userid="
                               + std::to_string(userId) + "&device=6&version=1");
    }
    static std::string keyOf(const std::string& html)
    {
        std::smatch match;
        return std::regex_search(html, match, std::regex("name=\"key\" value=\"([0-9a-f]+)\""))
                   ? match[1].str()
                   : std::string();
    }
    HttpReply remove(const std::string& key, std::uint64_t room, std::uint64_t user)
    {
        return httpRequest(service->webPort(), "POST", "/live/Channel/blacklist",
                           "key=" + key + "&room=" + std::to_string(room)
                               + "&user=" + std::to_string(user));
    }

    std::unique_ptr<LocalService> service = startService();
};

TEST_F(PageTicketTest, ThePageKnowsItsUserByTheTicketOnce)
{
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    const std::string ticket = ticketFor(carol);
    ASSERT_FALSE(ticket.empty());
    EXPECT_FALSE(contains(ticket, carol.token));

    const HttpReply first = page(kCarol, ticket);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_TRUE(contains(first.body, "data-room=\"1001\"")) << first.body;
    EXPECT_TRUE(contains(first.body, "data-user=\"10004\"")) << "Dave on the black list";

    const HttpReply again = page(kCarol, ticket);
    EXPECT_EQ(again.status, 403) << "a used ticket";
    EXPECT_FALSE(contains(again.body, "data-room=")) << again.body;

    struct Refused
    {
        const char* name;
        std::uint64_t userId;
        std::string ticket;
    };
    const Refused refusals[] = {
        {"no ticket", kCarol, ""},
        {"a made-up ticket", kCarol, std::string(32, 'a')},
        {"another user's page", kErin, ticketFor(carol)},
    };
    for (const Refused& r : refusals) {
        const HttpReply refused = page(r.userId, r.ticket);
        EXPECT_EQ(refused.status, 403) << r.name;
        EXPECT_FALSE(contains(refused.body, "data-room=")) << r.name;
    }
}

TEST_F(PageTicketTest, TheOwnerTakesAUserOffTheBlackListFromThePage)
{
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    const HttpReply shown = page(kCarol, ticketFor(carol));
    ASSERT_EQ(shown.status, 200);
    const std::string key = keyOf(shown.body);
    ASSERT_FALSE(key.empty()) << shown.body;
    EXPECT_FALSE(contains(shown.body, "ticket=")) << "nothing in the page hands the ticket on";

    TestUser dave = loginUser(*service, "dave", "dave-pw");
    ASSERT_NE(enterRoom(dave, kRoom).header.status, kStatusOk) << "black-listed";
    TestUser erin = loginUser(*service, "erin", "erin-pw"); // in the room; carol is not
    ASSERT_EQ(enterRoom(erin, kRoom).header.status, kStatusOk);

    EXPECT_EQ(remove(std::string(32, 'b'), kRoom, kDave).status, 403) << "a made-up key";
    const HttpReply removed = remove(key, kRoom, kDave);
    ASSERT_EQ(removed.status, 200) << removed.body;
    EXPECT_TRUE(contains(removed.body, "已将Dave移出黑名单")) << removed.body;
    EXPECT_FALSE(contains(removed.body, "data-user=\"10004\"")) << removed.body;
    EXPECT_EQ(enterRoom(dave, kRoom).header.status, kStatusOk) << "Dave may come in again";
    // The room hears it as it hears a removal made inside it.
    const auto notices = waitForGroupMessages(*erin.mts, 2014);
    ASSERT_EQ(notices.size(), 1u);
    roomserver::hacker_user notice;
    ASSERT_TRUE(notice.ParseFromString(notices[0].message()));
    EXPECT_EQ(notice._hacker_u(), kDave);
    EXPECT_EQ(notice._uid(), kCarol);
    EXPECT_EQ(notice._set_opt(), 0u) << "a removal";

    const HttpReply twice = remove(key, kRoom, kDave); // the key serves the page a while
    EXPECT_TRUE(contains(twice.body, "这个用户不在黑名单中")) << twice.body;
}

// A page in the system's browser outlives the client that opened it: once
// its user's login has ended (logged out, logged in elsewhere or put off-line
// when her connection went), neither a ticket nor a key from that login acts
// for her any more.
TEST_F(PageTicketTest, ALoginsEndEndsItsTicketsAndPageKeys)
{
    struct Ending
    {
        const char* name;
        std::function<void(TestUser&)> end;
    };
    std::optional<TestUser> elsewhere; // the new login stays while the old key is tried
    const Ending endings[] = {
        {"logged out",
         [](TestUser& carol) {
             TerminalProtocol::LogoutRequest logout;
             logout.set_user_id(carol.id);
             logout.set_terminal_type(6);
             ASSERT_EQ(call(*carol.access, Cmd::Logout, logout).header.status, kStatusOk);
         }},
        {"logged in elsewhere",
         [this, &elsewhere](TestUser&) { elsewhere = loginUser(*service, "carol", "carol-pw"); }},
        {"put off-line",
         [this](TestUser& carol) {
             carol.access->close();
             ASSERT_TRUE(testsupport::waitUntil([&] {
                 auto guard = service->state().lock();
                 return !service->state().tokenValid(carol.id, carol.token);
             }));
         }},
    };
    for (const Ending& ending : endings) {
        TestUser carol = loginUser(*service, "carol", "carol-pw");
        const std::string unused = ticketFor(carol);
        const std::string key = keyOf(page(kCarol, ticketFor(carol)).body);
        ASSERT_FALSE(key.empty()) << ending.name;
        const HttpReply before = remove(key, kRoom, kErin);
        EXPECT_EQ(before.status, 200) << ending.name;
        EXPECT_TRUE(contains(before.body, "这个用户不在黑名单中")) << ending.name;

        ending.end(carol);
        const HttpReply after = remove(key, kRoom, kDave);
        EXPECT_EQ(after.status, 403) << ending.name;
        EXPECT_FALSE(contains(after.body, "移出黑名单")) << ending.name << ": " << after.body;
        EXPECT_EQ(page(kCarol, unused).status, 403) << ending.name;
    }
    // Dave is still on the black list, and a new login's page works.
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    const HttpReply fresh = page(kCarol, ticketFor(carol));
    ASSERT_EQ(fresh.status, 200);
    EXPECT_TRUE(contains(fresh.body, "data-user=\"10004\"")) << fresh.body;
    EXPECT_EQ(remove(keyOf(fresh.body), kRoom, kErin).status, 200);
}

} // namespace
} // namespace kora::localservice::test
