// The online-user answer handler of the room data manager: a whole audience
// of 1,000 and of 10,000 users, delivered in parts of 50 as the room server
// sends them, into empty lists. Reports the cost per user at both sizes and
// the ratio of the two totals, the 1,000-user audience being the baseline
// measured in the same run (target: 10,000 users cost at most 12 times
// 1,000). Each size runs five times; the best run of each counts.
//
//     bench_online_users [--benchmark_min_time=1]

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"

#include <QCoreApplication>
#include <QDir>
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
    }
    state.SetItemsProcessed(state.iterations() * count);
    QMutexLocker locker(&manager->m_onlineUserMutex);
    if (manager->m_userInfoMap.size() + manager->m_ChannelUserList.size() != count) {
        state.SkipWithError("the audience was not filed whole");
    }
}

BENCHMARK(BM_OnlineUsers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Iteration && it != run.counters.end()) {
                double& best = m_rates[run.run_name.args];
                best = std::max(best, static_cast<double>(it->second.value));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double rate(const std::string& args) const
    {
        const auto it = m_rates.find(args);
        return it == m_rates.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The handler writes its topic logs under "./log": keep them out of the
    // folder the benchmark was started in.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ShowDataManager::release();
    DataIntActGlobalSignal::release();

    const double small = reporter.rate("1000");
    const double large = reporter.rate("10000");
    if (small > 0 && large > 0) {
        std::printf("online users: %.2f us per user at 1,000, %.2f us per user at 10,000; "
                    "ratio 10,000/1,000 total %.2f (target <= 12)\n",
                    1e6 / small, 1e6 / large, (10000.0 / large) / (1000.0 / small));
    }
    return 0;
}
