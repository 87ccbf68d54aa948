#pragma once

// The fragments of the gift message area: one `div` of class "mt20" per
// line, styled by the page's "qrc:/css/style". Every text that comes from a
// user or the server (nicknames, shout texts, picture paths) is HTML-escaped
// before it enters a fragment. Builders that look users up read the room
// data manager; they may run on the received-gift worker's thread.

#include "DataHubTypes.h"
#include "RoomPanelExport.h"

#include <QString>

class QWebView;

namespace giftarea {

// The 16-pixel badge picture of a noble rank 1..7, empty for any other rank.
ROOMPANEL_EXPORT QString smallBadge(int rank);
// The big badge picture of a noble rank 1..7, empty for any other rank.
ROOMPANEL_EXPORT QString bigBadge(int rank);
// "荣升勋爵" ... "荣升国王" for ranks 1..7, empty otherwise.
ROOMPANEL_EXPORT QString promotionText(int rank);

// "background-image: url(<picture>);" when the resource picture exists, else
// nothing: the pictures are not shipped everywhere, and a style sheet that
// names a missing picture complains at every repaint.
ROOMPANEL_EXPORT QString backgroundImage(const QString& picture);

// The local animated picture of a catalogue gift, empty when the catalogue
// holds no gift with that id.
ROOMPANEL_EXPORT QString giftPicture(qint64 giftId);

// A shout or message text for HTML: entities "&lt;" and "&gt;" that the
// sending bar wrote are read back first, then the whole text is escaped, so
// that "<b>" typed by a user shows as "<b>" and never as markup.
ROOMPANEL_EXPORT QString shoutTextToHtml(const QString& text);

class ROOMPANEL_EXPORT GiftLineBuilder
{
public:
    // The gift lines for ordinals first .. first + tailSpan when tailSpan is
    // not 0, else first .. first + batchSize - 1.
    QString GetGiftLinesHtml(NobleLel senderRank, const QString& senderNick, qint64 anchorId,
                             const QString& anchorNick, qint64 giftId, qint64 first,
                             qint64 batchSize, qint64 tailSpan) const;
    // One gift line with the ordinal `number`.
    QString GetGiftHtml(NobleLel senderRank, const QString& senderNick, qint64 anchorId,
                        const QString& anchorNick, qint64 giftId, qint64 number) const;
    // One gift line whose names and badges are looked up by the two ids.
    QString GetGiftHtmlByIds(qint64 senderId, qint64 receiverId, qint64 giftId, qint64 count,
                             bool unused) const;
    // The promotion line of a named user.
    QString GetKingNobleHtml(const QString& name, NobleLel rank) const;
    // The promotion line of a room user looked up by id.
    QString GetNobleHtml(qint64 userId, NobleLel rank) const;
    // The invitation to open a noble title, for an own user without rank.
    QString GetOpenNobilityHtml(qint64 ownUserId, qint64 anchorUserId) const;
    // A user arriving in a car.
    QString GetCarEnterHtml(const QString& nickname, int rank, qint64 carTypeId) const;
    // A shout of a room user (rank 0 or unknown users give an empty text).
    QString GetTalkHtml(qint64 userId, const QString& text) const;

private:
    QString giftLine(int senderRank, const QString& senderNick, qint64 anchorId,
                     const QString& anchorNick, const QString& picture, int pictureSize,
                     qint64 ordinal) const;
};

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
