#pragma once

// Log lines of the audio/video core: source "playview", folder "./log".

#include "PlayViewDetail.h"

namespace playview::detail {

inline void coreLog(const char* file, const QString& message, int line)
{
    logLine(QString::fromLatin1(file), message, QStringLiteral("playview"), line);
}

constexpr const char* kReconnectLog = "ReConnectLog.txt";
constexpr const char* kConnectMicLog = "ConnectFisrtMic.txt";
constexpr const char* kMicOrderLog = "MicOrderListLog.txt";

} // namespace playview::detail
