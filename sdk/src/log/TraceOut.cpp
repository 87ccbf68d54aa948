/*
 * Sends trace text to standard output or, once a process-wide switch is set, to the library's log
 * line by line.
 */
#include "log/TraceOut.h"

#include "KoraTrace.h"
#include "log/SdkLogger.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> g_traceToLog{false};

} // namespace

void KoraSetTraceToLog(bool toLog)
{
    g_traceToLog.store(toLog);
}

bool KoraTraceGoesToLog()
{
    return g_traceToLog.load();
}

namespace kora::detail {

void traceOut(const std::string& text)
{
    if (!g_traceToLog.load()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushed at once, so the text is out even if the process ends abruptly afterwards.
        std::fflush(stdout);
        return;
    }
    // One log line per trace line; the log stamps each with its time.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines are dropped: "a\n\nb" gives two log lines, "a" and "b".
        if (end > start)
            SdkLogger::Debug(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

} // namespace kora::detail
