#pragma once

// One accepted client connection that speaks frames. A reader thread hands
// every complete frame to the frame handler; a writer thread sends the frames
// that post() queued, in order, so a handler never blocks on a slow peer and
// frames posted in one order reach the peer in that order.
//
// Life: the listener creates and starts it; close() (any thread) shuts the
// socket down; the reader then reports the end once through the close
// handler and both threads finish; the listener joins them.

#include "net/FrameCodec.h"
#include "net/SendBudget.h"

#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kora::localservice {

class FrameConnection : public std::enable_shared_from_this<FrameConnection>
{
public:
    using Pointer = std::shared_ptr<FrameConnection>;
    using FrameHandler = std::function<void(const Pointer&, const Frame&)>;
    using CloseHandler = std::function<void(const Pointer&)>;

    // A peer that lets this many bytes pile up unsent is dropped.
    static constexpr std::size_t kMaxQueuedBytes = 32u << 20;
    // Once the service's send budget is spent, a peer with more than this
    // queued is dropped instead of growing further; one below it may still
    // queue (an honest reader is rarely that far behind).
    static constexpr std::size_t kFairShareBytes = 1u << 20;
    // Before its login a peer may not announce a larger body: nothing a
    // client sends before logging in comes near it.
    static constexpr std::size_t kMaxBodyBeforeLogin = 64u << 10;
    // A body is read, and its buffer grown, this many bytes at a time, so
    // that memory follows what really arrived rather than what was announced.
    static constexpr std::size_t kBodyChunk = 64u << 10;

    // `idleTimeout`: a peer that sends nothing for this long is dropped (its
    // keep-alives count), so a hung client does not keep its session.
    // `budget` (optional, outliving the connection): the bytes all
    // connections may hold queued together.
    FrameConnection(Poco::Net::StreamSocket socket, std::uint64_t id,
                    std::chrono::milliseconds idleTimeout, SendBudget* budget = nullptr);
    ~FrameConnection();
    FrameConnection(const FrameConnection&) = delete;
    FrameConnection& operator=(const FrameConnection&) = delete;

    void start(FrameHandler onFrame, CloseHandler onClosed);

    // Queues a whole frame for sending. False when the connection is closing
    // or the peer is too far behind (the connection is then closed).
    bool post(std::string frame);
    // Sends what is queued, then closes. Later posts are refused.
    void closeAfterFlush();
    // Shuts the socket down at once; queued frames are dropped.
    void close();

    // Waits for both threads; never call it from the connection's own threads.
    void join();
    bool finished() const { return m_finished.load(); }
    // True once the socket is being shut down (its threads end soon).
    bool closing() const { return m_shutdown.load(); }

    // Called by the protocol once the peer has logged in: from then on it
    // has the whole frame size and no login deadline.
    void markLoggedIn() { m_loggedIn.store(true); }
    bool loggedIn() const { return m_loggedIn.load(); }
    std::chrono::steady_clock::time_point acceptedAt() const { return m_acceptedAt; }

    // True the first time only: a peer that sends commands the service does
    // not serve is logged once, not once per frame.
    bool firstUnservedCommand() { return !m_reportedUnserved.exchange(true); }

    std::uint64_t id() const { return m_id; }
    // "127.0.0.1:port" of the peer.
    const std::string& peerAddress() const { return m_peer; }

private:
    void readLoop();
    void writeLoop();
    bool readExactly(char* data, std::size_t size);
    bool readBody(std::string& body, std::size_t length);
    void releaseQueued();
    void shutdownSocket();

    Poco::Net::StreamSocket m_socket;
    const std::uint64_t m_id;
    const std::chrono::steady_clock::time_point m_acceptedAt = std::chrono::steady_clock::now();
    SendBudget* const m_budget;
    std::string m_peer;
    FrameHandler m_onFrame;
    CloseHandler m_onClosed;

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::string> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_accepting = true;   // post() allowed
    bool m_writerDone = false; // writer must stop (after the queue when flushing)
    bool m_flushThenClose = false;

    std::atomic<bool> m_loggedIn{false};
    std::atomic<bool> m_reportedUnserved{false};
    std::atomic<bool> m_shutdown{false};
    std::atomic<bool> m_finished{false};
    std::thread m_reader;
    std::thread m_writer;
};

} // namespace kora::localservice
