// The message transfer server's history: private messages kept for their
// receiver (online or not) and a room's chat lines.

#include "ServiceHarness.h"
#include "state/UserBudgets.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kora::localservice::test {
namespace {

constexpr std::uint16_t kHistoryCount = 0x4231;
constexpr std::uint16_t kHistoryFromUser = 0x4232;
constexpr std::uint16_t kGroupHistory = 0x4227;

class HistoryTest : public ::testing::Test
{
protected:
    void sendPrivate(TestUser& from, std::uint64_t to, const std::string& text,
                     std::uint32_t type = 0)
    {
        lumo_mts::UplinkMessageRequest request;
        request.set_from_user_id(from.id);
        request.set_to_user_id(to);
        request.set_is_online(0);
        request.set_message(text);
        request.set_message_type(type);
        ASSERT_EQ(call(*from.mts, Cmd::UplinkMessage, request).header.status, kStatusOk);
    }

    lumo_mts::HistoryMessageFromUserRequest privateQuery(const TestUser& user)
    {
        lumo_mts::HistoryMessageFromUserRequest request;
        request.set_to_user_id(user.id);
        request.set_begin_time(0);
        request.set_time_length(0);
        request.set_message_count(0);
        request.set_is_equeal_message_types(true);
        for (std::uint32_t type = 0; type <= 6; ++type) {
            request.add_message_types(type);
        }
        return request;
    }

    lumo_mts::HistoryMessageCountInfoResponse unreadCounts(const TestUser& user,
                                                          std::vector<std::uint64_t> senders)
    {
        lumo_mts::HistoryMessageCountInfoRequest request;
        request.set_to_user_id(user.id);
        for (std::uint64_t sender : senders) {
            request.add_from_user_ids(sender);
        }
        return parse<lumo_mts::HistoryMessageCountInfoResponse>(
            call(*user.mts, kHistoryCount, request));
    }

    // The sum over the types of the one sender asked for.
    std::uint32_t unreadFrom(const TestUser& user, std::uint64_t sender)
    {
        const auto reply = unreadCounts(user, {sender});
        std::uint32_t total = 0;
        for (const auto& typeCount : reply.message_count_infos(0).countinfos()) {
            total += typeCount.count();
        }
        return total;
    }

    void logout(TestUser& user)
    {
        TerminalProtocol::LogoutRequest request;
        request.set_user_id(user.id);
        request.set_terminal_type(6);
        ASSERT_EQ(call(*user.access, Cmd::Logout, request).header.status, kStatusOk);
    }

    std::unique_ptr<LocalService> service = startService();
};

TEST_F(HistoryTest, AMessageToAnOfflineUserWaitsInTheHistory)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    sendPrivate(alice, 10002, "first");
    sendPrivate(alice, 10002, "second", 1);
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    sendPrivate(carol, 10002, "from carol");

    TestUser bob = loginUser(*service, "bob", "bob-pw");
    const auto counts = unreadCounts(bob, {alice.id, carol.id});
    ASSERT_EQ(counts.message_count_infos_size(), 2);
    EXPECT_EQ(counts.message_count_infos(0).from_user_id(), alice.id);
    ASSERT_EQ(counts.message_count_infos(0).countinfos_size(), 2); // types 0 and 1
    EXPECT_EQ(counts.message_count_infos(0).countinfos(0).count(), 1u);
    EXPECT_EQ(counts.message_count_infos(1).countinfos(0).count(), 1u);

    lumo_mts::HistoryMessageFromUserRequest query = privateQuery(bob);
    query.set_from_user_id(alice.id);
    const auto fromAlice = parse<lumo_mts::HistoryMessageFromUserResponse>(
        call(*bob.mts, kHistoryFromUser, query));
    ASSERT_EQ(fromAlice.messages_size(), 2);
    EXPECT_EQ(fromAlice.messages(0).message(), "first");
    EXPECT_EQ(fromAlice.messages(1).message(), "second");
    EXPECT_EQ(fromAlice.messages(1).message_type(), 1u);
    EXPECT_EQ(fromAlice.messages(0).to_user_id(), bob.id);
    EXPECT_EQ(fromAlice.count(), 2u);
    ASSERT_EQ(fromAlice.message_types_size(), 7);
    EXPECT_EQ(fromAlice.message_types(0), 0u);

    // The latest one only; then from anyone.
    query.set_message_count(1);
    const auto latest = parse<lumo_mts::HistoryMessageFromUserResponse>(
        call(*bob.mts, kHistoryFromUser, query));
    ASSERT_EQ(latest.messages_size(), 1);
    EXPECT_EQ(latest.messages(0).message(), "second");
    const auto everyone = parse<lumo_mts::HistoryMessageFromUserResponse>(
        call(*bob.mts, kHistoryFromUser, privateQuery(bob)));
    EXPECT_EQ(everyone.messages_size(), 3);
}

// Lines that reached the receiver live were read; only what was sent while
// the receiver was away counts, and only until a history answer carried it.
TEST_F(HistoryTest, TheCountIsWhatTheReceiverHasNotRead)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    sendPrivate(alice, bob.id, "hello bob");
    sendPrivate(bob, alice.id, "hello alice");
    sendPrivate(alice, bob.id, "how are you");
    EXPECT_EQ(unreadFrom(bob, alice.id), 0u);

    logout(bob);
    bob.mts.reset();
    sendPrivate(alice, 10002, "are you there?");

    TestUser back = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(unreadFrom(back, alice.id), 1u);
    lumo_mts::HistoryMessageFromUserRequest query = privateQuery(back);
    query.set_from_user_id(alice.id);
    query.set_message_count(1);
    const auto unread = parse<lumo_mts::HistoryMessageFromUserResponse>(
        call(*back.mts, kHistoryFromUser, query));
    ASSERT_EQ(unread.messages_size(), 1);
    EXPECT_EQ(unread.messages(0).message(), "are you there?");
    EXPECT_EQ(unreadFrom(back, alice.id), 0u);
    // The whole conversation stays in the history.
    query.set_message_count(0);
    EXPECT_EQ(parse<lumo_mts::HistoryMessageFromUserResponse>(
                  call(*back.mts, kHistoryFromUser, query))
                  .messages_size(),
              3);
}

// The client asks for "the last two hours up to now" at login: a line
// written in the second it asks is inside.
TEST_F(HistoryTest, AWindowUpToNowHoldsTheCurrentSecond)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    sendPrivate(alice, kBob, "just now");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    lumo_mts::HistoryMessageFromUserRequest all = privateQuery(bob);
    all.set_from_user_id(alice.id);
    const std::uint32_t stamp = [&] {
        lumo_mts::HistoryMessageFromUserRequest peek = all;
        // A sender reads his own line back without reading it for Bob.
        peek.set_to_user_id(kBob);
        const auto mine = parse<lumo_mts::HistoryMessageFromUserResponse>(
            call(*alice.mts, kHistoryFromUser, peek));
        return mine.messages_size() == 1 ? mine.messages(0).message_pts() : 0u;
    }();
    ASSERT_NE(stamp, 0u);

    lumo_mts::HistoryMessageCountInfoRequest count;
    count.set_to_user_id(bob.id);
    count.set_begin_time(stamp - 7200);
    count.set_time_length(7200); // ends in the line's own second
    count.add_from_user_ids(alice.id);
    const auto counts =
        parse<lumo_mts::HistoryMessageCountInfoResponse>(call(*bob.mts, kHistoryCount, count));
    ASSERT_EQ(counts.message_count_infos_size(), 1);
    ASSERT_EQ(counts.message_count_infos(0).countinfos_size(), 1);
    EXPECT_EQ(counts.message_count_infos(0).countinfos(0).count(), 1u);

    all.set_begin_time(stamp - 7200);
    all.set_time_length(7200);
    EXPECT_EQ(parse<lumo_mts::HistoryMessageFromUserResponse>(
                  call(*bob.mts, kHistoryFromUser, all))
                  .messages_size(),
              1);
}

TEST_F(HistoryTest, StoredNoticeQueryKeepsItsTypesAndFindsNone)
{
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    lumo_mts::HistoryMessageFromUserRequest query;
    query.set_to_user_id(bob.id);
    query.set_is_equeal_message_types(true);
    for (std::uint32_t type : {5001u, 5002u, 5003u, 5004u}) {
        query.add_message_types(type);
    }
    const auto reply =
        parse<lumo_mts::HistoryMessageFromUserResponse>(call(*bob.mts, kHistoryFromUser, query));
    ASSERT_EQ(reply.message_types_size(), 4);
    EXPECT_EQ(reply.message_types(0), 5001u);
    EXPECT_FALSE(reply.has_from_user_id());
    EXPECT_EQ(reply.messages_size(), 0);
}

TEST_F(HistoryTest, OnlyTheReceiverReadsItsHistory)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    EXPECT_EQ(call(*alice.mts, kHistoryFromUser, privateQuery(bob)).header.status, 403);
    FrameClient stranger(service->mtsPort());
    EXPECT_EQ(call(stranger, kHistoryFromUser, privateQuery(bob)).header.status, 401);
}

// A conversation has two sides: the sender reads back the lines he sent a
// partner (a chat window opened after a restart shows both), which leaves
// them unread for the partner; nobody reads lines between others.
TEST_F(HistoryTest, TheSenderReadsBackHisOwnLinesToAPartner)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    sendPrivate(alice, kBob, "sent while you were away");
    sendPrivate(alice, kBob, "and again");
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    sendPrivate(carol, kBob, "carol's line");

    lumo_mts::HistoryMessageFromUserRequest own = privateQuery(alice);
    own.set_to_user_id(kBob);
    own.set_from_user_id(alice.id);
    const auto mine =
        parse<lumo_mts::HistoryMessageFromUserResponse>(call(*alice.mts, kHistoryFromUser, own));
    ASSERT_EQ(mine.messages_size(), 2);
    EXPECT_EQ(mine.messages(0).message(), "sent while you were away");
    EXPECT_EQ(mine.messages(1).from_user_id(), alice.id);
    EXPECT_EQ(mine.messages(1).to_user_id(), kBob);
    EXPECT_EQ(mine.to_user_id(), kBob);

    TestUser bob = loginUser(*service, "bob", "bob-pw");
    EXPECT_EQ(unreadFrom(bob, alice.id), 2u) << "still unread for Bob";

    lumo_mts::HistoryMessageFromUserRequest others = own;
    others.set_from_user_id(carol.id);
    EXPECT_EQ(call(*alice.mts, kHistoryFromUser, others).header.status, 403);
    others.clear_from_user_id();
    EXPECT_EQ(call(*alice.mts, kHistoryFromUser, others).header.status, 403);
}

// Lines a friend left while the user was away can add up to more than one
// frame may hold (the client's network library drops a connection whose
// frame is larger). The user, logging in as the client does (the unread
// count, then that many lines), reads every line exactly once through
// answers within the limit, asking for the rest as each answer says; a line
// counts as read once an answer has carried it, and not before.
TEST_F(HistoryTest, ManyLongLinesLeftForAUserReachHerInFramesWithinTheLimit)
{
    constexpr int kLines = 300;
    constexpr std::size_t kLineBytes = 8000; // within the line limit, 8192
    auto lineText = [](int number) {
        const std::string head = std::to_string(number) + ":";
        return head + std::string(kLineBytes - head.size(), 'x');
    };
    testsupport::TempDir runFolder;
    std::unique_ptr<LocalService> restarted;
    // The chat budget gives a user its burst at once and then ten lines a
    // second; a new start of the service (the store kept) starts a new
    // budget, so that the lines take a few starts instead of half a minute.
    const int burst = static_cast<int>(UserBudgets::rateOf(Budget::Lines).burst);
    for (int sent = 0; sent < kLines;) {
        restarted.reset();
        restarted = startService(runFolder.str());
        TestUser alice = loginUser(*restarted, "alice", "alice-pw");
        for (int i = 0; i < burst && sent < kLines; ++i, ++sent) {
            sendPrivate(alice, kBob, lineText(sent));
        }
    }

    TestUser bob = loginUser(*restarted, "bob", "bob-pw");
    lumo_mts::HistoryMessageCountInfoRequest countQuery;
    countQuery.set_to_user_id(bob.id);
    countQuery.set_begin_time(ServiceState::now() - 7200);
    countQuery.set_time_length(7200);
    countQuery.add_from_user_ids(kAlice);
    countQuery.add_from_user_ids(kCarol);
    for (std::uint32_t type = 0; type <= 6; ++type) {
        countQuery.add_message_types(type);
    }
    const auto counts =
        parse<lumo_mts::HistoryMessageCountInfoResponse>(call(*bob.mts, kHistoryCount, countQuery));
    ASSERT_EQ(counts.message_count_infos_size(), 2);
    ASSERT_EQ(counts.message_count_infos(0).countinfos_size(), 1);
    const std::uint32_t unread = counts.message_count_infos(0).countinfos(0).count();
    ASSERT_EQ(unread, static_cast<std::uint32_t>(kLines));

    lumo_mts::HistoryMessageFromUserRequest query = privateQuery(bob);
    query.set_from_user_id(kAlice);
    query.set_begin_time(counts.begin_time());
    query.set_time_length(counts.time_length());
    query.set_message_count(unread);
    std::vector<int> timesRead(kLines, 0);
    int last = -1;
    int answers = 0;
    for (;;) {
        const Frame frame = call(*bob.mts, kHistoryFromUser, query);
        ASSERT_EQ(frame.header.status, kStatusOk);
        ASSERT_LE(frame.body.size(), kMaxBodyLength) << "answer " << answers;
        const auto reply = parse<lumo_mts::HistoryMessageFromUserResponse>(frame);
        ++answers;
        ASSERT_GT(reply.count(), 0u);
        ASSERT_EQ(reply.count(), static_cast<std::uint32_t>(reply.messages_size()));
        for (const auto& message : reply.messages()) {
            const int number = std::stoi(message.message());
            ASSERT_TRUE(number >= 0 && number < kLines) << message.message().substr(0, 16);
            EXPECT_GT(number, last) << "in the order they were written";
            last = number;
            ++timesRead[static_cast<std::size_t>(number)];
        }
        const std::uint32_t rest = reply.total_count() - reply.index() - reply.count();
        EXPECT_EQ(unreadFrom(bob, kAlice), rest) << "what an answer carried is read, the rest not";
        if (rest == 0) {
            break;
        }
        ASSERT_LT(answers, 10);
        query.set_message_count(rest);
    }
    EXPECT_GT(answers, 1) << "the lines need more than one frame";
    for (int number = 0; number < kLines; ++number) {
        EXPECT_EQ(timesRead[static_cast<std::size_t>(number)], 1) << "line " << number;
    }
}

TEST_F(HistoryTest, ARoomsChatLinesAreKeptForItsUsers)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, 1001).header.status, kStatusOk);
    for (const char* text : {"one", "two", "three"}) {
        lumo_mts::UplinkGroupMessageRequest line;
        line.set_from_user_id(alice.id);
        line.mutable_group_id()->set_number(1001);
        line.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
        line.set_message(text);
        ASSERT_EQ(call(*alice.mts, Cmd::UplinkGroupMessage, line).header.status, kStatusOk);
    }
    lumo_mts::HistoryGroupMessageRequest query;
    query.mutable_group_id()->set_number(1001);
    query.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    query.set_message_count(2);

    TestUser bob = loginUser(*service, "bob", "bob-pw");
    EXPECT_EQ(call(*bob.mts, kGroupHistory, query).header.status, 403); // not in the room
    ASSERT_EQ(enterRoom(bob, 1001).header.status, kStatusOk);
    const auto reply =
        parse<lumo_mts::HistoryGroupMessageResponse>(call(*bob.mts, kGroupHistory, query));
    EXPECT_EQ(reply.group_id().number(), 1001u);
    ASSERT_EQ(reply.messages_size(), 2);
    EXPECT_EQ(reply.messages(0).message(), "two");
    EXPECT_EQ(reply.messages(1).message(), "three");
    EXPECT_EQ(reply.messages(1).from_user_id(), alice.id);
}

} // namespace
} // namespace kora::localservice::test
