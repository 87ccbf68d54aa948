#pragma once

// The hand-over of a play widget's pictures from the engine's streaming
// thread to the GUI thread: one slot that holds the latest picture not yet
// shown. A picture that arrives while the slot is full replaces the one in
// it, so that pictures never pile up behind a busy GUI thread (which would
// show them ever later and hold their memory); only the first picture into
// an empty slot asks the GUI thread to come and take it.

#include "PlayerApiMedia.h"

#include <mutex>
#include <optional>

namespace playview::detail {

class FrameMailbox
{
public:
    // Any thread. Keeps `frame` in place of a picture not yet taken; true
    // when the slot was empty, that is when the caller must ask the GUI
    // thread to take it (a request is on its way otherwise).
    bool put(playerapi::VideoFrame frame);

    // The GUI thread. The latest picture, leaving the slot empty; none when
    // the slot is empty.
    std::optional<playerapi::VideoFrame> take();

private:
    std::mutex m_mutex; // guards m_frame; a leaf lock
    std::optional<playerapi::VideoFrame> m_frame;
};

} // namespace playview::detail
