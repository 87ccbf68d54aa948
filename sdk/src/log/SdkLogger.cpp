#include "log/SdkLogger.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/PatternFormatter.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace kora {
namespace {

const char* const kLoggerName = "sdk";

std::mutex& channelMutex()
{
    static std::mutex* mutex = new std::mutex; // outlives every connection thread
    return *mutex;
}

// The file channel of the installed chain, kept so that it can be closed.
Poco::AutoPtr<Poco::FileChannel>& fileChannel()
{
    static auto* channel = new Poco::AutoPtr<Poco::FileChannel>;
    return *channel;
}

// While the file cannot be opened (no "log" folder, say), every line would
// throw inside POCO; after a failure the lines of the next second are dropped
// without trying, so that a missing folder costs nothing per frame.
std::atomic<std::int64_t> g_retryAfterNs{0};

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void write(Poco::Message::Priority priority, const char* prefix, const std::string& message)
{
    SdkLogger::Instance();
    if (nowNs() < g_retryAfterNs.load(std::memory_order_relaxed)) {
        return;
    }
    try {
        Poco::Logger& logger = Poco::Logger::get(kLoggerName);
        if (logger.is(priority)) {
            logger.log(Poco::Message(kLoggerName, prefix + message, priority));
        }
    } catch (...) {
        g_retryAfterNs.store(nowNs() + 1000000000LL, std::memory_order_relaxed);
    }
}

} // namespace

SdkLogger::SdkLogger()
{
    Setup();
}

SdkLogger& SdkLogger::Instance()
{
    // Thread-safe one-time initialisation; never destroyed, so that threads
    // still logging at exit find it.
    static SdkLogger* instance = new SdkLogger;
    return *instance;
}

void SdkLogger::Setup()
{
    try {
        Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel);
        file->setProperty("path", "./log/SDKLog.txt");
        file->setProperty("rotation", "50 M");
        file->setProperty("purgeAge", "3 days");
        file->setProperty("archive", "timestamp");

        Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter);
        formatter->setProperty("pattern", "%Y-%m-%d %H:%M:%S %t");
        formatter->setProperty("times", "local");

        Poco::AutoPtr<Poco::FormattingChannel> formatting(
            new Poco::FormattingChannel(formatter, file));
        Poco::Logger::root().setChannel(formatting);
        Poco::Logger::root().setLevel(Poco::Message::PRIO_DEBUG);
        std::lock_guard<std::mutex> lock(channelMutex());
        fileChannel() = file;
    } catch (...) {
        // The library runs without a working log.
    }
}

void SdkLogger::Fatal(const std::string& message)
{
    write(Poco::Message::PRIO_FATAL, "<fatal> ", message);
}

void SdkLogger::Error(const std::string& message)
{
    write(Poco::Message::PRIO_ERROR, "<error> ", message);
}

void SdkLogger::Debug(const std::string& message)
{
    write(Poco::Message::PRIO_DEBUG, "<debug> ", message);
}

void SdkLogger::Information(const std::string& message)
{
    write(Poco::Message::PRIO_INFORMATION, "<information> ", message);
}

namespace detail {

void reopenSdkLog()
{
    SdkLogger::Instance();
    std::lock_guard<std::mutex> lock(channelMutex());
    try {
        if (fileChannel()) {
            fileChannel()->close();
        }
    } catch (...) {
    }
    g_retryAfterNs.store(0, std::memory_order_relaxed);
}

} // namespace detail
} // namespace kora
