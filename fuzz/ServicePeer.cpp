/*
 * Runs one service inside the fuzzing process and gives the targets a client side made of plain
 * sockets. The first call to service() builds and starts it, and an exit handler destroys it. A
 * FramePeer connects, writes encoded frames and collects received bytes in a buffer, from which
 * awaitAnswer cuts whole frames. Both waiting methods loop over readSome, which does one bounded
 * wait at a time against a deadline fixed at their start. A wait that runs out inside call() ends
 * the process through serviceHangs.
 */
#include "ServicePeer.h"

#include <google/protobuf/stubs/logging.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <iostream>
#include <memory>
#include <streambuf>

namespace kora::fuzz {
namespace {

using Clock = std::chrono::steady_clock;

// Swallows what it is given: the service logs every refusal, and the inputs
// are refusals mostly.
class NullBuffer : public std::streambuf
{
protected:
    // Returning anything but end-of-file tells the stream that the character was taken, so cerr
    // never enters a failed state.
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

std::unique_ptr<localservice::LocalService>& instance()
{
    static std::unique_ptr<localservice::LocalService> service;
    return service;
}

void stopService()
{
    // Destroys the service while the statics it was built after, the silent buffer among them,
    // still exist: exit handlers run in reverse order of registration.
    instance().reset();
}

} // namespace

localservice::LocalService& service()
{
    std::unique_ptr<localservice::LocalService>& service = instance();
    if (!service) {
        // Without this, a write to a connection whose other end is gone could end the whole
        // process by signal.
        std::signal(SIGPIPE, SIG_IGN);
        static NullBuffer silence;
        // Only the C++ stream is redirected; serviceHangs writes through stdio's stderr, so its
        // message still shows.
        std::cerr.rdbuf(&silence);
        google::protobuf::SetLogHandler(nullptr);
        localservice::ServiceOptions options;
        options.accessPort = 0;
        options.mtsPort = 0;
        options.lbPort = 0;
        options.webPort = 0;
        options.mediaAddress = "127.0.0.1:9999";
        // The session the targets keep stays while they run.
        options.idleTimeoutSeconds = 24 * 3600;
        service = std::make_unique<localservice::LocalService>(
            localservice::SeedStore::fromFile(KORA_LOCALSERVICE_SOURCE_SEED), options);
        service->start();
        std::atexit(stopService);
    }
    return *service;
}

void serviceHangs(const std::string& what)
{
    std::fprintf(stderr, "fuzz: the service stopped answering: %s\n", what.c_str());
    if (std::getenv("KORA_FUZZ_STACKS")) {
        const std::string command = "gdb -p " + std::to_string(::getpid())
                                    + " -batch -ex 'thread apply all bt' 1>&2";
        [[maybe_unused]] const int status = std::system(command.c_str());
    }
    // abort() skips the exit handlers, so no attempt is made to stop a service that no longer
    // answers.
    std::abort();
}

int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // libFuzzer's timer interrupts calls that wait: a connection under way
    // is then waited for, not given up.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        pollfd ready{fd, POLLOUT, 0};
        // An interrupted poll leaves `error` as it was and the loop waits again; once the socket
        // is ready, SO_ERROR replaces it with 0 or the real failure.
        while (error == EINTR || error == EINPROGRESS) {
            if (::poll(&ready, 1, -1) > 0) {
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            }
        }
        if (error != 0) {
            ::close(fd);
            // close() may change errno, which callers read for the reason.
            errno = error;
            return -1;
        }
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void closeConnection(int fd)
{
    // Lingering switched on with a time of zero makes close() drop unsent data and send a reset.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
}

FramePeer::FramePeer(std::uint16_t port)
    : m_fd(connectTo(port))
{
}

FramePeer::~FramePeer()
{
    if (m_fd >= 0) {
        closeConnection(m_fd);
    }
}

bool FramePeer::send(const std::string& bytes)
{
    // The kernel may take only part of the bytes, so the loop goes on from the count already sent.
    std::size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return m_fd >= 0;
}

FramePeer::Outcome FramePeer::awaitAnswer(std::uint32_t sequence, std::chrono::milliseconds timeout,
                                          localservice::Frame* answer)
{
    // Fixed once, so a steady flow of pushes cannot prolong the wait.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        while (m_received.size() >= kHeaderSize) {
            const PacketHeader header = readHeader(m_received.data());
            // With a 24-byte header and a 10-byte body, 30 buffered bytes are short of 34: they
            // stay until readSome adds the rest.
            if (m_received.size() < kHeaderSize + header.bodyLength) {
                break;
            }
            const bool match = header.kind == FrameKind::Answer && header.sequence == sequence;
            if (match && answer) {
                answer->header = header;
                answer->body = m_received.substr(kHeaderSize, header.bodyLength);
            }
            // Bytes behind this frame stay buffered for the next call.
            m_received.erase(0, kHeaderSize + header.bodyLength);
            if (match) {
                return Outcome::Answered;
            }
        }
        if (const auto ended = readSome(deadline, &m_received)) {
            return *ended;
        }
    }
}

FramePeer::Outcome FramePeer::finishAndAwaitClose(std::chrono::milliseconds timeout)
{
    ::shutdown(m_fd, SHUT_WR);
    const auto deadline = Clock::now() + timeout;
    std::string ignored;
    for (;;) {
        ignored.clear(); // what still comes is not looked at
        if (const auto ended = readSome(deadline, &ignored)) {
            return *ended;
        }
    }
}

std::optional<FramePeer::Outcome> FramePeer::readSome(Clock::time_point deadline,
                                                      std::string* into)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return Outcome::TimedOut;
    }
    pollfd ready{m_fd, POLLIN, 0};
    // A timeout and an interruption both return nothing; the caller's next round measures the time
    // left again.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        return std::nullopt;
    }
    char chunk[65536];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return std::nullopt;
    }
    // Zero is the peer's orderly end; other errors, such as a reset, count as closed too.
    if (n <= 0) {
        return Outcome::Closed;
    }
    into->append(chunk, static_cast<std::size_t>(n));
    return std::nullopt;
}

std::optional<localservice::Frame> FramePeer::call(std::uint16_t command, const std::string& body)
{
    // The first request carries 0x70000001, and later ones count up, so a late answer to an
    // earlier request does not match.
    const std::uint32_t sequence = ++m_nextSequence;
    localservice::Frame answer;
    if (!send(localservice::encodeFrame(command, FrameKind::Request, sequence, 200, body))) {
        return std::nullopt;
    }
    switch (awaitAnswer(sequence, kAnswerDeadline, &answer)) {
    case Outcome::Answered:
        return answer;
    case Outcome::Closed:
        return std::nullopt;
    case Outcome::TimedOut:
        break;
    }
    serviceHangs("no answer to command " + std::to_string(command));
}

} // namespace kora::fuzz
