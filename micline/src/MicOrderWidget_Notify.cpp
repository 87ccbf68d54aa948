// The microphone panel follows the room server: answers to the own requests,
// other users' queue operations, mode, control and forbid changes, the
// managers' queue commands, the room's microphone state and the requests of
// other libraries. Also the panel's row menu.

#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "MacListWidget.h"
#include "MicLog.h"
#include "MicNotice.h"
#include "MicOrderWidget.h"
#include "MicPanelButtons.h"
#include "MicRoomState.h"
#include "ui_MicOrderWidget.h"

#include <QMenu>

using namespace micline::detail;

namespace {

// Besides the pixmap, the label keeps the resource path in its dynamic property "micPicture". A
// pixmap does not say which resource it came from, so the property is what tells which picture is
// set. The two must change together. Visibility is left to the caller.
void showNoMicPicture(QLabel* label)
{
    label->setPixmap(QPixmap(kNoMicPic));
    label->setProperty("micPicture", kNoMicPic);
}

} // namespace

// ---- Answers to the own requests -------------------------------------------

void MicOrderWidget::slot_RobMic()
{
    MIC_LOG(kPanelSource, kQueueLog,
            QStringLiteral("MacListWidget::AddSelfToMicList():收到抢麦响应"));
    ShowDataManager* data = manager();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!data || !hub) {
        return;
    }
    const quint64 ownId = ownUserId(*data);
    MacListWidget* list = ui->m_micOrdlistWidget;
    // The own row goes in before the button text changes and before the counts below are read,
    // since both counts are meant to include it.
    list->AddSelfToMicList();
    setButtonText(ui->m_robMicBtn, kLeave);
    MIC_LOG(kPanelSource, kQueueLog,
            QStringLiteral("MacListWidget::AddSelfToMicList():<<<<<<<<<<Userid:%1 "
                           "抢麦成功，按钮显示下麦")
                .arg(ownId));
    // A count of 1 just after the own row went in means the own user is alone in the queue and so
    // holds microphone 1; the follow-up request goes out at once. With one user already waiting
    // the count is 2 and nothing is sent here: slot_MicControlOp sends the same request (3, 2)
    // when the own user moves up to the first place.
    if (list->count() == 1 && AvBridge::CreateInstance()) {
        hub->ControlMicQueueRequest(3, 2);
        MIC_LOG(kPanelSource, kQueueLog,
                QStringLiteral("MicOrderWidget::RobMicLabClick:UserID:%1 "
                               "<<<<<<<<<<抢麦成功后继续发送上麦命令。")
                    .arg(ownId));
    }
    if (list->count() == 0) {
        ui->m_micStateLab->hide();
    }
    MicButtonUpdata();
}

// Takes the own user off the queue after the service has answered. What happens to the media and
// to the light depends on whether she held microphone 1 or only waited behind it; the row removal,
// the renumbering and the rob button are the same for both. With an empty list only the buttons
// are refreshed.
void MicOrderWidget::slot_DownMic()
{
    ShowDataManager* data = manager();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!data || !hub) {
        return;
    }
    MacListWidget* list = ui->m_micOrdlistWidget;
    if (list->count() > 0) {
        // The first user is read before the own row is removed, because the removal can put
        // somebody else in the first place. The light change further down must still reach the
        // user who was first when the answer came.
        quint64 first = 0;
        list->GetFirstCellUserID(first);
        AvBridge* relay = AvBridge::CreateInstance();
        if (!relay) {
            return;
        }
        const quint64 ownId = ownUserId(*data);
        // The light is meant for the first user, not for the one leaving. With the queue 7, 9 and
        // own id 9, user 7 stays on the microphone and gets state_up_mic; with own id 7 the light
        // of 7 goes to state_null.
        enum_user_talk_type light = state_up_mic;
        if (ownId == first) {
            relay->HostDownMac();
            relay->AllPlayWndDown();
            DownMicUpdateUI(true);
            hub->UpDataUI_HideAnchorInfo();
            light = state_null;
        } else {
            relay->HostDownMac();
            DownMicUpdateUI(false);
        }
        data->ChangeHostOpenAVLight(first, light);
        list->ClearLinkState();
        list->ControlUserToMicList(ownId, false);
        list->RenumberCells();
        setButtonText(ui->m_robMicBtn, kRob);
        // Only a queue left empty clears the anchor. With 7, 9 and either of them leaving, one row
        // remains and the anchor is not touched here.
        if (list->count() == 0) {
            clearAnchor(*data);
        }
    }
    MicButtonUpdata();
}

void MicOrderWidget::slot_CtrlMic()
{
    // The answer does not flip the button from what it shows: the room's
    // notice of the same command may have come first (it travels apart from
    // the answer) and set it already. The data library holds the room's
    // state after the command.
    ShowDataManager* data = manager();
    // Without the data manager the button text has to serve: it names the command it offers, so
    // kControl still showing means that taking control was what was asked for, and the result is
    // "controlled". Any other text gives "not controlled".
    const bool controlled =
        data ? macState(*data).m_bMicControl : ui->m_ctrlMicBtn->GetText() == kControl;
    MacListWidget* list = ui->m_micOrdlistWidget;
    list->SetCtrlMicState(controlled);
    setButtonText(ui->m_ctrlMicBtn, controlled ? kRelease : kControl);
    // firstMicControlled yields a reference into the data, so this assignment stores the state
    // there as well. List, button and data then agree on one value.
    if (data) {
        firstMicControlled(*data) = controlled;
    }
    // The picture goes to the label of the panel that PThis points to, which need not be this one.
    // It is only set here, not made visible.
    if (controlled && PThis) {
        showNoMicPicture(PThis->ui->m_micStateLab);
    }
}

// Works like slot_CtrlMic: the room's state decides, and the button text is used only when there
// is no data manager. A button that still reads kForbid then means the forbid command was the one
// answered, so the result is "forbidden".
void MicOrderWidget::slot_ForbidMic()
{
    ShowDataManager* data = manager();
    const bool forbidden =
        data ? macState(*data).m_bMicForbid : ui->m_disableMicBtn->GetText() == kForbid;
    showForbidState(forbidden);
}

// Shared by the answer to the own command and by the room's notice in slot_ForbidControl. It sets
// the state outright instead of toggling it, so it gives the same result whichever of the two
// arrives first, or if both do.
void MicOrderWidget::showForbidState(bool forbidden)
{
    if (forbidden) {
        setButtonText(ui->m_disableMicBtn, kOpen);
        // Forbidding stops new users from joining, not queued ones from leaving. The rob button is
        // therefore disabled only while it offers kRob; when it reads kLeave it stays usable.
        if (ui->m_robMicBtn->GetText() == kRob) {
            ui->m_robMicBtn->SetButtonEnable(false);
            ui->m_robMicBtn->update();
        }
    } else {
        setButtonText(ui->m_disableMicBtn, kForbid);
        ui->m_robMicBtn->SetButtonEnable(true);
        ui->m_robMicBtn->update();
    }
}

// ---- Notifications ---------------------------------------------------------

void MicOrderWidget::slot_MicControlOp(qulonglong type, qulonglong action)
{
    // Despite its name, the argument type carries a user id. Action 0 puts that user into the
    // queue, action 1 takes him out, and any other action only refreshes the buttons.
    ShowDataManager* data = manager();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!data || !hub) {
        return;
    }
    const quint64 user = type;
    MacListWidget* list = ui->m_micOrdlistWidget;
    AvBridge* relay = AvBridge::CreateInstance();
    if (action == 0) {
        list->ControlUserToMicList(user, true);
    } else if (action == 1) {
        // Both the first user and the link state are taken before anything changes. The code below
        // clears links and removes the row, after which neither question could be answered for the
        // queue as it was. On an empty list first keeps its 0.
        quint64 first = 0;
        list->GetFirstCellUserID(first);
        const bool wasLinked = list->IsLinkedCell(user);
        enum_user_talk_type light = state_up_mic;
        // The holder of microphone 1 leaves: the media stop, the link ends and control is
        // released, because link and control belong to his turn and must not pass to the next
        // user.
        if (user == first) {
            if (relay) {
                relay->HostDownMac();
                relay->AllPlayWndDown();
            }
            list->ClearLinkState();
            light = state_null;
            list->SetCtrlMicState(false);
            setButtonText(ui->m_ctrlMicBtn, kControl);
            ui->m_ctrlMicBtn->update();
            MIC_LOG(kPanelSource, kOrderLog,
                    QStringLiteral("MacListWidget::RemoveAllMicCell():收到房间有个人操作麦序通知,"
                                   "主播[%1]下麦，更新观众列表主播状态灯---->Start.")
                        .arg(user));
            data->ChangeOnlineHostAVLight(user, state_null);
            MIC_LOG(kPanelSource, kOrderLog,
                    QStringLiteral("MacListWidget::RemoveAllMicCell():收到房间有个人操作麦序通知,"
                                   "主播[%1]下麦，更新观众列表主播状态灯---->End.")
                        .arg(user));
        } else if (wasLinked) {
            MIC_LOG(kPanelSource, kOrderLog,
                    QStringLiteral("MacListWidget::RemoveAllMicCell():收到房间有个人操作麦序通知,"
                                   "连麦者[%1]下麦，主播状态灯---->Start.")
                        .arg(user));
            // When the linked user leaves, the holder of microphone 1 stays on it, so the light of
            // first, not of user, goes back to the plain state_up_mic.
            data->ChangeHostOpenAVLight(first, state_up_mic);
            MIC_LOG(kPanelSource, kOrderLog,
                    QStringLiteral("MacListWidget::RemoveAllMicCell():收到房间有个人操作麦序通知,"
                                   "连麦者[%1]下麦，主播状态灯---->End.")
                        .arg(user));
        }
        MIC_LOG(kPanelSource, kOrderLog,
                QStringLiteral("MicOrderWidget::slot_MicControlOp:调用ControlMicQueueRequest(queue_"
                               "mic_mode, 2)通知房间有个人操作麦序-下麦，"
                               "修改用户列表以及麦序列表主播[%1]状态灯[%2]")
                    .arg(first)
                    .arg(static_cast<int>(light)));
        // The branch for a linked user above changed only the light. The link itself is dropped
        // here, while his row is still in the list, and his play window is closed with it.
        if (list->IsLinkedCell(user)) {
            list->ClearLinkState();
            if (relay) {
                relay->PlayWndControl(user, false);
            }
        }
        list->ControlUserToMicList(user, false);
        if (list->count() > 0) {
            quint64 newFirst = 0;
            list->GetFirstCellUserID(newFirst);
            list->RenumberCells();
            // Both conditions are needed. With the queue 5, 8, 9 and own id 8, the leaving of 5
            // makes newFirst 8 while first is 5, so the request is sent. If 9 leaves, newFirst and
            // first are both 5 and nothing is sent. If the own user was first already, the second
            // condition keeps the request from going out again.
            if (newFirst == ownUserId(*data) && newFirst != first) {
                // The own user moved up to microphone 1.
                hub->ControlMicQueueRequest(3, 2);
                MIC_LOG(
                    kPanelSource, kQueueLog,
                    QStringLiteral("MicOrderWidget::slot_MicControlOp:调用ControlMicQueueRequest("
                                   "queue_mic_mode, 2)通知房间有个人操作麦序-下麦，"
                                   "2麦上升至1麦后，发送用户相关麦序命令请求。"));
                list->SetCtrlMicState(false);
                setButtonText(ui->m_ctrlMicBtn, kControl);
                ui->m_ctrlMicBtn->update();
            }
        } else {
            clearAnchor(*data);
        }
    }
    MicButtonUpdata();
}

// Follows a change of the room's mode. Modes 0 and 1 have no queue, so the rows are cleared before
// the panel is switched; mode 2 leaves the rows as they are. An unknown mode changes nothing on
// the panel, though m_nMicMode still takes its low 32 bits.
void MicOrderWidget::slot_MicModeControl(qulonglong mode)
{
    m_nMicMode = static_cast<int>(static_cast<quint32>(mode));
    switch (mode) {
    case 0:
        ui->m_micOrdlistWidget->ClearCells();
        SetMicUiToFreeMode();
        break;
    case 1:
        ui->m_micOrdlistWidget->ClearCells();
        SetMicUIToChairmanMode();
        break;
    case 2:
        SetMicUIToOrderMode();
        break;
    default:
        break;
    }
}

// The values run opposite to a flag: 0 means the microphone is now controlled, 1 means it is
// released. The list and the data's copy are set together, as in slot_CtrlMic. Other values only
// refresh the buttons.
void MicOrderWidget::slot_MicTimeControl(qulonglong mode)
{
    ShowDataManager* data = manager();
    if (mode == 0) {
        ui->m_micOrdlistWidget->SetCtrlMicState(true);
        if (data) {
            firstMicControlled(*data) = true;
        }
        SetUIButtonState(1, 1);
    } else if (mode == 1) {
        ui->m_micOrdlistWidget->SetCtrlMicState(false);
        if (data) {
            firstMicControlled(*data) = false;
        }
        SetUIButtonState(1, 0);
    }
    MicButtonUpdata();
}

// Here too 0 switches the restriction on and 1 lifts it, hence the comparison passed to
// showForbidState. Any other value must not reach it, because it would be taken as "lifted".
void MicOrderWidget::slot_ForbidControl(qulonglong mode)
{
    if (mode == 0 || mode == 1) {
        showForbidState(mode == 0);
    }
    ui->m_disableMicBtn->update();
    MicButtonUpdata();
}

// Carries out a manager's queue command on the local list. The pointer has to refer to a
// MicControlMenu, since the cast cannot check it; it is only read during the call and is neither
// kept nor freed. The text in word serves the log alone, and an unknown action leaves it empty, so
// the message stays empty too.
void MicOrderWidget::slot_MicControlMenuOp2(void* micControlMenu)
{
    if (!micControlMenu) {
        return;
    }
    const auto* command = static_cast<const MicControlMenu*>(micControlMenu);
    ShowDataManager* data = manager();
    MacListWidget* list = ui->m_micOrdlistWidget;
    const quint64 target = command->to_uid;
    QString word;
    switch (command->action) {
    case 0:
        list->ConnectUserToFirstMic(target);
        word = QStringLiteral("连麦");
        break;
    case 1:
        list->UnConnectMic(target);
        word = QStringLiteral("取消连麦");
        break;
    case 2:
        list->SetCellToFirst(target);
        word = QStringLiteral("调整到二号麦");
        break;
    case 3:
        list->CellDownOne(target);
        word = QStringLiteral("用户下移一位");
        break;
    case 4:
        list->CellUpOne(target);
        word = QStringLiteral("用户上移一位");
        break;
    case 5:
        list->RemoveAllMicCell();
        word = QStringLiteral("清除麦序");
        break;
    case 6: {
        // The value stays 0 when the list has no first row. Target 0 is therefore ruled out before
        // the comparison; otherwise a command without a user would match an empty queue and be
        // handled as the holder of microphone 1 leaving.
        quint64 first = 0;
        list->GetFirstCellUserID(first);
        if (target != 0 && target == first) {
            // The holder of the first microphone taken off the queue: the
            // microphone passes on as when he leaves it himself (media
            // down, lights out, the next user goes up onto it).
            slot_MicControlOp(target, 1);
        }
        list->RemoveMicCell(target);
        word = QStringLiteral("从麦序中移除");
        break;
    }
    case 7:
        // The time to add is the channel's microphone time, which only the data manager knows.
        // Without it the command ends here, before the log and the button refresh.
        if (!data) {
            return;
        }
        list->SetReduceTimeLen(channelMicTime(*data));
        word = QStringLiteral("增加一倍麦时");
        break;
    case 8:
        list->AddUserToMicList(data ? data->GetUserNickname(command->operator_id) : QString(),
                               target);
        word = QStringLiteral("抱麦");
        break;
    default:
        break;
    }
    QString message;
    if (!word.isEmpty() && data) {
        message = QStringLiteral("MicOrderWidget::slot_MicControlMenuOp2:UserID:[%1] "
                                 "收到管理员[%2]管理麦序广播，")
                      .arg(static_cast<qint64>(ownUserId(*data)))
                      .arg(command->operator_id) +
                  word;
    }
    MIC_LOG(kPanelSource, kMenuLog, message);
    MicButtonUpdata();
}

void MicOrderWidget::slot_MicControlMenuOp(MicControlMenu) {}

void MicOrderWidget::slot_MicAVPlayControl(qulonglong, qulonglong) {}

// Brings the whole panel in line with the room's stored state rather than applying a single
// change. All three objects must exist before anything is touched, so the panel is never left half
// switched by a missing one.
void MicOrderWidget::slot_GetMacState()
{
    ShowDataManager* data = manager();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    AvBridge* relay = AvBridge::CreateInstance();
    if (!data || !hub || !relay) {
        return;
    }
    const int level = ownManageLevel(*data);
    // This is a copy, so the mode, the control flag, the forbid flag and the remaining time used
    // below all come from one moment, even if the calls in between change the data.
    const MacStateInfo state = macState(*data);
    MacListWidget* list = ui->m_micOrdlistWidget;
    m_nMicMode = state.m_nMicMode;
    switch (state.m_nMicMode) {
    case 0:
        SetMicUiToFreeMode();
        // Modes without a queue also stop the media: whoever was on microphone 1 under the former
        // mode no longer holds it.
        list->ClearCells();
        relay->HostDownMac();
        relay->AllPlayWndDown();
        break;
    case 1:
        SetMicUIToChairmanMode();
        list->ClearCells();
        relay->HostDownMac();
        relay->AllPlayWndDown();
        break;
    case 2:
        SetMicUIToOrderMode();
        // This only asks for the queue. The rows are not there yet when the lines below run, so
        // these lines work from the room's state and not from the list's contents.
        hub->GetMicUserListRequest();
        if (state.m_bMicControl) {
            list->SetCtrlMicState(true);
            setButtonText(ui->m_ctrlMicBtn, kRelease);
            showNoMicPicture(ui->m_micStateLab);
            ui->m_micStateLab->show();
            MIC_LOG(kPanelSource, kPanelLog,
                    QStringLiteral("MicOrderWidget::slot_GetMacState:获得麦序状态为控麦，m_"
                                   "micStateLab->setVisible(true)."));
        } else {
            list->SetCtrlMicState(false);
            setButtonText(ui->m_ctrlMicBtn, kControl);
        }
        if (state.m_bMicForbid) {
            setButtonText(ui->m_disableMicBtn, kOpen);
            if (ui->m_robMicBtn->GetText() == kRob) {
                ui->m_robMicBtn->SetButtonEnable(false);
                ui->m_robMicBtn->update();
            }
        } else {
            setButtonText(ui->m_disableMicBtn, kForbid);
            // Lifting the restriction does not by itself enable the rob button here: m_bRobEnable
            // has to permit it too. If it does not, the button keeps its present state.
            if (m_bRobEnable) {
                ui->m_robMicBtn->SetButtonEnable(true);
                ui->m_robMicBtn->update();
            }
        }
        SetButtonEnabledByLevel(level);
        ui->m_micMenuBtn->show();
        break;
    default:
        break;
    }
    if (!list->IsUserInList(ownUserId(*data))) {
        setButtonText(ui->m_robMicBtn, kRob);
    }
    // The time left on microphone 1 as the room states it, at once: the
    // queue asked for above answers later, and a count of 0 meanwhile ends
    // the turn of an own user on microphone 1 at the next tick.
    list->SetMicTimeLen(state.m_nFirstMicUserId != 0
                            ? static_cast<qint32>(static_cast<quint32>(state.m_nAnchorRemainTime))
                            : 0);
    // This comes after the mode switch above, so that it has the last word on these two controls.
    // Levels below 4 lose them; for level 4 and up nothing is enabled here, and the controls stay
    // as the earlier calls left them.
    if (level < 4) {
        ui->m_micModeLab->setEnabled(false);
        ui->m_micTypeBtn->setEnabled(false);
    }
}

void MicOrderWidget::slot_GetMicUserList()
{
    ui->m_micOrdlistWidget->MicListControl();
    // The queue may hold the own user already (the room lined her up as she
    // came in): the rob button then offers to leave, not to take a place
    // the service would refuse.
    MicButtonUpdata();
}

void MicOrderWidget::slot_UpUserToMicList(qulonglong UserID)
{
    ui->m_micOrdlistWidget->AddRoomUserToMicList(UserID);
}

// Starts or stops the media of whoever is first in the list, and does nothing when the list has no
// first user. Opening sends two queue requests before the relay is started and the picture is
// switched on last; closing only stops the relay and sends no request.
void MicOrderWidget::slot_SetFirstMicPlay(bool openFlag)
{
    quint64 first = 0;
    if (!ui->m_micOrdlistWidget->GetFirstCellUserID(first)) {
        return;
    }
    AvBridge* relay = AvBridge::CreateInstance();
    if (openFlag) {
        DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
        if (!hub) {
            return;
        }
        ShowDataManager* data = manager();
        if (data && selfLinked(*data)) {
            MIC_LOG(kPanelSource, QStringLiteral("ConnectFisrtMic.txt"),
                    QStringLiteral("AV_ControlCore::AV_SetHostUp:"
                                   "连麦者收到连麦通知后发送打开音视频命令，并打开自己的视频。"));
        }
        hub->ControlMicQueueRequest(0, 0);
        hub->ControlMicQueueRequest(1, 0);
        if (relay) {
            relay->HostUpMac(low32(first));
        }
        hub->SetPlayOrNoPicture(true);
    } else if (relay) {
        relay->HostDownMac();
    }
}

// The user id matters only for starting. Stopping takes no user, so with bDisp false the relay's
// host goes down whatever id was passed.
void MicOrderWidget::slot_SetDispHostAVButton(bool bDisp, qulonglong UserID)
{
    if (AvBridge* relay = AvBridge::CreateInstance()) {
        if (bDisp) {
            relay->HostUpMac(low32(UserID));
        } else {
            relay->HostDownMac();
        }
    }
}

// Clears the link in both cases, but releases control only when the own user held microphone 1
// (bHost), as slot_DownMic passes it. Somebody who merely waited must not lift the control of the
// user still on the microphone. The button reading kRelease is the sign that control is on.
void MicOrderWidget::DownMicUpdateUI(bool bHost)
{
    ui->m_micOrdlistWidget->ClearLinkState();
    if (bHost && ui->m_ctrlMicBtn->GetText() == kRelease) {
        ui->m_micOrdlistWidget->SetCtrlMicState(false);
        setButtonText(ui->m_ctrlMicBtn, kControl);
        ui->m_ctrlMicBtn->update();
    }
}

void MicOrderWidget::slot_UpdateCtrlAndForbidenEnabled(int level)
{
    SetButtonEnabledByLevel(level);
}

void MicOrderWidget::slot_setConrolPicVisible()
{
    showNoMicPicture(ui->m_micStateLab);
    // The picture is always prepared, but it is shown only in mode 2 with the list displayed. The
    // isHidden test keeps repeated calls from showing the label and writing the log line again.
    if (m_nMicMode == 2 && m_bShowMicList && ui->m_micStateLab->isHidden()) {
        ui->m_micStateLab->show();
        MIC_LOG(kPanelSource, kPanelLog,
                QStringLiteral("MicOrderWidget::slot_setConrolPicVisible:"
                               "检测到控麦状态下麦序列表用户m_MicUserList.userList.count()>0."
                               "设置控麦图片可见"));
    }
}

// Only the rows go; the mode and the button states remain until the next room state or notice sets
// them.
void MicOrderWidget::slot_ExitChannel()
{
    ui->m_micOrdlistWidget->ClearCells();
}

// ---- The row menu ----------------------------------------------------------

void MicOrderWidget::InitItemMenu()
{
    // The menu and all actions have the panel as parent and are deleted with it, since adding an
    // existing action to a menu does not hand over its ownership. Call this once for each panel: a
    // second call would build another set while the first lives on as children of the panel.
    m_pItemMenu = new QMenu(this);
    m_pAddTimeAction = new QAction(QStringLiteral("增加一倍时间"), this);
    m_pDispatFirMicAction = new QAction(QStringLiteral("调度到1号麦"), this);
    m_pRemFromMicAction = new QAction(QStringLiteral("从麦序中移除"), this);
    m_pClearMicAction = new QAction(QStringLiteral("清除麦序"), this);
    m_pConnFirMicAction = new QAction(tr("和1号连麦"), this);
    m_pAttentionAction = new QAction(QStringLiteral("关注Ta"), this);
    m_pPriChatAction = new QAction(QStringLiteral("发送私聊"), this);
    m_pPersonalInfoAction = new QAction(QStringLiteral("个人信息"), this);
    m_pAddFriendAction = new QAction(QStringLiteral("加为好友"), this);
    m_pItemMenu->addAction(m_pAddTimeAction);
    m_pItemMenu->addAction(m_pDispatFirMicAction);
    m_pItemMenu->addAction(m_pRemFromMicAction);
    m_pItemMenu->addAction(m_pClearMicAction);
    m_pItemMenu->addAction(m_pConnFirMicAction);
    // Above the separator stand the commands on the queue, below it those concerning the user
    // himself.
    m_pItemMenu->addSeparator();
    m_pItemMenu->addAction(m_pAttentionAction);
    m_pItemMenu->addAction(m_pPriChatAction);
    m_pItemMenu->addAction(m_pPersonalInfoAction);
    m_pItemMenu->addAction(m_pAddFriendAction);
    connect(m_pAddTimeAction, &QAction::triggered, this, &MicOrderWidget::AddTime);
    connect(m_pDispatFirMicAction, &QAction::triggered, this, &MicOrderWidget::DispatFirMic);
    connect(m_pRemFromMicAction, &QAction::triggered, this, &MicOrderWidget::RemFromMic);
    connect(m_pClearMicAction, &QAction::triggered, this, &MicOrderWidget::ClearMic);
    connect(m_pConnFirMicAction, &QAction::triggered, this, &MicOrderWidget::ConnFirMic);
    connect(m_pAttentionAction, &QAction::triggered, this, &MicOrderWidget::AttentionHe);
    connect(m_pPriChatAction, &QAction::triggered, this, &MicOrderWidget::SendPriChat);
    connect(m_pPersonalInfoAction, &QAction::triggered, this, &MicOrderWidget::PesonanlInfo);
    connect(m_pAddFriendAction, &QAction::triggered, this, &MicOrderWidget::AddAdFriend);
}

// The queue commands are the rows' own; these entries exist as interface.
void MicOrderWidget::AddTime() {}
void MicOrderWidget::DispatFirMic() {}
void MicOrderWidget::RemFromMic() {}
void MicOrderWidget::ClearMic() {}
void MicOrderWidget::ConnFirMic() {}

void MicOrderWidget::AttentionHe()
{
    micline::detail::showNotice(this, QString(), QStringLiteral("关注 Ta "));
}

quint64 MicOrderWidget::currentRowUserId() const
{
    // The user of the current row, as the row itself holds it.
    MacListWidget* list = ui->m_micOrdlistWidget;
    // The result is 0 when there is no cell for the current row, so callers have to treat 0 as "no
    // user". AddAdFriend does so before it emits; SendPriChat puts the number into its text as it
    // is.
    if (MacOrderCell* cell = list->CellAt(list->currentRow())) {
        return cell->m_cellInfo.userId;
    }
    return 0;
}

void MicOrderWidget::SendPriChat()
{
    micline::detail::showNotice(this, QStringLiteral("发送私聊"),
                                QStringLiteral("用户ID:%1").arg(currentRowUserId()));
}

void MicOrderWidget::PesonanlInfo()
{
    micline::detail::showNotice(this, QString(), QStringLiteral("个人信息"));
}

// The panel adds no friend itself: it only emits the user's id and leaves the rest to whoever is
// connected. Without a selected user nothing is emitted, so receivers do not get an id of 0 from
// here.
void MicOrderWidget::AddAdFriend()
{
    const quint64 userId = currentRowUserId();
    if (userId != 0) {
        emit AddFriendClicked(userId);
    }
}
