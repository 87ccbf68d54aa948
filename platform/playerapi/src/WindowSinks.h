#pragma once

// The registry of window sinks (PlayerApiMedia.h) and the hand-over of a
// decoded picture to the sink of its window.

#include "PlayerApiMedia.h"

#include <gst/gst.h>

namespace playerapi::detail {

// Hands a BGRx sample to the sink of `window`; false when the window has no
// sink or the sample cannot be read.
bool presentSample(void* window, GstSample* sample);

// The picture of a BGRx sample, copied.
bool frameOf(GstSample* sample, VideoFrame& frame);

} // namespace playerapi::detail
