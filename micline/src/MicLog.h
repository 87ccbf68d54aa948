#pragma once

// Topic log lines of the microphone library: one line under "./log" in the
// named file, with the source file's base name and the line of the call.

#include <QString>

namespace micline::detail {

void micLog(const char* source, int line, const QString& file, const QString& message);

} // namespace micline::detail

#define MIC_LOG(source, file, message) micline::detail::micLog(source, __LINE__, file, message)
