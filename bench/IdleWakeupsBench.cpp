// What an idle room costs: the timer events per second that the GUI thread
// handles while a room window is shown and nothing happens, against the same
// count for an empty window shown in the same run (the baseline). The room
// has the data of a busy room (a gift catalogue, fifty viewers) but nothing
// moves. Animation timers must run only while something moves, so the room
// adds at most ten wake-ups a second. The receivers of the room's timer
// events are listed, most frequent first, so that a new always-on timer is
// found at once.
//
//     bench_idle_wakeups [--seconds=5]

#include "RoomBench.h"
#include "SampleRoom.h"
#include "Show.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

int g_seconds = 5;
double g_emptyRate = 0;
double g_roomRate = 0;
std::vector<std::pair<QString, double>> g_roomReceivers;

// "Class(objectName) in Parent(name) ..." of a timer event's receiver.
QString describe(const QObject* object)
{
    QStringList chain;
    for (const QObject* o = object; o && chain.size() < 4; o = o->parent()) {
        chain.append(QStringLiteral("%1(%2)").arg(QString::fromLatin1(o->metaObject()->className()),
                                                  o->objectName()));
    }
    return chain.join(QStringLiteral(" in "));
}

// Counts the timer events delivered on the GUI thread, by receiver.
class TimerCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_counting && event->type() == QEvent::Timer) {
            ++m_count;
            ++m_byReceiver[describe(watched)];
        }
        return QObject::eventFilter(watched, event);
    }
    bool m_counting = false;
    long long m_count = 0;
    QHash<QString, long long> m_byReceiver;
};

// Timer events per second while the event loop idles for the set time.
double idleRate(TimerCounter& counter)
{
    // Let the window settle (first paints, layouts, pages loading).
    roombench::runEventLoop(1000);
    counter.m_count = 0;
    counter.m_byReceiver.clear();
    counter.m_counting = true;
    QElapsedTimer clock;
    clock.start();
    roombench::runEventLoop(g_seconds * 1000);
    counter.m_counting = false;
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    // The quit timer's own event is not the window's: it is taken off.
    return static_cast<double>(counter.m_count - 1) / seconds;
}

void BM_IdleWakeups(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    sampleroom::fill(folder.path());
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
            const double seconds = g_seconds;
            g_roomReceivers.clear();
            for (auto it = counter.m_byReceiver.cbegin(); it != counter.m_byReceiver.cend(); ++it) {
                g_roomReceivers.emplace_back(it.key(), static_cast<double>(it.value()) / seconds);
            }
            std::sort(g_roomReceivers.begin(), g_roomReceivers.end(),
                      [](const auto& a, const auto& b) { return a.second > b.second; });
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
    std::vector<char*> rest = roombench::prepare(argc, argv, {{"--seconds=", &g_seconds}});
    int restCount = static_cast<int>(rest.size());
    QApplication app(argc, argv);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("idle room window: timer events per second by receiver\n");
    for (const auto& [receiver, rate] : g_roomReceivers) {
        std::printf("  %7.1f  %s\n", rate, qPrintable(receiver));
    }
    std::printf("idle wake-ups: empty window %.1f timer events/s, room window %.1f/s\n",
                g_emptyRate, g_roomRate);
    std::printf("ratio idle-room-extra-wakeups-per-s %.1f (target <= 10)\n",
                g_roomRate - g_emptyRate);
    return 0;
}
