#pragma once

// Whether a media server address, as the web look-up names it, is one the
// media engine can connect to: a numeric IPv4 address and a port 1-65535.
// The service names "127.0.0.1:0" when it has no media server behind it;
// such an address is not tried, and its absence is no failure to report.

#include "PlayViewExport.h"

#include <QString>

namespace playview {

PLAYVIEW_EXPORT bool isMediaServerAddress(const QString& address, int port);

} // namespace playview
