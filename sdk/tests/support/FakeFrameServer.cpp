/*
 * Builds wire frames and runs a loopback TCP server on one background thread, which polls a wake
 * pipe, the listening socket and the current client. Bytes read from the client collect in
 * m_pending, are cut into frames by the header's bodyLength, recorded in m_frames and handed to
 * the responder registered for their command id. m_mutex guards the state shared with the test
 * threads and m_changed announces changes to it, while m_writeMutex covers writing to and closing
 * the client socket. Code that needs both takes m_writeMutex first; the opposite order could
 * deadlock.
 */
#include "FakeFrameServer.h"

#include <google/protobuf/message_lite.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace kora::test {

std::string RecordedFrame::bytes() const
{
    std::string out(reinterpret_cast<const char*>(&header), kHeaderSize);
    return out + body;
}

std::string makeFrame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                      std::uint16_t status, const std::string& body)
{
    // The struct's memory is copied out as it stands, so its layout is the wire layout and its
    // numbers travel in the host's byte order.
    PacketHeader header{};
    header.magic[0] = 'K';
    header.magic[1] = 'R';
    header.fixed2 = 1;
    header.fixed3 = 1;
    // Counts the body alone: a 10-byte body gives bodyLength 10 and a frame of kHeaderSize + 10
    // bytes.
    header.bodyLength = static_cast<std::uint32_t>(body.size());
    header.kind = kind;
    header.fixed9 = 2;
    header.commandId = commandId;
    header.fixed12 = 4;
    header.status = status;
    header.sequence = sequence;
    header.reserved = 0;
    return std::string(reinterpret_cast<const char*>(&header), kHeaderSize) + body;
}

std::string makeFrame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                      std::uint16_t status, const google::protobuf::MessageLite& body)
{
    // The partial form skips the check for required fields, so a test can also frame an incomplete
    // message.
    return makeFrame(commandId, kind, sequence, status, body.SerializePartialAsString());
}

FakeFrameServer::FakeFrameServer(std::uint16_t port) : m_port(port)
{
    // The pipe must exist before the thread starts, because every pass of run() polls it.
    if (::pipe(m_wakePipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Listening starts before the constructor returns, so port() is final and a client can connect
    // at once.
    listen();
    m_thread = std::thread([this] { run(); });
}

FakeFrameServer::~FakeFrameServer()
{
    {
        // The flag is set before the wake-up, so the pass that the wake-up causes is sure to see
        // it. Joining comes before any descriptor is closed, as the thread may still be polling
        // them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    wakeLoop();
    m_thread.join();
    std::lock_guard<std::mutex> write(m_writeMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    dropClientLocked();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

void FakeFrameServer::listen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    // Lets restart() bind the same port while connections from the earlier run still linger in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string("cannot listen: ") + std::strerror(errno));
    }
    // With port 0 the kernel picks the port, so it is read back here. If it chose 40123, m_port
    // becomes 40123 and a later restart() binds that number again.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_port = ntohs(address.sin_port);
    m_listenFd = fd;
}

void FakeFrameServer::wakeLoop()
{
    // The value of the byte does not matter. It stays in the pipe until read, so a wake-up sent
    // just before poll() begins is not lost.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], &byte, 1);
}

// The caller holds both mutexes: m_writeMutex keeps the descriptor from being closed in the middle
// of a write by another thread. Without a client it still clears m_pending and wakes the waiters.
void FakeFrameServer::dropClientLocked()
{
    if (m_clientFd >= 0) {
        ::shutdown(m_clientFd, SHUT_RDWR);
        ::close(m_clientFd);
        m_clientFd = -1;
    }
    // Half a frame from the old connection must not become the start of the next client's first
    // frame.
    m_pending.clear();
    m_changed.notify_all();
}

void FakeFrameServer::run()
{
    for (;;) {
        // Rebuilt on every pass from the current state. The pipe is always entry 0, and an index
        // of -1 means that socket is not polled this time. With no listener, for instance, the
        // client takes entry 1.
        pollfd fds[3];
        int count = 0;
        int listenIndex = -1;
        int clientIndex = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_quit) {
                return;
            }
            fds[count++] = pollfd{m_wakePipe[0], POLLIN, 0};
            if (m_listenFd >= 0) {
                listenIndex = count;
                fds[count++] = pollfd{m_listenFd, POLLIN, 0};
            }
            // A stalled client is left out of the set, so its bytes stay in the kernel's buffers,
            // and its closing goes unnoticed until the stall ends.
            if (m_clientFd >= 0 && !m_stalled) {
                clientIndex = count;
                fds[count++] = pollfd{m_clientFd, POLLIN, 0};
            }
        }
        // No lock is held while waiting, so test threads can change the state. A timeout or an
        // interrupted call just starts a new pass, which looks at m_quit again.
        if (::poll(fds, static_cast<nfds_t>(count), 200) <= 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            // Takes up to 64 queued wake-ups together; any left over only cause another pass.
            char drain[64];
            [[maybe_unused]] const ssize_t n = ::read(m_wakePipe[0], drain, sizeof drain);
        }
        if (listenIndex >= 0 && fds[listenIndex].revents != 0) {
            const int fd = ::accept4(fds[listenIndex].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> write(m_writeMutex);
                std::lock_guard<std::mutex> lock(m_mutex);
                // A new client replaces the current one. Both mutexes stay held until m_clientFd
                // is set, so waiters cannot observe the moment in between.
                dropClientLocked();
                m_clientFd = fd;
                ++m_accepted;
                m_changed.notify_all();
            }
            continue; // the client set changed: poll again
        }
        // Any event counts, not just POLLIN: a hang-up or error is also passed on, and recv() then
        // tells what happened.
        if (clientIndex >= 0 && fds[clientIndex].revents != 0) {
            readFromClient();
        }
    }
}

void FakeFrameServer::readFromClient()
{
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fd = m_clientFd;
    }
    if (fd < 0) {
        return;
    }
    char buffer[65536];
    // Does not block, even if the data poll() reported is no longer there.
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    // Zero means the peer closed its side. EAGAIN and EINTR leave the client connected, while
    // other errors drop it.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        std::lock_guard<std::mutex> write(m_writeMutex);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A test thread may have dropped the client since fd was read, in which case there is
        // nothing left to close.
        if (m_clientFd == fd) {
            dropClientLocked();
        }
        return;
    }
    if (n < 0) {
        return;
    }

    std::vector<RecordedFrame> complete;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Bytes from a client that was dropped during the read are discarded.
        if (m_clientFd != fd) {
            return;
        }
        m_pending.append(buffer, static_cast<std::size_t>(n));
        // One read may hold several frames or only part of one. With bodyLength 5 a frame needs
        // kHeaderSize + 5 bytes; if one is still missing, the loop stops and the bytes wait in
        // m_pending for the next read.
        while (m_pending.size() >= kHeaderSize) {
            RecordedFrame frame;
            std::memcpy(&frame.header, m_pending.data(), kHeaderSize);
            const std::size_t total = kHeaderSize + std::size_t{frame.header.bodyLength};
            if (m_pending.size() < total) {
                break;
            }
            frame.body = m_pending.substr(kHeaderSize, frame.header.bodyLength);
            frame.connection = m_accepted;
            m_pending.erase(0, total);
            complete.push_back(frame);
        }
    }
    for (const RecordedFrame& frame : complete) {
        // The responder is copied under the lock but called without it, so it may itself call
        // methods such as frames() or onCommand().
        Responder responder;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(frame);
            const auto it = m_responders.find(frame.header.commandId);
            if (it != m_responders.end()) {
                responder = it->second;
            }
        }
        // Answers go out before the frame is announced, so that a test that
        // waits for the frame finds its answer already on the way.
        if (responder) {
            for (const std::string& answer : responder(frame)) {
                // Locked per answer: a send() from another thread can fall between two answers but
                // not inside one.
                std::lock_guard<std::mutex> write(m_writeMutex);
                writeAll(fd, answer.data(), answer.size());
            }
        }
        m_changed.notify_all();
    }
}

// Repeats send() until the kernel has taken all bytes, since one call may accept only some. The
// caller holds m_writeMutex so that frames do not mix.
bool FakeFrameServer::writeAll(int fd, const char* data, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, data + written, size - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

void FakeFrameServer::onCommand(std::uint16_t commandId, Responder responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty Responder silences the command, as readFromClient() tests it before calling.
    m_responders[commandId] = std::move(responder);
}

bool FakeFrameServer::send(const std::string& bytes)
{
    return sendPieces({bytes}, std::chrono::milliseconds(0));
}

bool FakeFrameServer::sendPieces(const std::vector<std::string>& pieces,
                                 std::chrono::milliseconds gap)
{
    // Held across the pauses too, so no scripted answer can slip between the pieces; closeClient()
    // and stop() wait until the last one is out.
    std::lock_guard<std::mutex> write(m_writeMutex);
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fd = m_clientFd;
    }
    if (fd < 0) {
        return false;
    }
    // Pauses fall only between pieces: three pieces with a 30 ms gap sleep twice, 60 ms in all.
    // After a false return, earlier pieces may already have been sent.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && gap.count() > 0) {
            std::this_thread::sleep_for(gap); // the pieces must arrive apart
        }
        if (!writeAll(fd, pieces[i].data(), pieces[i].size())) {
            return false;
        }
    }
    return true;
}

void FakeFrameServer::setStalled(bool stalled)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stalled = stalled;
    }
    // Makes poll() return, so the new setting applies at once and not after the 200 ms timeout.
    // Only reading is affected; send() keeps working.
    wakeLoop();
}

void FakeFrameServer::closeClient()
{
    {
        std::lock_guard<std::mutex> write(m_writeMutex);
        std::lock_guard<std::mutex> lock(m_mutex);
        dropClientLocked();
    }
    wakeLoop();
}

// The port, recorded frames, responders and accepted count survive, so restart() carries on with
// them. A second call finds no listener and does no harm.
void FakeFrameServer::stop()
{
    {
        std::lock_guard<std::mutex> write(m_writeMutex);
        std::lock_guard<std::mutex> lock(m_mutex);
        dropClientLocked();
        if (m_listenFd >= 0) {
            // shutdown() ends the listening at once, even while the server
            // thread's poll still holds the descriptor.
            ::shutdown(m_listenFd, SHUT_RDWR);
            ::close(m_listenFd);
            m_listenFd = -1;
        }
    }
    wakeLoop();
}

void FakeFrameServer::restart()
{
    // Binds the port kept in m_port and throws if that fails, so stop() has to come first to free
    // it.
    listen();
    wakeLoop();
}

std::vector<RecordedFrame> FakeFrameServer::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<RecordedFrame> FakeFrameServer::framesWithCommand(std::uint16_t commandId) const
{
    std::vector<RecordedFrame> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const RecordedFrame& frame : m_frames) {
        if (frame.header.commandId == commandId) {
            out.push_back(frame);
        }
    }
    return out;
}

bool FakeFrameServer::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts all frames since construction, across connections. If two have already arrived,
    // waiting for the next one takes a count of 3.
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

bool FakeFrameServer::waitForCommand(std::uint16_t commandId, std::size_t count,
                                     std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        std::size_t seen = 0;
        for (const RecordedFrame& frame : m_frames) {
            seen += frame.header.commandId == commandId ? 1 : 0;
        }
        return seen >= count;
    });
}

int FakeFrameServer::acceptedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

bool FakeFrameServer::hasClient() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientFd >= 0;
}

bool FakeFrameServer::waitForClient(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_clientFd >= 0; });
}

bool FakeFrameServer::waitForAccepted(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The accepted count never falls, so this catches a reconnect even when the gap without a
    // client was too short to notice.
    return m_changed.wait_for(lock, timeout, [&] { return m_accepted >= count; });
}

bool FakeFrameServer::waitForClientGone(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Also true at once when no client has connected yet, so wait for the client first.
    return m_changed.wait_for(lock, timeout, [&] { return m_clientFd < 0; });
}

} // namespace kora::test
