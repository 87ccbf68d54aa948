#pragma once

// What stands behind the engine functions of PlayerApi.h. The process uses the
// GStreamer engine; a test double of the engine (the engine model that the
// callers' unit tests link) puts itself in its place with setBackend. Each
// member is the engine function of the same name without its "Lumo_" prefix.

#include "PlayerApi.h"
#include "PlayerApiExport.h"

namespace playerapi {

class PLAYERAPI_EXPORT Backend
{
public:
    virtual ~Backend();

    virtual int init(int mode, Lumo_NetBrokenCallback netBroken) = 0;
    virtual int destroy() = 0;
    virtual int serverConnect(unsigned int userId, char* address, unsigned int port) = 0;
    virtual int serverClose() = 0;
    virtual int enterRoom(int room, int flag) = 0;
    virtual int leaveRoom(int room) = 0;

    virtual void* playerCreate(unsigned int userId, int* inOut, void* window, void* window2,
                               Lumo_PlayerCallback callback, char* audioDevice) = 0;
    virtual int playerStart(void* player) = 0;
    virtual int playerStop(void* player) = 0;
    virtual int playerStartAudio(void* player) = 0;
    virtual int playerStopAudio(void* player) = 0;
    virtual int playerStartVideo(void* player) = 0;
    virtual int playerStopVideo(void* player) = 0;
    virtual int playerDump(void* player) = 0;
    virtual int playerStartMp3(void* player, char* file) = 0;
    virtual int playerStopMp3(void* player) = 0;
    virtual int playerStartMp4(void* player, char* file) = 0;
    virtual int playerStopMp4(void* player) = 0;
    virtual int playerDestroy(void* player) = 0;
    virtual int playerSetVolume(void* player, int volume) = 0;
    virtual int playerGetVolume(void* player) = 0;
    virtual int playerSetConnectMic(void* player, int on) = 0;
    virtual int playerReport(void* player, char* pathPrefix) = 0;

    virtual void* hostCreate(void* window, char* videoDevice, char* audioDevice, int* inOut,
                             int mode) = 0;
    virtual int hostStart(void* host) = 0;
    virtual int hostStop(void* host) = 0;
    virtual int hostStartAudio(void* host) = 0;
    virtual int hostStopAudio(void* host) = 0;
    virtual int hostStartVideo(void* host) = 0;
    virtual int hostStopVideo(void* host) = 0;
    virtual int hostStartPreview(void* host) = 0;
    virtual int hostStopPreview(void* host) = 0;
    virtual int hostSetConnectMic(void* host, int on) = 0;
    virtual int hosterSetVolume(void* host, int volume) = 0;
    virtual int hosterGetVolume(void* host) = 0;
    virtual int hostDestroy(void* host, int flag) = 0;

    virtual void* groupChatCreate(Lumo_StartSpeakCallback startSpeak,
                                  Lumo_StopSpeakCallback stopSpeak, void* window) = 0;
    virtual int groupChatEnterRoom(void* chat) = 0;
    virtual int groupChatLeaveRoom(void* chat) = 0;
    virtual int groupChatDestroy(void* chat) = 0;
    virtual int groupChatCreateSpeaker(void* chat, char* device) = 0;
    virtual int groupChatStartSpeaker(void* chat) = 0;
    virtual int groupChatStopSpeaker(void* chat) = 0;
    virtual int groupChatDestroySpeaker(void* chat) = 0;

    virtual int getVideoDeviceList(char** names, int count, int size) = 0;
    virtual int getAudioMicDeviceList(char** names, int count, int size) = 0;
    virtual int getAudioSpeakerDeviceList(char** names, int count, int size) = 0;
};

// Puts `backend` (not owned; it must outlive every engine call) behind the
// engine functions; null restores the GStreamer engine. Meant to be called
// before the first engine call.
PLAYERAPI_EXPORT void setBackend(Backend* backend);

} // namespace playerapi
