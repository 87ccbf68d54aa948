/*
 * Hands received frames from one thread to another through a bounded deque. Push waits on m_room
 * and signals m_ready, while taking a frame does the reverse. The byte total changes under the
 * same lock as the deque, so both limits are judged on matching figures. wake() releases both
 * kinds of waiter, and reopen() must follow before pushes wait for room again.
 */
#include "transport/PacketQueue.h"

#include "log/SdkLogger.h"

#include <algorithm>
#include <string>

namespace kora {

PacketQueue::PacketQueue(std::size_t maxFrames, std::size_t maxBytes,
                         std::chrono::milliseconds fullWait)
    : m_maxFrames(maxFrames), m_maxBytes(maxBytes), m_fullWait(fullWait)
{}

// Reaching the byte limit exactly is allowed: with 60 of 64 MiB queued, a 4 MiB frame still fits,
// but one byte more does not.
bool PacketQueue::hasRoomLocked(std::size_t frameBytes) const
{
    // One frame always fits into an empty queue, whatever its size.
    return m_frames.empty() ||
           (m_frames.size() < m_maxFrames && m_bytes + frameBytes <= m_maxBytes);
}

// The caller must hold m_mutex and have checked that the queue is not empty.
std::unique_ptr<KoraMessage> PacketQueue::takeFrontLocked()
{
    auto frame = std::move(m_frames.front());
    m_frames.pop_front();
    m_bytes -= static_cast<std::size_t>(frame->size());
    // Every waiting push is woken because frames differ in size: the freed room may suit one and
    // not another.
    m_room.notify_all();
    return frame;
}

bool PacketQueue::Push(std::unique_ptr<KoraMessage> message)
{
    if (!message) {
        return true;
    }
    const std::size_t bytes = static_cast<std::size_t>(std::max(message->size(), 0));
    std::size_t waiting = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait_for(lock, m_fullWait, [&] { return m_stopPush || hasRoomLocked(bytes); });
        // The wait also ends on timeout or stop, so room is tested again; a stopped queue that has
        // room still accepts the frame.
        if (!hasRoomLocked(bytes)) {
            waiting = m_frames.size();
        } else {
            m_frames.push_back(std::move(message));
            m_bytes += bytes;
        }
    }
    // The pointer is non-null here only if it was not moved into the queue.
    if (message) {
        // Dropped: logged outside the lock; the frame is freed on return.
        SdkLogger::Error("received frame of " + std::to_string(bytes) +
                         " bytes dropped: the queue stayed full with " + std::to_string(waiting) +
                         " frames");
        return false;
    }
    m_ready.notify_one();
    return true;
}

std::unique_ptr<KoraMessage> PacketQueue::Pop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty()) {
        return nullptr;
    }
    return takeFrontLocked();
}

std::unique_ptr<KoraMessage> PacketQueue::waitPop(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait_for(lock, timeout, [this] { return !m_frames.empty() || m_woken; });
    // One waitPop uses up the wake, even if it returns a frame; m_stopPush is left set.
    m_woken = false;
    if (m_frames.empty()) {
        return nullptr;
    }
    return takeFrontLocked();
}

void PacketQueue::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
        m_stopPush = true;
    }
    m_ready.notify_all();
    m_room.notify_all();
}

void PacketQueue::reopen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopPush = false;
}

void PacketQueue::clear()
{
    // Declared before the lock and so destroyed after it: the frames are freed with the mutex
    // already released.
    std::deque<std::unique_ptr<KoraMessage>> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_frames);
    m_bytes = 0;
    m_room.notify_all();
}

std::size_t PacketQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

} // namespace kora
