#pragma once

#include "DownloadFileName.h"

#include <QString>
#include <QUrl>

// Address rules shared by the two update roads.
namespace upgrader::detail {

inline const char* const kListName = "meta.xml";

inline bool isHttps(const QUrl& address)
{
    return address.isValid() && address.scheme() == QLatin1String("https") &&
           !address.host().isEmpty();
}

// Every list, file and package of an update comes from the configured update
// host (update.ini's static file server) and nowhere else: scheme https, the
// same host and the same port (443 when none is written). An update record
// names its addresses itself, so a record that points elsewhere, even at
// another HTTPS host with a valid certificate, is refused. A configured host
// that is not HTTPS accepts nothing.
inline bool isFromUpdateHost(const QUrl& address, const QString& updateHost)
{
    const QUrl host(updateHost, QUrl::StrictMode);
    return isHttps(address) && isHttps(host) && address.userInfo().isEmpty() &&
           address.host().compare(host.host(), Qt::CaseInsensitive) == 0 &&
           address.port(443) == host.port(443);
}

// A file list is only trusted when it comes from the update host and lands
// under the name the road reads it from.
inline bool isTrustedListUrl(const QString& url, const QString& updateHost)
{
    const QUrl address(url, QUrl::StrictMode);
    return isFromUpdateHost(address, updateHost) &&
           commonutil::downloadFileName(address) == QLatin1String(kListName);
}

// An address as it may appear in the log: no user information, no query.
inline QString loggedUrl(const QString& url)
{
    return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace upgrader::detail
