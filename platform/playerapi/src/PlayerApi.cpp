// The engine functions: each hands its call to the backend in place.

#include "PlayerApi.h"

#include "GstEngine.h"
#include "PlayerApiBackend.h"

#include <atomic>

namespace playerapi {

// Forwards every Lumo_ function to the method of the same name, without the prefix, on whichever
// backend is current at that moment. The choice is made afresh in backend() on each call: the one
// given to setBackend() if there is one, otherwise the GStreamer engine's single instance. No
// argument is checked or changed here and results come back untouched, so ranges, null handling
// and error codes are the backend's business. Handles are plain pointers with no record of their
// maker, so a player, host or chat has to be used and destroyed while the backend that created it
// is still current.
Backend::~Backend() = default;

namespace {

// Null means that no backend is installed and the engine answers. The pointer does not own its
// target: nothing here deletes it.
std::atomic<Backend*> g_backend{nullptr};

Backend& backend()
{
    // The pointer is loaded once and kept in a local, so a setBackend(nullptr) on another thread
    // cannot turn it null between the test and the dereference.
    if (Backend* installed = g_backend.load()) {
        return *installed;
    }
    // Reached only when nothing is installed, so calls made through an installed backend do not
    // touch the engine's instance.
    return detail::GstEngine::instance();
}

} // namespace

// The installed object must outlive every call that may still be running in it: the swap does not
// wait for them. Passing null goes back to the engine.
void setBackend(Backend* backend)
{
    g_backend.store(backend);
}

} // namespace playerapi

using playerapi::backend;

int Lumo_init(int mode, Lumo_NetBrokenCallback netBroken)
{
    return backend().init(mode, netBroken);
}

int Lumo_destroy()
{
    return backend().destroy();
}

// The port is passed on unnarrowed: 70000 reaches the backend as 70000, and it is the engine that
// refuses it with a non-zero result.
int Lumo_serverConnect(unsigned int userId, char* address, unsigned int port)
{
    return backend().serverConnect(userId, address, port);
}

int Lumo_serverClose()
{
    return backend().serverClose();
}

int Lumo_enterRoom(int room, int flag)
{
    return backend().enterRoom(room, flag);
}

int Lumo_leaveRoom(int room)
{
    return backend().leaveRoom(room);
}

void* Lumo_playerCreate(unsigned int userId, int* inOut, void* window, void* window2,
                        Lumo_PlayerCallback callback, char* audioDevice)
{
    return backend().playerCreate(userId, inOut, window, window2, callback, audioDevice);
}

int Lumo_playerStart(void* player)
{
    return backend().playerStart(player);
}

// With the engine, stopping joins the streaming thread that draws the pictures, so the window's
// last picture stays the last one after this returns.
int Lumo_playerStop(void* player)
{
    return backend().playerStop(player);
}

int Lumo_playerStartAudio(void* player)
{
    return backend().playerStartAudio(player);
}

int Lumo_playerStopAudio(void* player)
{
    return backend().playerStopAudio(player);
}

int Lumo_playerStartVideo(void* player)
{
    return backend().playerStartVideo(player);
}

int Lumo_playerStopVideo(void* player)
{
    return backend().playerStopVideo(player);
}

int Lumo_playerDump(void* player)
{
    return backend().playerDump(player);
}

// Mp3 and mp4 recordings are independent in the engine: one of each may run on the same player,
// but a second start of the same kind answers Lumo_ErrState.
int Lumo_playerStartMp3(void* player, char* file)
{
    return backend().playerStartMp3(player, file);
}

int Lumo_playerStopMp3(void* player)
{
    return backend().playerStopMp3(player);
}

int Lumo_playerStartMp4(void* player, char* file)
{
    return backend().playerStartMp4(player, file);
}

// The engine finishes the file here, and also answers 0 when no recording is running.
int Lumo_playerStopMp4(void* player)
{
    return backend().playerStopMp4(player);
}

int Lumo_playerDestroy(void* player)
{
    return backend().playerDestroy(player);
}

int Lumo_playerSetVolume(void* player, int volume)
{
    return backend().playerSetVolume(player, volume);
}

int Lumo_playerGetVolume(void* player)
{
    return backend().playerGetVolume(player);
}

int Lumo_playerSetConnectMic(void* player, int on)
{
    return backend().playerSetConnectMic(player, on);
}

// The engine appends its own file names to the prefix: "Report_7_" gives "Report_7_picture.png"
// and "Report_7_voice.mp3".
int Lumo_playerReport(void* player, char* pathPrefix)
{
    return backend().playerReport(player, pathPrefix);
}

void* Lumo_hostCreate(void* window, char* videoDevice, char* audioDevice, int* inOut, int mode)
{
    return backend().hostCreate(window, videoDevice, audioDevice, inOut, mode);
}

// In the engine a started host sends neither camera pictures nor microphone sound yet; those
// follow their own start calls.
int Lumo_hostStart(void* host)
{
    return backend().hostStart(host);
}

int Lumo_hostStop(void* host)
{
    return backend().hostStop(host);
}

int Lumo_hostStartAudio(void* host)
{
    return backend().hostStartAudio(host);
}

int Lumo_hostStopAudio(void* host)
{
    return backend().hostStopAudio(host);
}

int Lumo_hostStartVideo(void* host)
{
    return backend().hostStartVideo(host);
}

int Lumo_hostStopVideo(void* host)
{
    return backend().hostStopVideo(host);
}

int Lumo_hostStartPreview(void* host)
{
    return backend().hostStartPreview(host);
}

int Lumo_hostStopPreview(void* host)
{
    return backend().hostStopPreview(host);
}

int Lumo_hostSetConnectMic(void* host, int on)
{
    return backend().hostSetConnectMic(host, on);
}

// The engine takes 0 and 100 and refuses 101 with a non-zero result; this layer does not clamp.
int Lumo_hosterSetVolume(void* host, int volume)
{
    return backend().hosterSetVolume(host, volume);
}

int Lumo_hosterGetVolume(void* host)
{
    return backend().hosterGetVolume(host);
}

int Lumo_hostDestroy(void* host, int flag)
{
    return backend().hostDestroy(host, flag);
}

void* Lumo_groupChatCreate(Lumo_StartSpeakCallback startSpeak, Lumo_StopSpeakCallback stopSpeak,
                           void* window)
{
    return backend().groupChatCreate(startSpeak, stopSpeak, window);
}

int Lumo_groupChatEnterRoom(void* chat)
{
    return backend().groupChatEnterRoom(chat);
}

int Lumo_groupChatLeaveRoom(void* chat)
{
    return backend().groupChatLeaveRoom(chat);
}

int Lumo_groupChatDestroy(void* chat)
{
    return backend().groupChatDestroy(chat);
}

int Lumo_groupChatCreateSpeaker(void* chat, char* device)
{
    return backend().groupChatCreateSpeaker(chat, device);
}

int Lumo_groupChatStartSpeaker(void* chat)
{
    return backend().groupChatStartSpeaker(chat);
}

int Lumo_groupChatStopSpeaker(void* chat)
{
    return backend().groupChatStopSpeaker(chat);
}

int Lumo_groupChatDestroySpeaker(void* chat)
{
    return backend().groupChatDestroySpeaker(chat);
}

// Callers use this twice: with (nullptr, 0, 0) to learn the count, then with that many buffers of
// `size` bytes each.
int Lumo_getVideoDeviceList(char** names, int count, int size)
{
    return backend().getVideoDeviceList(names, count, size);
}

int Lumo_getAudioMicDeviceList(char** names, int count, int size)
{
    return backend().getAudioMicDeviceList(names, count, size);
}

int Lumo_getAudioSpeakerDeviceList(char** names, int count, int size)
{
    return backend().getAudioSpeakerDeviceList(names, count, size);
}
