// The lobby window: entering and leaving rooms, and the channel actions of
// the more menu.

#include "ActiveUserInfoWidget.h"
#include "CCustomMenu.h"
#include "ChannelInfoWidget.h"
#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "Hall.h"
#include "HallForm.h"
#include "HttpReqAndRes.h"
#include "ImRequestRecords.h"
#include "LobbyPages.h"
#include "LumoPushButtonEx.h"
#include "PromptWidget.h"
#include "QChanelDateManger.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "ReportWidget.h"
#include "DialogPlacement.h"
#include "Show.h"
#include "ShowDataManager.h"
#include "ShowToolBarWidget.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QMutexLocker>
#include <QStackedWidget>

#include <cstring>

namespace {

ShowDataManager* roomData()
{
    return ShowDataManager::instance();
}

qint64 ownUserId()
{
    return roomData()->currentUserId();
}

// Registers one group number through the group manager; while g_pGlobal_GroupMer is null nothing
// is sent. SendMsgOfChalToServer calls it once for each number the room needs.
void registerGroup(quint64 groupNumber)
{
    RegisterInterestGroupIdRequest_t request;
    // Clears the whole structure first, so that the entries beyond the single one counted below
    // hold zeros and not leftovers from the stack.
    std::memset(&request, 0, sizeof request);
    request.user_id = quint64(ownUserId());
    request.count = 1;
    request.entries[0].number = groupNumber;
    request.entries[0].type = 1; // the compere group type of the message transfer server
    if (g_pGlobal_GroupMer)
        g_pGlobal_GroupMer->Send_RegisterInterestGroupIdRequest(&request);
}

} // namespace

// A link without a room number goes to the desktop's browser, and only for http and https; any
// other scheme is dropped. A room link has three outcomes: the current room is merely shown again,
// a different room waits until the current one has been left, and with no current room the entry
// starts at once.
void Hall::linkClicked(const QUrl& url)
{
    const quint64 room = LobbyPages::roomOfLink(url);
    if (room == 0) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            QDesktopServices::openUrl(url);
        return;
    }
    roomData()->GetCurUserInfoFromIM();
    const quint64 current = roomData()->currentChannelId();
    if (room == current) {
        ReturnChannel();
        return;
    }
    // Changing rooms takes two steps. In room 100, a click on room 200 stores 200 as pending and
    // asks to leave 100; UpdateCloseChannelUI later takes the 200 and calls StartEntering with it.
    if (current != 0) {
        roomData()->m_nPendingChannelId = qint64(room);
        CloseRecWidget();
        return;
    }
    StartEntering(qint64(room), true);
}

void Hall::StartEntering(qint64 channelId, bool showWaitingPage)
{
    // The room window hears the entry's answers.
    RoomPage();
    if (showWaitingPage) {
        ui->m_classWidget->hide();
        // The page number is set before ShowCurrWidget, which gets no argument: 3 is the waiting
        // page, 0 the lobby and 1 the room.
        m_nCurPage = 3;
        ShowCurrWidget();
    }
    roomData()->setCurrentChannelId(quint64(channelId));
    DataIntActGlobalSignal::instance()->GetChannelBlackListRequest();
}

// Enters a room picked in the recent-rooms pop-up. No waiting page is shown, so the present page
// stays until OnEnterChannel switches to the room.
void Hall::EnterRecentChannel(qint64 nChannelID)
{
    roomData()->GetCurUserInfoFromIM();
    StartEntering(nChannelID, false);
}

void Hall::ForbidEnterChannel()
{
    RefuseEntering(QStringLiteral("您被封了ID，暂时不能进入此频道，请联系频道管理员！"));
}

void Hall::BeTickoutChannel()
{
    RefuseEntering(QStringLiteral("您被踢出此频道，暂时不能进入，请联系频道管理员！"));
}

// Used for both the banned and the kicked-out answer. On the room page (1) neither the page nor
// the current room is touched and only the prompt appears; a prompt that is already open keeps its
// text.
void Hall::RefuseEntering(const QString& text)
{
    // The room was not entered: the lobby comes back under the prompt (not
    // the waiting page, which would wait for ever), with no room being
    // entered any more.
    if (m_nCurPage != 1) {
        roomData()->setCurrentChannelId(0);
        m_nCurPage = 0;
        ShowCurrWidget();
    }
    if (m_prompt->isVisible())
        return;
    m_prompt->SetText(text);
    DialogPlacement::openOver(m_prompt.get(), this);
}

void Hall::EnterRoomFailed()
{
    m_prompt->SetTitle(QStringLiteral("操作提示"));
    m_prompt->SetText(QStringLiteral("进入房间失败"));
    DialogPlacement::openOver(m_prompt.get(), this);
    m_nCurPage = 0;
    ShowCurrWidget();
}

// Runs when the entry is announced. The window is switched to the room first, then the room's data
// is requested, with the room number read from the data manager.
void Hall::OnEnterChannel()
{
    if (!ui->m_showPage) {
        // A room announced before its window was built: the window, built
        // inside this announcement, does not hear it, and resets its panels
        // for the room here, before the lobby announces the room to them.
        QMetaObject::invokeMethod(RoomPage(), "onEnterChannel", Qt::DirectConnection);
    }
    const qint64 channelId = qint64(roomData()->currentChannelId());
    EnterChannel(channelId);
    RoomPage()->SetLeftSplittrerHeight(false, 0, 0, false);
    SendMsgOfChalToServer();
    DataIntActGlobalSignal::instance()->GetChnInfo(channelId);
}

// The display half of entering, shared by a new entry (OnEnterChannel) and by coming back from the
// lobby (ReturnChannel).
void Hall::EnterChannel(qint64 nChannelID)
{
    m_nCurPage = 1;
    // Gives the pill its room look: number and count visible, no close button, animation stopped.
    // ReturnBackHall sets the opposite style, count, hover and animation, so a change here usually
    // needs its counterpart there.
    m_chnInfoWidget->SetRoomStyle(true);
    m_chnInfoWidget->ShowIdAndCount(true);
    m_chnInfoWidget->SetCloseBtnOnHover(false);
    m_chnInfoWidget->ShowCloseBtn(false);
    m_chnInfoWidget->SetMovieRunning(false);
    SetRecChnInfoWidgetState(true);
    ShowCurrWidget();

    const USER_INFO profile = QUserManger::instance()->signedInProfile();
    if (ActiveUserInfoWidget* card = RoomPage()->GetCurUserInfoWidget()) {
        card->SetActUserName(profile.m_strNickName);
        card->SetActUserSign(profile.m_strSign);
    }
    ui->m_showToolbarwidget1->show();
    DataIntActGlobalSignal::instance()->ChangeChannel(nChannelID);
    // Derived from the own user number and the UTC time in seconds, and derived again on each
    // pass, coming back from the lobby included.
    roomData()->m_GUID = quint64(LobbyPages::roomEntryNumber(
        quint64(ownUserId()), QDateTime::currentDateTimeUtc().toSecsSinceEpoch()));
}

void Hall::SendMsgOfChalToServer()
{
    registerGroup(roomData()->currentChannelId());
    // The number with all 64 bits set, 18446744073709551615, is registered next to the room's own.
    registerGroup(~quint64(0));
    DataIntActGlobalSignal* hub = g_pDataGloSignal;
    hub->GetChannelInfoRequest(int(qint32(roomData()->currentChannelId())));
    hub->GetChannelWriteLimit();
    hub->GetQueryAccountBalanceRequest();
    hub->GetChannelManagerRequest();
    emit hub->SendMsg_GetGiftRequest();
    hub->GetAmusementTaskRequest();
    hub->GetVipUsersRequest();
    hub->GetExpendTopUserRequest();
    hub->GetCarConfigRequest();
    hub->GetChannelNoticeRequest();
    hub->GetMicStateInfoRequest();
    hub->GetVideoBackPics(qlonglong(roomData()->currentAnchorInfo().m_nAnchorValue1));
}

// The room was never left, so the requests of SendMsgOfChalToServer are not repeated. EnterChannel
// has to come first: it sets page 1, and only on that page does the placing use the pill width
// saved by ReturnBackHall.
void Hall::ReturnChannel()
{
    EnterChannel(qint64(roomData()->currentChannelId()));
    UpdateChannelInfoPos();
}

// Shows the lobby without leaving the room: the current room number stays as it is and the pill
// remains as the way back. Callers that also want to leave do that themselves.
void Hall::ReturnBackHall()
{
    m_nCurPage = 0;
    ShowCurrWidget();
    m_chnInfoWidget->show();
    ui->m_capPicLabel->hide();
    ui->m_retBackBtn->hide();
    ReplaceTitleSpacer(3);
    // The room look's width, kept for the way back: the lobby look below
    // narrows the pill at once (its state change repaints it).
    m_nSavedPillWidth = m_chnInfoWidget->SaveCurWidth();
    m_chnInfoWidget->SetRoomStyle(false);
    m_chnInfoWidget->SetCloseBtnOnHover(true);
    m_chnInfoWidget->ShowIdAndCount(false);
    m_chnInfoWidget->SetMovieRunning(true);
    SetRecChnInfoWidgetState(true);
    SetTitleButtonPics(ui->m_closeBtn, QStringLiteral(":/Hall/but_close"));
    ui->m_closeBtn->repaint();
    // Both placings follow the change to the lobby look, because SetChnWidgetPos moves the logo in
    // the room look, while in the lobby SetSearchWidgetPos puts it beside the search box.
    SetChnWidgetPos();
    SetSearchWidgetPos();
    ui->m_showToolbarwidget1->hide();
}

void Hall::ReturnHallAddExitChannel()
{
    ReturnBackHall();
    UpdateCloseChannelUI();
}

// Only asks to leave the current room; the windows are brought up to date in UpdateCloseChannelUI.
// With no current room nothing is sent.
void Hall::CloseRecWidget()
{
    const quint64 current = roomData()->currentChannelId();
    if (current != 0) {
        const quint64 self = quint64(ownUserId());
        DataIntActGlobalSignal::instance()->ExitChannelRequest(self, current, self, 0);
    }
    // The saved width belonged to the room being left; kept, it would be used to centre the pill
    // of the next room.
    m_nSavedPillWidth = 0;
}

void Hall::CloseWidget()
{
    // Whoever holds the microphone is asked before leaving. The test against 0 keeps two unset
    // user numbers from counting as a match.
    if (ownUserId() == roomData()->currentAnchorInfo().m_Anchor_id && ownUserId() != 0) {
        AskBeforeLeavingTheMicrophone();
        return;
    }
    CloseRoomOrLobby();
}

void Hall::AskBeforeLeavingTheMicrophone()
{
    // Over the room it asks about, in front, and without a nested event
    // loop: closing a modal box under a window manager made Qt look for the
    // window under the pointer through the server's window tree while the
    // box's frame was being destroyed (an X error, BadWindow in
    // TranslateCoords). "是" goes on as the modal question's answer did.
    if (!m_leaveQuestion) {
        m_leaveQuestion = new QMessageBox(
            QMessageBox::Information, QStringLiteral("提示:"),
            QStringLiteral("您正在麦序上，确定要退出频道吗？"), QMessageBox::Yes | QMessageBox::No, this);
        m_leaveQuestion->setObjectName(QStringLiteral("m_leaveQuestion"));
        m_leaveQuestion->setDefaultButton(QMessageBox::Yes);
        m_leaveQuestion->setModal(false);
        // Closing destroys the box and the next question builds a new one, which relies on
        // m_leaveQuestion reading null by then. While a box is open, another request only brings
        // that one up again.
        m_leaveQuestion->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_leaveQuestion, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
            if (m_leaveQuestion && m_leaveQuestion->standardButton(button) == QMessageBox::Yes)
                CloseRoomOrLobby();
        });
    }
    DialogPlacement::openOver(m_leaveQuestion, this);
}

// The close button works in stages: on any page but the lobby it leads back to the lobby and
// leaves the room, and on the lobby it leaves a room still entered and closes the window.
void Hall::CloseRoomOrLobby()
{
    if (m_nCurPage != 0) {
        // ReturnBackHall saves the pill's width and CloseRecWidget sets it back to 0, so in the
        // other order the old room's width would survive.
        ReturnBackHall();
        if (roomData()->currentChannelId() != 0)
            CloseRecWidget();
    } else {
        SetTitleButtonPics(ui->m_closeBtn, QStringLiteral(":/Hall/but_close"));
        if (roomData()->currentChannelId() != 0)
            CloseRecWidget();
        close();
        GlobalSignal::instance()->HallOpen(false);
    }
    ui->m_closeBtn->repaint();
}

void Hall::UpdateCloseChannelUI()
{
    if (ui->m_mainStackedWidget->currentIndex() == 1)
        ReturnBackHall();
    // Has to follow ReturnBackHall, which shows the pill and hides m_capPicLabel; here the room is
    // gone, so both are turned round.
    SetRecChnInfoWidgetState(false);
    ui->m_capPicLabel->show();
    roomData()->ResetShowDate();
    ReplaceTitleSpacer(2);
    DataIntActGlobalSignal::instance()->ExitChannelUpdateMicOrderWdiget();
    RoomPage()->OnExitChannel();

    const qint64 pending = roomData()->m_nPendingChannelId;
    if (pending != 0) {
        // Cleared before the new entry starts, so that leaving the next room does not enter this
        // one again. The number is read after ResetShowDate, which therefore must leave it alone.
        roomData()->m_nPendingChannelId = 0;
        StartEntering(pending, true);
    }
}

// Switches the current room between collected and not collected. The local map is changed at once,
// without waiting for an answer; the menu text follows in MoreBtnClick at the next opening.
void Hall::CollectClick()
{
    const qint64 key = qint64(roomData()->currentChannelId());
    QChanelDateManger* channels = QChanelDateManger::instance();
    bool collected = false;
    {
        // The lock covers only the access to the map. It is released before the posting and the
        // notification, so code run by those can take it itself.
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        collected = channels->m_collectMap.contains(key);
    }
    if (collected) {
        m_collectAction->setIcon(QIcon(QStringLiteral(":/Hall/ico_collection")));
        channels->Post_RecentToCollectChn(key, 0, QString());
        {
            QMutexLocker locker(HttpReqAndRes::replyDataMutex());
            channels->m_collectMap.remove(key);
        }
        QImDataGlobalSingle::instance()->RecvMsg_removeCollection();
    } else {
        m_collectAction->setIcon(QIcon(QStringLiteral(":/Hall/ico_collection-of-success")));
        channels->Post_RecentToCollectChn(key, 1, QString());
        const CHANNEL_INFO current = roomData()->currentChannelInfo();
        {
            QMutexLocker locker(HttpReqAndRes::replyDataMutex());
            channels->m_collectMap.insert(key, current);
        }
        QImDataGlobalSingle::instance()->RecvMsg_addCollection();
    }
}

void Hall::ChnInfoClick()
{
    emit Signal_ChanlInfor(uint64(roomData()->currentChannelId()), false);
}

void Hall::ChnMangerClick()
{
    // The page opens once its ticket has come (ManagePageTicket).
    m_managePageAsked = true;
    // The request comes after the flag, so that a ticket delivered during this very call is still
    // recognised as asked for here.
    roomData()->RequestPageTicket();
}

void Hall::ManagePageTicket(const QString& ticket)
{
    if (!m_managePageAsked) {
        return; // asked for by another window
    }
    // One click opens at most one page: a further ticket finds the flag cleared and is ignored.
    m_managePageAsked = false;
    const QUrl page = LobbyPages::channelManagePage(ownUserId(), ticket);
    if (page.isValid() && !page.isEmpty()) {
        QDesktopServices::openUrl(page);
    }
}

int Hall::OwnManageLevel() const
{
    return roomData()->currentUserInfo().m_nVestLevel;
}

// Looks the right up with the present level at each call, so a changed level takes effect without
// any refresh.
bool Hall::HoldsRight(int code) const
{
    return roomData()->HasAuthority(AuthorityGradeClass(0), OwnManageLevel(), code);
}

void Hall::ReportClick()
{
    // Checked again at the click, since the entry's visibility dates from the moment the menu was
    // opened.
    if (!HoldsRight(10008))
        return;
    // Closing the dialog destroys it; each click opens a dialog of its own.
    auto* dialog = new ReportWidget(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogPlacement::openOver(dialog, this);
}

void Hall::ReportChannelResult(QString result)
{
    // A result that arrives while the shared prompt is open is dropped, so the message being read
    // is not replaced.
    if (m_prompt->isVisible())
        return;
    m_prompt->SetTitle(QStringLiteral("举报结果"));
    m_prompt->SetText(result);
    DialogPlacement::openOver(m_prompt.get(), this);
}
