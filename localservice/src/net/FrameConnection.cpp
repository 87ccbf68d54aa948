#include "net/FrameConnection.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Timespan.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <iostream>

namespace kora::localservice {
namespace {

// A peer that accepts nothing for this long is given up (a stalled client
// must not hold the service's memory for ever).
const Poco::Timespan kSendTimeout(10, 0);

} // namespace

FrameConnection::FrameConnection(Poco::Net::StreamSocket socket, std::uint64_t id,
                                 std::chrono::milliseconds idleTimeout, SendBudget* budget)
    : m_socket(std::move(socket))
    , m_id(id)
    , m_budget(budget)
{
    try {
        m_peer = m_socket.peerAddress().toString();
        m_socket.setSendTimeout(kSendTimeout);
        // A receive that waits longer fails, and the reader closes the
        // connection: the client's keep-alives come far more often.
        m_socket.setReceiveTimeout(Poco::Timespan(
            static_cast<Poco::Timespan::TimeDiff>(idleTimeout.count()) * 1000));
        m_socket.setNoDelay(true);
    } catch (const Poco::Exception&) {
        // A peer that is gone already: the reader finds out at once.
    }
}

FrameConnection::~FrameConnection()
{
    close();
    for (std::thread* thread : {&m_reader, &m_writer}) {
        if (thread->joinable()) {
            if (thread->get_id() == std::this_thread::get_id()) {
                thread->detach();
            } else {
                thread->join();
            }
        }
    }
    try {
        m_socket.close();
    } catch (const Poco::Exception&) {
    }
}

void FrameConnection::start(FrameHandler onFrame, CloseHandler onClosed)
{
    m_onFrame = std::move(onFrame);
    m_onClosed = std::move(onClosed);
    m_writer = std::thread([this] { writeLoop(); });
    m_reader = std::thread([this] { readLoop(); });
}

bool FrameConnection::post(std::string frame)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_accepting) {
            return false;
        }
        bool fits = m_queuedBytes + frame.size() <= kMaxQueuedBytes;
        if (fits && m_budget && !m_budget->tryTake(frame.size())) {
            // The service's budget is spent: only a peer within its fair
            // share may still queue.
            fits = m_queuedBytes + frame.size() <= kFairShareBytes;
            if (fits) {
                m_budget->take(frame.size());
            }
        }
        if (!fits) {
            m_accepting = false;
            m_writerDone = true;
        } else {
            m_queuedBytes += frame.size();
            m_queue.push_back(std::move(frame));
            m_queueChanged.notify_one();
            return true;
        }
    }
    std::cerr << "localservice: connection " << m_peer << " is too slow, closing it\n";
    m_queueChanged.notify_one();
    shutdownSocket();
    return false;
}

void FrameConnection::closeAfterFlush()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_accepting = false;
    m_flushThenClose = true;
    m_queueChanged.notify_one();
}

void FrameConnection::close()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_accepting = false;
        m_writerDone = true;
        m_queueChanged.notify_one();
    }
    shutdownSocket();
}

void FrameConnection::join()
{
    if (m_reader.joinable()) {
        m_reader.join();
    }
    if (m_writer.joinable()) {
        m_writer.join();
    }
}

void FrameConnection::shutdownSocket()
{
    if (m_shutdown.exchange(true)) {
        return;
    }
    try {
        m_socket.shutdown();
    } catch (const Poco::Exception&) {
        // Not connected any more: the reader has returned or returns now.
    }
}

bool FrameConnection::readExactly(char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        int received = 0;
        try {
            received = m_socket.receiveBytes(data + done, static_cast<int>(size - done));
        } catch (const Poco::TimeoutException&) {
            if (!m_shutdown.load()) {
                std::cerr << "localservice: " << m_peer << " was silent too long, closing it\n";
            }
            return false;
        } catch (const Poco::Exception&) {
            return false;
        }
        if (received <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(received);
    }
    return true;
}

bool FrameConnection::readBody(std::string& body, std::size_t length)
{
    body.clear();
    while (body.size() < length) {
        const std::size_t done = body.size();
        body.resize(done + std::min(kBodyChunk, length - done));
        if (!readExactly(body.data() + done, body.size() - done)) {
            return false;
        }
    }
    return true;
}

void FrameConnection::readLoop()
{
    const Pointer self = shared_from_this();
    for (;;) {
        char head[kHeaderSize];
        if (!readExactly(head, sizeof head)) {
            break;
        }
        Frame frame;
        frame.header = readHeader(head);
        // Bytes that do not start with the frame's magic are no frame of
        // ours: whatever follows cannot be trusted to be in step.
        if (frame.header.magic[0] != 'K' || frame.header.magic[1] != 'R') {
            std::cerr << "localservice: bytes without the frame magic from " << m_peer
                      << ", closing the connection\n";
            break;
        }
        if (frame.header.bodyLength > kMaxBodyLength) {
            std::cerr << "localservice: frame of " << frame.header.bodyLength
                      << " bytes from " << m_peer << ", closing the connection\n";
            break;
        }
        if (!m_loggedIn.load() && frame.header.bodyLength > kMaxBodyBeforeLogin) {
            std::cerr << "localservice: frame of " << frame.header.bodyLength
                      << " bytes before a login from " << m_peer << ", closing the connection\n";
            break;
        }
        if (!readBody(frame.body, frame.header.bodyLength)) {
            break;
        }
        try {
            m_onFrame(self, frame);
        } catch (const std::exception& e) {
            // A handler that fails takes the connection down, not the service.
            std::cerr << "localservice: frame 0x" << std::hex << frame.header.commandId
                      << std::dec << " from " << m_peer << " failed: " << e.what() << '\n';
            break;
        }
    }
    close();
    try {
        m_onClosed(self);
    } catch (const std::exception& e) {
        std::cerr << "localservice: closing " << m_peer << " failed: " << e.what() << '\n';
    }
    m_finished.store(true);
}

void FrameConnection::releaseQueued()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_accepting = false;
    m_queue.clear();
    if (m_budget) {
        m_budget->give(m_queuedBytes);
    }
    m_queuedBytes = 0;
}

void FrameConnection::writeLoop()
{
    for (;;) {
        std::string frame;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueChanged.wait(lock, [this] {
                return m_writerDone || !m_queue.empty() || m_flushThenClose;
            });
            if (m_writerDone || (m_queue.empty() && m_flushThenClose)) {
                break;
            }
            frame = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= frame.size();
            if (m_budget) {
                m_budget->give(frame.size());
            }
        }
        std::size_t sent = 0;
        try {
            while (sent < frame.size()) {
                // MSG_NOSIGNAL: a peer that is gone is an error, not a signal.
                const int n = m_socket.sendBytes(frame.data() + sent,
                                                 static_cast<int>(frame.size() - sent),
                                                 MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
        } catch (const Poco::Exception&) {
        }
        if (sent < frame.size()) {
            break;
        }
    }
    releaseQueued();
    // Ends the reader as well (the peer is gone, or we close on purpose).
    shutdownSocket();
}

} // namespace kora::localservice
