/*
 * Builds the addresses of the lobby's web pages and reads room numbers back out of links. The room
 * list and the user centre take their host from webapi.ini beside the program, or else the general
 * web API host; search and share use the latter directly. Pages that carry the token pass through
 * withToken last, once their query is complete.
 */
#include "LobbyPages.h"

#include "ShowDataManager.h"
#include "WebApiSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QUrlQuery>

namespace LobbyPages {
namespace {

// A missing file, a missing key and a blank value all come out empty after trimming, and then the
// general host applies.
QString hostSetting(const char* key)
{
    const QString file =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("webapi.ini"));
    const QString value = QSettings(file, QSettings::IniFormat)
                              .value(QStringLiteral("lobby/%1").arg(QLatin1String(key)))
                              .toString()
                              .trimmed();
    return value.isEmpty() ? WebApiSettings::current().webApiHost : value;
}

// A query value as it travels: UTF-8, and every byte that could end or split
// the value percent-encoded.
QString encodedValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl withToken(QString address)
{
    ShowDataManager::instance()->SetTokenData(address);
    return QUrl(address, QUrl::TolerantMode);
}

} // namespace

QString roomListHost()
{
    return hostSetting("roomListHost");
}

QString userCentreHost()
{
    return hostSetting("userCentreHost");
}

QUrl roomListStartPage()
{
    return QUrl(QStringLiteral("https://%1/index/roomlist").arg(roomListHost()));
}

QUrl categoryPage(const QString& address, bool withUser, qint64 ownUserId)
{
    if (!withUser)
        return QUrl(address, QUrl::TolerantMode);
    return withToken(QStringLiteral("%1?userid=%2").arg(address, QString::number(ownUserId)));
}

QUrl searchPage(const QString& text)
{
    return withToken(QStringLiteral("https://%1/Indexroom/seekchannel?keyes=%2")
                         .arg(WebApiSettings::current().webApiHost, encodedValue(text)));
}

QUrl sharePage(qint64 channelId, const QString& anchorName, const QString& mode)
{
    // Both encoded texts go in with one arg call: a colon encodes as %3A, and a separate later arg
    // would take its %3 for a place marker.
    return withToken(
        QStringLiteral("https://%1/Showpc/showshare?ChannelId=%2&AnchorName=%3&Mode=%4")
            .arg(WebApiSettings::current().webApiHost)
            .arg(channelId)
            .arg(encodedValue(anchorName), encodedValue(mode)));
}

QUrl channelManagePage(qint64 ownUserId, const QString& ticket)
{
    // Opened in the system's browser, which cannot carry the token in a
    // body: the page knows the user by the ticket, good once.
    QString address = QStringLiteral("https://%1/live/Channel/channelinfo?UserId=%2")
                          .arg(userCentreHost())
                          .arg(ownUserId);
    if (!ShowDataManager::instance()->SetTicketData(address, ticket)) {
        // An empty URL tells the caller that there is no page to open.
        return QUrl();
    }
    return QUrl(address, QUrl::TolerantMode);
}

// An address splits at its slashes into scheme, empty piece, host and first path part, so the room
// is piece 3; a part like 123?a=1 is no number and gives 0.
quint64 roomOfLink(const QUrl& url)
{
    const QStringList pieces = url.toString().split(QLatin1Char('/'));
    if (pieces.size() < 4)
        return 0;
    bool ok = false;
    const quint64 room = pieces.at(3).toULongLong(&ok, 10);
    return ok ? room : 0;
}

// Joins the digits, not the values: user 12 at second 1700000000 gives 121700000000. A join too
// long for qint64 gives 0.
qint64 roomEntryNumber(quint64 ownUserId, qint64 secondsSinceEpoch)
{
    const QString joined = QString::number(ownUserId) + QString::number(qint32(secondsSinceEpoch));
    bool ok = false;
    const qint64 number = joined.toLongLong(&ok, 10);
    return ok ? number : 0;
}

} // namespace LobbyPages
