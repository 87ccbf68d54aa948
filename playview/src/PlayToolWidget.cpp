/*
 * Runs the strip of video and preview buttons that belongs to a play window. Clicks and a global
 * signal reach the slots, which drive the engine through AV_ControlInterface, update the state
 * flags and call UpdateButtons. That method turns the flags, the host and the user's anchor type
 * into captions and visibility. Showing has two stages: setVisible records the wish in m_bWanted,
 * and FollowPlayWindow combines it with whether the play window is on screen.
 */
#include "PlayToolWidget.h"

#include "AV_ControlInterface.h"
#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "PlayView.h"
#include "PlayViewDetail.h"
#include "ShowDataManager.h"
#include "ui_PlayTool.h"

#include <QCoreApplication>
#include <QPainter>

// A tool window of the room's window rather than a window of its own: a
// window manager stacks a window of its own by itself, so that a click in the
// room, or the room raised from a task bar, put the room over the strip and
// left the anchor an empty band where her buttons were. A tool window is
// kept above the window it belongs to and raised with it.
PlayToolWidget::PlayToolWidget(QWidget* playView)
    : QWidget(playView, Qt::Tool | Qt::FramelessWindowHint), ui(std::make_unique<Ui::PlayTool>())
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_pPlayView = playView;
    // Creates the child widgets, so it has to come before the first use of a button.
    ui->setupUi(this);
    m_pAVInterface = AV_CreateInstance();
    const QString picture =
        playview::detail::applicationFolder() + QStringLiteral("/skin/vedio/but_anchorvideo");
    ui->StartPlay->SetPicture(picture, QStringLiteral("_hover"), QStringLiteral("_pressed"), "PNG");
    ui->PreView->SetPicture(picture, QStringLiteral("_hover"), QStringLiteral("_pressed"), "PNG");
    // The captions of a video and a preview that are off, until the states
    // say otherwise.
    ui->StartPlay->SetText(QStringLiteral("开始视频"));
    ui->PreView->SetText(QStringLiteral("开始预览"));
    connect(ui->StartPlay, SIGNAL(clicked()), this, SLOT(slot_StartPlay()));
    // The signal runs the same slot as a click, so it toggles the video rather than only starting
    // it.
    connect(DataIntActGlobalSignal::instance(), SIGNAL(Signal_MicControlMediaPlay()), this,
            SLOT(slot_StartPlay()));
    connect(ui->PreView, SIGNAL(clicked()), this, SLOT(slot_StartPreView()));
}

PlayToolWidget::~PlayToolWidget() = default;

PlayView* PlayToolWidget::playView() const
{
    // Null when the parent is missing or is some other widget; callers check for it.
    return qobject_cast<PlayView*>(m_pPlayView);
}

QWidget* PlayToolWidget::StartPlayButton() const
{
    return ui->StartPlay;
}

QWidget* PlayToolWidget::PreViewButton() const
{
    return ui->PreView;
}

void PlayToolWidget::SetPlayFlag(bool flag)
{
    // The setters only record a state reported from outside and refresh the strip; they do not
    // call the engine.
    m_bPlay = flag;
    UpdateButtons();
}

void PlayToolWidget::SetViewFlag(bool flag)
{
    m_bView = flag;
    UpdateButtons();
}

void PlayToolWidget::SetAudioFlag(bool flag)
{
    m_bAudio = flag;
    UpdateButtons();
}

void PlayToolWidget::UpdateButtons()
{
    if (!ShowDataManager::isInstance()) {
        return;
    }
    if (!m_pAVInterface || !m_pAVInterface->AV_HasHost()) {
        ui->StartPlay->hide();
        ui->PreView->hide();
    } else {
        ui->StartPlay->SetText(m_bPlay ? QStringLiteral("结束视频") : QStringLiteral("开始视频"));
        ui->PreView->SetText(m_bView ? QStringLiteral("结束预览") : QStringLiteral("开始预览"));
        ui->StartPlay->show();
        // The preview button is offered only while the video is off.
        ui->PreView->setVisible(!m_bPlay);
        const int anchorType = ShowDataManager::instance()->currentUserInfo().m_nAnchorType;
        // Overrides the show calls above: only anchor types 2 and 3 get the buttons.
        if (anchorType != 2 && anchorType != 3) {
            ui->StartPlay->hide();
            ui->PreView->hide();
        }
    }
    // isVisibleTo ignores whether the strip itself is hidden. With isVisible, a hidden strip would
    // report both buttons as hidden and never come back.
    const bool offered = ui->StartPlay->isVisibleTo(this) || ui->PreView->isVisibleTo(this);
    // While the anchor is offered the buttons, her preview keeps clear of
    // the band along the bottom where they show.
    if (PlayView* view = playView()) {
        view->ReserveToolBand(offered ? height() : 0);
    }
    setVisible(offered);
}

void PlayToolWidget::setVisible(bool visible)
{
    // QWidget's show and hide also arrive here, so they too change only the wish and leave the
    // decision to FollowPlayWindow.
    m_bWanted = visible;
    FollowPlayWindow();
}

void PlayToolWidget::FollowPlayWindow()
{
    PlayView* view = playView();
    // A PlayView decides by IsOnScreen, another parent by isVisible, and no parent at all counts
    // as on screen.
    const bool onScreen = view ? view->IsOnScreen() : !m_pPlayView || m_pPlayView->isVisible();
    const bool shown = m_bWanted && onScreen;
    if (shown && view) {
        view->PlaceToolWidget(); // also after a resize of its own (a host coming up)
    }
    if (shown != isVisible()) {
        // The base version is named explicitly, because the override would call back into this
        // method.
        QWidget::setVisible(shown);
    }
}

bool PlayToolWidget::IsMouseOver() const
{
    return underMouse() || ui->StartPlay->underMouse() || ui->PreView->underMouse();
}

bool PlayToolWidget::stopVideo()
{
    // Needs a core and a ShowDataManager instance; slot_StartPlay checks both before it calls
    // this.
    const bool ok = m_pAVInterface->AV_HostStopVideo();
    // Both flags go off even when the engine reports a failure, which only the return value
    // carries.
    m_bPlay = false;
    m_bView = false;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->MediaControlMicPlay(false);
    ShowDataManager* data = ShowDataManager::instance();
    const quint64 ownId = static_cast<quint64>(data->currentUserId());
    const quint64 anchorId = static_cast<quint64>(data->currentAnchorInfo().m_Anchor_id);
    AvBridge* bridge = AvBridge::CreateInstance();
    // When the anchor stops, all play windows are taken down; another user on the microphone gives
    // up only their own window.
    if (ownId == anchorId) {
        if (bridge) {
            bridge->AllPlayWndDown();
        }
        hub->ConnMicDownUpdateUI(true);
        if (bridge) {
            bridge->HostUpMac(static_cast<int>(static_cast<quint32>(ownId)));
        }
    } else {
        if (bridge) {
            bridge->PlayWndControl(ownId, false);
        }
        hub->ConnMicDownUpdateUI(false);
    }
    return ok;
}

void PlayToolWidget::slot_StartPlay()
{
    if (!ShowDataManager::isInstance() || !m_pAVInterface) {
        return;
    }
    ShowDataManager* data = ShowDataManager::instance();
    if (PlayView* view = playView()) {
        view->SetShowFlag(true);
    }
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    bool ok = false;
    enum_user_talk_type talkType = state_null;
    if (!m_bPlay) {
        // The preview is started ahead of the video unless it is already running.
        if (!m_bView) {
            m_pAVInterface->AV_HostStartPreview();
        }
        ok = m_pAVInterface->AV_HostStartVideo();
        m_bPlay = true;
        m_bView = true;
        hub->MediaControlMicPlay(true);
        talkType = state_up_mic;
    } else {
        // Has to precede stopVideo, which clears m_bView and with it the knowledge that a preview
        // is running.
        if (m_bView) {
            m_pAVInterface->AV_HostStopPreview();
        }
        ok = stopVideo();
        talkType = state_null;
    }
    const quint64 anchorId = static_cast<quint64>(data->currentAnchorInfo().m_Anchor_id);
    // The light changes only when the engine accepted the call and the user is the room's current
    // anchor.
    if (ok && static_cast<quint64>(data->currentUserId()) == anchorId) {
        data->ChangeHostOpenAVLight(anchorId, talkType);
    }
    UpdateButtons();
}

void PlayToolWidget::slot_StartPreView()
{
    if (PlayView* view = playView()) {
        view->SetShowFlag(true);
    }
    if (m_pAVInterface) {
        if (m_bView) {
            m_pAVInterface->AV_HostStopPreview();
        } else {
            m_pAVInterface->AV_HostStartPreview();
        }
    }
    // The flag follows the click, not the engine's answer.
    m_bView = !m_bView;
    UpdateButtons();
}

void PlayToolWidget::slot_StartAudio()
{
    if (PlayView* view = playView()) {
        view->SetShowFlag(true);
    }
    if (m_pAVInterface) {
        if (m_bAudio) {
            m_pAVInterface->AV_HostStopAudio();
        } else {
            m_pAVInterface->AV_HostStartAudio();
        }
    }
    m_bAudio = !m_bAudio;
    UpdateButtons();
}

void PlayToolWidget::slot_RecordAV()
{
    AV_ControlInterface* core = AV_CreateInstance();
    // Returning here leaves m_bRecord unchanged, so the next call still asks for the same action.
    if (!core) {
        return;
    }
    if (m_bRecord) {
        m_bRecord = false;
        core->AV_StopRecord();
    } else {
        m_bRecord = true;
        core->AV_StartRecord();
    }
}

void PlayToolWidget::paintEvent(QPaintEvent* event)
{
    {
        // The block ends the painter before the base handler runs, as a widget may have only one
        // active painter.
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.fillRect(rect(), playview::detail::toolWindowBackground());
    }
    QWidget::paintEvent(event);
}

void PlayToolWidget::showEvent(QShowEvent* event)
{
    if (PlayView* view = playView()) {
        view->PlaceToolWidget();
    } else if (m_pPlayView) {
        // A tool window is placed in screen coordinates. With the parent's top at 100, its height
        // 480 and a strip of 40, the strip's top lands at 540, flush with the lower edge.
        const QPoint topLeft = m_pPlayView->mapToGlobal(QPoint(0, 0));
        move(topLeft.x(), topLeft.y() + m_pPlayView->height() - height());
    }
    QWidget::showEvent(event);
}
