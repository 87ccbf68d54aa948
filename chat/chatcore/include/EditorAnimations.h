#pragma once

#include "ChatCoreExport.h"

#include <QHash>
#include <QList>
#include <QUrl>

class QMovie;
class QTextEdit;

// The players of the animated pictures in a text editor: one player per
// picture file, however many copies of the picture the document holds. Each
// new frame replaces the picture's image resource, so every copy shows it.
// The players are children of the editor; the editor owns this object.
class CHATCORE_EXPORT EditorAnimations
{
public:
    enum class Pictures
    {
        AnimatedOnly, // a file that is no animation gets no player
        AnyReadable   // every readable file gets a player
    };

    EditorAnimations(QTextEdit* editor, Pictures pictures);

    // Starts a player for the file unless one plays it already or the file
    // cannot be read (or is no animation, with AnimatedOnly).
    void play(const QString& path);
    // Shows the current frame of one of these players; anything else is
    // ignored.
    void showFrame(QObject* player);

    QList<QMovie*> players() const { return m_movies; }

private:
    QTextEdit* m_editor;
    Pictures m_pictures;
    QList<QUrl> m_urls;
    QList<QMovie*> m_movies;
    QHash<QMovie*, QUrl> m_movieUrls;
};
