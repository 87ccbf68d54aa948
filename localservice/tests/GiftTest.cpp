// Gifts: the catalogue, the answer with the balance left, and the notice to
// everyone in the room.

#include "ServiceHarness.h"
#include "WebClient.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <set>
#include <string>

namespace kora::localservice::test {
namespace {

// Sends gifts through a running service and checks the price taken, the notice other users receive
// and the refusals. The fixture logs alice and bob in and puts both in one room, so that either
// can pay while the other watches. The refusal cases reuse that fixture: a bad gift goes first,
// then a valid one whose notice and price show that the bad one left no trace. The picture test
// starts a service of its own, because it needs a different picture folder.
constexpr std::uint64_t kAnchor = 10003;
constexpr std::uint32_t kCoin = 1;
constexpr std::uint32_t kTicket = 3;

// Fills in the fields without checking them, so the refusal cases can pass a zero count or an
// unknown id. The defaults name the room that the fixture's users enter and an anchor the service
// accepts there.
roomserver::gift_expand_req giftRequest(const TestUser& user, std::uint32_t giftId,
                                        std::uint32_t count, std::uint32_t currency,
                                        std::uint64_t room = kRoom, std::uint64_t anchor = kAnchor)
{
    roomserver::gift_expand_req request;
    request.set__uid(user.id);
    request.set__channel_id(room);
    request.set__ancher_uid(anchor);
    request.set__gift_id(giftId);
    request.set__count(count);
    request.set__currency(currency);
    return request;
}

class GiftTest : public ::testing::Test
{
protected:
    // Both users must be in the room before a gift is sent, since the tests read its notice from
    // either one's connection. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        alice = loginUser(*service, "alice", "alice-pw");
        ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
        bob = loginUser(*service, "bob", "bob-pw");
        ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    }

    // Declared before the users: members are destroyed in reverse order, so the users go first and
    // the service they talk to last.
    std::unique_ptr<LocalService> service = startService();
    TestUser alice;
    TestUser bob;
};

TEST_F(GiftTest, CatalogueIsTheSeedsGiftDocument)
{
    roomserver::cmd_req request;
    request.set__uid(alice.id);
    const auto reply =
        parse<roomserver::global_gift_conf>(call(*alice.access, Cmd::GiftCatalogue, request));
    // Compared as text, so a catalogue with the same content but other spacing or key order would
    // fail.
    EXPECT_EQ(reply._gift_json(), shippedSeed().giftCatalogueJson());
}

TEST_F(GiftTest, AGiftIsPaidAndShownToTheWholeRoom)
{
    const Frame answer = call(*alice.access, Cmd::SendGift, giftRequest(alice, 2, 3, kTicket));
    EXPECT_EQ(answer.header.status, kStatusOk);
    const auto reply = parse<roomserver::gift_expand_rsp>(answer);
    EXPECT_EQ(reply._uid(), alice.id);
    EXPECT_EQ(reply._currency(), kTicket);
    // Gift 2 costs 50 tickets apiece: three take 150 of alice's 5000 and leave 4850.
    EXPECT_DOUBLE_EQ(reply._remain(), 5000 - 3 * 50);

    // The sender is in the list too: alice gets the notice of her own gift, exactly once like bob.
    for (TestUser* viewer : {&bob, &alice}) {
        const auto gifts = waitForGroupMessages(*viewer->mts, 2008);
        ASSERT_EQ(gifts.size(), 1u);
        EXPECT_EQ(gifts[0].group_id().number(), kRoom);
        roomserver::purchase_action_broadcast notice;
        ASSERT_TRUE(notice.ParseFromString(gifts[0].message()));
        EXPECT_EQ(notice._uid(), alice.id);
        // The request carries only ids; the names and the noble level below are filled in by the
        // service.
        EXPECT_EQ(notice._calias(), "Alice");
        EXPECT_EQ(notice._ancher_uid(), kAnchor);
        EXPECT_EQ(notice._ancher_calias(), "主播Carol");
        EXPECT_EQ(notice._gift_id(), 2u);
        EXPECT_EQ(notice._count(), 3u);
        EXPECT_EQ(notice._channel_id(), kRoom);
        EXPECT_EQ(notice._usr_noble_level(), roomserver::baron_lvl);
    }

    roomserver::usr_account_query_req balance;
    balance.set__uid(alice.id);
    // Currency 0 asks for both accounts, coins first. The coins must still be 1000, as the gift
    // was paid in tickets.
    balance.set__currency(0);
    const auto accounts = parse<roomserver::usr_account_query_resp>(
        call(*alice.access, Cmd::AccountBalance, balance));
    ASSERT_EQ(accounts._info_size(), 2);
    EXPECT_EQ(accounts._info(0)._currency(), kCoin);
    EXPECT_DOUBLE_EQ(accounts._info(0)._remain(), 1000);
    EXPECT_EQ(accounts._info(1)._currency(), kTicket);
    EXPECT_DOUBLE_EQ(accounts._info(1)._remain(), 4850);
}

struct GiftRefusal
{
    const char* name;
    std::uint32_t giftId;
    std::uint32_t count;
    std::uint32_t currency;
    std::uint64_t room;
    std::uint64_t anchor;
    std::uint16_t status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failing case is shown as raw bytes.
void PrintTo(const GiftRefusal& c, std::ostream* os)
{
    *os << c.name;
}

// A new fixture is built for every case, so bob starts with his full balance each time.
class GiftRefusals : public GiftTest, public ::testing::WithParamInterface<GiftRefusal>
{
};

TEST_P(GiftRefusals, ChargeNothingAndTellNobody)
{
    const GiftRefusal& c = GetParam();
    // Bob has 20 coins and 100 tickets.
    const Frame answer =
        call(*bob.access, Cmd::SendGift, giftRequest(bob, c.giftId, c.count, c.currency, c.room, c.anchor));
    EXPECT_EQ(answer.header.status, c.status);
    // A refusal still carries a body that names the sender.
    EXPECT_EQ(parse<roomserver::gift_expand_rsp>(answer)._uid(), bob.id);

    // A gift that does go through afterwards is the only one the room sees.
    ASSERT_EQ(call(*bob.access, Cmd::SendGift, giftRequest(bob, 1, 1, kCoin)).header.status,
              kStatusOk);
    const auto gifts = waitForGroupMessages(*alice.mts, 2008);
    // Several cases are refused with gift 1 as well, so the id below can't tell their notice from
    // the valid one; the count does.
    ASSERT_EQ(gifts.size(), 1u);
    roomserver::purchase_action_broadcast notice;
    ASSERT_TRUE(notice.ParseFromString(gifts[0].message()));
    EXPECT_EQ(notice._gift_id(), 1u);
    roomserver::usr_account_query_req balance;
    balance.set__uid(bob.id);
    balance.set__currency(kCoin);
    const auto accounts = parse<roomserver::usr_account_query_resp>(
        call(*bob.access, Cmd::AccountBalance, balance));
    ASSERT_EQ(accounts._info_size(), 1);
    // 20 coins less 1 for the valid gift; a charge for the refused one would leave less.
    EXPECT_DOUBLE_EQ(accounts._info(0)._remain(), 19);
}

// The catalogue offers the gifts the client's artwork draws, and the picture
// host serves every picture the catalogue names from that artwork.
TEST(GiftPicturesTest, EveryCatalogueGiftHasItsPicturesServed)
{
    ServiceOptions options = testOptions();
    // Set before the start, as the options are handed over to the service there.
    options.pictureRoot = KORA_LOCALSERVICE_SKIN;
    const std::unique_ptr<LocalService> service = startService(std::move(options));
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    roomserver::cmd_req request;
    request.set__uid(alice.id);
    const auto reply =
        parse<roomserver::global_gift_conf>(call(*alice.access, Cmd::GiftCatalogue, request));
    const Json::Value catalogue = parseJson(reply._gift_json());

    std::set<std::string> names;
    for (const Json::Value& gift : catalogue["globalgiftconf"]) {
        const std::string name = gift["name"].asString();
        names.insert(name);
        // Prices are strings in the document; std::stod throws on one that is empty or not a
        // number, which fails the test too.
        EXPECT_GT(std::stod(gift["lmoney"].asString()), 0) << name;
        EXPECT_GT(std::stod(gift["lticket"].asString()), 0) << name;
        for (const char* key : {"pic", "pic_gif", "selectpic", "mpicgif"}) {
            const std::string path = gift[key].asString();
            if (path.empty() && std::string(key) == "mpicgif") {
                continue; // only the big effects have one
            }
            const HttpReply picture = httpRequest(service->webPort(), "GET", "/" + path);
            EXPECT_EQ(picture.status, 200) << name << ' ' << key << ' ' << path;
            // The length check comes first because size() - 4 would wrap around for a shorter path
            // and make compare throw. "a.gif" has 5 characters and is compared from index 1.
            const bool gif = path.size() > 4 && path.compare(path.size() - 4, 4, ".gif") == 0;
            EXPECT_EQ(picture.contentType, gif ? "image/gif" : "image/png") << path;
            EXPECT_GT(picture.body.size(), 16u) << path;
        }
    }
    // Catches an empty catalogue, for which the loop above checks nothing. Further gifts are
    // allowed.
    for (const char* name : {"玫瑰", "蛋糕", "跑车", "爱心", "棒棒糖", "么么哒", "冰淇淋", "麦克风",
                             "烟花", "钻戒", "皇冠", "火箭"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
}

// Every row differs in one field from the valid gift (1, 1, kCoin, kRoom, kAnchor), so its status
// can be put down to that field; 10002 is bob himself. The names become test name suffixes and
// must be unique, with letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, GiftRefusals,
    ::testing::Values(GiftRefusal{"TooExpensive", 3, 1, kCoin, kRoom, kAnchor, 402},
                      GiftRefusal{"UnknownGift", 77, 1, kCoin, kRoom, kAnchor, 400},
                      GiftRefusal{"CountZero", 1, 0, kCoin, kRoom, kAnchor, 400},
                      GiftRefusal{"UnknownCurrency", 1, 1, 2, kRoom, kAnchor, 400},
                      GiftRefusal{"NoSuchAnchor", 1, 1, kCoin, kRoom, 424242, 400},
                      GiftRefusal{"ToOneself", 1, 1, kCoin, kRoom, 10002, 400},
                      GiftRefusal{"RoomNotEntered", 1, 1, kCoin, 1002, kAnchor, 404}),
    [](const ::testing::TestParamInfo<GiftRefusal>& info) { return info.param.name; });

} // namespace
} // namespace kora::localservice::test
