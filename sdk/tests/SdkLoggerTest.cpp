// The library's own log file, "./log/SDKLog.txt" under the current folder.

#include "log/SdkLogger.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <testsupport/TempDir.h>
#include <thread>
#include <vector>

namespace kora {
namespace {

namespace fs = std::filesystem;

// Splits on newlines and drops them, so "a\n\nb\n" gives three entries, the middle one empty, and
// empty text gives none. A last line without its newline looks the same as a finished one, which
// is why the test of many lines checks the final character separately.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(SdkLogger, EachLevelWritesTimeStampPrefixAndMessage)
{
    testsupport::TempDir dir;
    // Locals are destroyed in reverse order, so cwd ends before dir does. Keep this order in each
    // test, because the scoped current folder must not outlive the temporary folder it refers to.
    testsupport::ScopedCurrentDir cwd(dir.path());
    fs::create_directory(dir.path() / "log");
    // The log belongs to the process and its path is relative, so it is reopened after the change
    // of folder; otherwise lines could still go where an earlier test left it.
    detail::reopenSdkLog();

    SdkLogger::Fatal("-------- login tas --------");
    SdkLogger::Error("connect server failed! ip:127.0.0.1,port:1. error msg:x");
    SdkLogger::Debug("send command_id=0x4105 request_id=7 size=18.");
    SdkLogger::Information("Start Access KeepLive Thread!");
    // Lines are written in batches, so the log is reopened once more before the file is read, to
    // bring out those still waiting.
    detail::reopenSdkLog();

    const std::vector<std::string> lines =
        linesOf(testsupport::readFile(dir.path() / "log" / "SDKLog.txt"));
    // A fatal assertion, because the loop below uses the line index to read expected, which has
    // just four entries.
    ASSERT_EQ(lines.size(), 4u);
    const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} (.*)$)");
    const std::vector<std::string> expected = {
        "<fatal> -------- login tas --------",
        "<error> connect server failed! ip:127.0.0.1,port:1. error msg:x",
        "<debug> send command_id=0x4105 request_id=7 size=18.",
        "<information> Start Access KeepLive Thread!",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, stamp)) << lines[i];
        EXPECT_EQ(match[1].str(), expected[i]);
    }
}

TEST(SdkLogger, MissingLogFolderLosesLinesWithoutHarm)
{
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    detail::reopenSdkLog();

    for (int i = 0; i < 1000; ++i) {
        SdkLogger::Error("lost line");
    }
    detail::reopenSdkLog(); // written while there is no folder: lost
    EXPECT_FALSE(fs::exists(dir.path() / "log"));

    // Once the folder exists the log works again.
    fs::create_directory(dir.path() / "log");
    // The log does not have to notice the new folder by itself; this reopening comes between
    // creating the folder and writing the line that must be kept.
    detail::reopenSdkLog();
    SdkLogger::Error("kept line");
    detail::reopenSdkLog();
    const std::string text = testsupport::readFile(dir.path() / "log" / "SDKLog.txt");
    EXPECT_NE(text.find("<error> kept line"), std::string::npos);
    EXPECT_EQ(text.find("lost line"), std::string::npos);
}

TEST(SdkLogger, ConcurrentFirstUseWritesEveryLineWhole)
{
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    fs::create_directory(dir.path() / "log");
    detail::reopenSdkLog();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                SdkLogger::Debug("thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    // Every writer must have finished before the log is reopened and read, or the count below
    // could miss lines.
    for (std::thread& thread : threads) {
        thread.join();
    }
    detail::reopenSdkLog();
    const std::vector<std::string> lines =
        linesOf(testsupport::readFile(dir.path() / "log" / "SDKLog.txt"));
    // 8 threads times 50 lines. The order between threads is left open; the pattern below only
    // requires that no line is torn or mixed with another.
    ASSERT_EQ(lines.size(), 400u);
    const std::regex line(R"(^\S+ \S+ <debug> thread \d line \d+$)");
    for (const std::string& l : lines) {
        EXPECT_TRUE(std::regex_match(l, line)) << l;
    }
}

// Lines reach the file in batches of many lines; each stays whole, in order,
// and with its own time stamp, also where one batch's text is split up.
TEST(SdkLogger, ManyLinesAreWrittenWholeAndInOrder)
{
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    fs::create_directory(dir.path() / "log");
    detail::reopenSdkLog();

    constexpr int kLines = 6000;
    // The padding makes the text large enough to need many batches: a line takes 135 bytes plus
    // the digits of its number, so 6000 lines come to 832890 bytes.
    const std::string padding(100, 'x');
    for (int i = 0; i < kLines; ++i) {
        SdkLogger::Debug("line " + std::to_string(i) + " " + padding);
    }
    detail::reopenSdkLog();

    const std::string text = testsupport::readFile(dir.path() / "log" / "SDKLog.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
    const std::regex line(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} <debug> line (\d+) x{100}$)");
    for (int i = 0; i < kLines; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[static_cast<std::size_t>(i)], match, line))
            << lines[static_cast<std::size_t>(i)];
        ASSERT_EQ(match[1].str(), std::to_string(i));
    }
}

// The time stamp is the local time at which the line was logged.
TEST(SdkLogger, StampIsTheLocalTimeOfLogging)
{
    const auto localText = [](std::time_t time) {
        std::tm parts{};
        ::localtime_r(&time, &parts);
        // The formatted stamp takes 19 characters and a terminating null, so 32 bytes are enough
        // for four-digit years.
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
        return std::string(text);
    };
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    fs::create_directory(dir.path() / "log");
    detail::reopenSdkLog();

    const std::string before = localText(std::time(nullptr));
    SdkLogger::Information("stamped");
    const std::string after = localText(std::time(nullptr));
    detail::reopenSdkLog();

    const std::vector<std::string> lines =
        linesOf(testsupport::readFile(dir.path() / "log" / "SDKLog.txt"));
    ASSERT_EQ(lines.size(), 1u);
    const std::string suffix = " <information> stamped";
    // Guards the unsigned subtraction below, which would wrap round to a huge length if the line
    // were shorter than the suffix.
    ASSERT_GT(lines[0].size(), suffix.size());
    const std::string stamp = lines[0].substr(0, lines[0].size() - suffix.size());
    EXPECT_EQ(lines[0].substr(stamp.size()), suffix);
    // Fields run from year to second with fixed widths and leading zeros, so comparing the strings
    // compares the times. Both bounds are inclusive because all three readings often fall within
    // the same second.
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

} // namespace
} // namespace kora
