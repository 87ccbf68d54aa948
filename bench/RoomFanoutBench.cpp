// A full room: N users logged in to the loopback service (in this process),
// all in one room, each writing one line a second; the crowd's connections
// are read by a few threads of this process, so the service's threads can
// be counted apart. For every line: the time from its send to its last
// delivery (to the N - 1 others). Run side by side for N = 100 (the
// baseline) and N = 1,000:
//   ratio room-fanout-p99 <1000/100> (target <= 3)
//   ratio room-fanout-p99-ms-at-1000 <ms> (target <= 1000)
//   ratio room-fanout-threads <1000/100> (target <= 1.2)
//
//     bench_room_fanout [--seconds=5] [--small=100] [--large=1000]

#include "Crowd.h"
#include "ServiceHarness.h"

#include "testsupport/TempDir.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kora::localservice;
using Clock = std::chrono::steady_clock;

int g_seconds = 5;
int g_small = 100;
int g_large = 1000;

struct Result
{
    double p99Ms = 0;
    double p50Ms = 0;
    double maxMs = 0;
    std::size_t lines = 0;
    std::size_t incomplete = 0; // lines that did not reach every other user
    std::size_t serviceThreads = 0;
};
Result g_results[2];


// CPU seconds of this process's threads, summed by thread name.
std::map<std::string, double> cpuByThreadName()
{
    std::map<std::string, double> seconds;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        return seconds;
    }
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto open = text.find('(');
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double user = 0;
        double system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) {
                user = std::stod(field);
            } else if (i == 15) {
                system = std::stod(field);
            }
        }
        seconds[text.substr(open + 1, close - open - 1)] += (user + system) / tick;
    }
    ::closedir(tasks);
    return seconds;
}


// The machine's time so far, in clock ticks: all of it, and what a
// hypervisor gave to other guests ("steal"). On a virtual machine a busy
// host takes whole milliseconds from the service's threads at random; the
// share tells a reader how much of a run's tail is the host's.
struct MachineTime
{
    double total = 0;
    double stolen = 0;
};

MachineTime machineTime()
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    stat >> cpu;
    MachineTime time;
    double field = 0;
    for (int i = 0; i < 10 && stat >> field; ++i) {
        // user nice system idle iowait irq softirq steal guest guest_nice;
        // the guests' times are part of user and nice already.
        if (i < 8) {
            time.total += field;
        }
        if (i == 7) {
            time.stolen = field;
        }
    }
    return time;
}

// "bench <line number> " at the start of the message text: which line it is.
long lineOf(const Frame& frame)
{
    static const char kMark[] = "bench ";
    const void* at = ::memmem(frame.body.data(), frame.body.size(), kMark, sizeof kMark - 1);
    if (!at) {
        return -1;
    }
    return std::strtol(static_cast<const char*>(at) + sizeof kMark - 1, nullptr, 10);
}

Result runRoom(std::size_t users)
{
    const std::size_t before = test::processThreadCount();
    testsupport::TempDir runFolder;
    auto service = test::startService(test::seedWithCrowd(users), test::testOptions(runFolder.str()));
    test::Crowd::Options options;
    options.readers = 4;
    test::Crowd crowd(*service, options);

    const std::size_t lines = users * static_cast<std::size_t>(g_seconds);
    std::vector<std::int64_t> sentAt(lines, 0);
    std::unique_ptr<std::atomic<std::int64_t>[]> lastAt(new std::atomic<std::int64_t>[lines]);
    std::unique_ptr<std::atomic<std::uint32_t>[]> reached(new std::atomic<std::uint32_t>[lines]);
    std::unique_ptr<std::atomic<std::int64_t>[]> firstAt(new std::atomic<std::int64_t>[lines]);
    for (std::size_t i = 0; i < lines; ++i) {
        firstAt[i] = std::numeric_limits<std::int64_t>::max();
        lastAt[i] = 0;
        reached[i] = 0;
    }
    const auto origin = Clock::now();
    auto nanos = [origin] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
    };
    crowd.onGroupMessage([&](std::size_t, const Frame& frame) {
        const long line = lineOf(frame);
        if (line < 0 || static_cast<std::size_t>(line) >= lines) {
            return; // a room notice, or a line of the warm-up
        }
        const std::int64_t now = nanos();
        std::int64_t last = lastAt[line].load();
        while (last < now && !lastAt[line].compare_exchange_weak(last, now)) {
        }
        std::int64_t first = firstAt[line].load();
        while (first > now && !firstAt[line].compare_exchange_weak(first, now)) {
        }
        ++reached[line];
    });
    crowd.join(test::crowdUsers(users), test::kRoom);

    const auto cpuBefore = cpuByThreadName();
    const MachineTime machineBefore = machineTime();
    // Each user writes once a second, the users spread evenly over it.
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    std::size_t peakThreads = 0;
    for (std::size_t k = 0; k < lines; ++k) {
        const std::size_t user = k % users;
        const auto due = start + std::chrono::microseconds(1000000 * k / users);
        std::this_thread::sleep_until(due);
        sentAt[k] = nanos();
        crowd.sendLine(user, "bench " + std::to_string(k) + " from a user of a full room");
        if (k % users == users / 2) {
            peakThreads = std::max(peakThreads, test::processThreadCount());
        }
    }
    // The last deliveries: each line reaches every other user, or the wait
    // ends after ten seconds.
    const auto drained = Clock::now() + std::chrono::seconds(10);
    auto complete = [&] {
        for (std::size_t k = 0; k < lines; ++k) {
            if (reached[k].load() < users - 1) {
                return false;
            }
        }
        return true;
    };
    while (!complete() && Clock::now() < drained) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::string cpu;
    for (const auto& entry : cpuByThreadName()) {
        const auto before = cpuBefore.find(entry.first);
        const double used = entry.second - (before == cpuBefore.end() ? 0 : before->second);
        if (used >= 0.05) {
            char part[96];
            std::snprintf(part, sizeof part, "%s%s %.1f s", cpu.empty() ? "" : ", ",
                          entry.first.c_str(), used);
            cpu += part;
        }
    }
    const MachineTime machineAfter = machineTime();
    const double ticks = machineAfter.total - machineBefore.total;
    std::printf("room of %zu: CPU while the lines went round: %s; the host took %.0f %% of the "
                "machine's time (steal)\n",
                users, cpu.c_str(),
                ticks > 0 ? 100.0 * (machineAfter.stolen - machineBefore.stolen) / ticks : 0.0);

    Result result;
    result.lines = lines;
    std::vector<double> delays;
    for (std::size_t k = 0; k < lines; ++k) {
        if (reached[k].load() < users - 1) {
            ++result.incomplete;
            delays.push_back(std::numeric_limits<double>::infinity());
        } else {
            delays.push_back(static_cast<double>(lastAt[k].load() - sentAt[k]) / 1e6);
        }
    }
    // Send to first delivery is the service's own path (the reading
    // thread that reports it is rarely busy then); first to last delivery
    // is the fan-out, the bench's readers included.
    std::vector<double> firstDelays;
    for (std::size_t k = 0; k < lines; ++k) {
        if (reached[k].load() > 0) {
            firstDelays.push_back(static_cast<double>(firstAt[k].load() - sentAt[k]) / 1e6);
        }
    }
    std::sort(firstDelays.begin(), firstDelays.end());
    const auto percentile = [](const std::vector<double>& sorted, double share) {
        return sorted.empty()
                   ? 0.0
                   : sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1))];
    };
    std::sort(delays.begin(), delays.end());
    result.p50Ms = delays[delays.size() / 2];
    result.p99Ms = percentile(delays, 0.99);
    result.maxMs = delays.back();
    result.serviceThreads = peakThreads - before - options.readers;
    crowd.close();
    service->stop();
    std::printf("room of %zu: %zu lines (%zu acknowledged, %zu refused), %zu incomplete; send to "
                "last delivery p50 %.1f ms, p99 %.1f ms, max %.1f ms (to the first p50 %.1f ms, "
                "p99 %.1f ms); service threads %zu\n",
                users, lines, crowd.acknowledged(), crowd.refused(), result.incomplete,
                result.p50Ms, result.p99Ms, result.maxMs, percentile(firstDelays, 0.5),
                percentile(firstDelays, 0.99), result.serviceThreads);
    return result;
}

void BM_RoomFanout(benchmark::State& state)
{
    for (auto _ : state) {
        g_results[0] = runRoom(static_cast<std::size_t>(g_small));
        g_results[1] = runRoom(static_cast<std::size_t>(g_large));
    }
    state.counters["p99_small_ms"] = g_results[0].p99Ms;
    state.counters["p99_large_ms"] = g_results[1].p99Ms;
}
BENCHMARK(BM_RoomFanout)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::sscanf(argv[i], "--seconds=%d", &g_seconds) == 1
            || std::sscanf(argv[i], "--small=%d", &g_small) == 1
            || std::sscanf(argv[i], "--large=%d", &g_large) == 1) {
            continue;
        }
        rest.push_back(argv[i]);
    }
    test::raiseDescriptorLimit();
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    const Result& small = g_results[0];
    const Result& large = g_results[1];
    std::printf("ratio room-fanout-p99 %.2f (target <= 3)\n", large.p99Ms / small.p99Ms);
    std::printf("ratio room-fanout-p99-ms-at-%d %.1f (target <= 1000)\n", g_large, large.p99Ms);
    std::printf("ratio room-fanout-threads %.2f (target <= 1.2)\n",
                static_cast<double>(large.serviceThreads)
                    / static_cast<double>(std::max<std::size_t>(1, small.serviceThreads)));
    return 0;
}
