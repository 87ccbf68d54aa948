#pragma once

// The media engine's interface: plain functions. Status results are int, 0
// for success and an engine error code otherwise; create functions return an
// opaque handle, null on failure. Callbacks run on threads of the engine.
//
// The engine runs on GStreamer (see PlayerApiMedia.h for what it offers
// beside these functions); the callers' unit tests put a model of it in its
// place (PlayerApiBackend.h).

#include "PlayerApiExport.h"

// Called when the engine's network connection breaks.
typedef void (*Lumo_NetBrokenCallback)();
// Player events: (reserved, reserved, code); code -1 is a lost media connection.
typedef void (*Lumo_PlayerCallback)(int, void*, int);
// The group chat asks whether the user may speak: 0 yes, anything else no.
typedef int (*Lumo_StartSpeakCallback)(char*, int);
// The group chat tells that the user stopped speaking.
typedef void (*Lumo_StopSpeakCallback)();

// Engine errors.
enum Lumo_Error
{
    Lumo_Ok = 0,
    Lumo_ErrNotInitialised = -100,
    Lumo_ErrBadHandle = -101,
    Lumo_ErrNotConnected = -102,
    Lumo_ErrBadArgument = -103,
    Lumo_ErrFile = -104,
    Lumo_ErrState = -105,
    Lumo_ErrMedia = -106,   // a pipeline could not be built or started
    Lumo_ErrNoDevice = -107 // no camera and no microphone to publish
};

// Engine
PLAYERAPI_EXPORT int Lumo_init(int mode, Lumo_NetBrokenCallback netBroken);
PLAYERAPI_EXPORT int Lumo_destroy();
PLAYERAPI_EXPORT int Lumo_serverConnect(unsigned int userId, char* address, unsigned int port);
PLAYERAPI_EXPORT int Lumo_serverClose();
PLAYERAPI_EXPORT int Lumo_enterRoom(int room, int flag);
PLAYERAPI_EXPORT int Lumo_leaveRoom(int room);

// Players
PLAYERAPI_EXPORT void* Lumo_playerCreate(unsigned int userId, int* inOut, void* window,
                                         void* window2, Lumo_PlayerCallback callback,
                                         char* audioDevice);
PLAYERAPI_EXPORT int Lumo_playerStart(void* player);
PLAYERAPI_EXPORT int Lumo_playerStop(void* player);
PLAYERAPI_EXPORT int Lumo_playerStartAudio(void* player);
PLAYERAPI_EXPORT int Lumo_playerStopAudio(void* player);
PLAYERAPI_EXPORT int Lumo_playerStartVideo(void* player);
PLAYERAPI_EXPORT int Lumo_playerStopVideo(void* player);
PLAYERAPI_EXPORT int Lumo_playerDump(void* player);
PLAYERAPI_EXPORT int Lumo_playerStartMp3(void* player, char* file);
PLAYERAPI_EXPORT int Lumo_playerStopMp3(void* player);
PLAYERAPI_EXPORT int Lumo_playerStartMp4(void* player, char* file);
PLAYERAPI_EXPORT int Lumo_playerStopMp4(void* player);
PLAYERAPI_EXPORT int Lumo_playerDestroy(void* player);
PLAYERAPI_EXPORT int Lumo_playerSetVolume(void* player, int volume);
PLAYERAPI_EXPORT int Lumo_playerGetVolume(void* player);
PLAYERAPI_EXPORT int Lumo_playerSetConnectMic(void* player, int on);
// Writes the player's last picture ("<prefix>picture.png") and its last
// seconds of sound ("<prefix>voice.mp3").
PLAYERAPI_EXPORT int Lumo_playerReport(void* player, char* pathPrefix);

// Host (the own camera and microphone). A started host is on the media
// server but sends nothing of its own: its picture goes out only from
// Lumo_hostStartVideo to Lumo_hostStopVideo, its sound only from
// Lumo_hostStartAudio to Lumo_hostStopAudio (black pictures and silence
// meanwhile), and its own window shows the camera only from
// Lumo_hostStartPreview to Lumo_hostStopPreview. A player that joins
// receives what every other player of the stream receives then.
PLAYERAPI_EXPORT void* Lumo_hostCreate(void* window, char* videoDevice, char* audioDevice,
                                       int* inOut, int mode);
PLAYERAPI_EXPORT int Lumo_hostStart(void* host);
PLAYERAPI_EXPORT int Lumo_hostStop(void* host);
PLAYERAPI_EXPORT int Lumo_hostStartAudio(void* host);
PLAYERAPI_EXPORT int Lumo_hostStopAudio(void* host);
PLAYERAPI_EXPORT int Lumo_hostStartVideo(void* host);
PLAYERAPI_EXPORT int Lumo_hostStopVideo(void* host);
PLAYERAPI_EXPORT int Lumo_hostStartPreview(void* host);
PLAYERAPI_EXPORT int Lumo_hostStopPreview(void* host);
PLAYERAPI_EXPORT int Lumo_hostSetConnectMic(void* host, int on);
PLAYERAPI_EXPORT int Lumo_hosterSetVolume(void* host, int volume);
PLAYERAPI_EXPORT int Lumo_hosterGetVolume(void* host);
PLAYERAPI_EXPORT int Lumo_hostDestroy(void* host, int flag);

// Group chat (the room-wide voice channel)
PLAYERAPI_EXPORT void* Lumo_groupChatCreate(Lumo_StartSpeakCallback startSpeak,
                                            Lumo_StopSpeakCallback stopSpeak, void* window);
PLAYERAPI_EXPORT int Lumo_groupChatEnterRoom(void* chat);
PLAYERAPI_EXPORT int Lumo_groupChatLeaveRoom(void* chat);
PLAYERAPI_EXPORT int Lumo_groupChatDestroy(void* chat);
PLAYERAPI_EXPORT int Lumo_groupChatCreateSpeaker(void* chat, char* device);
PLAYERAPI_EXPORT int Lumo_groupChatStartSpeaker(void* chat);
PLAYERAPI_EXPORT int Lumo_groupChatStopSpeaker(void* chat);
PLAYERAPI_EXPORT int Lumo_groupChatDestroySpeaker(void* chat);

// Device lists: with (null, 0, 0) the number of devices; with `count`
// buffers of `size` bytes each buffer gets one NUL-terminated name (cut to
// size - 1 bytes). Returns the number of devices.
PLAYERAPI_EXPORT int Lumo_getVideoDeviceList(char** names, int count, int size);
PLAYERAPI_EXPORT int Lumo_getAudioMicDeviceList(char** names, int count, int size);
PLAYERAPI_EXPORT int Lumo_getAudioSpeakerDeviceList(char** names, int count, int size);
