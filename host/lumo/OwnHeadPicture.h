#pragma once

// The signed-in user's own head picture. The room's user card, the anchor
// card (when the user is the anchor) and the tool bar show the picture that
// the instant-messaging user manager holds for the signed-in user; the
// program, as the host side, places it there whenever the user's own room
// record arrives: a head picture number (an id shorter than ten characters)
// as that stock picture, any other id downloaded from the picture host into
// "./skin/image/". Each picture placed is announced through GlobalSignal's
// Signal_UpdateHeadPixmapForShow.

#include <QObject>
#include <QSet>
#include <QString>

class QPixmap;

namespace lumo {

class OwnHeadPicture : public QObject
{
    Q_OBJECT

public:
    explicit OwnHeadPicture(QObject* parent = nullptr);

    // Places the picture of a head picture id (as a room record holds it).
    // A download still under way for an earlier id places nothing once a
    // later id has been asked for.
    void show(const QString& pictureId);

private:
    void place(const QPixmap& picture);

    // The local file the latest id asks for (empty: a stock picture).
    QString m_wantedFile;
    // Addresses being downloaded (one download per address at a time).
    QSet<QString> m_downloads;
};

} // namespace lumo
