// Frames per second through one library connection to a loopback sink,
// against a raw socket writing the same bytes to the same kind of sink. The
// connection does what every request does: checks the frame, formats and
// logs its debug line, reports it through OnLog, takes the send mutex and
// writes. The two run in alternated pairs (raw then connection, then the
// other way round) of the same number of frames, so that both see the same
// moment of a shared machine; the median of the pairs' ratios gives
//   ratio raw/connection  (target <= 1.3)
//
//     bench_frame_send

#include "BenchConnection.h"
#include "IKoraCallBackNotify.h"
#include "transport/CPacketBuilder.h"
#include "transport/NotifyGate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

constexpr int kPairs = 31;
constexpr int kFramesPerRun = 20000;

std::vector<double>& pairRatios()
{
    static std::vector<double> ratios;
    return ratios;
}

int connectRaw(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBufferSize, sizeof kSocketBufferSize);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBufferSize, sizeof kSocketBufferSize);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendRaw(int fd, const std::string& frame)
{
    for (int i = 0; i < kFramesPerRun; ++i) {
        std::size_t sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    return true;
}

bool sendThroughConnection(netbench::BenchConnection& connection, const std::string& frame)
{
    for (int i = 0; i < kFramesPerRun; ++i) {
        if (connection.Send(frame.data(), static_cast<std::uint32_t>(frame.size())) != 1) {
            return false;
        }
    }
    return true;
}

// The CPU time of the sending thread: both sides send on the calling
// thread, and on a shared machine the wall clock mostly measures the others.
double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsOf(const std::function<bool()>& run, bool& ok)
{
    const double start = threadSeconds();
    ok = run() && ok;
    return threadSeconds() - start;
}

void BM_AlternatedPairs(benchmark::State& state)
{
    Sink rawSink;
    Sink connectionSink;
    const int fd = connectRaw(rawSink.port());
    Receiver receiver;
    kora::receiverGate().set(&receiver);
    netbench::BenchConnection connection;
    connection.SetIp("127.0.0.1");
    connection.SetPort(connectionSink.port());
    if (fd < 0 || connection.Connect() != 1) {
        state.SkipWithError("connect failed");
        kora::receiverGate().clear(&receiver);
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    const std::string frame = makeFrame();
    bool ok = true;
    int pair = 0;
    for (auto _ : state) {
        double raw = 0;
        double library = 0;
        if (pair++ % 2 == 0) {
            raw = secondsOf([&] { return sendRaw(fd, frame); }, ok);
            library = secondsOf([&] { return sendThroughConnection(connection, frame); }, ok);
        } else {
            library = secondsOf([&] { return sendThroughConnection(connection, frame); }, ok);
            raw = secondsOf([&] { return sendRaw(fd, frame); }, ok);
        }
        if (!ok) {
            state.SkipWithError("send failed");
            break;
        }
        // Rates of the same number of frames: raw/connection = time ratio.
        pairRatios().push_back(library / raw);
        state.SetIterationTime(raw + library);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kFramesPerRun);
    connection.Close();
    kora::receiverGate().clear(&receiver);
    ::close(fd);
}

BENCHMARK(BM_AlternatedPairs)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::vector<double> ratios = pairRatios();
    if (ratios.empty()) {
        std::printf("ratio raw/connection missing (target <= 1.3)\n");
    } else {
        std::sort(ratios.begin(), ratios.end());
        std::printf("raw/connection over %zu alternated pairs: lowest %.2f, highest %.2f\n",
                    ratios.size(), ratios.front(), ratios.back());
        std::printf("ratio raw/connection %.2f (target <= 1.3)\n", ratios[ratios.size() / 2]);
    }
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
