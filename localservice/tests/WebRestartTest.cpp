// What the web API changes survives a restart of the service on the same run
// folder: profile edits and head pictures, collections with their notes,
// remarks, channel names, head pictures and photos, and the uploads behind them.

#include "ServiceHarness.h"
#include "WebClient.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace kora::localservice::test {
namespace {

// Two services run one after the other on one folder: the first takes the changes and is destroyed
// at the end of the inner block, the second has only the folder to answer from.
TEST(WebRestartTest, WebChangesAreFoundAfterARestart)
{
    // Declared outside the block, so that the folder outlives both services.
    testsupport::TempDir folder;
    // Two different sizes, so that the head picture and the channel photo cannot pass for each
    // other when they are fetched below.
    const std::string picture = pngOfSize(120);
    const std::string photo = pngOfSize(140);
    {
        const std::unique_ptr<LocalService> service = startService(folder.str());
        TestUser alice = loginUser(*service, "alice", "alice-pw");
        TestUser carol = loginUser(*service, "carol", "carol-pw");
        // EXPECT rather than ASSERT: a refused change is reported with its path and the remaining
        // ones are still sent.
        const auto ok = [&](const TestUser& user, const std::string& path, const std::string& fields) {
            EXPECT_EQ(webCall(*service, user, path, fields)["resultcode"].asInt(), 200) << path;
        };
        ok(alice, "/Showpc/edituserinfo",
           "userID=10001&nickName=" + encodeValue("新爱丽丝") + "&province=44&city=4401&sex=2");
        ok(alice, "/User/updateuserlogo", "userid=10001&logoid=-1&userpic=" + encodeValue(picture));
        ok(alice, "/Channelpc/collection", "userid=10001&channelid=1002&action=1");
        // The note goes to the row that the call before it added; colllist must later show the two
        // as one row.
        ok(alice, "/Channelpc/collection",
           "userid=10001&channelid=1002&channelmark=" + encodeValue("深夜") + "&action=2");
        ok(carol, "/Channelpc/channelmark",
           "userid=10003&channelid=1001&channelmark=" + encodeValue("主场") + "&action=2");
        // This call takes a JSON body where the others take form fields.
        ok(carol, "/Connector/queryapphomepage", R"({"channelid":1001,"channelname":"星光大厅二号"})");
        ok(carol, "/Channelpc/editchannelpic", "channelid=1001&iconid=12");
        ok(carol, "/Channelpc/editchannelphoto", "channelid=1001&picname=" + encodeValue(photo));
    }

    const std::unique_ptr<LocalService> service = startService(folder.str());
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser carol = loginUser(*service, "carol", "carol-pw");

    const Json::Value profile = webCall(*service, alice, "/Showpc/getUserInfo", "userid=10001")["result"];
    EXPECT_EQ(profile["nickName"].asString(), "新爱丽丝");
    // Only the code city=4401 was sent; the name is the service's own answer to it.
    EXPECT_EQ(profile["cityName"].asString(), "广州");
    EXPECT_EQ(profile["sex"].asInt(), 2);
    // The logo comes back as a path without its leading slash, and what it serves must equal the
    // uploaded bytes.
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/" + profile["logo"].asString()).body, picture);

    const Json::Value collection =
        webCall(*service, alice, "/Channelpc/colllist", "userid=10001&rows=100")["result"];
    // Stops the test here on any other size, since the checks below read row 0.
    ASSERT_EQ(collection.size(), 1u);
    EXPECT_EQ(collection[0]["roomiD"].asString(), "1002");
    EXPECT_EQ(collection[0]["remark"].asString(), "深夜");

    const Json::Value own = webCall(*service, carol, "/Channelpc/channelList", "uid=10003")["result"];
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["remark"].asString(), "主场");
    EXPECT_EQ(own[0]["roomname"].asString(), "星光大厅二号");

    // Alice reads what Carol changed, so the edits must show to another user too.
    const Json::Value channel =
        webCall(*service, alice, "/Channelpc/channelInfo", "channelid=1001")["result"];
    EXPECT_EQ(channel["title"].asString(), "星光大厅二号");
    EXPECT_EQ(channel["iconid"].asInt(), 12);
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/" + channel["pic"].asString()).body, photo);
}

} // namespace
} // namespace kora::localservice::test
