// Every page the client opens, as it opens it: a GET from the system browser
// or a POST from a web view whose body carries the session token. Hostile
// names from the database and from the address reach a page only escaped.

#include "ServiceHarness.h"
#include "WebClient.h"
#include "util/JsonText.h"

#include <gtest/gtest.h>

namespace kora::localservice::test {
namespace {

// Runs the service in the test process and loads its HTML pages over its web port, checking
// status, content type and pieces of the body. The fixture starts a service and signs Alice in
// before each test, so nothing a test does to a session or profile carries over. Its helpers
// differ in one thing: get sends no session, while post puts a token in the body, and the tests
// compare the two to see what a page gives to whom. The last test leaves the fixture aside,
// because it must change the seed before the service starts.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One row of the table behind PageTargets. The pointers refer to string literals, so copying a row
// is cheap and nothing has to be freed.
struct PageCase
{
    const char* name;
    const char* target; // path and query, as the client sends it
    const char* shows;  // a piece of the page's own content
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PageCase. Without it a failure would print the row as raw bytes.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class WebPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service = startService();
        alice = loginUser(*service, "alice", "alice-pw");
    }

    HttpReply get(const std::string& target)
    {
        return httpRequest(service->webPort(), "GET", target);
    }
    // The way the client's web views load a page of the service.
    HttpReply post(const std::string& target, const std::string& token)
    {
        // The token is the only form field. Whatever else a page needs, such as token_userid,
        // stays in the address just as in a GET.
        return httpRequest(service->webPort(), "POST", target, "token=" + encodeValue(token));
    }
    // The fixture talks plain HTTP, and links in a reply keep the client's scheme, so the expected
    // prefix is http and not https.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(service->webPort()); }

    std::unique_ptr<LocalService> service;
    TestUser alice;
};

class PageTargets : public WebPagesTest, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(PageTargets, AreServedAlikeToAGetAndToAPostWithTheToken)
{
    const PageCase& c = GetParam();
    const HttpReply viaGet = get(c.target);
    const HttpReply viaPost = post(c.target, alice.token);
    // Looping over pointers holds both replies to the same checks without copying them.
    for (const HttpReply* reply : {&viaGet, &viaPost}) {
        EXPECT_EQ(reply->status, 200) << reply->body;
        EXPECT_EQ(reply->contentType, "text/html; charset=utf-8");
        EXPECT_TRUE(contains(reply->body, c.shows)) << reply->body;
        // The tag is left open in the search text so that a script element with attributes is
        // found too.
        EXPECT_FALSE(contains(reply->body, "<script")) << "no page but the noble page runs script";
    }
}

// The last argument turns the row's name into the test's name, for example
// Cases/PageTargets.AreServedAlikeToAGetAndToAPostWithTheToken/HotRooms. Names must therefore be
// unique and hold only letters, digits or underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageTargets,
    ::testing::Values(
        PageCase{"HotRooms", "/index/roomlist", "/room/1001.png\""},
        PageCase{"Category", "/index/roomlist/2", "聊天"},
        PageCase{"SubCategory", "/index/roomlist/1/11", "音乐 - 流行"},
        PageCase{"MemberCategory",
                 "/index/roomlist/4?userid=10001&token_userid=10001&device=6&version=1", "舞蹈"},
        PageCase{"Search",
                 "/Indexroom/seekchannel?keyes=%E6%98%9F%E5%85%89&token_userid=10001&device=6"
                 "&version=1",
                 "data-room=\"1001\""},
        PageCase{"SearchResult", "/Indexroom/seekchannel/device/6/version/1/keys/1002",
                 "data-room=\"1002\""},
        PageCase{"Share",
                 "/Showpc/showshare?ChannelId=1001&AnchorName=%E4%B8%BB%E6%92%ADCarol&Mode=qzone"
                 "&token_userid=10001&device=6&version=1",
                 "分享到QQ空间"},
        PageCase{"Recharge", "/index/pay/originate/IMpersonalcomputer", "充值中心"},
        PageCase{"Contract", "/live/Anchor/channellist?token_userid=10001&device=6&version=1",
                 "主播签约"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebPagesTest, AKindPostedToItsBarePathStaysAKind)
{
    // The search kind and the search page share a path: the kind has no
    // query and its keys (Base64) in the form; the page its keys in the address.
    const std::string form = "token_userid=10001&token=" + encodeValue(alice.token)
                             + "&device=6&version=1&keyes=5pif5YWJ&";
    // The content type tells which of the two handlers answered: JSON means the kind, HTML would
    // mean the page. The target ends in a bare question mark, and that empty query must count as
    // no query.
    const HttpReply kind = httpRequest(service->webPort(), "POST", "/Indexroom/seekchannel?", form);
    EXPECT_EQ(kind.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(parseJson(kind.body)[0]["channelid"].asString(), "1001");
    // A valid token does not turn an unknown path into a page.
    EXPECT_EQ(post("/No/such/page", alice.token).status, 404);
}

TEST_F(WebPagesTest, TheNoblePageIsForTheSignedInUserOnly)
{
    // The data parameter is a JSON object inside a query, so it is percent-encoded whole; its
    // quotes and braces would not be valid in an address as they stand.
    const std::string target =
        "/Noble/index?info=1&data=" + encodeValue("{\"UserID\":10001,\"AnchorID\":10003,"
                                                  "\"AnchorNick\":\"主播Carol\",\"ChannelID\":\"1001\"}")
        + "&token_userid=10001&device=6&version=1";
    // The address already names user 10001 in token_userid, yet that is not enough: no token and
    // an unknown token both give 401.
    EXPECT_EQ(get(target).status, 401);
    EXPECT_EQ(post(target, "0123456789abcdef0123456789abcdef").status, 401);

    // The same address now succeeds, so the token in the body is what made the difference. ASSERT
    // stops here on failure, as the content checks below would only repeat it.
    const HttpReply page = post(target, alice.token);
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_TRUE(contains(page.body, "Alice，您现在是<b>男爵</b>")) << page.body;
    EXPECT_TRUE(contains(page.body, "主播Carol"));
    EXPECT_TRUE(contains(page.body, "/badge/noble/7.png\""));
    EXPECT_TRUE(contains(page.body, "/badge/guard/1.png\""));
    // The two calls the noble window offers its pages, and nothing else.
    EXPECT_TRUE(contains(page.body, "NobleAndWardWidget.Recharge(&#39;" + base()
                                        + "/index/pay/originate/IMpersonalcomputer&#39;)"))
        << page.body;
    EXPECT_TRUE(contains(page.body, "NobleAndWardWidget.CloseWidget()"));
    EXPECT_FALSE(contains(page.body, "<script"));

    // The data is %7B%7D, an empty JSON object, so the page must also be built when no anchor or
    // channel is given.
    const HttpReply renewal = post("/Noble/index?info=2&action=renewal&data=%7B%7D&token_userid=10001",
                                   alice.token);
    ASSERT_EQ(renewal.status, 200);
    EXPECT_TRUE(contains(renewal.body, "续费贵族"));
    EXPECT_EQ(post("/Noble/detail/?info=1&data=%7B%7D&token_userid=10001", alice.token).status,
              200);
}

TEST_F(WebPagesTest, TheRechargePageShowsTheBalanceOfWhoeverSentTheToken)
{
    const std::string target = "/index/pay/originate/IMpersonalcomputer?token_userid=10001";
    // The address names user 10001 in all three requests. Only the one with Alice's token shows a
    // balance, so the amount depends on the session and not on the address.
    EXPECT_TRUE(contains(post(target, alice.token).body, "<b class=\"balance\">1000</b>"));
    EXPECT_FALSE(contains(get(target).body, "class=\"balance\""));
    EXPECT_FALSE(contains(post(target, "wrong").body, "class=\"balance\""));
}

TEST(WebPagesHostileTest, NamesFromTheDatabaseAndTheAddressAreEscaped)
{
    // Holds the five characters that matter in HTML text and attributes: both angle brackets, both
    // quotes and the ampersand. The string below is the same text with each of them replaced by
    // its entity.
    const std::string hostile = "<img src=x onerror=alert(1)>\"'&";
    const std::string escaped = "&lt;img src=x onerror=alert(1)&gt;&quot;&#39;&amp;";
    Json::Value seed = shippedSeedJson();
    // The loop variables are references, so the edits land in seed itself; a copy would leave the
    // names harmless and the test would fail to find them.
    for (Json::Value& room : seed["rooms"]) {
        if (room["id"].asUInt64() == kRoom) {
            room["name"] = "房间" + hostile;
            room["introduce"] = hostile;
        }
    }
    for (Json::Value& user : seed["users"]) {
        // Both nicks are changed because some pages show the anchor and others the signed-in user.
        if (user["id"].asUInt64() == kCarol || user["id"].asUInt64() == kAlice) {
            user["nick"] = "昵称" + hostile;
        }
    }
    auto service = startService(SeedStore::fromJsonText(compactJson(seed)), testOptions());
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    const std::string sent = encodeValue(hostile);
    // Each target must show the hostile text at least once, since the loop requires the escaped
    // form. Where the address is harmless, as in the search for 1001, the text can only have come
    // from the seed.
    const std::string targets[] = {
        "/index/roomlist",
        "/index/roomlist/1",
        "/Indexroom/seekchannel?keyes=" + sent,
        "/Indexroom/seekchannel?keyes=1001",
        "/live/Channel/channelinfo?UserId=10001&token_userid=10001",
        "/Showpc/showshare?ChannelId=1001&Mode=weibo&AnchorName=" + sent,
        "/live/Anchor/channellist",
        "/index/pay/originate/IMpersonalcomputer?token_userid=10001",
        "/Noble/index?info=1&token_userid=10001&data="
            + encodeValue("{\"AnchorNick\":" + compactJson(Json::Value(hostile))
                          + ",\"ChannelID\":\"1001\"}"),
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const HttpReply page = httpRequest(service->webPort(), "POST", target,
                                           "token=" + encodeValue(alice.token));
        ASSERT_EQ(page.status, 200) << page.body;
        EXPECT_FALSE(contains(page.body, "<img src=x")) << page.body;
        // Escaping leaves the words onerror=alert(1) readable in the page, so the search includes
        // the raw closing bracket, which correct escaping turns into &gt;.
        EXPECT_FALSE(contains(page.body, "onerror=alert(1)>")) << page.body;
        // Asking for the escaped form as well keeps a page that merely drops the name from
        // passing.
        EXPECT_TRUE(contains(page.body, escaped)) << page.body;
    }
}

} // namespace
} // namespace kora::localservice::test
