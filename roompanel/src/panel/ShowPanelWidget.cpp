/*
 * Connects the room's main panel to the global signal hub and turns its signals into what the
 * panel shows. Three strands run through it: the subscribe button, which follows the current
 * anchor; the stacked play area, which shows either a picture or the players; and the combo
 * banners, which a worker thread hands over one at a time and a timer clears away. Most answers
 * are checked against the anchor in ShowDataManager, so a late one for another anchor is dropped.
 * The constructor and init() share resetForRoom() to bring the lists, counters and gift page back
 * to their starting state.
 */
#include "ShowPanelWidget.h"

#include "AV_ControlInterface.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "PromptWidget.h"
#include "ShowDataManager.h"
#include "giftarea/CGiftWebWidget.h"
#include "giftarea/GiftListWidget.h"
#include "giftarea/GiftTableWidget.h"
#include "giftarea/QBroardFlashWidget.h"
#include "giftarea/QGiftThread.h"
#include "giftarea/WebStackCell.h"
#include "noble/NoblePrompts.h"
#include "panel/PanelLog.h"
#include "ui_ShowPanelWidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QMovie>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QThread>

using roompanel::detail::kReconnectLog;
using roompanel::detail::panelLog;

std::atomic<ShowPanelWidget*> ShowPanelWidget::m_PThis{nullptr};

namespace {

constexpr int kFlashHolderY = 410;
// Upper limit of the holder's y before the growth of the top band is added.
constexpr int kFlashHolderMaxY = 470;
const char kSkin[] = ":/GiftWeb/skin/ShowPanelWidget.qss";

QString notifyText(qlonglong count)
{
    return QStringLiteral("直播时通知我(%1)").arg(count);
}

} // namespace

// The order matters: the banner holder must exist before InitConnect() passes it to the worker,
// and setupUi() must have run before anything touches ui. Qt holds back the resize event of a
// hidden widget until it is shown, so resizeEvent() does not meet a missing holder here.
ShowPanelWidget::ShowPanelWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ShowPanelWidgetUI>())
{
    m_PThis = this;
    ui->setupUi(this);
    resize(833, 813);

    m_pFlashWidget = new QBroardFlashWidget(this);
    m_pFlashWidget->move(-50, kFlashHolderY);
    m_pFlashWidget->hide();

    // The base size from which resizeEvent() measures how far the panel has grown.
    m_nOrigWidth = width();
    m_nOrigHeight = height();
    // Lets eventFilter() see the picture being shown and hidden, which pauses and resumes the
    // waiting animation.
    ui->videoWidget->installEventFilter(this);

    InitConnect();
    InitControlUI();
    InitContributeTopUser();
    InitVipTopUser();

    m_bHideFlash = false;

    // Both prompts are built without a Qt parent, so the unique pointers are their only owners.
    m_pCancelNotifyPrompt = std::make_unique<PromptWidget>(nullptr);
    m_pCancelNotifyPrompt->SetcancelBtn();
    m_pCancelNotifyPrompt->SetTitle(QStringLiteral("操作提示"));
    m_pCancelNotifyPrompt->SetText(
        QStringLiteral("亲，您确定要取消订阅吗？取消后再也收不到我的直播通知了哦"));
    connect(m_pCancelNotifyPrompt.get(), &PromptWidget::signal_clicked, this,
            &ShowPanelWidget::slot_cancel_clicked);

    m_pSelfNotifyPrompt = std::make_unique<PromptWidget>(nullptr);
    m_pSelfNotifyPrompt->SetTitle(QStringLiteral("操作提示"));
    m_pSelfNotifyPrompt->SetText(QStringLiteral("不能订阅自己"));
}

ShowPanelWidget::~ShowPanelWidget()
{
    hideFlashHolder();
    // The worker polls the holder and may wait for this thread: it is ended
    // (its waiting hand-over dropped) before the holder goes with the panel.
    if (m_pGiftFlashThread) {
        m_pGiftFlashThread->StopAndWait(this);
    }
    for (UserListWidget* list : {ui->vipUserListWidget, ui->spendMoneyWidget}) {
        // Index 0 is removed again and again because the rest move up; the loop ends only if
        // RemoveCell() lowers count().
        while (list->count() > 0) {
            list->RemoveCell(0);
        }
        list->clear();
    }
    // The relay may still call the handlers; they find no panel from now on.
    ShowPanelWidget* self = this;
    // Clears the pointer only while it still names this panel. If a newer panel has registered
    // itself in the meantime, the exchange fails and that one stays reachable.
    m_PThis.compare_exchange_strong(self, nullptr);
}

void ShowPanelWidget::InitConnect()
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    using Hub = DataIntActGlobalSignal;
    using P = ShowPanelWidget;

    connect(GetGiftWebWidget(), &CGiftWebWidget::loadFinished, this, &P::GiftWebLoadFinished);
    connect(hub, &Hub::UpDataUI_GetExpendTopUser_signle, this, &P::UpdateContributeTopUser);
    connect(hub, &Hub::UpDataUI_GetVipTopUser_signle, this, &P::UpdateVipTopUser);
    connect(hub, &Hub::UpDataUI_SetLiveNotifyMe_signle, this, &P::UpdateDirBroNoticeRes);
    connect(hub, &Hub::UpDataUI_BeSetLiveNotifyMe_signle, this, &P::SetDirBroState);
    connect(hub, &Hub::UpDataUI_SetLiveNotifyMeCount_sigle, this, &P::SetLiveNotifyMeCount);
    // The panel's signals go to its own slots on purpose: with the automatic connection type, an
    // emission from another thread is queued and the slot still runs on the panel's thread.
    connect(this, &P::signal_HostControl, this, &P::slot_HostControl);
    connect(this, &P::signal_HostUpMac, this, &P::slot_HostUpMac);
    connect(this, &P::signal_HostDownMac, this, &P::slot_HostDownMac);
    connect(this, &P::signal_AllPlayDown, this, &P::slot_AllPlayDown);
    connect(this, &P::signal_Play, this, &P::slot_Play);
    connect(hub, &Hub::UpDataUI_GetMicUserList_signle, this, &P::slot_GetHostList);
    connect(hub, &Hub::MicAVPlayControl, this, &P::slot_MicPlayControlAV);
    connect(hub, &Hub::MicControlMenuOP2, this, &P::slot_MicControlMenuOP2);
    connect(hub, &Hub::MicModeControl, this, &P::slot_MicModeAVControl);
    // The hub has more than one signal of this name; this picks the one without arguments.
    connect(hub, qOverload<>(&Hub::UpDateUI_ReceiveGiftFlash_signle), this,
            &P::slot_ResponseSendFlash);
    // The banner record crosses threads as a queued argument, which Qt can copy only for a
    // registered type.
    qRegisterMetaType<RECV_GIFT_INFO_CONTINUE>("RECV_GIFT_INFO_CONTINUE");
    if (!m_pGiftFlashThread) {
        m_pGiftFlashThread = std::make_unique<QGiftFlashThread>();
        m_pGiftFlashThread->SetFlashWidget(m_pFlashWidget);
    }
    // The worker waits until the banner has been handed over.
    connect(m_pGiftFlashThread.get(), &QGiftFlashThread::GiftRecvFlashSignal, this,
            &P::slot_GiftFlashRecv, Qt::BlockingQueuedConnection);
    connect(ui->m_VipLeftButton, &QPushButton::clicked, this, &P::on_VipLeftButton_clicked);
    connect(ui->m_VipRightButton, &QPushButton::clicked, this, &P::on_VipRightButton_clicked);
    connect(ui->m_ContributeLeftButton, &QPushButton::clicked, this,
            &P::on_ContributeLeftButton_clicked);
    connect(ui->m_ContributeRightButton, &QPushButton::clicked, this,
            &P::on_ContributeRightButton_clicked);
    // clicked comes from the user's click and not from setChecked(), so the handlers below can
    // correct the tick without starting another request.
    connect(ui->playCallMeBtn, &QCheckBox::clicked, this, [this] { DirBroNoticeMe(); });
    connect(hub, &Hub::UpDataUI_AnchorFlowerTotalNum_signle, this, &P::slot_UpdataAnchorFlowerNum);
    connect(ui->UpToNobleIcon, &QPushButton::clicked, this, &P::onUpToNobleIconClicked);
    connect(hub, &Hub::signal_GetAVServerIPAndPort, this, &P::Slot_ConnectAVServer);
    // The emitters of these two wait until the players are down or up. They
    // come from worker threads; one emitted on the panel's own thread by
    // mistake runs at once instead of waiting for itself for ever.
    connect(
        hub, &Hub::Signal_AllPlayDown, this,
        [this] {
            if (QThread::currentThread() == thread()) {
                slot_AllPlayDown();
            } else {
                QMetaObject::invokeMethod(this, &P::slot_AllPlayDown, Qt::BlockingQueuedConnection);
            }
        },
        Qt::DirectConnection);
    connect(
        hub, &Hub::Signal_CreatePlayWidget, this,
        [this](qulonglong userID, bool flag) {
            if (QThread::currentThread() == thread()) {
                slot_Play(userID, flag);
            } else {
                QMetaObject::invokeMethod(
                    this, [this, userID, flag] { slot_Play(userID, flag); },
                    Qt::BlockingQueuedConnection);
            }
        },
        Qt::DirectConnection);
    connect(hub, &Hub::signal_SetWaitLivePicture, this, &P::slot_SetWaitLivePicture);
    connect(hub, &Hub::signal_SetPlayOrStopPic, this, &P::slot_SetPlayOrStopPic);
}

// Sets the skin, the button pictures and the play area's first picture. Both left paging buttons
// start disabled because resetForRoom() puts the lists at index 0, where there is nothing further
// left.
void ShowPanelWidget::InitControlUI()
{
    SetSkin(QString::fromLatin1(kSkin));

    ui->m_VipLeftButton->setNorPic(QStringLiteral(":/GiftWeb/skin/but_pagel_nostate.png"));
    ui->m_VipLeftButton->setEntPic(QStringLiteral(":/GiftWeb/skin/but_pagel_hover.png"));
    ui->m_VipLeftButton->setPrePic(QStringLiteral(":/GiftWeb/skin/but_pagel_pressed.png"));
    ui->m_VipLeftButton->setEnabled(false);
    ui->m_VipRightButton->setNorPic(QStringLiteral(":/GiftWeb/skin/but_pager.png"));
    ui->m_VipRightButton->setEntPic(QStringLiteral(":/GiftWeb/skin/but_pager_hover.png"));
    ui->m_VipRightButton->setPrePic(QStringLiteral(":/GiftWeb/skin/but_pager_pressed.png"));
    ui->m_ContributeLeftButton->setNorPic(QStringLiteral(":/GiftWeb/skin/but_pagel_nostate.png"));
    ui->m_ContributeLeftButton->setEntPic(QStringLiteral(":/GiftWeb/skin/but_pagel_hover.png"));
    ui->m_ContributeLeftButton->setPrePic(QStringLiteral(":/GiftWeb/skin/but_pagel_pressed.png"));
    ui->m_ContributeLeftButton->setEnabled(false);
    ui->m_ContributeRightButton->setNorPic(QStringLiteral(":/GiftWeb/skin/but_pager.png"));
    ui->m_ContributeRightButton->setEntPic(QStringLiteral(":/GiftWeb/skin/but_pager_hover.png"));
    ui->m_ContributeRightButton->setPrePic(QStringLiteral(":/GiftWeb/skin/but_pager_pressed.png"));

    showPlayAreaPicture(roompanel::detail::applicationFolder() +
                        QStringLiteral("/skin/vedio/bg_mvideo.png"));
    ui->m_PlayWndstackedWidget->setCurrentIndex(0);

    resetForRoom();
}

// Brings the panel to the state of a room just entered. A banner already on its way from the
// worker may arrive after ClearGiftLists(); slot_GiftFlashRecv() copes with that by testing the
// list again.
void ShowPanelWidget::resetForRoom()
{
    m_nVipStartIndex = 0;
    m_nContributeStartIndex = 0;
    ResetVipTopUser();
    ResetContributeTopUser();

    ui->playCallMeBtn->setText(notifyText(0));
    ui->flowerCountLab->setText(QStringLiteral("0"));
    m_nLiveNotifySubscribed = 0;

    QGiftThread::ClearGiftLists();

    // The gift page, the gift table and its scroll position start afresh.
    GetGiftWebView()->ResetHtml();
    ui->widget_3->GetGiftTableWidget()->ResetRowHeights();
    ui->widget_3->ResetScroll();
}

void ShowPanelWidget::init()
{
    resetForRoom();
    // Only a request: the next timer tick hides the holder and stops the timer. Showing the panel
    // withdraws it.
    m_bHideFlash = true;
}

// If the file cannot be opened the sheet stays empty, and setting it removes whatever style sheet
// this widget had before.
void ShowPanelWidget::SetSkin(const QString path)
{
    QFile file(path);
    QString sheet;
    if (file.open(QIODevice::ReadOnly)) {
        sheet = QString::fromUtf8(file.readAll());
        file.close();
    }
    setStyleSheet(sheet);
}

CGiftWebWidget* ShowPanelWidget::GetGiftWebWidget()
{
    return ui->giftWebWidget->GetGiftWebWidget();
}

QGiftWebView* ShowPanelWidget::GetGiftWebView()
{
    return GetGiftWebWidget()->GetGiftWebView();
}

QString ShowPanelWidget::GetNobelIcon(NobleLel level)
{
    switch (level) {
    case null_lvl:
        return QStringLiteral(":/GiftWeb/null");
    case Lord_lvl:
        return QStringLiteral(":/GiftWeb/xu_16");
    case baron_lvl:
        return QStringLiteral(":/GiftWeb/na_16");
    case viscount_lvl:
        return QStringLiteral(":/GiftWeb/zi_16");
    case count_lvl:
        return QStringLiteral(":/GiftWeb/bo_16");
    case marquis_lvl:
        return QStringLiteral(":/GiftWeb/ho_16");
    case duke_lvl:
        return QStringLiteral(":/GiftWeb/go_16");
    case kingliness_lvl:
        return QStringLiteral(":/GiftWeb/wa_16");
    }
    return roompanel::detail::applicationFolder();
}

// ---- Live notify ----

void ShowPanelWidget::DirBroNoticeMe()
{
    // The box has already toggled when this runs, so its state is what the user now asks for. A
    // click while the user is the current anchor only opens the prompt and sends nothing.
    ShowDataManager* data = ShowDataManager::instance();
    const ANCHOR_INFO anchor = data->currentAnchorInfo();
    if (anchor.m_Anchor_id == data->currentUserId()) {
        DialogPlacement::openOver(m_pSelfNotifyPrompt.get(), this);
        return;
    }
    // Unticked now means it was ticked before the click. The tick is put back until
    // slot_cancel_clicked() confirms, so closing the prompt leaves the subscription as it was.
    if (!ui->playCallMeBtn->isChecked()) {
        // Cancelling waits for the confirmation.
        ui->playCallMeBtn->setChecked(true);
        DialogPlacement::openOver(m_pCancelNotifyPrompt.get(), this);
        return;
    }
    if (anchor.m_Anchor_id == 0) {
        return;
    }
    // Recorded ahead of the answer; UpdateDirBroNoticeRes() sets it again when the service
    // accepts. The request carries m_nUserID, the same field that the answer is matched against,
    // while the checks above use m_Anchor_id.
    m_nLiveNotifySubscribed = 1;
    DataIntActGlobalSignal::instance()->SetLiveNotifyMeRequest(
        1, static_cast<uint64>(anchor.m_nUserID));
}

void ShowPanelWidget::slot_cancel_clicked(void*)
{
    ui->playCallMeBtn->setChecked(false);
    ShowDataManager* data = ShowDataManager::instance();
    // Read afresh, since the anchor can change while the prompt is open. With no anchor, or the
    // user as anchor, no request goes out.
    const ANCHOR_INFO anchor = data->currentAnchorInfo();
    if (anchor.m_Anchor_id == data->currentUserId() || anchor.m_Anchor_id == 0) {
        return;
    }
    m_nLiveNotifySubscribed = 0;
    DataIntActGlobalSignal::instance()->SetLiveNotifyMeRequest(
        0, static_cast<uint64>(anchor.m_nUserID));
}

void ShowPanelWidget::UpdateDirBroNoticeRes(qlonglong nflag, qlonglong AncherId)
{
    ShowDataManager* data = ShowDataManager::instance();
    // A flag of 0 means the request succeeded. Any other flag, or an answer for another anchor,
    // leaves the button and the stored choice alone.
    if (AncherId != data->currentAnchorInfo().m_nUserID || nflag != 0) {
        return;
    }
    // The data library keeps the kind of the last request: 0 after a
    // subscription, 1 after a cancellation.
    const bool subscribed = data->m_nLiveNotifyState == 0;
    ui->playCallMeBtn->setChecked(subscribed);
    m_nLiveNotifySubscribed = subscribed ? 1 : 0;
}

void ShowPanelWidget::SetDirBroState(qlonglong nflag, qlonglong AncherId)
{
    // The anchor-information handlers send the stored choice for the user
    // on the first microphone.
    if (AncherId != ShowDataManager::instance()->currentAnchorInfo().m_Anchor_id) {
        return;
    }
    // Just the value 1 counts as subscribed; every other flag is stored as 0.
    m_nLiveNotifySubscribed = nflag == 1 ? 1 : 0;
    // Must come before setChecked(), which a button that is not checkable ignores; paintEvent()
    // may have switched that off.
    ui->playCallMeBtn->setCheckable(true);
    ui->playCallMeBtn->setChecked(m_nLiveNotifySubscribed == 1);
}

void ShowPanelWidget::SetLiveNotifyMeCount(qlonglong AncherId, int nCount)
{
    if (AncherId != ShowDataManager::instance()->currentAnchorInfo().m_Anchor_id) {
        return;
    }
    // The count arrives on its own signal and changes just the caption, not the tick.
    ui->playCallMeBtn->setText(notifyText(nCount));
}

void ShowPanelWidget::slot_UpdataAnchorFlowerNum(qlonglong nFlowerNum)
{
    ui->flowerCountLab->setText(QString::number(nFlowerNum));
}

// ---- Picture or play window ----

// The microphone-state answer chooses the picture and the microphone queue,
// the users' audio/video notices and the reconnect open the players; they
// come in any order. So the page follows from what is there when each has
// been handled, not from which came last: without the media server, or with
// no one to play, the play page would be an empty black window.
void ShowPanelWidget::showPlayOrPicture()
{
    AV_ControlInterface* core = AV_CreateInstance();
    // All must hold: the core exists, the media server is connected, and there is a player or a
    // host. The null test comes first so that the calls on core are skipped without one.
    const bool playing = core && ShowDataManager::instance()->m_bAVServerConnected &&
                         (core->AV_HasPlayer() || core->AV_HasHost());
    ui->m_PlayWndstackedWidget->setCurrentWidget(playing ? ui->page_4 : ui->page_3);
}

void ShowPanelWidget::slot_SetPlayOrStopPic(bool bPlay)
{
    // True is only a wish to play, still subject to the test in showPlayOrPicture(); false goes to
    // the picture page whatever the players' state.
    if (bPlay) {
        showPlayOrPicture();
    } else {
        ui->m_PlayWndstackedWidget->setCurrentWidget(ui->page_3);
    }
}

void ShowPanelWidget::slot_SetWaitLivePicture(bool bIsHasLive)
{
    const QString folder = roompanel::detail::applicationFolder();
    if (bIsHasLive) {
        // The old movie is detached first, because the assignment below deletes it.
        ui->videoWidget->setMovie(nullptr);
        m_pWaitMovie =
            std::make_unique<QMovie>(folder + QStringLiteral("/skin/vedio/bg_waitvideo.gif"));
        // The widget is handed a plain pointer; m_pWaitMovie keeps ownership and must outlive its
        // use there.
        ui->videoWidget->setMovie(m_pWaitMovie.get());
        showPlayOrPicture();
        // It plays while the picture is on screen (see eventFilter).
        if (ui->videoWidget->isVisible()) {
            m_pWaitMovie->start();
        }
        panelLog(
            kReconnectLog,
            QStringLiteral("ShowPanelWidget::Slot_ConnectAVServer():获取麦状态响应-->显示等待图片"),
            __LINE__);
        return;
    }
    showPlayAreaPicture(folder + QStringLiteral("/skin/vedio/bg_mvideo.png"));
    // The still picture replaces the animation, which would go on ticking.
    m_pWaitMovie.reset();
    showPlayOrPicture();
    panelLog(kReconnectLog,
             QStringLiteral(
                 "ShowPanelWidget::Slot_ConnectAVServer():获取麦状态响应-->显示直播未开始图片。"),
             __LINE__);
}

// ---- Combo banners ----

bool ShowPanelWidget::giftContinueListEmpty() const
{
    ShowDataManager* data = ShowDataManager::instance();
    // The list is shared with other users of the data manager, so even this short test takes the
    // lock. It is released on return, and the answer may be out of date by the time the caller
    // acts on it.
    QMutexLocker lock(&data->m_giftMutex);
    return data->m_giftContinueList.isEmpty();
}

void ShowPanelWidget::slot_ResponseSendFlash()
{
    m_pGiftFlashThread->Start();
}

void ShowPanelWidget::slot_GiftFlashRecv(int slot, RECV_GIFT_INFO_CONTINUE info)
{
    // A record with background number 0 has no banner to show.
    if (info.m_nStarBg == 0) {
        return;
    }
    if (giftContinueListEmpty()) {
        // A per-room reset emptied the list meanwhile.
        hideFlashHolder();
        return;
    }
    const QString nobleIcon = GetNobelIcon(static_cast<NobleLel>(info.m_nSendNobleLevel));
    // isHidden() tells whether the holder itself was hidden, and stays false when merely the panel
    // around it is not on screen.
    if (m_pFlashWidget->isHidden()) {
        m_pFlashWidget->show();
    }
    // The holder is watched only while it shows, so that an idle room does
    // not wake the process.
    if (m_nFlashTimerId == 0) {
        m_nFlashTimerId = startTimer(kFlashWatchMs, Qt::CoarseTimer);
    }
    // The cell takes its values now; the banner is painted with the next
    // frame while the worker goes on.
    m_pFlashWidget->ShowFlash(slot, static_cast<int>(info.m_nStarBg), nobleIcon,
                              info.m_strSendNickName, info.m_strGiftPath,
                              QString::number(info.m_nCount),
                              static_cast<int>(info.m_nContinueState));
}

// May be called at any time, also when nothing shows: the id is set to 0 after the kill, so the
// timer is not killed twice and the next banner can start a new one.
void ShowPanelWidget::hideFlashHolder()
{
    m_pFlashWidget->hide();
    if (m_nFlashTimerId != 0) {
        killTimer(m_nFlashTimerId);
        m_nFlashTimerId = 0;
    }
}

void ShowPanelWidget::GiftWebLoadFinished(bool) {}

void ShowPanelWidget::slot_EnterChannel() {}

// ---- Events ----

void ShowPanelWidget::paintEvent(QPaintEvent* event)
{
    ShowDataManager* data = ShowDataManager::instance();
    const ANCHOR_INFO anchor = data->currentAnchorInfo();
    // The button follows the anchor with each repaint: it can be ticked only when there is an
    // anchor other than the user, and it shows from anchor type 2 upwards.
    ui->playCallMeBtn->setCheckable(anchor.m_Anchor_id != 0 &&
                                    anchor.m_Anchor_id != data->currentUserId());
    ui->playCallMeBtn->setVisible(anchor.m_nAnchorType >= 2);

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(rect());
    // Ended before the base class runs, since a widget can have only one active painter at a time.
    painter.end();
    QWidget::paintEvent(event);
}

void ShowPanelWidget::resizeEvent(QResizeEvent* event)
{
    // The play area is fitted before topBandGrowth() is read further down, so the holder is placed
    // for the new size.
    fitPlayArea();
    // The banner holder stays under the top band, however high it grew.
    const int x = (width() - m_nOrigWidth) / 2 + 20;
    int y = kFlashHolderY;
    // In effect y takes two values. Up to 60 pixels of extra height it stays 410; from 61 on the
    // sum is at least 61 + 410 = 471, which the limit cuts to 470.
    if (height() > m_nOrigHeight + 60) {
        y = qMin(height() - m_nOrigHeight + kFlashHolderY, kFlashHolderMaxY);
    }
    m_pFlashWidget->move(x, y + topBandGrowth());
    QWidget::resizeEvent(event);
}

void ShowPanelWidget::showEvent(QShowEvent* event)
{
    // Withdraws the request left by init(); otherwise the first tick after a new banner would hide
    // it again.
    m_bHideFlash = false;
    QWidget::showEvent(event);
}

bool ShowPanelWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Without a movie the still picture is showing and there is nothing to pause.
    if (watched == ui->videoWidget && m_pWaitMovie) {
        if (event->type() == QEvent::Show) {
            // A paused movie goes on from its frame, while one created on a hidden picture has not
            // run yet and needs start().
            if (m_pWaitMovie->state() == QMovie::Paused) {
                m_pWaitMovie->setPaused(false);
            } else if (m_pWaitMovie->state() == QMovie::NotRunning) {
                m_pWaitMovie->start();
            }
        } else if (event->type() == QEvent::Hide && m_pWaitMovie->state() == QMovie::Running) {
            m_pWaitMovie->setPaused(true);
        }
    }
    // The events are only observed: the base class decides, so the picture still receives them.
    return QWidget::eventFilter(watched, event);
}

void ShowPanelWidget::timerEvent(QTimerEvent* event)
{
    // Comes before the id test, so a tick of any timer carries out the request made by init().
    if (m_bHideFlash) {
        hideFlashHolder();
        return;
    }
    if (event->timerId() != m_nFlashTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    // The holder goes only when its three slots are free and no gift is waiting; a free slot alone
    // may just be the pause before the next banner. The list, which needs the lock, is asked last.
    if (m_pFlashWidget->IsSlotFree(0) && m_pFlashWidget->IsSlotFree(1) &&
        m_pFlashWidget->IsSlotFree(2) && giftContinueListEmpty()) {
        hideFlashHolder();
    }
}
