// The online-user answer handler of the room data manager: a whole audience
// of 1,000 and of 10,000 users, delivered in parts of 50 as the room server
// sends them, into empty lists; against a bare baseline in the same run that
// copies the same records into a hash map by id. Each case runs several
// times; the medians of the CPU time of the calling thread (the writer
// thread of the topic logs works beside it) give the ratios:
//   ratio online-users-10000/1000  (target <= 11)
//   ratio online-users-10000/hash-baseline-10000  (target <= 10)
//
//     bench_online_users [--benchmark_min_time=0.2]

#include "DataIntActGlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "LogFlush.h"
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
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kChannelId = 880001;
constexpr qint64 kOwnUserId = 1;
constexpr int kPartSize = 50;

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

void BM_OnlineUsers(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<UserInfo_s> users = audience(count);
    ShowDataManager* manager = ShowDataManager::instance();
    for (auto _ : state) {
        state.PauseTiming();
        manager->ResetShowDate();
        manager->m_curUserInfo.m_nUserID = kOwnUserId;
        manager->setCurrentChannelId(kChannelId);
        state.ResumeTiming();
        for (int first = 0; first < count; first += kPartSize) {
            GetOnlineUserInfoResponse_s part{};
            part.channel_id = kChannelId;
            part.index = static_cast<std::uint64_t>(first / kPartSize);
            part.online_count = static_cast<std::uint32_t>(count);
            part.user_count = std::min(kPartSize, count - first);
            part.users = users.data() + first;
            manager->RecvMsg_GetOnlineUserInfo(part, 0, "error code 200");
        }
        state.PauseTiming();
        commonutil::FlushLog(); // the log writer's backlog is not the next run's
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    QMutexLocker locker(&manager->m_onlineUserMutex);
    if (manager->m_userInfoMap.size() + manager->m_ChannelUserList.size() != count) {
        state.SkipWithError("the audience was not filed whole");
    }
}

// The bare baseline: the same parts, each record copied into a hash map by
// its id.
void BM_HashBaseline(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<UserInfo_s> users = audience(count);
    for (auto _ : state) {
        QHash<quint64, UserInfo_s> byId;
        for (int first = 0; first < count; first += kPartSize) {
            const int size = std::min(kPartSize, count - first);
            for (int i = first; i < first + size; ++i) {
                byId.insert(users[static_cast<std::size_t>(i)].uid,
                            users[static_cast<std::size_t>(i)]);
            }
        }
        benchmark::DoNotOptimize(byId);
        state.PauseTiming();
        byId.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_OnlineUsers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_HashBaseline)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(7);

// Collects the CPU time per iteration of every repetition, by name and size.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                m_times[run.run_name.function_name + "/" + run.run_name.args].push_back(
                    run.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty()) {
            return 0.0;
        }
        std::vector<double> values = it->second;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

void printRatio(const char* what, double numerator, double denominator, double limit)
{
    if (numerator > 0 && denominator > 0) {
        std::printf("ratio %s %.2f (target <= %g)\n", what, numerator / denominator, limit);
    } else {
        std::printf("ratio %s missing (target <= %g)\n", what, limit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The handler writes its topic logs under "./log": keep them out of the
    // folder the benchmark was started in.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    commonutil::FlushLog();
    ShowDataManager::release();
    DataIntActGlobalSignal::release();

    const double small = reporter.median("BM_OnlineUsers/1000");
    const double large = reporter.median("BM_OnlineUsers/10000");
    const double bare = reporter.median("BM_HashBaseline/10000");
    std::printf("online users: %.2f us per user at 1,000, %.2f us per user at 10,000; hash map "
                "%.3f us per user\n",
                small, large / 10, bare / 10);
    printRatio("online-users-10000/1000", large, small, 11);
    printRatio("online-users-10000/hash-baseline-10000", large, bare, 10);
    return 0;
}
