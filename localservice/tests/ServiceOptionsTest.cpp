/*
 * Checks how parseOptions builds a ServiceOptions from command-line arguments and from the JSON
 * file that --config names. A table of cases covers ports and seed path, and the tests after it
 * cover refusals, precedence, the folder options and help. No service is started, so the port
 * numbers are only compared, not opened.
 */
#include "ServiceOptions.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace kora::localservice {
namespace {

// Holds the whole expected result, so a case that sets one option must still list the defaults of
// the others.
struct OptionsCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::uint16_t access, mts, lb, web;
    std::string seed;
};

void PrintTo(const OptionsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServiceOptionsParse : public ::testing::TestWithParam<OptionsCase>
{
};

TEST_P(ServiceOptionsParse, GivesThePortsAndSeed)
{
    const ServiceOptions options = parseOptions(GetParam().arguments);
    EXPECT_EQ(options.accessPort, GetParam().access);
    EXPECT_EQ(options.mtsPort, GetParam().mts);
    EXPECT_EQ(options.lbPort, GetParam().lb);
    EXPECT_EQ(options.webPort, GetParam().web);
    EXPECT_EQ(options.seedPath, GetParam().seed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceOptionsParse,
    ::testing::Values(
        OptionsCase{"Defaults", {}, 8001, 8002, 8588, 8090, ""},
        OptionsCase{"SeparateValues",
                    {"--access-port", "0", "--mts-port", "0", "--lb-port", "0", "--web-port", "0"},
                    0, 0, 0, 0, ""},
        OptionsCase{"EqualsForm", {"--access-port=7001", "--seed=/tmp/s.json"}, 7001, 8002, 8588,
                    8090, "/tmp/s.json"},
        OptionsCase{"HighestPort", {"--web-port", "65535"}, 8001, 8002, 8588, 65535, ""}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

TEST(ServiceOptionsTest, RefusesMistakes)
{
    // Cut down to 16 bits, 65536 would become port 0 and -1 would become 65535, both accepted
    // elsewhere in these tests, so the range must be checked before narrowing. "80x" starts with a
    // number but has text left over.
    const std::vector<std::vector<std::string>> mistakes = {
        {"--access-port", "65536"}, {"--access-port", "-1"}, {"--access-port", "80x"},
        {"--access-port"},          {"--colour", "red"},     {"stray"},
        {"--media-address", "nocolon"}, {"--config", "/nonexistent/config.json"},
    };
    for (const auto& arguments : mistakes) {
        EXPECT_THROW(parseOptions(arguments), std::invalid_argument) << arguments[0];
    }
}

TEST(ServiceOptionsTest, CommandLineWinsOverTheConfigurationFile)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "config.json").string();
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before parseOptions reads it.
    std::ofstream(path) << R"({"access_port": 9001, "mts_port": 9002, "seed": "/x/seed.json",
                             "media_address": "10.0.0.1:5000"})";
    // The option given before --config still wins.
    const ServiceOptions options = parseOptions({"--mts-port", "0", "--config", path});
    EXPECT_EQ(options.accessPort, 9001);
    // The file says 9002, yet the 0 given as an argument stands: zero counts as a chosen port, not
    // as an unset one.
    EXPECT_EQ(options.mtsPort, 0);
    EXPECT_EQ(options.seedPath, "/x/seed.json");
    EXPECT_EQ(options.mediaAddress, "10.0.0.1:5000");
}

TEST(ServiceOptionsTest, PictureRoot)
{
    // Left out, the option is an empty string and not an error.
    EXPECT_EQ(parseOptions({}).pictureRoot, "");
    EXPECT_EQ(parseOptions({"--picture-root=/tmp/skin"}).pictureRoot, "/tmp/skin");
}

TEST(ServiceOptionsTest, UpdateFolder)
{
    EXPECT_EQ(parseOptions({}).updateFolder, "");
    EXPECT_EQ(parseOptions({"--update-folder", "/tmp/offer"}).updateFolder, "/tmp/offer");
}

TEST(ServiceOptionsTest, HelpIsNoMistake)
{
    // Asking for help sets a flag and returns normally, without the exception that mistakes raise.
    EXPECT_TRUE(parseOptions({"--help"}).help);
    EXPECT_NE(usageText().find("--access-port"), std::string::npos);
}

} // namespace
} // namespace kora::localservice
