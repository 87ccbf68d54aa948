// A profile change is told where it shows: in the user's room (the room
// profile and the base information) and, for an anchor, in the anchor's room
// as new anchor information; a gift moves the giver in the anchor's team.

#include "ServiceHarness.h"
#include "WebClient.h"
#include "rooms/RoomProfiles.h"

#include <gtest/gtest.h>

namespace kora::localservice::test {
namespace {

class ProfileNoticesTest : public ::testing::Test
{
protected:
    std::unique_ptr<LocalService> service = startService();
};

TEST_F(ProfileNoticesTest, AnAnchorsNewNicknameReachesItsRoom)
{
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);

    TerminalProtocol::UpdateUserNickNameRequest request;
    request.set_user_id(carol.id);
    request.set_nick_name("主播Carol改名");
    ASSERT_EQ(call(*carol.access, 0x4119, request).header.status, kStatusOk);

    const auto room = waitForGroupMessages(*bob.mts, 2017);
    ASSERT_EQ(room.size(), 1u);
    EXPECT_EQ(parse<roomserver::user_info>(Frame{{}, room[0].message()})._calias(), "主播Carol改名");
    const auto base = waitForGroupMessages(*bob.mts, 2038);
    ASSERT_EQ(base.size(), 1u);
    const auto anchor = waitForGroupMessages(*bob.mts, 2018);
    ASSERT_EQ(anchor.size(), 1u);
    const auto info = parse<roomserver::anchor_info>(Frame{{}, anchor[0].message()});
    EXPECT_EQ(info._user_id(), carol.id);
    EXPECT_EQ(info._anchor_calias(), "主播Carol改名");
}

// A head picture chosen through the web API is the one the rooms show, in
// the form the clients tell apart: a stock head as its number (a system head
// picture), an own picture as its path on the picture host.
struct HeadCase
{
    const char* name;
    std::string fields;   // after "userid=10003&"
    std::string roomHead; // the id the rooms get ("upload/head/..." a prefix)
    std::string webLogo;  // the web profile's picture name (a prefix too)
};

void PrintTo(const HeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeadPictureNoticeTest : public ProfileNoticesTest,
                              public ::testing::WithParamInterface<HeadCase>
{
};

TEST_P(HeadPictureNoticeTest, ReachesTheAnchorsRoomAsItsId)
{
    const HeadCase& c = GetParam();
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);

    const std::string fields =
        c.fields == "own" ? "logoid=-1&userpic=" + encodeValue(pngPicture()) : c.fields;
    ASSERT_EQ(
        webCall(*service, carol, "/User/updateuserlogo", "userid=10003&" + fields)["resultcode"]
            .asInt(),
        200);

    const auto anchor = waitForGroupMessages(*bob.mts, 2018);
    ASSERT_EQ(anchor.size(), 1u);
    const std::string anchorHead =
        parse<roomserver::anchor_info>(Frame{{}, anchor[0].message()})._anchor_header_pic_id();
    const bool own = c.fields == "own";
    if (own) {
        EXPECT_EQ(anchorHead.rfind(c.roomHead, 0), 0u) << anchorHead;
    } else {
        EXPECT_EQ(anchorHead, c.roomHead);
    }
    const auto room = waitForGroupMessages(*bob.mts, 2017);
    ASSERT_EQ(room.size(), 1u);
    EXPECT_EQ(parse<roomserver::user_info>(Frame{{}, room[0].message()})._header_pic_id(),
              anchorHead);
    // The stock head's number makes a name shorter than ten characters;
    // an own picture's name is longer.
    EXPECT_EQ(anchorHead.size() < 10, !own) << anchorHead;

    const std::string logo =
        webCall(*service, bob, "/Showpc/getUserInfo", "userid=10003")["result"]["logo"].asString();
    EXPECT_EQ(logo.rfind(c.webLogo, 0), 0u) << logo;
}

INSTANTIATE_TEST_SUITE_P(
    Heads, HeadPictureNoticeTest,
    ::testing::Values(HeadCase{"StockHead", "logoid=3", "3", "head/3.png"},
                      HeadCase{"FirstStockHead", "logoid=0", "0", "head/0.png"},
                      HeadCase{"OwnPicture", "own", "upload/head/10003-", "upload/head/10003-"}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return info.param.name; });

TEST_F(ProfileNoticesTest, AGiftMovesTheGiverInTheAnchorsTeam)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);

    roomserver::gift_expand_req gift;
    gift.set__uid(alice.id);
    gift.set__channel_id(kRoom);
    gift.set__ancher_uid(10003);
    gift.set__gift_id(2);
    gift.set__count(4);
    gift.set__currency(1);
    ASSERT_EQ(call(*alice.access, Cmd::SendGift, gift).header.status, kStatusOk);

    const auto team = waitForGroupMessages(*bob.mts, 2020);
    ASSERT_EQ(team.size(), 1u);
    const auto change = parse<roomserver::change_supporting_team>(Frame{{}, team[0].message()});
    EXPECT_EQ(change._ancher_uid(), 10003u);
    EXPECT_EQ(change._user_id(), alice.id);
    // 880 from the seed's ranking and 4 cakes at 5 coins.
    EXPECT_EQ(change._intimate_value(), 900u);
    const auto ranking = waitForGroupMessages(*bob.mts, 2016);
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(parse<roomserver::expend_top_user>(Frame{{}, ranking[0].message()})._expend_kb_sum(),
              900u);
}

TEST_F(ProfileNoticesTest, ANewNobleAndACarAreToldToTheRoomAndTheNobleIsKept)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(alice, kRoom).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    {
        auto lock = service->state().lock();
        saveAndAnnounceNoble(service->state(), bob.id, 3, false);
        announceCar(service->state(), bob.id, 7);
    }
    const auto noble = waitForGroupMessages(*alice.mts, 2031);
    ASSERT_EQ(noble.size(), 1u);
    const auto set = parse<roomserver::set_noble>(Frame{{}, noble[0].message()});
    EXPECT_EQ(set._uid(), bob.id);
    EXPECT_EQ(set._noble_level(), roomserver::viscount_lvl);
    const auto car = waitForGroupMessages(*alice.mts, 2039);
    ASSERT_EQ(car.size(), 1u);
    EXPECT_EQ(parse<roomserver::user_update_car>(Frame{{}, car[0].message()})._car_type_id(), 7u);

    roomserver::cmd_req query; // Bob's room profile
    query.set__uid(bob.id);
    query.set__channel_id(kRoom);
    EXPECT_EQ(parse<roomserver::user_info>(call(*alice.access, 0x3102, query))._noble_level(),
              roomserver::viscount_lvl);
}

} // namespace
} // namespace kora::localservice::test
