// The host: the own camera and microphone, encoded (H.264 with the
// zero-latency preset, AAC) and published to the media server as the stream
// of the own user in the current room, with the camera's picture drawn into
// the host's window.

#include "GstEngine.h"
#include "WindowSinks.h"

#include <gst/video/video.h>

namespace playerapi::detail {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// The switch between an encoded stream and the muxer, closed: nothing of the
// stream goes out, but its format does (the caps, which carry the codec's
// set-up), so that the stream's header names picture and sound from the
// start and a player that joins while they are off is ready for them. It
// sits behind the encoder because an encoder only announces its format once
// it has encoded something.
GstElement* closedValve()
{
    GstElement* valve = make("valve");
    gst_util_set_object_arg(G_OBJECT(valve), "drop-mode", "forward-sticky-events");
    g_object_set(valve, "drop", TRUE, nullptr);
    return valve;
}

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
    // Neither sink waits for a first buffer before the pipeline plays: the
    // server's gets none while picture and sound are off, and waiting would
    // hold the preview as well.
    g_object_set(out, "location", url.c_str(), "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(bin), mux, out, nullptr);
    gst_element_link(mux, out);
    host.videoValve = nullptr;
    host.videoEncoder = nullptr;
    host.audioValve = nullptr;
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
        GstElement* valve = closedValve();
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
                         parse, valve, muxQueue, previewQueue, previewConvert, preview, nullptr);
        gst_element_link_many(camera, convert, scale, rate, caps, tee, nullptr);
        gst_element_link_many(tee, sendQueue, encoder, parse, valve, muxQueue, mux, nullptr);
        gst_element_link_many(tee, previewQueue, previewConvert, preview, nullptr);
        host.videoValve = valve;
        host.videoEncoder = encoder;
        // Pictures that depend on earlier ones are held back until the key
        // picture that the video's start asks for: a viewer's first picture
        // is a whole one.
        GstPad* gate = gst_element_get_static_pad(valve, "src");
        gst_pad_add_probe(
            gate, GST_PAD_PROBE_TYPE_BUFFER, &GstEngine::onVideoLeaving,
            new std::shared_ptr<std::atomic<bool>>(host.awaitKeyPicture),
            [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(data); });
        gst_object_unref(gate);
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
        GstElement* volume = make("volume");
        GstElement* queue = make("queue");
        GstElement* encoder = make("voaacenc");
        GstElement* parse = make("aacparse");
        GstElement* valve = closedValve();
        GstElement* muxQueue = make("queue");
        g_object_set(encoder, "bitrate", 96000, nullptr);
        gst_bin_add_many(GST_BIN(bin), microphone, convert, resample, caps, volume, queue, encoder,
                         parse, valve, muxQueue, nullptr);
        gst_element_link_many(microphone, convert, resample, caps, volume, queue, encoder, parse,
                              valve, muxQueue, mux, nullptr);
        host.audioValve = valve;
        host.micVolume = volume;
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
    if (host.videoValve) {
        gboolean dropping = TRUE;
        g_object_get(host.videoValve, "drop", &dropping, nullptr);
        if (dropping && host.videoOn) {
            // The encoder is somewhere in a run of pictures that build on a
            // key picture nobody received: it starts a new run at once, and
            // the gate lets nothing through before it.
            host.awaitKeyPicture->store(true);
            gst_element_send_event(host.videoEncoder, gst_video_event_new_upstream_force_key_unit(
                                                          GST_CLOCK_TIME_NONE, TRUE, 0));
        }
        g_object_set(host.videoValve, "drop", host.videoOn ? FALSE : TRUE, nullptr);
    }
    if (host.audioValve) {
        g_object_set(host.audioValve, "drop", host.audioOn ? FALSE : TRUE, nullptr);
    }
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

GstPadProbeReturn GstEngine::onVideoLeaving(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto& awaitKey = **static_cast<std::shared_ptr<std::atomic<bool>>*>(data);
    if (!awaitKey.load()) {
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer && GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
        return GST_PAD_PROBE_DROP;
    }
    awaitKey.store(false);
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
        host->videoValve = host->videoEncoder = host->audioValve = host->micVolume = nullptr;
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
