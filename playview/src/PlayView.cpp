/*
 * Keeps two separate windows, a tool overlay and a side panel, aligned with a play window and
 * shown or hidden along with it. Moves, resizes and visibility changes of the window or its
 * ancestors end in followPlayWindow, which places both by global coordinates. Entering with the
 * mouse shows them while the engine has a host or player; a timer then hides them once the pointer
 * has left. Destruction detaches the engine if it still draws into this window.
 */
#include "PlayView.h"

#include "AVControl.h"
#include "AV_ControlCore.h"
#include "DataIntActGlobalSignal.h"
#include "PlayToolWidget.h"
#include "PlayViewDetail.h"
#include "ShowDataManager.h"
#include "ui_PlayView.h"

#include <QCoreApplication>
#include <QPalette>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

// Cleared by the first showEvent of any play window: only the first one gets
// the background picture and the initial overlay and panel sizes.
bool g_firstShow = true;

// Milliseconds between two looks at the pointer, so the overlay and panel can linger about this
// long after the mouse leaves.
constexpr int kHideCheckMs = 100;

} // namespace

PlayView::PlayView(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::PlayView>())
{
    ui->setupUi(this);
    m_pToolWidget = new PlayToolWidget(this);
    m_pAVControl = new AVControl(this);
    // As a child widget, the window paints the picture brush that showEvent puts into its palette
    // only with this on.
    setAutoFillBackground(true);
    m_pAVInterface = AV_CreateInstance();
    m_pTimer = std::make_unique<QTimer>();
    m_bShowFlag = true;
    connect(DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::MicPlayViewMove, this,
            &PlayView::slot_PlayWndMove);
    connect(m_pTimer.get(), &QTimer::timeout, this, &PlayView::slot_Timer);
    // The hide check has work only while the overlay or the panel shows: the
    // timer starts when one of them shows and stops once both are hidden, so
    // that an idle room does not wake the process ten times a second.
    m_pTimer->setInterval(kHideCheckMs);
    // Installed after the timer is created, because eventFilter uses the timer on a Show event. A
    // show that came earlier is caught by the check below.
    m_pToolWidget->installEventFilter(this);
    m_pAVControl->installEventFilter(this);
    if (!m_pToolWidget->isHidden() || !m_pAVControl->isHidden()) {
        m_pTimer->start();
    }
    watchAncestors();
}

PlayView::~PlayView()
{
    // The engine draws into the row's widgets, which go with this window:
    // its players and host are taken down while the widgets exist.
    auto* core = dynamic_cast<AV_ControlCore*>(m_pAVInterface);
    // Another play window may have been set in the engine since; its host and players must then be
    // left running.
    if (core && core->playView() == this) {
        core->AV_SetHostDown(0);
        core->AV_SetAllPlayerDown();
        core->AV_SetPlayView(nullptr);
    }
}

QHBoxLayout* PlayView::PlayerRow() const
{
    return ui->horizontalLayout;
}

void PlayView::SetViewFlag(bool flag)
{
    m_pToolWidget->SetViewFlag(flag);
}

void PlayView::SetPlayFlag(bool flag)
{
    m_pToolWidget->SetPlayFlag(flag);
}

void PlayView::HideToolWidget()
{
    m_pToolWidget->hide();
    m_pAVControl->hide();
}

// With false, the hide check leaves the overlay up and so keeps ticking; HideToolWidget and
// leaving the screen still hide it.
void PlayView::SetShowFlag(bool flag)
{
    m_bShowFlag = flag;
}

// Asks for the microphone and blocks the calling thread until an answer arrives or five polls
// pass. At the default unit of 100 ms the waits are 100, 200, 300, 400 and 500 ms, 1.5 s in all.
// Returns 0 when granted, -1 on refusal, timeout or missing singletons.
int PlayView::StartSpeak(char*, int)
{
    if (!DataIntActGlobalSignal::isInstance() || !ShowDataManager::isInstance()) {
        return -1;
    }
    ShowDataManager* data = ShowDataManager::instance();
    // Cleared before the request goes out, so that an answer left from an earlier request is not
    // taken for this one.
    data->SetMicSpeakState(false);
    DataIntActGlobalSignal::instance()->RequestFreeVoice(0);
    const int unit = playview::detail::timing().speakPollUnitMs.load();
    for (int poll = 1; poll <= 5; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(poll * unit));
        if (data->GetMicSpeakState()) {
            return data->GetMicSpeakRet() ? 0 : -1;
        }
    }
    return -1;
}

void PlayView::StopSpeak()
{
    if (DataIntActGlobalSignal::isInstance()) {
        DataIntActGlobalSignal::instance()->RequestFreeVoice(1);
    }
}

QPoint PlayView::globalTopLeft() const
{
    return mapToGlobal(QPoint(0, 0));
}

void PlayView::PlaceToolWidget()
{
    // Along the whole bottom edge, also of a play window that grew with a
    // maximized room.
    if (m_pToolWidget->width() != width()) {
        m_pToolWidget->resize(width(), m_pToolWidget->height());
    }
    const QPoint topLeft = globalTopLeft();
    // For example, a window 600 high at global y 50 with an overlay 30 high puts the overlay at y
    // 620.
    m_pToolWidget->move(topLeft.x(), topLeft.y() + height() - m_pToolWidget->height());
}

void PlayView::placeControlPanel()
{
    const QPoint topLeft = globalTopLeft();
    m_pAVControl->move(topLeft.x() + width() - m_pAVControl->width(),
                       topLeft.y() + (height() - m_pAVControl->height()) / 2);
}

void PlayView::ReserveToolBand(int height)
{
    const QMargins band(0, 0, 0, qMax(height, 0));
    // Setting margins only when they differ spares the row a needless new layout; a negative
    // height counts as 0.
    if (ui->horizontalLayout->contentsMargins() != band) {
        ui->horizontalLayout->setContentsMargins(band);
    }
}

bool PlayView::IsOnScreen() const
{
    // Asked while a page of the lobby is being hidden, too: the page is
    // hidden already when its children hear of it.
    const QWidget* top = window();
    return top->isVisible() && !top->isMinimized() && isVisibleTo(top);
}

// A child gets no move event when its top-level window moves, yet the overlay and panel stand at
// global positions. So each ancestor is filtered, and the chain is rebuilt after a parent change.
// Old entries are guarded pointers, since an ancestor may have been destroyed meanwhile.
void PlayView::watchAncestors()
{
    for (const QPointer<QWidget>& watched : qAsConst(m_watchedAncestors)) {
        if (watched) {
            watched->removeEventFilter(this);
        }
    }
    m_watchedAncestors.clear();
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watchedAncestors.append(ancestor);
    }
}

void PlayView::followPlayWindow()
{
    if (!m_pToolWidget || !m_pAVControl) {
        return; // still being built
    }
    if (IsOnScreen()) {
        PlaceToolWidget();
        placeControlPanel();
    } else {
        // Unlike the overlay, the panel is not brought back on return; the next enterEvent shows
        // it.
        m_pAVControl->hide();
    }
    // Shows the overlay again where it was shown before the play window left
    // the screen, hides it while the play window is away.
    m_pToolWidget->FollowPlayWindow();
}

void PlayView::slot_PlayWndMove()
{
    if (m_pToolWidget) {
        PlaceToolWidget();
    }
    if (m_pAVControl) {
        placeControlPanel();
    }
}

void PlayView::slot_Timer()
{
    if (m_pAVControl && !underMouse() && !m_pAVControl->IsMouseOverButton()) {
        m_pAVControl->hide();
    }
    if (m_bShowFlag && m_pToolWidget && !underMouse() && !m_pToolWidget->IsMouseOver()) {
        m_pToolWidget->hide();
    }
    // Checked after both hides, so the tick that hides the last one also stops the timer; the Show
    // branch of eventFilter starts it again.
    if (m_pToolWidget->isHidden() && m_pAVControl->isHidden()) {
        m_pTimer->stop();
    }
}

// Serves two groups: a Show of the overlay or panel starts the hide timer, while the other watched
// objects are ancestors whose changes move, hide or reparent this window. Events are passed on to
// the base class, not swallowed.
bool PlayView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pToolWidget || watched == m_pAVControl) {
        if (event->type() == QEvent::Show && !m_pTimer->isActive()) {
            m_pTimer->start();
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        followPlayWindow();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        followPlayWindow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool PlayView::event(QEvent* event)
{
    // The filter sits on the ancestors, so this window's own change of parent has to be caught
    // here.
    if (event->type() == QEvent::ParentChange) {
        watchAncestors();
        followPlayWindow();
    }
    return QWidget::event(event);
}

void PlayView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    followPlayWindow();
}

void PlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followPlayWindow();
}

void PlayView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    followPlayWindow();
}

void PlayView::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (m_pToolWidget) {
        PlaceToolWidget();
        if (m_pAVInterface->AV_HasHost() || m_pAVInterface->AV_HasPlayer()) {
            m_pToolWidget->UpdateButtons();
            // isVisibleTo tells whether a button would show with the overlay, which may itself
            // still be hidden. With both buttons hidden, the overlay is not brought up.
            if (m_pToolWidget->StartPlayButton()->isVisibleTo(m_pToolWidget) ||
                m_pToolWidget->PreViewButton()->isVisibleTo(m_pToolWidget)) {
                m_pToolWidget->show();
            }
        }
    }
    const bool hasHost = m_pAVInterface->AV_HasHost();
    const bool hasPlayer = m_pAVInterface->AV_HasPlayer();
    if (!hasHost && !hasPlayer) {
        return;
    }
    m_pAVControl->SetGetAVVisible(!hasHost);
    m_pAVControl->SetLinkMicVisible(false);
    m_pAVControl->SetReportVisible(!hasHost);
    m_pAVControl->SetTellMeVisible(hasHost);
    m_pAVControl->UpdateButtons();
    // Each visible button gets 42 pixels, so three make 126. The height is fixed before the move
    // because the vertical centring uses it: in a window 600 high the panel starts 237 below the
    // top.
    m_pAVControl->setFixedHeight(42 * m_pAVControl->VisibleCount());
    const QPoint topLeft = globalTopLeft();
    m_pAVControl->move(topLeft.x() + width() - 54,
                       topLeft.y() + (height() - m_pAVControl->height()) / 2);
    m_pAVControl->show();
}

void PlayView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
}

void PlayView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

void PlayView::showEvent(QShowEvent* event)
{
    if (g_firstShow) {
        QPalette palette = this->palette();
        palette.setBrush(QPalette::Window,
                         QBrush(QPixmap(playview::detail::applicationFolder() +
                                        QStringLiteral("/skin/vedio/bg_mvideo.png"))));
        setPalette(palette);
        // Sized before followPlayWindow runs below, since placement reads the overlay's height and
        // the panel's width and height.
        m_pToolWidget->resize(width(), 30);
        m_pAVControl->resize(30, height());
        g_firstShow = false;
    }
    QWidget::showEvent(event);
    followPlayWindow();
}
