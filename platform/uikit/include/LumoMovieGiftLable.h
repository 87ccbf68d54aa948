#pragma once

#include "UiKitExport.h"

#include <QLabel>
#include <QString>

#include <memory>

class QMovie;

// A label that shows an animated picture (GIF and other formats Qt reads as
// animations). The picture is loaded paused on its first frame; the owner
// starts and stops the animation. A missing or unreadable file leaves the
// label empty and every call harmless.
class UIKIT_EXPORT LumoMovieGiftLable : public QLabel
{
    Q_OBJECT

public:
    explicit LumoMovieGiftLable(QWidget* parent = nullptr);
    ~LumoMovieGiftLable() override;

    // The picture and its name; the name becomes the tool tip. Both are
    // kept as given (GetMoviePath, GetMovieName), whether or not the file
    // can be read. The picture shows its first frame, not playing.
    void setMovieInfo(const QString& picturePath, const QString& name);
    QString GetMoviePath() const { return m_path; }
    QString GetMovieName() const { return m_name; }

    // Sets the animation file (keeping the name), paused on its first frame.
    void SetGiftPlay(const QString& file);
    void GiftStartPlay();
    // Stops the animation and shows its first frame again.
    void GiftStopPlay();
    bool IsPlaying() const;
    // True when the current file was read as a picture.
    bool HasMovie() const;

private:
    void loadMovie(const QString& file);

    QString m_path;
    QString m_name;
    std::unique_ptr<QMovie> m_movie;
};
