#include "AnchorCardPages.h"

#include "ShowDataManager.h"
#include "WebApiSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace hostcard {
namespace {

struct HostSetting
{
    QMutex mutex;
    QString host;
};

HostSetting& userCentreSetting()
{
    static HostSetting setting;
    return setting;
}

// The registrable domain of a host: its last two labels ("api.x.example" ->
// "x.example"); a host of one or two labels is its own domain.
QString domainOf(const QString& hostAndPort)
{
    const QString host = hostAndPort.section(QLatin1Char(':'), 0, 0);
    const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() <= 2) {
        return host;
    }
    return labels.mid(labels.size() - 2).join(QLatin1Char('.'));
}

// A text as a JSON string literal, quotes included.
QString jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString userCentreHost()
{
    HostSetting& setting = userCentreSetting();
    QMutexLocker locker(&setting.mutex);
    if (!setting.host.isEmpty()) {
        return setting.host;
    }
    return QStringLiteral("user.") + domainOf(WebApiSettings::current().webApiHost);
}

void setUserCentreHost(const QString& host)
{
    HostSetting& setting = userCentreSetting();
    QMutexLocker locker(&setting.mutex);
    setting.host = host.trimmed();
}

QString noblePageAddress(bool renewal, const NoblePageData& data)
{
    // Key order is part of the page's contract. One pass over the template:
    // a nickname such as "Carol%1" is data, never a place for a later value.
    const QString json =
        QStringLiteral("{\"UserID\":%1,\"UserLumonum\":%2,\"UserNick\":%3,\"AnchorID\":%4,"
                       "\"AnchorLumonum\":%5,\"AnchorNick\":%6,\"ChannelID\":\"%7\"}")
            .arg(QString::number(data.userId), QString::number(data.userPublicNumber),
                 jsonString(data.userNick), QString::number(data.anchorId),
                 QString::number(data.anchorPublicNumber), jsonString(data.anchorNick),
                 QString::number(data.channelId));
    const QString query =
        renewal ? QStringLiteral("info=2&action=renewal&data=") : QStringLiteral("info=1&data=");
    return QStringLiteral("https://%1/Noble/index?%2%3")
        .arg(WebApiSettings::current().webApiHost, query,
             QString::fromLatin1(QUrl::toPercentEncoding(json)));
}

QString contractPageAddress()
{
    return QStringLiteral("https://%1/live/Anchor/channellist").arg(userCentreHost());
}

QString withSignInItems(const QString& address)
{
    const bool hasQuery = address.contains(QLatin1Char('?'));
    QString url = hasQuery ? address : address + QLatin1Char('?');
    ShowDataManager::instance()->SetTokenData(url);
    if (!hasQuery) {
        if (url.endsWith(QLatin1Char('?'))) {
            url.chop(1); // nothing was appended
        } else {
            url.replace(url.indexOf(QLatin1String("?&")), 2, QStringLiteral("?"));
        }
    }
    return url;
}

} // namespace hostcard
