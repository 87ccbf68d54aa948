// The online-user answer handler of the room data manager: a whole audience
// of 1,000 and of 10,000 users, delivered in parts of 50 as the room server
// sends them, into empty lists; against a bare baseline in the same run that
// copies the same records into a hash map by id and writes the log lines the
// handler must write (one per user, one more per noble), each with one
// write(2) of its own: every topic line is in its file when its call
// returns, so a system call per line is the least any handler pays. The three cases run back to
// back in each of several rounds, in turns; the CPU time of the calling
// thread (which writes the handler's topic log lines too) is measured,
// and the medians over the rounds of each round's ratios give:
//   ratio online-users-10000/1000  (target <= 11)
//   ratio online-users-10000/hash-baseline-10000  (target <= 5; the
//         baseline's hash map and its one write per log line)
//
//     bench_online_users

#include "DataIntActGlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "ShowDataManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t kChannelId = 880001;
constexpr qint64 kOwnUserId = 1;
constexpr int kPartSize = 50;
constexpr int kSmall = 1000;
constexpr int kLarge = 10000;
constexpr int kRounds = 41;
constexpr int kShortRuns = 5;
bool g_filedWhole = true;

// A plausible audience: most users without VIP level, some VIPs and nobles,
// a few cars and anchors.
std::vector<UserInfo_s> audience(int count)
{
    std::vector<UserInfo_s> users(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        UserInfo_s& user = users[static_cast<std::size_t>(i)];
        user.uid = 100000 + static_cast<std::uint64_t>(i);
        std::snprintf(user.header_pic_id, sizeof(user.header_pic_id), "avatar/2019/%d.png", i);
        std::snprintf(user.grow_value, sizeof(user.grow_value), "%d", i * 7);
        user.gender = i % 2;
        user.platform_type = 1 + i % 7;
        user.vip_level = i % 10 < 3 ? static_cast<std::uint32_t>(1 + i % 5) : 0;
        user.noble_level = i % 5 == 0 ? 1 + i % 7 : 0;
        user.channel_manage_level = i % 20 == 0 ? 3 : 1;
        user.anchor_type = i % 50 == 0 ? 2 : 0;
        user.anchor_level = static_cast<std::uint32_t>(i % 30);
        std::snprintf(user.calias, sizeof(user.calias), "viewer%d", i);
        std::snprintf(user.cidiograph, sizeof(user.cidiograph), "hello from %d", i);
        user.channel_id = kChannelId;
        user.lumoid = 5000000 + static_cast<std::uint64_t>(i);
        if (i % 10 == 3) {
            std::snprintf(user.car_id, sizeof(user.car_id), "car-%d", i % 12);
            user.car_type_id = 1 + static_cast<std::uint64_t>(i % 12);
        }
    }
    return users;
}

// The CPU time of the calling thread: the handler and the baseline both run
// on it, and on a shared machine the wall clock mostly measures the others.
double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The first `count` users, delivered in parts into emptied lists.
double handlerSeconds(const std::vector<UserInfo_s>& users, int count)
{
    ShowDataManager* manager = ShowDataManager::instance();
    manager->ResetShowDate();
    manager->m_curUserInfo.m_nUserID = kOwnUserId;
    manager->setCurrentChannelId(kChannelId);
    const double start = threadSeconds();
    for (int first = 0; first < count; first += kPartSize) {
        GetOnlineUserInfoResponse_s part{};
        part.channel_id = kChannelId;
        part.index = static_cast<std::uint64_t>(first / kPartSize);
        part.online_count = static_cast<std::uint32_t>(count);
        part.user_count = std::min(kPartSize, count - first);
        part.users = const_cast<UserInfo_s*>(users.data()) + first;
        manager->RecvMsg_GetOnlineUserInfo(part, 0, "error code 200");
    }
    const double seconds = threadSeconds() - start;
    QMutexLocker locker(&manager->m_onlineUserMutex);
    if (manager->m_userInfoMap.size() + manager->m_ChannelUserList.size() != count) {
        g_filedWhole = false;
    }
    return seconds;
}

// The bare baseline: the same parts, each record copied into a hash map by
// its id, and each of the handler's log lines (a line of the same length per
// user, one more per noble) appended to a file with a write(2) of its own.
double baselineSeconds(const std::vector<UserInfo_s>& users, int count)
{
    static const int file =
        ::open("baseline-lines.txt", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    QHash<quint64, UserInfo_s> byId;
    char line[256];
    const double start = threadSeconds();
    for (int first = 0; first < count; first += kPartSize) {
        const int size = std::min(kPartSize, count - first);
        for (int i = first; i < first + size; ++i) {
            const UserInfo_s& user = users[static_cast<std::size_t>(i)];
            byId.insert(user.uid, user);
            for (int lines = user.noble_level != 0 ? 2 : 1; lines > 0; --lines) {
                const int length = std::snprintf(
                    line, sizeof line,
                    "2026-12-28 09:00:00 UserInfo.txt line 0: channel %llu, nickname %s, "
                    "number %d, vip %u, user %llu, level %u\r\n",
                    static_cast<unsigned long long>(user.channel_id), user.calias, i - first + 1,
                    user.vip_level, static_cast<unsigned long long>(user.uid),
                    user.channel_manage_level);
                if (file >= 0 && ::write(file, line, static_cast<std::size_t>(length)) < 0) {
                    std::perror("baseline-lines.txt");
                }
            }
        }
    }
    benchmark::DoNotOptimize(byId);
    return threadSeconds() - start;
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Round
{
    double small = 0; // 1,000 users
    double large = 0; // 10,000 users
    double bare = 0;  // the baseline at 10,000
};
std::vector<Round> g_rounds;

// Each round measures the three cases back to back, in an order that turns
// from round to round, so that all three see the same moment of a shared
// machine; within a round the short cases take the median of a few runs.
void BM_AlternatedRounds(benchmark::State& state)
{
    const std::vector<UserInfo_s> users = audience(kLarge);
    // Warm-up: the heap's first growth, the log files.
    handlerSeconds(users, kLarge);
    baselineSeconds(users, kLarge);
    int round = 0;
    for (auto _ : state) {
        Round r;
        const auto small = [&] {
            std::vector<double> runs;
            for (int i = 0; i < kShortRuns; ++i) {
                runs.push_back(handlerSeconds(users, kSmall));
            }
            r.small = median(runs);
        };
        const auto large = [&] { r.large = handlerSeconds(users, kLarge); };
        const auto bare = [&] {
            std::vector<double> runs;
            for (int i = 0; i < kShortRuns; ++i) {
                runs.push_back(baselineSeconds(users, kLarge));
            }
            r.bare = median(runs);
        };
        switch (round++ % 3) {
        case 0:
            small(), large(), bare();
            break;
        case 1:
            large(), bare(), small();
            break;
        default:
            bare(), small(), large();
            break;
        }
        g_rounds.push_back(r);
        state.SetIterationTime(r.small + r.large + r.bare);
    }
    if (!g_filedWhole) {
        state.SkipWithError("the audience was not filed whole");
    }
}

BENCHMARK(BM_AlternatedRounds)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void printRatio(const char* what, double value, double limit)
{
    if (value > 0) {
        std::printf("ratio %s %.2f (target <= %g)\n", what, value, limit);
    } else {
        std::printf("ratio %s missing (target <= %g)\n", what, limit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Memory freed by one run stays with the process for the next, as in a
    // client that has been running for a while: neither side pays for the
    // system handing out fresh pages (which on a virtual machine under load
    // costs more than the work measured, and varies more).
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    QCoreApplication application(argc, argv);
    // The handler writes its topic logs under "./log": keep them out of the
    // folder the benchmark was started in.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShowDataManager::release();
    DataIntActGlobalSignal::release();

    std::vector<double> perUserSmall;
    std::vector<double> perUserLarge;
    std::vector<double> perUserBare;
    std::vector<double> growth;
    std::vector<double> overBaseline;
    for (const Round& r : g_rounds) {
        perUserSmall.push_back(r.small / kSmall * 1e6);
        perUserLarge.push_back(r.large / kLarge * 1e6);
        perUserBare.push_back(r.bare / kLarge * 1e6);
        if (r.small > 0 && r.bare > 0 && g_filedWhole) {
            growth.push_back(r.large / r.small);
            overBaseline.push_back(r.large / r.bare);
        }
    }
    std::printf("online users over %zu alternated rounds (medians): %.2f us per user at 1,000, "
                "%.2f us per user at 10,000; hash map and bare lines %.3f us per user\n",
                g_rounds.size(), median(perUserSmall), median(perUserLarge), median(perUserBare));
    if (!overBaseline.empty()) {
        std::printf("handler/baseline per round: lowest %.2f, highest %.2f\n",
                    *std::min_element(overBaseline.begin(), overBaseline.end()),
                    *std::max_element(overBaseline.begin(), overBaseline.end()));
    }
    printRatio("online-users-10000/1000", median(growth), 11);
    printRatio("online-users-10000/hash-baseline-10000", median(overBaseline), 5);
    return 0;
}
