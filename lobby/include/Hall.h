#pragma once

#include "DropShadowWidget.h"
#include "LobbyViewExport.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <utility>

struct PROGRAM_CLASS_INFO;
class ChannelInfoWidget;
class CCustomMenu;
class HallForm;
class LumoLabelTip;
class LumoPushButtonEx;
class PromptWidget;
class QAction;
class QLabel;
class QMessageBox;
class QSpacerItem;
class QUserInfoMainWidget;
class RecentWidget;
class SearchWidget;
class Show;

typedef quint64 uint64;

// The lobby window: the service's room lists by category, search, recent
// rooms, and the one place from which a room is entered and left. Three pages
// share one stack: the lobby page (0), the room page (1, the room window,
// built when first needed: see RoomPage) and the waiting page (3) shown while
// a room is being entered.
class LOBBYVIEW_EXPORT Hall : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit Hall(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Hall() override;

    int CurrentPage() const { return m_nCurPage; }
    PromptWidget* Prompt() const { return m_prompt.get(); }
    CCustomMenu* MoreMenu() const { return m_moreMenu; }
    QLabel* Logo() const { return m_logoLabel; }

    // Category bar.
    void InitClassBar();
    void InitMainClassBar();
    void SetPreBtnState();
    void SetSubClassInfo(QList<PROGRAM_CLASS_INFO> list);
    void SetSubClassSelClr(int n);
    void SetClassWidgetBgClr(QColor colour);
    void SetSubClsWidgetBgClr(QColor colour);

    // Title bar and window.
    void CreateMoreMenu();
    void InitTitleBarBtnPic();
    void SetBackgrouncClr(QColor colour);
    void SetBackgrouncImg(QString path);
    void SetStyleSheet(QString path);

    // Pill, search box and recent pop-up.
    void InitChnInfoWidge();
    void SetRecChnInfoWidgetState(bool show);
    void SetBroMovState(bool running);
    void SetChnWidgetPos();
    void InitSearchWidget();
    void SetSearchWidgetPos();
    void InitSubOrSigWidget();

signals:
    // Carries a channel id in userID.
    void Signal_ChanlInfor(uint64 userID, bool from);
    void PlayWndMove();

public slots:
    // Entering and leaving rooms.
    void linkClicked(const QUrl& url);
    // Channel ids keep all 64 bits here (the designed int cut them).
    void EnterRecentChannel(qint64 nChannelID);
    void ForbidEnterChannel();
    void BeTickoutChannel();
    void EnterRoomFailed();
    void OnEnterChannel();
    void EnterChannel(qint64 nChannelID);
    void SendMsgOfChalToServer();
    void ReturnChannel();
    void ReturnBackHall();
    void ReturnHallAddExitChannel();
    void CloseRecWidget();
    void CloseWidget();
    void UpdateCloseChannelUI();
    void ShowCurrWidget();
    void CollectClick();
    void ChnInfoClick();
    void ChnMangerClick();
    // Opens the channel-management page with the ticket asked for by
    // ChnMangerClick.
    void ManagePageTicket(const QString& ticket);
    void SetUserInfoMainWidget(QUserInfoMainWidget* widget);

    // Category bar.
    void UpdateClass();
    void HotRecomm();
    void FirstClassClick();
    void SecondClassClick();
    void ThirdClassClick();
    void FourClassClick();
    void FiveClassClick();
    void FirstSubClassClick();
    void SecondSubClassClick();
    void ThirdSubClassClick();
    void FourSubClassClick();
    void FiveSubClassClick();
    void SixSubClassClick();
    void SevenSubClassClick();
    void EightSubClassClick();
    void RefreshPage();

    // Title bar, more menu and sharing.
    void MoreBtnClick();
    void MoreMenuClick();
    void MaxWindow();
    void MinWindow();
    void QqShareClick();
    void QqZoneShareClick();
    void SinaShareClick();
    void ShareClick();
    void CpAirTicClick();
    void InviteFirendClick();
    void Game();

    // Pill, recent rooms, search and report.
    void UpdateChannelInfoPos();
    void RecentChns();
    void UpdateRecChnState();
    void SearchChannel(QString context);
    void UpdateSearchChnInfo();
    void ReportClick();
    void ReportChannelResult(QString result);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void InitDataNoticeSignles();
    void InitConnectSlots();
    void ReplaceTitleSpacer(int position);
    void LoadPage(const QUrl& url);
    // The look of a category button that is (not) the page shown.
    void DrawClassButton(LumoPushButtonEx* button, bool selected);
    void ShowSearchResultsUnlit();
    // The room window, built on the first call. It is the largest part of
    // the lobby and is not seen before a room is entered: the lobby shows
    // itself without it and builds it once it has been painted, or sooner
    // when a room is entered first.
    Show* RoomPage();
    void StartEntering(qint64 channelId, bool showWaitingPage);
    // Entering was refused with `text`: the prompt says so over the lobby.
    void RefuseEntering(const QString& text);
    void ChooseClassButton(LumoPushButtonEx* button);
    void MainClassClick(int index);
    void SubClassClick(int label);
    LumoPushButtonEx* MainClassButton(int index) const; // 1 to 5
    LumoLabelTip* SubClassLabel(int label) const;       // 1 to 8
    void ShareTo(const QString& mode);
    void HideRecentIfOutside(const QPoint& globalPos);
    int OwnManageLevel() const;
    bool HoldsRight(int code) const;
    void SetTitleButtonPics(LumoPushButtonEx* button, const QString& base);
    // The close button while the user holds the microphone: a question over
    // the room, which closes it (CloseRoomOrLobby) when the answer is yes.
    void AskBeforeLeavingTheMicrophone();
    // The close button's work: the room left, or the lobby closed.
    void CloseRoomOrLobby();
    // The stretch of the title bar free of controls around its middle: from
    // the right edge of the last control left of the middle to the left
    // edge of the first one right of it, in the title bar's coordinates.
    std::pair<int, int> TitleGap() const;

    std::unique_ptr<HallForm> ui;
    int m_nCurPage = 0;
    QSpacerItem* m_titleSpacer = nullptr; // owned by the title layout
    std::unique_ptr<PromptWidget> m_prompt;
    QPointer<QMessageBox> m_leaveQuestion; // a child window, shown while it asks

    LumoPushButtonEx* m_curClassBtn = nullptr;
    LumoPushButtonEx* m_preClassBtn = nullptr;
    // The current button is drawn unselected while search results show.
    bool m_classBtnUnlit = false;
    LumoLabelTip* m_curSubLabel = nullptr;
    LumoLabelTip* m_preSubLabel = nullptr;

    QColor m_bgColor{241, 245, 246};
    bool m_bMaxed = false;
    QRect m_normalRect;
    bool m_bDragging = false;
    QPoint m_dragOffset;
    bool m_bMinimized = false;
    bool m_roomPageQueued = false;
    bool m_managePageAsked = false; // a page ticket is on its way
    QLabel* m_logoLabel = nullptr;
    CCustomMenu* m_moreMenu = nullptr;
    CCustomMenu* m_shareMenu = nullptr;
    QAction* m_shareAction = nullptr;
    QAction* m_airTicketAction = nullptr;
    QAction* m_collectAction = nullptr;
    QAction* m_inviteAction = nullptr;
    QAction* m_chnInfoAction = nullptr;
    QAction* m_chnManageAction = nullptr;
    QAction* m_reportAction = nullptr;
    QAction* m_qqZoneAction = nullptr;
    QAction* m_qqWeiboAction = nullptr;
    QAction* m_sinaAction = nullptr;

    ChannelInfoWidget* m_chnInfoWidget = nullptr;
    int m_nSavedPillWidth = 0;
    SearchWidget* m_searchWidget = nullptr;
    RecentWidget* m_recentWidget = nullptr;

    // Kept for the tests, which reach them through HallTestAccess.
    friend struct HallTestAccess;
    ChannelInfoWidget* ChannelPill() const { return m_chnInfoWidget; }
    bool IsMaxed() const { return m_bMaxed; }
    RecentWidget* RecentPopup() const { return m_recentWidget; }
    int SavedPillWidth() const { return m_nSavedPillWidth; }
    SearchWidget* SearchBox() const { return m_searchWidget; }
};
