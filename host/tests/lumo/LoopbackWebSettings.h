#pragma once

// Web settings that send every page, picture, look-up and request of a
// session to one loopback test server, over plain HTTP.

#include "WebApiSettings.h"

#include <testsupport/qt/HttpTestServer.h>

inline void sendEveryRequestTo(const testsupport::HttpTestServer& server)
{
    WebApiSettings::Values values = WebApiSettings::defaults();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    values.webApiHost = host;
    values.imageHost = host;
    values.lookupHost = QStringLiteral("127.0.0.1");
    values.lookupPort = server.serverPort();
    values.schemes.fill(WebApiSettings::Scheme::Http);
    WebApiSettings::apply(values);
}
