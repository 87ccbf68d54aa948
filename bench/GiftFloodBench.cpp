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
#include "ShowDataManager.h"
#include "giftarea/CGiftWebWidget.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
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
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return delays;
}

void prepareRoom(const QString& folder)
{
    ShowDataManager* data = ShowDataManager::instance();
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    const QString path = folder + QStringLiteral("/gift.png");
    picture.save(path);
    GIFT_INFO gift;
    gift.m_nGiftId = 1;
    gift.m_nOrder = 1;
    gift.m_strPicGifPath = path;
    gift.m_strPicPath = path;
    {
        QMutexLocker lock(&data->m_giftMapMutex);
        data->m_giftMap.insert(1, gift);
    }
    for (int i = 0; i < 50; ++i) {
        SHOW_USER_INFO user;
        user.m_nUserID = 100 + i;
        user.m_strNickName = QStringLiteral("viewer%1").arg(i);
        user.m_nNobleLevel = i % 8;
        QMutexLocker lock(&data->m_onlineUserMutex);
        data->m_userInfoMap.insert(user.m_nUserID, user);
    }
}

Delays g_idle;
Delays g_flood;

void BM_GiftFlood(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    prepareRoom(folder.path());
    CGiftWebWidget area;
    area.resize(504, 255);
    area.show();
    probe(500); // the page loads its skeleton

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
                gift.m_nSendUserID = 100 + static_cast<quint64>(n % 50);
                gift.m_strSendNickName = QStringLiteral("viewer%1").arg(n % 50);
                gift.m_nSendNobleLevel = n % 8;
                gift.m_nAnchorID = 100;
                gift.m_strAnchorNickName = QStringLiteral("anchor");
                gift.m_nGiftId = 1;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--flood-seconds=", 16) == 0) {
            g_floodSeconds = std::max(1, std::atoi(argv[i] + 16));
        } else if (std::strncmp(argv[i], "--rate=", 7) == 0) {
            g_rate = std::max(1, std::atoi(argv[i] + 7));
        } else {
            rest.push_back(argv[i]);
        }
    }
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
