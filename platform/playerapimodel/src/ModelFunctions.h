/*
 * Declares the modelled engine calls, which work on one shared engine state and report through
 * their return values. A session starts with init; connecting comes next and is needed before a
 * room is entered or a player or host is started. The create functions hand out opaque handles
 * that stay valid until the matching destroy call or Lumo_destroy. Calls returning int give
 * Lumo_Ok or an error code, except that the volume getters return -1 on failure and the device
 * lists return a count.
 */
#pragma once

// The engine functions of the model, each named as the engine function it
// stands in for.

#include "PlayerApi.h"

namespace playerapi::detail::modelfn {

int Lumo_init(int mode, Lumo_NetBrokenCallback netBroken);
int Lumo_destroy();
int Lumo_serverConnect(unsigned int userId, char* address, unsigned int port);
int Lumo_serverClose();
int Lumo_enterRoom(int room, int flag);
int Lumo_leaveRoom(int room);
// Returns null on failure. The value behind inOut is read, not written.
void* Lumo_playerCreate(unsigned int userId, int* inOut, void* window, void* window2,
                        Lumo_PlayerCallback callback, char* audioDevice);
int Lumo_playerStart(void* player);
int Lumo_playerStop(void* player);
int Lumo_playerStartAudio(void* player);
int Lumo_playerStopAudio(void* player);
int Lumo_playerStartVideo(void* player);
int Lumo_playerStopVideo(void* player);
int Lumo_playerDump(void* player);
int Lumo_playerStartMp3(void* player, char* file);
int Lumo_playerStopMp3(void* player);
int Lumo_playerStartMp4(void* player, char* file);
int Lumo_playerStopMp4(void* player);
int Lumo_playerDestroy(void* player);
int Lumo_playerSetVolume(void* player, int volume);
int Lumo_playerGetVolume(void* player);
int Lumo_playerSetConnectMic(void* player, int on);
// The prefix goes directly in front of the two file names.
int Lumo_playerReport(void* player, char* pathPrefix);
// Returns null on failure; on success a non-null inOut receives the creation value.
void* Lumo_hostCreate(void* window, char* videoDevice, char* audioDevice, int* inOut, int mode);
int Lumo_hostStart(void* host);
int Lumo_hostStop(void* host);
int Lumo_hostStartAudio(void* host);
int Lumo_hostStopAudio(void* host);
int Lumo_hostStartVideo(void* host);
int Lumo_hostStopVideo(void* host);
int Lumo_hostStartPreview(void* host);
int Lumo_hostStopPreview(void* host);
int Lumo_hostSetConnectMic(void* host, int on);
int Lumo_hosterSetVolume(void* host, int volume);
int Lumo_hosterGetVolume(void* host);
int Lumo_hostDestroy(void* host, int flag);
void* Lumo_groupChatCreate(Lumo_StartSpeakCallback startSpeak, Lumo_StopSpeakCallback stopSpeak,
                           void* window);
int Lumo_groupChatEnterRoom(void* chat);
int Lumo_groupChatLeaveRoom(void* chat);
int Lumo_groupChatDestroy(void* chat);
int Lumo_groupChatCreateSpeaker(void* chat, char* device);
int Lumo_groupChatStartSpeaker(void* chat);
int Lumo_groupChatStopSpeaker(void* chat);
int Lumo_groupChatDestroySpeaker(void* chat);
// In this and the next two, size is the length of each buffer, terminator included.
int Lumo_getVideoDeviceList(char** names, int count, int size);
int Lumo_getAudioMicDeviceList(char** names, int count, int size);
int Lumo_getAudioSpeakerDeviceList(char** names, int count, int size);

} // namespace playerapi::detail::modelfn
