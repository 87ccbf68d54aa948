// The timer watch lists exactly the timers that are registered on the GUI
// thread for objects made while it lives, and the animations that play.

#include "testsupport/qt/TimerWatch.h"

#include "UntypedTicker.h"
#include "testsupport/qt/AnimatedGif.h"
#include "testsupport/qt/PlayingMovies.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMovie>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::RunningTimer;
using testsupport::TimerWatch;

namespace {

// "owner interval" of each timer, sorted, joined by " | ".
std::string owners(const QList<RunningTimer>& timers)
{
    QStringList all;
    for (const RunningTimer& timer : timers) {
        all.append(QStringLiteral("%1 %2").arg(timer.owner).arg(timer.intervalMs));
    }
    all.sort();
    return all.join(QStringLiteral(" | ")).toStdString();
}

class Ticking : public QObject
{
public:
    using QObject::killTimer;
    using QObject::startTimer;
};

} // namespace

TEST(TimerWatch, ListsRunningTimersWithTheirOwnersAndIntervals)
{
    TimerWatch watch;
    QObject owner;
    owner.setObjectName(QStringLiteral("owner"));
    auto* tick = new QTimer(&owner);
    tick->setObjectName(QStringLiteral("tick"));
    tick->setInterval(250);
    Ticking raw;
    EXPECT_TRUE(watch.running().isEmpty());

    tick->start();
    const int id = raw.startTimer(40);
    // A class without a meta-object of its own is named by its C++ type.
    EXPECT_EQ(owners(watch.running()),
              "(anonymous namespace)::Ticking() 40 | QTimer(tick) in QObject(owner) 250");
    EXPECT_TRUE(
        watch.report().contains(QStringLiteral("QTimer(tick) in QObject(owner) every 250 ms")));

    tick->stop();
    raw.killTimer(id);
    EXPECT_TRUE(watch.running().isEmpty());
    EXPECT_TRUE(watch.report().isEmpty());
}

TEST(TimerWatch, SeesNeitherObjectsMadeBeforeItNorOtherThreadsTimers)
{
    QTimer before;
    before.start(1000);
    TimerWatch watch;

    QThread worker;
    worker.start();
    QTimer* remote = nullptr;
    QMetaObject::invokeMethod(
        QAbstractEventDispatcher::instance(&worker),
        [&remote] {
            remote = new QTimer;
            remote->start(1000);
        },
        Qt::BlockingQueuedConnection);
    QTimer moved;
    moved.moveToThread(&worker);
    QMetaObject::invokeMethod(
        &moved, [&moved] { moved.start(1000); }, Qt::BlockingQueuedConnection);

    EXPECT_TRUE(watch.running().isEmpty()) << watch.report().toStdString();

    QMetaObject::invokeMethod(
        &moved,
        [&moved, remote] {
            moved.stop();
            moved.moveToThread(QCoreApplication::instance()->thread());
            delete remote;
        },
        Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

TEST(TimerWatch, AnAnimationRunsAnAnonymousTimerOnlyWhilePlaying)
{
    TimerWatch watch;
    QBuffer file;
    file.setData(testsupport::twoFrameGif());
    QMovie movie(&file, "gif");
    ASSERT_TRUE(movie.isValid());
    EXPECT_TRUE(testsupport::playingMovies(watch).isEmpty());

    movie.start();
    ASSERT_EQ(movie.state(), QMovie::Running);
    EXPECT_EQ(testsupport::playingMovies(watch).size(), 1);
    const QList<RunningTimer> timers = watch.running();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.first().owner, QStringLiteral("QTimer()"));
    // The frame's 100 ms, less the time the movie took to read the frame.
    EXPECT_GT(timers.first().intervalMs, 50);
    EXPECT_LE(timers.first().intervalMs, 100);

    movie.stop();
    EXPECT_TRUE(testsupport::playingMovies(watch).isEmpty());
    EXPECT_TRUE(watch.running().isEmpty());
}

// The web engine's helper objects have classes without run-time type
// information; the watch names them by the program or library that holds
// their code, and looking for animations passes them by.
TEST(TimerWatch, NamesAnObjectWithoutTypeInformationByItsCodesFile)
{
    TimerWatch watch;
    QObject owner;
    owner.setObjectName(QStringLiteral("owner"));
    testsupport::makeUntypedTicker(&owner, QStringLiteral("untyped"), 40);

    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(
        owners(watch.running()),
        QStringLiteral("QObject[%1](untyped) in QObject(owner) 40").arg(program).toStdString());
    EXPECT_TRUE(testsupport::playingMovies(watch).isEmpty());
}
