/*
 * Builds the web addresses that the card's two page buttons open. The user centre host sits in a
 * function-local static under a mutex; while none is set, it is derived from the web API host. The
 * noble address is composed by noblepages::address and the contract address from the user centre
 * host. The caller then runs either one through withSignInItems, where ShowDataManager decides
 * what to append.
 */
#include "AnchorCardPages.h"

#include "NoblePages.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"

#include <QMutex>
#include <QMutexLocker>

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

} // namespace

QString userCentreHost()
{
    HostSetting& setting = userCentreSetting();
    QMutexLocker locker(&setting.mutex);
    if (!setting.host.isEmpty()) {
        return setting.host;
    }
    // With "api.lumo.test:8443" as the web API host, the port and the first label are dropped and
    // the result is "user.lumo.test".
    return QStringLiteral("user.") + domainOf(WebApiSettings::current().webApiHost);
}

void setUserCentreHost(const QString& host)
{
    HostSetting& setting = userCentreSetting();
    QMutexLocker locker(&setting.mutex);
    // An empty or blank host brings the derived default back.
    setting.host = host.trimmed();
}

QString noblePageAddress(bool renewal, const NoblePageData& data)
{
    return noblepages::address(renewal ? noblepages::Form::Renew : noblepages::Form::Open,
                               {data.userId, data.userPublicNumber, data.userNick},
                               {qint64(data.anchorId), data.anchorPublicNumber, data.anchorNick},
                               data.channelId);
}

QString contractPageAddress()
{
    return QStringLiteral("https://%1/live/Anchor/channellist").arg(userCentreHost());
}

QString withSignInItems(const QString& address)
{
    // The appended items start with "&", so an address without a query gets a "?" first, and the
    // resulting "?&" is then reduced to "?".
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
