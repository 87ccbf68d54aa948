/*
 * Opens a batch of loopback connections that each begin a request, TLS record or frame, then feeds
 * them small pieces from one background thread. The constructor connects and sends the openings on
 * the caller's thread before it starts run(), which sends one piece per open socket and interval.
 * m_mutex guards the closed flags, the round count and the stop flag, and the condition variable
 * serves both waitForRounds() and the destructor.
 */
#include "SlowPeers.h"

#include "net/FrameCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kora::localservice::test {
namespace {

std::string opening(SlowPeers::Kind kind)
{
    switch (kind) {
    case SlowPeers::Kind::BodyByteByByte:
        return "POST /Vms/v_http HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n";
    case SlowPeers::Kind::HeaderLineByLine:
        return "GET /index/roomlist HTTP/1.1\r\n";
    case SlowPeers::Kind::TlsHelloByteByByte:
        // The explicit length keeps the final zero byte, which a plain C string would lose; the
        // last two bytes, 0x0200, are the 512.
        return std::string("\x16\x03\x01\x02\x00", 5); // a record of 512 bytes announced
    case SlowPeers::Kind::FrameByteByByte:
        return encodeFrame(0x4101, FrameKind::Request, 1, kStatusOk, std::string(100, 'x'))
            .substr(0, 8);
    }
    return std::string();
}

std::string piece(SlowPeers::Kind kind, int round)
{
    if (kind == SlowPeers::Kind::HeaderLineByLine) {
        // The round number gives each line a header name of its own: round 3 sends "X-Slow-3: a".
        return "X-Slow-" + std::to_string(round) + ": a\r\n";
    }
    return std::string(1, kind == SlowPeers::Kind::FrameByteByByte ? '\0' : 'a');
}

} // namespace

SlowPeers::SlowPeers(std::uint16_t port, std::size_t count, Kind kind,
                     std::chrono::milliseconds interval)
    : m_kind(kind)
    , m_interval(interval)
{
    const std::string first = opening(kind);
    for (std::size_t i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0) {
                ::close(fd);
            }
            throw std::runtime_error("a slow peer cannot connect");
        }
        m_sockets.push_back(fd);
        // A failed or short send marks the peer closed for good, and with MSG_DONTWAIT a full send
        // buffer counts too. MSG_NOSIGNAL makes a broken connection an error here instead of a
        // SIGPIPE that would end the test program.
        m_closed.push_back(::send(fd, first.data(), first.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                           != static_cast<ssize_t>(first.size()));
    }
    // Started last, so the vectors are filled without the lock before run() reads them.
    m_thread = std::thread([this] { run(); });
}

SlowPeers::~SlowPeers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_roundDone.notify_all();
    // The join comes before the closes, so that run() cannot send on a descriptor already closed
    // or reused.
    m_thread.join();
    for (int fd : m_sockets) {
        ::close(fd);
    }
}

void SlowPeers::run()
{
    // Held through a whole round of sends, which do not block, and released only while wait_for
    // pauses.
    std::unique_lock<std::mutex> lock(m_mutex);
    for (int round = 1;; ++round) {
        // Paced, not waiting for anything: a slow peer's next piece is due.
        if (m_roundDone.wait_for(lock, m_interval, [this] { return m_stopping; })) {
            return;
        }
        const std::string next = piece(m_kind, round);
        for (std::size_t i = 0; i < m_sockets.size(); ++i) {
            if (!m_closed[i]) {
                m_closed[i] = ::send(m_sockets[i], next.data(), next.size(),
                                     MSG_NOSIGNAL | MSG_DONTWAIT)
                              != static_cast<ssize_t>(next.size());
            }
        }
        m_rounds = round;
        m_roundDone.notify_all();
    }
}

bool SlowPeers::waitForRounds(int rounds, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counted from now: after 3 rounds, a call for 2 waits until m_rounds is 5.
    const int target = m_rounds + rounds;
    return m_roundDone.wait_for(lock, timeout, [&] { return m_rounds >= target || m_stopping; });
}

// The count can lag behind the service, since the first send after the other end closes often
// still succeeds.
std::size_t SlowPeers::open() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = 0;
    for (const bool closed : m_closed) {
        count += closed ? 0 : 1;
    }
    return count;
}

} // namespace kora::localservice::test
