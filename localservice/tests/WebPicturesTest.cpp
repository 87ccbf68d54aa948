// The picture host and the lobby's pages.

#include "ServiceHarness.h"
#include "WebClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kora::localservice::test {
namespace {

namespace fs = std::filesystem;

// Fills a picture folder on disk, starts a service on it and checks over HTTP which paths yield a
// file, then what the lobby's room lists, search and channel administration pages show. The
// fixture lays out good pictures, a text file, a file outside the root and a link to it before the
// service starts, and each test gets its own set. The path table depends on that layout, so a
// change to one needs a look at the other. The page tests rest on the rooms and users of the
// shipped seed instead.
void writeFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class WebPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ServiceOptions options = testOptions();
        // The same options go to the service below, so the files written here lie in the folder it
        // serves from.
        root = options.pictureRoot;
        writeFile(fs::path(root) / "gift" / "rose.png", pngPicture());
        // The three bytes are the signature a JPEG file starts with; the rest is no real image,
        // which is enough for a test that looks only at status and content type.
        writeFile(fs::path(root) / "head" / "alice.jpg", "\xff\xd8\xff jpeg");
        writeFile(fs::path(root) / "gift" / "notes.txt", "not a picture");
        // Files outside the root that a path must never reach.
        const fs::path outside = fs::path(root).parent_path() / "secret.png";
        // The content is the very word that AreServedOnlyInsideTheRoot searches refused replies
        // for, so a leak would show in the body.
        writeFile(outside, "secret");
        // A path through this link has no dots in it and ends in .png, so looking at the text of
        // the path is not enough; the link's target has to be considered.
        fs::create_symlink(outside, fs::path(root) / "link.png");
        service = std::make_unique<LocalService>(shippedSeed(), options);
        service->start();
    }

    HttpReply get(const std::string& path)
    {
        return httpRequest(service->webPort(), "GET", path);
    }

    std::string root;
    std::unique_ptr<LocalService> service;
};

// A row of the path table. contentType is compared only when status is 200, so the refused rows
// leave it empty.
struct PictureCase
{
    const char* name;
    const char* path;
    int status;
    const char* contentType;
};

// Shows the row's name in GoogleTest's messages in place of its bytes.
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class PicturePaths : public WebPicturesTest, public ::testing::WithParamInterface<PictureCase>
{
};

TEST_P(PicturePaths, AreServedOnlyInsideTheRoot)
{
    const HttpReply reply = get(GetParam().path);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    if (GetParam().status == 200) {
        EXPECT_EQ(reply.contentType, GetParam().contentType);
    } else {
        // The status alone would not show a refusal that still carried the outside file's content.
        EXPECT_EQ(reply.body.find("secret"), std::string::npos);
    }
}

// A 400 goes to paths refused for their form, a 404 to well-formed paths that lead to no picture
// to serve. The form counts even where the file exists: /./gift/rose.png is refused though
// /gift/rose.png is served. The encoded rows check that decoding comes first:
// /gift/%2e%2e/%2e%2e/secret.png becomes /gift/../../secret.png, which climbs from gift to the
// root and then to its parent, where secret.png lies.
INSTANTIATE_TEST_SUITE_P(
    Cases, PicturePaths,
    ::testing::Values(PictureCase{"Gift", "/gift/rose.png", 200, "image/png"},
                      PictureCase{"Head", "/head/alice.jpg", 200, "image/jpeg"},
                      PictureCase{"Missing", "/gift/tulip.png", 404, ""},
                      PictureCase{"NotAPicture", "/gift/notes.txt", 404, ""},
                      PictureCase{"Folder", "/gift", 404, ""},
                      PictureCase{"UpOneLevel", "/../secret.png", 400, ""},
                      PictureCase{"UpInside", "/gift/../../secret.png", 400, ""},
                      PictureCase{"EncodedUp", "/gift/%2e%2e/%2e%2e/secret.png", 400, ""},
                      PictureCase{"EncodedSlash", "/gift%2f..%2f..%2fsecret.png", 400, ""},
                      PictureCase{"Backslash", "/gift\\..\\..\\secret.png", 400, ""},
                      PictureCase{"DoubleSlash", "//secret.png", 400, ""},
                      PictureCase{"Dot", "/./gift/rose.png", 400, ""},
                      PictureCase{"Nul", "/gift/rose.png%00.png", 400, ""},
                      PictureCase{"LinkOutside", "/link.png", 404, ""},
                      PictureCase{"UploadUp", "/upload/../secret.png", 400, ""},
                      PictureCase{"UploadKeys", "/upload/../tls/ca-key.pem", 400, ""}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST_F(WebPicturesTest, HeadOfAPictureCarriesNoBody)
{
    const HttpReply reply = httpRequest(service->webPort(), "HEAD", "/gift/rose.png");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.empty());
}

TEST_F(WebPicturesTest, TheRoomListsLinkEveryRoomOfTheirCategory)
{
    const std::string base = "http://127.0.0.1:" + std::to_string(service->webPort());
    const HttpReply hot = get("/index/roomlist");
    ASSERT_EQ(hot.status, 200);
    EXPECT_EQ(hot.contentType, "text/html; charset=utf-8");
    // The closing quote is part of the search, so a longer number such as 10011 would not count as
    // room 1001.
    EXPECT_NE(hot.body.find("href=\"" + base + "/1001\""), std::string::npos);
    EXPECT_NE(hot.body.find("href=\"" + base + "/1002\""), std::string::npos);
    EXPECT_EQ(hot.body.find("<script"), std::string::npos);

    // Room 1001 belongs to category 1 and its subcategory 11; the negative checks show that a list
    // filters and does not simply print all rooms.
    const HttpReply music = get("/index/roomlist/1");
    EXPECT_NE(music.body.find(base + "/1001\""), std::string::npos);
    EXPECT_EQ(music.body.find(base + "/1002\""), std::string::npos);
    const HttpReply pop = get("/index/roomlist/1/11");
    EXPECT_NE(pop.body.find(base + "/1001\""), std::string::npos);
    const HttpReply folk = get("/index/roomlist/1/12");
    EXPECT_EQ(folk.body.find(base + "/1001\""), std::string::npos);

    EXPECT_EQ(get("/index/roomlist/9").status, 404);
    // Category 2 and subcategory 11 both exist, but 11 lies under category 1, so the pair is
    // unknown and gives 404 rather than an empty list.
    EXPECT_EQ(get("/index/roomlist/2/11").status, 404);
}

TEST_F(WebPicturesTest, TheSearchPageShowsTheTextEscaped)
{
    // The keyword decodes to an opening script tag and one more character, and the page repeats it
    // to the user.
    const HttpReply page = get("/Indexroom/seekchannel?keyes=%3Cscript%3E%E6%98%9F");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;"), std::string::npos);
    const HttpReply found = get("/Indexroom/seekchannel?keyes=%E6%98%9F%E5%85%89");
    EXPECT_NE(found.body.find("/1001\""), std::string::npos);
    EXPECT_EQ(found.body.find("/1002\""), std::string::npos);
    // The keyword may also come as a name and value pair in the path, here keys followed by 1002.
    const HttpReply inPath = get("/Indexroom/seekchannel/device/6/version/1/keys/1002");
    EXPECT_NE(inPath.body.find("/1002\""), std::string::npos);
}

TEST_F(WebPicturesTest, TheChannelAdministrationPageListsTheManagedChannels)
{
    // The page knows its user by a ticket the user's client asked for.
    auto pageOf = [&](const char* login, const char* password, std::uint64_t id) {
        // Login and ticket go through the API, but the page itself is fetched by a plain GET
        // without a token, so the ticket alone proves who asks.
        TestUser user = loginUser(*service, login, password);
        const Json::Value reply = webCall(*service, user, "/Channelpc/pageticket", "");
        return get("/live/Channel/channelinfo?UserId=" + std::to_string(id)
                   + "&ticket=" + reply["ticket"].asString());
    };
    const HttpReply erin = pageOf("erin", "erin-pw", kErin);
    ASSERT_EQ(erin.status, 200);
    EXPECT_NE(erin.body.find("data-room=\"1001\""), std::string::npos);
    EXPECT_NE(erin.body.find("data-room=\"1002\""), std::string::npos);
    EXPECT_NE(erin.body.find("主播Carol (6)"), std::string::npos);
    // Bob manages no channel: he gets a page with no rooms, not an error.
    const HttpReply bob = pageOf("bob", "bob-pw", kBob);
    EXPECT_EQ(bob.status, 200);
    EXPECT_EQ(bob.body.find("data-room="), std::string::npos);
    // Naming a user without a ticket is refused, so the id in the address cannot stand in for one.
    EXPECT_EQ(get("/live/Channel/channelinfo?UserId=10005").status, 403) << "no ticket";
}

} // namespace
} // namespace kora::localservice::test
