#pragma once

// The animations (QMovie) that a timer watch has seen and that are playing
// now, by file name. Header only: include it from widget tests (they link Qt
// Gui).

#include "testsupport/qt/TimerWatch.h"

#include <QMovie>
#include <QStringList>
#include <QThread>

namespace testsupport {

inline QStringList playingMovies(const TimerWatch& watch)
{
    QStringList movies;
    for (QObject* object : watch.objectsOf(QMovie::staticMetaObject)) {
        const auto* movie = static_cast<const QMovie*>(object);
        if (movie->thread() == QThread::currentThread() && movie->state() == QMovie::Running) {
            movies.append(movie->fileName());
        }
    }
    return movies;
}

} // namespace testsupport
