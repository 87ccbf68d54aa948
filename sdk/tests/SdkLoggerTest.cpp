// The library's own log file, "./log/SDKLog.txt" under the current folder.

#include "log/SdkLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <testsupport/TempDir.h>
#include <thread>
#include <vector>

namespace kora {
namespace {

namespace fs = std::filesystem;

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
    testsupport::ScopedCurrentDir cwd(dir.path());
    fs::create_directory(dir.path() / "log");
    detail::reopenSdkLog();

    SdkLogger::Fatal("-------- login tas --------");
    SdkLogger::Error("connect server failed! ip:127.0.0.1,port:1. error msg:x");
    SdkLogger::Debug("send command_id=0x4105 request_id=7 size=18.");
    SdkLogger::Information("Start Access KeepLive Thread!");
    detail::reopenSdkLog();

    const std::vector<std::string> lines =
        linesOf(testsupport::readFile(dir.path() / "log" / "SDKLog.txt"));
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
    for (std::thread& thread : threads) {
        thread.join();
    }
    detail::reopenSdkLog();
    const std::vector<std::string> lines =
        linesOf(testsupport::readFile(dir.path() / "log" / "SDKLog.txt"));
    ASSERT_EQ(lines.size(), 400u);
    const std::regex line(R"(^\S+ \S+ <debug> thread \d line \d+$)");
    for (const std::string& l : lines) {
        EXPECT_TRUE(std::regex_match(l, line)) << l;
    }
}

} // namespace
} // namespace kora
