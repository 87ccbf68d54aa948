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
    for (QObject* object : watch.objects()) {
        if (object->thread() != QThread::currentThread()) {
            continue;
        }
        if (const auto* movie = qobject_cast<const QMovie*>(object)) {
            if (movie->state() == QMovie::Running) {
                movies.append(movie->fileName());
            }
        }
    }
    return movies;
}

} // namespace testsupport
