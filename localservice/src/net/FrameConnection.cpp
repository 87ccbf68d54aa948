/*
 * Carries frames between one client socket and the handlers. Inbound, readAvailable() fills
 * m_received, takeFrames() cuts it into frames for the inbox, and work() hands them to the handler
 * on a worker. Outbound, enqueue() fills m_queue from the posting thread, and flush() moves it to
 * m_sending and writes it on the loop's thread. Each direction has its own mutex, and the flags
 * m_scheduled and m_flushRequested keep work from being asked for twice. A closing connection goes
 * through end() on the loop's thread, which leaves the close handler to work().
 */
#include "net/FrameConnection.h"

#include "net/EventLoop.h"
#include "net/LibraryLog.h"
#include "net/WorkerPool.h"

#include <Poco/Exception.h>

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <sstream>

namespace kora::localservice {
namespace {

// What one readiness event reads at most, so that one busy peer does not
// hold the loop from the others.
constexpr std::size_t kReadChunk = 64u << 10;
// With 64 KiB chunks this makes 256 KiB per event. The watch is level-triggered, so whatever is
// left in the socket raises the next event.
constexpr int kReadsPerEvent = 4;
// Frames written with one call at most.
constexpr int kFramesPerWrite = 64;
// A worker handles this many frames of one connection before it lets the
// others have their turn.
constexpr int kFramesPerTurn = 16;

// Keeps a login frame counted as arrived until its handler has returned
// (or the frame was dropped).
class LoginInHand
{
public:
    // `count` is null for a frame that is no login. Otherwise takeFrames() has counted the frame
    // up already, and this object only counts it down.
    explicit LoginInHand(std::atomic<int>* count)
        : m_count(count)
    {
    }
    ~LoginInHand()
    {
        if (m_count) {
            --*m_count;
        }
    }
    // A copy would count the same frame down twice.
    LoginInHand(const LoginInHand&) = delete;
    LoginInHand& operator=(const LoginInHand&) = delete;

private:
    std::atomic<int>* m_count;
};

} // namespace

FrameConnection::FrameConnection(Poco::Net::StreamSocket socket, std::uint64_t id,
                                 EventLoop& loop, WorkerPool& workers, PeerLog& log,
                                 std::chrono::milliseconds idleTimeout,
                                 std::uint16_t loginCommand, SendBudget* budget)
    : m_socket(std::move(socket))
    , m_fd(static_cast<int>(m_socket.impl()->sockfd()))
    , m_id(id)
    , m_idleTimeout(idleTimeout)
    , m_loginCommand(loginCommand)
    , m_budget(budget)
    , m_log(&log)
    , m_loop(&loop)
    , m_workers(&workers)
{
    // When one of these calls throws, the rest are skipped and the connection is still built,
    // perhaps with an empty m_peer. Reads and writes pass MSG_DONTWAIT themselves, so they do not
    // rely on setBlocking() having been reached.
    try {
        m_peer = m_socket.peerAddress().toString();
        m_socket.setNoDelay(true);
        m_socket.setBlocking(false);
    } catch (const Poco::Exception&) {
        // A peer that is gone already: the first read finds out at once.
    }
}

FrameConnection::~FrameConnection()
{
    // Gives back to the budget whatever is still counted, so the budget must still exist here.
    // After end() that is 0 bytes.
    dropQueued();
    try {
        m_socket.close();
    } catch (const Poco::Exception&) {
    }
}

void FrameConnection::start(FrameHandler onFrame, CloseHandler onClosed,
                            std::function<void()> onFinished)
{
    // The handlers are stored before watch(), because the first event can lead to a work() on
    // another thread, which reads them without a lock.
    m_onFinished = std::move(onFinished);
    m_onFrame = std::move(onFrame);
    m_onClosed = std::move(onClosed);
    const Pointer self = shared_from_this();
    // The loop holds the connection while it watches it (until end()).
    m_loop->watch(m_fd, EPOLLIN | EPOLLRDHUP, [self](std::uint32_t events) { self->onEvents(events); });
    // A silent peer raises no event, so the first look at its idle deadline has to be asked for
    // here.
    m_loop->wakeAt(m_lastReceived + m_idleTimeout);
}

// Checks and charges the bytes under one lock, so that two posting threads cannot both fit into
// the same remaining room. Only the caller that gets Unflushed owes the loop a flush.
FrameConnection::Queued FrameConnection::enqueue(std::string frame)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_accepting) {
            return Queued::Refused;
        }
        bool fits = m_queuedBytes + frame.size() <= kMaxQueuedBytes;
        // tryTake() is reached only when the connection's own bound holds, so a frame refused by
        // that bound has taken nothing from the budget.
        if (fits && m_budget && !m_budget->tryTake(frame.size())) {
            // The service's budget is spent: only a peer within its fair
            // share may still queue.
            fits = m_queuedBytes + frame.size() <= kFairShareBytes;
            // With the budget spent, a peer with 900 KiB queued may add 100 KiB (1000 KiB is
            // within 1 MiB) but not 200 KiB. The bytes are charged even so, because they are given
            // back later like all others.
            if (fits) {
                m_budget->take(frame.size());
            }
        }
        if (fits) {
            if (m_queuedBytes == 0) {
                m_lastSent = Clock::now(); // the send time-out counts from here
            }
            m_queuedBytes += frame.size();
            m_queue.push_back(std::move(frame));
            const bool unflushed = !m_flushRequested;
            m_flushRequested = true;
            return unflushed ? Queued::Unflushed : Queued::Waiting;
        }
        // Further posts are refused from here on, but close() has to wait until the lock is
        // released: dropQueued() takes the same mutex.
        m_accepting = false;
    }
    m_log->note("connections were too slow to read",
                "connection " + m_peer + " is too slow, closing it");
    close();
    return Queued::Refused;
}

bool FrameConnection::post(std::string frame)
{
    const Queued queued = enqueue(std::move(frame));
    // Posts that come before the requested flush runs get Waiting and are sent by that flush, so a
    // burst costs the loop one task.
    if (queued == Queued::Unflushed) {
        m_loop->post([self = shared_from_this()] { self->guarded([&] { self->flush(); }); });
    }
    return queued != Queued::Refused;
}

std::size_t FrameConnection::postEach(std::vector<Delivery> deliveries)
{
    // The connections each loop is to flush; a service has a few loops.
    std::vector<std::pair<EventLoop*, std::vector<Pointer>>> flushes;
    std::size_t taken = 0;
    for (Delivery& delivery : deliveries) {
        const Queued queued = delivery.connection->enqueue(std::move(delivery.frames));
        if (queued == Queued::Refused) {
            continue;
        }
        ++taken;
        // The flush already asked for takes these bytes along, so the connection needs no entry in
        // the batch.
        if (queued == Queued::Waiting) {
            continue;
        }
        // Read before the pointer is moved into the batch below.
        EventLoop* loop = delivery.connection->m_loop;
        auto it = std::find_if(flushes.begin(), flushes.end(),
                               [loop](const auto& entry) { return entry.first == loop; });
        if (it == flushes.end()) {
            it = flushes.emplace(flushes.end(), loop, std::vector<Pointer>());
        }
        it->second.push_back(std::move(delivery.connection));
    }
    for (auto& entry : flushes) {
        // Each connection has its own guarded() call, so one that fails is ended without keeping
        // the rest of the batch from being flushed.
        entry.first->post([connections = std::move(entry.second)] {
            for (const Pointer& connection : connections) {
                connection->guarded([&] { connection->flush(); });
            }
        });
    }
    return taken;
}

bool FrameConnection::sendHere(std::string frames)
{
    // True means only that the bytes were queued: the flush() below may still fail and end the
    // connection.
    if (enqueue(std::move(frames)) == Queued::Refused) {
        return false;
    }
    // A flush that is posted already finds nothing left to write.
    flush();
    return true;
}

void FrameConnection::closeAfterFlush()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_accepting = false;
        m_flushThenClose = true;
        // A flush that has not started yet will see m_flushThenClose itself. One that is already
        // writing has cleared m_flushRequested and may have read the old value, so another is
        // posted.
        if (m_flushRequested) {
            return;
        }
        m_flushRequested = true;
    }
    const Pointer self = shared_from_this();
    m_loop->post([self] { self->guarded([&] { self->flush(); }); });
}

void FrameConnection::close()
{
    // Set on every call, even when end() has run before and `first` is false: work() then drops
    // the frames still waiting in the inbox.
    m_discardInput.store(true);
    const bool first = !m_shutdown.exchange(true);
    dropQueued();
    // The socket and its watch are handled on the loop's thread, so end() is posted, and only by
    // the first caller. The pointer in the task keeps the connection alive until then.
    if (first) {
        const Pointer self = shared_from_this();
        m_loop->post([self] { self->guarded([&] { self->end(); }); });
    }
}

void FrameConnection::dropQueued()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_accepting = false;
    m_queue.clear();
    // What the loop has taken out for sending is counted here too; the loop
    // lets it go (flush, end).
    if (m_budget) {
        // m_queuedBytes covers both m_queue and m_sending, so everything goes back at once. It is
        // zeroed below, which makes a second call give back nothing.
        m_budget->give(m_queuedBytes);
    }
    m_queuedBytes = 0;
    // Tells a flush() that is in the middle of a send not to subtract and give back its bytes a
    // second time.
    m_dropped = true;
}

void FrameConnection::noteFailedFrame(std::uint16_t command, const std::string& reason)
{
    std::ostringstream line;
    line << "frame 0x" << std::hex << command << std::dec << " from " << m_peer
         << " failed: " << reason;
    m_log->note("frames failed in their handlers", line.str());
}

template <typename Work>
void FrameConnection::guarded(Work&& work)
{
    // The loop serves every connection of its share: what fails while it
    // serves one ends that one, never the loop. Logged once, as the
    // connection ends with it.
    std::string reason;
    // `work` runs with no lock held by this function, as end() below takes both mutexes in turn.
    try {
        work();
        return;
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "an exception of no known type";
    }
    m_log->note("connections failed while they were served",
                "serving " + m_peer + " failed: " + reason + ", closing the connection");
    try {
        end();
    } catch (...) {
        m_ended = true; // nothing more is done for it here
    }
}

void FrameConnection::onEvents(std::uint32_t events)
{
    guarded([&] { serve(events); });
}

void FrameConnection::serve(std::uint32_t events)
{
    // If flush() ends the connection, the calls below do nothing more, since end() and
    // readAvailable() return at once when m_ended is set.
    if (events & EPOLLOUT) {
        flush();
    }
    // epoll reports these two even when they are not asked for. Being level-triggered, they would
    // wake the loop over and over if they were left unanswered while reading is paused.
    if (m_readPausedHere && (events & (EPOLLHUP | EPOLLERR))) {
        end(); // reset while not read: nothing more can come
        return;
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
        readAvailable();
    }
}

void FrameConnection::readAvailable()
{
    if (m_ended || m_readPausedHere) {
        return;
    }
    char chunk[kReadChunk];
    for (int i = 0; i < kReadsPerEvent; ++i) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            m_received.append(chunk, static_cast<std::size_t>(n));
            m_lastReceived = Clock::now();
            // A short read means the socket is empty for now, which spares a recv() that would
            // most likely return EAGAIN.
            if (static_cast<std::size_t>(n) < sizeof chunk) {
                break;
            }
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            break;
        }
        // The peer is gone (or its socket failed): what it sent before is
        // still handled, then the end.
        takeFrames();
        end();
        return;
    }
    if (!takeFrames()) {
        end();
    }
}

// False means that the peer broke the framing or a size limit, and the caller must then call
// end(). An incomplete frame or a full inbox is no failure and gives true.
bool FrameConnection::takeFrames()
{
    bool paused = false;
    while (m_received.size() - m_parsed >= kHeaderSize) {
        const char* at = m_received.data() + m_parsed;
        const PacketHeader header = readHeader(at);
        // Bytes that do not start with the frame's magic are no frame of
        // ours: whatever follows cannot be trusted to be in step.
        if (header.magic[0] != 'K' || header.magic[1] != 'R') {
            m_log->note("connections sent bytes without the frame magic",
                        "bytes without the frame magic from " + m_peer
                            + ", closing the connection");
            return false;
        }
        if (header.bodyLength > kMaxBodyLength) {
            m_log->note("connections announced too large a frame",
                        "frame of " + std::to_string(header.bodyLength) + " bytes from "
                            + m_peer + ", closing the connection");
            return false;
        }
        if (!m_loggedIn.load() && header.bodyLength > kMaxBodyBeforeLogin) {
            m_log->note("connections announced too large a frame before a login",
                        "frame of " + std::to_string(header.bodyLength)
                            + " bytes before a login from " + m_peer
                            + ", closing the connection");
            return false;
        }
        // The body is kept as it arrives, never set aside in advance.
        if (m_received.size() - m_parsed < kHeaderSize + header.bodyLength) {
            // m_parsed has not moved, so the same header is read and checked again once more bytes
            // have come.
            break;
        }
        Frame frame;
        frame.header = header;
        frame.body.assign(at + kHeaderSize, header.bodyLength);
        std::lock_guard<std::mutex> lock(m_inboxMutex);
        // Checked before the frame is added, so the byte bound can be passed by one body: with one
        // byte less than 4 MiB waiting, the next frame is still let in. A frame that is held back
        // stays in m_received and is cut again by resumeReading().
        if (m_inbox.size() >= kMaxWaitingFrames || m_inboxBytes >= kMaxWaitingBytes) {
            m_readPaused = true;
            paused = true;
            break;
        }
        m_inboxBytes += frame.body.size();
        if (m_loginCommand != 0 && frame.header.commandId == m_loginCommand) {
            // Counted on arrival, so that loginArrived() also covers the time the frame waits in
            // the inbox.
            ++m_loginsArrived;
        }
        m_inbox.push_back(std::move(frame));
        m_parsed += kHeaderSize + header.bodyLength;
        // One work() at a time per connection is what keeps its handlers in order. run() is called
        // with m_inboxMutex held and must not execute the work inline, as work() locks the same
        // mutex.
        if (!m_scheduled) {
            m_scheduled = true;
            m_workers->run([self = shared_from_this()] { self->work(); });
        }
    }
    if (m_parsed == m_received.size()) {
        m_received.clear();
        m_parsed = 0;
    } else if (m_parsed > kReadChunk) {
        // Taken bytes are cut off only once they exceed 64 KiB, so that a stream of small frames
        // does not move the remaining buffer to the front on each call.
        m_received.erase(0, m_parsed);
        m_parsed = 0;
    }
    if (paused != m_readPausedHere) {
        m_readPausedHere = paused;
        updateInterest();
    }
    return true;
}

// Takes the queue under the lock, writes without it, then settles the byte counts under the lock
// again. It runs for a posted request, for EPOLLOUT and from sendHere().
void FrameConnection::flush()
{
    bool closeWhenSent = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Cleared under the same lock that empties the queue: a frame queued after this gets
        // Unflushed, and with it a flush of its own.
        m_flushRequested = false;
        if (m_ended) {
            return;
        }
        // Taken out whole: the socket is written without the lock, so that
        // posting never waits for a send.
        for (std::string& frame : m_queue) {
            m_sending.push_back(std::move(frame));
        }
        m_queue.clear();
        closeWhenSent = m_flushThenClose;
    }
    bool failed = false;
    std::size_t sentBytes = 0; // of whole frames
    while (!m_sending.empty()) {
        iovec parts[kFramesPerWrite];
        int count = 0;
        for (auto it = m_sending.begin(); it != m_sending.end() && count < kFramesPerWrite;
             ++it, ++count) {
            // Only the first frame can be partly sent. With 30 of its 100 bytes gone, the part
            // starts at byte 30 and is 70 long.
            const std::size_t skip = count == 0 ? m_frontSent : 0;
            parts[count].iov_base = const_cast<char*>(it->data() + skip);
            parts[count].iov_len = it->size() - skip;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        // MSG_NOSIGNAL: a peer that is gone is an error, not a signal.
        const ssize_t sent = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            // A full buffer or an interrupted call is no failure: the rest stays in m_sending and
            // is written at the next EPOLLOUT.
            failed = !(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
            break;
        }
        std::size_t left = static_cast<std::size_t>(sent);
        // Spreads the sent bytes over the frames. For frames of 100 and 50 bytes and 120 sent, the
        // first is popped, m_frontSent becomes 20 and sentBytes 100.
        while (left > 0) {
            const std::size_t rest = m_sending.front().size() - m_frontSent;
            if (left < rest) {
                m_frontSent += left;
                break;
            }
            left -= rest;
            sentBytes += m_sending.front().size();
            m_sending.pop_front();
            m_frontSent = 0;
        }
        if (m_frontSent != 0) {
            break; // the socket's buffer is full
        }
    }
    bool drained = false;
    Clock::time_point sendDeadline = Clock::time_point::max();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (sentBytes > 0) {
            m_lastSent = Clock::now();
        }
        if (m_dropped) {
            // close() gave the whole queue back already.
            m_sending.clear();
            m_frontSent = 0;
        } else {
            // A partly written frame stays counted in full until its last byte is out, which is
            // why sentBytes holds whole frames only.
            m_queuedBytes -= sentBytes;
            if (m_budget) {
                m_budget->give(sentBytes);
            }
        }
        drained = m_sending.empty() && m_queue.empty();
        m_writeArmed = !m_sending.empty() && !failed;
        if (m_writeArmed) {
            sendDeadline = m_lastSent + kSendTimeout;
        }
    }
    if (sendDeadline != Clock::time_point::max()) {
        // The peer must take some of it in time.
        m_loop->wakeAt(sendDeadline);
    }
    // When closeAfterFlush() comes during the send, closeWhenSent is still false here, and the
    // later flush it counts on does the closing.
    if (failed || (drained && closeWhenSent)) {
        end();
        return;
    }
    updateInterest();
}

void FrameConnection::updateInterest()
{
    if (m_ended) {
        return;
    }
    // While reading is paused EPOLLIN must leave the mask, or the unread bytes would wake the loop
    // without end. EPOLLOUT is asked for only while something waits, as a socket with room is
    // ready nearly all the time.
    const std::uint32_t events =
        (m_readPausedHere ? 0u : static_cast<std::uint32_t>(EPOLLIN | EPOLLRDHUP))
        | (m_writeArmed ? static_cast<std::uint32_t>(EPOLLOUT) : 0u);
    if (events != m_interest) {
        m_interest = events;
        m_loop->change(m_fd, events);
    }
}

FrameConnection::Clock::time_point FrameConnection::checkTimeouts(Clock::time_point now)
{
    if (m_ended) {
        return Clock::time_point::max();
    }
    if (now - m_lastReceived > m_idleTimeout) {
        // Logged only if nobody has begun closing the connection, so that a close already under
        // way is not reported as silence.
        if (!m_shutdown.load()) {
            m_log->note("connections were silent too long",
                        m_peer + " was silent too long, closing it");
        }
        end();
        return Clock::time_point::max();
    }
    Clock::time_point next = m_lastReceived + m_idleTimeout;
    bool stalled = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_queue.empty() || !m_sending.empty()) {
            stalled = now - m_lastSent > kSendTimeout;
            // The nearer deadline counts: with 30 s left for reading and 4 s for sending, the
            // connection is looked at again in 4 s. With nothing queued, the send deadline plays
            // no part.
            next = std::min(next, m_lastSent + kSendTimeout);
        }
    }
    if (stalled) {
        m_log->note("connections took nothing of what waited for them",
                    m_peer + " took nothing for " + std::to_string(kSendTimeout.count())
                        + " s, closing it");
        end();
        return Clock::time_point::max();
    }
    return next;
}

void FrameConnection::end()
{
    if (m_ended) {
        return;
    }
    // Set first, so that a later end() from a posted task, a timeout or guarded() returns at once.
    m_ended = true;
    m_shutdown.store(true);
    // Must come before the close below: a closed descriptor's number can go to the next socket,
    // and forgetting it then would hit that one.
    m_loop->forget(m_fd);
    try {
        m_socket.shutdown();
    } catch (const Poco::Exception&) {
    }
    try {
        m_socket.close();
    } catch (const Poco::Exception&) {
    }
    dropQueued();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Cleared here and not in dropQueued(), which other threads may call while flush() is
        // reading m_sending without the lock.
        m_sending.clear();
        m_frontSent = 0;
    }
    std::lock_guard<std::mutex> lock(m_inboxMutex);
    m_inputEnded = true;
    // If a worker already has the connection, it finds m_inputEnded once the inbox is empty. The
    // inbox itself is left alone, so frames that came before a hang-up still reach the handler.
    if (!m_scheduled) {
        m_scheduled = true;
        m_workers->run([self = shared_from_this()] { self->work(); });
    }
}

void FrameConnection::work()
{
    const Pointer self = shared_from_this();
    // What a library writes while this peer's frames are handled is
    // summarised with the lines the peer causes.
    const LibraryLinesTo libraryLines(*m_log);
    for (int handled = 0;; ++handled) {
        Frame frame;
        bool resume = false;
        {
            std::lock_guard<std::mutex> lock(m_inboxMutex);
            if (m_inbox.empty()) {
                // m_scheduled is cleared under the lock that saw the inbox empty, so a frame added
                // right afterwards schedules a new work() and none is left lying.
                if (!m_inputEnded || m_endReported) {
                    m_scheduled = false;
                    return;
                }
                // Leaving the loop this way keeps m_scheduled true, so no other work() starts and
                // the close handler runs once.
                m_endReported = true;
                break;
            }
            // Checked before a frame is taken out, so the inbox is unchanged when the next turn
            // begins.
            if (handled == kFramesPerTurn) {
                // Still scheduled: the turn goes to the back of the queue.
                m_workers->run([self] { self->work(); });
                return;
            }
            frame = std::move(m_inbox.front());
            m_inbox.pop_front();
            m_inboxBytes -= frame.body.size();
            // Reading resumes only at half of both bounds, that is at 32 frames or fewer and 2 MiB
            // or less. Resuming right below the full mark would pause and resume around almost
            // every frame.
            if (m_readPaused && m_inbox.size() <= kMaxWaitingFrames / 2
                && m_inboxBytes <= kMaxWaitingBytes / 2) {
                m_readPaused = false;
                resume = true;
            }
        }
        if (resume) {
            m_loop->post([self] { self->guarded([&] { self->resumeReading(); }); });
        }
        const bool login = m_loginCommand != 0 && frame.header.commandId == m_loginCommand;
        // Lives until the end of this round, so the login is counted down after the handler
        // returns or throws, and also when the frame is discarded just below.
        const LoginInHand inHand(login ? &m_loginsArrived : nullptr);
        if (m_discardInput.load()) {
            continue;
        }
        try {
            m_onFrame(self, frame);
        } catch (const std::exception& e) {
            // A handler that fails takes the connection down, not the service.
            noteFailedFrame(frame.header.commandId, e.what());
            // close() only posts the end, so the rounds go on: the frames left are taken out and
            // discarded, until end() has set m_inputEnded.
            close();
        } catch (...) {
            noteFailedFrame(frame.header.commandId, "an exception of no known type");
            close();
        }
    }
    try {
        m_onClosed(self);
    } catch (const std::exception& e) {
        m_log->note("connections failed as they closed",
                    "closing " + m_peer + " failed: " + e.what());
    }
    m_finished.store(true);
    if (m_onFinished) {
        m_onFinished();
    }
}

void FrameConnection::resumeReading()
{
    if (m_ended) {
        return;
    }
    // Cleared before takeFrames(), which compares it with its own result: if the inbox fills up
    // again the flag is set again, and readAvailable() below returns at once.
    m_readPausedHere = false;
    // Bytes already in m_received raise no event, so they have to be cut into frames here, and
    // before newer ones are read.
    if (!takeFrames()) {
        end();
        return;
    }
    updateInterest();
    readAvailable();
}

std::size_t postToEach(const std::vector<FrameConnection::Pointer>& connections,
                       const std::string& pushTemplate)
{
    std::vector<FrameConnection::Delivery> deliveries;
    deliveries.reserve(connections.size());
    for (const FrameConnection::Pointer& connection : connections) {
        // Each copy is stamped on its own, so numbers are also used up for connections that then
        // refuse their copy. The pointers must not be null, as postEach() follows each of them.
        deliveries.push_back({connection, stampPush(pushTemplate)});
    }
    return FrameConnection::postEach(std::move(deliveries));
}

} // namespace kora::localservice
