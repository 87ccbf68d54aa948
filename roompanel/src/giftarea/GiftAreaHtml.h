#pragma once

// Helpers of the gift area's pages: optional background pictures of the
// control bar, and the addresses and data objects of the noble web pages.
// The message lines themselves are built by GiftAreaManger.

#include "DataHubTypes.h"
#include "RoomPanelExport.h"

#include <QString>

class QWebView;

namespace giftarea {

// "background-image: url(<picture>);" when the resource picture exists, else
// nothing: the pictures are not shipped everywhere, and a style sheet that
// names a missing picture complains at every repaint.
ROOMPANEL_EXPORT QString backgroundImage(const QString& picture);

// The three noble web page forms.
enum class NoblePageForm
{
    Open,
    Renew,
    Detail
};

struct NoblePageData
{
    qint64 userId = 0;
    quint64 userNumber = 0;
    QString userNick;
    quint64 anchorId = 0;
    quint64 anchorNumber = 0;
    QString anchorNick;
    qint64 channelId = 0;
};

// The data object of a noble page: one JSON object without spaces, keys in
// fixed order, nicknames escaped as JSON string content.
ROOMPANEL_EXPORT QString noblePageJson(const NoblePageData& data);
// "https://" + web API host + head of the form + the percent-encoded data
// object (without the token query, which SetTokenData adds).
ROOMPANEL_EXPORT QString noblePageAddress(NoblePageForm form, const NoblePageData& data);
// The data object filled from the room data manager (own user, anchor,
// channel).
ROOMPANEL_EXPORT NoblePageData currentNoblePageData();
// Adds the login token to a noble page address and loads the page into
// `view`, posting the token page body when the data manager has one (the
// token then travels in the body, never in the address). Returns the
// address as loaded.
ROOMPANEL_EXPORT QString loadNoblePage(QWebView* view, QString address);

} // namespace giftarea
