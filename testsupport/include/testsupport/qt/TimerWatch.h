#pragma once

// Which timers of the GUI thread are running, without waiting for them to
// fire: a watch records every QObject made on its thread while it lives
// (through Qt's object hooks) and asks the thread's event dispatcher which of
// them have a timer registered. A playing animation (QMovie) shows as an
// anonymous "QTimer()"; PlayingMovies.h names them by file.
//
// Tests that keep an idle window from waking the process use it: make the
// watch first, build and show the window, then compare running() with the
// timers that are allowed to run.
//
// One watch at a time per process; objects made before it are not seen.

#include <QList>
#include <QObject>
#include <QString>

#include <mutex>
#include <thread>
#include <unordered_set>

namespace testsupport {

struct RunningTimer
{
    // "Class(objectName)" of the timer's object, then " in " and the same for
    // each ancestor: "QTimer() in ChatInfoEditWidget(m_chatInfoEditWidget)".
    // A class without a meta-object of its own is named by its C++ type, or
    // when it has no run-time type information by its library
    // ("QObject[libQt5WebKit.so.5]()").
    QString owner;
    int intervalMs = 0;
    // The object the timer belongs to (the QTimer itself for a QTimer).
    const QObject* object = nullptr;
};

class TimerWatch
{
public:
    TimerWatch();
    ~TimerWatch();
    TimerWatch(const TimerWatch&) = delete;
    TimerWatch& operator=(const TimerWatch&) = delete;

    // The timers registered now for the watched objects that live on the
    // watch's thread, in no particular order.
    QList<RunningTimer> running() const;
    // The watched objects that live now, in no particular order.
    QList<QObject*> objects() const;
    // Those of them whose class is `meta`'s or derives from it. Use this,
    // not a cast of each object: a cast calls into objects whose classes
    // may have no run-time type information (see TimerWatch.cpp).
    QList<QObject*> objectsOf(const QMetaObject& meta) const;

    // "Class(name) in Parent(name) in ...", up to the top-level object.
    static QString describe(const QObject* object);
    // One line per timer: "<owner> every <n> ms".
    QString report() const;

private:
    static void added(QObject* object);
    static void removed(QObject* object);

    mutable std::mutex m_mutex;
    std::unordered_set<QObject*> m_objects;
    std::thread::id m_thread;
    quintptr m_previousAdd = 0;
    quintptr m_previousRemove = 0;
};

} // namespace testsupport
