// The web API's profile kinds: edits of the own profile, the province and
// city lists, and head pictures (stock, uploaded, refused).

#include "ServiceHarness.h"
#include "WebClient.h"

#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>
#include <json/json.h>

namespace kora::localservice::test {
namespace {

// Calls the web API as a signed-in user to edit profiles, list provinces and cities and change
// head pictures, then reads the result back through the API or the picture host. Most checks look
// at resultcode, a field of the JSON reply, not at the HTTP status. The fixture builds its service
// and Alice's session as member initializers, and the refusal suites derive from it to compare the
// profile before and after a call. The body limit test instead writes to a raw socket, as it must
// announce a length it never sends.
class WebProfileTest : public ::testing::Test
{
protected:
    // Reads any user's profile through Alice's session. If the reply has no result, the value is a
    // JSON null, so comparisons with expected fields then fail.
    Json::Value profileOf(std::uint64_t userId)
    {
        return webCall(*service, alice, "/Showpc/getUserInfo",
                       "userid=" + std::to_string(userId))["result"];
    }

    // Must stay above alice: members are initialized in the order they are declared, and her login
    // needs the running service. GoogleTest builds a new fixture object for each test, so edits do
    // not carry over.
    std::unique_ptr<LocalService> service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
};

TEST_F(WebProfileTest, AnEditOfTheOwnProfileIsShownToEveryone)
{
    // The nick contains an ampersand, which would end the field early if encodeValue did not
    // encode it.
    const Json::Value reply = webCall(
        *service, alice, "/Showpc/edituserinfo",
        "userID=10001&nickName=" + encodeValue("爱丽丝 & co") + "&sign=" + encodeValue("新签名")
            + "&sex=2&birthday=1996-6-1&constellation=3&zodiac=4&province=44&city=4403&explain="
            + encodeValue("<b>hi</b>"));
    EXPECT_EQ(reply["resultcode"].asInt(), 200);

    TestUser bob = loginUser(*service, "bob", "bob-pw");
    // Read through Bob's session, so the edit must have reached the service's shared data and not
    // just Alice's view.
    const Json::Value seen =
        webCall(*service, bob, "/Showpc/getUserInfo", "userid=10001")["result"];
    EXPECT_EQ(seen["nickName"].asString(), "爱丽丝 & co");
    EXPECT_EQ(seen["sign"].asString(), "新签名");
    EXPECT_EQ(seen["sex"].asInt(), 2);
    EXPECT_EQ(seen["birthday"].asString(), "1996-6-1");
    EXPECT_EQ(seen["province"].asInt(), 44);
    // The edit sent only numbers; the service adds the names, 44 giving 广东 and 4403 giving 深圳.
    EXPECT_EQ(seen["provinceName"].asString(), "广东");
    EXPECT_EQ(seen["cityName"].asString(), "深圳");
    // The API returns the markup as typed, because JSON is not HTML; escaping is the business of
    // the pages.
    EXPECT_EQ(seen["explain"].asString(), "<b>hi</b>");
    EXPECT_EQ(seen["constellation"].asInt(), 3);

    // The short edit changes name and sign only.
    EXPECT_EQ(webCall(*service, alice, "/Showpc/edituserinfo",
                      "userID=10001&nickName=Alice2&sign=")["resultcode"]
                  .asInt(),
              200);
    // An absent field and an empty one differ: sign was sent empty and is cleared, while city was
    // not sent and keeps its value from the first edit.
    const Json::Value after = profileOf(10001);
    EXPECT_EQ(after["nickName"].asString(), "Alice2");
    EXPECT_EQ(after["sign"].asString(), "");
    EXPECT_EQ(after["cityName"].asString(), "深圳");
}

// A row of refused edits. fields is a std::string because one row is built at run time, and code
// is the resultcode in the reply.
struct EditCase
{
    const char* name;
    std::string fields;
    int code;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class WebProfileRefusals : public WebProfileTest, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(WebProfileRefusals, ChangeNothing)
{
    // The whole profile is kept, not just the field under test, so an edit that stored some fields
    // before it was refused would be noticed.
    const Json::Value before = profileOf(10001);
    EXPECT_EQ(webCall(*service, alice, "/Showpc/edituserinfo", GetParam().fields)["resultcode"]
                  .asInt(),
              GetParam().code);
    EXPECT_EQ(profileOf(10001), before);
}

// A missing userID gives 403 like a foreign one; it is not taken to mean the caller. An empty nick
// is refused although an empty sign is accepted. The byte rows are different ways to break UTF-8:
// FF occurs in no character, C0 AF is a two-byte form of the slash, E4 BD lacks its third byte,
// and ED A0 80 encodes a surrogate. The NUL row is valid UTF-8 but refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebProfileRefusals,
    ::testing::Values(
        EditCase{"AnotherUsersProfile", "userID=10002&nickName=Mallory", 403},
        EditCase{"NoUser", "nickName=Mallory", 403},
        EditCase{"EmptyNick", "userID=10001&nickName=", 400},
        EditCase{"LongNick", "userID=10001&nickName=" + std::string(65, 'x'), 400},
        EditCase{"SexOutOfRange", "userID=10001&sex=7", 400},
        EditCase{"SexNoNumber", "userID=10001&sex=man", 400},
        EditCase{"BadBirthday", "userID=10001&birthday=tomorrow", 400},
        EditCase{"UnknownProvince", "userID=10001&province=99&city=0", 400},
        EditCase{"CityOutsideProvince", "userID=10001&province=33&city=4401", 400},
        // Bytes that are no UTF-8 would reach every page and JSON reply.
        EditCase{"NickNotUtf8", "userID=10001&nickName=Al%FFice", 400},
        EditCase{"NickOverlongSlash", "userID=10001&nickName=a%C0%AFb", 400},
        EditCase{"SignCutCharacter", "userID=10001&sign=%E4%BD", 400},
        EditCase{"ExplainSurrogate", "userID=10001&explain=%ED%A0%80", 400},
        EditCase{"NickNulByte", "userID=10001&nickName=Al%00ice", 400}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// A profile is asked for by a form field (the room) or by a JSON object
// behind the session fields (the friends' list); both name the same user.
TEST_F(WebProfileTest, AProfileIsAskedForByAFormFieldOrAJsonObject)
{
    struct Case
    {
        const char* name;
        std::string fields;
        int resultCode;
    };
    // The id must be a JSON number: the same digits in quotes give 404, just as an unknown user or
    // an empty request does.
    const Case cases[] = {
        {"form", "userid=10001", 200},
        {"json", R"({"userid":10001})", 200},
        {"json of nobody", R"({"userid":999999})", 404},
        {"json not a number", R"({"userid":"10001"})", 404},
        {"neither", "", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json::Value reply = webCall(*service, alice, "/Showpc/getUserInfo", c.fields);
        EXPECT_EQ(reply["resultcode"].asInt(), c.resultCode);
        // Only a successful reply has a profile whose id can be compared.
        if (c.resultCode == 200) {
            EXPECT_EQ(reply["result"]["userID"].asUInt64(), 10001u);
        }
    }
}

TEST_F(WebProfileTest, ProvincesAndCitiesComeFromTheSeed)
{
    // One call serves both lists: reid 0 asks for the provinces, and a province's id asks for its
    // cities.
    const Json::Value provinces = webCall(*service, alice, "/Showpc/getcitylist", "reid=0");
    ASSERT_TRUE(provinces.isArray());
    // ASSERT is needed before indexing, so that a shorter list ends the test here instead of
    // failing in confusing ways on entry 2.
    ASSERT_EQ(provinces.size(), 4u);
    EXPECT_EQ(provinces[2]["id"].asInt(), 33);
    EXPECT_EQ(provinces[2]["name"].asString(), "浙江");
    const Json::Value cities = webCall(*service, alice, "/Showpc/getcitylist", "reid=33");
    ASSERT_EQ(cities.size(), 3u);
    EXPECT_EQ(cities[0]["name"].asString(), "杭州");
    // An unknown province yields no entries.
    EXPECT_EQ(webCall(*service, alice, "/Showpc/getcitylist", "reid=12345").size(), 0u);
}

TEST_F(WebProfileTest, AStockHeadPictureIsChosenByNumber)
{
    const Json::Value reply =
        webCall(*service, alice, "/User/updateuserlogo", "userid=10001&logoid=3");
    EXPECT_EQ(reply["resultcode"].asInt(), 200);
    EXPECT_EQ(profileOf(10001)["logo"].asString(), "head/3.png");
}

TEST_F(WebProfileTest, AnUploadedHeadPictureIsServedByThePictureHost)
{
    const std::string picture = pngPicture();
    // A logoid of -1 says that the picture follows in userpic. Its bytes are binary, so they are
    // percent-encoded to survive the form.
    const Json::Value reply = webCall(*service, alice, "/User/updateuserlogo",
                                      "userid=10001&logoid=-1&userpic=" + encodeValue(picture));
    ASSERT_EQ(reply["resultcode"].asInt(), 200);
    const std::string logo = profileOf(10001)["logo"].asString();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // what follows the dash is left open.
    EXPECT_EQ(logo.rfind("upload/head/10001-", 0), 0u) << logo;
    // The profile stores the path without a leading slash, so one is added for the request.
    const HttpReply served = httpRequest(service->webPort(), "GET", "/" + logo);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.contentType, "image/png");
    EXPECT_EQ(served.body, picture);

    // A new picture replaces the old one, which is gone from the host.
    const std::string second = pngOfSize(100);
    ASSERT_EQ(webCall(*service, alice, "/User/updateuserlogo",
                      "userid=10001&logoid=-1&userpic=" + encodeValue(second))["resultcode"]
                  .asInt(),
              200);
    const std::string newLogo = profileOf(10001)["logo"].asString();
    // The path has to change with the picture; under the same path the old picture could not
    // answer 404 below.
    EXPECT_NE(newLogo, logo);
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/" + newLogo).body, second);
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/" + logo).status, 404);
}

// A row of refused head pictures, with the resultcode each must get.
struct UploadCase
{
    const char* name;
    std::string fields;
    int code;
};

void PrintTo(const UploadCase& c, std::ostream* os)
{
    *os << c.name;
}

class WebUploadRefusals : public WebProfileTest, public ::testing::WithParamInterface<UploadCase>
{
};

TEST_P(WebUploadRefusals, KeepTheHeadPicture)
{
    // Comparing the stored path is enough here, since an accepted picture of either sort would
    // change it.
    const std::string before = profileOf(10001)["logo"].asString();
    EXPECT_EQ(webCall(*service, alice, "/User/updateuserlogo", GetParam().fields)["resultcode"]
                  .asInt(),
              GetParam().code);
    EXPECT_EQ(profileOf(10001)["logo"].asString(), before);
}

// The codes keep the reasons apart: 403 for another user's picture, 400 when neither a number nor
// a picture is chosen, 415 for bytes that are no picture, with an empty upload among them, and 413
// for one byte more than the file limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebUploadRefusals,
    ::testing::Values(
        UploadCase{"AnotherUser", "userid=10002&logoid=3", 403},
        UploadCase{"NoChoice", "userid=10001", 400},
        UploadCase{"NotAPicture",
                   "userid=10001&logoid=-1&userpic=" + encodeValue("#!/bin/sh\necho hi\n"), 415},
        UploadCase{"Empty", "userid=10001&logoid=-1&userpic=", 415},
        // Within the body limit (sent unencoded), but over the picture limit.
        UploadCase{"OverThePictureLimit",
                   "userid=10001&logoid=-1&userpic=" + pngOfSize(Uploads::kMaxFileBytes + 1), 413}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return info.param.name; });

// The status line a request with a declared body length gets, without
// sending the body.
std::string statusForDeclaredLength(std::uint16_t port, const std::string& path,
                                    std::size_t length)
{
    Poco::Net::StreamSocket socket(Poco::Net::SocketAddress("127.0.0.1", port));
    // If the service waited for the body, both sides would wait for each other. After ten seconds
    // Poco throws a timeout instead, and the test fails rather than hangs.
    socket.setReceiveTimeout(Poco::Timespan(10, 0));
    // The blank line at the end completes the header, so the service has all it needs to judge the
    // length.
    const std::string head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    socket.sendBytes(head.data(), static_cast<int>(head.size()));
    char buffer[256] = {};
    // One byte of the buffer is held back, so the text stays terminated by the zeros it was filled
    // with.
    const int received = socket.receiveBytes(buffer, sizeof buffer - 1);
    // The count can be zero when the connection closes, or negative. Clamping it to zero matters
    // because a negative number cast to size_t would become a huge length.
    const std::string reply(buffer, static_cast<std::size_t>(std::max(received, 0)));
    // Cuts at the first line end, which leaves for example HTTP/1.1 413 Request Entity Too Large.
    // With no line end, find gives npos and the whole text is returned.
    return reply.substr(0, reply.find("\r\n"));
}

TEST_F(WebProfileTest, ABodyOverTheLimitOfItsKindIsRefusedBeforeItIsRead)
{
    // One byte over the limit is the smallest length that must be refused, so this pins the exact
    // boundary.
    EXPECT_EQ(statusForDeclaredLength(service->webPort(), "/User/updateuserlogo",
                                      WebApi::kMaxUploadBodyBytes + 1),
              "HTTP/1.1 413 Request Entity Too Large");
    // Other kinds take small forms only.
    EXPECT_EQ(statusForDeclaredLength(service->webPort(), "/Showpc/edituserinfo",
                                      WebApi::kMaxBodyBytes + 1),
              "HTTP/1.1 413 Request Entity Too Large");
}

TEST_F(WebProfileTest, AnchorLevelsAndPicturesComeFromTheSeed)
{
    const Json::Value level = webCall(*service, alice, "/Anchor/anchorLevelInfo", "userid=10003");
    EXPECT_EQ(level["resultcode"].asInt(), 200);
    EXPECT_EQ(level["result"]["level"].asInt(), 12);
    EXPECT_EQ(level["result"]["accumulatedvalue"].asInt(), 12400);
    EXPECT_EQ(level["result"]["remaindervalue"].asInt(), 600);

    const Json::Value picture = webCall(*service, alice, "/Anchor/starAnchorImg", "userid=10003");
    EXPECT_EQ(picture["resultcode"].asInt(), 200);
    EXPECT_EQ(picture["result"]["userid"].asUInt64(), 10003u);
    EXPECT_EQ(picture["result"]["img"].asString(), "anchor/carol.png");
    // User 10002 has no such picture to show and gets resultcode 100, not the 404 that an unknown
    // profile gets.
    EXPECT_EQ(webCall(*service, alice, "/Anchor/starAnchorImg", "userid=10002")["resultcode"]
                  .asInt(),
              100);
}

} // namespace
} // namespace kora::localservice::test
