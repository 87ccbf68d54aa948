// The engine's life, its thread and main loop, the server connection, the
// rooms and the bus messages of every pipeline.

#include "GstEngine.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace playerapi::detail {

namespace {

constexpr int kConnectTimeoutMs = 3000;

// A listener whose stream ended listens again after this pause.
constexpr unsigned int kRelistenMs = 500;
// A player whose publisher stopped asks for the stream again after this pause.
constexpr unsigned int kReplayMs = 500;
// A host whose stream broke tries to publish again after this pause.
constexpr unsigned int kRepublishMs = 1000;

// Whether something accepts TCP connections at address:port within the time
// limit. The media server speaks RTMP on that port; the streams themselves
// find out later whether it serves them.
bool reachable(const std::string& address, unsigned int port)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kConnectTimeoutMs) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    return ok;
}

struct WatchTag
{
    GstEngine* engine;
    int owner;
    std::uint64_t id;
    int slot;
};

} // namespace

GstEngine& GstEngine::instance()
{
    // Never destroyed: pipelines may still hold the engine during exit.
    static GstEngine* engine = new GstEngine;
    return *engine;
}

GstEngine::GstEngine() = default;
GstEngine::~GstEngine() = default;

int GstEngine::init(int /*mode*/, Lumo_NetBrokenCallback netBroken)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_initialised) {
        m_netBroken = netBroken;
        return 0;
    }
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        g_clear_error(&error);
        return kErrMedia;
    }
    if (const char* test = std::getenv("KORA_MEDIA_TEST_DEVICES")) {
        if (std::strcmp(test, "1") == 0) {
            m_testDevices = true;
        }
    }
    m_netBroken = netBroken;
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    // init returns only once the loop runs: a quit from destroy() that came
    // before g_main_loop_run would be forgotten by it and the join would
    // wait for ever. The first thing the running loop dispatches answers.
    std::promise<std::thread::id> running;
    auto id = running.get_future();
    GSource* ready = g_idle_source_new();
    g_source_set_callback(
        ready,
        [](gpointer data) -> gboolean {
            static_cast<std::promise<std::thread::id>*>(data)->set_value(
                std::this_thread::get_id());
            return G_SOURCE_REMOVE;
        },
        &running, nullptr);
    g_source_attach(ready, m_context);
    g_source_unref(ready);
    m_thread = std::thread([loop = m_loop] { g_main_loop_run(loop); });
    m_threadId = id.get();
    m_initialised = true;
    return 0;
}

int GstEngine::destroy()
{
    std::map<void*, std::unique_ptr<PlayerEntry>> players;
    std::map<void*, std::unique_ptr<HostEntry>> hosts;
    std::map<void*, std::unique_ptr<ChatEntry>> chats;
    std::thread thread;
    GMainLoop* loop = nullptr;
    GMainContext* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) {
            return 0;
        }
        if (std::this_thread::get_id() == m_threadId) {
            // The engine thread cannot wait for itself.
            return kErrState;
        }
        players.swap(m_players);
        hosts.swap(m_hosts);
        chats.swap(m_chats);
        thread = std::move(m_thread);
        loop = m_loop;
        context = m_context;
        m_loop = nullptr;
        m_context = nullptr;
        m_initialised = false;
        m_connected = false;
        m_rooms.clear();
        m_netBroken = nullptr;
        clearDevices();
    }
    for (auto& [handle, player] : players) {
        stopPipeline(player->pipeline);
    }
    for (auto& [handle, host] : hosts) {
        stopPipeline(host->pipeline);
    }
    for (auto& [handle, chat] : chats) {
        stopPipeline(chat->speaker);
        for (auto& listener : chat->listeners) {
            stopPipeline(listener->pipeline);
        }
    }
    g_main_loop_quit(loop);
    thread.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
    return 0;
}

int GstEngine::serverConnect(unsigned int userId, char* address, unsigned int port)
{
    std::string host;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) {
            return kErrNotInitialised;
        }
        if (!address || port == 0 || port > 65535) {
            return kErrBadArgument;
        }
        host = address;
    }
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) != 1) {
        return kErrBadArgument;
    }
    // Outside the lock: the look at the server may take its time.
    if (!reachable(host, port)) {
        return kErrNotConnected;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
        return kErrNotInitialised;
    }
    m_connected = true;
    m_networkBroken = false;
    m_userId = userId;
    m_address = host;
    m_port = port;
    return 0;
}

int GstEngine::serverClose()
{
    std::vector<Pipeline> stopped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) {
            return kErrNotInitialised;
        }
        m_connected = false;
        m_rooms.clear();
        // Hosts and speakers keep their switches: entering a room after the
        // next connection publishes them again.
        for (auto& [handle, host] : m_hosts) {
            stopped.push_back(host->pipeline);
            host->pipeline = {};
        }
        for (auto& [handle, chat] : m_chats) {
            stopped.push_back(chat->speaker);
            chat->speaker = {};
            for (auto& listener : chat->listeners) {
                stopped.push_back(listener->pipeline);
            }
            chat->listeners.clear();
            chat->inRoom = false;
        }
    }
    for (auto& pipeline : stopped) {
        stopPipeline(pipeline);
    }
    return 0;
}

int GstEngine::enterRoom(int room, int /*flag*/)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
        return kErrNotInitialised;
    }
    if (!m_connected) {
        return kErrNotConnected;
    }
    if (std::find(m_rooms.begin(), m_rooms.end(), room) == m_rooms.end()) {
        m_rooms.push_back(room);
    }
    restartHosts();
    return 0;
}

int GstEngine::leaveRoom(int room)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
        return kErrNotInitialised;
    }
    auto it = std::find(m_rooms.begin(), m_rooms.end(), room);
    if (it == m_rooms.end()) {
        return kErrState;
    }
    m_rooms.erase(it);
    return 0;
}

bool GstEngine::connectedTo(int room) const
{
    return m_connected && std::find(m_rooms.begin(), m_rooms.end(), room) != m_rooms.end();
}

std::string GstEngine::streamUrl(const std::string& stream) const
{
    return "rtmp://" + m_address + ":" + std::to_string(m_port) + "/live/" + stream;
}

// ---- pipelines and their buses ----

Pipeline GstEngine::watch(GstElement* bin, Owner owner, std::uint64_t id, int slot)
{
    Pipeline pipeline;
    pipeline.bin = bin;
    GstBus* bus = gst_element_get_bus(bin);
    pipeline.watch = gst_bus_create_watch(bus);
    gst_object_unref(bus);
    auto* tag = new WatchTag{this, static_cast<int>(owner), id, slot};
    g_source_set_callback(pipeline.watch, G_SOURCE_FUNC(&GstEngine::onBusMessage), tag,
                          [](gpointer data) { delete static_cast<WatchTag*>(data); });
    g_source_attach(pipeline.watch, m_context);
    return pipeline;
}

void GstEngine::stopPipeline(Pipeline& pipeline)
{
    if (pipeline.watch) {
        g_source_destroy(pipeline.watch);
        g_source_unref(pipeline.watch);
        pipeline.watch = nullptr;
    }
    if (pipeline.bin) {
        gst_element_set_state(pipeline.bin, GST_STATE_NULL);
        gst_object_unref(pipeline.bin);
        pipeline.bin = nullptr;
    }
}

gboolean GstEngine::onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* tag = static_cast<WatchTag*>(data);
    tag->engine->handleBusMessage(message, static_cast<Owner>(tag->owner), tag->id, tag->slot);
    return G_SOURCE_CONTINUE;
}

void GstEngine::post(std::function<void()> work, unsigned int delayMs)
{
    GMainContext* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        context = m_context ? g_main_context_ref(m_context) : nullptr;
    }
    if (!context) {
        return;
    }
    auto* job = new std::function<void()>(std::move(work));
    GSource* source = delayMs ? g_timeout_source_new(delayMs) : g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, context);
    g_source_unref(source);
    g_main_context_unref(context);
}

// Runs on the engine thread. An error or the end of a stream that the engine
// did not ask for is a lost connection: a player reports it through its
// callback with -1, a host or a speaker through the network-broken callback
// (once until the next connection). A player hears of the end of its stream
// twice, at the source and once it has passed every sink; the first asks for
// the stream again.
void GstEngine::handleBusMessage(GstMessage* message, Owner owner, std::uint64_t id, int slot)
{
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ELEMENT) {
        const GstStructure* s = gst_message_get_structure(message);
        if (!s || !gst_structure_has_name(s, "level")) {
            return;
        }
        // The level element reports the peak of each channel in dB.
        const GValue* peaks = gst_structure_get_value(s, "peak");
        // The level element still reports a GValueArray.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (!peaks || !G_VALUE_HOLDS_BOXED(peaks)) {
            return;
        }
        auto* array = static_cast<GValueArray*>(g_value_get_boxed(peaks));
        double loudest = 0.0;
        for (guint i = 0; array && i < array->n_values; ++i) {
            const double db = g_value_get_double(g_value_array_get_nth(array, i));
            loudest = std::max(loudest, std::pow(10.0, db / 20.0));
        }
        G_GNUC_END_IGNORE_DEPRECATIONS
        std::lock_guard<std::mutex> lock(m_mutex);
        PlayerStats* stats = nullptr;
        for (auto& [handle, player] : m_players) {
            if (owner == Owner::Player && player->id == id) {
                stats = &player->stats;
            }
        }
        for (auto& [handle, chat] : m_chats) {
            if (owner == Owner::ChatListener && chat->id == id) {
                stats = &chat->stats;
            }
        }
        if (stats) {
            ++stats->soundBuffers;
            stats->lastLevel = loudest;
            stats->peakLevel = std::max(stats->peakLevel, loudest);
        }
        return;
    }
    const bool streamEnded =
        type == GST_MESSAGE_APPLICATION && gst_message_has_name(message, kStreamEndedMessage);
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_EOS &&
        !(streamEnded && owner == Owner::Player)) {
        return;
    }
    if (owner == Owner::Player) {
        if (type != GST_MESSAGE_ERROR) {
            // The end of a stream is also what a player sees when its
            // publisher stops: while the server still answers, the player
            // waits for the stream again; otherwise the connection is lost.
            // Only the end of the player's running pipeline counts, once.
            std::string address;
            unsigned int port = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                PlayerEntry* ended = nullptr;
                for (auto& [handle, player] : m_players) {
                    if (player->id == id) {
                        ended = player.get();
                    }
                }
                if (!ended || !ended->started || ended->lost || ended->replayDue ||
                    GST_MESSAGE_SRC(message) != GST_OBJECT_CAST(ended->pipeline.bin)) {
                    return;
                }
                ended->replayDue = true;
                address = m_address;
                port = m_port;
            }
            if (reachable(address, port)) {
                post([this, id] { replay(id); }, kReplayMs);
                return;
            }
        }
        Lumo_PlayerCallback callback = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [handle, player] : m_players) {
                if (player->id == id && player->started && !player->lost) {
                    player->lost = true;
                    callback = player->callback;
                }
            }
        }
        if (callback) {
            callback(0, nullptr, -1);
        }
        return;
    }
    if (owner == Owner::ChatListener) {
        // The slot's speaker stopped or the server went away: listen again
        // a little later while the chat is still in a room of the connection.
        Pipeline ended;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [handle, chat] : m_chats) {
                auto& listeners = chat->listeners;
                for (auto it = listeners.begin(); chat->id == id && it != listeners.end(); ++it) {
                    if ((*it)->slot == slot) {
                        ended = (*it)->pipeline;
                        listeners.erase(it);
                        break;
                    }
                }
            }
        }
        stopPipeline(ended);
        post(
            [this, id] {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (auto& [handle, chat] : m_chats) {
                    if (chat->id == id && chat->inRoom && connectedTo(chat->room)) {
                        startListeners(*chat);
                    }
                }
            },
            kRelistenMs);
        return;
    }
    if (owner == Owner::ChatSpeaker && type == GST_MESSAGE_ERROR) {
        // A slot taken by another speaker refuses the stream: try the next.
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const bool taken = error && error->message && std::strstr(error->message, "BadName");
        g_clear_error(&error);
        if (taken) {
            speakerFailed(id);
            return;
        }
    }
    if (owner == Owner::Host) {
        // A lost host publishes again, once a second while the connection is
        // meant to be up, and at once when a room is entered after the next
        // connection.
        Pipeline ended;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [handle, host] : m_hosts) {
                if (host->id == id) {
                    ended = host->pipeline;
                    host->pipeline = {};
                    host->micVolume = nullptr;
                }
            }
        }
        stopPipeline(ended);
        post(
            [this] {
                std::lock_guard<std::mutex> lock(m_mutex);
                restartHosts();
            },
            kRepublishMs);
    }
    Lumo_NetBrokenCallback netBroken = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connected && !m_networkBroken) {
            m_networkBroken = true;
            netBroken = m_netBroken;
        }
    }
    if (netBroken) {
        netBroken();
    }
}

// On the engine thread: a started player whose publisher stopped plays its
// stream again (the server holds it until the publisher is back). What the
// sound output still held of the ended stream goes with its pipeline.
void GstEngine::replay(std::uint64_t id)
{
    Pipeline ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [handle, player] : m_players) {
            // A player stopped and started meanwhile plays a stream that has
            // not ended.
            if (player->id != id || !player->started || player->lost || !player->replayDue) {
                continue;
            }
            ended = player->pipeline;
            player->pipeline = {};
            player->videoTee = player->audioTee = player->pcmTee = player->volume = nullptr;
            // Recordings of the ended stream are over.
            player->mp4.reset();
            player->mp3.reset();
            buildPlayerPipeline(*player);
        }
    }
    stopPipeline(ended);
}

// ---- statistics ----

bool GstEngine::playerStats(void* handle, PlayerStats& stats)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PlayerEntry* player = playerAt(handle);
    if (!player) {
        return false;
    }
    stats = player->stats;
    return true;
}

bool GstEngine::groupChatStats(void* handle, PlayerStats& stats)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ChatEntry* chat = chatAt(handle);
    if (!chat) {
        return false;
    }
    stats = chat->stats;
    return true;
}

void GstEngine::setTestDevices(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_testDevices = on;
}

void GstEngine::setTestSpeakerDelay(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_testSpeakerDelayMs = std::max(milliseconds, 0);
}

} // namespace playerapi::detail
