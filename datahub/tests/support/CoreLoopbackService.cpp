/*
 * Runs a small TCP server on a background thread that reads frames (a 24-byte header, then the
 * body), records them and sends back whatever its responder returns. CoreLoopbackService joins two
 * such servers: the login answer of the first carries the port of the second, so a client can go
 * from one to the other. The server thread and the test share the frame list and the responder
 * under one mutex, with a condition variable for waiting. One byte in a pipe ends both the accept
 * loop and the serving loop.
 */
#include "CoreLoopbackService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// Base-128 encoding, low seven bits first, with the top bit set on every byte but the last: 300
// becomes AC 02, and 0 still takes one byte.
void appendVarint(std::string& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

void appendVarintField(std::string& out, int field, std::uint64_t value)
{
    appendVarint(out, static_cast<std::uint64_t>(field) << 3);
    appendVarint(out, value);
}

// Wire type 2: field 2 holding "ok" becomes 12 02 6F 6B. Nested messages go through here as well,
// already encoded.
void appendBytesField(std::string& out, int field, const std::string& bytes)
{
    appendVarint(out, (static_cast<std::uint64_t>(field) << 3) | 2);
    appendVarint(out, bytes.size());
    out += bytes;
}

bool readAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void writeAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would by default end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Copies instead of casting the pointer, because a field may be unaligned in the buffer. The bytes
// are taken in host order, so the host has to be little-endian.
template <typename T>
T readLittle(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

} // namespace

CoreFrameServer::CoreFrameServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_listen, 4);
    socklen_t length = sizeof(address);
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    if (::pipe(m_wake) != 0) {
        m_wake[0] = m_wake[1] = -1;
    }
    // Started last, since run() uses the listening socket and the pipe at once.
    m_thread = std::thread([this] { run(); });
}

CoreFrameServer::~CoreFrameServer()
{
    if (m_wake[1] >= 0) {
        const char stop = 1;
        (void)::write(m_wake[1], &stop, 1);
    }
    // The descriptors stay open until the thread has ended, because it polls them.
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void CoreFrameServer::setResponder(
    std::function<std::vector<std::string>(const CoreFrame&)> responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responder = std::move(responder);
}

std::vector<CoreFrame> CoreFrameServer::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

// Looks through all frames recorded so far, so a command that arrived before the call counts at
// once. False means the time ran out.
bool CoreFrameServer::waitForCommand(std::uint16_t commandId, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const CoreFrame& frame : m_frames) {
            if (frame.commandId == commandId) {
                return true;
            }
        }
        return false;
    });
}

// Header layout: length at 4, kind at 8, command at 10, status at 14, sequence at 16, the same
// offsets that serve() reads. Bytes not set here are zero.
std::string CoreFrameServer::frame(std::uint16_t commandId, std::uint8_t kind,
                                   std::uint32_t sequence, std::uint16_t status,
                                   const std::string& body)
{
    char header[24] = {'K', 'R', 1, 1};
    const auto length = static_cast<std::uint32_t>(body.size());
    std::memcpy(header + 4, &length, 4);
    header[8] = static_cast<char>(kind);
    header[9] = 2;
    std::memcpy(header + 10, &commandId, 2);
    const std::uint16_t four = 4;
    std::memcpy(header + 12, &four, 2);
    std::memcpy(header + 14, &status, 2);
    std::memcpy(header + 16, &sequence, 4);
    return std::string(header, sizeof(header)) + body;
}

// One client at a time, until the server is destroyed.
void CoreFrameServer::run()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // The stop byte is never read from the pipe, so after it has ended serve() it is still
        // there to end this loop.
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) {
            return;
        }
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client >= 0) {
            serve(client);
            ::close(client);
        }
    }
}

void CoreFrameServer::serve(int client)
{
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) {
            return;
        }
        char header[24];
        if (!readAll(client, header, sizeof(header))) {
            return;
        }
        CoreFrame frame;
        const auto length = readLittle<std::uint32_t>(header + 4);
        frame.kind = static_cast<std::uint8_t>(header[8]);
        frame.commandId = readLittle<std::uint16_t>(header + 10);
        frame.status = readLittle<std::uint16_t>(header + 14);
        frame.sequence = readLittle<std::uint32_t>(header + 16);
        // Checked before the resize, so a bad length cannot ask for almost 4 GiB. Exactly 0x200000
        // (2 MiB) still passes; one more closes the connection.
        if (length > 0x200000) {
            return;
        }
        frame.body.resize(length);
        if (length > 0 && !readAll(client, frame.body.data(), length)) {
            return;
        }
        std::function<std::vector<std::string>(const CoreFrame&)> responder;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(frame);
            // Copied here and called outside the lock, so that a responder may itself call
            // frames() or setResponder().
            responder = m_responder;
        }
        // Comes before the replies: waitForCommand() can return while the answer is still unsent.
        m_changed.notify_all();
        if (responder) {
            for (const std::string& bytes : responder(frame)) {
                writeAll(client, bytes);
            }
        }
    }
}

CoreLoopbackService::CoreLoopbackService(const CoreLoginAnswer& answer)
{
    const std::uint16_t transferPort = transfer.port();
    // Captured by value: the lambda runs later on the access server's thread, when the
    // constructor's argument may be gone.
    access.setResponder([answer, transferPort](const CoreFrame& frame) {
        std::vector<std::string> replies;
        if (frame.commandId == 0x4101) {
            replies.push_back(CoreFrameServer::frame(
                0x4101, 2, frame.sequence, 200,
                loginAnswerBody(answer, "127.0.0.1", transferPort)));
        } else if (frame.commandId == 0x4102) {
            replies.push_back(CoreFrameServer::frame(0x4102, 2, frame.sequence, 200, ""));
        }
        return replies;
    });
    transfer.setResponder([](const CoreFrame& frame) {
        std::vector<std::string> replies;
        if (frame.commandId == 0x4201) {
            replies.push_back(CoreFrameServer::frame(0x4201, 2, frame.sequence, 200, ""));
        }
        return replies;
    });
}

std::string CoreLoopbackService::loginAnswerBody(const CoreLoginAnswer& answer,
                                                 const std::string& mtsIp,
                                                 std::uint32_t mtsPort)
{
    std::string result;
    appendVarintField(result, 1, answer.code);
    appendBytesField(result, 2, answer.msg);
    std::string body;
    // With the default code 0 and "ok" the nested result is six bytes, 08 00 12 02 6F 6B, stored
    // after 0A 06.
    appendBytesField(body, 1, result);
    appendVarintField(body, 2, answer.userId);
    appendVarintField(body, 3, answer.lumoNumber);
    appendBytesField(body, 4, answer.nickName);
    appendBytesField(body, 5, "0");
    appendBytesField(body, 6, answer.avatar);
    appendBytesField(body, 7, answer.token);
    appendBytesField(body, 8, mtsIp);
    appendVarintField(body, 9, mtsPort);
    return body;
}

std::string CoreLoopbackService::loginNameOf(const std::string& loginBody)
{
    // Field 1, length-delimited: tag 0x0A, a one-byte length for short names.
    if (loginBody.size() < 2 || loginBody[0] != 0x0A) {
        return std::string();
    }
    const auto length = static_cast<unsigned char>(loginBody[1]);
    // substr stops at the end of the body if the length byte claims more; a body of just two bytes
    // gives an empty name.
    return loginBody.substr(2, length);
}
