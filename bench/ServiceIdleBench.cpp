// What an idle loopback service costs: the service (in this process) with
// no client, and then with three users logged in who do nothing but send
// the client's keep-alives (every 10 s to the access server, every 30 s to
// the message-transfer server). Counted over the service's own threads
// (those its start made): how often they woke (context switches: each time
// a thread slept and was woken counts one), how often its event loops came
// back from waiting, and the processor time they took:
//   ratio service-idle-wakeups-per-s <no client> (target <= 5)
//   ratio service-idle-core-percent <no client> (target <= 0.5)
//   ratio service-idle-users-wakeups-per-s <three users> (target <= 5)
//   ratio service-idle-users-core-percent <three users> (target <= 0.5)
//
//     bench_service_idle [--seconds=20]

#include "ServiceHarness.h"

#include "net/EventLoop.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kora::localservice;
using Clock = std::chrono::steady_clock;

int g_seconds = 20;

struct Cost
{
    double wakeupsPerSecond = 0;
    double loopTurnsPerSecond = 0;
    double corePercent = 0;
};
Cost g_idle;
Cost g_users;

std::set<std::string> threadIds()
{
    std::set<std::string> ids;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] != '.') {
                ids.insert(entry->d_name);
            }
        }
        ::closedir(tasks);
    }
    return ids;
}

struct Usage
{
    double switches = 0; // voluntary and involuntary
    double ticks = 0;    // user and system
};

Usage usageOf(const std::set<std::string>& threads)
{
    Usage usage;
    for (const std::string& id : threads) {
        const std::string folder = "/proc/self/task/" + id;
        std::ifstream status(folder + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                usage.switches += std::stod(line.substr(line.find(':') + 1));
            }
        }
        std::ifstream stat(folder + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)),
                               std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15) {
                usage.ticks += std::stod(field);
            }
        }
    }
    return usage;
}

// Measures the service's threads for the set time while `everySecond`
// runs once a second on this thread (with the seconds gone by).
template <typename EverySecond>
Cost measure(const std::set<std::string>& threads, EverySecond everySecond)
{
    const Usage before = usageOf(threads);
    const std::uint64_t turns = EventLoop::turnsInProcess();
    const auto began = Clock::now();
    for (int second = 1; second <= g_seconds; ++second) {
        std::this_thread::sleep_until(began + std::chrono::seconds(second));
        everySecond(second);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    const Usage after = usageOf(threads);
    Cost cost;
    cost.wakeupsPerSecond = (after.switches - before.switches) / seconds;
    cost.loopTurnsPerSecond =
        static_cast<double>(EventLoop::turnsInProcess() - turns) / seconds;
    cost.corePercent = 100.0 * (after.ticks - before.ticks)
                       / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
    return cost;
}

void report(const char* what, const Cost& cost)
{
    std::printf("%s: the service's threads woke %.1f times a second (its event loops %.1f), "
                "%.3f %% of a core\n",
                what, cost.wakeupsPerSecond, cost.loopTurnsPerSecond, cost.corePercent);
}

void BM_ServiceIdle(benchmark::State& state)
{
    for (auto _ : state) {
        const std::set<std::string> before = threadIds();
        auto service = test::startService();
        std::set<std::string> threads;
        for (const std::string& id : threadIds()) {
            if (before.count(id) == 0) {
                threads.insert(id);
            }
        }
        // What the start left to do.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        g_idle = measure(threads, [](int) {});
        report("no client", g_idle);

        std::vector<test::TestUser> users;
        for (const char* name : {"alice", "bob", "carol"}) {
            users.push_back(test::loginUser(*service, name, std::string(name) + "-pw"));
            test::enterRoom(users.back(), test::kRoom);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        g_users = measure(threads, [&](int second) {
            for (test::TestUser& user : users) {
                if (second % 10 == 0) {
                    user.access->request(test::Cmd::KeepAlive);
                }
                if (second % 30 == 0) {
                    user.mts->request(test::Cmd::MtsKeepAlive);
                }
            }
        });
        report("three users logged in, sending keep-alives", g_users);
    }
    state.counters["idle_wakeups_per_s"] = g_idle.wakeupsPerSecond;
    state.counters["users_wakeups_per_s"] = g_users.wakeupsPerSecond;
}
BENCHMARK(BM_ServiceIdle)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::sscanf(argv[i], "--seconds=%d", &g_seconds) == 1) {
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("ratio service-idle-wakeups-per-s %.1f (target <= 5)\n", g_idle.wakeupsPerSecond);
    std::printf("ratio service-idle-core-percent %.3f (target <= 0.5)\n", g_idle.corePercent);
    std::printf("ratio service-idle-users-wakeups-per-s %.1f (target <= 5)\n",
                g_users.wakeupsPerSecond);
    std::printf("ratio service-idle-users-core-percent %.3f (target <= 0.5)\n",
                g_users.corePercent);
    return 0;
}
