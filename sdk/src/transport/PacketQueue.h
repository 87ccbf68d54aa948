#pragma once

#include "transport/KoraMessage.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace kora {

// Received frames waiting for the connection's process thread. The queue
// owns them while they wait. It holds at most a number of frames and of
// bytes: a receive thread that finds it full waits a bounded time for room
// (the peer is slowed down by TCP meanwhile), then drops the frame and logs
// it; it never waits for ever on a stalled process thread.
class PacketQueue
{
public:
    static constexpr std::size_t kMaxFrames = 8192;
    static constexpr std::size_t kMaxBytes = 64u * 1024u * 1024u;
    static constexpr std::chrono::milliseconds kFullWait{2000};

    PacketQueue() = default;
    // Other limits (tests).
    PacketQueue(std::size_t maxFrames, std::size_t maxBytes, std::chrono::milliseconds fullWait);

    // A null frame is ignored. False when the frame was dropped because the
    // queue stayed full while it waited for room, or was full after a stop
    // (wake): a stopped queue is waited on by no push, until reopen().
    bool Push(std::unique_ptr<KoraMessage> message);
    // The oldest frame, or null when the queue is empty.
    std::unique_ptr<KoraMessage> Pop();
    // Like Pop, but waits up to `timeout` for a frame or for wake().
    std::unique_ptr<KoraMessage> waitPop(std::chrono::milliseconds timeout);
    // Ends a waitPop early and stops pushes from waiting for room (used when
    // the threads are told to stop); the stop holds until reopen().
    void wake();
    // Pushes wait for room again (the threads start).
    void reopen();
    void clear();
    std::size_t size() const;

private:
    bool hasRoomLocked(std::size_t frameBytes) const;
    std::unique_ptr<KoraMessage> takeFrontLocked();

    const std::size_t m_maxFrames = kMaxFrames;
    const std::size_t m_maxBytes = kMaxBytes;
    const std::chrono::milliseconds m_fullWait = kFullWait;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<std::unique_ptr<KoraMessage>> m_frames;
    std::size_t m_bytes = 0;
    bool m_woken = false;
    bool m_stopPush = false; // from wake() to reopen()
};

} // namespace kora
