/*
 * Runs the room's audio controls: it derives the talk mode, shows it and orders the relay to start
 * or stop sending voice. Most hub signals take one path: UpAudioFlag() derives m_nTalkMode from
 * the room's microphone mode and the user's own level, UpDateSpeakButtonState() repaints the
 * indicator, and stopSendingIfNotAllowed() ends a voice that no longer fits. Clicks on the
 * indicator and the talk key change the sending directly. m_bSending records the last order given
 * to the relay. The volume buttons act on their pop-ups and leave the talk mode alone.
 */
#include "ShowToolBarWidget.h"

#include "AdjustVolWidget.h"
#include "AV_ControlInterface.h"
#include "AvBridge.h"
#include "DataHubTypes.h"
#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "LocalText.h"
#include "LumoPushButtonEx.h"
#include "PlayAccoWidget.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "StyleSheetFile.h"
#include "TalkKey.h"
#include "ToningWidget.h"
#include "TryMicWgt.h"
#include "ui_ShowToolBarWidget.h"

#include <QBitmap>
#include <QCursor>
#include <QMouseEvent>
#include <QMutexLocker>

namespace {

// Grey is for the states in which the user can speak, red for those in which they cannot.
const char* const kTalkStyleGrey = "font: 12px \"宋体\"; color:#5f636e";
const char* const kTalkStyleRed = "font: 12px \"宋体\"; color:#ff0000";

const char* const kSpeakerOnPic = ":/ShowToolBarWidget/but_audio_push";
const char* const kSpeakerOffPic = ":/ShowToolBarWidget/but_notaudio_push";
const char* const kMicOnPic = ":/ShowToolBarWidget/but_mic_push";
const char* const kMicOffPic = ":/ShowToolBarWidget/but_notmix_push";
const char* const kF2Pic = ":/ShowToolBarWidget/ico_f2";
const char* const kKeyDownPic = ":/ShowToolBarWidget/ico_key";
// What the audio settings say of a microphone that cannot be used.
const char* const kNoMicrophoneText = "很抱歉，您的麦克风无法使用！";

// The room's data manager when it exists; the bar never creates it.
ShowDataManager* dataManager()
{
    return ShowDataManager::isInstance() ? ShowDataManager::instance() : nullptr;
}

// The pointer is not tested here; callers must have checked it.
int ownManageLevel(ShowDataManager* data)
{
    return data->ownManageLevel();
}

// The same picture serves normal, hover and pressed, so the button's look tells only whether the
// sound or microphone is on.
void setButtonPictures(LumoPushButtonEx* button, const char* picture)
{
    const QString path = QString::fromLatin1(picture);
    button->setNorPic(path);
    button->setEntPic(path);
    button->setPrePic(path);
}

void setPopupButtonPictures(AdjustVolWidget* popup, const char* picture)
{
    const QString path = QString::fromLatin1(picture);
    popup->SetBtnNorPic(path);
    popup->SetBtnEntPic(path);
    popup->SetBtnPrePic(path);
}

} // namespace

ShowToolBarWidget::ShowToolBarWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::ShowToolBarWidgetClass>())
{
    ui->setupUi(this);
    // The bar stays a child widget of its parent.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Set before the Init calls, because InitTalkModeWidget() paints from m_nTalkMode.
    // Push-to-talk is also what UpAudioFlag() derives from microphone mode 0.
    m_bSoundOn = true;
    m_bMicOn = true;
    m_nTalkMode = TalkPushToTalk;
    m_nMicMode = 0;

    // The order matters: this creates the pop-ups, InitCtrlsPic() attaches them to their buttons,
    // and InitConnectSlots() connects the buttons inside them. Moved later, those two would use
    // pointers that are not set yet.
    InitSubOrSigWidget();
    InitCtrlsPic();
    InitTalkModeWidget();
    InitConnectSlots();
    SetStyleSheet(QStringLiteral(":/Qss/showtoolbarqss"));

    m_pSoundVolWidget->setFixedSize(39, 176);
    setPopupButtonPictures(m_pSoundVolWidget, kSpeakerOnPic);
    m_pMicVolWidget->setFixedSize(39, 176);
    setPopupButtonPictures(m_pMicVolWidget, kMicOnPic);

    // The bar owns the wizard; the settings pop-up gets only a plain pointer, which the destructor
    // takes back.
    m_pTryMicWgt = std::make_unique<TryMicWgt>();
    m_pToningWidget->SetTryMicWgt(m_pTryMicWgt.get());
    m_pTryMicWgt->hide();

    m_pPlayAccoWidget->setFixedSize(246, 156);

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    connect(hub, &DataIntActGlobalSignal::MicUpF2State, this,
            &ShowToolBarWidget::slot_MicUpF2State);
    connect(hub, &DataIntActGlobalSignal::MicAvClose, this,
            &ShowToolBarWidget::slot_MicAudioReboot);
    connect(hub, &DataIntActGlobalSignal::UpDateMicState, this,
            &ShowToolBarWidget::slot_GetMacState);
    connect(hub, &DataIntActGlobalSignal::MicModeControl, this,
            &ShowToolBarWidget::slot_MicModeControl);
    connect(m_pToningWidget, &ToningWidget::signal_DeviceChange, this,
            &ShowToolBarWidget::slot_DeviceChange);
    connect(hub, &DataIntActGlobalSignal::signal_UpdateSpeekMode, this,
            &ShowToolBarWidget::slot_UpdateSpeekMode);
}

ShowToolBarWidget::~ShowToolBarWidget()
{
    // The settings pop-up is a child and goes with the bar; it must not
    // reach the wizard on the way.
    if (m_pToningWidget) {
        // The members, the wizard among them, are destroyed right after this body, while the
        // QWidget base deletes the child pop-up later. Without this call the pop-up would hold a
        // dangling pointer in between.
        m_pToningWidget->SetTryMicWgt(nullptr);
    }
}

void ShowToolBarWidget::InitSubOrSigWidget()
{
    m_pToningWidget = new ToningWidget(this);
    m_pSoundVolWidget = new AdjustVolWidget(this);
    m_pMicVolWidget = new AdjustVolWidget(this);
    // The type must be chosen before use: it sets the slider's start value, and that change goes
    // to the relay while the bar is still being built.
    m_pSoundVolWidget->SetVolType(false);
    m_pMicVolWidget->SetVolType(true);
    m_pPlayAccoWidget = new PlayAccoWidget(this);
}

void ShowToolBarWidget::InitCtrlsPic()
{
    QPixmap head;
    if (ShowDataManager* data = dataManager()) {
        head = data->currentUserInfo().m_headPixmap;
    }
    // Covers both cases, no data manager yet and a user without a head picture.
    if (head.isNull()) {
        head = QPixmap(QStringLiteral(":/ShowToolBarWidget/pic_userhead__01"));
    }
    ui->m_settingLabel->SetHeadPixmap(head);

    ui->m_soundBtn->setHaveSlipSubWidget(true, m_pSoundVolWidget);
    setButtonPictures(ui->m_soundBtn, kSpeakerOnPic);
    ui->m_micBtn->setHaveSlipSubWidget(true, m_pMicVolWidget);
    setButtonPictures(ui->m_micBtn, kMicOnPic);
    ui->m_toningBtn->setHavePopSubWidget(true, m_pToningWidget);
    ui->m_toningBtn->setNorPic(QStringLiteral(":/ShowToolBarWidget/but_audioset_nor"));
    ui->m_toningBtn->setEntPic(QStringLiteral(":/ShowToolBarWidget/but_audioset_hot"));
    ui->m_toningBtn->setPrePic(QStringLiteral(":/ShowToolBarWidget/but_audioset_push"));
    ui->m_playPartnerBtn->setHavePopSubWidget(true, m_pPlayAccoWidget);
    ui->m_playPartnerBtn->setNorPic(QStringLiteral(":/ShowToolBarWidget/but_accompaniment_nor"));
    ui->m_playPartnerBtn->setEntPic(QStringLiteral(":/ShowToolBarWidget/but_accompaniment_hot"));
    ui->m_playPartnerBtn->setPrePic(QStringLiteral(":/ShowToolBarWidget/but_accompaniment_push"));
}

void ShowToolBarWidget::InitTalkModeWidget()
{
    UpDateSpeakButtonState();
}

void ShowToolBarWidget::InitConnectSlots()
{
    connect(ui->m_settingLabel, &UserHeadPicLabel::customClick, this,
            &ShowToolBarWidget::MySetting);
    // The tool bar button and the button inside its pop-up share the same slots, so a click on
    // either one flips the same state, and SoundSetting() and MicSetting() keep both looking
    // alike. Entering a volume button opens its pop-up, whereas the settings and accompaniment
    // pop-ups open on a click.
    connect(ui->m_soundBtn, &QPushButton::clicked, this, &ShowToolBarWidget::SoundSetting);
    connect(ui->m_soundBtn, &LumoPushButtonEx::mouseEnter, this,
            &ShowToolBarWidget::SoundAdjustVolSetting);
    connect(m_pSoundVolWidget->GetButton(), &QPushButton::clicked, this,
            &ShowToolBarWidget::SoundSetting);
    connect(m_pSoundVolWidget->GetButton(), &LumoPushButtonEx::mouseEnter, this,
            &ShowToolBarWidget::SoundAdjustVolSetting);
    connect(ui->m_micBtn, &QPushButton::clicked, this, &ShowToolBarWidget::MicSetting);
    connect(ui->m_micBtn, &LumoPushButtonEx::mouseEnter, this,
            &ShowToolBarWidget::MicAdjustVolSetting);
    connect(m_pMicVolWidget->GetButton(), &QPushButton::clicked, this,
            &ShowToolBarWidget::MicSetting);
    connect(m_pMicVolWidget->GetButton(), &LumoPushButtonEx::mouseEnter, this,
            &ShowToolBarWidget::MicAdjustVolSetting);
    connect(ui->m_toningBtn, &QPushButton::clicked, this, &ShowToolBarWidget::ToningSetting);
    connect(ui->m_talkWidget, &TalkModeWidget::clicked, this, &ShowToolBarWidget::ShowCurModule);
    connect(ui->m_playPartnerBtn, &QPushButton::clicked, this, &ShowToolBarWidget::PlayPartner);
    connect(GlobalSignal::instance(), &GlobalSignal::Signal_UpdateHeadPixmapForShow, this,
            &ShowToolBarWidget::SetUserHead);
}

void ShowToolBarWidget::SetStyleSheet(const QString& path)
{
    StyleSheetFile::apply(this, path);
}

void ShowToolBarWidget::SetTalkModePic(const QString& picture)
{
    const QPixmap pixmap(picture);
    // The label follows the size of the current icon. An icon that does not load leaves it 0 by 0,
    // and the mask step is skipped.
    ui->m_talkPicLabel->setFixedSize(pixmap.size());
    if (!pixmap.isNull()) {
        ui->m_talkPicLabel->setMask(pixmap.mask());
    }
    ui->m_talkPicLabel->setPixmap(pixmap);
}

void ShowToolBarWidget::SetTalkModeText(const QString& text)
{
    ui->m_talkTextLabel->setText(text);
}

void ShowToolBarWidget::UpDateSpeakButtonState()
{
    // Only paints; no order goes to the relay from here. It also replaces texts that
    // slot_MicUpF2State() has put there. An unknown mode leaves the display as it was.
    switch (m_nTalkMode) {
    case TalkPushToTalk:
        SetTalkModePic(QString::fromLatin1(kF2Pic));
        SetTalkModeText(TalkKey::holdText());
        ui->m_talkTextLabel->setStyleSheet(QString::fromUtf8(kTalkStyleGrey));
        break;
    case TalkFree:
        SetTalkModePic(QStringLiteral(":/ShowToolBarWidget/ico_free"));
        SetTalkModeText(QStringLiteral("自由发言"));
        ui->m_talkTextLabel->setStyleSheet(QString::fromUtf8(kTalkStyleGrey));
        break;
    case TalkBarred:
        SetTalkModePic(QStringLiteral(":/ShowToolBarWidget/ico_ban"));
        SetTalkModeText(QStringLiteral("当前模式不能说话"));
        ui->m_talkTextLabel->setStyleSheet(QString::fromUtf8(kTalkStyleRed));
        break;
    default:
        break;
    }
}

void ShowToolBarWidget::UpDateAVSpeakState()
{
    if (!AvBridge::CreateInstance()) {
        return;
    }
    // Free speech sends continuously, so it starts at once. In push-to-talk only the held key may
    // start the voice, so entering that mode stops it just as being barred does. The stop is
    // posted even if nothing is being sent.
    if (m_nTalkMode == TalkFree) {
        postStartAudio();
    } else if (m_nTalkMode == TalkPushToTalk || m_nTalkMode == TalkBarred) {
        postStopAudio();
    }
}

void ShowToolBarWidget::postStartAudio()
{
    if (AvBridge* relay = AvBridge::CreateInstance()) {
        relay->StartAudio();
        // Changes only together with an order to the relay, here and in postStopAudio(). If no
        // relay exists, the flag keeps describing the last order that was given.
        m_bSending = true;
    }
}

void ShowToolBarWidget::postStopAudio()
{
    if (AvBridge* relay = AvBridge::CreateInstance()) {
        relay->StopAudio();
        m_bSending = false;
    }
}

// Call it after the talk mode has been updated, since it judges by m_nTalkMode. For example, a
// user below manage_level_ma holds F2 while the room goes from mode 0 to 1: the mode becomes
// barred, m_bSending is still true, and the voice is stopped.
void ShowToolBarWidget::stopSendingIfNotAllowed()
{
    // The indicator has just been repainted from the room's state. Only free
    // speech shows a sending state at rest, so a voice still being sent under
    // any other display (a held F2 key, or free speech that the room has
    // just taken away) is stopped: the user is never heard while the bar
    // says that they are not.
    if (m_bSending && m_nTalkMode != TalkFree) {
        postStopAudio();
    }
}

// With keepMode false the room's microphone mode is read afresh; with true the stored m_nMicMode
// is used, which slot_MicModeControl() may just have set. Without a data manager nothing changes.
void ShowToolBarWidget::UpAudioFlag(bool keepMode)
{
    ShowDataManager* data = dataManager();
    if (!data) {
        return;
    }
    if (!keepMode) {
        // The lock covers only the copy of the mode and is released before the user's level is
        // asked for.
        QMutexLocker lock(&data->m_micUserMutex);
        m_nMicMode = data->GetMacStateInfo().m_nMicMode;
    }
    switch (m_nMicMode) {
    case 0:
        // This also ends free speech: a user who had clicked to TalkFree in mode 0 is back at
        // push-to-talk after any call that gets here.
        m_nTalkMode = TalkPushToTalk;
        break;
    case 1:
    case 2:
        // Modes 1 and 2 keep the floor for managers: a level equal to manage_level_ma or above may
        // still use the key, a lower one is barred. Other mode values keep the previous talk mode.
        m_nTalkMode = ownManageLevel(data) >= manage_level_ma ? TalkPushToTalk : TalkBarred;
        break;
    default:
        break;
    }
}

// ---- Slots ----

void ShowToolBarWidget::MySetting()
{
    ShowDataManager* data = g_pGlobal_Data;
    if (!data) {
        return;
    }
    GlobalSignal::instance()->showUserInfo(data->currentUserId());
}

void ShowToolBarWidget::SoundSetting()
{
    LumoPushButtonEx* popupButton = m_pSoundVolWidget->GetButton();
    // Flipped first, because the picture, slider, tip and mute below follow the new state. The tip
    // names what the next click will do, so it offers to switch off while the speaker is on.
    m_bSoundOn = !m_bSoundOn;
    const char* picture = m_bSoundOn ? kSpeakerOnPic : kSpeakerOffPic;
    setButtonPictures(ui->m_soundBtn, picture);
    setButtonPictures(popupButton, picture);
    m_pSoundVolWidget->SetSliderEnabled(m_bSoundOn);
    ui->m_soundBtn->setHaveSlipSubWidget(true, m_pSoundVolWidget);
    const QString tip = m_bSoundOn ? QStringLiteral("关闭扬声器") : QStringLiteral("打开扬声器");
    ui->m_soundBtn->setToolTip(tip);
    popupButton->setToolTip(tip);
    // Posts 0 when switched off and the slider's position when switched on. With the slider at 30
    // two clicks post 0 and then 30, since a disabled slider keeps its value.
    m_pSoundVolWidget->SetMute(!m_bSoundOn);
    ui->m_soundBtn->update();
    popupButton->update();
    m_pSoundVolWidget->update();
}

void ShowToolBarWidget::MicSetting()
{
    LumoPushButtonEx* popupButton = m_pMicVolWidget->GetButton();
    m_bMicOn = !m_bMicOn;
    const char* picture = m_bMicOn ? kMicOnPic : kMicOffPic;
    setButtonPictures(ui->m_micBtn, picture);
    setButtonPictures(popupButton, picture);
    m_pMicVolWidget->SetSliderEnabled(m_bMicOn);
    ui->m_micBtn->setHaveSlipSubWidget(true, m_pMicVolWidget);
    const QString tip = m_bMicOn ? QStringLiteral("关闭麦克风") : QStringLiteral("打开麦克风");
    ui->m_micBtn->setToolTip(tip);
    popupButton->setToolTip(tip);
    // Only the host volume changes: the talk mode and sending stay as they are.
    m_pMicVolWidget->SetMute(!m_bMicOn);
    ui->m_micBtn->update();
    popupButton->update();
}

void ShowToolBarWidget::MicAdjustVolSetting()
{
    // Brings the slider in line with the microphone switch before it is shown, so a muted
    // microphone cannot be turned up from the pop-up.
    m_pMicVolWidget->SetSliderEnabled(m_bMicOn);
    m_pMicVolWidget->show();
}

void ShowToolBarWidget::SoundAdjustVolSetting()
{
    m_pSoundVolWidget->show();
}

void ShowToolBarWidget::togglePopupAbove(QWidget* popup, QWidget* button, int extraRaise)
{
    QPoint place = button->mapToGlobal(QPoint(0, 0));
    // Screen coordinates throughout. With the button's top at y 700, a pop-up 156 high and an
    // extra raise of 5, the pop-up starts at 700 - 161 = 539 and ends 5 pixels above the button.
    place.ry() -= popup->height() + extraRaise;
    popup->move(place);
    // The position is set before showing, so the pop-up appears in place; a second click hides it.
    popup->setVisible(!popup->isVisible());
}

void ShowToolBarWidget::ToningSetting()
{
    togglePopupAbove(m_pToningWidget, ui->m_toningBtn, 0);
}

void ShowToolBarWidget::PlayPartner()
{
    togglePopupAbove(m_pPlayAccoWidget, ui->m_playPartnerBtn, 5);
}

void ShowToolBarWidget::ShowCurModule()
{
    // A click swaps push-to-talk and free speech. A barred user matches neither branch and stays
    // barred, so the click cannot get round the room's mode; the calls below then repaint the same
    // state and post a stop.
    if (m_nTalkMode == TalkPushToTalk) {
        m_nTalkMode = TalkFree;
    } else if (m_nTalkMode == TalkFree) {
        m_nTalkMode = TalkPushToTalk;
    }
    UpDateSpeakButtonState();
    UpDateAVSpeakState();
}

void ShowToolBarWidget::SetUserHead()
{
    ShowDataManager* data = dataManager();
    if (!data) {
        return;
    }
    QPixmap head;
    // The manager is used only if it already exists; otherwise the head stays a null pixmap, and
    // that is what both the data manager and the label receive.
    if (QUserManger::isInstance()) {
        head = QUserManger::instance()->signedInProfile().m_headPixmap;
    }
    data->setOwnHeadPixmap(head);
    ui->m_settingLabel->SetHeadPixmap(head);
}

void ShowToolBarWidget::slot_MicUpF2State(bool flag)
{
    // The key counts only in push-to-talk: free speech is sending already, and a barred user must
    // not start. If the room bars the user while the key is held, the later release is ignored
    // here, but stopSendingIfNotAllowed() has already ended the voice.
    if (!AvBridge::CreateInstance() || m_nTalkMode != TalkPushToTalk) {
        return;
    }
    if (flag) {
        const char* microphone = AvBridge::CreateInstance()->GetAudioDevice();
        // Both a null pointer and an empty name mean that there is no device.
        if (!microphone || !*microphone) {
            // No microphone to speak into (the room's voice has none): asking
            // for the floor could only fail without a reason, so the key
            // says why instead.
            SetTalkModeText(QString::fromUtf8(kNoMicrophoneText));
            ui->m_talkTextLabel->setStyleSheet(QString::fromUtf8(kTalkStyleRed));
            // No start is posted. The red text stays until the key is released, when the branch
            // below puts the usual hint back, or until another repaint.
            return;
        }
        SetTalkModePic(QString::fromLatin1(kKeyDownPic));
        SetTalkModeText(QStringLiteral("松开结束说话"));
        ui->m_talkTextLabel->setStyleSheet(QString::fromUtf8(kTalkStyleGrey));
        postStartAudio();
    } else {
        SetTalkModePic(QString::fromLatin1(kF2Pic));
        SetTalkModeText(TalkKey::holdText());
        ui->m_talkTextLabel->setStyleSheet(QString::fromUtf8(kTalkStyleGrey));
        postStopAudio();
    }
}

void ShowToolBarWidget::slot_MicAudioReboot(bool flag)
{
    ShowDataManager* data = dataManager();
    if (!AvBridge::CreateInstance() || !data) {
        return;
    }
    if (flag) {
        // Stops before the new mode is known, so no voice goes out while it is worked out,
        // whatever mode the room then turns out to have.
        postStopAudio();
        UpAudioFlag(false);
    } else if (ownManageLevel(data) < manage_level_ma) {
        // Here the room's mode is not read. A user below manage_level_ma goes to push-to-talk even
        // from barred, while a manager keeps the current talk mode.
        m_nTalkMode = TalkPushToTalk;
    }
    UpDateSpeakButtonState();
    stopSendingIfNotAllowed();
}

void ShowToolBarWidget::slot_GetMacState()
{
    // Derive, repaint, then stop: the last step compares the sending state with the mode found by
    // the first.
    UpAudioFlag(false);
    UpDateSpeakButtonState();
    stopSendingIfNotAllowed();
}

void ShowToolBarWidget::slot_MicModeControl(qulonglong mode)
{
    // A repeated mode is ignored, so it does not throw a user out of free speech. The stored int
    // is widened with its sign, so -1 compares as 18446744073709551615.
    if (mode == static_cast<qulonglong>(static_cast<qint64>(m_nMicMode))) {
        return;
    }
    // Only the low 32 bits are kept, so 4294967297 becomes 1. It must be stored before
    // UpAudioFlag(true), which reads it.
    m_nMicMode = static_cast<int>(static_cast<quint32>(mode));
    UpAudioFlag(true);
    UpDateSpeakButtonState();
    stopSendingIfNotAllowed();
}

void ShowToolBarWidget::slot_UpdateSpeekMode()
{
    // The room's mode is taken as stored, so in modes 1 and 2 it is the user's current level that
    // decides the outcome.
    UpAudioFlag(true);
    UpDateSpeakButtonState();
    stopSendingIfNotAllowed();
}

void ShowToolBarWidget::slot_DeviceChange()
{
    AvBridge* relay = AvBridge::CreateInstance();
    AV_ControlInterface* core = relay ? AV_CreateInstance() : nullptr;
    if (!relay || !core) {
        return;
    }
    // A copy, so that the name stays usable while the calls below work on the relay and the
    // speaker. A null name becomes an empty one, and constData() is still a valid pointer.
    const QByteArray device(relay->GetAudioDevice());
    UpAudioFlag(true);
    UpDateSpeakButtonState();
    // Posts an order to match the mode instead of only checking for a forbidden voice. When
    // UpAudioFlag() has just given push-to-talk or barred, this is a stop, and it comes before the
    // speaker is replaced.
    UpDateAVSpeakState();
    // The old speaker has to go before the one for the named device is created.
    core->AV_GroupChatDestroySpeaker();
    core->AV_GroupChatCreateSpeaker(device.constData());
}

// ---- Events ----

void ShowToolBarWidget::mousePressEvent(QMouseEvent* event)
{
    // The press is compared in screen coordinates, because the areas below are mapped to the
    // screen as well.
    const QPoint pressed = mapToGlobal(event->pos());
    const auto hideUnlessInside = [&pressed](QWidget* popup, QWidget* button) {
        if (!popup->isVisible()) {
            return;
        }
        const QRect popupArea(popup->mapToGlobal(QPoint(0, 0)), popup->size());
        const QRect buttonArea(button->mapToGlobal(QPoint(0, 0)), button->size());
        // A press on the pop-up's own button is left alone: its click toggles the pop-up, and
        // hiding it here first would make that click show it again.
        if (!popupArea.contains(pressed) && !buttonArea.contains(pressed)) {
            popup->hide();
        }
    };
    // Only the two pop-ups opened by a click are handled; the volume pop-ups hide themselves when
    // the pointer leaves them.
    hideUnlessInside(m_pToningWidget, ui->m_toningBtn);
    hideUnlessInside(m_pPlayAccoWidget, ui->m_playPartnerBtn);
    QWidget::mousePressEvent(event);
}

void ShowToolBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void ShowToolBarWidget::leaveEvent(QEvent*)
{
    const QRect barArea(mapToGlobal(QPoint(0, 0)), size());
    // A leave event also comes when another window lying over the bar takes the pointer. The
    // cursor is then still within the bar's rectangle, and the pop-ups stay open.
    if (barArea.contains(QCursor::pos())) {
        return;
    }
    if (m_pToningWidget->isVisible()) {
        m_pToningWidget->hide();
    }
    if (m_pPlayAccoWidget->isVisible()) {
        m_pPlayAccoWidget->hide();
    }
}
