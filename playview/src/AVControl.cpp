/*
 * Builds a small tool window with a column of four picture buttons and turns each click into a
 * call on the audio/video core, a dialog or a global signal. The visibility setters only store
 * flags; UpdateButtons applies them to the buttons, and VisibleCount adds them up. Whether a
 * recording runs is not kept here: the core is asked at each show and at each click on the record
 * button. One Report dialog, made with the panel, serves two of the buttons.
 */
#include "AVControl.h"

#include "AV_ControlInterface.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "PlayViewDetail.h"
#include "RecordWidget.h"
#include "Report.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

// The name is appended as it stands, so callers start it with a slash.
QString skinPath(const char* name)
{
    return playview::detail::applicationFolder() + QLatin1String(name);
}

void setPicture(playview::LumoPushButton* button, const char* name)
{
    button->SetPicture(skinPath(name), QStringLiteral("_hover"), QStringLiteral("_pressed"), "PNG");
}

// Built once per process, on first use.
const QString& recordingPicture()
{
    static const QString path = skinPath("/skin/vedio/but_recording");
    return path;
}

const QString& stopPicture()
{
    static const QString path = skinPath("/skin/vedio/but_videostop");
    return path;
}

} // namespace

// A tool window of the room's window, as the tool strip is (PlayToolWidget):
// a click in the room leaves it in front.
AVControl::AVControl(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    ui.setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setPicture(ui.m_GetAV, "/skin/vedio/but_recording");
    setPicture(ui.m_LinkMic, "/skin/vedio/but_linkmic");
    setPicture(ui.m_Report, "/skin/vedio/but_videoreport");
    setPicture(ui.m_TellMe, "/skin/vedio/but_livemissage");
    connect(ui.m_GetAV, &QPushButton::clicked, this, &AVControl::slot_GetAV);
    connect(ui.m_LinkMic, &QPushButton::clicked, this, &AVControl::slot_LinkMic);
    connect(ui.m_Report, &QPushButton::clicked, this, &AVControl::slot_Report);
    connect(ui.m_TellMe, &QPushButton::clicked, this, &AVControl::slot_TellMe);
    // Has no parent widget, so m_pReport alone owns it; both slots that open it reuse this one
    // object.
    m_pReport = std::make_unique<Report>(nullptr);
}

AVControl::~AVControl() = default;

// Nothing changes on the screen until UpdateButtons runs.
void AVControl::SetGetAVVisible(bool visible)
{
    m_bGetAV = visible;
}

void AVControl::SetLinkMicVisible(bool visible)
{
    m_bLinkMic = visible;
}

void AVControl::SetReportVisible(bool visible)
{
    m_bReport = visible;
}

void AVControl::SetTellMeVisible(bool visible)
{
    m_bTellMe = visible;
}

void AVControl::UpdateButtons()
{
    const std::pair<playview::LumoPushButton*, bool> buttons[] = {{ui.m_GetAV, m_bGetAV},
                                                                  {ui.m_LinkMic, m_bLinkMic},
                                                                  {ui.m_Report, m_bReport},
                                                                  {ui.m_TellMe, m_bTellMe}};
    for (const auto& [button, visible] : buttons) {
        button->setVisible(visible);
        button->ShowPicture(visible);
    }
}

// Counts the stored flags, not the widgets: with only m_bGetAV and m_bReport set it gives 1 + 0 +
// 1 + 0 = 2, even before UpdateButtons has run.
int AVControl::VisibleCount() const
{
    return int(m_bGetAV) + int(m_bLinkMic) + int(m_bReport) + int(m_bTellMe);
}

// False over the gaps between buttons. Layout items that hold no widget, such as spacers, give
// null and are passed over.
bool AVControl::IsMouseOverButton() const
{
    if (!underMouse()) {
        return false;
    }
    for (int i = 0; i < ui.verticalLayout->count(); ++i) {
        QWidget* widget = ui.verticalLayout->itemAt(i)->widget();
        if (widget && widget->underMouse()) {
            return true;
        }
    }
    return false;
}

void AVControl::slot_GetAV()
{
    AV_ControlInterface* core = AV_CreateInstance();
    // A click during a recording only stops it. The picture is set back here because showEvent
    // does not run again while the panel stays shown.
    if (core && core->AV_IsRecording()) {
        core->AV_StopRecord();
        ui.m_GetAV->SetPicture(recordingPicture(), QStringLiteral("_hover"),
                               QStringLiteral("_pressed"), "PNG");
        ui.m_GetAV->update();
        return;
    }
    // A new recording window each time; it frees itself when closed.
    auto* record = new RecordWidget(nullptr);
    record->setAttribute(Qt::WA_DeleteOnClose);
    DialogPlacement::openOver(record, this);
}

void AVControl::slot_Report()
{
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        // The result is not used: the dialog opens either way.
        core->AV_PlayerReport();
    }
    if (m_pReport) {
        m_pReport->LoadPicture();
        m_pReport->LoadVoice();
        DialogPlacement::openOver(m_pReport.get(), this);
        // Emitting the tab's own signal runs whatever is connected to it, as a user's click would;
        // page 0 is set afterwards, so it has the last word.
        emit m_pReport->PictureTab()->clicked(true);
        m_pReport->Pages()->setCurrentIndex(0);
    }
}

// Opens the same dialog as slot_Report, but clears the picture selection first, asks the core for
// no report and leaves the current page alone.
void AVControl::slot_LinkMic()
{
    if (m_pReport) {
        m_pReport->ClearPictureSelection();
        m_pReport->LoadPicture();
        m_pReport->LoadVoice();
        DialogPlacement::openOver(m_pReport.get(), this);
    }
}

void AVControl::slot_TellMe()
{
    // Without an existing instance the click does nothing.
    if (DataIntActGlobalSignal::isInstance()) {
        DataIntActGlobalSignal::instance()->RequestNotifyLiveStart();
    }
}

void AVControl::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class handler runs, since a widget
        // takes only one active painter at a time.
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.fillRect(rect(), playview::detail::toolWindowBackground());
    }
    QWidget::paintEvent(event);
}

void AVControl::showEvent(QShowEvent* event)
{
    // Recording can start or stop while the panel is hidden, so the picture is chosen afresh at
    // each show.
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        const QString& picture = core->AV_IsRecording() ? stopPicture() : recordingPicture();
        ui.m_GetAV->SetPicture(picture, QStringLiteral("_hover"), QStringLiteral("_pressed"),
                               "PNG");
        ui.m_GetAV->update();
    }
    QWidget::showEvent(event);
}
