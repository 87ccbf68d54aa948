// The model behind the engine functions: linking this library puts it in
// place of the GStreamer engine for the whole process, before main runs.

#include "ModelFunctions.h"
#include "PlayerApiBackend.h"

namespace playerapi::detail {
namespace {

// Routes the engine interface to the model's functions. Each method passes its arguments on
// unchanged and returns the result as it comes, so checks, state and scripted failures belong to
// the modelfn functions and not to this layer. The class holds no data, which is why one instance
// can serve the whole process. That instance is registered by the constructor of a global object
// at the end, during static initialisation, so a program needs no call of its own to select the
// model.
class ModelBackend final : public Backend
{
public:
    // The callback given here is of the type that dropConnection runs on an event thread, so it
    // must not assume the thread that called init.
    int init(int mode, Lumo_NetBrokenCallback netBroken) override
    {
        // The modelfn qualifier ties the call to the model's function; a bare name would be looked
        // up in this namespace and those around it.
        return modelfn::Lumo_init(mode, netBroken);
    }
    int destroy() override { return modelfn::Lumo_destroy(); }
    int serverConnect(unsigned int userId, char* address, unsigned int port) override
    {
        // The address goes on as the caller's own pointer; no copy is made at this level.
        return modelfn::Lumo_serverConnect(userId, address, port);
    }
    int serverClose() override { return modelfn::Lumo_serverClose(); }
    int enterRoom(int room, int flag) override { return modelfn::Lumo_enterRoom(room, flag); }
    int leaveRoom(int room) override { return modelfn::Lumo_leaveRoom(room); }
    void* playerCreate(unsigned int userId, int* inOut, void* window, void* window2,
                       Lumo_PlayerCallback callback, char* audioDevice) override
    {
        // Both windows are void pointers, so the compiler would not notice if they were swapped.
        // inOut is handed on as a pointer, which lets the model read the caller's int itself.
        return modelfn::Lumo_playerCreate(userId, inOut, window, window2, callback, audioDevice);
    }
    int playerStart(void* player) override { return modelfn::Lumo_playerStart(player); }
    int playerStop(void* player) override { return modelfn::Lumo_playerStop(player); }
    int playerStartAudio(void* player) override { return modelfn::Lumo_playerStartAudio(player); }
    int playerStopAudio(void* player) override { return modelfn::Lumo_playerStopAudio(player); }
    int playerStartVideo(void* player) override { return modelfn::Lumo_playerStartVideo(player); }
    int playerStopVideo(void* player) override { return modelfn::Lumo_playerStopVideo(player); }
    int playerDump(void* player) override { return modelfn::Lumo_playerDump(player); }
    int playerStartMp3(void* player, char* file) override
    {
        return modelfn::Lumo_playerStartMp3(player, file);
    }
    int playerStopMp3(void* player) override { return modelfn::Lumo_playerStopMp3(player); }
    int playerStartMp4(void* player, char* file) override
    {
        return modelfn::Lumo_playerStartMp4(player, file);
    }
    int playerStopMp4(void* player) override { return modelfn::Lumo_playerStopMp4(player); }
    int playerDestroy(void* player) override { return modelfn::Lumo_playerDestroy(player); }
    int playerSetVolume(void* player, int volume) override
    {
        // No range is applied here; the volume arrives at the model as the caller gave it.
        return modelfn::Lumo_playerSetVolume(player, volume);
    }
    int playerGetVolume(void* player) override { return modelfn::Lumo_playerGetVolume(player); }
    int playerSetConnectMic(void* player, int on) override
    {
        return modelfn::Lumo_playerSetConnectMic(player, on);
    }
    int playerReport(void* player, char* pathPrefix) override
    {
        return modelfn::Lumo_playerReport(player, pathPrefix);
    }
    void* hostCreate(void* window, char* videoDevice, char* audioDevice, int* inOut,
                     int mode) override
    {
        // The order differs from playerCreate: inOut comes after the devices, followed by mode.
        // The two device names share a type, so a swap would compile. The value set with
        // setHostCreateValue reaches the caller through inOut.
        return modelfn::Lumo_hostCreate(window, videoDevice, audioDevice, inOut, mode);
    }
    int hostStart(void* host) override { return modelfn::Lumo_hostStart(host); }
    int hostStop(void* host) override { return modelfn::Lumo_hostStop(host); }
    int hostStartAudio(void* host) override { return modelfn::Lumo_hostStartAudio(host); }
    int hostStopAudio(void* host) override { return modelfn::Lumo_hostStopAudio(host); }
    int hostStartVideo(void* host) override { return modelfn::Lumo_hostStartVideo(host); }
    int hostStopVideo(void* host) override { return modelfn::Lumo_hostStopVideo(host); }
    int hostStartPreview(void* host) override { return modelfn::Lumo_hostStartPreview(host); }
    int hostStopPreview(void* host) override { return modelfn::Lumo_hostStopPreview(host); }
    int hostSetConnectMic(void* host, int on) override
    {
        return modelfn::Lumo_hostSetConnectMic(host, on);
    }
    // Spelt "hoster" here and in the model function, unlike the neighbouring host methods;
    // override requires the name to match the base class.
    int hosterSetVolume(void* host, int volume) override
    {
        return modelfn::Lumo_hosterSetVolume(host, volume);
    }
    int hosterGetVolume(void* host) override { return modelfn::Lumo_hosterGetVolume(host); }
    int hostDestroy(void* host, int flag) override { return modelfn::Lumo_hostDestroy(host, flag); }
    void* groupChatCreate(Lumo_StartSpeakCallback startSpeak, Lumo_StopSpeakCallback stopSpeak,
                          void* window) override
    {
        // requestFloor and releaseFloor call callbacks of these two types on event threads, so
        // they can run while the creating thread is doing something else.
        return modelfn::Lumo_groupChatCreate(startSpeak, stopSpeak, window);
    }
    int groupChatEnterRoom(void* chat) override { return modelfn::Lumo_groupChatEnterRoom(chat); }
    int groupChatLeaveRoom(void* chat) override { return modelfn::Lumo_groupChatLeaveRoom(chat); }
    int groupChatDestroy(void* chat) override { return modelfn::Lumo_groupChatDestroy(chat); }
    int groupChatCreateSpeaker(void* chat, char* device) override
    {
        return modelfn::Lumo_groupChatCreateSpeaker(chat, device);
    }
    int groupChatStartSpeaker(void* chat) override
    {
        return modelfn::Lumo_groupChatStartSpeaker(chat);
    }
    int groupChatStopSpeaker(void* chat) override
    {
        return modelfn::Lumo_groupChatStopSpeaker(chat);
    }
    int groupChatDestroySpeaker(void* chat) override
    {
        return modelfn::Lumo_groupChatDestroySpeaker(chat);
    }
    int getVideoDeviceList(char** names, int count, int size) override
    {
        // The name buffers belong to the caller and are neither allocated nor checked here. count
        // and size are both int, so their order needs care in this and the next two methods.
        return modelfn::Lumo_getVideoDeviceList(names, count, size);
    }
    int getAudioMicDeviceList(char** names, int count, int size) override
    {
        return modelfn::Lumo_getAudioMicDeviceList(names, count, size);
    }
    int getAudioSpeakerDeviceList(char** names, int count, int size) override
    {
        return modelfn::Lumo_getAudioSpeakerDeviceList(names, count, size);
    }
};

// Exists for the side effect of its constructor, which makes the model the current backend.
struct Install
{
    Install()
    {
        // Static so that the object outlives this constructor; a plain local would leave the
        // registered pointer dangling as soon as the constructor returned.
        static ModelBackend model;
        setBackend(&model);
    }
};

// Nothing refers to this by name, yet removing it would leave the model unregistered. The order of
// static initialisers across source files is not fixed, so another file's initialiser cannot count
// on the model being in place.
const Install g_install;

} // namespace
} // namespace playerapi::detail
