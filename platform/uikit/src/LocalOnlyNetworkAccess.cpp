#include "LocalOnlyNetworkAccess.h"

#include <QNetworkRequest>
#include <QUrl>

LocalOnlyNetworkAccess::LocalOnlyNetworkAccess(const QStringList& schemes, QObject* parent)
    : QNetworkAccessManager(parent)
{
    for (const QString& scheme : schemes) {
        m_schemes.append(scheme.toLower());
    }
}

LocalOnlyNetworkAccess::~LocalOnlyNetworkAccess() = default;

bool LocalOnlyNetworkAccess::IsAllowed(const QUrl& url) const
{
    return m_schemes.contains(url.scheme().toLower());
}

QNetworkReply* LocalOnlyNetworkAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                     QIODevice* outgoingData)
{
    if (IsAllowed(request.url())) {
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
    // An empty URL gives a reply that fails at once with an unknown
    // protocol; it is owned by this manager like every reply.
    return QNetworkAccessManager::createRequest(op, QNetworkRequest(QUrl()), nullptr);
}
