// Window sinks: the engine's way of drawing into a window it is given.

#include "WindowSinks.h"

#include "GstEngine.h"

#include <cstring>
#include <gst/video/video.h>
#include <map>
#include <mutex>

namespace playerapi {

namespace {

// Keeps a map from window pointers to drawing callbacks and turns decoded samples into calls of
// those callbacks. A sample enters through presentSample(), is copied into a VideoFrame by
// frameOf() and reaches its sink through drawIntoWindow(). One mutex guards the map and is held
// while a sink runs, so once clearWindowSink() returns the old sink is neither running nor called
// again. For the same reason a sink must not set, clear or draw from within itself: the mutex is
// not recursive. The test settings and statistics go straight to the engine, past any backend set
// with setBackend().
std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<void*, WindowSink>& sinks()
{
    // Built on first use, which C++ makes thread-safe, so it does not depend on the initialisation
    // order of other files.
    static std::map<void*, WindowSink> registry;
    return registry;
}

} // namespace

void setWindowSink(void* window, WindowSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    // An empty sink removes the entry instead of being stored, so drawIntoWindow() can call what
    // it finds without testing it.
    if (sink) {
        sinks()[window] = std::move(sink);
    } else {
        sinks().erase(window);
    }
}

void clearWindowSink(void* window)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinks().erase(window);
}

bool drawIntoWindow(void* window, const VideoFrame& frame)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    auto it = sinks().find(window);
    if (it == sinks().end()) {
        return false;
    }
    it->second(frame);
    return true;
}

void setTestDevices(bool on)
{
    detail::GstEngine::instance().setTestDevices(on);
}

void setTestSpeakerDelay(int milliseconds)
{
    detail::GstEngine::instance().setTestSpeakerDelay(milliseconds);
}

bool playerStats(void* player, PlayerStats& stats)
{
    return detail::GstEngine::instance().playerStats(player, stats);
}

bool groupChatStats(void* chat, PlayerStats& stats)
{
    return detail::GstEngine::instance().groupChatStats(chat, stats);
}

// Reads 16 black or white blocks as a binary number, highest bit first: 75 is 64+8+2+1, so blocks
// 9, 12, 14 and 15 are white. The result is 0 to 65535, or -1 for an unreadable picture. A wholly
// black picture reads as 0, not -1.
int frameNumber(const VideoFrame& frame)
{
    // The bar's blocks are 40x24 pixels of a 640-pixel-wide picture; a
    // picture of another size is scaled to fit. Each block is read at its
    // middle, from the green channel (close to the luma).
    if (!frame.pixels || frame.width < 16 || frame.height < 8 ||
        frame.pixels->size() < std::size_t(frame.width) * frame.height * 4) {
        return -1;
    }
    // At height 360 this is row 12, the middle of the 24-pixel bar; at 180 it is row 6.
    const int row = frame.height * 12 / 360;
    int number = 0;
    for (int bit = 0; bit < 16; ++bit) {
        // At width 640 the columns run from 20 to 620. At the smallest accepted width, 16, the
        // last is 620 * 16 / 640 = 15, still inside the row.
        const int column = (bit * 40 + 20) * frame.width / 640;
        const std::uint8_t green =
            (*frame.pixels)[(std::size_t(row) * frame.width + column) * 4 + 1];
        if (green > 96 && green < 160) {
            return -1; // neither black nor white: no bar
        }
        number = (number << 1) | (green >= 160 ? 1 : 0);
    }
    return number;
}

namespace detail {

bool frameOf(GstSample* sample, VideoFrame& frame)
{
    // Caps and buffer are borrowed from the sample, so they are not unreferenced here.
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx) {
        return false;
    }
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) {
        return false;
    }
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(width) * height * 4);
    const auto* source = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    for (int y = 0; y < height; ++y) {
        // Rows are copied one by one because the stride may exceed width * 4; the copy is packed,
        // as frameNumber() expects.
        std::memcpy(pixels->data() + std::size_t(y) * width * 4, source + std::size_t(y) * stride,
                    std::size_t(width) * 4);
    }
    gst_video_frame_unmap(&mapped);
    frame.width = width;
    frame.height = height;
    frame.pixels = std::move(pixels);
    return true;
}

bool presentSample(void* window, GstSample* sample)
{
    {
        // Looking first saves the copy for a window without a sink. The lock ends with this block
        // because drawIntoWindow() takes it again; a sink removed in between simply makes that
        // call return false.
        std::lock_guard<std::mutex> lock(sinkMutex());
        if (!sinks().count(window)) {
            return false;
        }
    }
    VideoFrame frame;
    return frameOf(sample, frame) && drawIntoWindow(window, frame);
}

} // namespace detail
} // namespace playerapi
