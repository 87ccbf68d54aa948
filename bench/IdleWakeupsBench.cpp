// What an idle room costs: the events per second that the GUI thread
// delivers while a room window is shown and nothing happens, against the
// same count for an empty window shown in the same run (the baseline). Every
// event counts, not only timers: a widget that renews its own layout or
// paint request keeps the thread busy without any timer. The room has the
// data of a busy room (a gift catalogue and its cells, fifty viewers) but
// nothing moves, so it adds at most ten events a second. When it adds more, the busiest
// receivers and event types are listed, so that the one that never rests is
// found at once.
//
//     bench_idle_wakeups [--seconds=5]

#include "RoomBench.h"
#include "SampleRoom.h"
#include "Show.h"
#include "testsupport/qt/EventTally.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr double kTarget = 10.0;
constexpr int kListed = 15;

int g_seconds = 5;
double g_emptyRate = 0;
double g_roomRate = 0;
double g_measuredSeconds = 1;
QList<testsupport::EventCount> g_roomBusiest;

// Events per second while the event loop idles for the set time.
double idleRate(testsupport::EventTally& tally)
{
    // Let the window settle (first paints, layouts, pages loading).
    roombench::runEventLoop(1000);
    tally.start();
    QElapsedTimer clock;
    clock.start();
    roombench::runEventLoop(g_seconds * 1000);
    tally.stop();
    g_measuredSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
    // The quit timer's own event is not the window's: it is taken off.
    return static_cast<double>(tally.total() - 1) / g_measuredSeconds;
}

void BM_IdleWakeups(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    sampleroom::fill(folder.path());
    testsupport::EventTally tally;
    for (auto _ : state) {
        {
            QWidget empty;
            empty.resize(1200, 800);
            empty.show();
            g_emptyRate = idleRate(tally);
        }
        {
            Show room;
            room.resize(1200, 800);
            room.show();
            sampleroom::announce(); // the gift cells, each with its hover card
            g_roomRate = idleRate(tally);
            g_roomBusiest = tally.busiest(kListed);
        }
    }
    state.counters["empty_per_s"] = g_emptyRate;
    state.counters["room_per_s"] = g_roomRate;
}
BENCHMARK(BM_IdleWakeups)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest = roombench::prepare(argc, argv, {{"--seconds=", &g_seconds}});
    int restCount = static_cast<int>(rest.size());
    QApplication app(argc, argv);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    const double extra = g_roomRate - g_emptyRate;
    if (extra > kTarget) {
        std::printf("idle room window: busiest receivers, events per second by type\n");
        for (const testsupport::EventCount& entry : g_roomBusiest) {
            std::printf("  %9.1f  %-28s %s\n", static_cast<double>(entry.count) / g_measuredSeconds,
                        qPrintable(testsupport::EventTally::typeName(entry.type)),
                        qPrintable(entry.receiver));
        }
    }
    std::printf("idle wake-ups: empty window %.1f events/s, room window %.1f/s\n", g_emptyRate,
                g_roomRate);
    std::printf("ratio idle-room-extra-wakeups-per-s %.1f (target <= %.0f)\n", extra, kTarget);
    return 0;
}
