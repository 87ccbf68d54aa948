/*
 * Exchanges the latest picture under one mutex: put overwrites the slot and take empties it.
 */
#include "FrameMailbox.h"

#include <utility>

namespace playview::detail {

bool FrameMailbox::put(playerapi::VideoFrame frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool wasEmpty = !m_frame.has_value();
    m_frame = std::move(frame);
    return wasEmpty;
}

std::optional<playerapi::VideoFrame> FrameMailbox::take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<playerapi::VideoFrame> frame;
    // A swap leaves the slot empty; a moved-from optional would still count as full, and put would
    // stop returning true.
    frame.swap(m_frame);
    return frame;
}

} // namespace playview::detail
