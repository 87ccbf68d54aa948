#pragma once

// The audio/video core that the play window library offers the room:
// connecting to the media server, entering and leaving the media room, the
// players of the play window, the own camera and microphone (the host), link
// microphone, the group chat, recording, reports and reconnecting.
//
// AV_CreateInstance returns the process's one core. It belongs to the GUI
// thread: its operations walk the play window's player row. The operations
// that the room panel's relayed-command handlers call (AV_StartAudio,
// AV_StopAudio, AV_GroupChatStartSpeaker, AV_GroupChatStopSpeaker,
// AV_SetPlayVolume, AV_CancelConnectMic) hand themselves to the GUI thread
// when called on another thread and return at once; AV_SetHostVolume only
// touches the microphone mixer and runs on any thread.

#include "PlayViewExport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class PlayView;

// Group chat callbacks, called by the media engine on its own threads: the
// start-speak callback answers 0 when the user may speak, -1 otherwise.
typedef int (*GroupChatStartSpeakFun)(char* data, int length);
typedef void (*GroupChatStopSpeakFun)();

class PLAYVIEW_EXPORT AV_ControlInterface : public QWidget
{
    Q_OBJECT

public:
    AV_ControlInterface() : QWidget(nullptr) {}
    ~AV_ControlInterface() override = default;

    virtual bool AV_ConnectServer(const char* address, unsigned int port, quint64 userId) = 0;
    virtual bool AV_CloseServer() = 0;
    virtual bool AV_ReConnectSever(QString address, unsigned int port, quint64 userId,
                                   quint64 roomId) = 0;
    virtual bool AV_IsInit() = 0;
    virtual void AV_SetPlayView(PlayView* view) = 0;
    virtual bool AV_EnterRoom(quint64 roomId) = 0;
    virtual bool AV_LeaveRoom() = 0;
    virtual bool AV_GetVideoDeviceList(QStringList& list) = 0;
    virtual bool AV_GetAudioMicDeviceList(QStringList& list) = 0;
    virtual bool AV_GetAudioSpeakerDeviceList(QStringList& list) = 0;
    virtual bool AV_SetPlayerUp(quint64 userId) = 0;
    virtual bool AV_SetAllPlayerDown(quint64 userId) = 0;
    virtual bool AV_SetAllPlayerDown() = 0;
    virtual bool AV_IsReady(int) = 0;
    virtual bool AV_PlayerReport() = 0;
    virtual void AV_GetPlayerUserList(QList<quint64>& list) = 0;
    virtual void AV_SetPlayVolume(int volume) = 0;
    virtual bool AV_SetHostUp(const char* videoDevice, const char* audioDevice, int mode,
                              quint64 userId) = 0;
    virtual bool AV_SetHostDown(int flag) = 0;
    virtual bool AV_HostStartPreview() = 0;
    virtual bool AV_HostStopPreview() = 0;
    virtual bool AV_HostStartAV() = 0;
    virtual bool AV_HostStopAV() = 0;
    virtual bool AV_HostStartAudio() = 0;
    virtual bool AV_HostStopAudio() = 0;
    virtual bool AV_HostStartVideo() = 0;
    virtual bool AV_HostStopVideo() = 0;
    virtual bool AV_GetHostUserId(quint64& userId) = 0;
    virtual bool AV_SetHostVolume(int volume) = 0;
    virtual bool AV_HasHost() = 0;
    virtual bool AV_HasPlayer() = 0;
    virtual bool AV_GroupChatCreate(GroupChatStartSpeakFun startSpeak,
                                    GroupChatStopSpeakFun stopSpeak) = 0;
    virtual bool AV_GroupChatInit() = 0;
    virtual bool AV_GroupChatCreateSpeaker(const char* deviceName) = 0;
    virtual bool AV_GroupChatEnterRoom() = 0;
    virtual bool AV_GroupChatLeaveRoom() = 0;
    virtual bool AV_GroupChatMaskonSomebody(int, int) = 0;
    virtual bool AV_GroupChatMaskoffSomebody(int, int) = 0;
    virtual bool AV_GroupChatStartSpeaker() = 0;
    virtual bool AV_GroupChatStopSpeaker() = 0;
    virtual void AV_StartAudio() = 0;
    virtual void AV_StopAudio() = 0;
    virtual bool AV_GroupChatDestroySpeaker() = 0;
    virtual bool AV_GroupChatDestroy() = 0;
    virtual void AV_StartRecord() = 0;
    virtual void AV_StopRecord() = 0;
    virtual void AV_SetRecordPath(QString path) = 0;
    virtual QString AV_GetRecordPath() = 0;
    virtual bool AV_IsRecording() = 0;
    virtual void postCustomEvent() = 0;
    virtual void AV_CancelConnectMic(quint64 value) = 0;
    virtual void AV_UpdateConnectMic() = 0;
};

// The process's one core, made on the first call (on the GUI thread; a first
// call from another thread has it made there) and never freed.
PLAYVIEW_EXPORT AV_ControlInterface* AV_CreateInstance();

// The instance AV_CreateInstance returns; null before the first call.
extern PLAYVIEW_EXPORT AV_ControlInterface* g_pAVInstance;
