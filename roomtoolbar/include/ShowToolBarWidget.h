#pragma once

// The strip of controls at the foot of the live-room page through which the
// user speaks and hears: the own head picture, the speaker and microphone
// buttons with their volume pop-ups, the audio settings button, the
// talk-mode indicator (which also switches between push-to-talk and free
// speech), the accompaniment button and a "当前模式" button.
//
// The bar decides when the own voice is sent into the room: it derives a
// talk mode (0 push-to-talk with F2, 1 free speech, 2 speaking barred) from
// the room's microphone mode and the own manage level, shows it, and posts
// StartAudio or StopAudio to the AvBridge relay. Volumes take the same road
// (SetPlayVol, SetHostVol). A change of audio device ends here: the bar
// rebuilds the group-chat speaker on the new device through the audio/video
// core. Nothing of the bar is saved; its state carries over from one room to
// the next for as long as it lives. Everything runs on the GUI thread.

#include "RoomToolBarExport.h"

#include <QWidget>

#include <memory>

class AdjustVolWidget;
class PlayAccoWidget;
class ToningWidget;
class TryMicWgt;

namespace Ui {
class ShowToolBarWidgetClass;
}

class ROOMTOOLBAR_EXPORT ShowToolBarWidget : public QWidget
{
    Q_OBJECT

public:
    enum TalkMode
    {
        TalkPushToTalk = 0,
        TalkFree = 1,
        TalkBarred = 2
    };

    explicit ShowToolBarWidget(QWidget* parent = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());
    ~ShowToolBarWidget() override;

    void InitSubOrSigWidget();
    void InitCtrlsPic();
    void InitTalkModeWidget();
    void InitConnectSlots();

    // Makes the GBK style-sheet file the bar's style sheet; a file that
    // cannot be opened changes nothing.
    void SetStyleSheet(const QString& path);
    void SetTalkModePic(const QString& picture);
    void SetTalkModeText(const QString& text);
    // Shows the current talk mode.
    void UpDateSpeakButtonState();
    // Posts the sending command that fits the current talk mode.
    void UpDateAVSpeakState();

public slots:
    void MySetting();
    void SoundSetting();
    void MicSetting();
    void MicAdjustVolSetting();
    void SoundAdjustVolSetting();
    void ToningSetting();
    void ShowCurModule();
    void PlayPartner();
    void SetUserHead();
    void slot_MicUpF2State(bool flag);
    void slot_MicAudioReboot(bool flag);
    void slot_GetMacState();
    void slot_MicModeControl(qulonglong mode);
    void slot_UpdateSpeekMode();
    void slot_DeviceChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UpAudioFlag(bool keepMode);
    // Stops sending when the talk mode no longer allows it.
    void stopSendingIfNotAllowed();
    void postStartAudio();
    void postStopAudio();
    static void togglePopupAbove(QWidget* popup, QWidget* button, int extraRaise);

    std::unique_ptr<Ui::ShowToolBarWidgetClass> ui;
    AdjustVolWidget* m_pSoundVolWidget = nullptr;
    AdjustVolWidget* m_pMicVolWidget = nullptr;
    ToningWidget* m_pToningWidget = nullptr;
    PlayAccoWidget* m_pPlayAccoWidget = nullptr;
    // A top-level window of its own; the bar owns it.
    std::unique_ptr<TryMicWgt> m_pTryMicWgt;
    bool m_bSoundOn = true;
    bool m_bMicOn = true;
    int m_nTalkMode = TalkPushToTalk;
    int m_nMicMode = 0;
    // The last sending command posted was StartAudio.
    bool m_bSending = false;

    // Kept for the tests, which reach them through ShowToolBarWidgetTestAccess.
    friend struct ShowToolBarWidgetTestAccess;
    PlayAccoWidget* AccompanimentChooser() const { return m_pPlayAccoWidget; }
    bool IsMicOn() const { return m_bMicOn; }
    bool IsSoundOn() const { return m_bSoundOn; }
    int MicModeValue() const { return m_nMicMode; }
    TryMicWgt* MicTestWizard() const { return m_pTryMicWgt.get(); }
    AdjustVolWidget* MicVolWidget() const { return m_pMicVolWidget; }
    AdjustVolWidget* SoundVolWidget() const { return m_pSoundVolWidget; }
    int TalkModeValue() const { return m_nTalkMode; }
    ToningWidget* ToningPopup() const { return m_pToningWidget; }
};
