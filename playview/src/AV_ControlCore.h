#pragma once

// The one implementation of AV_ControlInterface. Its operations live in
// files by topic:
//   AV_ControlCore.cpp            construction, connection, room, devices,
//                                 group chat, the audio switch
//   AV_ControlCore_Players.cpp    the players of the play window
//   AV_ControlCore_Host.cpp       the host, link microphone, microphone volume
//   AV_ControlCore_Reconnect.cpp  the reconnect event and AV_ReConnectSever
//   AV_ControlCore_Record.cpp     recording and the player report

#include "AV_ControlInterface.h"
#include "PlayView.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class MixerVolume;
class PlayWidget;
class QHBoxLayout;

namespace playview::detail {

// The play widget at `index` of a row of players (nullptr for another item).
PlayWidget* widgetAt(QHBoxLayout* row, int index);

} // namespace playview::detail
class ShowDataManager;

class PLAYVIEW_EXPORT AV_ControlCore : public AV_ControlInterface
{
    Q_OBJECT

public:
    AV_ControlCore();
    ~AV_ControlCore() override;

    bool AV_ConnectServer(const char* address, unsigned int port, quint64 userId) override;
    bool AV_CloseServer() override;
    bool AV_ReConnectSever(QString address, unsigned int port, quint64 userId,
                           quint64 roomId) override;
    bool AV_IsInit() override;
    void AV_SetPlayView(PlayView* view) override;
    bool AV_EnterRoom(quint64 roomId) override;
    bool AV_LeaveRoom() override;
    bool AV_GetVideoDeviceList(QStringList& list) override;
    bool AV_GetAudioMicDeviceList(QStringList& list) override;
    bool AV_GetAudioSpeakerDeviceList(QStringList& list) override;
    bool AV_SetPlayerUp(quint64 userId) override;
    bool AV_SetAllPlayerDown(quint64 userId) override;
    bool AV_SetAllPlayerDown() override;
    bool AV_IsReady(int) override;
    bool AV_PlayerReport() override;
    void AV_GetPlayerUserList(QList<quint64>& list) override;
    void AV_SetPlayVolume(int volume) override;
    bool AV_SetHostUp(const char* videoDevice, const char* audioDevice, int mode,
                      quint64 userId) override;
    bool AV_SetHostDown(int flag) override;
    bool AV_HostStartPreview() override;
    bool AV_HostStopPreview() override;
    bool AV_HostStartAV() override;
    bool AV_HostStopAV() override;
    bool AV_HostStartAudio() override;
    bool AV_HostStopAudio() override;
    bool AV_HostStartVideo() override;
    bool AV_HostStopVideo() override;
    bool AV_GetHostUserId(quint64& userId) override;
    bool AV_SetHostVolume(int volume) override;
    bool AV_HasHost() override;
    bool AV_HasPlayer() override;
    bool AV_GroupChatCreate(GroupChatStartSpeakFun startSpeak,
                            GroupChatStopSpeakFun stopSpeak) override;
    bool AV_GroupChatInit() override;
    bool AV_GroupChatCreateSpeaker(const char* deviceName) override;
    bool AV_GroupChatEnterRoom() override;
    bool AV_GroupChatLeaveRoom() override;
    bool AV_GroupChatMaskonSomebody(int, int) override;
    bool AV_GroupChatMaskoffSomebody(int, int) override;
    bool AV_GroupChatStartSpeaker() override;
    bool AV_GroupChatStopSpeaker() override;
    void AV_StartAudio() override;
    void AV_StopAudio() override;
    bool AV_GroupChatDestroySpeaker() override;
    bool AV_GroupChatDestroy() override;
    void AV_StartRecord() override;
    void AV_StopRecord() override;
    void AV_SetRecordPath(QString path) override;
    QString AV_GetRecordPath() override;
    bool AV_IsRecording() override;
    void AV_CancelConnectMic(quint64 value) override;
    void AV_UpdateConnectMic() override;

    virtual void AV_SetViewFlag(bool flag);
    virtual void AV_SetPlayFlag(bool flag);

    // True when the row holds a remote player of userId.
    bool IsPlayerExist(quint64 userId);
    // The host widget of the row, or null.
    PlayWidget* FindHostWidget();
    // The stored play window (null when none is set or it was destroyed).
    PlayView* playView() const { return m_pPlayView.data(); }
    int playVolume() const { return m_playVolume; }
    int hostVolume() const { return m_hostVolume; }
    quint64 roomId() const { return m_roomId; }
    MixerVolume* mixer() const { return m_pMixerVolume.get(); }

    // The reconnect event's type.
    static constexpr int kReconnectEventType = 5001;

public slots:
    void postCustomEvent() override;

protected:
    void customEvent(QEvent* event) override;

private:
    enum class PlayerUpOutcome
    {
        Running,     // the player runs and sits in the row
        Failed,      // not created; the end step still runs
        FailedAtOnce // a start failed or the engine threw: no end step
    };
    PlayerUpOutcome createPlayer(quint64 userId, ShowDataManager* data);
    QHBoxLayout* row() const;
    // Takes one widget out of the row, closes it and frees it.
    void removeFromRow(PlayWidget* widget);
    // Called off the GUI thread: queues `call` to it and answers true; on the
    // GUI thread answers false and the caller carries on.
    bool queuedToGuiThread(std::function<void()> call);

    QStringList m_speakerDevices;
    quint64 m_roomId = 0;
    QPointer<PlayView> m_pPlayView;
    std::unique_ptr<QWidget> m_pGroupChatWidget;
    int m_hostVolume = 21000;
    int m_playVolume = 30;
    QString m_recordPath;
    std::unique_ptr<MixerVolume> m_pMixerVolume;
    std::unique_ptr<QWidget> m_pMixerWindow;
    // Read by the group chat callbacks on the engine's threads.
    std::atomic<bool> m_hasPlayView{false};

    friend struct AV_ControlCoreTestAccess;
    friend int GroupChatStartSpeakCallback(char* data, int length);
    friend void GroupChatStopSpeakCallback();
};

// The group chat callbacks the core hands to the engine.
int GroupChatStartSpeakCallback(char* data, int length);
void GroupChatStopSpeakCallback();
