// HTTPS on the web port: the service's own certificate authority, made once
// in the run folder, is what a client trusts; without it the handshake fails.

#include "ServiceHarness.h"
#include "WebClient.h"

#include "testsupport/TempDir.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>

namespace kora::localservice::test {
namespace {

TEST(WebHttpsTest, TheSamePortAnswersHttpsTrustedThroughTheCaFileAndPlainHttp)
{
    const std::unique_ptr<LocalService> service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    const Poco::Net::Context::Ptr trusting = trustingContext(service->tlsFiles().caCertificate);

    const HttpReply secure = httpRequest(service->webPort(), "POST", "/Showpc/getUserInfo",
                                         form(alice, "userid=10003"), trusting);
    ASSERT_EQ(secure.status, 200);
    EXPECT_EQ(parseJson(secure.body)["result"]["nickName"].asString(), "主播Carol");
    const HttpReply plain = httpRequest(service->webPort(), "POST", "/Showpc/getUserInfo",
                                        form(alice, "userid=10003"));
    EXPECT_EQ(parseJson(plain.body)["result"]["nickName"].asString(), "主播Carol");

    // Addresses in replies keep the scheme the client used.
    const Json::Value categories = parseJson(
        httpRequest(service->webPort(), "POST", "/Showpc/label", form(alice, ""), trusting).body);
    EXPECT_EQ(categories[0]["url"].asString().rfind("https://127.0.0.1:", 0), 0u);
}

TEST(WebHttpsTest, AClientThatDoesNotTrustTheAuthorityIsRefused)
{
    const std::unique_ptr<LocalService> service = startService();
    // Another service's authority, and the system's own list.
    const std::unique_ptr<LocalService> other = startService();
    const Poco::Net::Context::Ptr wrongCa = trustingContext(other->tlsFiles().caCertificate);
    const Poco::Net::Context::Ptr systemOnly = new Poco::Net::Context(
        Poco::Net::Context::TLS_CLIENT_USE, "", "", "", Poco::Net::Context::VERIFY_STRICT, 9, true);
    for (const Poco::Net::Context::Ptr& context : {wrongCa, systemOnly}) {
        EXPECT_THROW(httpRequest(service->webPort(), "GET", "/index/roomlist", "", context),
                     Poco::Exception);
    }
    // The service goes on serving those who trust it.
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/index/roomlist", "",
                          trustingContext(service->tlsFiles().caCertificate))
                  .status,
              200);
}

TEST(WebHttpsTest, TheAuthorityIsMadeOnceAndKeptAcrossRestarts)
{
    testsupport::TempDir folder;
    std::string firstCa;
    {
        const std::unique_ptr<LocalService> service = startService(folder.str());
        firstCa = testsupport::readFile(service->tlsFiles().caCertificate);
        ASSERT_FALSE(firstCa.empty());
        EXPECT_EQ(std::filesystem::status(service->tlsFiles().caKey).permissions()
                      & std::filesystem::perms::group_all,
                  std::filesystem::perms::none);
    }
    // The server certificate is lost: it is made anew under the same authority.
    std::filesystem::remove(tlsFiles(folder.str()).serverCertificate);
    const std::unique_ptr<LocalService> service = startService(folder.str());
    EXPECT_EQ(testsupport::readFile(service->tlsFiles().caCertificate), firstCa);
    EXPECT_EQ(httpRequest(service->webPort(), "GET", "/index/roomlist", "",
                          trustingContext(service->tlsFiles().caCertificate))
                  .status,
              200);
    // The settings a client needs name the web port and the authority.
    const std::string settings =
        testsupport::readFile(std::filesystem::path(folder.str()) / "client-webapi.ini");
    EXPECT_NE(settings.find("host=127.0.0.1:" + std::to_string(service->webPort())),
              std::string::npos);
    EXPECT_NE(settings.find("caFile=" + std::filesystem::absolute(service->tlsFiles().caCertificate)
                                            .lexically_normal()
                                            .string()),
              std::string::npos);
}

} // namespace
} // namespace kora::localservice::test
