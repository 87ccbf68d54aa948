// Arbitrary bytes to the loopback service's HTTP ports, the whole way a
// peer's request goes: the event loop's reading (HttpConnection: the TLS
// handshake, the head, the body by its length or in chunks, requests back
// to back), the workers, and the handlers with their form and JSON decoding
// (the web API, its pages and pictures, the load balancer).
//
// Input: one byte choosing the port, then the bytes the peer sends.
//   bits 0-1: 0 and 1 the web port in plain HTTP, 2 the web port over TLS
//             (the bytes go inside the encrypted connection), 3 the load
//             balancer.
// The marks of ServiceMarks.h in the bytes stand for the user id and the token of
// a live login (each as long as what it stands for, so that a body's length
// stays right): the handlers behind the session check are reached too.
// The peer sends its bytes, closes its sending side and reads until the
// service closes the connection; a connection that stays open is a finding.
// KORA_FUZZ_SHOW=1 prints the service's answers (to look at one input).

#include "ServiceMarks.h"
#include "ServicePeer.h"

#include "terminal_protocol.pb.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace kora;
using Clock = std::chrono::steady_clock;

using fuzz::kTokenMark;
using fuzz::kUserMark;

// What one input sends over TLS at most: the peer writes it whole before
// it reads, so it must fit in what the sockets hold.
constexpr std::size_t kMaxTlsBytes = 32u << 10;

struct Login
{
    std::unique_ptr<fuzz::FramePeer> access; // holds the session
    std::string userId;
    std::string token;
};

Login& login()
{
    static Login login;
    return login;
}

void replaceAll(std::string& text, const std::string& mark, const std::string& value)
{
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
}

// KORA_FUZZ_SHOW=1 prints what the service answers (to look at one input).
void show(const char* bytes, std::size_t size)
{
    static const bool on = std::getenv("KORA_FUZZ_SHOW") != nullptr;
    if (on) {
        std::fwrite(bytes, 1, size, stderr);
    }
}

// Plain HTTP: writes and reads side by side (the service may answer before
// it has read everything), then reads until the service closes.
bool exchangePlain(int fd, const std::string& bytes)
{
    const auto deadline = Clock::now() + fuzz::kAnswerDeadline;
    std::size_t sent = 0;
    bool finished = false;
    char chunk[65536];
    for (;;) {
        if (!finished && sent == bytes.size()) {
            ::shutdown(fd, SHUT_WR);
            finished = true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{fd, static_cast<short>(POLLIN | (finished ? 0 : POLLOUT)), 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                return true; // closed by the service
            }
            if (n > 0) {
                show(chunk, static_cast<std::size_t>(n));
            }
        }
        if (!finished && (ready.revents & POLLOUT)) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return true; // the service closed the connection first
            }
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            }
        }
    }
}

SSL_CTX* clientContext()
{
    static SSL_CTX* context = [] {
        SSL_CTX* made = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
        return made;
    }();
    return context;
}

// A TLS call on a blocking socket, again when libFuzzer's timer interrupted it.
template <typename Call> int tlsCall(SSL* ssl, Call&& call)
{
    for (;;) {
        const int result = call();
        if (result > 0 || SSL_get_error(ssl, result) != SSL_ERROR_SYSCALL || errno != EINTR) {
            return result;
        }
        ERR_clear_error();
    }
}

// TLS: the handshake, the bytes, a close notice, then reading until the
// service closes. The socket's time-outs bound every step.
bool exchangeTls(int fd, const std::string& bytes)
{
    timeval limit{static_cast<time_t>(fuzz::kAnswerDeadline.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(clientContext()), SSL_free);
    SSL_set_fd(ssl.get(), fd);
    const auto deadline = Clock::now() + fuzz::kAnswerDeadline;
    const auto timedOut = [&] { return Clock::now() >= deadline; };
    ERR_clear_error();
    if (tlsCall(ssl.get(), [&] { return SSL_connect(ssl.get()); }) != 1) {
        ERR_clear_error();
        return !timedOut();
    }
    if (!bytes.empty()
        && tlsCall(ssl.get(), [&] {
               return SSL_write(ssl.get(), bytes.data(), static_cast<int>(bytes.size()));
           }) <= 0) {
        ERR_clear_error();
        return !timedOut();
    }
    SSL_shutdown(ssl.get());
    ::shutdown(fd, SHUT_WR);
    char chunk[65536];
    for (int n = 0;
         (n = tlsCall(ssl.get(), [&] { return SSL_read(ssl.get(), chunk, sizeof chunk); })) > 0;) {
        show(chunk, static_cast<std::size_t>(n));
    }
    ERR_clear_error();
    return !timedOut();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    localservice::LocalService& service = fuzz::service();
    Login& session = login();
    session.access = std::make_unique<fuzz::FramePeer>(service.accessPort());
    TerminalProtocol::LoginRequest request;
    request.set_login_name(fuzz::kUserLogin);
    request.set_password(fuzz::kUserPassword);
    request.set_online_state(1);
    request.set_terminal_type(6);
    request.set_mac_addr("00-11-22-33-44-55");
    request.set_has_camera(0);
    request.set_login_type(0);
    const auto answer = session.access->call(0x4101, request.SerializeAsString());
    TerminalProtocol::LoginResponse reply;
    if (!answer || !reply.ParseFromString(answer->body) || reply.token().size() != 32) {
        fuzz::serviceHangs("the login for the web session was refused");
    }
    session.userId = std::to_string(fuzz::kUserId);
    session.token = reply.token();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int port = data[0] & 3;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (port == 2 && bytes.size() > kMaxTlsBytes) {
        return 0;
    }
    const Login& session = login();
    replaceAll(bytes, kUserMark, session.userId);
    replaceAll(bytes, kTokenMark, session.token);

    localservice::LocalService& service = fuzz::service();
    const int fd = fuzz::connectTo(port == 3 ? service.lbPort() : service.webPort());
    if (fd < 0) {
        fuzz::serviceHangs(std::string("no connection to the web or load-balancer port: ")
                           + std::strerror(errno));
    }
    const bool ended = port == 2 ? exchangeTls(fd, bytes) : exchangePlain(fd, bytes);
    fuzz::closeConnection(fd);
    if (!ended) {
        fuzz::serviceHangs("an HTTP connection stays open after the peer's end");
    }
    return 0;
}
