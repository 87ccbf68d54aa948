/*
 * Turns a received address or name into a local file name purely by cutting and checking text.
 * Both address overloads end in safeFileName, so its refusals, returned as an empty string, hold
 * for them too.
 */
#include "DownloadFileName.h"

#include <algorithm>

namespace commonutil {

namespace {

constexpr int kMaxFileNameBytes = 255;

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

} // namespace

QString safeFileName(const QString& name)
{
    // lastIndexOf gives -1 for an absent separator, so a plain name is kept from position 0;
    // "a/b\c" gives max(1, 3) and keeps "c".
    const int lastSeparator =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString base = name.mid(lastSeparator + 1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) {
        return QString();
    }
    if (hasControlCharacter(base) || base.toUtf8().size() > kMaxFileNameBytes) {
        return QString();
    }
    return base;
}

QString downloadFileName(const QUrl& url)
{
    // Decoding comes before the cut, so an escaped slash separates too: "/a%2Fb" gives "b".
    return safeFileName(url.path(QUrl::FullyDecoded));
}

QString downloadFileName(const QString& url)
{
    return downloadFileName(QUrl(url, QUrl::TolerantMode));
}

bool isDownloadableUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace commonutil
