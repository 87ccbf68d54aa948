// The load balancer's look-ups and the web API's form requests.

#include "ServiceHarness.h"
#include "WebClient.h"
#include "http/WebApi.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include "testsupport/Wait.h"

namespace kora::localservice::test {
namespace {

// Runs requests against a live service on its load-balancer and web ports, then checks the reply.
// For the web API's form requests the verdict is read from the resultcode inside the JSON body,
// not only from the HTTP status. The fixture starts a service for each test, and tests that need a
// session log in first because the token in their form comes from that login. The form-decoding
// cases at the end call parseForm directly and need no service.
class HttpTest : public ::testing::Test
{
protected:
    std::unique_ptr<LocalService> service = startService();
};

TEST_F(HttpTest, LoadBalancerNamesTheAccessServerAndTheMediaServer)
{
    const HttpReply access = httpRequest(service->lbPort(), "GET", "/");
    EXPECT_EQ(access.status, 200);
    EXPECT_EQ(access.body, "127.0.0.1:" + std::to_string(service->accessPort()));
    const HttpReply media = httpRequest(service->lbPort(), "GET", "/media");
    EXPECT_EQ(media.status, 200);
    // The media address is written out here while the access port is asked of the service, so a
    // change to the media address the tests start with must be made here too.
    EXPECT_EQ(media.body, "127.0.0.1:9999");
    // An unknown path gives 404; a known path with the wrong method gives 405.
    EXPECT_EQ(httpRequest(service->lbPort(), "GET", "/other").status, 404);
    EXPECT_EQ(httpRequest(service->lbPort(), "POST", "/").status, 405);
}

TEST_F(HttpTest, UserInfoKindAnswersTheProfileForALiveToken)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    // Alice asks about another user: the token fields say who is asking, userid says whose profile
    // is wanted.
    const HttpReply reply =
        httpRequest(service->webPort(), "POST", "/Showpc/getUserInfo", form(alice, "userid=10003"));
    ASSERT_EQ(reply.status, 200);
    const Json::Value json = parseJson(reply.body);
    EXPECT_EQ(json["resultcode"].asInt(), 200);
    const Json::Value& result = json["result"];
    EXPECT_EQ(result["userID"].asUInt64(), 10003u);
    EXPECT_EQ(result["nickName"].asString(), "主播Carol");
    EXPECT_EQ(result["Lumonum"].asString(), "880003");
    EXPECT_EQ(result["sign"].asString(), "每晚八点不见不散");
    EXPECT_EQ(result["level"].asInt(), 20);
    // isNull holds for a missing member as well as for an explicit null, so either form of reply
    // passes.
    EXPECT_TRUE(result["birthday"].isNull());
}

TEST_F(HttpTest, ChannelInfoKindAnswersTheRoom)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    const HttpReply reply = httpRequest(service->webPort(), "POST", "/Channelpc/channelInfo",
                                        form(alice, "channelid=1001&userID=10001"));
    const Json::Value json = parseJson(reply.body);
    // asString also turns a JSON number into text, so this passes whether the code is sent as 200
    // or "200".
    EXPECT_EQ(json["resultcode"].asString(), "200");
    EXPECT_EQ(json["result"]["channelid"].asUInt64(), 1001u);
    EXPECT_EQ(json["result"]["title"].asString(), "星光大厅");
    EXPECT_EQ(json["result"]["iconid"].asInt(), 1);

    const Json::Value unknown = parseJson(httpRequest(service->webPort(), "POST",
                                                      "/Channelpc/channelInfo",
                                                      form(alice, "channelid=4242"))
                                              .body);
    EXPECT_EQ(unknown["resultcode"].asInt(), 404);
    // A refusal leaves the result out entirely; an empty or null result would fail here.
    EXPECT_FALSE(unknown.isMember("result"));
}

TEST_F(HttpTest, VisitRecordsListTheRoomsEnteredLatestFirst)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    // The order of the two entries matters: 1001 then 1002 must come back as 1002, 1001.
    ASSERT_EQ(enterRoom(alice, 1001).header.status, kStatusOk);
    ASSERT_EQ(enterRoom(alice, 1002).header.status, kStatusOk);
    const Json::Value json = parseJson(
        httpRequest(service->webPort(), "POST", "/Channelpc/history",
                    form(alice, "userid=10001&rows=10&action=1"))
            .body);
    EXPECT_EQ(json["action"].asInt(), 1);
    ASSERT_EQ(json["result"].size(), 2u);
    EXPECT_EQ(json["result"][0]["roomiD"].asString(), "1002");
    EXPECT_EQ(json["result"][1]["roomiD"].asString(), "1001");
    EXPECT_EQ(json["result"][0]["online"].asInt(), 1);
}

// Which token fields a case sends. rightToken counts only when sendToken is set, so its value in
// NoToken has no effect.
struct TokenCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    bool sendUser;
    bool sendToken;
    bool rightToken;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class WebTokens : public HttpTest, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(WebTokens, WithoutTheLiveTokenOnlyARefusalComesBack)
{
    // Every case logs in, even one that sends no field, so a refusal comes from the form and not
    // from a missing session.
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    std::string body;
    if (GetParam().sendUser) {
        body += "token_userid=10001&";
    }
    if (GetParam().sendToken) {
        body += "token=" + (GetParam().rightToken ? alice.token : std::string(32, 'f')) + "&";
    }
    // WrongToken, for example, sends token_userid=10001&token=ff...f&userid=10003.
    body += "userid=10003";
    const Json::Value json =
        parseJson(httpRequest(service->webPort(), "POST", "/Showpc/getUserInfo", body).body);
    EXPECT_EQ(json["resultcode"].asInt(), 401);
    EXPECT_FALSE(json.isMember("result"));
}

// NoUser carries the right token, which shows that a token without its user is not enough.
INSTANTIATE_TEST_SUITE_P(Cases, WebTokens,
                         ::testing::Values(TokenCase{"NoFields", false, false, false},
                                           TokenCase{"NoToken", true, false, false},
                                           TokenCase{"NoUser", false, true, true},
                                           TokenCase{"WrongToken", true, true, false}),
                         [](const ::testing::TestParamInfo<TokenCase>& info) {
                             return info.param.name;
                         });

TEST_F(HttpTest, ATokenEndsWithItsSession)
{
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    const std::string body = form(alice, "userid=10003");
    // Proves the body is accepted while the session lives, so the later 401 can only come from the
    // session's end.
    EXPECT_EQ(parseJson(httpRequest(service->webPort(), "POST", "/Showpc/getUserInfo", body).body)
                  ["resultcode"]
                      .asInt(),
              200);
    alice.access->close();
    // This sees only the client's side closed; the service may notice later, hence the polling
    // below with the same body.
    ASSERT_TRUE(alice.access->waitClosed());
    // The session ends when the service sees the connection gone.
    const bool refused = testsupport::waitUntil([&] {
        return parseJson(httpRequest(service->webPort(), "POST", "/Showpc/getUserInfo", body).body)
                   ["resultcode"]
                       .asInt()
               == 401;
    }, std::chrono::seconds(5), std::chrono::milliseconds(20));
    EXPECT_TRUE(refused);
}

TEST_F(HttpTest, UnknownPathsAndMethodsAreRefused)
{
    EXPECT_EQ(httpRequest(service->webPort(), "POST", "/No/such").status, 404);
    // A GET is a page or a picture: a kind's path is neither.
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/Showpc/getUserInfo").status, 404);
    EXPECT_EQ(httpRequest(service->webPort(), "PUT", "/Showpc/getUserInfo").status, 405);
    // The update check needs no session: no update is on offer.
    const Json::Value update = parseJson(
        httpRequest(service->webPort(), "POST", "/Vms/v_http", "device=6&version=1").body);
    EXPECT_EQ(update["status"].asInt(), 100);
}

struct FormCase
{
    const char* name;
    const char* body;
    // Compared as a whole map: an extra or missing key fails, but the order of the pairs is not
    // checked.
    std::map<std::string, std::string> fields;
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormDecoding : public ::testing::TestWithParam<FormCase>
{
};

TEST_P(FormDecoding, DecodesEveryPair)
{
    EXPECT_EQ(parseForm(GetParam().body), GetParam().fields);
}

// PercentAndPlus needs pairs split before escapes are decoded: %26 and %3D become & and = inside
// the value without starting a new pair. In BrokenEscape, %G1 is not hexadecimal, so a keeps an
// empty value and b is still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormDecoding,
    ::testing::Values(
        FormCase{"Empty", "", {}},
        FormCase{"TrailingAmpersand", "a=1&b=2&", {{"a", "1"}, {"b", "2"}}},
        FormCase{"PercentAndPlus", "name=%E5%A4%A7+%26+x%3D1", {{"name", "大 & x=1"}}},
        FormCase{"KeyWithoutValue", "flag&x=", {{"flag", ""}, {"x", ""}}},
        FormCase{"LastValueWins", "a=1&a=2", {{"a", "2"}}},
        FormCase{"BrokenEscape", "a=%G1&b=ok", {{"a", ""}, {"b", "ok"}}}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

} // namespace
} // namespace kora::localservice::test
