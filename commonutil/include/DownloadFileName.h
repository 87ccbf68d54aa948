#pragma once

#include "CommonUtilExport.h"

#include <QString>
#include <QUrl>

// The one rule that turns an address or a name received from a server into
// the name of a local file. The download writes its file under this name and
// every reader that looks a downloaded file up must use the same functions,
// so that both sides always agree and no received text can reach outside the
// folder it is meant for.
namespace commonutil {

// Reduces a received name to a safe base name: only the part after the last
// '/' or '\' is kept. The result is empty (refused) when that part is empty,
// "." or "..", holds a control character, or is longer than 255 bytes in
// UTF-8.
COMMONUTIL_EXPORT QString safeFileName(const QString& name);

// The local file name of a download: the safe base name of the last segment
// of the address's decoded path. Empty when the address gives no safe name.
COMMONUTIL_EXPORT QString downloadFileName(const QUrl& url);
COMMONUTIL_EXPORT QString downloadFileName(const QString& url);

// True only for absolute http and https addresses with a host: the only
// addresses that are ever downloaded.
COMMONUTIL_EXPORT bool isDownloadableUrl(const QUrl& url);

} // namespace commonutil
