// The group chat: the room's voice channel. A room offers kVoiceSlots voice
// streams; a speaker who is given the floor publishes its microphone on the
// first free one (the media server refuses a second publisher of a stream),
// and every member of the room listens to all the others, the sound server
// mixing them.

#include "GstEngine.h"

#include <cstring>

namespace playerapi::detail {

namespace {

// Links the first pad the demuxer offers, whatever its name: a voice stream is published with
// sound only. `data` is the queue in the same pipeline.
void linkDemuxedSound(GstElement*, GstPad* pad, gpointer data)
{
    auto* queue = static_cast<GstElement*>(data);
    GstPad* sink = gst_element_get_static_pad(queue, "sink");
    if (!gst_pad_is_linked(sink)) {
        gst_pad_link(pad, sink);
    }
    gst_object_unref(sink);
}

// Room 12 and slot 0 give "12_voice0". Speaker and listeners both build the name here, so they
// always meet on the same stream.
std::string voiceStream(int room, int slot)
{
    return std::to_string(room) + "_voice" + std::to_string(slot);
}

} // namespace

// The caller must hold the engine lock, also while it uses the result. The handle serves only as a
// key and is not followed, so an unknown one gives null.
ChatEntry* GstEngine::chatAt(void* handle)
{
    auto it = m_chats.find(handle);
    return it == m_chats.end() ? nullptr : it->second.get();
}

void* GstEngine::groupChatCreate(Lumo_StartSpeakCallback startSpeak,
                                 Lumo_StopSpeakCallback stopSpeak, void* window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
        return nullptr;
    }
    auto chat = std::make_unique<ChatEntry>();
    // Posted work and pipeline messages refer to the chat by this number and not by its address,
    // so work that arrives after the chat is destroyed finds nothing.
    chat->id = m_nextId++;
    chat->startSpeak = startSpeak;
    chat->stopSpeak = stopSpeak;
    chat->window = window;
    void* handle = chat.get();
    m_chats.emplace(handle, std::move(chat));
    return handle;
}

// With the engine lock held: one listener per slot but the own.
void GstEngine::startListeners(ChatEntry& chat)
{
    // Safe to repeat: a slot that already has a listener is skipped, so callers use it to fill
    // whatever is absent. With own slot 1 it opens 0, 2 and so on; with slot -1, not publishing,
    // it opens them all.
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        if (slot == chat.slot) {
            continue;
        }
        bool listening = false;
        for (auto& listener : chat.listeners) {
            listening = listening || listener->slot == slot;
        }
        if (listening) {
            continue;
        }
        GstElement* bin = gst_pipeline_new(nullptr);
        GstElement* source = make("rtmp2src");
        GstElement* demux = make("flvdemux");
        GstElement* queue = make("queue");
        GstElement* parse = make("aacparse");
        GstElement* decoder = make("avdec_aac");
        GstElement* convert = make("audioconvert");
        GstElement* resample = make("audioresample");
        GstElement* volume = make("volume");
        GstElement* level = make("level");
        GstElement* output = deviceElement(kSpeakers, "");
        // Without an output the stream is still received and its level measured.
        if (!output) {
            output = make("fakesink");
        }
        g_object_set(level, "post-messages", TRUE, "interval", guint64(100 * GST_MSECOND), nullptr);
        const std::string url = streamUrl(voiceStream(chat.room, slot));
        g_object_set(source, "location", url.c_str(), nullptr);
        gst_bin_add_many(GST_BIN(bin), source, demux, queue, parse, decoder, convert, resample,
                         volume, level, output, nullptr);
        gst_element_link(source, demux);
        gst_element_link_many(queue, parse, decoder, convert, resample, volume, level, output,
                              nullptr);
        g_signal_connect(demux, "pad-added", G_CALLBACK(linkDemuxedSound), queue);
        auto listener = std::make_unique<VoiceListener>();
        listener->slot = slot;
        listener->volume = volume;
        // The slot is passed along with the chat's id, because one chat has several listener
        // pipelines.
        listener->pipeline = watch(bin, Owner::ChatListener, chat.id, slot);
        gst_element_set_state(bin, GST_STATE_PLAYING);
        chat.listeners.push_back(std::move(listener));
    }
}

void GstEngine::stopListeners(ChatEntry& chat)
{
    // The pipelines are stopped before the list is cleared, as the list is where the chat keeps
    // them.
    for (auto& listener : chat.listeners) {
        stopPipeline(listener->pipeline);
    }
    chat.listeners.clear();
}

// With the engine lock held: publishes the microphone on `firstSlot`; when
// the server refuses it, speakerFailed moves on to the next slot.
int GstEngine::startSpeakerPipeline(ChatEntry& chat, int firstSlot)
{
    // The floor may be granted after the room was left or the connection lost, so both are checked
    // again here.
    if (!chat.inRoom || !connectedTo(chat.room)) {
        return kErrNotConnected;
    }
    // This ends the search through the slots: speakerFailed counts upwards and takes the error as
    // a sign that none is left.
    if (firstSlot >= kVoiceSlots) {
        return kErrState;
    }
    // The device is looked up before anything is built, so there is nothing to clean up when it is
    // absent.
    GstElement* microphone = deviceElement(kMicrophones, chat.speakerDevice);
    if (!microphone) {
        return kErrNoDevice;
    }
    GstElement* bin = gst_pipeline_new(nullptr);
    GstElement* convert = make("audioconvert");
    GstElement* resample = make("audioresample");
    GstElement* encoder = make("voaacenc");
    GstElement* parse = make("aacparse");
    GstElement* queue = make("queue");
    GstElement* mux = make("flvmux");
    GstElement* out = make("rtmp2sink");
    // The output is a live connection, where the muxer can't go back to fill in a header at the
    // end.
    g_object_set(mux, "streamable", TRUE, nullptr);
    const std::string url = streamUrl(voiceStream(chat.room, firstSlot));
    // Sound is sent as soon as it is encoded and not held until its time on the clock.
    g_object_set(out, "location", url.c_str(), "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(bin), microphone, convert, resample, encoder, parse, queue, mux, out,
                     nullptr);
    gst_element_link_many(microphone, convert, resample, encoder, parse, queue, mux, out, nullptr);
    chat.slot = firstSlot;
    // The own slot is not listened to.
    for (auto it = chat.listeners.begin(); it != chat.listeners.end(); ++it) {
        // Otherwise the speakers would play back the user's own voice. The loop must stop after
        // the erase, which invalidates the iterator; startListeners keeps at most one listener per
        // slot, so there is no second to find.
        if ((*it)->slot == firstSlot) {
            stopPipeline((*it)->pipeline);
            chat.listeners.erase(it);
            break;
        }
    }
    chat.speaker = watch(bin, Owner::ChatSpeaker, chat.id);
    if (gst_element_set_state(bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stopPipeline(chat.speaker);
        return kErrMedia;
    }
    // 0 means only that the pipeline has started. The server's refusal comes later and arrives
    // through speakerFailed.
    return 0;
}

// On the engine thread: the server refused the slot; try the next one.
void GstEngine::speakerFailed(std::uint64_t id)
{
    Lumo_StopSpeakCallback stopSpeak = nullptr;
    Pipeline refused;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [handle, chat] : m_chats) {
            // The user may have stopped speaking before the refusal was handled; then no further
            // slot is tried.
            if (chat->id != id || !chat->speaking) {
                continue;
            }
            // The refused pipeline is set aside because startSpeakerPipeline stores a new one in
            // its place. It is stopped below, once the lock is released.
            refused = chat->speaker;
            chat->speaker = {};
            // Refused on slot 0, the speaker tries 1, then 2, one refusal at a time, until
            // kVoiceSlots is reached.
            const int next = chat->slot + 1;
            chat->slot = -1;
            // Any error ends the attempt, so an absent microphone or a lost connection gives up
            // the floor as well.
            if (startSpeakerPipeline(*chat, next) != 0) {
                // Every slot is taken: the floor is lost.
                chat->speaking = false;
                stopSpeak = chat->stopSpeak;
            }
            // The refused slot is in use by someone else, so it now needs a listener. This runs
            // after the new slot is set, which keeps that one out.
            startListeners(*chat);
        }
    }
    stopPipeline(refused);
    if (stopSpeak) {
        // Called without the lock: the callback may call back into the engine, and the mutex can't
        // be locked twice by one thread.
        stopSpeak();
    }
}

int GstEngine::groupChatEnterRoom(void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ChatEntry* chat = chatAt(handle);
    if (!chat) {
        return kErrBadHandle;
    }
    if (m_rooms.empty() || !m_connected) {
        return kErrNotConnected;
    }
    // The chat joins the room entered last and keeps its number, as later changes to m_rooms don't
    // reach it.
    chat->room = m_rooms.back();
    chat->inRoom = true;
    // A speaker started outside a room has nowhere to publish, so the microphone goes out from
    // here.
    if (chat->speaking && !chat->speaker.bin) {
        startSpeakerPipeline(*chat, 0);
    }
    // Comes after the speaker, so that the own slot is already known and gets no listener.
    startListeners(*chat);
    return 0;
}

int GstEngine::groupChatLeaveRoom(void* handle)
{
    // The pipelines are collected under the lock and stopped after it, so that the engine isn't
    // held up while they shut down.
    std::vector<Pipeline> stopped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ChatEntry* chat = chatAt(handle);
        if (!chat) {
            return kErrBadHandle;
        }
        // `speaking` is left as it is, so a chat that enters a room again goes on publishing.
        chat->inRoom = false;
        stopped.push_back(chat->speaker);
        chat->speaker = {};
        chat->slot = -1;
        for (auto& listener : chat->listeners) {
            stopped.push_back(listener->pipeline);
        }
        chat->listeners.clear();
    }
    for (auto& pipeline : stopped) {
        stopPipeline(pipeline);
    }
    return 0;
}

int GstEngine::groupChatDestroy(void* handle)
{
    // Leaving first stops the pipelines while the entry still exists; an unknown handle ends the
    // call here.
    if (groupChatLeaveRoom(handle) != 0) {
        return kErrBadHandle;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chats.erase(handle);
    return 0;
}

int GstEngine::groupChatCreateSpeaker(void* handle, char* device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ChatEntry* chat = chatAt(handle);
    if (!chat) {
        return kErrBadHandle;
    }
    chat->speakerCreated = true;
    // Only the name is kept. The device is opened by startSpeakerPipeline, so a new name takes
    // effect the next time the microphone is published, not on a running speaker.
    chat->speakerDevice = device ? device : "";
    return 0;
}

// Asks for the floor through the start-speak callback on the engine thread;
// once it is granted the microphone is published.
int GstEngine::groupChatStartSpeaker(void* handle)
{
    std::uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ChatEntry* chat = chatAt(handle);
        if (!chat) {
            return kErrBadHandle;
        }
        if (!chat->speakerCreated) {
            return kErrState;
        }
        if (chat->speaking) {
            return 0;
        }
        // Set before the answer is known, so a second call doesn't ask again, and a stop that
        // comes first can withdraw the request by clearing it.
        chat->speaking = true;
        id = chat->id;
    }
    post([this, id] {
        Lumo_StartSpeakCallback startSpeak = nullptr;
        std::string who;
        int room = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [handle, chat] : m_chats) {
                if (chat->id == id && chat->speaking) {
                    startSpeak = chat->startSpeak;
                    who = std::to_string(m_userId);
                    room = chat->room;
                }
            }
        }
        // The lock is released during the callback, which may take long or call the engine. 0
        // grants the floor, as does having no callback; `who` lives only as long as this task.
        const int answer = startSpeak ? startSpeak(who.data(), room) : 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [handle, chat] : m_chats) {
            // Looked up again because the chat may have been stopped or destroyed while the
            // callback ran.
            if (chat->id != id || !chat->speaking) {
                continue;
            }
            if (answer != 0) {
                chat->speaking = false; // the floor was refused
            } else if (chat->inRoom && !chat->speaker.bin) {
                // Outside a room the floor is kept without publishing, and groupChatEnterRoom
                // starts the microphone later.
                startSpeakerPipeline(*chat, 0);
            }
        }
    });
    return 0;
}

int GstEngine::groupChatStopSpeaker(void* handle)
{
    Pipeline stopped;
    Lumo_StopSpeakCallback stopSpeak = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ChatEntry* chat = chatAt(handle);
        if (!chat) {
            return kErrBadHandle;
        }
        if (chat->speaking) {
            // The callback is kept only if the chat was speaking, so stopping twice reports the
            // end once.
            stopSpeak = chat->stopSpeak;
        }
        chat->speaking = false;
        stopped = chat->speaker;
        chat->speaker = {};
        chat->slot = -1;
        if (chat->inRoom) {
            // The slot just given up is free for others, so it gets a listener too.
            startListeners(*chat);
        }
    }
    stopPipeline(stopped);
    if (stopSpeak) {
        // Posted to the engine thread, so the callback doesn't run inside the caller's own call.
        post([stopSpeak] { stopSpeak(); });
    }
    return 0;
}

int GstEngine::groupChatDestroySpeaker(void* handle)
{
    const int result = groupChatStopSpeaker(handle);
    if (result != 0) {
        return result;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The lock was released after the stop, so the chat may be gone by now; that still counts as
    // success. Afterwards groupChatStartSpeaker answers kErrState until a speaker is created
    // again.
    ChatEntry* chat = chatAt(handle);
    if (chat) {
        chat->speakerCreated = false;
        chat->speakerDevice.clear();
    }
    return 0;
}

} // namespace playerapi::detail
