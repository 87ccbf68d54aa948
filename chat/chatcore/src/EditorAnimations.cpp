#include "EditorAnimations.h"

#include <QFile>
#include <QMovie>
#include <QTextDocument>
#include <QTextEdit>

EditorAnimations::EditorAnimations(QTextEdit* editor, Pictures pictures)
    : m_editor(editor), m_pictures(pictures)
{}

void EditorAnimations::play(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    file.close();
    const QUrl url(path);
    if (m_urls.contains(url)) {
        return;
    }
    auto* movie = new QMovie(path, QByteArray(), m_editor);
    if (m_pictures == Pictures::AnimatedOnly && !movie->isValid()) {
        // A still picture or no picture at all: nothing to play.
        delete movie;
        return;
    }
    m_urls.append(url);
    movie->setCacheMode(QMovie::CacheNone);
    m_movies.append(movie);
    m_movieUrls.insert(movie, url);
    // The editor is the context: the players are its children and this object
    // is its member, so no frame arrives once either is gone.
    QObject::connect(movie, &QMovie::frameChanged, m_editor, [this, movie] { showFrame(movie); });
    movie->start();
}

void EditorAnimations::showFrame(QObject* player)
{
    auto* movie = qobject_cast<QMovie*>(player);
    if (!movie || !m_movieUrls.contains(movie)) {
        return;
    }
    m_editor->document()->addResource(QTextDocument::ImageResource, m_movieUrls.value(movie),
                                      movie->currentPixmap());
    // Setting the wrap width again makes the editor lay out and repaint the
    // document, so every copy of the picture shows the new frame.
    m_editor->setLineWrapColumnOrWidth(m_editor->lineWrapColumnOrWidth());
}
