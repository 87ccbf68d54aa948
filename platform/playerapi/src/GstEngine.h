#pragma once

// The media engine on GStreamer. One engine thread runs a GLib main loop of
// its own: every pipeline's bus is watched there, and the engine callbacks
// (network broken, player events, the group chat's floor) are called from it,
// never while the engine lock is held. The engine functions themselves run on
// the caller's thread under the engine lock.
//
// Streams live on the media server (nginx with its RTMP module) under the
// application "live", addressed by room and user: "<room>_<user>" carries a
// host's picture and voice, "<room>_voice<slot>" one speaker of the room's
// group chat.

#include "PlayerApiBackend.h"
#include "PlayerApiMedia.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace playerapi::detail {

// A new element of a GStreamer factory (nullptr when the plugin is missing).
inline GstElement* make(const char* factory, const char* name = nullptr)
{
    return gst_element_factory_make(factory, name);
}

// Errors of the engine functions.
enum EngineError
{
    kErrNotInitialised = Lumo_ErrNotInitialised,
    kErrBadHandle = Lumo_ErrBadHandle,
    kErrNotConnected = Lumo_ErrNotConnected,
    kErrBadArgument = Lumo_ErrBadArgument,
    kErrFile = Lumo_ErrFile,
    kErrState = Lumo_ErrState,
    kErrMedia = Lumo_ErrMedia,
    kErrNoDevice = Lumo_ErrNoDevice
};

// The application message a player's pipeline posts when its stream ends at
// the source (the pipeline is the message's source).
constexpr const char* kStreamEndedMessage = "lumo-stream-ended";

// The number of voice slots a room offers its speakers.
constexpr int kVoiceSlots = 4;

struct Device
{
    std::string name;
    GstDevice* device = nullptr; // owned reference; null for a test device
    enum class Test
    {
        None,
        Camera,
        Microphone,
        Speaker
    } test = Test::None;
};

// One running pipeline and the bus watch on the engine thread that reports it.
struct Pipeline
{
    GstElement* bin = nullptr;
    GSource* watch = nullptr;
};

struct Recording
{
    std::vector<GstElement*> elements;                 // the branch, in the pipeline's bin
    std::vector<std::pair<GstElement*, GstPad*>> tees; // tee and its request pad
    GstElement* sink = nullptr;
    std::string file;
    bool finished = false; // the end of the stream reached the file
};

struct PlayerEntry
{
    std::uint64_t id = 0;
    unsigned int userId = 0;
    void* window = nullptr;
    std::string audioDevice;
    Lumo_PlayerCallback callback = nullptr;
    Pipeline pipeline;
    GstElement* videoTee = nullptr; // compressed video, before the decoder
    GstElement* audioTee = nullptr; // compressed audio
    GstElement* pcmTee = nullptr;   // decoded audio
    GstElement* volume = nullptr;
    bool started = false;
    bool audioOn = false;
    bool videoOn = false;
    int volumePercent = 100;
    int connectMic = 0;
    bool lost = false; // the stream failed; reported once
    // The end of the running pipeline's stream was seen and its replay is
    // on its way: later news of the same end asks for nothing more.
    bool replayDue = false;
    std::unique_ptr<Recording> mp4;
    std::unique_ptr<Recording> mp3;
    PlayerStats stats;
    // The last decoded picture (BGRx) and the last seconds of sound
    // (interleaved 16-bit, 44.1 kHz stereo), for a report.
    std::vector<std::uint8_t> lastFrame;
    int lastWidth = 0;
    int lastHeight = 0;
    std::deque<std::int16_t> lastSound;
};

struct HostEntry
{
    std::uint64_t id = 0;
    void* window = nullptr;
    std::string videoDevice;
    std::string audioDevice;
    int mode = 0;
    Pipeline pipeline;
    GstElement* micVolume = nullptr;
    // The video is on (read on the streaming thread, which sends black
    // pictures in place of the camera's while it is off).
    std::shared_ptr<std::atomic<bool>> pictureOn = std::make_shared<std::atomic<bool>>(false);
    // The same for the sound (silence in place of the microphone's).
    std::shared_ptr<std::atomic<bool>> soundOn = std::make_shared<std::atomic<bool>>(false);
    bool started = false; // publishing was asked for
    // What the host's user has turned on. A started host sends no picture
    // before its video is started (only black ones), no sound before its
    // audio is started (only silence), and draws no picture of its own before
    // its preview is started: each only from its start call to its stop call,
    // whenever a player joins.
    bool audioOn = false;
    bool videoOn = false;
    bool previewOn = false;
    int connectMic = 0;
    int volume = 100; // percent of the microphone's own level
    int room = 0;
};

// Where a host's preview pictures go: the appsink's signal data.
struct HostPreview
{
    class GstEngine* engine;
    std::uint64_t id;
    void* window;
};

struct VoiceListener
{
    int slot = 0;
    Pipeline pipeline;
    GstElement* volume = nullptr;
};

struct ChatEntry
{
    std::uint64_t id = 0;
    Lumo_StartSpeakCallback startSpeak = nullptr;
    Lumo_StopSpeakCallback stopSpeak = nullptr;
    void* window = nullptr;
    bool inRoom = false;
    int room = 0;
    bool speakerCreated = false;
    std::string speakerDevice;
    bool speaking = false;
    int slot = -1; // the voice slot this speaker publishes on
    Pipeline speaker;
    std::vector<std::unique_ptr<VoiceListener>> listeners;
    PlayerStats stats; // what the listeners heard
};

class GstEngine final : public Backend
{
public:
    static GstEngine& instance();

    int init(int mode, Lumo_NetBrokenCallback netBroken) override;
    int destroy() override;
    int serverConnect(unsigned int userId, char* address, unsigned int port) override;
    int serverClose() override;
    int enterRoom(int room, int flag) override;
    int leaveRoom(int room) override;

    void* playerCreate(unsigned int userId, int* inOut, void* window, void* window2,
                       Lumo_PlayerCallback callback, char* audioDevice) override;
    int playerStart(void* player) override;
    int playerStop(void* player) override;
    int playerStartAudio(void* player) override;
    int playerStopAudio(void* player) override;
    int playerStartVideo(void* player) override;
    int playerStopVideo(void* player) override;
    int playerDump(void* player) override;
    int playerStartMp3(void* player, char* file) override;
    int playerStopMp3(void* player) override;
    int playerStartMp4(void* player, char* file) override;
    int playerStopMp4(void* player) override;
    int playerDestroy(void* player) override;
    int playerSetVolume(void* player, int volume) override;
    int playerGetVolume(void* player) override;
    int playerSetConnectMic(void* player, int on) override;
    int playerReport(void* player, char* pathPrefix) override;

    void* hostCreate(void* window, char* videoDevice, char* audioDevice, int* inOut,
                     int mode) override;
    int hostStart(void* host) override;
    int hostStop(void* host) override;
    int hostStartAudio(void* host) override;
    int hostStopAudio(void* host) override;
    int hostStartVideo(void* host) override;
    int hostStopVideo(void* host) override;
    int hostStartPreview(void* host) override;
    int hostStopPreview(void* host) override;
    int hostSetConnectMic(void* host, int on) override;
    int hosterSetVolume(void* host, int volume) override;
    int hosterGetVolume(void* host) override;
    int hostDestroy(void* host, int flag) override;

    void* groupChatCreate(Lumo_StartSpeakCallback startSpeak, Lumo_StopSpeakCallback stopSpeak,
                          void* window) override;
    int groupChatEnterRoom(void* chat) override;
    int groupChatLeaveRoom(void* chat) override;
    int groupChatDestroy(void* chat) override;
    int groupChatCreateSpeaker(void* chat, char* device) override;
    int groupChatStartSpeaker(void* chat) override;
    int groupChatStopSpeaker(void* chat) override;
    int groupChatDestroySpeaker(void* chat) override;

    int getVideoDeviceList(char** names, int count, int size) override;
    int getAudioMicDeviceList(char** names, int count, int size) override;
    int getAudioSpeakerDeviceList(char** names, int count, int size) override;

    bool playerStats(void* player, PlayerStats& stats);
    bool groupChatStats(void* chat, PlayerStats& stats);
    void setTestDevices(bool on);
    void setTestSpeakerDelay(int milliseconds);

private:
    GstEngine();
    ~GstEngine() override;

    enum class Owner
    {
        Player,
        Host,
        ChatSpeaker,
        ChatListener
    };

    // ---- engine thread and buses (GstEngine.cpp) ----
    // Watches `bin`'s bus on the engine thread; messages name `owner` and `id`.
    Pipeline watch(GstElement* bin, Owner owner, std::uint64_t id, int slot = 0);
    static void stopPipeline(Pipeline& pipeline);
    static gboolean onBusMessage(GstBus* bus, GstMessage* message, gpointer data);
    void handleBusMessage(GstMessage* message, Owner owner, std::uint64_t id, int slot);
    // Runs `work` on the engine thread (after `delayMs`), outside the engine
    // lock.
    void post(std::function<void()> work, unsigned int delayMs = 0);
    void replay(std::uint64_t id);
    std::string streamUrl(const std::string& stream) const;
    bool connectedTo(int room) const;

    // ---- devices (GstEngine_Devices.cpp) ----
    enum DeviceKind
    {
        kCameras = 0,
        kMicrophones = 1,
        kSpeakers = 2
    };
    std::vector<Device> devices(DeviceKind kind);
    int deviceList(DeviceKind kind, char** names, int count, int size);
    // A new source or sink element for the device named `name` (the first
    // device of the kind when the name is empty or unknown); null when the
    // kind has no device at all.
    GstElement* deviceElement(DeviceKind kind, const std::string& name);
    void clearDevices();

    // ---- host (GstEngine_Host.cpp) ----
    HostEntry* hostAt(void* handle);
    int buildHostPipeline(HostEntry& host);
    void applyHostSwitches(HostEntry& host);
    void restartHosts();
    static GstFlowReturn onPreviewSample(GstElement* sink, gpointer data);
    static GstPadProbeReturn onPictureToSend(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn onSoundToSend(GstPad* pad, GstPadProbeInfo* info, gpointer data);

    // ---- players (GstEngine_Player.cpp) ----
    PlayerEntry* playerAt(void* handle);
    int buildPlayerPipeline(PlayerEntry& player);
    void applyPlayerSwitches(PlayerEntry& player);
    static GstFlowReturn onVideoSample(GstElement* sink, gpointer data);
    static GstFlowReturn onSoundSample(GstElement* sink, gpointer data);
    void videoSample(std::uint64_t id, GstSample* sample);
    void soundSample(std::uint64_t id, GstSample* sample);

    // ---- recording and report (GstEngine_Record.cpp) ----
    int startRecording(void* handle, bool mp4, const char* file);
    int stopRecording(void* handle, bool mp4);
    static int writePicture(const std::vector<std::uint8_t>& bgrx, int width, int height,
                            const std::string& file);
    static int writeSound(const std::vector<std::int16_t>& pcm, const std::string& file);

    // ---- group chat (GstEngine_Voice.cpp) ----
    ChatEntry* chatAt(void* handle);
    int startSpeakerPipeline(ChatEntry& chat, int firstSlot);
    void startListeners(ChatEntry& chat);
    void stopListeners(ChatEntry& chat);
    void speakerFailed(std::uint64_t id);

    // Guards every member below. Never held while an engine callback runs
    // or while waiting for the engine thread.
    std::mutex m_mutex;
    std::condition_variable m_changed; // recordings finishing
    bool m_initialised = false;
    Lumo_NetBrokenCallback m_netBroken = nullptr;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    std::thread::id m_threadId;

    bool m_connected = false;
    unsigned int m_userId = 0;
    std::string m_address;
    unsigned int m_port = 0;
    std::vector<int> m_rooms;
    bool m_networkBroken = false; // reported once per connection

    std::uint64_t m_nextId = 1;
    std::map<void*, std::unique_ptr<PlayerEntry>> m_players;
    std::map<void*, std::unique_ptr<HostEntry>> m_hosts;
    std::map<void*, std::unique_ptr<ChatEntry>> m_chats;

    bool m_testDevices = false;
    int m_testSpeakerDelayMs = 0;
    GstDeviceMonitor* m_monitor = nullptr;
};

} // namespace playerapi::detail
