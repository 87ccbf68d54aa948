// Players: one pipeline per player plays one user's stream of the current
// room from the media server. Its pictures go to the player's window, its
// sound to the chosen output at the player's volume; the last picture and
// the last seconds of sound are kept for a report.

#include "GstEngine.h"
#include "WindowSinks.h"

#include <cstring>
#include <gst/app/gstappsink.h>

namespace playerapi::detail {

namespace {

// Seconds of sound a report can hold.
constexpr std::size_t kKeptSamples = 44100 * 2 * 10;

struct PlayerTag
{
    GstEngine* engine;
    std::uint64_t id;
};

// flvdemux names its pads once it has seen the stream's picture and sound.
void onDemuxPad(GstElement*, GstPad* pad, gpointer data)
{
    auto* targets = static_cast<GstElement**>(data);
    gchar* name = gst_pad_get_name(pad);
    GstElement* target = std::strcmp(name, "video") == 0   ? targets[0]
                         : std::strcmp(name, "audio") == 0 ? targets[1]
                                                           : nullptr;
    g_free(name);
    if (!target) {
        return;
    }
    GstPad* sink = gst_element_get_static_pad(target, "sink");
    if (!gst_pad_is_linked(sink)) {
        gst_pad_link(pad, sink);
    }
    gst_object_unref(sink);
}

// The source's end of stream, as it leaves the source: the pipeline's own
// end-of-stream message comes only once every sink has played out what it
// holds, and the sound output, which keeps to the clock, holds a second or
// more of sound (longer on a busy machine). The player asks for the stream
// again from this message, so that it is back at the server before a
// publisher that comes straight back has sent its first pictures.
GstPadProbeReturn onSourceEvent(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS) {
        return GST_PAD_PROBE_OK;
    }
    GstObject* source = gst_pad_get_parent(pad);
    GstObject* bin = source ? gst_object_get_parent(source) : nullptr;
    if (bin) {
        // Sent by the pipeline itself, so that the engine thread knows which
        // of the player's pipelines ended.
        gst_element_post_message(
            GST_ELEMENT(bin),
            gst_message_new_application(bin, gst_structure_new_empty(kStreamEndedMessage)));
        gst_object_unref(bin);
    }
    if (source) {
        gst_object_unref(source);
    }
    return GST_PAD_PROBE_OK;
}

// A player's sinks play what reaches them without waiting for the other
// sinks' first data. Waiting (the preroll of a pipeline) holds every sink's
// first data until each has some: the sound, which comes first, fills the
// queues behind the demuxer meanwhile, and once they are full the demuxer
// stops reading, so pictures that begin more than those queues' worth after
// the sound (a camera turned on later, a player that joined between two key
// pictures on a busy machine) never come; and what the queues held makes the
// player run that much behind the stream for as long as it plays.
void playWithoutPreroll(GstElement* sink)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "async")) {
        g_object_set(sink, "async", FALSE, nullptr);
        return;
    }
    if (!GST_IS_BIN(sink)) {
        return;
    }
    GstIterator* inner = gst_bin_iterate_sinks(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(inner, &item) == GST_ITERATOR_OK) {
        playWithoutPreroll(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(inner);
}

} // namespace

PlayerEntry* GstEngine::playerAt(void* handle)
{
    auto it = m_players.find(handle);
    return it == m_players.end() ? nullptr : it->second.get();
}

void* GstEngine::playerCreate(unsigned int userId, int* /*inOut*/, void* window, void* /*window2*/,
                              Lumo_PlayerCallback callback, char* audioDevice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
        return nullptr;
    }
    auto player = std::make_unique<PlayerEntry>();
    player->id = m_nextId++;
    player->userId = userId;
    player->window = window;
    player->callback = callback;
    player->audioDevice = audioDevice ? audioDevice : "";
    void* handle = player.get();
    m_players.emplace(handle, std::move(player));
    return handle;
}

int GstEngine::buildPlayerPipeline(PlayerEntry& player)
{
    if (m_rooms.empty() || !m_connected) {
        return kErrNotConnected;
    }
    GstElement* bin = gst_pipeline_new(nullptr);
    GstElement* source = make("rtmp2src");
    GstElement* demux = make("flvdemux");
    const std::string url =
        streamUrl(std::to_string(m_rooms.back()) + "_" + std::to_string(player.userId));
    g_object_set(source, "location", url.c_str(), nullptr);

    // Picture: compressed tee (for recording), decoder, window and report.
    GstElement* videoQueue = make("queue");
    GstElement* videoParse = make("h264parse");
    GstElement* videoTee = make("tee");
    GstElement* decodeQueue = make("queue");
    GstElement* decoder = make("avdec_h264");
    GstElement* convert = make("videoconvert");
    GstElement* pictures = make("appsink");
    GstCaps* bgrx = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(pictures, "caps", bgrx, "sync", FALSE, "max-buffers", 4u, "drop", TRUE,
                 "emit-signals", TRUE, nullptr);
    gst_caps_unref(bgrx);
    g_object_set(videoTee, "allow-not-linked", TRUE, nullptr);

    // Sound: compressed tee, decoder, decoded tee to the output and the
    // report's memory.
    GstElement* audioQueue = make("queue");
    GstElement* audioParse = make("aacparse");
    GstElement* audioTee = make("tee");
    GstElement* audioDecodeQueue = make("queue");
    GstElement* audioDecoder = make("avdec_aac");
    GstElement* audioConvert = make("audioconvert");
    GstElement* resample = make("audioresample");
    GstElement* pcmCaps = make("capsfilter");
    GstCaps* pcm = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                       G_TYPE_INT, 44100, "channels", G_TYPE_INT, 2, "layout",
                                       G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(pcmCaps, "caps", pcm, nullptr);
    gst_caps_unref(pcm);
    GstElement* pcmTee = make("tee");
    g_object_set(audioTee, "allow-not-linked", TRUE, nullptr);
    g_object_set(pcmTee, "allow-not-linked", TRUE, nullptr);
    GstElement* outQueue = make("queue");
    GstElement* volume = make("volume");
    GstElement* level = make("level");
    g_object_set(level, "post-messages", TRUE, "interval", guint64(100 * GST_MSECOND), nullptr);
    GstElement* speaker = deviceElement(kSpeakers, player.audioDevice);
    if (!speaker) {
        speaker = make("fakesink");
    }
    GstElement* keptQueue = make("queue");
    GstElement* kept = make("appsink");
    g_object_set(kept, "sync", FALSE, "emit-signals", TRUE, "max-buffers", 8u, "drop", TRUE,
                 nullptr);
    for (GstElement* sink : {pictures, speaker, kept}) {
        playWithoutPreroll(sink);
    }

    gst_bin_add_many(GST_BIN(bin), source, demux, videoQueue, videoParse, videoTee, decodeQueue,
                     decoder, convert, pictures, audioQueue, audioParse, audioTee, audioDecodeQueue,
                     audioDecoder, audioConvert, resample, pcmCaps, pcmTee, outQueue, volume, level,
                     speaker, keptQueue, kept, nullptr);
    gst_element_link(source, demux);
    GstPad* sourcePad = gst_element_get_static_pad(source, "src");
    gst_pad_add_probe(sourcePad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &onSourceEvent, nullptr,
                      nullptr);
    gst_object_unref(sourcePad);
    gst_element_link_many(videoQueue, videoParse, videoTee, nullptr);
    gst_element_link_many(videoTee, decodeQueue, decoder, convert, pictures, nullptr);
    gst_element_link_many(audioQueue, audioParse, audioTee, nullptr);
    gst_element_link_many(audioTee, audioDecodeQueue, audioDecoder, audioConvert, resample, pcmCaps,
                          pcmTee, nullptr);
    gst_element_link_many(pcmTee, outQueue, volume, level, speaker, nullptr);
    gst_element_link_many(pcmTee, keptQueue, kept, nullptr);

    auto* targets = new GstElement* [2] { videoQueue, audioQueue };
    g_signal_connect_data(
        demux, "pad-added", G_CALLBACK(onDemuxPad), targets,
        [](gpointer data, GClosure*) { delete[] static_cast<GstElement**>(data); },
        GConnectFlags(0));
    auto tagFree = [](gpointer data, GClosure*) { delete static_cast<PlayerTag*>(data); };
    g_signal_connect_data(pictures, "new-sample", G_CALLBACK(&GstEngine::onVideoSample),
                          new PlayerTag{this, player.id}, tagFree, GConnectFlags(0));
    g_signal_connect_data(kept, "new-sample", G_CALLBACK(&GstEngine::onSoundSample),
                          new PlayerTag{this, player.id}, tagFree, GConnectFlags(0));

    player.videoTee = videoTee;
    player.audioTee = audioTee;
    player.pcmTee = pcmTee;
    player.volume = volume;
    player.lost = false;
    player.replayDue = false;
    applyPlayerSwitches(player);
    player.pipeline = watch(bin, Owner::Player, player.id);
    if (gst_element_set_state(bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stopPipeline(player.pipeline);
        return kErrMedia;
    }
    return 0;
}

void GstEngine::applyPlayerSwitches(PlayerEntry& player)
{
    if (player.volume) {
        g_object_set(player.volume, "volume", player.volumePercent / 100.0, "mute",
                     player.audioOn ? FALSE : TRUE, nullptr);
    }
}

GstFlowReturn GstEngine::onVideoSample(GstElement* sink, gpointer data)
{
    auto* tag = static_cast<PlayerTag*>(data);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (sample) {
        tag->engine->videoSample(tag->id, sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

GstFlowReturn GstEngine::onSoundSample(GstElement* sink, gpointer data)
{
    auto* tag = static_cast<PlayerTag*>(data);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (sample) {
        tag->engine->soundSample(tag->id, sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

void GstEngine::videoSample(std::uint64_t id, GstSample* sample)
{
    VideoFrame frame;
    if (!frameOf(sample, frame)) {
        return;
    }
    void* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        PlayerEntry* player = nullptr;
        for (auto& [handle, entry] : m_players) {
            if (entry->id == id) {
                player = entry.get();
            }
        }
        if (!player) {
            return;
        }
        ++player->stats.videoFrames;
        player->stats.width = frame.width;
        player->stats.height = frame.height;
        player->lastFrame = *frame.pixels;
        player->lastWidth = frame.width;
        player->lastHeight = frame.height;
        if (player->videoOn) {
            window = player->window;
        }
    }
    if (window) {
        presentSample(window, sample);
    }
}

void GstEngine::soundSample(std::uint64_t id, GstSample* sample)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [handle, player] : m_players) {
        if (player->id != id) {
            continue;
        }
        const auto* samples = reinterpret_cast<const std::int16_t*>(map.data);
        auto& kept = player->lastSound;
        kept.insert(kept.end(), samples, samples + map.size / 2);
        if (kept.size() > kKeptSamples) {
            kept.erase(kept.begin(), kept.begin() + (kept.size() - kKeptSamples));
        }
    }
    gst_buffer_unmap(buffer, &map);
}

int GstEngine::playerStart(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    if (!player) {
        return kErrBadHandle;
    }
    if (player->started) {
        return 0;
    }
    const int result = buildPlayerPipeline(*player);
    if (result == 0) {
        player->started = true;
    }
    return result;
}

int GstEngine::playerStop(void* handle)
{
    Pipeline stopped;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        PlayerEntry* player = playerAt(handle);
        if (!player) {
            return kErrBadHandle;
        }
        lock.unlock();
        // Recordings are finished before their source goes away.
        stopRecording(handle, true);
        stopRecording(handle, false);
        lock.lock();
        player = playerAt(handle);
        if (!player) {
            return kErrBadHandle;
        }
        player->started = false;
        stopped = player->pipeline;
        player->pipeline = {};
        player->videoTee = player->audioTee = player->pcmTee = player->volume = nullptr;
    }
    stopPipeline(stopped);
    return 0;
}

int GstEngine::playerStartAudio(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    if (!player) {
        return kErrBadHandle;
    }
    player->audioOn = true;
    applyPlayerSwitches(*player);
    return 0;
}

int GstEngine::playerStopAudio(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    if (!player) {
        return kErrBadHandle;
    }
    player->audioOn = false;
    applyPlayerSwitches(*player);
    return 0;
}

int GstEngine::playerStartVideo(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    if (!player) {
        return kErrBadHandle;
    }
    player->videoOn = true;
    return 0;
}

int GstEngine::playerStopVideo(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    if (!player) {
        return kErrBadHandle;
    }
    player->videoOn = false;
    return 0;
}

int GstEngine::playerDump(void* handle)
{
    // A dump is the pipeline's graph, written where GStreamer's debug
    // settings (GST_DEBUG_DUMP_DOT_DIR) say; nothing when they say nowhere.
    GstElement* bin = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        PlayerEntry* player = playerAt(handle);
        if (!player) {
            return kErrBadHandle;
        }
        if (!player->pipeline.bin) {
            return kErrState;
        }
        bin = GST_ELEMENT(gst_object_ref(player->pipeline.bin));
    }
    GST_DEBUG_BIN_TO_DOT_FILE(GST_BIN(bin), GST_DEBUG_GRAPH_SHOW_ALL, "player");
    gst_object_unref(bin);
    return 0;
}

int GstEngine::playerDestroy(void* handle)
{
    if (playerStop(handle) != 0) {
        return kErrBadHandle;
    }
    std::unique_ptr<PlayerEntry> player;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_players.find(handle);
        if (it == m_players.end()) {
            return kErrBadHandle;
        }
        player = std::move(it->second);
        m_players.erase(it);
    }
    return 0;
}

int GstEngine::playerSetVolume(void* handle, int volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    if (!player) {
        return kErrBadHandle;
    }
    if (volume < 0 || volume > 100) {
        return kErrBadArgument;
    }
    player->volumePercent = volume;
    applyPlayerSwitches(*player);
    return 0;
}

int GstEngine::playerGetVolume(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    return player ? player->volumePercent : kErrBadHandle;
}

int GstEngine::playerSetConnectMic(void* handle, int on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    if (!player) {
        return kErrBadHandle;
    }
    player->connectMic = on;
    return 0;
}

} // namespace playerapi::detail
