#pragma once

// Builds the HTML snippets of the room's gift message area: gift lines,
// noble promotions, car arrivals, shouts and the invitation to open a noble
// title. It has no state: every call reads what it needs from the room data
// manager and returns one text; the callers append it to the page. One
// instance is used on the GUI thread, another on the received-gift worker.
//
// The class names in the snippets are those of the gift area's style sheet
// ("qrc:/css/style"). Every text a user or the server wrote (nicknames, the
// anchor's alias, shout texts) and every local picture path is HTML-escaped
// before it enters a snippet.

#include "DataHubTypes.h"
#include "RoomPanelExport.h"

#include <QObject>
#include <QString>

class ROOMPANEL_EXPORT GiftAreaManger : public QObject
{
    Q_OBJECT

public:
    GiftAreaManger();
    ~GiftAreaManger() override;

    // The small (16-pixel) or big badge of a noble level 1..7; empty for any
    // other level. Each badge text closes the italic element the templates
    // open before it.
    QString GetNobleIconHtml(bool big, int level) const;
    // "file:///<car picture>\"/>" for a configured car, else empty.
    QString GetCarPicHtml(qint64 carId) const;
    QString GetCarEnterHtml(QString nick, int level, qint64 carId) const;
    QString GetTalkHtml(qint64 userId, QString text) const;
    QString GetNobleUpHtml(QString nick, NobleLel level) const;
    // Empty when the user is not in the room.
    QString GetNobleUpHtml(qint64 userId, NobleLel level) const;
    // The gift lines for the running numbers first .. first + rest when rest
    // is not 0, else first .. first + count - 1.
    QString GetGiftListHtml(int senderLevel, QString senderNick, qint64 recipientId,
                            QString recipientNick, qint64 giftId, qint64 first, qint64 count,
                            qint64 rest) const;
    QString GetGiftHtml(int senderLevel, QString senderNick, qint64 recipientId,
                        QString recipientNick, qint64 giftId, qint64 count) const;
    QString GetGiftHtml(qint64 senderId, qint64 recipientId, qint64 giftId, qint64 count,
                        bool unused) const;
    // Empty when the own user already holds a noble level.
    QString GetOpenNobleHtml(qint64 userId, qint64 anchorId) const;

private:
    QString giftLine(qint64 number, int pictureSize, int senderLevel, const QString& senderNick,
                     qint64 recipientId, const QString& recipientNick, qint64 giftId,
                     bool logPicture) const;
};
