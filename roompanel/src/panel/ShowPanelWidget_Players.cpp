// Players that follow the microphone queue: the queue answer opens the
// first-microphone user's player (and the linked user's), notifications open
// or close single players or take everything down, a manager's menu links,
// unlinks, clears or removes, and the media reconnect rebuilds a player.

#include "AV_ControlInterface.h"
#include "DataIntActGlobalSignal.h"
#include "MicRecords.h"
#include "ShowDataManager.h"
#include "ShowPanelWidget.h"
#include "panel/PanelLog.h"
#include "ui_ShowPanelWidget.h"

#include <QMutexLocker>

using roompanel::detail::kConnectMicLog;
using roompanel::detail::kReconnectLog;
using roompanel::detail::panelLog;

namespace {

const QString kHostListPrefix =
    QStringLiteral("ShowPanelWidget::slot_GetHostList():获取麦序用户列表响应");

MacStateInfo micState(ShowDataManager* data)
{
    QMutexLocker lock(&data->m_micUserMutex);
    return data->GetMacStateInfo();
}

} // namespace

void ShowPanelWidget::slot_GetHostList()
{
    AV_ControlInterface* core = AV_CreateInstance();
    ShowDataManager* data = ShowDataManager::instance();
    if (!core || !data) {
        return;
    }
    const MicUserList queue = data->GetMicUserList();
    const MacStateInfo state = micState(data);
    const int count = queue.m_listMicUser.size();

    panelLog(kReconnectLog, kHostListPrefix + QStringLiteral("-----------------------------Start"),
             __LINE__);
    if (count > 0 && state.m_nMicMode != 0) {
        const quint64 first = queue.m_listMicUser.first().m_nUserID;
        if (first != state.m_nFirstMicUserId) {
            // The first microphone just changed; its notifications follow.
            panelLog(kReconnectLog,
                     kHostListPrefix +
                         QStringLiteral("-->直播状态[%1]").arg(state.m_nFirstMediaState),
                     __LINE__);
        } else if (first == static_cast<quint64>(data->currentUserId())) {
            // The own user holds the first microphone (the room lined her up
            // as she came in): she does not watch her own stream but goes on
            // the microphone, as when a manager puts her there; the answer
            // makes her the room's anchor and starts her camera.
            panelLog(kReconnectLog,
                     kHostListPrefix +
                         QStringLiteral("-->当前用户[%1]在1麦,发送上麦命令").arg(first),
                     __LINE__);
            if (!core->AV_HasHost()) {
                if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
                    hub->ControlMicQueueRequest(3, 2);
                }
            }
        } else {
            panelLog(kReconnectLog,
                     kHostListPrefix +
                         QStringLiteral("-->直播状态[%1]调用AV_SetPlayerUp创建UserID为%2的视频")
                             .arg(state.m_nFirstMediaState)
                             .arg(first),
                     __LINE__);
            const bool up = core->AV_SetPlayerUp(first);
            panelLog(kReconnectLog,
                     kHostListPrefix +
                         (up ? QStringLiteral("-->调用AV_SetPlayerUp创建UserID为%1的视频成功!")
                             : QStringLiteral("-->调用AV_SetPlayerUp创建UserID为%1的视频失败!"))
                             .arg(first),
                     __LINE__);
            data->ChangeHostOpenAVLight(first, state_up_mic);

            if (state.m_bLinkMicMode) {
                for (const MicUserCell& cell : queue.m_listMicUser) {
                    if (cell.m_nUserID != state.m_nLinkMicUserId) {
                        continue;
                    }
                    const quint64 partner = cell.m_nUserID;
                    panelLog(
                        kReconnectLog,
                        kHostListPrefix +
                            QStringLiteral("-->调用AV_SetPlayerUp创建连麦者 %1 视频").arg(partner),
                        __LINE__);
                    // The core registers the next player as the link partner.
                    data->m_bConnectMicFlag1 = true;
                    const bool partnerUp = core->AV_SetPlayerUp(partner);
                    panelLog(
                        kReconnectLog,
                        kHostListPrefix +
                            (partnerUp
                                 ? QStringLiteral("-->调用AV_SetPlayerUp创建连麦者 %1 的视频成功!")
                                 : QStringLiteral("-->调用AV_SetPlayerUp创建连麦者 %1 的视频失败!"))
                                .arg(partner),
                        __LINE__);
                    break;
                }
            }
            showPlayOrPicture();
        }
    } else {
        if (count == 0) {
            panelLog(kReconnectLog,
                     kHostListPrefix +
                         QStringLiteral("-->m_MicUserList.userList.count()=%1").arg(count),
                     __LINE__);
        }
        if (state.m_nMicMode == 0) {
            panelLog(
                kReconnectLog,
                kHostListPrefix +
                    QStringLiteral("-->macStateInfo.current_mic_mode=%1").arg(state.m_nMicMode),
                __LINE__);
        }
    }
    panelLog(kReconnectLog, kHostListPrefix + QStringLiteral("-----------------------------End\n"),
             __LINE__);
}

void ShowPanelWidget::slot_MicPlayControlAV(qulonglong user, qulonglong action)
{
    AV_ControlInterface* core = AV_CreateInstance();
    ShowDataManager* data = ShowDataManager::instance();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!core || !data || !hub) {
        return;
    }
    const quint64 first = static_cast<quint64>(data->currentAnchorInfo().m_Anchor_id);
    if (user == static_cast<quint64>(data->currentUserId()) && (action == 0 || core->AV_HasHost())) {
        // The room telling the own user's client what she did herself with
        // her tool strip, which has done on this client what her start or
        // stop asks: her own picture is her host's, on her play window
        // already (a player of her own stream would show her twice), and a
        // stopped video leaves her on the microphone, her host ready to
        // start it again. (Once she has left the microphone, her notice
        // takes the players down as anyone's does.)
        return;
    }
    if (action == 0) {
        panelLog(kReconnectLog,
                 QStringLiteral(
                     "ShowPanelWidget::slot_MicPlayControlAV():收到通知，房间有用户打开音视频,"
                     "调用AV_SetPlayerUp"),
                 __LINE__);
        core->AV_SetPlayerUp(user);
        hub->SetPlayOrNoPicture(true);
        if (user == first) {
            data->ChangeHostOpenAVLight(first, state_up_mic);
        }
    } else if (action == 1) {
        if (user == first) {
            slot_HostDownMac();
            slot_AllPlayDown();
            hub->ConnMicDownUpdateUI(true);
        } else {
            core->AV_SetAllPlayerDown(user);
            hub->ConnMicDownUpdateUI(false);
        }
    }
}

void ShowPanelWidget::slot_MicModeAVControl(qulonglong mode)
{
    if (!AV_CreateInstance()) {
        return;
    }
    if (mode == 0 || mode == 1) {
        slot_HostDownMac();
        slot_AllPlayDown();
    }
}

void ShowPanelWidget::slot_MicControlMenuOP2(void* micControlMenu)
{
    const auto* menu = static_cast<const MicControlMenu*>(micControlMenu);
    AV_ControlInterface* core = AV_CreateInstance();
    ShowDataManager* data = ShowDataManager::instance();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!menu || !core || !data || !hub) {
        return;
    }
    const quint64 target = menu->to_uid;
    const SHOW_USER_INFO self = data->currentUserInfo();
    const quint64 own = static_cast<quint64>(self.m_nUserID);
    const quint64 first = static_cast<quint64>(data->currentAnchorInfo().m_Anchor_id);

    switch (menu->action) {
    case 0: // link the target to the first microphone
        if (target == own && self.m_nAnchorType < 2) {
            panelLog(
                kConnectMicLog,
                QStringLiteral("ShowPanelWidget::slot_MicControlMenuOP2:连麦者[%1]收到连麦通知，"
                               "但其不是星级主播!!.")
                    .arg(target),
                __LINE__);
            return;
        }
        data->m_bConnectMic = true;
        if (target == own) {
            panelLog(
                kConnectMicLog,
                QStringLiteral("ShowPanelWidget::slot_MicControlMenuOP2:连麦者[%1]收到连麦通知.")
                    .arg(target),
                __LINE__);
            slot_HostUpMac(target);
        }
        break;
    case 1: // cancel the target's link
        if (target == own) {
            quint64 hostId = ~quint64(0);
            if (core->AV_GetHostUserId(hostId) && hostId == target) {
                slot_HostDownMac();
            }
        } else {
            slot_Play(target, false);
        }
        data->ChangeHostOpenAVLight(first, state_up_mic);
        break;
    case 5: // clear the queue
        if (core->AV_HasHost()) {
            slot_HostDownMac();
        }
        slot_AllPlayDown();
        break;
    case 6: { // remove the target from the queue
        quint64 queueFirst = ~quint64(0);
        hub->GetMicHostID(queueFirst);
        // The queue list may have dropped the target already (its own answer
        // to the same notice came first): the room's anchor tells who held
        // the first microphone, and he must not be lit up again.
        if (queueFirst == target || (target != 0 && target == first)) {
            slot_HostDownMac();
            core->AV_SetAllPlayerDown();
        } else {
            core->AV_SetAllPlayerDown(target);
            data->ChangeHostOpenAVLight(first, state_up_mic);
        }
        break;
    }
    case 8: { // put the target on the microphone
        const MicUserList queue = data->GetMicUserList();
        if (queue.m_listMicUser.isEmpty()) {
            break;
        }
        if (target == own && queue.m_listMicUser.first().m_nUserID == target &&
            !core->AV_HasHost()) {
            hub->ControlMicQueueRequest(3, 2);
        }
        break;
    }
    default:
        break;
    }
}

void ShowPanelWidget::slot_MicAVPlayControl(qulonglong hostID, qulonglong action)
{
    ShowPanelWidget* panel = m_PThis.load();
    if (!AV_CreateInstance() || !panel) {
        return;
    }
    if (action == 0) {
        emit panel->signal_HostControl(hostID, true);
    } else if (action == 1) {
        emit panel->signal_HostControl(hostID, false);
    }
}

void ShowPanelWidget::slot_Play(qulonglong userID, bool flag)
{
    AV_ControlInterface* core = AV_CreateInstance();
    if (!core) {
        return;
    }
    if (flag) {
        panelLog(kReconnectLog,
                 QStringLiteral("ShowPanelWidget::slot_Play():重连机制调用AV_SetPlayerUp开始"),
                 __LINE__);
        core->AV_SetPlayerUp(userID);
        panelLog(kReconnectLog,
                 QStringLiteral("ShowPanelWidget::slot_Play():重连机制调用AV_SetPlayerUp结束"),
                 __LINE__);
    } else {
        core->AV_SetAllPlayerDown(userID);
    }
}
