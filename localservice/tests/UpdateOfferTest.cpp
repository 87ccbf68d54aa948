// The update the service offers from --update-folder: the check's answer for
// older and current clients, the version's files over HTTPS only, the file
// list it makes when the folder has none, and the paths it refuses.

#include "http/UpdateOffer.h"

#include "ServiceHarness.h"
#include "WebClient.h"
#include "testsupport/TempDir.h"

#include <Poco/MD5Engine.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>

namespace kora::localservice::test {
namespace {

namespace fs = std::filesystem;

// An existing file is replaced whole, so a test can call this again for the same path. The stream
// is a temporary: it is closed at the end of its statement, so the bytes are in the file before
// the next request asks for them.
void writeOfferFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The digest in hex, the form of the MD5 attributes in the file list. The tests compute it from
// the text they wrote, so a list that named a digest of other bytes would fail the comparison.
std::string offerDigest(const std::string& bytes)
{
    Poco::MD5Engine engine;
    engine.update(bytes);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

class UpdateOfferTest : public ::testing::Test
{
protected:
    // The folder is filled before the service starts, and the TLS context comes last because it
    // needs the running service's CA certificate. The file secret.txt lies beside the version's
    // folder, not in it, so its text in a reply would show that a path had led outside.
    void SetUp() override
    {
        const fs::path version = m_folder.path() / "1.0.3.5" / "Lumo";
        writeOfferFile(version / "bin" / "readme.txt", "[data]\nversion=1.0.3.5\n");
        writeOfferFile(version / "bin" / "plugins" / "a.so", "plugin");
        writeOfferFile(version / "LumoUpdate", "program");
        writeOfferFile(m_folder.path() / "secret.txt", "outside the version");
        offer(R"({"version": "1.0.3.5", "version_note": "新版本", "mandatory": false})");
        ServiceOptions options = testOptions();
        options.updateFolder = m_folder.str();
        m_service = startService(options);
        m_tls = trustingContext(m_service->tlsFiles().caCertificate);
    }

    // Replaces offer.json as a whole. Tests call it while the service runs and expect the very
    // next request to follow the new text.
    void offer(const std::string& json) { writeOfferFile(m_folder.path() / "offer.json", json); }

    // Returns the parsed body, so the status the tests read from it is the one inside the JSON,
    // not that of the HTTP reply.
    Json::Value check(const std::string& clientVersion)
    {
        return parseJson(httpRequest(m_service->webPort(), "POST", "/Vms/v_http",
                                     "device=6&version=" + clientVersion + "&product=1&tag=0&")
                             .body);
    }

    // Both kinds of request go to the same port; a null context makes it plain HTTP.
    HttpReply get(const std::string& path, bool secure = true)
    {
        return httpRequest(m_service->webPort(), "GET", path, "", secure ? m_tls : nullptr);
    }

    // Members are destroyed in reverse order, so the service goes before the folder it serves
    // from.
    testsupport::TempDir m_folder;
    std::unique_ptr<LocalService> m_service;
    Poco::Net::Context::Ptr m_tls;
};

TEST_F(UpdateOfferTest, AnOlderClientIsOfferedTheVersionOverHttps)
{
    struct Case
    {
        const char* client;
        bool offered;
    } const cases[] = {
        {"1.0.3.4", true},  {"0.9.9.9", true},  {"", true},         {"1.0.3", true},
        {"1.0.3.5", false}, {"1.0.4.0", false}, {"2.0.0.0", false},
    };
    const std::string web = "https://127.0.0.1:" + std::to_string(m_service->webPort());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        const Json::Value reply = check(c.client);
        if (!c.offered) {
            EXPECT_EQ(reply["status"].asInt(), 100);
            continue;
        }
        // The checks below read the members of "res", so a reply without an offer ends the test
        // here.
        ASSERT_EQ(reply["status"].asInt(), 200);
        const Json::Value& res = reply["res"];
        EXPECT_EQ(res["result"].asString(), "ok");
        EXPECT_EQ(res["version"].asString(), "1.0.3.5");
        EXPECT_EQ(res["version_note"].asString(), "新版本");
        EXPECT_EQ(res["mandatory"].asString(), "false");
        EXPECT_EQ(res["update_file_type"].asString(), "file");
        // Asked over plain HTTP, the files are still named over HTTPS.
        EXPECT_EQ(res["update_meta_file"].asString(), web + "/pc/Lumo/1.0.3.5/Lumo/meta.xml");
    }
}

TEST_F(UpdateOfferTest, APackageOfferNamesThePackageAndAMandatoryOneSaysSo)
{
    writeOfferFile(m_folder.path() / "1.0.3.5" / "Lumo" / "Lumo_Setup.sh", "setup");
    offer(R"({"version": "1.0.3.5", "mandatory": true, "package": "Lumo_Setup.sh"})");
    // A copy, because the reply that check returns is a temporary and a reference into it would
    // dangle.
    const Json::Value res = check("1.0.3.4")["res"];
    EXPECT_EQ(res["update_file_type"].asString(), "install");
    EXPECT_EQ(res["mandatory"].asString(), "true");
    EXPECT_EQ(res["install_file"].asString(),
              "https://127.0.0.1:" + std::to_string(m_service->webPort()) +
                  "/pc/Lumo/1.0.3.5/Lumo/Lumo_Setup.sh");
    // The list the service makes names the package with its digest.
    const std::string list = get("/pc/Lumo/1.0.3.5/Lumo/meta.xml").body;
    // Only this one item is looked for, since the list also names the files from SetUp.
    EXPECT_NE(list.find("<Item FileName=\"Lumo_Setup.sh\" Path=\"%VERSION%\" MD5=\"" +
                        offerDigest("setup") + "\"/>"),
              std::string::npos)
        << list;
}

TEST_F(UpdateOfferTest, NoOfferWithoutAValidOfferFile)
{
    // An empty file, text that is no JSON, a version of three numbers and a package path that
    // climbs out of the folder. A client may send "1.0.3", but an offer may not.
    for (const char* text : {"", "not json", R"({"version": "1.0.3"})",
                             R"({"version": "1.0.3.5", "package": "../x.sh"})"}) {
        SCOPED_TRACE(text);
        offer(text);
        EXPECT_EQ(check("1.0.3.4")["status"].asInt(), 100);
        // The version's files are still in the folder; without a valid offer they are not served.
        EXPECT_EQ(get("/pc/Lumo/1.0.3.5/Lumo/meta.xml").status, 404);
    }
}

TEST_F(UpdateOfferTest, TheVersionsFilesAndItsListAreServedOverHttpsOnly)
{
    const HttpReply file = get("/pc/Lumo/1.0.3.5/Lumo/bin/plugins/a.so");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, "plugin");
    // The same path was answered 200 just above, so the 403 is about plain HTTP and not about the
    // file.
    EXPECT_EQ(get("/pc/Lumo/1.0.3.5/Lumo/bin/plugins/a.so", false).status, 403);
    EXPECT_EQ(get("/pc/Lumo/1.0.3.5/Lumo/meta.xml", false).status, 403);

    const std::string list = get("/pc/Lumo/1.0.3.5/Lumo/meta.xml").body;
    // The whole text is compared, so the order counts too: the top folder's file, then bin, then
    // bin/plugins. Sorting by full path would put bin/plugins/a.so before bin/readme.txt.
    EXPECT_EQ(list, "<?xml version='1.0' encoding='UTF-8'?>\n"
                    "<FileList Version=\"1.0.3.5\">\n"
                    "    <Item FileName=\"LumoUpdate\" Path=\"%VERSION%\" MD5=\"" +
                        offerDigest("program") +
                        "\"/>\n"
                        "    <Item FileName=\"readme.txt\" Path=\"%VERSION%/bin\" MD5=\"" +
                        offerDigest("[data]\nversion=1.0.3.5\n") +
                        "\"/>\n"
                        "    <Item FileName=\"a.so\" Path=\"%VERSION%/bin/plugins\" MD5=\"" +
                        offerDigest("plugin") +
                        "\"/>\n"
                        "</FileList>\n");

    // A list of the folder's own is served as it is.
    writeOfferFile(m_folder.path() / "1.0.3.5" / "Lumo" / "meta.xml", "<FileList Version=\"x\"/>");
    // The generated list was served a moment ago, so this also shows that it does not stay in
    // place once the folder has its own.
    EXPECT_EQ(get("/pc/Lumo/1.0.3.5/Lumo/meta.xml").body, "<FileList Version=\"x\"/>");
}

TEST_F(UpdateOfferTest, PathsOutsideTheOfferedVersionAreRefused)
{
    // The link's target exists, so the 404 expected below cannot come from a dangling link.
    fs::create_symlink(m_folder.path() / "secret.txt",
                       m_folder.path() / "1.0.3.5" / "Lumo" / "bin" / "link.txt");
    struct Case
    {
        const char* path;
        // 400 is for a path that is malformed in itself: a parent step, an empty segment, an
        // encoded backslash or an encoded zero byte. 404 is for a well-formed path that names
        // nothing in the offer.
        int status;
    } const cases[] = {
        {"/pc/Lumo/1.0.3.5/Lumo/../../secret.txt", 400},
        {"/pc/Lumo/1.0.3.5/Lumo/bin//a.so", 400},
        {"/pc/Lumo/1.0.3.5/Lumo/bin/%5C..%5Csecret.txt", 400},
        {"/pc/Lumo/1.0.3.5/Lumo/bin/a%00.so", 400},
        {"/pc/Lumo/offer.json", 404},
        {"/pc/Lumo/1.0.3.4/Lumo/bin/readme.txt", 404},
        {"/pc/Lumo/1.0.3.5/Lumo/bin/link.txt", 404},
        {"/pc/Lumo/1.0.3.5/Lumo/bin/missing.so", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpReply reply = get(c.path);
        EXPECT_EQ(reply.status, c.status);
        // Checked apart from the status, so a refusal that still carried the file's text would
        // fail.
        EXPECT_EQ(reply.body.find("outside the version"), std::string::npos);
    }
    // The generated list names no link either.
    EXPECT_EQ(get("/pc/Lumo/1.0.3.5/Lumo/meta.xml").body.find("link.txt"), std::string::npos);
}

} // namespace
} // namespace kora::localservice::test
