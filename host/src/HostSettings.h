#pragma once

// Points the data library's web API client at the service the options name.

#include "HostOptions.h"

#include <QString>

namespace host {

struct WebSetup
{
    bool lookupConfigured = false; // a look-up host other than the placeholder
    bool webConfigured = false;    // a web API host other than the placeholder
    QString lookupAddress;         // host:port, for the log line
    QString error;                 // a settings file that cannot be read
};

// Reads the settings file (when named), then lays the command-line values
// over it: --lb sets the look-up host and port; --web sets the web API host
// and the picture host; --web-scheme sets the scheme of every request kind
// and of the pictures; --install-folder the folder of pictures and version.
WebSetup applyWebSettings(const HostOptions& options);

} // namespace host
