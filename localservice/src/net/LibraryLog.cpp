/*
 * Sends the protobuf library's log lines into a summarised PeerLog. routeLibraryLines() installs
 * the handler; a line then goes to the log its thread has set through LibraryLinesTo, or to the
 * process-wide one when none is set. Fatal lines skip the logs and go straight to stderr.
 */
#include "net/LibraryLog.h"

#include <google/protobuf/stubs/logging.h>

#include <iostream>
#include <mutex>

namespace kora::localservice {
namespace {

thread_local PeerLog* t_lines = nullptr;

// Returns literals, since PeerLog keeps the pointer it is given as the kind's name.
const char* kindOf(google::protobuf::LogLevel level)
{
    switch (level) {
    case google::protobuf::LOGLEVEL_INFO:
        return "notes of the protobuf library";
    case google::protobuf::LOGLEVEL_WARNING:
        return "warnings of the protobuf library";
    default:
        return "errors of the protobuf library";
    }
}

void protobufLine(google::protobuf::LogLevel level, const char* file, int line,
                  const std::string& message)
{
    const std::string text =
        "the protobuf library: " + message + " (" + file + ":" + std::to_string(line) + ")";
    if (level == google::protobuf::LOGLEVEL_FATAL) {
        // The library ends the process after it: never counted away.
        std::cerr << "localservice: " << text << std::endl;
        return;
    }
    (t_lines ? *t_lines : libraryLog()).note(kindOf(level), text);
}

} // namespace

void routeLibraryLines()
{
    static std::once_flag routed;
    std::call_once(routed, [] { google::protobuf::SetLogHandler(&protobufLine); });
}

// Remembers the log in force, so scopes may nest; they must end in reverse order on the thread
// that began them.
LibraryLinesTo::LibraryLinesTo(PeerLog& log) : m_previous(t_lines)
{
    t_lines = &log;
}

LibraryLinesTo::~LibraryLinesTo()
{
    t_lines = m_previous;
}

PeerLog& libraryLog()
{
    static PeerLog log("localservice: library");
    return log;
}

} // namespace kora::localservice
