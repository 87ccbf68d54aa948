#include "transport/PacketQueue.h"

namespace kora {

void PacketQueue::Push(std::unique_ptr<KoraMessage> message)
{
    if (!message) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(std::move(message));
    }
    m_ready.notify_one();
}

std::unique_ptr<KoraMessage> PacketQueue::Pop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty()) {
        return nullptr;
    }
    auto frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

std::unique_ptr<KoraMessage> PacketQueue::waitPop(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait_for(lock, timeout, [this] { return !m_frames.empty() || m_woken; });
    m_woken = false;
    if (m_frames.empty()) {
        return nullptr;
    }
    auto frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

void PacketQueue::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_ready.notify_all();
}

void PacketQueue::clear()
{
    std::deque<std::unique_ptr<KoraMessage>> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_frames);
}

std::size_t PacketQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

} // namespace kora
