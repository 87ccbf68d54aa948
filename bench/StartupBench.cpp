// The desktop client's start-up as a person sees it: the time from starting
// the program to its login window, and from pressing the login button to the
// lobby. Each phase has its baseline, measured in the same run: for the
// start, a bare Qt program that loads the same libraries and shows one
// window (bench_bare_window, the least a start of a window costs here); for
// the login, the terminal host's whole login (process start, server look-up,
// login answer) against the same service. The programs run on an X server
// that the benchmark starts (Xvfb); the client is driven through its control
// socket. Times count from the moment a program is spawned, not from the
// preparation of its folder.
#include "LumoHarness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <testsupport/TempDir.h>
#include <vector>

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

// The environment of a program on the benchmark's X server, with settings
// and run folders of its own, as the client gets it.
std::vector<std::string> windowEnvironment(const std::string& display,
                                           const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "config");
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
            "XDG_CONFIG_HOME=" + (folder / "config").string(),
            "XDG_RUNTIME_DIR=" + (folder / "runtime").string()};
}

// The monotonic time of a stamp of the client, waiting for it to happen.
std::optional<double> stamp(LumoChild& lumo, const std::string& name)
{
    const ControlReply reply = lumo.waitFor(
        "stamp " + name, [](const ControlReply& r) { return r.ok; }, 30s);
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
        LumoChild lumo(folder, f.service.ports(), f.xvfb.display());
        const std::optional<double> window = stamp(lumo, "login-window");
        if (!window) {
            state.SkipWithError("no login window");
            break;
        }
        if (!toLobby) {
            state.SetIterationTime((*window - millisecondsSinceBoot(lumo.process().started())) /
                                   1000.0);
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

// The bare window program, started as the client is, on the same server.
void BM_BareWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    if (f.xvfb.display().empty()) {
        state.SkipWithError("no X server");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        const std::filesystem::path folder = f.dir.path() / ("bare-" + std::to_string(run++));
        ChildProcess::Options options;
        options.program = KORA_BARE_WINDOW_PROGRAM;
        options.workingDirectory = folder.string();
        options.environment = windowEnvironment(f.xvfb.display(), folder);
        options.stderrFile = (folder / "stderr.txt").string();
        ChildProcess bare(options);
        const std::optional<std::size_t> line =
            bare.waitForLine(std::regex(R"(^shown \d+$)"), 0, 30s);
        if (!line) {
            state.SkipWithError("the bare window did not show");
            break;
        }
        const double shown = std::stod(bare.line(*line).substr(6));
        state.SetIterationTime((shown - millisecondsSinceBoot(bare.started())) / 1000.0);
        bare.waitExit(15s);
    }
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
        auto host = startHost({"bob", "bob-pw", 1001}, f.service.ports().lb, f.service.ports().web,
                              folder.string());
        if (!host->waitForLine(std::regex("^host login ok "), 0, 30s)) {
            state.SkipWithError("the terminal host did not log in");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(Clock::now() - host->started()).count());
        host->writeLine("quit");
        host->waitExit(15s);
    }
}

BENCHMARK(BM_BareWindow)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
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

    const double bare = reporter.ms("BM_BareWindow");
    const double host = reporter.ms("BM_TerminalHostLogin");
    const double window = reporter.ms("BM_ClientToLoginWindow");
    const double lobby = reporter.ms("BM_ClientLoginToLobby");
    if (bare > 0 && host > 0 && window > 0 && lobby > 0) {
        std::printf("start-up: bare window %.0f ms, terminal host login %.0f ms; client start to "
                    "login window %.0f ms, login to lobby %.0f ms\n",
                    bare, host, window, lobby);
        std::printf("ratio client-start-to-login-window/bare-window %.2f (target <= 1.5)\n",
                    window / bare);
        std::printf("ratio client-login-to-lobby/host-login %.2f (target <= 3)\n", lobby / host);
    }
    return 0;
}
