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

// A file list is only trusted when it comes over HTTPS and lands under the
// name the road reads it from.
inline bool isTrustedListUrl(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    return isHttps(address) && commonutil::downloadFileName(address) == QLatin1String(kListName);
}

// An address as it may appear in the log: no user information, no query.
inline QString loggedUrl(const QString& url)
{
    return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace upgrader::detail
