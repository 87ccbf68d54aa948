// The web API's channel kinds: collections and remarks, and the changes a
// channel's owners make (settings, head picture), each refused for others.

#include "ServiceHarness.h"
#include "WebClient.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <string>

namespace kora::localservice::test {
namespace {

// The helpers ask as alice, whose id is 10001. The fixture is built anew for each test, so a
// channel renamed in one test has its first name again in the next.
class WebChannelsTest : public ::testing::Test
{
protected:
    // Asks the service afresh, so a test sees what was kept and not just what the changing request
    // answered.
    Json::Value channelInfo(std::uint64_t channelId)
    {
        return webCall(*service, alice, "/Channelpc/channelInfo",
                       "channelid=" + std::to_string(channelId))["result"];
    }

    // Pairs of channel id and note, in the order the service lists them, so comparing with an
    // expected vector checks the order too. An empty collection gives an empty vector.
    std::vector<std::pair<std::string, std::string>> collection()
    {
        std::vector<std::pair<std::string, std::string>> entries;
        // The reply is held in a variable because the loop runs over a reference into it.
        const Json::Value list =
            webCall(*service, alice, "/Channelpc/colllist", "userid=10001&rows=100");
        for (const Json::Value& entry : list["result"]) {
            entries.emplace_back(entry["roomiD"].asString(), entry["remark"].asString());
        }
        return entries;
    }

    // The fields go out as they are given, so a value with special characters must be encoded by
    // the caller. As the test below shows, action 1 adds a channel, 2 sets its note and 0 removes
    // it.
    int collect(const std::string& fields)
    {
        return webCall(*service, alice, "/Channelpc/collection", fields)["resultcode"].asInt();
    }

    // Declared before alice because her login needs the running service. Destruction goes the
    // other way round, so her connections are gone before the service is.
    std::unique_ptr<LocalService> service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// Each step builds on the collection the one before left, so their order matters.
TEST_F(WebChannelsTest, ACollectionGrowsTakesNotesAndShrinks)
{
    EXPECT_EQ(collection(), Entries{});
    EXPECT_EQ(collect("userid=10001&channelid=1001&action=1"), 200);
    EXPECT_EQ(collect("userid=10001&channelid=1002&action=1"), 200);
    EXPECT_EQ(collect("userid=10001&channelid=1001&channelmark=" + encodeValue("最爱 <3")
                      + "&action=2"),
              200);
    // A channel without a note is listed with an empty one.
    EXPECT_EQ(collection(), (Entries{{"1001", "最爱 <3"}, {"1002", ""}}));
    // Adding again keeps the note.
    EXPECT_EQ(collect("userid=10001&channelid=1001&action=1"), 200);
    EXPECT_EQ(collect("userid=10001&channelid=1002&action=0"), 200);
    EXPECT_EQ(collection(), (Entries{{"1001", "最爱 <3"}}));

    // Channel 1002 was removed just above, so it has no entry that could take a note.
    EXPECT_EQ(collect("userid=10001&channelid=1002&channelmark=x&action=2"), 404);
    // There is no channel 4242 to add.
    EXPECT_EQ(collect("userid=10001&channelid=4242&action=1"), 404);
    // The session is alice's but the user id is not, so the request is refused although the
    // channel exists.
    EXPECT_EQ(collect("userid=10002&channelid=1002&action=1"), 403);
    EXPECT_EQ(collect("userid=10001&channelid=1002&action=9"), 400);
    // None of the four refused requests left a trace.
    EXPECT_EQ(collection(), (Entries{{"1001", "最爱 <3"}}));
}

// The visit records mark a room live only while the user on its first
// microphone has video or audio open, not every room always.
TEST_F(WebChannelsTest, VisitRecordsMarkOnlyARoomOnTheAir)
{
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    // Carol takes her seeded first place in 1001 as she comes in.
    ASSERT_EQ(enterRoom(carol, 1001).header.status, kStatusOk);
    // The records list the rooms alice has visited, so she enters both. Room 1002, where nobody
    // opens a microphone, shows that the mark belongs to one room and not to the whole list.
    ASSERT_EQ(enterRoom(alice, 1002).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(alice, 1001).header.status, kStatusOk);
    // Keyed by room id, so the order of the visits does not matter, while a missing or additional
    // room still makes the comparison fail.
    const auto live = [this] {
        std::map<std::string, int> rooms;
        const Json::Value list =
            webCall(*service, alice, "/Channelpc/history", "userid=10001&action=1&rows=10");
        for (const Json::Value& entry : list["result"]) {
            rooms[entry["roomiD"].asString()] = entry["islive"].asInt();
        }
        return rooms;
    };
    // Opens (action 0) or closes (action 1) one of carol's media and returns the status of the
    // answer. The calls are asserted, because a refused change would make the next look at the
    // records meaningless.
    const auto media = [&carol](std::uint32_t type, std::uint32_t action) {
        roomserver::control_mic request;
        request.set__uid(10003);
        request.set__channel_id(1001);
        request.set__type(static_cast<roomserver::mic_control_type>(type));
        request.set__action(action);
        return call(*carol.access, 0x3503, request).header.status;
    };
    using Live = std::map<std::string, int>;
    // Carol already has the first place here, but with nothing open that is not enough.
    EXPECT_EQ(live(), (Live{{"1001", 0}, {"1002", 0}}));
    constexpr std::uint32_t kVideo = 0;
    constexpr std::uint32_t kAudio = 1;
    ASSERT_EQ(media(kVideo, 0), kStatusOk);
    EXPECT_EQ(live(), (Live{{"1001", 1}, {"1002", 0}}));
    ASSERT_EQ(media(kAudio, 0), kStatusOk);
    // The sound was opened before the video is closed, so this step leaves exactly one of the two
    // open.
    ASSERT_EQ(media(kVideo, 1), kStatusOk);
    EXPECT_EQ(live(), (Live{{"1001", 1}, {"1002", 0}})) << "the sound alone is on the air too";
    ASSERT_EQ(media(kAudio, 1), kStatusOk);
    // With the last of the two closed the mark goes, although carol still has her connection.
    EXPECT_EQ(live(), (Live{{"1001", 0}, {"1002", 0}}));
}

// Carol's id is 10003. The remark is set through one kind of request and read back through
// another.
TEST_F(WebChannelsTest, ARemarkShowsInTheOwnChannelList)
{
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    const Json::Value set = webCall(*service, carol, "/Channelpc/channelmark",
                                    "userid=10003&channelid=1001&channelmark=" + encodeValue("主场")
                                        + "&action=2");
    EXPECT_EQ(set["resultcode"].asInt(), 200);
    const Json::Value list = webCall(*service, carol, "/Channelpc/channelList", "uid=10003");
    // The entry is read by index below, so the test stops here if it is not there.
    ASSERT_EQ(list["result"].size(), 1u);
    EXPECT_EQ(list["result"][0]["roomiD"].asString(), "1001");
    EXPECT_EQ(list["result"][0]["remark"].asString(), "主场");
    // Carol's level in the room, above the 4 that erin has there.
    EXPECT_EQ(list["result"][0]["vestlevel"].asInt(), 6);
    // Someone else's remark cannot be set.
    EXPECT_EQ(webCall(*service, alice, "/Channelpc/channelmark",
                      "userid=10003&channelid=1001&channelmark=x&action=2")["resultcode"]
                  .asInt(),
              403);
}

TEST_F(WebChannelsTest, TheOwnerChangesNameAndDescriptionOthersAreRefused)
{
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    TestUser erin = loginUser(*service, "erin", "erin-pw"); // manager (4) of 1001, below vice owner
    // This kind takes a JSON body, unlike the form fields of the other kinds here. The ampersand
    // in the description must come back as it was sent.
    const std::string settings =
        R"({"channelid":1001,"channelname":"新星光","strChnDesc":"a & b","type":2})";
    EXPECT_EQ(webCall(*service, erin, "/Connector/queryapphomepage", settings)["resultcode"].asInt(),
              403);
    // The refusal alone would not show that nothing was written, so the title is read again.
    EXPECT_EQ(channelInfo(1001)["title"].asString(), "星光大厅");

    EXPECT_EQ(webCall(*service, carol, "/Connector/queryapphomepage", settings)["resultcode"]
                  .asInt(),
              200);
    EXPECT_EQ(channelInfo(1001)["title"].asString(), "新星光");
    EXPECT_EQ(channelInfo(1001)["introduce"].asString(), "a & b");
    // Looking at the settings changes nothing.
    EXPECT_EQ(webCall(*service, carol, "/Connector/queryapphomepage", R"({"channelid":1001})")
                  ["resultcode"]
                      .asInt(),
              200);
    // An empty name is not the same as a missing one: the request before had no name and was
    // answered 200, this one tries to set an empty name and gets 400.
    EXPECT_EQ(webCall(*service, carol, "/Connector/queryapphomepage", R"({"channelid":1001,"channelname":""})")
                  ["resultcode"]
                      .asInt(),
              400);
    EXPECT_EQ(webCall(*service, carol, "/Connector/queryapphomepage", "no json")["resultcode"]
                  .asInt(),
              400);
    // Neither of the two bad requests touched the name set earlier.
    EXPECT_EQ(channelInfo(1001)["title"].asString(), "新星光");
}

TEST_F(WebChannelsTest, AHeadPictureChangeOfAnotherNamesThePictureToKeep)
{
    const Json::Value refused =
        webCall(*service, alice, "/Channelpc/editchannelpic", "channelid=1001&iconid=7");
    // The refusal still carries a result: it names icon 1, the one the channel has, and not the 7
    // that was asked for, so the asking client can put the old picture back.
    EXPECT_EQ(refused["resultcode"].asInt(), 403);
    EXPECT_EQ(refused["result"]["channelid"].asUInt64(), 1001u);
    EXPECT_EQ(refused["result"]["iconid"].asInt(), 1);

    TestUser carol = loginUser(*service, "carol", "carol-pw");
    const Json::Value done =
        webCall(*service, carol, "/Channelpc/editchannelpic", "channelid=1001&iconid=7");
    EXPECT_EQ(done["resultcode"].asInt(), 200);
    EXPECT_EQ(done["result"]["iconid"].asInt(), 7);
    // Read back from the channel itself, since the answer above could merely repeat the request.
    EXPECT_EQ(channelInfo(1001)["iconid"].asInt(), 7);
}

TEST_F(WebChannelsTest, AnUploadedChannelPictureBecomesTheRoomsPicture)
{
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    // The picture's raw bytes travel as a form value, so they are encoded in both requests below.
    const std::string picture = pngPicture();
    EXPECT_EQ(webCall(*service, alice, "/Channelpc/editchannelphoto",
                      "channelid=1001&picname=" + encodeValue(picture))["resultcode"]
                  .asInt(),
              403);
    const Json::Value reply = webCall(*service, carol, "/Channelpc/editchannelphoto",
                                      "channelid=1001&picname=" + encodeValue(picture));
    ASSERT_EQ(reply["resultcode"].asInt(), 200);
    // The name is a path without its leading slash: the channel's information gives it in this
    // form, and the download below adds the slash.
    const std::string name = reply["result"]["picname"].asString();
    EXPECT_EQ(channelInfo(1001)["pic"].asString(), name);
    // The comparison is byte for byte, so a picture that was scaled or stored anew in another form
    // would fail.
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/" + name).body, picture);
    // Carol may change the picture, so the 415 is about the content: these three letters are no
    // picture.
    EXPECT_EQ(webCall(*service, carol, "/Channelpc/editchannelphoto",
                      "channelid=1001&picname=" + encodeValue("GIF"))["resultcode"]
                  .asInt(),
              415);
}

TEST_F(WebChannelsTest, TheLobbyKindsListCategoriesSearchesFollowsAndBackgrounds)
{
    // The links in the answers are complete addresses with the service's own port, so the expected
    // ones are built from that port.
    const std::string base = "http://127.0.0.1:" + std::to_string(service->webPort());
    const Json::Value categories = webCall(*service, alice, "/Showpc/label", "");
    // This kind answers with a bare array and no "result" around it; the searches below are read
    // in the same way.
    ASSERT_TRUE(categories.isArray());
    ASSERT_EQ(categories.size(), 5u);
    EXPECT_EQ(categories[0]["name"].asString(), "音乐");
    EXPECT_EQ(categories[0]["url"].asString(), base + "/index/roomlist/1");
    EXPECT_EQ(categories[0]["norPicUrl"].asString(), base + "/class/music_nor.png");
    ASSERT_EQ(categories[0]["son"].size(), 3u);
    // A subcategory's link adds its own number to its parent's: category 1 and subcategory 11 give
    // /1/11.
    EXPECT_EQ(categories[0]["son"][0]["url"].asString(), base + "/index/roomlist/1/11");
    // A category without subcategories leaves the member out instead of sending an empty list.
    EXPECT_FALSE(categories[1].isMember("son"));

    // Searching by a part of the name finds one channel.
    const Json::Value found = webCall(*service, alice, "/Searchgroup/searchgroupim",
                                      "pagecount=100&page=1&type=1&keyes=" + encodeValue("电台"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["channelid"].asString(), "1002");
    // The same kind of search also finds a channel by its number.
    EXPECT_EQ(webCall(*service, alice, "/Searchgroup/searchgroupim", "keyes=1001")[0]["name"]
                  .asString(),
              "星光大厅");
    // The search page kind carries its text in Base64 ("星光" here).
    EXPECT_EQ(webCall(*service, alice, "/Indexroom/seekchannel", "keyes=5pif5YWJ")[0]["channelid"]
                  .asString(),
              "1001");

    // The list of follows comes under "data", and its ids are read as text.
    const Json::Value follows = webCall(*service, alice, "/Live/liveonlismgme", "userid=10001");
    ASSERT_EQ(follows["data"].size(), 2u);
    EXPECT_EQ(follows["data"][0]["anchorid"].asString(), "10003");

    // The channel goes in the body and the rest in the path. The second request below has the same
    // path with channel 1002 and gets "0", so the state belongs to the channel.
    const Json::Value running = webCall(*service, alice,
                                        "/Activity/queryactivity/unioninfoid/11111289",
                                        "channelid=1001");
    EXPECT_EQ(running["rs"]["issta"].asString(), "1");
    EXPECT_EQ(running["rs"]["pic2"].asString(), "activity/stage2.png");
    EXPECT_EQ(webCall(*service, alice, "/Activity/queryactivity/unioninfoid/11111289",
                      "channelid=1002")["rs"]["issta"]
                  .asString(),
              "0");
}

TEST_F(WebChannelsTest, ReportsGroupPicturesAndLogsAreKept)
{
    // Erin manages room 1001 at a level whose rights hold reporting it.
    TestUser erin = loginUser(*service, "erin", "erin-pw");
    const Json::Value report = webCall(
        *service, erin, "/ChannelReport/report",
        "ow=10003&channelid=1001&informing=10004&type=2&describe=" + encodeValue("刷屏")
            + "&source=0&reportt=1");
    EXPECT_EQ(report["resultcode"].asInt(), 200);
    EXPECT_EQ(report["result"]["sta"].asInt(), 1);
    // The request's own type was 2, so this number is not a copy of that field.
    EXPECT_EQ(report["result"]["type"].asInt(), 1);
    // A report about music goes to an address of its own, and alice, who may not report the room
    // itself, is allowed to make it.
    const Json::Value music = webCall(*service, alice, "/ChannelReport/reportmusc",
                                      "ow=10003&channelid=1001&informed=10003&informing=10001&"
                                      "type=1&mucname=QUJD&reportt=2");
    EXPECT_EQ(music["resultcode"].asInt(), 200);
    // Both kinds of report are counted together.
    EXPECT_EQ(service->webStore().reportCount(), 2u);
    // A report about a channel that does not exist is answered with sta 0, and the count below
    // stays at 2.
    const Json::Value unknown =
        webCall(*service, alice, "/ChannelReport/report", "channelid=4242&type=1");
    EXPECT_EQ(unknown["result"]["sta"].asInt(), 0);
    EXPECT_EQ(unknown["result"]["type"].asInt(), 1);
    EXPECT_EQ(service->webStore().reportCount(), 2u);

    const std::string picture = pngPicture();
    const Json::Value head = webCall(*service, alice, "/Upload/allupload",
                                     "userid=10001&logoid=-1&userpic=" + encodeValue(picture));
    const std::string small = head["rs"]["s"].asString();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the name begins with the folder.
    EXPECT_EQ(small.rfind("upload/group/", 0), 0u) << small;
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/" + small).body, picture);

    // The log upload goes out under the update account, without a session.
    const HttpReply log = httpRequest(service->webPort(), "POST", "/Vms/v_log",
                                      "token_userid=1&UserID=1&token=t&device=6&version=1&"
                                      "product=1&filename=a.log&type=1&error_level=1&"
                                      "error_level_content=crashed");
    // The outcome is read from the JSON body, where this kind puts its status.
    EXPECT_EQ(parseJson(log.body)["status"].asInt(), 200);
}

// The lobby offers to report a room only to the levels whose rights hold it
// (10008: level 4 and up in the shipped table); the report of an anchor from
// the play window (reportt=2) is everyone's.
TEST_F(WebChannelsTest, ReportingARoomNeedsTheRightReportingAnAnchorDoesNot)
{
    struct Case
    {
        const char* login;
        // The fields are sent as written, since what a case leaves out counts too: the third has
        // no reportt and is refused like a report of the room.
        const char* fields;
        int resultCode;
    };
    // Alice is refused in two rooms and erin accepted in two, so the result does not hang on one
    // room. The last case is alice again, in the room of her first refusal, with reportt=2 as the
    // difference that lets her through.
    const Case cases[] = {
        {"alice", "ow=10003&channelid=1001&informing=880001&type=2&source=0&reportt=1", 403},
        {"alice", "ow=10006&channelid=1003&informing=880001&type=2&source=0&reportt=1", 403},
        {"alice", "ow=10003&channelid=1001&informing=880001&type=2&source=0", 403},
        {"erin", "ow=10003&channelid=1001&informing=880005&type=2&source=0&reportt=1", 200},
        {"erin", "ow=10005&channelid=1002&informing=880005&type=2&source=0&reportt=1", 200},
        {"alice", "ow=10003&channelid=1001&informed=10003&informing=10001&type=1&money=0&"
                  "source=0&reportt=2", 200},
    };
    // Counting starts from what the store holds now, so the test does not rely on an empty store.
    std::size_t kept = service->webStore().reportCount();
    for (const Case& c : cases) {
        // Every case logs in anew, so a user with several cases gets a new session for each; the
        // test passwords are the login name with "-pw" added.
        TestUser user = loginUser(*service, c.login, std::string(c.login) + "-pw");
        const Json::Value reply = webCall(*service, user, "/ChannelReport/report", c.fields);
        EXPECT_EQ(reply["resultcode"].asInt(), c.resultCode) << c.login << ' ' << c.fields;
        EXPECT_EQ(reply["result"]["sta"].asInt(), c.resultCode == 200 ? 1 : 0) << c.fields;
        // The expected count runs on through the cases: a refusal must leave it as it was and an
        // accepted report must add exactly one. With three accepted cases it ends three above the
        // start.
        kept += c.resultCode == 200 ? 1 : 0;
        EXPECT_EQ(service->webStore().reportCount(), kept) << c.fields;
    }
}

} // namespace
} // namespace kora::localservice::test
