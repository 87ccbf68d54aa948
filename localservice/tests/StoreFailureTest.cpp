// A store that cannot write (a full disk): a chat line to a room or to a
// friend is answered 500 and its sender keeps the connection, nothing of it
// reaches anyone, and the store's failure is logged once in its interval,
// not once per write. Once the store writes again, so does the chat.

#include "CerrCapture.h"
#include "ServiceHarness.h"
#include "store/Database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kora::localservice::test {
namespace {

constexpr std::uint16_t kStoreFailed = 500;

lumo_mts::UplinkGroupMessageRequest roomLine(const TestUser& from, const std::string& text)
{
    lumo_mts::UplinkGroupMessageRequest request;
    request.set_from_user_id(from.id);
    request.mutable_group_id()->set_number(kRoom);
    request.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    request.set_message(text);
    request.set_message_type(0);
    return request;
}

lumo_mts::UplinkMessageRequest privateLine(const TestUser& from, std::uint64_t to,
                                           const std::string& text)
{
    lumo_mts::UplinkMessageRequest request;
    request.set_from_user_id(from.id);
    request.set_to_user_id(to);
    request.set_is_online(1);
    request.set_message(text);
    request.set_message_type(0);
    return request;
}

class StoreFailureTest : public ::testing::Test
{
protected:
    // A store that may not grow: SQLite then fails every write that needs a
    // new page with "database or disk is full", as a full disk does.
    void letTheStoreGrow(bool grow)
    {
        auto guard = service->state().lock();
        Database& database = service->state().store().database();
        if (grow) {
            database.execute("PRAGMA max_page_count = 1073741823");
            return;
        }
        database.execute("PRAGMA max_page_count = 1"); // it keeps the pages it has
        const auto freePages = database.rows("PRAGMA freelist_count",
                                             [](const Statement& row) { return row.int64(0); });
        ASSERT_EQ(freePages.at(0), 0) << "a long line would fit in a free page";
    }

    // No chat line, private or of the room (room notices aside), has come.
    static bool heardNoLine(FrameClient& client)
    {
        // The keep-alive's answer comes after anything sent to the client before.
        if (!client.waitForAnswer(client.request(Cmd::MtsKeepAlive))) {
            return false;
        }
        for (const Frame& frame : client.frames()) {
            if (frame.header.commandId == Cmd::DownlinkMessage) {
                return false;
            }
        }
        for (const auto& message : groupMessages(client)) {
            if (message.message_type() == 0) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<LocalService> service = startService();
};

TEST_F(StoreFailureTest, ChatLinesTheStoreCannotKeepAreAnswered500AndTheirSendersStay)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);
    CerrCapture captured;
    letTheStoreGrow(false);

    // Lines from two senders at once: the line writer stores them in
    // batches, and every sender of a failing batch hears of it.
    const std::string text(8000, 'x');
    std::vector<std::pair<FrameClient*, std::uint32_t>> sent;
    for (int i = 0; i < 4; ++i) {
        for (TestUser* user : {&alice, &bob}) {
            sent.emplace_back(user->mts.get(),
                              user->mts->request(Cmd::UplinkGroupMessage, roomLine(*user, text)));
        }
    }
    for (const auto& [client, sequence] : sent) {
        const auto answer = client->waitForAnswer(sequence);
        ASSERT_TRUE(answer) << "the sender's connection stays";
        EXPECT_EQ(answer->header.status, kStoreFailed);
    }
    // A private line to a friend who is online.
    EXPECT_EQ(call(*alice.mts, Cmd::UplinkMessage, privateLine(alice, kBob, text)).header.status,
              kStoreFailed);

    EXPECT_TRUE(heardNoLine(*alice.mts));
    EXPECT_TRUE(heardNoLine(*bob.mts));
    EXPECT_TRUE(heardNoLine(*carol.mts));
    EXPECT_EQ(captured.linesWith("database or disk is full"), 1u) << captured.text();

    letTheStoreGrow(true);
    EXPECT_EQ(call(*alice.mts, Cmd::UplinkGroupMessage, roomLine(alice, text)).header.status,
              kStatusOk);
    EXPECT_EQ(waitForGroupMessages(*carol.mts, 0).size(), 1u);
    EXPECT_EQ(call(*alice.mts, Cmd::UplinkMessage, privateLine(alice, kBob, "again")).header.status,
              kStatusOk);
    EXPECT_TRUE(bob.mts->waitFor(
        [](const Frame& frame) { return frame.header.commandId == Cmd::DownlinkMessage; }));
}

} // namespace
} // namespace kora::localservice::test
