// The desktop client's start-up as a person sees it: the time from starting
// the program to its login window, and from pressing the login button to the
// lobby. The baseline, measured in the same run against the same service, is
// the terminal host's whole login (process start, server look-up, login
// answer). The client runs on an X server that the benchmark starts (Xvfb)
// and is driven through its control socket.

#include "LumoHarness.h"

#include <benchmark/benchmark.h>
#include <testsupport/TempDir.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>

namespace {

using namespace hosttest;
using Clock = std::chrono::steady_clock;

struct Fixture
{
    XvfbServer xvfb;
    ServiceChild service;
    testsupport::TempDir dir;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

double millisecondsSinceBoot(Clock::time_point point)
{
    return std::chrono::duration<double, std::milli>(point.time_since_epoch()).count();
}

// The monotonic time of a stamp of the client, waiting for it to happen.
std::optional<double> stamp(LumoChild& lumo, const std::string& name)
{
    const ControlReply reply =
        lumo.waitFor("stamp " + name, [](const ControlReply& r) { return r.ok; }, 30s);
    if (!reply.ok) {
        return std::nullopt;
    }
    return std::stod(reply.text);
}

void stopClient(LumoChild& lumo)
{
    lumo.process().signal(SIGTERM);
    lumo.process().waitExit(15s);
}

// One client start per iteration; the two phases are reported separately.
void measureClient(benchmark::State& state, bool toLobby)
{
    Fixture& f = fixture();
    if (f.xvfb.display().empty() || !f.service.ready()) {
        state.SkipWithError("no X server or no service");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        const std::string folder =
            (f.dir.path() / ("lumo-" + std::to_string(toLobby) + "-" + std::to_string(run++)))
                .string();
        const Clock::time_point started = Clock::now();
        LumoChild lumo(folder, f.service.ports(), f.xvfb.display());
        const std::optional<double> window = stamp(lumo, "login-window");
        if (!window) {
            state.SkipWithError("no login window");
            break;
        }
        if (!toLobby) {
            state.SetIterationTime((*window - millisecondsSinceBoot(started)) / 1000.0);
            stopClient(lumo);
            continue;
        }
        lumo.send("type LoginWindow/m_userEdit alice");
        lumo.send("type LoginWindow/m_passwordEdit alice-pw");
        const Clock::time_point pressed = Clock::now();
        lumo.send("click LoginWindow/m_loginButton");
        const std::optional<double> lobby = stamp(lumo, "lobby");
        if (!lobby) {
            state.SkipWithError("no lobby");
            break;
        }
        state.SetIterationTime((*lobby - millisecondsSinceBoot(pressed)) / 1000.0);
        stopClient(lumo);
    }
}

void BM_ClientToLoginWindow(benchmark::State& state)
{
    measureClient(state, false);
}

void BM_ClientLoginToLobby(benchmark::State& state)
{
    measureClient(state, true);
}

void BM_TerminalHostLogin(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.service.ready()) {
        state.SkipWithError("no service");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        const std::filesystem::path folder = f.dir.path() / ("host-" + std::to_string(run++));
        std::filesystem::create_directories(folder);
        const Clock::time_point started = Clock::now();
        auto host = startHost({"bob", "bob-pw", 1001}, f.service.ports().lb, f.service.ports().web,
                              folder.string());
        if (!host->waitForLine(std::regex("^host login ok "), 0, 30s)) {
            state.SkipWithError("the terminal host did not log in");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        host->writeLine("quit");
        host->waitExit(15s);
    }
}

BENCHMARK(BM_TerminalHostLogin)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientToLoginWindow)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientLoginToLobby)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

class MeanReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                m_ms[run.run_name.function_name] =
                    run.GetAdjustedRealTime(); // milliseconds per iteration
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double ms(const std::string& name) const
    {
        const auto it = m_ms.find(name);
        return it == m_ms.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MeanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double host = reporter.ms("BM_TerminalHostLogin");
    const double window = reporter.ms("BM_ClientToLoginWindow");
    const double lobby = reporter.ms("BM_ClientLoginToLobby");
    if (host > 0 && window > 0 && lobby > 0) {
        std::printf("start-up: terminal host login %.0f ms; client start to login window %.0f ms, "
                    "login to lobby %.0f ms\n",
                    host, window, lobby);
        std::printf("ratio client-start-to-login-window/host-login %.2f (target <= 3)\n",
                    window / host);
        std::printf("ratio client-login-to-lobby/host-login %.2f (target <= 3)\n", lobby / host);
    }
    return 0;
}
