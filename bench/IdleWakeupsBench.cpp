// What an idle room costs: the timer events per second that the GUI thread
// handles while a room window is shown and nothing happens, against the same
// count for an empty window shown in the same run (the baseline). Animation
// timers must run only while something moves, so the room adds at most ten
// wake-ups a second.
//
//     bench_idle_wakeups [--seconds=5]

#include "Show.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int g_seconds = 5;
double g_emptyRate = 0;
double g_roomRate = 0;

// Counts the timer events delivered on the GUI thread.
class TimerCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            ++m_count;
        }
        return QObject::eventFilter(watched, event);
    }
    long long m_count = 0;
};

// Timer events per second while the event loop idles for the set time.
double idleRate(TimerCounter& counter)
{
    // Let the window settle (first paints, layouts, pages loading).
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    const long long before = counter.m_count;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    // The quit timer's own event is not the window's: it is taken off.
    QTimer::singleShot(g_seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    return static_cast<double>(counter.m_count - before - 1) / seconds;
}

void BM_IdleWakeups(benchmark::State& state)
{
    TimerCounter counter;
    qApp->installEventFilter(&counter);
    for (auto _ : state) {
        {
            QWidget empty;
            empty.resize(1200, 800);
            empty.show();
            g_emptyRate = idleRate(counter);
        }
        {
            Show room;
            room.resize(1200, 800);
            room.show();
            g_roomRate = idleRate(counter);
        }
    }
    qApp->removeEventFilter(&counter);
    state.counters["empty_per_s"] = g_emptyRate;
    state.counters["room_per_s"] = g_roomRate;
}
BENCHMARK(BM_IdleWakeups)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
            g_seconds = std::max(1, std::atoi(argv[i] + 10));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    QApplication app(argc, argv);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("idle wake-ups: empty window %.1f timer events/s, room window %.1f/s\n",
                g_emptyRate, g_roomRate);
    std::printf("ratio idle-room-extra-wakeups-per-s %.1f (target <= 10)\n",
                g_roomRate - g_emptyRate);
    return 0;
}
