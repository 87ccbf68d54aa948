/*
 * Shows one clip with its user's nickname and lets a click select it and start or pause it. The
 * row has no player: it asks the owning dialog, which stops the previous clip, and listens to the
 * dialog's signal_StartPixmap to fall back to the play picture. The playing flag is set in
 * TogglePlay and cleared by ShowPlayPicture, so showing that picture also means not playing.
 */
#include "ReportVoiceWidget.h"

#include "PlayViewDetail.h"
#include "Report.h"

#include <QCoreApplication>
#include <QPixmap>

namespace {
const QString kPlayPicture = QStringLiteral(":/image/pic_play_report");
const QString kStopPicture = QStringLiteral(":/image/pic_stop_report");
} // namespace

ReportVoiceWidget::ReportVoiceWidget(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    setFixedSize(206, 148);
    ui.m_labelChecked->setPixmap(QPixmap(playview::detail::applicationFolder() +
                                         QStringLiteral("/skin/vedio/but_chosereport_push.png")));
    ui.m_labelChecked->hide();
    ShowPlayPicture();
}

ReportVoiceWidget::~ReportVoiceWidget() = default;

void ReportVoiceWidget::SetFile(QString folder, QString fileName)
{
    m_folder = folder;
    m_fileName = fileName;
    m_filePath = folder + fileName;
}

void ReportVoiceWidget::SetUserId(quint64 userId)
{
    m_userId = userId;
}

void ReportVoiceWidget::SetNickName(QString nickName)
{
    ui.m_labelNickName->setText(nickName);
}

QString ReportVoiceWidget::NickName() const
{
    return ui.m_labelNickName->text();
}

void ReportVoiceWidget::SetOwner(Report* owner)
{
    m_pReport = owner;
    if (owner) {
        // Each row with an owner hears this signal, so the end of a clip resets them together, not
        // just the one that played.
        connect(owner, &Report::signal_StartPixmap, this, &ReportVoiceWidget::UpdatePlayState);
    }
}

void ReportVoiceWidget::SetChecked(bool checked)
{
    ui.m_labelChecked->setVisible(checked);
    ui.m_labelChecked->update();
}

bool ReportVoiceWidget::IsChecked() const
{
    return ui.m_labelChecked->isVisibleTo(const_cast<ReportVoiceWidget*>(this));
}

void ReportVoiceWidget::HideCheck()
{
    ui.m_labelChecked->hide();
    update();
}

void ReportVoiceWidget::SetPixmap(QString file)
{
    ui.m_labelPixmap->setPixmap(QPixmap(file));
}

void ReportVoiceWidget::SelectRow()
{
    if (m_pReport) {
        // Unchecks the dialog's rows, this one included, so it has to come before SetChecked.
        m_pReport->ClearVoiceChecks();
    }
    SetChecked(true);
}

void ReportVoiceWidget::TogglePlay()
{
    if (!m_pReport) {
        return;
    }
    // A playing row is paused. ShowPlayPicture clears the flag, so the next click takes the path
    // below and starts the clip from the beginning in a new player.
    if (m_bPlaying) {
        m_pReport->PausePlayer();
        ShowPlayPicture();
        return;
    }
    m_pReport->ResetOtherVoiceRows(false, m_userId);
    ShowStopPicture();
    m_pReport->PlayVoice(m_filePath);
    // Starting a clip also makes it the one slot_Report sends.
    m_pReport->m_strVoicePath = m_filePath;
    m_pReport->m_nVoiceUserId = m_userId;
    m_bPlaying = true;
}

void ReportVoiceWidget::ShowStopPicture()
{
    SetPixmap(kStopPicture);
    m_shownPicture = kStopPicture;
}

void ReportVoiceWidget::ShowPlayPicture()
{
    SetPixmap(kPlayPicture);
    m_shownPicture = kPlayPicture;
    m_bPlaying = false;
}

void ReportVoiceWidget::UpdatePlayState(bool playFlag)
{
    if (playFlag) {
        ShowStopPicture();
    } else {
        ShowPlayPicture();
    }
    update();
}

void ReportVoiceWidget::mousePressEvent(QMouseEvent* event)
{
    SelectRow();
    TogglePlay();
    QWidget::mousePressEvent(event);
}
