// The host program's command line.

#include "HostOptions.h"

#include <gtest/gtest.h>

#include <ostream>

namespace host {
namespace {

// A complete command line that parses by itself. Tests use it alone to see the defaults, or add
// one faulty option so that the refusal can only come from that option.
const QStringList kNeeded = {"--user", "alice", "--password", "alice-pw", "--room", "1001"};

// Mixes "--name=value" with "--name value" in one command line, so a parser that takes one
// argument too many or too few would also misread the options that follow.
TEST(HostOptionsTest, ReadsEveryOptionInBothForms)
{
    const OptionsResult result = parseHostOptions(
        {"--user=alice", "--password", "alice-pw", "--room=1001", "--lb", "127.0.0.1:8588",
         "--web=localhost:8090", "--web-scheme", "http", "--settings", "/tmp/webapi.ini",
         "--install-folder=/tmp/kora", "--enter-timeout", "3"});
    // This has to be an ASSERT: the next line dereferences the optional, which must hold a value
    // for that.
    ASSERT_TRUE(result.options) << result.error.toStdString();
    const HostOptions& options = *result.options;
    EXPECT_EQ(options.user, "alice");
    EXPECT_EQ(options.password, "alice-pw");
    EXPECT_EQ(options.room, 1001u);
    ASSERT_TRUE(options.lookup);
    EXPECT_EQ(options.lookup->host, "127.0.0.1");
    EXPECT_EQ(options.lookup->port, 8588);
    ASSERT_TRUE(options.webApi);
    EXPECT_EQ(options.webApi->host, "localhost");
    EXPECT_EQ(options.webApi->port, 8090);
    // An optional boolean with three states: "http" gives true, and no --web-scheme at all leaves
    // it empty, as the next test checks. Comparing with a filled optional tells these apart.
    EXPECT_EQ(options.webPlainHttp, std::optional<bool>(true));
    EXPECT_EQ(options.settingsFile, "/tmp/webapi.ini");
    EXPECT_EQ(options.installFolder, "/tmp/kora");
    EXPECT_EQ(options.enterTimeoutSeconds, 3);
}

// Options not given must stay empty rather than take a default here, so that later code can tell
// "not given" from a chosen value. The timeout is different: it gets its default of 15 seconds at
// once.
TEST(HostOptionsTest, LeavesWhatIsNotGivenToTheSettings)
{
    const OptionsResult result = parseHostOptions(kNeeded);
    ASSERT_TRUE(result.options);
    EXPECT_FALSE(result.options->lookup);
    EXPECT_FALSE(result.options->webApi);
    EXPECT_FALSE(result.options->webPlainHttp);
    EXPECT_TRUE(result.options->settingsFile.isEmpty());
    EXPECT_EQ(result.options->enterTimeoutSeconds, 15);
}

// Without --help, a line that lacks the user, the password or the room is refused, so the help
// request has to be honoured before that check counts.
TEST(HostOptionsTest, HelpNeedsNothingElse)
{
    const OptionsResult result = parseHostOptions({"--help"});
    ASSERT_TRUE(result.options);
    EXPECT_TRUE(result.options->help);
    EXPECT_TRUE(usageText().contains("gift"));
}

struct BadLine
{
    const char* name;
    QStringList extra;     // appended to the needed options
    QStringList replaced;  // or used instead of them when not empty
    const char* errorPart; // a part of the error text
};

// Test names and failure messages show the case by its name.
void PrintTo(const BadLine& c, std::ostream* os)
{
    *os << c.name;
}

class HostOptionsRefusal : public ::testing::TestWithParam<BadLine>
{
};

TEST_P(HostOptionsRefusal, NamesTheMistake)
{
    const BadLine& line = GetParam();
    // Added options can only test a fault on top of a valid line. A case about the needed options
    // themselves, such as a missing password or the room "lobby", supplies the whole line in
    // `replaced`.
    const QStringList arguments = line.replaced.isEmpty() ? kNeeded + line.extra : line.replaced;
    const OptionsResult result = parseHostOptions(arguments);
    EXPECT_FALSE(result.options);
    EXPECT_TRUE(result.error.contains(QLatin1String(line.errorPart))) << result.error.toStdString();
}

// The numbers sit at the edges: 65536 is one above the highest port, 0 is refused as port, room
// and timeout, and a name of 32 or a password of 33 characters is already too long.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostOptionsRefusal,
    ::testing::Values(
        BadLine{"UnknownOption", {"--color"}, {}, "unknown option --color"},
        BadLine{"MissingValue", {"--lb"}, {}, "--lb wants a value"},
        BadLine{"NoPort", {"--lb", "127.0.0.1"}, {}, "host:port"},
        BadLine{"PortZero", {"--lb", "127.0.0.1:0"}, {}, "host:port"},
        BadLine{"PortTooBig", {"--web", "127.0.0.1:65536"}, {}, "host:port"},
        BadLine{"PortNotNumber", {"--web", "127.0.0.1:web"}, {}, "host:port"},
        BadLine{"NoHost", {"--lb", ":8588"}, {}, "host:port"},
        BadLine{"Scheme", {"--web-scheme", "ftp"}, {}, "http or https"},
        BadLine{"RoomZero", {}, {"--user", "a", "--password", "b", "--room", "0"}, "--room"},
        BadLine{"RoomText", {}, {"--user", "a", "--password", "b", "--room", "lobby"}, "--room"},
        BadLine{"NameTooLong",
                {},
                {"--user", QString(32, 'n'), "--password", "b", "--room", "1"},
                "--user"},
        BadLine{"PasswordTooLong",
                {},
                {"--user", "a", "--password", QString(33, 'p'), "--room", "1"},
                "--password"},
        BadLine{"NoPassword", {}, {"--user", "a", "--room", "1"}, "are needed"},
        BadLine{"EnterTimeoutZero", {"--enter-timeout", "0"}, {}, "--enter-timeout"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// The second parameter of parseHostOptions() carries the environment's password, so the test need
// not change its own environment. The three parts cover the password used alone, overridden by
// --password, and too long.
TEST(HostOptionsTest, ThePasswordMayComeFromTheEnvironment)
{
    const OptionsResult fromEnvironment =
        parseHostOptions({"--user", "alice", "--room", "1001"}, "alice-pw");
    ASSERT_TRUE(fromEnvironment.options) << fromEnvironment.error.toStdString();
    EXPECT_EQ(fromEnvironment.options->password, "alice-pw");

    // The command line wins.
    const OptionsResult both = parseHostOptions(kNeeded, "other");
    ASSERT_TRUE(both.options);
    EXPECT_EQ(both.options->password, "alice-pw");

    const OptionsResult tooLong =
        parseHostOptions({"--user", "alice", "--room", "1001"}, QString(33, 'p'));
    EXPECT_FALSE(tooLong.options);
    // The error names the variable and not --password, so the user looks in the place the value
    // came from.
    EXPECT_TRUE(tooLong.error.contains("KORA_PASSWORD"));
}

// Both values are exactly as long as their limits allow, which guards against a check that refuses
// one byte too early.
TEST(HostOptionsTest, TheLongestNameAndPasswordFitTheLoginBlock)
{
    const OptionsResult result =
        parseHostOptions({"--user", QString(kMaxLoginNameBytes, 'n'), "--password",
                          QString(kMaxPasswordBytes, 'p'), "--room", "1"});
    EXPECT_TRUE(result.options) << result.error.toStdString();
}

// The program prints this error to stderr, where a password must not show up. Looking for just
// four of the 40 characters also catches a shortened copy.
TEST(HostOptionsTest, TheErrorNeverRepeatsThePassword)
{
    const OptionsResult result =
        parseHostOptions({"--user", "a", "--password", QString(40, 's'), "--room", "1"});
    ASSERT_FALSE(result.options);
    EXPECT_FALSE(result.error.contains("ssss"));
}

} // namespace
} // namespace host
