#pragma once

#include "HostCardExport.h"

#include <QString>

// The web pages the anchor card opens, and the one server address they need
// besides the data library's web API host.
namespace hostcard {

// The user-centre page host (also the host of the channel-management
// pages), optionally with ":port". Until set it is "user." followed by the
// domain of the web API host.
HOSTCARD_EXPORT QString userCentreHost();
// An empty host returns to the default.
HOSTCARD_EXPORT void setUserCentreHost(const QString& host);

// The identities that the noble pages receive as their data object.
struct NoblePageData
{
    qint64 userId = 0;
    quint64 userPublicNumber = 0;
    QString userNick;
    quint64 anchorId = 0;
    quint64 anchorPublicNumber = 0;
    QString anchorNick;
    qint64 channelId = 0;
};

// The noble opening page (renewal false) or renewal page on the web API host
// over HTTPS, its data object percent-encoded in the query, without the
// sign-in items.
HOSTCARD_EXPORT QString noblePageAddress(bool renewal, const NoblePageData& data);

// The anchor-contract page on the user-centre host, without the sign-in items.
HOSTCARD_EXPORT QString contractPageAddress();

// Appends the data library's sign-in items to a page address; the first of
// them opens the query when the address has none yet.
HOSTCARD_EXPORT QString withSignInItems(const QString& address);

} // namespace hostcard
