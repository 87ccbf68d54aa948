#pragma once

// The network library's own log, "./log/SDKLog.txt" under the process's
// current folder. A log call never fails its caller: without a "log" folder
// the lines are lost and the library goes on working. Lines are written by a
// writer thread within about 50 ms, each with the time it was logged at.

#include <string>

namespace kora {

class SdkLogger
{
public:
    // The singleton; the first call (from any thread, exactly once) installs
    // the channel chain on POCO's root logger.
    static SdkLogger& Instance();

    static void Fatal(const std::string& message);
    static void Error(const std::string& message);
    static void Debug(const std::string& message);
    static void Information(const std::string& message);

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
