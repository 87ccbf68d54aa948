#include "LumoMovieGiftLable.h"

#include "PlainText.h"

#include <QFile>
#include <QMovie>

LumoMovieGiftLable::LumoMovieGiftLable(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

LumoMovieGiftLable::~LumoMovieGiftLable()
{
    // The label must not paint a movie that is going away.
    QLabel::setMovie(nullptr);
}

void LumoMovieGiftLable::setMovieInfo(const QString& picturePath, const QString& name)
{
    m_name = name;
    // A gift's name from the catalogue, shown as written.
    setToolTip(PlainText::toolTip(name));
    loadMovie(picturePath);
}

void LumoMovieGiftLable::SetGiftPlay(const QString& file)
{
    loadMovie(file);
}

void LumoMovieGiftLable::loadMovie(const QString& file)
{
    m_path = file;
    QLabel::setMovie(nullptr);
    m_movie.reset();
    clear();
    // Only a file that exists is handed to the reader, so a missing picture
    // neither logs nor leaves a broken movie behind.
    if (file.isEmpty() || !QFile::exists(file)) {
        return;
    }
    auto movie = std::make_unique<QMovie>(file);
    if (!movie->isValid()) {
        return;
    }
    movie->setCacheMode(QMovie::CacheAll);
    m_movie = std::move(movie);
    QLabel::setMovie(m_movie.get());
    m_movie->jumpToFrame(0);
}

void LumoMovieGiftLable::GiftStartPlay()
{
    if (m_movie && m_movie->state() != QMovie::Running) {
        m_movie->start();
    }
}

void LumoMovieGiftLable::GiftStopPlay()
{
    if (m_movie) {
        m_movie->stop();
        m_movie->jumpToFrame(0);
    }
}

bool LumoMovieGiftLable::IsPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

bool LumoMovieGiftLable::HasMovie() const
{
    return m_movie != nullptr;
}
