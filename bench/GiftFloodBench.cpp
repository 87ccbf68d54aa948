// The gift message area under a flood: 200 received gifts a second for ten
// seconds, appended by another thread as the data library's callback thread
// does, into a shown gift page. A probe timer on the GUI thread (every
// 10 ms) measures how late the event loop serves it: the 99th percentile of
// its delay and the longest stall, first with the page idle (the baseline,
// in the same run), then during the flood. Target: the flood's 99th
// percentile at most 50 ms.
//
//     bench_gift_flood [--flood-seconds=10] [--rate=200]

#include "DataIntActGlobalSignal.h"
#include "RoomBench.h"
#include "SampleRoom.h"
#include "ShowDataManager.h"
#include "giftarea/CGiftWebWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kProbeMs = 10;
int g_floodSeconds = 10;
int g_rate = 200;

struct Delays
{
    double p99 = 0;
    double longest = 0;
};

Delays summarise(std::vector<double> delays)
{
    Delays result;
    if (delays.empty()) {
        return result;
    }
    std::sort(delays.begin(), delays.end());
    result.p99 = delays[static_cast<std::size_t>(0.99 * static_cast<double>(delays.size() - 1))];
    result.longest = delays.back();
    return result;
}

// Runs the event loop for `ms`, recording how late each probe tick came.
std::vector<double> probe(int ms)
{
    std::vector<double> delays;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kProbeMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        delays.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - kProbeMs));
        last = now;
    });
    timer.start();
    roombench::runEventLoop(ms);
    return delays;
}

Delays g_idle;
Delays g_flood;

void BM_GiftFlood(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    sampleroom::fill(folder.path());
    CGiftWebWidget area;
    area.resize(504, 255);
    area.show();
    roombench::runEventLoop(500); // the page loads its skeleton

    for (auto _ : state) {
        g_idle = summarise(probe(3000));

        std::atomic<bool> stop{false};
        std::thread producer([&] {
            ShowDataManager* data = ShowDataManager::instance();
            const auto period = std::chrono::microseconds(1000000 / g_rate);
            auto next = std::chrono::steady_clock::now();
            int n = 0;
            while (!stop) {
                RECV_GIFT_INFO gift;
                const int viewer = n % sampleroom::kViewerCount;
                gift.m_nSendUserID = sampleroom::kFirstViewerId + static_cast<quint64>(viewer);
                gift.m_strSendNickName = sampleroom::viewerName(viewer);
                gift.m_nSendNobleLevel = n % 8;
                gift.m_nAnchorID = 100;
                gift.m_strAnchorNickName = QStringLiteral("anchor");
                gift.m_nGiftId = sampleroom::kGiftId;
                gift.m_nCount = 1;
                {
                    QMutexLocker lock(&data->m_giftMutex);
                    data->m_recvGiftList.append(gift);
                }
                emit DataIntActGlobalSignal::instance()->UpDateUI_ReceiveGift_signle();
                ++n;
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
        g_flood = summarise(probe(g_floodSeconds * 1000));
        stop = true;
        producer.join();
    }
    state.counters["idle_p99_ms"] = g_idle.p99;
    state.counters["flood_p99_ms"] = g_flood.p99;
    state.counters["flood_longest_ms"] = g_flood.longest;
}
BENCHMARK(BM_GiftFlood)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest = roombench::prepare(
        argc, argv, {{"--flood-seconds=", &g_floodSeconds}, {"--rate=", &g_rate}});
    int restCount = static_cast<int>(rest.size());
    QApplication app(argc, argv);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("gift flood (%d lines/s for %d s): probe delay p99 idle %.1f ms, flood %.1f ms; "
                "longest stall idle %.1f ms, flood %.1f ms\n",
                g_rate, g_floodSeconds, g_idle.p99, g_flood.p99, g_idle.longest,
                g_flood.longest);
    std::printf("ratio gift-flood-p99-delay-ms %.1f (target <= 50)\n", g_flood.p99);
    return 0;
}
