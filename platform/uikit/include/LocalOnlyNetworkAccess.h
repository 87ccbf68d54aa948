#pragma once

// Users of this header link Qt5::Network themselves.

#include "UiKitExport.h"

#include <QNetworkAccessManager>
#include <QStringList>

// The network access of pages that show our own content (chat pages): only
// URLs of the given local schemes (such as "qrc", "data", "file") are
// fetched; every other request gets a reply that fails at once, so nothing a
// page holds can reach the network.
class UIKIT_EXPORT LocalOnlyNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    LocalOnlyNetworkAccess(const QStringList& schemes, QObject* parent = nullptr);
    ~LocalOnlyNetworkAccess() override;

    // Whether a URL is of one of the allowed schemes (compared without case).
    bool IsAllowed(const QUrl& url) const;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    QStringList m_schemes;
};
