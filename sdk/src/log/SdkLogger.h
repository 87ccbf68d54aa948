#pragma once

// The network library's own log, "./log/SDKLog.txt" under the process's
// current folder. A log call never fails its caller: without a "log" folder
// the lines are lost and the library goes on working. Lines are written by a
// writer thread within about 50 ms, each with the time it was logged at.

#include <string_view>

namespace kora {

class SdkLogger
{
public:
    // The singleton; the first call (from any thread, exactly once) installs
    // the channel chain on POCO's root logger.
    static SdkLogger& Instance();

    static void Fatal(std::string_view message);
    static void Error(std::string_view message);
    static void Debug(std::string_view message);
    static void Information(std::string_view message);

    SdkLogger(const SdkLogger&) = delete;
    SdkLogger& operator=(const SdkLogger&) = delete;

private:
    SdkLogger();
    static void Setup();
};

namespace detail {
// Writes every line logged so far and closes the log file, so that the next
// line opens it again (tests use this to read the file and to move the
// process between folders).
void reopenSdkLog();
} // namespace detail

} // namespace kora
