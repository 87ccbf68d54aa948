// Recording a player into MP4 (the received picture and sound, as they came)
// or MP3 (the decoded sound), and the report: the last picture as PNG and the
// last seconds of sound as MP3.

#include "GstEngine.h"

#include <chrono>
#include <future>
#include <gst/app/gstappsrc.h>

namespace playerapi::detail {

namespace {

// How long a stop waits for the file's end to be written.
constexpr auto kFinishTimeout = std::chrono::seconds(5);

// Until the first key picture, a new MP4 recording drops the pictures that
// cannot be decoded on their own.
GstPadProbeReturn untilKeyPicture(GstPad*, GstPadProbeInfo* info, gpointer)
{
    // The probe sees buffers only, so the caps and segment events ahead of them pass untouched.
    // With pictures arriving as delta, delta, key, delta, the first two are dropped and the file
    // begins at the third.
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
        return GST_PAD_PROBE_DROP;
    }
    // Removing the probe still lets this buffer through, so the key picture itself is written and
    // later pictures are no longer checked.
    return GST_PAD_PROBE_REMOVE;
}

// Joins a recording's first element to a new pad of the tee. The pad goes into `recording.tees`
// even when the link fails, because stopRecording must hand every requested pad back to its tee;
// the reference taken here is dropped there too.
bool linkTee(GstElement* tee, GstElement* first, Recording& recording)
{
    GstPad* teePad = gst_element_request_pad_simple(tee, "src_%u");
    GstPad* sink = gst_element_get_static_pad(first, "sink");
    const bool ok = gst_pad_link(teePad, sink) == GST_PAD_LINK_OK;
    gst_object_unref(sink);
    recording.tees.emplace_back(tee, teePad);
    return ok;
}

// Runs a short pipeline that takes `data` through an appsrc with `caps` and
// writes what `chain` makes of it to `file`; waits for its end.
int encodeFile(GstCaps* caps, const void* data, std::size_t size, const char* chain,
               const std::string& file)
{
    // `chain` becomes part of a pipeline description and must follow its syntax. The file name is
    // set as a property further down, so spaces or quotes in a path need no escaping.
    const std::string description =
        std::string("appsrc name=in ! ") + chain + " ! filesink name=out";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        // The function owns `caps` and releases them on every path, so callers must not use them
        // after the call.
        gst_caps_unref(caps);
        return kErrMedia;
    }
    GstElement* in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", file.c_str(), nullptr);
    g_object_set(in, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    // The data is copied into one buffer, which appsrc takes over when it is pushed. It gets time
    // 0 because the source is set to work in time format.
    GstBuffer* buffer = gst_buffer_new_memdup(data, size);
    GST_BUFFER_PTS(buffer) = 0;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_app_src_push_buffer(GST_APP_SRC(in), buffer);
    gst_app_src_end_of_stream(GST_APP_SRC(in));
    GstBus* bus = gst_element_get_bus(pipeline);
    // The bus keeps its messages until they are read, so an end or error posted before this line
    // is not missed. After ten seconds without either, `message` is null and the call answers
    // kErrFile.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // The pipeline must be back in the NULL state before its last reference goes; this also makes
    // the file sink close its file.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(in);
    gst_object_unref(out);
    gst_object_unref(pipeline);
    return ok ? 0 : kErrFile;
}

} // namespace

// Starts an MP4 or MP3 recording of the player behind `handle` into `file`.
int GstEngine::startRecording(void* handle, bool mp4, const char* file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* found = playerAt(handle);
    if (!found) {
        return kErrBadHandle;
    }
    if (!file || !*file) {
        return kErrBadArgument;
    }
    PlayerEntry& player = *found;
    // Without a pipeline there are no tees to branch from: playerStop clears both together.
    if (!player.pipeline.bin) {
        return kErrState;
    }
    // MP4 and MP3 have a slot each, so both can run at the same time, but a second recording of
    // the same kind is refused until the first is stopped.
    auto& slot = mp4 ? player.mp4 : player.mp3;
    if (slot) {
        return kErrState;
    }
    auto recording = std::make_unique<Recording>();
    recording->file = file;
    GstBin* bin = GST_BIN(player.pipeline.bin);
    GstElement* sink = make("filesink");
    // The sink joins a pipeline that is already playing. With "async" off it doesn't wait for its
    // first data before changing state, which could take long when no key picture has come yet.
    g_object_set(sink, "location", recording->file.c_str(), "async", FALSE, nullptr);
    std::vector<std::pair<GstElement*, GstElement*>> sources; // tee, first element
    if (mp4) {
        GstElement* videoQueue = make("queue");
        GstElement* audioQueue = make("queue");
        GstElement* mux = make("mp4mux");
        // The list holds plain pointers. The bin owns the elements once they are added, and
        // stopRecording uses the list to take them out again.
        recording->elements = {videoQueue, audioQueue, mux, sink};
        for (GstElement* element : recording->elements) {
            gst_bin_add(bin, element);
        }
        // A queue's pads accept any kind of data, so the muxer's pad is named here to get one
        // picture track and one sound track.
        gst_element_link_pads(videoQueue, "src", mux, "video_%u");
        gst_element_link_pads(audioQueue, "src", mux, "audio_%u");
        gst_element_link(mux, sink);
        GstPad* pad = gst_element_get_static_pad(videoQueue, "src");
        // The probe sits behind the picture queue, so dropped pictures never reach the muxer.
        // Sound is not held back meanwhile.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, untilKeyPicture, nullptr, nullptr);
        gst_object_unref(pad);
        sources = {{player.videoTee, videoQueue}, {player.audioTee, audioQueue}};
    } else {
        GstElement* queue = make("queue");
        GstElement* convert = make("audioconvert");
        GstElement* encoder = make("lamemp3enc");
        recording->elements = {queue, convert, encoder, sink};
        for (GstElement* element : recording->elements) {
            gst_bin_add(bin, element);
        }
        gst_element_link_many(queue, convert, encoder, sink, nullptr);
        // This tee comes before the player's volume element, so neither the volume nor a mute
        // changes what is recorded.
        sources = {{player.pcmTee, queue}};
    }
    // The branch must be running before the tees feed it. An element that is still stopped refuses
    // data as flushing, and the tee would pass that result back up into the player's own stream.
    for (GstElement* element : recording->elements) {
        gst_element_sync_state_with_parent(element);
    }
    bool linked = true;
    for (auto& [tee, first] : sources) {
        // linkTee stands first in the expression so that it runs for each source, even after an
        // earlier one failed.
        linked = linkTee(tee, first, *recording) && linked;
    }
    recording->sink = sink;
    // The slot is filled even when a link failed, so the elements already in the pipeline stay
    // known and stopRecording can remove them.
    slot = std::move(recording);
    return linked ? 0 : kErrMedia;
}

// Ends a recording: the branch is cut from its tees, the end of the stream is
// sent into it, and the call returns once the file is complete (or after the
// time limit), with the branch gone from the pipeline. No recording: 0.
int GstEngine::stopRecording(void* handle, bool mp4)
{
    std::unique_ptr<Recording> recording;
    GstElement* bin = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        PlayerEntry* player = playerAt(handle);
        if (!player) {
            return kErrBadHandle;
        }
        // Moving the recording out under the lock makes this call its only owner: a second stop
        // finds the slot empty and returns 0. The rest runs without the lock, because the wait can
        // last seconds and the sample callbacks need the lock for each picture and piece of sound.
        recording = std::move(mp4 ? player->mp4 : player->mp3);
        if (!recording) {
            return 0;
        }
        // The extra reference keeps the pipeline object alive after the lock is released, until
        // the branch has been removed.
        bin = GST_ELEMENT(gst_object_ref(player->pipeline.bin));
    }
    // The promise is shared between this call and the probe, which holds its own copy and frees it
    // when the probe is removed. Neither side depends on the other still being there.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    GstPad* sinkPad = gst_element_get_static_pad(recording->sink, "sink");
    // End of stream reaches the file sink only after the muxer or encoder has pushed its last
    // bytes. For MP4 these include the index, without which the file can't be played.
    const gulong eosProbe = gst_pad_add_probe(
        sinkPad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            if (GST_EVENT_TYPE(gst_pad_probe_info_get_event(info)) == GST_EVENT_EOS) {
                (*static_cast<std::shared_ptr<std::promise<void>>*>(data))->set_value();
                // The probe goes after the first end of stream, since setting the promise twice
                // would throw.
                return GST_PAD_PROBE_REMOVE;
            }
            return GST_PAD_PROBE_OK;
        },
        new std::shared_ptr<std::promise<void>>(done),
        [](gpointer data) { delete static_cast<std::shared_ptr<std::promise<void>>*>(data); });

    for (auto& [tee, teePad] : recording->tees) {
        // The peer is fetched before unlinking, as the pad no longer knows it afterwards. It is
        // the sink pad of the branch's first queue.
        GstPad* peer = gst_pad_get_peer(teePad);
        if (peer) {
            gst_pad_unlink(teePad, peer);
        }
        gst_element_release_request_pad(tee, teePad);
        gst_object_unref(teePad);
        if (peer) {
            // Sent into the queue, the event lines up behind the data still waiting there, so that
            // data is written first. In an MP4 both queues need it, since the muxer finishes only
            // when all its inputs have ended.
            gst_pad_send_event(peer, gst_event_new_eos());
            gst_object_unref(peer);
        }
    }
    const bool complete = finished.wait_for(kFinishTimeout) == std::future_status::ready;
    if (!complete) {
        // Only needed after a timeout; otherwise the probe has already removed itself and its
        // number is no longer valid.
        gst_pad_remove_probe(sinkPad, eosProbe);
    }
    gst_object_unref(sinkPad);
    for (GstElement* element : recording->elements) {
        // Each element is stopped before it leaves the bin, because removal may drop its last
        // reference and an element must not be freed while running. This happens after a timeout
        // too.
        gst_element_set_state(element, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin), element);
    }
    gst_object_unref(bin);
    return complete ? 0 : kErrFile;
}

int GstEngine::playerStartMp3(void* handle, char* file)
{
    return startRecording(handle, false, file);
}

int GstEngine::playerStopMp3(void* handle)
{
    return stopRecording(handle, false);
}

int GstEngine::playerStartMp4(void* handle, char* file)
{
    return startRecording(handle, true, file);
}

int GstEngine::playerStopMp4(void* handle)
{
    return stopRecording(handle, true);
}

int GstEngine::playerReport(void* handle, char* pathPrefix)
{
    std::vector<std::uint8_t> picture;
    int width = 0;
    int height = 0;
    std::vector<std::int16_t> sound;
    {
        // Picture and sound are copied under the lock and encoded after it is released, so a slow
        // encoder doesn't hold up the players.
        std::lock_guard<std::mutex> lock(m_mutex);
        PlayerEntry* player = playerAt(handle);
        if (!player) {
            return kErrBadHandle;
        }
        if (!pathPrefix) {
            return kErrBadArgument;
        }
        picture = player->lastFrame;
        width = player->lastWidth;
        height = player->lastHeight;
        sound.assign(player->lastSound.begin(), player->lastSound.end());
    }
    if (picture.empty() && sound.empty()) {
        return kErrState; // nothing received yet: no evidence
    }
    // Nothing is put between prefix and name: "out/a_" gives "out/a_picture.png", and a directory
    // needs its own trailing slash.
    const std::string prefix = pathPrefix;
    int result = 0;
    if (!picture.empty()) {
        result = writePicture(picture, width, height, prefix + "picture.png");
    }
    // A failed picture ends the report, so its error is returned and no sound is written.
    if (!sound.empty() && result == 0) {
        result = writeSound(sound, prefix + "voice.mp3");
    }
    return result;
}

int GstEngine::writePicture(const std::vector<std::uint8_t>& bgrx, int width, int height,
                            const std::string& file)
{
    // Raw pixels don't tell their own size, so the caps must match the buffer: 640 by 360 at four
    // bytes a pixel is 921600 bytes. A frame rate of 0/1 marks a still picture.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width",
                                        G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                        "framerate", GST_TYPE_FRACTION, 0, 1, nullptr);
    return encodeFile(caps, bgrx.data(), bgrx.size(), "videoconvert ! pngenc snapshot=true", file);
}

int GstEngine::writeSound(const std::vector<std::int16_t>& pcm, const std::string& file)
{
    // These values must stay the same as those of the capsfilter before the player's decoded tee,
    // where the samples come from; otherwise the report plays at the wrong speed or as noise.
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                        G_TYPE_INT, 44100, "channels", G_TYPE_INT, 2, "layout",
                                        G_TYPE_STRING, "interleaved", nullptr);
    // The size is in bytes: the full ten seconds are 882000 samples, or 1764000 bytes.
    return encodeFile(caps, pcm.data(), pcm.size() * sizeof(std::int16_t),
                      "audioconvert ! lamemp3enc", file);
}

} // namespace playerapi::detail
