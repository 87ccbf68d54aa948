// The panel's media side: connecting the media server on the microphone-
// state answer, entering the channel's media room, the relayed audio/video
// commands of AvBridge, going on and off the microphone as host, and taking
// everything down when the room is left.

#include "AV_ControlInterface.h"
#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "HttpReqAndRes.h"
#include "MediaServerAddress.h"
#include "QChanelDateManger.h"
#include "ShowDataManager.h"
#include "ShowPanelWidget.h"
#include "UserDBControl.h"
#include "panel/PanelLog.h"
#include "ui_ShowPanelWidget.h"

#include <QMessageBox>
#include <QMutexLocker>
#include <QStringList>

using roompanel::detail::kReconnectLog;
using roompanel::detail::panelLog;

namespace {

const QString kConnectPrefix = QStringLiteral("ShowPanelWidget::Slot_ConnectAVServer():");

} // namespace

void ShowPanelWidget::Slot_ConnectAVServer()
{
    panelLog(kReconnectLog,
             kConnectPrefix +
                 QStringLiteral("获取麦状态响应-->连接媒体服务器----------------start"),
             __LINE__);
    ShowDataManager* data = ShowDataManager::instance();
    AV_ControlInterface* core = AV_CreateInstance();
    AvBridge* bridge = AvBridge::CreateInstance();
    if (!data || !core || !bridge) {
        return;
    }

    QString address;
    int port = 0;
    {
        QChanelDateManger* web = QChanelDateManger::instance();
        QMutexLocker lock(HttpReqAndRes::replyDataMutex());
        address = web->m_strAVServerIp;
        port = web->m_nAVServerPort;
    }
    data->m_strAVServerIp = address;
    data->m_nAVServerPort = port;
    const QByteArray addressBytes = address.toLatin1();

    if (data->m_bAVServerConnected) {
        panelLog(
            kReconnectLog,
            kConnectPrefix +
                QStringLiteral("获取麦状态响应-->连接媒体服务器[媒体服务器已连接，不再重复连接]。"),
            __LINE__);
    } else {
        panelLog(kReconnectLog,
                 kConnectPrefix + QStringLiteral("获取麦状态响应-->判断媒体服务未连接."), __LINE__);
        if (!ui->AVPlayWnd) {
            panelLog(kReconnectLog,
                     kConnectPrefix + QStringLiteral("获取麦状态响应-->ui.AVPlayWnd == NULL!!"),
                     __LINE__);
            panelLog(kReconnectLog,
                     kConnectPrefix +
                         QStringLiteral("获取麦状态响应-->连接媒体服务器----------------End\n"),
                     __LINE__);
            return;
        }
        core->AV_SetPlayView(ui->AVPlayWnd);
        // The address comes from a web look-up: only a numeric IPv4 address
        // and a port 1-65535 reach the media engine.
        const bool addressValid = playview::isMediaServerAddress(address, port);
        if (!addressValid) {
            panelLog(kReconnectLog,
                     kConnectPrefix +
                         QStringLiteral("媒体服务器地址无效[%1:%2]").arg(address).arg(port),
                     __LINE__);
        }
        const bool connected =
            addressValid &&
            core->AV_ConnectServer(addressBytes.constData(), static_cast<unsigned int>(port),
                                   static_cast<quint64>(data->currentUserId()));
        m_bAVConnected = connected;
        data->m_bAVServerConnected = connected;
        if (connected) {
            panelLog(kReconnectLog,
                     kConnectPrefix + QStringLiteral("获取麦状态响应-->连接媒体服务器成功."),
                     __LINE__);
            // The room's voice channel exists before it is given a
            // microphone and entered (the engine wrapper creates it once).
            core->AV_GroupChatInit();
            QStringList microphones;
            core->AV_GetAudioMicDeviceList(microphones);
            if (!microphones.isEmpty()) {
                const QByteArray name = microphones.first().toLocal8Bit();
                core->AV_GroupChatCreateSpeaker(name.constData());
                bridge->SetAudioDevice(name.constData());
            }
            registerBridgeHandlers();
        } else {
            panelLog(kReconnectLog, kConnectPrefix + QStringLiteral("连接失败."), __LINE__);
        }
    }

    const quint64 channelId = data->currentChannelId();
    if (m_bAVConnected && m_EnteredRoomId != channelId) {
        core->AV_EnterRoom(channelId);
        core->AV_GroupChatEnterRoom();
        m_EnteredRoomId = channelId;
        panelLog(kReconnectLog, kConnectPrefix + QStringLiteral("获取麦状态响应-->进入房间成功."),
                 __LINE__);
    }

    ui->playCallMeBtn->setChecked(m_nLiveNotifySubscribed != 0);
    panelLog(kReconnectLog,
             kConnectPrefix +
                 QStringLiteral("获取麦状态响应-->连接媒体服务器----------------End\n"),
             __LINE__);
}

void ShowPanelWidget::registerBridgeHandlers()
{
    AvBridge* bridge = AvBridge::CreateInstance();
    bridge->RegisterHostUpMacCallCack(&ShowPanelWidget::HostUpMacCallBack);
    bridge->RegisterHostDownMacCallCack(&ShowPanelWidget::HostDownMacCallBack);
    bridge->RegisterPlayWndControl(&ShowPanelWidget::HostMarkCallBack);
    bridge->RegisterAllPlayWndDown(&ShowPanelWidget::AllPlayDownCallBack);
    bridge->RegisterStartSpeak(&ShowPanelWidget::StartSpeakCallBack);
    bridge->RegisterStopSpeak(&ShowPanelWidget::StopSpeakCallBack);
    bridge->RegisterSetPlayVol(&ShowPanelWidget::SetPlayVol);
    bridge->RegisterSetHostVol(&ShowPanelWidget::SetHostVol);
    bridge->RegisterStartAudio(&ShowPanelWidget::StartAudio);
    bridge->RegisterStopAudio(&ShowPanelWidget::StopAudio);
    bridge->RegisterConnctFlag(&ShowPanelWidget::SetConnctMicFlag);
}

// ---- Relayed commands ----
// The microphone and player commands only emit the panel's signals, so their
// work runs on the panel's thread whichever thread posted them. The others
// reach the core, which hands its own calls to the GUI thread.

void ShowPanelWidget::HostUpMacCallBack(int userId)
{
    if (ShowPanelWidget* panel = m_PThis.load()) {
        emit panel->signal_HostUpMac(static_cast<qulonglong>(static_cast<qint64>(userId)));
    }
}

void ShowPanelWidget::HostDownMacCallBack()
{
    if (ShowPanelWidget* panel = m_PThis.load()) {
        emit panel->signal_HostDownMac();
    }
}

void ShowPanelWidget::HostMarkCallBack(quint64 userId, bool flag)
{
    if (ShowPanelWidget* panel = m_PThis.load()) {
        emit panel->signal_HostControl(userId, flag);
    }
}

void ShowPanelWidget::AllPlayDownCallBack()
{
    if (ShowPanelWidget* panel = m_PThis.load()) {
        emit panel->signal_AllPlayDown();
    }
}

void ShowPanelWidget::StartSpeakCallBack()
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_GroupChatStartSpeaker();
    }
}

void ShowPanelWidget::StopSpeakCallBack()
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_GroupChatStopSpeaker();
    }
}

void ShowPanelWidget::SetPlayVol(int volume)
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_SetPlayVolume(volume);
    }
}

void ShowPanelWidget::SetHostVol(int volume)
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_SetHostVolume(volume);
    }
}

void ShowPanelWidget::StartAudio()
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_StartAudio();
    }
}

void ShowPanelWidget::StopAudio()
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_StopAudio();
    }
}

void ShowPanelWidget::SetConnctMicFlag(int flag)
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_CancelConnectMic(static_cast<quint64>(static_cast<qint64>(flag)));
    }
}

// ---- Host, players, leaving ----

bool ShowPanelWidget::IsCurrrectHost()
{
    AV_ControlInterface* core = AV_CreateInstance();
    return core && core->AV_HasHost();
}

void ShowPanelWidget::slot_HostUpMac(qulonglong UserID)
{
    if (IsCurrrectHost()) {
        return;
    }
    UserDBControl settings;
    MEDIA_INFO video{};
    AUDIO_INFO audio{};
    settings.ReadVideoInfo(video);
    settings.ReadAudioInfo(audio);

    AV_ControlInterface* core = AV_CreateInstance();
    AvBridge* bridge = AvBridge::CreateInstance();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!core || !bridge || !hub) {
        return;
    }
    QStringList cameras;
    core->AV_GetVideoDeviceList(cameras);
    if (cameras.isEmpty()) {
        // Not modal: the relayed command that got here must not wait for
        // the user.
        if (!m_pNoDevicePrompt) {
            m_pNoDevicePrompt = std::make_unique<QMessageBox>(
                QMessageBox::Information, QStringLiteral("提示"),
                QStringLiteral("视频或音频失败不存在"), QMessageBox::Ok);
            m_pNoDevicePrompt->setWindowModality(Qt::NonModal);
        }
        DialogPlacement::openOver(m_pNoDevicePrompt.get(), this);
        return;
    }
    const QByteArray videoDevice = video.szDeviceName[0] != '\0' ? QByteArray(video.szDeviceName)
                                                                 : cameras.first().toLocal8Bit();
    const QByteArray audioDevice = audio.szMicDeviceName[0] != '\0'
                                       ? QByteArray(audio.szMicDeviceName)
                                       : QByteArray(bridge->GetAudioDevice());
    // The own picture, and the play tool that opens it to the room, are on
    // the play page: without it the user on the microphone sees only the
    // room's picture and cannot start the video.
    core->AV_SetHostUp(videoDevice.constData(), audioDevice.constData(), 0, UserID);
    showPlayOrPicture();
    hub->UpAVClose(false);
}

void ShowPanelWidget::slot_HostDownMac()
{
    AV_ControlInterface* core = AV_CreateInstance();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!core || !hub) {
        return;
    }
    hub->UpAVClose(true);
    // The room hears that the own video and audio closed only when they did:
    // every client takes the first microphone's players down when told its
    // user closed them, the user's own client included, so telling it of
    // closing nothing would come back as a notice that leads here again.
    if (core->AV_SetHostDown(0)) {
        hub->ControlMicQueueRequest(0, 1); // video closed
        hub->ControlMicQueueRequest(1, 1); // audio closed
    }
    ShowDataManager* data = ShowDataManager::instance();
    data->ChangeHostOpenAVLight(static_cast<quint64>(data->currentAnchorInfo().m_Anchor_id),
                                state_null);
    showPlayOrPicture();
}

void ShowPanelWidget::slot_HostControl(qulonglong userID, bool hostFlag)
{
    AV_ControlInterface* core = AV_CreateInstance();
    if (!core) {
        return;
    }
    if (hostFlag) {
        panelLog(kReconnectLog,
                 QStringLiteral("ShowPanelWidget::slot_HostControl():调用AV_SetPlayerUp"),
                 __LINE__);
        core->AV_SetPlayerUp(userID);
    } else {
        core->AV_SetAllPlayerDown(userID);
    }
}

void ShowPanelWidget::slot_AllPlayDown()
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_SetAllPlayerDown();
    }
    showPlayOrPicture();
}

void ShowPanelWidget::slot_ExitChannel()
{
    AV_ControlInterface* core = AV_CreateInstance();
    if (!core) {
        return;
    }
    slot_HostDownMac();
    slot_AllPlayDown();
    panelLog(kReconnectLog, QStringLiteral("ShowPanelWidget::slot_ExitChannel():销毁视频."),
             __LINE__);
    const bool left = core->AV_LeaveRoom();
    m_EnteredRoomId = 0;
    if (left) {
        panelLog(kReconnectLog, QStringLiteral("ShowPanelWidget::slot_ExitChannel():退出频道."),
                 __LINE__);
    }
    if (core->AV_CloseServer()) {
        ShowDataManager::instance()->m_bAVServerConnected = false;
        panelLog(kReconnectLog, QStringLiteral("ShowPanelWidget::slot_ExitChannel():关闭AV连接.\n"),
                 __LINE__);
    }
}
