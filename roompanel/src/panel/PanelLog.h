#pragma once

// The panel's log lines: one call, the folder "./log" and the source file
// name the panel's topic files have always carried.

#include <QString>

namespace roompanel {
namespace detail {

extern const QString kReconnectLog;  // "ReConnectLog.txt"
extern const QString kConnectMicLog; // "ConnectFisrtMic.txt"
extern const QString kVipLog;        // "UpdateVipTopUser.txt"

void panelLog(const QString& file, const QString& message, int line);

// The application folder (the program's folder unless a test set another);
// the panel's pictures beside the program are looked up under it.
QString applicationFolder();
void setApplicationFolder(const QString& folder);

} // namespace detail
} // namespace roompanel
