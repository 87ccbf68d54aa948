// The host: the own camera and microphone, encoded (H.264 with the
// zero-latency preset, AAC) and published to the media server as the stream
// of the own user in the current room, with the camera's picture drawn into
// the host's window.

#include "GstEngine.h"
#include "WindowSinks.h"

#include <cstring>
#include <gst/video/video.h>

namespace playerapi::detail {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

} // namespace

HostEntry* GstEngine::hostAt(void* handle)
{
    auto it = m_hosts.find(handle);
    return it == m_hosts.end() ? nullptr : it->second.get();
}

void* GstEngine::hostCreate(void* window, char* videoDevice, char* audioDevice, int* /*inOut*/,
                            int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
        return nullptr;
    }
    // A host needs something to publish: a camera or a microphone.
    GstElement* camera = deviceElement(kCameras, videoDevice ? videoDevice : "");
    GstElement* microphone = deviceElement(kMicrophones, audioDevice ? audioDevice : "");
    const bool any = camera || microphone;
    if (camera) {
        gst_object_unref(gst_object_ref_sink(camera));
    }
    if (microphone) {
        gst_object_unref(gst_object_ref_sink(microphone));
    }
    if (!any) {
        return nullptr;
    }
    auto host = std::make_unique<HostEntry>();
    host->id = m_nextId++;
    host->window = window;
    host->videoDevice = videoDevice ? videoDevice : "";
    host->audioDevice = audioDevice ? audioDevice : "";
    host->mode = mode;
    void* handle = host.get();
    m_hosts.emplace(handle, std::move(host));
    return handle;
}

// Builds and starts the publishing pipeline of a started host, with the
// engine lock held. The host's window gets the camera's pictures while the
// preview is on.
int GstEngine::buildHostPipeline(HostEntry& host)
{
    if (m_rooms.empty() || !m_connected) {
        return kErrNotConnected;
    }
    host.room = m_rooms.back();
    GstElement* camera = deviceElement(kCameras, host.videoDevice);
    GstElement* microphone = deviceElement(kMicrophones, host.audioDevice);
    if (!camera && !microphone) {
        return kErrNoDevice;
    }
    GstElement* bin = gst_pipeline_new(nullptr);
    GstElement* mux = make("flvmux");
    GstElement* out = make("rtmp2sink");
    g_object_set(mux, "streamable", TRUE, nullptr);
    const std::string url = streamUrl(std::to_string(host.room) + "_" + std::to_string(m_userId));
    g_object_set(out, "location", url.c_str(), "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(bin), mux, out, nullptr);
    gst_element_link(mux, out);
    host.micVolume = nullptr;

    if (camera) {
        GstElement* convert = make("videoconvert");
        GstElement* scale = make("videoscale");
        GstElement* rate = make("videorate");
        GstElement* caps = make("capsfilter");
        GstCaps* raw = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                           G_TYPE_INT, kWidth, "height", G_TYPE_INT, kHeight,
                                           "framerate", GST_TYPE_FRACTION, 25, 1, nullptr);
        g_object_set(caps, "caps", raw, nullptr);
        gst_caps_unref(raw);
        GstElement* tee = make("tee");
        GstElement* sendQueue = make("queue");
        GstElement* encoder = make("x264enc");
        GstElement* parse = make("h264parse");
        GstElement* muxQueue = make("queue");
        g_object_set(sendQueue, "max-size-buffers", 3u, "max-size-time", guint64(0),
                     "max-size-bytes", 0u, "leaky", 2, nullptr);
        gst_util_set_object_arg(G_OBJECT(encoder), "tune", "zerolatency");
        gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "ultrafast");
        g_object_set(encoder, "key-int-max", 25u, "bitrate", 1000u, nullptr);
        GstElement* previewQueue = make("queue");
        GstElement* previewConvert = make("videoconvert");
        GstElement* preview = make("appsink");
        g_object_set(previewQueue, "max-size-buffers", 2u, "leaky", 2, nullptr);
        GstCaps* bgrx =
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
        g_object_set(preview, "caps", bgrx, "sync", FALSE, "async", FALSE, "max-buffers", 2u,
                     "drop", TRUE, "emit-signals", TRUE, nullptr);
        gst_caps_unref(bgrx);
        gst_bin_add_many(GST_BIN(bin), camera, convert, scale, rate, caps, tee, sendQueue, encoder,
                         parse, muxQueue, previewQueue, previewConvert, preview, nullptr);
        gst_element_link_many(camera, convert, scale, rate, caps, tee, nullptr);
        gst_element_link_many(tee, sendQueue, encoder, parse, muxQueue, mux, nullptr);
        gst_element_link_many(tee, previewQueue, previewConvert, preview, nullptr);
        // While the video is off the encoder gets black pictures in place of
        // the camera's: the stream goes on, with nothing of the camera in it.
        // (A player stops waiting for a stream whose pictures have not begun a
        // few seconds after its sound, and would never show a video started
        // later; nor does a stream that begins without pictures carry their
        // format.) The preview branch keeps the camera's own pictures.
        GstPad* encoderInput = gst_element_get_static_pad(encoder, "sink");
        gst_pad_add_probe(
            encoderInput, GST_PAD_PROBE_TYPE_BUFFER, &GstEngine::onPictureToSend,
            new std::shared_ptr<std::atomic<bool>>(host.pictureOn),
            [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(data); });
        gst_object_unref(encoderInput);
        // The preview goes to whatever sink the host's window has now.
        auto* target = new HostPreview{this, host.id, host.window};
        g_signal_connect_data(
            preview, "new-sample", G_CALLBACK(&GstEngine::onPreviewSample), target,
            [](gpointer data, GClosure*) { delete static_cast<HostPreview*>(data); },
            GConnectFlags(0));
    }
    if (microphone) {
        GstElement* convert = make("audioconvert");
        GstElement* resample = make("audioresample");
        GstElement* caps = make("capsfilter");
        GstCaps* raw = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, 44100, "channels",
                                           G_TYPE_INT, 2, nullptr);
        g_object_set(caps, "caps", raw, nullptr);
        gst_caps_unref(raw);
        // While the sound is off the encoder gets silence in place of the
        // microphone's samples, rather than nothing: a player stops waiting
        // for a stream whose sound has not begun a few seconds after its
        // pictures, and would never play a sound started later.
        GstElement* volume = make("volume");
        GstElement* queue = make("queue");
        GstElement* encoder = make("voaacenc");
        GstElement* parse = make("aacparse");
        GstElement* muxQueue = make("queue");
        g_object_set(encoder, "bitrate", 96000, nullptr);
        gst_bin_add_many(GST_BIN(bin), microphone, convert, resample, caps, volume, queue, encoder,
                         parse, muxQueue, nullptr);
        gst_element_link_many(microphone, convert, resample, caps, volume, queue, encoder, parse,
                              muxQueue, mux, nullptr);
        host.micVolume = volume;
        GstPad* encoderInput = gst_element_get_static_pad(encoder, "sink");
        gst_pad_add_probe(
            encoderInput, GST_PAD_PROBE_TYPE_BUFFER, &GstEngine::onSoundToSend,
            new std::shared_ptr<std::atomic<bool>>(host.soundOn),
            [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(data); });
        gst_object_unref(encoderInput);
    }
    applyHostSwitches(host);
    host.pipeline = watch(bin, Owner::Host, host.id);
    if (gst_element_set_state(bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stopPipeline(host.pipeline);
        return kErrMedia;
    }
    return 0;
}

void GstEngine::applyHostSwitches(HostEntry& host)
{
    host.pictureOn->store(host.videoOn);
    host.soundOn->store(host.audioOn);
    if (host.micVolume) {
        g_object_set(host.micVolume, "volume", host.volume / 100.0, nullptr);
    }
}

// With the engine lock held, after a room was entered or a stream broke:
// publish again every started host without a stream, while connected.
void GstEngine::restartHosts()
{
    if (!m_connected) {
        return;
    }
    for (auto& [handle, host] : m_hosts) {
        if (host->started && !host->pipeline.bin) {
            buildHostPipeline(*host);
        }
    }
}

GstFlowReturn GstEngine::onPreviewSample(GstElement* sink, gpointer data)
{
    auto* target = static_cast<HostPreview*>(data);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample) {
        return GST_FLOW_OK;
    }
    bool previewOn = false;
    {
        std::lock_guard<std::mutex> lock(target->engine->m_mutex);
        for (auto& [handle, host] : target->engine->m_hosts) {
            if (host->id == target->id) {
                previewOn = host->previewOn;
            }
        }
    }
    if (previewOn) {
        presentSample(target->window, sample);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstPadProbeReturn GstEngine::onPictureToSend(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    const auto& pictureOn = **static_cast<std::shared_ptr<std::atomic<bool>>*>(data);
    if (pictureOn.load()) {
        return GST_PAD_PROBE_OK;
    }
    // The camera's picture is shared with the preview: a copy is blackened.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstVideoInfo format;
    gst_video_info_set_format(&format, GST_VIDEO_FORMAT_I420, kWidth, kHeight);
    GstVideoFrame frame;
    if (gst_video_frame_map(&frame, &format, buffer, GST_MAP_WRITE)) {
        for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
            const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, plane);
            std::memset(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane), plane == 0 ? 16 : 128,
                        std::size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane)) * rows);
        }
        gst_video_frame_unmap(&frame);
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn GstEngine::onSoundToSend(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    const auto& soundOn = **static_cast<std::shared_ptr<std::atomic<bool>>*>(data);
    if (soundOn.load()) {
        return GST_PAD_PROBE_OK;
    }
    // Plain zero samples: a muting element would mark them as a gap, which
    // the encoder does not send on.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        std::memset(map.data, 0, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}

int GstEngine::hostStart(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    if (host->started) {
        return 0;
    }
    const int result = buildHostPipeline(*host);
    if (result == 0) {
        host->started = true;
    }
    return result;
}

int GstEngine::hostStop(void* handle)
{
    Pipeline stopped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        HostEntry* host = hostAt(handle);
        if (!host) {
            return kErrBadHandle;
        }
        host->started = false;
        stopped = host->pipeline;
        host->pipeline = {};
        host->micVolume = nullptr;
    }
    stopPipeline(stopped);
    return 0;
}

int GstEngine::hostStartAudio(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    host->audioOn = true;
    applyHostSwitches(*host);
    return 0;
}

int GstEngine::hostStopAudio(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    host->audioOn = false;
    applyHostSwitches(*host);
    return 0;
}

int GstEngine::hostStartVideo(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    host->videoOn = true;
    applyHostSwitches(*host);
    return 0;
}

int GstEngine::hostStopVideo(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    host->videoOn = false;
    applyHostSwitches(*host);
    return 0;
}

int GstEngine::hostStartPreview(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    host->previewOn = true;
    return 0;
}

int GstEngine::hostStopPreview(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    host->previewOn = false;
    return 0;
}

int GstEngine::hostSetConnectMic(void* handle, int on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    host->connectMic = on;
    return 0;
}

int GstEngine::hosterSetVolume(void* handle, int volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    if (!host) {
        return kErrBadHandle;
    }
    if (volume < 0 || volume > 100) {
        return kErrBadArgument;
    }
    host->volume = volume;
    applyHostSwitches(*host);
    return 0;
}

int GstEngine::hosterGetVolume(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HostEntry* host = hostAt(handle);
    return host ? host->volume : kErrBadHandle;
}

int GstEngine::hostDestroy(void* handle, int /*flag*/)
{
    std::unique_ptr<HostEntry> host;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_hosts.find(handle);
        if (it == m_hosts.end()) {
            return kErrBadHandle;
        }
        host = std::move(it->second);
        m_hosts.erase(it);
    }
    stopPipeline(host->pipeline);
    return 0;
}

} // namespace playerapi::detail
