// Frames per second through one library connection to a loopback sink,
// against a raw socket writing the same bytes to the same kind of sink in the
// same run. The connection does what every request does: checks the frame,
// formats and logs its debug line, reports it through OnLog, takes the send
// mutex and writes. Each side runs five times; the best rate of each gives
// "ratio raw/connection" (target: at most 1.3).
//
//     bench_frame_send [--benchmark_min_time=2]

#include "IKoraCallBackNotify.h"
#include "transport/CKoraSocket.h"
#include "transport/CPacketBuilder.h"
#include "transport/NotifyGate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBodySize = 120; // a typical request body
constexpr int kSocketBufferSize = 0x28000;

// Accepts one client at a time and throws away what it sends.
class Sink
{
public:
    Sink()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0) {
            throw std::runtime_error("sink cannot listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Sink()
    {
        m_quit = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    std::uint16_t port() const { return m_port; }

private:
    void run()
    {
        std::vector<char> buffer(1 << 20);
        while (!m_quit) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            while (::recv(client, buffer.data(), buffer.size(), 0) > 0) {
            }
            ::close(client);
        }
    }

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

class BenchConnection : public kora::CKoraSocket
{
public:
    BenchConnection() : CKoraSocket("bench") { SetIp("127.0.0.1"); }

protected:
    void keepAliveLoop() override {}
    const char* keepAliveStartedText() const override { return ""; }
};

// A receiver like the data library's: it looks at the OnLog text and returns.
class Receiver : public IKoraCallBackNotify
{
public:
    virtual ~Receiver() = default;
    void OnSocketError(int, const char*, int) override {}
    void OnLog(int, const char* text) override { benchmark::DoNotOptimize(text); }
};

std::string makeFrame()
{
    kora::PacketHeader header;
    kora::CPacketBuilder().MakeHeader(&header, kBodySize, 0x4105, kora::FrameKind::Request);
    return std::string(reinterpret_cast<const char*>(&header), kora::kHeaderSize) +
           std::string(kBodySize, 'b');
}

void BM_RawSocket(benchmark::State& state)
{
    Sink sink;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBufferSize, sizeof kSocketBufferSize);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBufferSize, sizeof kSocketBufferSize);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(sink.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    const std::string frame = makeFrame();
    for (auto _ : state) {
        std::size_t sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                state.SkipWithError("send failed");
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    state.SetItemsProcessed(state.iterations());
    ::close(fd);
}

void BM_Connection(benchmark::State& state)
{
    Sink sink;
    Receiver receiver;
    kora::receiverGate().set(&receiver);
    BenchConnection connection;
    connection.SetPort(sink.port());
    if (connection.Connect() != 1) {
        state.SkipWithError("connect failed");
        return;
    }
    const std::string frame = makeFrame();
    for (auto _ : state) {
        if (connection.Send(frame.data(), static_cast<std::uint32_t>(frame.size())) != 1) {
            state.SkipWithError("send failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    connection.Close();
    kora::receiverGate().clear(&receiver);
}

BENCHMARK(BM_RawSocket)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Connection)->UseRealTime()->Repetitions(5);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Best of the repetitions for each side: the machine is shared, and
        // both sides get the same chance.
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Iteration && it != run.counters.end()) {
                double& best = m_rates[run.run_name.function_name];
                best = std::max(best, static_cast<double>(it->second.value));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double rate(const std::string& name) const
    {
        const auto it = m_rates.find(name);
        return it == m_rates.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    // The library logs every frame to ./log/SDKLog.txt: measure with the log
    // folder in place, as a client runs.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kora-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "log");
    std::filesystem::current_path(folder);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double raw = reporter.rate("BM_RawSocket");
    const double library = reporter.rate("BM_Connection");
    if (raw > 0 && library > 0) {
        std::printf(
            "frames/s raw %.0f, connection %.0f, ratio raw/connection %.2f (target <= 1.30)\n", raw,
            library, raw / library);
    }
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
