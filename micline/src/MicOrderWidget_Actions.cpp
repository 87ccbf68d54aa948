// The user's buttons of the microphone panel (take or leave, control or
// release, forbid or open the microphone), the rules that enable them, the
// take button's cool-down and the entry points of the queue list.

#include "DataIntActGlobalSignal.h"
#include "MacListWidget.h"
#include "MicLog.h"
#include "MicOrderWidget.h"
#include "MicPanelButtons.h"
#include "MicRoomState.h"
#include "UserDBControl.h"
#include "ui_MicOrderWidget.h"

#include <QMenu>
#include <QTimer>

using namespace micline::detail;

namespace {

// Milliseconds from a sent take request until slot_MicTimer enables the button again.
constexpr int kRobCoolDownMs = 10000;

// A name stored as zero-terminated local 8-bit text.
QString storedName(const char* text, std::size_t size)
{
    // Stops at the first zero or at the end of the array, so a name that fills it without a
    // terminator is not read past its end. Eight bytes holding "mic" and a zero give length 3.
    std::size_t length = 0;
    while (length < size && text[length] != '\0') {
        ++length;
    }
    return QString::fromLocal8Bit(text, static_cast<int>(length));
}

} // namespace

// The caption decides the command. Taking the microphone needs both a video and an audio device,
// sends 3, 0 and starts the cool-down. Leaving sends 3, 1, with neither the device test nor the
// pause.
void MicOrderWidget::RobMicLabClick()
{
    ShowDataManager* data = manager();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!data || !hub) {
        return;
    }
    const quint64 ownId = ownUserId(*data);
    if (ui->m_robMicBtn->GetText() == kRob) {
        UserDBControl devices;
        // Zeroed first, so a read that fills in nothing leaves empty names, which count as not
        // set.
        MEDIA_INFO video{};
        AUDIO_INFO audio{};
        devices.ReadVideoInfo(video);
        devices.ReadAudioInfo(audio);
        const QString videoName = storedName(video.szDeviceName, sizeof(video.szDeviceName));
        const QString audioName = storedName(audio.szMicDeviceName, sizeof(audio.szMicDeviceName));
        // A stored text meaning "use forbidden" counts as no video device, just like an empty
        // name. The audio name is tested for emptiness alone.
        const bool videoSet = !videoName.isEmpty() && videoName != QStringLiteral("禁止使用");
        const bool audioSet = !audioName.isEmpty();
        if (videoSet && audioSet) {
            // Drawn at once, without running other pending events inside
            // the click (queued hub deliveries must not re-enter here).
            ui->m_robMicBtn->SetButtonEnable(false);
            ui->m_robMicBtn->repaint();
            // Cleared before the request goes out, so that a list update during the pause finds
            // the cool-down already in force in MicButtonUpdata.
            m_bRobEnable = false;
            m_pRobTimer->start(kRobCoolDownMs);
            // The caption still offers to take the microphone; MicButtonUpdata changes it once the
            // user is in the list.
            setButtonText(ui->m_robMicBtn, kRob);
            hub->ControlMicQueueRequest(3, 0);
            MIC_LOG(kPanelSource, kQueueLog,
                    QStringLiteral("MicOrderWidget::RobMicLabClick:UserID:%1 "
                                   "<<<<<<<<<<点击抢麦按钮发送抢麦命令。")
                        .arg(ownId));
            return;
        }
        // Both checks can run for one click. Nothing is sent to the server and no cool-down
        // starts, so the user can click again right after setting the devices.
        if (!videoSet) {
            hub->CheckVidioDeviceSet();
        }
        if (!audioSet) {
            hub->CheckAudioDeviceSet();
        }
        setButtonText(ui->m_robMicBtn, kRob);
        return;
    }
    setButtonText(ui->m_robMicBtn, kLeave);
    hub->ControlMicQueueRequest(3, 1);
    MIC_LOG(kPanelSource, kQueueLog,
            QStringLiteral("MicOrderWidget::RobMicLabClick:UserID:%1 "
                           "<<<<<<<<<<点击下麦按钮发送下麦命令。")
                .arg(ownId));
}

void MicOrderWidget::CtrlMicLabClick()
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!hub) {
        return;
    }
    ShowDataManager* data = manager();
    // Any caption other than kControl means release: 4, 0 asks for control and 4, 1 gives it back.
    // The caption is not changed here; that happens when the list calls SetUIButtonState.
    const bool control = ui->m_ctrlMicBtn->GetText() == kControl;
    hub->ControlMicQueueRequest(4, control ? 0 : 1);
    QString line;
    // The request above goes out even without a data manager; the log line is then empty, as there
    // is no own id to write.
    if (data) {
        line = (control ? QStringLiteral("MicOrderWidget::RobMicLabClick:UserID:%1 "
                                         "<<<<<<<<<<点击控麦按钮发送控麦命令。")
                        : QStringLiteral("MicOrderWidget::RobMicLabClick:UserID:%1 "
                                         "<<<<<<<<<<点击放麦按钮发送放麦命令。"))
                   .arg(ownUserId(*data));
    }
    MIC_LOG(kPanelSource, kQueueLog, line);
}

void MicOrderWidget::DisableMicLabClick()
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    ShowDataManager* data = manager();
    if (!hub || !data) {
        return;
    }
    // Chosen by the caption, as for control: 5, 0 forbids and 5, 1 opens. Without a data manager
    // nothing is sent, unlike in CtrlMicLabClick.
    const bool forbid = ui->m_disableMicBtn->GetText() == kForbid;
    hub->ControlMicQueueRequest(5, forbid ? 0 : 1);
    MIC_LOG(kPanelSource, kQueueLog,
            (forbid ? QStringLiteral("MicOrderWidget::RobMicLabClick:UserID:%1 "
                                     "<<<<<<<<<<点击控麦按钮发送禁麦命令。")
                    : QStringLiteral("MicOrderWidget::RobMicLabClick:UserID:%1 "
                                     "<<<<<<<<<<点击控麦按钮发送开麦命令。"))
                .arg(ownUserId(*data)));
}

// Ends the cool-down. A QTimer repeats by default, so without the stop it would fire again every
// 10 seconds and enable the button each time.
void MicOrderWidget::slot_MicTimer()
{
    ui->m_robMicBtn->SetButtonEnable(true);
    ui->m_robMicBtn->update();
    m_bRobEnable = true;
    m_pRobTimer->stop();
}

// ---- Entry points of the queue list ----------------------------------------

void MicOrderWidget::SetUIButtonState(int type, int state)
{
    MicOrderWidget* panel = PThis;
    if (!panel) {
        return;
    }
    Ui::MicOrderWidgetClass& form = *panel->ui;
    LumoPushButtonEx* button = nullptr;
    QString texts[2];
    // The type picks the button and the state its first or second caption: type 0 with state 1
    // puts kLeave on the take button. Another type does nothing, and another state only repaints
    // the button.
    switch (type) {
    case 0:
        button = form.m_robMicBtn;
        texts[0] = kRob;
        texts[1] = kLeave;
        break;
    case 1:
        button = form.m_ctrlMicBtn;
        texts[0] = kControl;
        texts[1] = kRelease;
        break;
    case 2:
        button = form.m_disableMicBtn;
        texts[0] = kForbid;
        texts[1] = kOpen;
        break;
    default:
        return;
    }
    if (state == 0 || state == 1) {
        setButtonText(button, texts[state]);
        // Control has started, so the label gets its picture. Whether it is visible is set apart
        // from this, through SetTimerVisible.
        if (type == 1 && state == 1) {
            form.m_micStateLab->setPixmap(QPixmap(kNoMicPic));
            form.m_micStateLab->setProperty("micPicture", kNoMicPic);
        }
    }
    button->update();
}

void MicOrderWidget::SetMicTime(int seconds)
{
    MicOrderWidget* panel = PThis;
    // The mode label serves as the test: it reads differently in the other two modes and on the
    // notice page, so no countdown appears there.
    if (!panel || panel->ui->m_micModeLab->text() != QStringLiteral("麦序模式")) {
        return;
    }
    QLabel* label = panel->ui->m_micStateLab;
    label->setText(QStringLiteral("%1s").arg(seconds));
    // Setting a text removes a QLabel's pixmap, so the recorded picture path is emptied with it.
    label->setProperty("micPicture", QString());
    // 30 shows as 30s; at 0 the text becomes 0s but the label is hidden.
    label->setVisible(seconds > 0);
}

void MicOrderWidget::SetTimerVisible(bool visible)
{
    // Changes the visibility alone, so the label keeps the picture or the seconds it holds.
    if (MicOrderWidget* panel = PThis) {
        panel->ui->m_micStateLab->setVisible(visible);
    }
}

void MicOrderWidget::MicButtonUpdata()
{
    MicOrderWidget* panel = PThis;
    if (!panel) {
        return;
    }
    Ui::MicOrderWidgetClass& form = *panel->ui;
    // Without a data manager the user counts as outside the queue.
    bool queued = false;
    if (ShowDataManager* data = manager()) {
        queued = form.m_micOrdlistWidget->IsUserInList(ownUserId(*data));
    }
    // The caption follows the list's present rows, not the last click.
    setButtonText(form.m_robMicBtn, queued ? kLeave : kRob);
    if (form.m_disableMicBtn->GetText() == kOpen) {
        // Forbidden: a user outside the queue cannot take it, one in it may
        // still leave.
        form.m_robMicBtn->SetButtonEnable(queued);
    } else if (panel->m_bRobEnable) {
        // During the cool-down the button stays as it is: the pause after a
        // click holds back the next click, whichever it would be.
        form.m_robMicBtn->SetButtonEnable(true);
    }
    form.m_robMicBtn->update();
}

// ---- Button rules ----------------------------------------------------------

void MicOrderWidget::setRobMicBtn(int right)
{
    // The right is the channel's rule for taking the microphone: 0 and 1 admit any level, 2 asks
    // for manage level 1 and 3 for level 4. Another value changes nothing. With right 3 and level
    // 3, the take button is disabled and m_bRobEnable cleared, so MicButtonUpdata does not enable
    // it again while the microphone is open.
    ShowDataManager* data = manager();
    const int level = data ? ownManageLevel(*data) : 0;
    LumoPushButtonEx* rob = ui->m_robMicBtn;
    const bool robText = rob->GetText() == kRob;
    // Below the level the channel asks for: a user outside the queue cannot
    // take the microphone, one inside may still leave.
    const auto refuse = [&] {
        if (robText) {
            rob->SetButtonEnable(false);
        }
        m_bRobEnable = false;
    };
    switch (right) {
    case 0:
    case 1:
        rob->SetButtonEnable(true);
        m_bRobEnable = true;
        break;
    case 2:
        if (level >= 1) {
            // While the microphone is forbidden the caption is kOpen; the button then keeps its
            // state and just the flag is set.
            if (ui->m_disableMicBtn->GetText() == kForbid) {
                rob->SetButtonEnable(true);
            }
            m_bRobEnable = true;
        } else {
            refuse();
        }
        break;
    case 3:
        if (level >= 4) {
            rob->SetButtonEnable(true);
            m_bRobEnable = true;
        } else {
            refuse();
        }
        break;
    default:
        break;
    }
    rob->update();
}

void MicOrderWidget::UpdateRobMicBtn(int nChannelID)
{
    ShowDataManager* data = manager();
    if (!data) {
        return;
    }
    // The hub's signal carries the answered channel's id as a 32-bit int:
    // compare its bits with the low 32 bits of the room's 64-bit id, never
    // its sign-widened value (ids of 2^31 and above would never match).
    if (static_cast<quint32>(nChannelID) == static_cast<quint32>(channelId(*data))) {
        setRobMicBtn(robMicRight(*data));
    }
}

void MicOrderWidget::setWeskitPermissionUI()
{
    ShowDataManager* data = manager();
    const int level = data ? ownManageLevel(*data) : 0;
    // Managers of level 4 and above may change the mode, control and forbid; for others the mode
    // button is hidden as well as disabled. The take button has its own rules below, the forbidden
    // state first and then the channel's right.
    if (level >= 4) {
        ui->m_micTypeBtn->setEnabled(true);
        ui->m_ctrlMicBtn->SetButtonEnable(true);
        ui->m_disableMicBtn->SetButtonEnable(true);
    } else {
        ui->m_micTypeBtn->setEnabled(false);
        ui->m_micTypeBtn->hide();
        ui->m_ctrlMicBtn->SetButtonEnable(false);
        ui->m_disableMicBtn->SetButtonEnable(false);
    }
    // Applies only while the button offers to take the microphone, so this step never blocks a
    // queued user from leaving.
    if (ui->m_robMicBtn->GetText() == kRob) {
        ui->m_robMicBtn->SetButtonEnable(ui->m_disableMicBtn->GetText() != kOpen);
    }
    // -1 matches no case in setRobMicBtn, so without a data manager the button keeps the state set
    // just above.
    setRobMicBtn(data ? robMicRight(*data) : -1);
}

void MicOrderWidget::SetButtonEnabledByLevel(int level)
{
    // The same limit as level >= 4 in setWeskitPermissionUI: level 3 disables both buttons and
    // level 4 enables them. Change the two places together.
    ui->m_ctrlMicBtn->SetButtonEnable(level > 3);
    ui->m_disableMicBtn->SetButtonEnable(level > 3);
    ui->m_ctrlMicBtn->update();
    ui->m_disableMicBtn->update();
}

void MicOrderWidget::InitBtns()
{
    LumoMicToolButton* type = ui->m_micTypeBtn;
    type->SetNormalPic(QStringLiteral(":/MicOrderWidget/but_pchatdown"));
    type->SetHoverPic(QStringLiteral(":/MicOrderWidget/but_pchatdown_hot"));
    type->SetHoverShownPic(QStringLiteral(":/MicOrderWidget/but_pchatdown_hot"));
    type->SetPressShownPic(QStringLiteral(":/MicOrderWidget/but_pchatdown_push"));
    type->SetPressPic(QStringLiteral(":/MicOrderWidget/but_pchatdown_push"));
    type->hide();

    ui->m_editNoticeBtn->setNorPic(QStringLiteral(":/MicOrderWidget/but_edit_nor"));
    ui->m_editNoticeBtn->setEntPic(QStringLiteral(":/MicOrderWidget/but_edit_hot"));
    ui->m_editNoticeBtn->setPrePic(QStringLiteral(":/MicOrderWidget/but_edit_push"));

    LumoMicToolButton* menu = ui->m_micMenuBtn;
    menu->SetNormalPic(QStringLiteral(":/MicOrderWidget/but_open_nor"));
    menu->SetHoverPic(QStringLiteral(":/MicOrderWidget/but_open_hot"));
    menu->SetHoverShownPic(QStringLiteral(":/MicOrderWidget/but_putaway_hot"));
    menu->SetPressShownPic(QStringLiteral(":/MicOrderWidget/but_open_push"));
    menu->SetPressPic(QStringLiteral(":/MicOrderWidget/but_putaway_hot"));
    // Needs the menu that InitFunMenu creates, so the constructor must call that first.
    menu->SetPopupWidget(m_pFunMenu);

    // The arrays run in parallel: text i belongs to button i. The captions must be in place before
    // the first click, because the handlers compare them; a forbid button without its text would
    // send 5, 1 instead of 5, 0.
    const QString texts[] = {kControl, kForbid, kRob};
    LumoPushButtonEx* buttons[] = {ui->m_ctrlMicBtn, ui->m_disableMicBtn, ui->m_robMicBtn};
    for (int i = 0; i < 3; ++i) {
        LumoPushButtonEx* button = buttons[i];
        button->setNorPic(QStringLiteral(":/MicOrderWidget/but_micset_nor"));
        button->setEntPic(QStringLiteral(":/MicOrderWidget/but_micset_hot"));
        button->setPrePic(QStringLiteral(":/MicOrderWidget/but_micset_push"));
        button->SetNormalFontColor(QColor(65, 150, 225));
        button->SetIsNeedPressEffect(true);
        setButtonText(button, texts[i]);
    }
}
