/*
 * Sends frames over one socket and records whatever comes back. A reader thread started by the
 * constructor cuts the incoming bytes into frames and appends them to a list under the mutex,
 * waking the waiters through the condition variable. The wait functions scan that list from its
 * start and never remove anything, so a frame that arrived before the wait still counts and can be
 * found again.
 */
#include "FrameClient.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>

#include <google/protobuf/message_lite.h>

#include <sys/socket.h>

namespace kora::localservice::test {

FrameClient::FrameClient(std::uint16_t port)
{
    m_socket.connect(Poco::Net::SocketAddress("127.0.0.1", port), Poco::Timespan(5, 0));
    // Started only after connect() has succeeded, since the loop reads from the socket at once.
    m_reader = std::thread([this] { readLoop(); });
}

FrameClient::~FrameClient()
{
    // Shutting the socket down ends the reader's blocking receive; without it join() could wait
    // forever.
    close();
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

void FrameClient::close()
{
    try {
        m_socket.shutdown();
    } catch (const Poco::Exception&) {
    }
}

std::uint32_t FrameClient::request(std::uint16_t commandId,
                                   const google::protobuf::MessageLite& body)
{
    return request(commandId, body.SerializePartialAsString());
}

std::uint32_t FrameClient::request(std::uint16_t commandId, const std::string& body)
{
    std::uint32_t sequence = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sequence = m_nextSequence++;
    }
    // Sent after the mutex is released, so a slow send does not keep the reader from recording
    // frames.
    sendRaw(encodeFrame(commandId, FrameKind::Request, sequence, kStatusOk, body));
    return sequence;
}

void FrameClient::sendRaw(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed connection into an error instead of a SIGPIPE.
        const int n = m_socket.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent),
                                         MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("the service closed the connection");
        }
        sent += static_cast<std::size_t>(n);
    }
}

void FrameClient::readLoop()
{
    std::string buffer;
    char chunk[65536];
    for (;;) {
        int received = 0;
        try {
            received = m_socket.receiveBytes(chunk, sizeof chunk);
        } catch (const Poco::Exception&) {
            received = 0;
        }
        if (received <= 0) {
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(received));
        // A receive can end anywhere in a frame: one and a half frames yield one record here, and
        // the half stays in the buffer for the next receive.
        while (buffer.size() >= kHeaderSize) {
            Frame frame;
            frame.header = readHeader(buffer.data());
            const std::size_t total = kHeaderSize + frame.header.bodyLength;
            if (buffer.size() < total) {
                break;
            }
            frame.body = buffer.substr(kHeaderSize, frame.header.bodyLength);
            buffer.erase(0, total);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(std::move(frame));
            m_changed.notify_all();
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set after the last complete frame is recorded. The client's own close() leads here too.
    m_closed = true;
    m_changed.notify_all();
}

std::optional<Frame> FrameClient::waitFor(const std::function<bool(const Frame&)>& match,
                                          std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::optional<Frame> found;
    // The predicate runs with the mutex held, so `match` must not call back into this client.
    m_changed.wait_for(lock, timeout, [&] {
        for (const Frame& frame : m_frames) {
            if (match(frame)) {
                found = frame;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::optional<Frame> FrameClient::waitForAnswer(std::uint32_t sequence,
                                                std::chrono::milliseconds timeout)
{
    return waitFor(
        [sequence](const Frame& frame) {
            return frame.header.kind == FrameKind::Answer && frame.header.sequence == sequence;
        },
        timeout);
}

std::vector<Frame> FrameClient::waitForCount(const std::function<bool(const Frame&)>& match,
                                             std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::vector<Frame> found;
    m_changed.wait_for(lock, timeout, [&] {
        // The predicate runs again at every wake-up. Without clearing, two matches seen first and
        // three seen next would count as five. On a time-out the caller gets the fewer frames
        // found.
        found.clear();
        for (const Frame& frame : m_frames) {
            if (match(frame)) {
                found.push_back(frame);
            }
        }
        return found.size() >= count;
    });
    return found;
}

std::vector<Frame> FrameClient::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

bool FrameClient::waitClosed(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_closed; });
}

} // namespace kora::localservice::test
