#pragma once

#include "transport/KoraMessage.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace kora {

// Received frames waiting for the connection's process thread. The queue
// owns them while they wait.
class PacketQueue
{
public:
    // A null frame is ignored.
    void Push(std::unique_ptr<KoraMessage> message);
    // The oldest frame, or null when the queue is empty.
    std::unique_ptr<KoraMessage> Pop();
    // Like Pop, but waits up to `timeout` for a frame or for wake().
    std::unique_ptr<KoraMessage> waitPop(std::chrono::milliseconds timeout);
    // Ends a waitPop early (used when the threads are told to stop).
    void wake();
    void clear();
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::unique_ptr<KoraMessage>> m_frames;
    bool m_woken = false;
};

} // namespace kora
