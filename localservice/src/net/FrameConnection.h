#pragma once

// One accepted client connection that speaks frames. It owns no thread: its
// listener's event loop reads what arrives and sends what post() queued,
// and the listener's workers run the frame handler on each complete frame,
// one frame of a connection at a time and in the order they came. So a
// handler never blocks on a slow peer, frames posted in one order reach the
// peer in that order, and a thousand connections cost no more threads than
// one.
//
// Life: the listener creates and starts it; close() (any thread) ends it;
// the close handler then runs once, after the last frame handler, and the
// connection is finished.

#include "net/FrameCodec.h"
#include "net/PeerLog.h"
#include "net/SendBudget.h"

#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kora::localservice {

class EventLoop;
class WorkerPool;

class FrameConnection : public std::enable_shared_from_this<FrameConnection>
{
public:
    using Pointer = std::shared_ptr<FrameConnection>;
    // The connection hands the frame over: the handler may change it (it
    // reads the body into it).
    using FrameHandler = std::function<void(const Pointer&, Frame&)>;
    using CloseHandler = std::function<void(const Pointer&)>;
    using Clock = std::chrono::steady_clock;

    // A peer that lets this many bytes pile up unsent is dropped.
    static constexpr std::size_t kMaxQueuedBytes = 32u << 20;
    // Once the service's send budget is spent, a peer with more than this
    // queued is dropped instead of growing further; one below it may still
    // queue (an honest reader is rarely that far behind).
    static constexpr std::size_t kFairShareBytes = 1u << 20;
    // Before its login a peer may not announce a larger body: nothing a
    // client sends before logging in comes near it.
    static constexpr std::size_t kMaxBodyBeforeLogin = 64u << 10;
    // Received frames waiting for the handler: past either bound the
    // connection is not read until its handler caught up, so a peer that
    // floods costs its own wait, not the service's memory.
    static constexpr std::size_t kMaxWaitingFrames = 64;
    static constexpr std::size_t kMaxWaitingBytes = 4u << 20;
    // A peer that accepts nothing for this long while frames wait for it is
    // given up (a stalled client must not hold the service's memory).
    static constexpr std::chrono::seconds kSendTimeout{10};

    // `idleTimeout`: a peer that sends nothing for this long is dropped (its
    // keep-alives count), so a hung client does not keep its session.
    // `budget` (optional, outliving the connection): the bytes all
    // connections may hold queued together.
    // `loginCommand` (0: none): the command of the peer's login frame (see
    // loginArrived()).
    // `loop` (whose thread reads and writes the socket), `workers` (which
    // run the handlers) and `log` (what the peer caused) outlive the
    // connection's end.
    FrameConnection(Poco::Net::StreamSocket socket, std::uint64_t id, EventLoop& loop,
                    WorkerPool& workers, PeerLog& log, std::chrono::milliseconds idleTimeout,
                    std::uint16_t loginCommand = 0, SendBudget* budget = nullptr);
    ~FrameConnection();
    FrameConnection(const FrameConnection&) = delete;
    FrameConnection& operator=(const FrameConnection&) = delete;

    // On the loop's thread: starts reading. `onFinished` (optional) runs
    // right after the close handler, once finished() is true.
    void start(FrameHandler onFrame, CloseHandler onClosed, std::function<void()> onFinished = {});

    // Queues whole frames (one, or several back to back) for sending. False
    // when the connection is closing or the peer is too far behind (the
    // connection is then closed).
    bool post(std::string frame);

    // Bytes for one connection of a batch (see postEach).
    struct Delivery
    {
        Pointer connection;
        std::string frames;
    };
    // post() for each delivery, with each connection's event loop woken
    // once for the whole batch instead of once per connection: for a room
    // of a thousand, a wake-up per connection costs the poster more than
    // the bytes. Returns how many connections took their bytes.
    static std::size_t postEach(std::vector<Delivery> deliveries);
    // The loop whose thread reads and writes this connection. A batch for
    // a crowd is built on the loops of its connections, each loop for its
    // own connections (see sendHere): a thousand copies are then made and
    // written on several threads at once, not one after the other.
    EventLoop& loop() const { return *m_loop; }
    // On this connection's loop thread only: post(), written at once.
    bool sendHere(std::string frames);
    // Sends what is queued, then closes. Later posts are refused.
    void closeAfterFlush();
    // Ends the connection at once; queued frames are dropped.
    void close();

    // True once the close handler has run.
    bool finished() const { return m_finished.load(); }
    // True once the connection is being closed.
    bool closing() const { return m_shutdown.load(); }

    // Called by the protocol once the peer has logged in: from then on it
    // has the whole frame size and no login deadline.
    void markLoggedIn() { m_loggedIn.store(true); }
    bool loggedIn() const { return m_loggedIn.load(); }
    // True while a login frame has arrived and its handler has not finished
    // with it: the peer does not wait for its login any more, the service
    // does (under a crowd of new connections its turn may take a while).
    bool loginArrived() const { return m_loginsArrived.load() > 0; }
    Clock::time_point acceptedAt() const { return m_acceptedAt; }

    // On the loop's thread (the listener's tick): closes the connection when
    // its peer was silent too long or took nothing of what waits for it.
    // Returns when it is to be looked at next (max() once it has ended).
    Clock::time_point checkTimeouts(Clock::time_point now);

    // Where the lines this peer causes go (summarised, see PeerLog).
    PeerLog& log() const { return *m_log; }

    // True the first time only: a peer that sends commands the service does
    // not serve is logged once, not once per frame.
    bool firstUnservedCommand() { return !m_reportedUnserved.exchange(true); }

    std::uint64_t id() const { return m_id; }
    // "127.0.0.1:port" of the peer.
    const std::string& peerAddress() const { return m_peer; }

private:
    enum class Queued { Refused, Waiting, Unflushed };
    // Adds `frame` to the queue. Unflushed: no flush was asked of the loop
    // yet, the caller must post one. Refused: the connection is closed.
    Queued enqueue(std::string frame);

    // Loop thread.
    void onEvents(std::uint32_t events);
    void serve(std::uint32_t events);
    // Runs one of the loop's steps for this connection; what it throws ends
    // the connection, never the loop.
    template <typename Work> void guarded(Work&& work);
    // A frame whose handler failed (the connection is closed for it).
    void noteFailedFrame(std::uint16_t command, const std::string& reason);
    void readAvailable();
    bool takeFrames();
    void flush();
    void updateInterest();
    void resumeReading();
    void end();
    // A worker: handles waiting frames, then the end.
    void work();
    void schedule();
    void dropQueued();

    Poco::Net::StreamSocket m_socket;
    const int m_fd;
    const std::uint64_t m_id;
    const Clock::time_point m_acceptedAt = Clock::now();
    const std::chrono::milliseconds m_idleTimeout;
    const std::uint16_t m_loginCommand;
    SendBudget* const m_budget;
    PeerLog* const m_log;
    std::string m_peer;
    EventLoop* const m_loop;
    WorkerPool* const m_workers;
    FrameHandler m_onFrame;
    CloseHandler m_onClosed;
    std::function<void()> m_onFinished;

    // Loop thread only.
    std::string m_received;
    std::size_t m_parsed = 0; // bytes of m_received already taken as frames
    Clock::time_point m_lastReceived = Clock::now();
    bool m_ended = false;
    bool m_readPausedHere = false; // not reading until the handler caught up
    bool m_writeArmed = false;
    std::uint32_t m_interest = 0; // the events the loop watches now

    // What waits to be sent.
    std::mutex m_queueMutex;
    std::deque<std::string> m_queue;
    // Taken out of the queue by the loop and being written (loop thread;
    // cleared under m_queueMutex).
    std::deque<std::string> m_sending;
    std::size_t m_frontSent = 0;   // bytes of m_sending's first frame already sent
    std::size_t m_queuedBytes = 0; // m_queue and m_sending
    bool m_dropped = false;        // the queue was given up
    Clock::time_point m_lastSent = Clock::now();
    bool m_accepting = true;       // post() allowed
    bool m_flushThenClose = false;
    bool m_flushRequested = false; // a flush is posted to the loop

    // What waits for the handler.
    std::mutex m_inboxMutex;
    std::deque<Frame> m_inbox;
    std::size_t m_inboxBytes = 0;
    bool m_scheduled = false;   // a worker has it or will take it
    bool m_readPaused = false;  // the loop stopped reading for the inbox
    bool m_inputEnded = false;  // no frame comes any more; the end is to be reported
    bool m_endReported = false;

    std::atomic<bool> m_loggedIn{false};
    // Login frames taken from the socket whose handler has not returned.
    std::atomic<int> m_loginsArrived{0};
    std::atomic<bool> m_reportedUnserved{false};
    std::atomic<bool> m_shutdown{false};
    // Closed by the service: frames that still wait are not handled (those
    // of a peer that hung up after sending them are).
    std::atomic<bool> m_discardInput{false};
    std::atomic<bool> m_finished{false};
};

// Posts a copy of `pushTemplate` (see encodePushTemplate) to each
// connection, each copy with a number of its own; returns how many took it.
std::size_t postToEach(const std::vector<FrameConnection::Pointer>& connections,
                       const std::string& pushTemplate);

} // namespace kora::localservice
