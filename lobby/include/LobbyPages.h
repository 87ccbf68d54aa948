#pragma once

#include "LobbyViewExport.h"

#include <QString>
#include <QUrl>

// The web addresses the lobby opens. The hosts are settings: group "lobby" of
// the web API's settings file "webapi.ini" (keys "roomListHost" and
// "userCentreHost"); a missing key falls back to the web API host of
// WebApiSettings, so pointing the web API elsewhere points the lobby too.
// Every page is fetched over HTTPS: the service's own pages learn who is
// signed in (the sign-in items of ShowDataManager::SetTokenData in the
// address, the token in the body of the request that loads the page), and
// neither may travel in clear.
namespace LobbyPages {

LOBBYVIEW_EXPORT QString roomListHost();
LOBBYVIEW_EXPORT QString userCentreHost();

// "https://<room-list host>/index/roomlist".
LOBBYVIEW_EXPORT QUrl roomListStartPage();
// A category page: the address unchanged, or (for the member pages)
// "<address>?userid=<own id>" followed by the sign-in items.
LOBBYVIEW_EXPORT QUrl categoryPage(const QString& address, bool withUser, qint64 ownUserId);
// "https://<web API host>/Indexroom/seekchannel?keyes=<text>" + sign-in items.
LOBBYVIEW_EXPORT QUrl searchPage(const QString& text);
// "https://<web API host>/Showpc/showshare?ChannelId=..&AnchorName=..&Mode=.."
// + sign-in items.
LOBBYVIEW_EXPORT QUrl sharePage(qint64 channelId, const QString& anchorName, const QString& mode);
// "https://<user-centre host>/live/Channel/channelinfo?UserId=<id>" + the
// page's single-use ticket + sign-in items; an empty address without a ticket.
LOBBYVIEW_EXPORT QUrl channelManagePage(qint64 ownUserId, const QString& ticket);

// The room a clicked link names: its first path element read as an unsigned
// 64-bit decimal number (channel ids are 64-bit); 0 when it is none.
LOBBYVIEW_EXPORT quint64 roomOfLink(const QUrl& url);
// The room entry number: the own id's digits followed by the seconds since
// 1970, read back as a signed 64-bit number; 0 when that does not fit.
LOBBYVIEW_EXPORT qint64 roomEntryNumber(quint64 ownUserId, qint64 secondsSinceEpoch);

} // namespace LobbyPages
