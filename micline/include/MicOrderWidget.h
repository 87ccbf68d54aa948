#pragma once

// The microphone panel of a live room: the room's microphone mode, the
// remaining microphone time, the take/control/forbid buttons and a two-page
// body with the microphone queue and the channel notice. The room window
// makes one panel, calls slot_ExitChannel when the room is left and destroys
// it; everything else reaches the panel through the room hub
// (DataIntActGlobalSignal).
//
// Layout across files: MicOrderWidget.cpp (construction, menus, modes, pages),
// MicOrderWidget_Actions.cpp (the user's buttons, button rules, cool-down),
// MicOrderWidget_Notice.cpp (the notice page), MicOrderWidget_Notify.cpp (the
// server's answers and notifications, the row menu), MicOrderWidget_Keys.cpp
// (push-to-talk).

#include "MicLineExport.h"
#include "MicRecords.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QTimer;
class NoticeEditWidget;

namespace Ui {
class MicOrderWidgetClass;
}

class MICLINE_EXPORT MicOrderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MicOrderWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MicOrderWidget() override;

    void InitBtns();
    void InitFunMenu();
    void InitMicOrderMenu();
    void InitItemMenu();
    void InitNoticeWebkit();

    QMenu* GetMenu();
    void SetFunMenuPicAndText(QString firstIcon, QString firstText, QString secondIcon,
                              QString secondText);
    void SetMicMenuPicAndText(QString, QString, QString, QString, QString icon, QString text);
    void SetMenuFont(QMenu* menu, QFont font);
    void SetMenuFontColor(QMenu* menu, QColor color);
    void SetMenuStyle(QMenu* menu, QString style);

    void SetMicUiToFreeMode();
    void SetMicUIToChairmanMode();
    void SetMicUIToOrderMode();

    // The notice page.
    void WriteHtml(const QString& html);
    void ScrollToBottom();
    void SetAutoScrollToBottom(bool autoScroll);
    void AddNotice(QString notice);
    // The page's HTML for a notice text (the text escaped).
    static QString NoticeHtml(const QString& notice);

    // Entry points of the queue list (they reach the panel through PThis and
    // do nothing while there is none).
    static void SetUIButtonState(int type, int state);
    static void SetMicTime(int seconds);
    static void SetTimerVisible(bool visible);
    static void MicButtonUpdata();

    int MicMode() const { return m_nMicMode; }

    static MicOrderWidget* PThis;

public slots:
    void CtrlMicLabClick();
    void DisableMicLabClick();
    void RobMicLabClick();
    void slot_MicTimer();
    void UpdateRobMicBtn(int nChannelID);
    void EditNoticeClick();
    void slot_UpdateChanleNotice(QString notice);
    void contentsSizeChanged(const QSize& size);
    void MicMenuBtnClick();
    void menuMicAction();
    void menuNoticeAction();
    void MicOrderBtnClick();
    void menuFreeOrderAction();
    void menuPresOrderAction();
    void menuMicOrderAction();
    void InitMicOrderWidget();
    void slot_GetMicUserList();
    void slot_MicAVPlayControl(qulonglong UserID, qulonglong action);
    void slot_GetMacState();
    void slot_MicControlOp(qulonglong type, qulonglong action);
    void slot_MicControlMenuOp(MicControlMenu micControlMenu);
    void slot_MicControlMenuOp2(void* micControlMenu);
    void slot_MicModeControl(qulonglong mode);
    void slot_MicTimeControl(qulonglong mode);
    void slot_UpUserToMicList(qulonglong UserID);
    void slot_ForbidControl(qulonglong mode);
    void slot_SetFirstMicPlay(bool openFlag);
    void slot_ExitChannel();
    void DownMicUpdateUI(bool bHost);
    void slot_UpdateCtrlAndForbidenEnabled(int level);
    void slot_RobMic();
    void slot_SetDispHostAVButton(bool bDisp, qulonglong UserID);
    void slot_DownMic();
    void slot_CtrlMic();
    void slot_ForbidMic();
    void slot_setConrolPicVisible();

signals:
    // "加为好友" was chosen on a row of the queue: the room window carries it
    // out, as it does for its user menu.
    void AddFriendClicked(quint64 userId);

private slots:
    void AddTime();
    void DispatFirMic();
    void RemFromMic();
    void ClearMic();
    void ConnFirMic();
    void AttentionHe();
    void SendPriChat();
    void PesonanlInfo();
    void AddAdFriend();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setRobMicBtn(int right);
    void setWeskitPermissionUI();
    void SetButtonEnabledByLevel(int level);
    // The forbid button and the take button for the microphone forbidden
    // or open.
    void showForbidState(bool forbidden);
    void installSpeaks();
    void stopSpeaks();
    void connectHub();
    // The user of the queue's current row (0 when no row is current).
    quint64 currentRowUserId() const;

    bool m_bRobEnable = true;
    std::unique_ptr<Ui::MicOrderWidgetClass> ui;
    QTimer* m_pRobTimer = nullptr;
    QMenu* m_pFunMenu = nullptr;
    QAction* m_pMicAction = nullptr;
    QAction* m_pNoticeAction = nullptr;
    QMenu* m_pMicOrderMenu = nullptr;
    QAction* m_pFreeOrderAction = nullptr;
    QAction* m_pPresOrderAction = nullptr;
    QAction* m_pMicOrderAction = nullptr;
    QMenu* m_pItemMenu = nullptr;
    QAction* m_pAddTimeAction = nullptr;
    QAction* m_pDispatFirMicAction = nullptr;
    QAction* m_pRemFromMicAction = nullptr;
    QAction* m_pClearMicAction = nullptr;
    QAction* m_pConnFirMicAction = nullptr;
    QAction* m_pAttentionAction = nullptr;
    QAction* m_pPriChatAction = nullptr;
    QAction* m_pPersonalInfoAction = nullptr;
    QAction* m_pAddFriendAction = nullptr;
    // The editor window has no parent; it goes with the panel.
    std::unique_ptr<NoticeEditWidget> m_pNoticeEditWidget;
    // -1 until the room's microphone state tells the mode.
    int m_nMicMode = -1;
    bool m_bAutoScroll = false;
    bool m_bShowMicList = true;

    // Kept for the tests, which reach them through MicOrderWidgetTestAccess.
    friend struct MicOrderWidgetTestAccess;
    bool IsRobEnabled() const { return m_bRobEnable; }
    bool IsShowingMicList() const { return m_bShowMicList; }
};
