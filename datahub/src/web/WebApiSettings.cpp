/*
 * Keeps one process-wide set of web settings and builds the request, look-up and image addresses
 * from it. The first read loads "webapi.ini" from the program's folder over the built-in defaults,
 * while loadFile() and apply() replace the set later. The set is guarded by a mutex and handed out
 * as a copy, so a caller works on values that do not change under it. The authorities file is not
 * kept here but passed on to WebApiTrust.
 */
#include "WebApiSettings.h"

#include "WebApiTrust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <optional>

namespace {

// Placeholders under a reserved name: a deployment sets the real hosts in
// "webapi.ini" beside the program.
const char* const kDefaultWebApiHost = "api.lumo.example";
const char* const kDefaultLookupHost = "lb.lumo.example";
const char* const kDefaultImageHost = "img.lumo.example";
constexpr int kDefaultLookupPort = 8588;

// `loaded` means that the first-use read has been tried or that apply() has set the values. Both
// fields are touched only with the mutex held.
struct SettingsStore
{
    QMutex mutex;
    bool loaded = false;
    WebApiSettings::Values values = WebApiSettings::defaults();
};

SettingsStore& store()
{
    // A local static is built once, on the first call, even when several threads arrive together.
    static SettingsStore instance;
    return instance;
}

// Case and outer spaces do not matter: " HTTPS " gives Https. Other text, including that of a
// missing key, leaves *scheme as it was, which is why readFile() can ignore the result.
bool parseScheme(const QString& text, WebApiSettings::Scheme* scheme)
{
    const QString lower = text.trimmed().toLower();
    if (lower == QLatin1String("http")) {
        *scheme = WebApiSettings::Scheme::Http;
        return true;
    }
    if (lower == QLatin1String("https")) {
        *scheme = WebApiSettings::Scheme::Https;
        return true;
    }
    return false;
}

// Reads the file's keys over `values`; the trusted authorities ("caFile")
// go to WebApiTrust when the key is present, after the lock is released.
void readFile(const QString& path, WebApiSettings::Values* values, std::optional<QString>* caFile)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("webapi"));
    // A key that is present but blank empties the target; only a missing key keeps the earlier
    // value.
    const auto text = [&ini](const char* key, QString* target) {
        if (ini.contains(QLatin1String(key))) {
            *target = ini.value(QLatin1String(key)).toString().trimmed();
        }
    };
    // A missing key reads as empty text, which fails to convert, so it keeps the earlier number
    // just as "80x" does.
    const auto number = [&ini](const char* key, int* target) {
        bool ok = false;
        const int value = ini.value(QLatin1String(key)).toString().toInt(&ok);
        if (ok) {
            *target = value;
        }
    };
    text("host", &values->webApiHost);
    text("lookupHost", &values->lookupHost);
    number("lookupPort", &values->lookupPort);
    text("imageHost", &values->imageHost);
    parseScheme(ini.value(QStringLiteral("imageScheme")).toString(), &values->imageScheme);
    // Credentials are taken as written (not trimmed).
    if (ini.contains(QStringLiteral("updateAccountId"))) {
        values->updateAccountId = ini.value(QStringLiteral("updateAccountId")).toString();
    }
    if (ini.contains(QStringLiteral("updateAccountToken"))) {
        values->updateAccountToken = ini.value(QStringLiteral("updateAccountToken")).toString();
    }
    number("replyTimeoutMs", &values->replyTimeoutMs);
    bool sizeOk = false;
    const qint64 maxReplyBytes =
        ini.value(QStringLiteral("maxReplyBytes")).toString().toLongLong(&sizeOk);
    // Zero, a negative number or unreadable text keeps the earlier limit.
    if (sizeOk && maxReplyBytes > 0) {
        values->maxReplyBytes = maxReplyBytes;
    }
    text("installFolder", &values->installFolder);
    // A missing key leaves the optional unset, so WebApiTrust is not called; a blank one passes on
    // an empty name. A relative name is resolved against the ini file's folder, not the working
    // folder: "ca.pem" beside the ini file is found there.
    if (ini.contains(QStringLiteral("caFile"))) {
        const QString file = ini.value(QStringLiteral("caFile")).toString().trimmed();
        *caFile = file.isEmpty() ? file : QFileInfo(path).absoluteDir().absoluteFilePath(file);
    }
    // Each kind has its own key, so "scheme9=http" changes kind 9 and no other.
    for (int kind = kFirstHttpRequestType; kind <= kLastHttpRequestType; ++kind) {
        parseScheme(ini.value(QStringLiteral("scheme%1").arg(kind)).toString(),
                    &values->schemes[static_cast<size_t>(kind)]);
    }
    ini.endGroup();
}

// The values in force; the file beside the program is read on first use.
WebApiSettings::Values snapshot()
{
    SettingsStore& s = store();
    std::optional<QString> caFile;
    WebApiSettings::Values values;
    {
        QMutexLocker locker(&s.mutex);
        if (!s.loaded) {
            // Set before the checks below, so the file gets one chance: if the first call comes
            // before the QCoreApplication exists, later calls do not read it either.
            s.loaded = true;
            if (QCoreApplication::instance()) {
                const QString path = QDir(QCoreApplication::applicationDirPath())
                                         .filePath(QStringLiteral("webapi.ini"));
                if (QFileInfo::exists(path)) {
                    readFile(path, &s.values, &caFile);
                }
            }
        }
        values = s.values;
    }
    // Called with the lock released: the mutex is not recursive, so a call back into current()
    // while it was held would deadlock.
    if (caFile) {
        WebApiTrust::setCaFile(*caFile);
    }
    return values;
}

} // namespace

// Runs while store() is building its static object, so it must not call store() or current().
WebApiSettings::Values WebApiSettings::defaults()
{
    Values values;
    values.webApiHost = QString::fromLatin1(kDefaultWebApiHost);
    values.lookupHost = QString::fromLatin1(kDefaultLookupHost);
    values.lookupPort = kDefaultLookupPort;
    values.imageHost = QString::fromLatin1(kDefaultImageHost);
    values.imageScheme = Scheme::Http;
    values.schemes.fill(Scheme::Https);
    return values;
}

WebApiSettings::Values WebApiSettings::current()
{
    return snapshot();
}

void WebApiSettings::apply(const Values& values)
{
    SettingsStore& s = store();
    QMutexLocker locker(&s.mutex);
    // Keeps a later first-use read from overwriting the values given here.
    s.loaded = true;
    s.values = values;
}

void WebApiSettings::resetToDefaults()
{
    // apply() also marks the store as loaded, so the defaults stay and "webapi.ini" is not read
    // again.
    apply(defaults());
    WebApiTrust::setCaFile(QString());
}

bool WebApiSettings::loadFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return false;
    }
    // Starting from the values in force lets a file with a few keys change just those.
    Values values = current();
    std::optional<QString> caFile;
    readFile(path, &values, &caFile);
    apply(values);
    if (caFile) {
        WebApiTrust::setCaFile(*caFile);
    }
    return true;
}

QString WebApiSettings::schemeName(Scheme scheme)
{
    return scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http");
}

QString WebApiSettings::webApiAddress(int kind, const QString& path)
{
    const Values values = current();
    // A kind outside the range gets https and never indexes the array.
    Scheme scheme = Scheme::Https;
    if (kind >= kFirstHttpRequestType && kind <= kLastHttpRequestType) {
        scheme = values.schemes[static_cast<size_t>(kind)];
    }
    return schemeName(scheme) + QStringLiteral("://") + values.webApiHost + path;
}

QUrl WebApiSettings::requestUrl(int kind)
{
    const char* path = httpRequestPath(kind);
    // An unknown kind yields an empty QUrl, which the caller can test for.
    if (!path) {
        return QUrl();
    }
    return QUrl(webApiAddress(kind, QString::fromLatin1(path)));
}

QUrl WebApiSettings::lookupUrl(const QString& path)
{
    const Values values = current();
    // The path follows the port directly, so it must be empty or start with a slash, as "/media"
    // does.
    return QUrl(
        QStringLiteral("http://%1:%2%3").arg(values.lookupHost).arg(values.lookupPort).arg(path));
}

QString WebApiSettings::imageUrl(const QString& name)
{
    const Values values = current();
    // The slash is added here, so the name comes without one.
    return schemeName(values.imageScheme) + QStringLiteral("://") + values.imageHost +
           QLatin1Char('/') + name;
}

QString WebApiSettings::installFolder()
{
    const QString folder = current().installFolder;
    // Without a configured folder the program's own is used. A configured one is normalised:
    // "/opt/a/../b/" becomes "/opt/b".
    if (!folder.isEmpty()) {
        return QDir::cleanPath(folder);
    }
    return QCoreApplication::applicationDirPath();
}
