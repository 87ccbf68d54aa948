/*
 * Tests the two INI settings files before the libraries read them and gathers one translated
 * sentence for each problem found. Both check functions first try to open the file, then hand it
 * to a Checker, which looks into one group and keeps the problems in the order of the checks. The
 * checks do not depend on each other, so one bad key does not hide the next. An absent key is a
 * problem only where required() asks for it. Apart from this, the user-centre host is passed on
 * for the host card pages.
 */
#include "LumoSettings.h"

#include "AnchorCardPages.h"
#include "HttpRequestType.h"
#include "LobbyPages.h"
#include "WebApiTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace lumo {

namespace {

// Opens the file the way QSettings will, so that a file that exists but
// cannot be read is told apart from one that is missing.
QString unreadable(const QString& path, bool missingIsProblem)
{
    // The messages carry the bare file name, not the whole path.
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path)) {
        return missingIsProblem ? QObject::tr("找不到设置文件 %1（应在程序所在的文件夹中）").arg(name)
                                : QString();
    }
    QFile file(path);
    // The open is only a trial: `file` closes again at the end of this function, before a Checker
    // reads the same path.
    if (!file.open(QIODevice::ReadOnly)) {
        return QObject::tr("无法读取设置文件 %1：%2").arg(name, file.errorString());
    }
    return QString();
}

// Bound to one file and one group, so callers pass bare key names. Each check adds at most one
// problem per call.
class Checker
{
public:
    Checker(const QString& path, const QString& group)
        : m_ini(path, QSettings::IniFormat), m_name(QFileInfo(path).fileName())
    {
        // A format error is noted but does not stop the checks, so sentences about single keys can
        // follow it.
        if (m_ini.status() == QSettings::FormatError) {
            m_problems << QObject::tr("设置文件 %1 的格式有误").arg(m_name);
        }
        m_ini.beginGroup(group);
    }

    QStringList problems() const { return m_problems; }
    bool has(const QString& key) const { return m_ini.contains(key); }
    // Trimming makes a value of blanks count as empty. An absent key gives the empty text too,
    // which is why the checks ask has() first.
    QString value(const QString& key) const { return m_ini.value(key).toString().trimmed(); }

    void bad(const QString& key, const QString& why)
    {
        // The quoted value is cut to 80 characters to keep the sentence readable. All four texts
        // go into one arg() call, so a "%1" inside a value is not replaced in turn.
        m_problems << QObject::tr("设置文件 %1 中 %2 的值“%3”%4")
                          .arg(m_name, key, value(key).left(80), why);
    }
    void missing(const QString& key)
    {
        m_problems << QObject::tr("设置文件 %1 缺少 %2").arg(m_name, key);
    }

    void required(const QString& key)
    {
        if (!has(key)) {
            missing(key);
        } else if (value(key).isEmpty()) {
            bad(key, QObject::tr("不能为空"));
        }
    }
    // Both limits are allowed: with 1 to 65535, the value 65535 passes while 0 and 65536 are
    // reported. An empty value or one such as "80a" fails the conversion and is reported as well.
    void integer(const QString& key, qint64 low, qint64 high)
    {
        if (!has(key)) {
            return;
        }
        bool ok = false;
        const qint64 number = value(key).toLongLong(&ok);
        if (!ok || number < low || number > high) {
            bad(key, QObject::tr("应为 %1 到 %2 之间的整数").arg(low).arg(high));
        }
    }
    void scheme(const QString& key)
    {
        if (!has(key)) {
            return;
        }
        // Lower-cased for the comparison, so "HTTPS" passes. A key that is there but empty is
        // reported, unlike in the address checks.
        const QString text = value(key).toLower();
        if (text != QLatin1String("http") && text != QLatin1String("https")) {
            bad(key, QObject::tr("应为 http 或 https"));
        }
    }
    void webAddress(const QString& key)
    {
        if (!has(key) || value(key).isEmpty()) {
            return;
        }
        const QUrl url(value(key), QUrl::StrictMode);
        // An address written without its scheme parses as a bare path with no host and is
        // reported. QUrl keeps the scheme in lower case, so it needs no conversion here.
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            bad(key, QObject::tr("不是 http 或 https 地址"));
        }
    }
    // The update host: every update file comes from it, over HTTPS only.
    void httpsAddress(const QString& key)
    {
        if (!has(key) || value(key).isEmpty()) {
            return;
        }
        const QUrl url(value(key), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https")) {
            bad(key, QObject::tr("不是 https 地址"));
        }
    }
    void plainFileName(const QString& key)
    {
        if (!has(key)) {
            return;
        }
        const QString name = value(key);
        // Both kinds of slash are refused on every platform, and so are the two names that stand
        // for folders.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) ||
            name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
            name == QLatin1String("..")) {
            bad(key, QObject::tr("应为不含路径的文件名"));
        }
    }

    // A certificate authority file, relative to the settings file's folder:
    // it must hold a certificate, or the client would reach nothing it is
    // meant to trust.
    void authorityFile(const QString& key, const QString& settingsPath)
    {
        if (!has(key) || value(key).isEmpty()) {
            return;
        }
        // A relative value is resolved against the settings file's folder, not the working folder;
        // an absolute one stays as it is.
        const QString file = QFileInfo(settingsPath).absoluteDir().absoluteFilePath(value(key));
        QList<QSslCertificate> authorities;
        QString error;
        if (!WebApiTrust::readAuthorities(file, &authorities, &error)) {
            bad(key, QObject::tr("无法使用：%1").arg(error));
        }
    }

private:
    QSettings m_ini;
    QString m_name;
    QStringList m_problems;
};

} // namespace

QStringList checkWebApiSettings(const QString& path)
{
    // An unreadable file ends the check with this one sentence; otherwise each required key would
    // be reported as missing too.
    const QString fileProblem = unreadable(path, true);
    if (!fileProblem.isEmpty()) {
        return {fileProblem};
    }
    Checker check(path, QStringLiteral("webapi"));
    check.required(QStringLiteral("host"));
    check.required(QStringLiteral("lookupHost"));
    check.integer(QStringLiteral("lookupPort"), 1, 65535);
    check.scheme(QStringLiteral("imageScheme"));
    check.integer(QStringLiteral("replyTimeoutMs"), 0, 3600000);
    // The braces make the shift 64 bits wide, as 1 << 40 does not fit an int. The limit is
    // 1,099,511,627,776 bytes.
    check.integer(QStringLiteral("maxReplyBytes"), 1, qint64{1} << 40);
    check.authorityFile(QStringLiteral("caFile"), path);
    // Each request type has its own optional scheme key, its number appended to "scheme"; the last
    // type is included.
    for (int kind = kFirstHttpRequestType; kind <= kLastHttpRequestType; ++kind) {
        check.scheme(QStringLiteral("scheme%1").arg(kind));
    }
    return check.problems();
}

QStringList checkUpdateSettings(const QString& path)
{
    const QString fileProblem = unreadable(path, false);
    if (!fileProblem.isEmpty()) {
        return {fileProblem};
    }
    // unreadable() lets a missing file pass here, so it is told apart before a Checker is made.
    if (!QFileInfo::exists(path)) {
        return {};
    }
    Checker check(path, QStringLiteral("update"));
    check.httpsAddress(QStringLiteral("staticFileServer"));
    check.webAddress(QStringLiteral("officialSite"));
    check.plainFileName(QStringLiteral("clientExecutable"));
    return check.problems();
}

void applyPageHosts()
{
    hostcard::setUserCentreHost(LobbyPages::userCentreHost());
}

} // namespace lumo
