#pragma once

// The live room's centre panel: VIP seats on the left, the play window (or
// the live-not-started / waiting picture) in the middle with the noble icon,
// the flower count and the live-notify box below it, the weekly contribution
// ranking on the right, and the gift area along the bottom.
//
// One panel per process: the room window makes it once, calls init() for
// each room it enters and slot_ExitChannel() when the room is left. The
// panel follows the room hub (DataIntActGlobalSignal): the microphone-state
// answer connects the media server and enters the channel's media room, the
// microphone queue and its notifications open and close players on the
// audio/video core, and the VIP and ranking lists refill the seats. Other
// libraries post audio/video commands through AvBridge; the panel registers
// the handlers that carry them out.
//
// Layout of the class across files:
//   ShowPanelWidget.cpp          construction, per-room reset, live notify,
//                                pictures, banner holder, events
//   ShowPanelWidget_Media.cpp    media connection and relayed commands
//   ShowPanelWidget_Players.cpp  players that follow the microphone queue
//   ShowPanelWidget_Seats.cpp    VIP seats and contribution ranking
//   ShowPanelWidget_Noble.cpp    the noble pop-up

#include "DataHubRecords.h"
#include "DataHubTypes.h"
#include "RoomPanelExport.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class CGiftWebWidget;
class PromptWidget;
class QBroardFlashWidget;
class QGiftFlashThread;
class QGiftWebView;
class QMessageBox;
class QMovie;
class UpToNoble;

namespace Ui {
class ShowPanelWidgetUI;
}

class ROOMPANEL_EXPORT ShowPanelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ShowPanelWidget(QWidget* parent = nullptr);
    ~ShowPanelWidget() override;

    // The per-room reset; the banner holder stays hidden until the panel is
    // shown again.
    void init();

    // Reads a style sheet file (UTF-8) and makes it the panel's style sheet;
    // an unreadable file gives an empty style sheet.
    void SetSkin(const QString path);

    // The 16-pixel badge of a noble level 0..7; any other level gives the
    // application folder (no picture).
    QString GetNobelIcon(NobleLel level);

    // The gift message page of the gift area along the bottom, and its view.
    CGiftWebWidget* GetGiftWebWidget();
    QGiftWebView* GetGiftWebView();

    // The panel's form (tests and the room window read its widgets).
    Ui::ShowPanelWidgetUI* form() const { return ui.get(); }
    int contributeStartIndex() const { return m_nContributeStartIndex; }

    // The one panel of the process (null before it is made and after it is
    // destroyed); read by the AvBridge handlers on any thread.
    static std::atomic<ShowPanelWidget*> m_PThis;

signals:
    void signal_HostUpMac(qulonglong UserID);
    void signal_HostDownMac();
    void signal_AllPlayDown();
    void signal_HostControl(qulonglong userID, bool flag);
    void signal_Play(qulonglong userID, bool flag);

public slots:
    // ---- Live notify, flowers, pictures, banners ----
    void DirBroNoticeMe();
    void slot_cancel_clicked(void* pTemp);
    void SetDirBroState(qlonglong nflag, qlonglong AncherId);
    void UpdateDirBroNoticeRes(qlonglong nflag, qlonglong AncherId);
    void SetLiveNotifyMeCount(qlonglong AncherId, int nCount);
    void slot_UpdataAnchorFlowerNum(qlonglong nFlowerNum);
    void slot_SetPlayOrStopPic(bool bPlay);
    void slot_SetWaitLivePicture(bool bIsHasLive);
    void slot_ResponseSendFlash();
    void slot_GiftFlashRecv(int slot, RECV_GIFT_INFO_CONTINUE info);
    void GiftWebLoadFinished(bool ok);
    void slot_EnterChannel();

    // ---- VIP seats and contribution ranking ----
    void InitVipTopUser();
    void InitContributeTopUser();
    void UpdateVipTopUser();
    void UpdateContributeTopUser(qlonglong userid);

    // ---- Media connection and relayed commands ----
    void Slot_ConnectAVServer();
    void slot_HostUpMac(qulonglong UserID);
    void slot_HostDownMac();
    void slot_HostControl(qulonglong userID, bool hostFlag);
    void slot_AllPlayDown();
    void slot_ExitChannel();

    // ---- Players that follow the microphone queue ----
    void slot_GetHostList();
    void slot_MicControlMenuOP2(void* micControlMenu);
    void slot_MicModeAVControl(qulonglong mode);
    void slot_MicPlayControlAV(qulonglong user, qulonglong action);
    void slot_MicAVPlayControl(qulonglong hostID, qulonglong action);
    void slot_Play(qulonglong userID, bool flag);

    // ---- Noble pop-up ----
    void onUpToNobleIconClicked();

public:
    // The page buttons of the seat lists, connected to their buttons by
    // pointer. Not slots: the form would look for widgets of these names
    // (VipLeftButton and the like) and warn that there are none.
    void on_VipLeftButton_clicked();
    void on_VipRightButton_clicked();
    void on_ContributeLeftButton_clicked();
    void on_ContributeRightButton_clicked();

    void ResetVipTopUser();
    void ResetContributeTopUser();

    // The least size with the play area at its least size, whatever size it
    // took (fitPlayArea): a maximized room can shrink back.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Plays the waiting animation only while its picture is on screen.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitConnect();
    void InitControlUI();
    void resetForRoom();
    bool IsCurrrectHost();
    void moveUpToNobleFrame();
    bool giftContinueListEmpty() const;
    // Hides the combo-banner holder and stops watching it.
    void hideFlashHolder();
    // The play page while something can play in it (the media server
    // connected and a player or the own camera up), else the picture page.
    void showPlayOrPicture();
    // Sizes the play area (and the top band around it) to the panel: larger
    // than at the room's least size when the room is larger (maximized).
    void fitPlayArea();
    // Shows the play area's still picture, on its own ground colour.
    void showPlayAreaPicture(const QString& path);
    // How much higher than at the least size the top band is.
    int topBandGrowth() const;

    // The relayed audio/video commands (registered with AvBridge).
    static void HostUpMacCallBack(int userId);
    static void HostDownMacCallBack();
    static void HostMarkCallBack(quint64 userId, bool flag);
    static void AllPlayDownCallBack();
    static void StartSpeakCallBack();
    static void StopSpeakCallBack();
    static void SetPlayVol(int volume);
    static void SetHostVol(int volume);
    static void StartAudio();
    static void StopAudio();
    static void SetConnctMicFlag(int flag);
    static void registerBridgeHandlers();

    std::unique_ptr<Ui::ShowPanelWidgetUI> ui;
    QBroardFlashWidget* m_pFlashWidget = nullptr; // child of the panel
    // Hands waiting combo gifts to free banner cells; stopped before the
    // holder goes.
    std::unique_ptr<QGiftFlashThread> m_pGiftFlashThread;
    // Watches the banner holder while it shows, to hide it once every cell
    // is free and no combo waits.
    static constexpr int kFlashWatchMs = 100;
    int m_nFlashTimerId = 0;
    int m_nOrigWidth = 0;
    int m_nOrigHeight = 0;
    bool m_bHideFlash = false;
    std::unique_ptr<PromptWidget> m_pCancelNotifyPrompt;
    std::unique_ptr<PromptWidget> m_pSelfNotifyPrompt;
    std::unique_ptr<QMovie> m_pWaitMovie;
    std::unique_ptr<QMessageBox> m_pNoDevicePrompt; // no camera to go on the microphone
    UpToNoble* m_pUpToNoble = nullptr;              // child of topWidget
    quint64 m_EnteredRoomId = 0;
    // 1 while the user is subscribed to the current anchor's live notice.
    // (The data library's m_nLiveNotifyState tells the kind of the last
    // request instead: 0 a subscription, 1 a cancellation.)
    int m_nLiveNotifySubscribed = 0;
    // The result of the panel's own last media connect; entering a media
    // room is gated by it, not by the data library's flag.
    bool m_bAVConnected = false;
    int m_nVipStartIndex = 0;
    int m_nContributeStartIndex = 0;

    // Kept for the tests, which reach them through ShowPanelWidgetTestAccess.
    friend struct ShowPanelWidgetTestAccess;
    PromptWidget* cancelNotifyPrompt() const { return m_pCancelNotifyPrompt.get(); }
    quint64 enteredRoomId() const { return m_EnteredRoomId; }
    // The holder of the three combo-gift banners.
    QBroardFlashWidget* flashHolder() const { return m_pFlashWidget; }
    int flashTimerId() const { return m_nFlashTimerId; }
    bool liveNotifySubscribed() const { return m_nLiveNotifySubscribed != 0; }
    QMessageBox* noDevicePrompt() const { return m_pNoDevicePrompt.get(); }
    PromptWidget* selfNotifyPrompt() const { return m_pSelfNotifyPrompt.get(); }
    // The noble pop-up while it exists.
    UpToNoble* upToNoble() const { return m_pUpToNoble; }
    int vipStartIndex() const { return m_nVipStartIndex; }
    QMovie* waitMovie() const { return m_pWaitMovie.get(); }
};
