#pragma once

// Log lines of the engine wrapper (AudioAndVideoControl): source
// "AudioAndVideoControl", folder "./log".

#include "PlayViewDetail.h"

namespace playview::detail {

inline void controlLog(const QString& file, const QString& message, int line)
{
    logLine(file, message, QStringLiteral("AudioAndVideoControl"), line);
}

// A line of the log of the engine's calls.
inline void interfaceLine(const QString& message, int line)
{
    controlLog(QStringLiteral("LumoInterface.txt"), message, line);
}

} // namespace playview::detail
