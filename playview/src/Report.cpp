/*
 * Shows the evidence files on two pages, picture cells and voice rows, and sends the chosen one.
 * LoadPicture and LoadVoice build the widgets from one folder and preselect the first file; later
 * clicks in a cell or row write the public path and user id members here. slot_Report reads those
 * members for the page in front, together with the type set by the radio buttons. At most one
 * media player exists, replaced for each clip, and its position signals switch the rows back to
 * the play picture.
 */
#include "Report.h"

#include "DataIntActGlobalSignal.h"
#include "PlayViewDetail.h"
#include "ReportCell.h"
#include "ReportVoiceWidget.h"
#include "ShowDataManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>

namespace {

// Returns bare file names without the folder, sorted without regard to case. The first picture and
// the first clip in this order become the preselected ones; a folder that does not exist gives an
// empty list.
QStringList evidenceFiles()
{
    return QDir(Report::EvidenceFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// The match is case-sensitive and may sit anywhere in the name; LoadPicture takes whatever fails
// it as a picture.
bool isVoiceClip(const QString& name)
{
    return name.contains(QLatin1String(".mp3"), Qt::CaseSensitive);
}

} // namespace

Report::Report(QWidget* parent) : MoveWidget(parent)
{
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    ui.setupUi(this);
    // The window list names the window, not the form it was drawn as.
    setWindowTitle(QStringLiteral("举报"));
    ui.m_PicButton->SetText(QStringLiteral("违规画面"));
    ui.m_AudioButton->SetText(QStringLiteral("违规声音"));
    ui.m_PicButton->SetSelected(true);
    ui.m_AudioButton->SetSelected(false);
    const QString skin = playview::detail::applicationFolder() + QStringLiteral("/skin/vedio/");
    ui.m_close->SetPicture(skin + QStringLiteral("but_tclose"), QStringLiteral("_hover"),
                           QStringLiteral("_pressed"), "PNG");
    ui.m_report->SetPicture(skin + QStringLiteral("but_report"), QStringLiteral("_hover"),
                            QStringLiteral("_pressed"), "PNG");
    connect(ui.m_PicButton, &QPushButton::clicked, this, &Report::slot_SelectPic);
    connect(ui.m_AudioButton, &QPushButton::clicked, this, &Report::slot_SelectMp3);
    connect(ui.m_close, &QPushButton::clicked, this, &Report::slot_close);
    connect(ui.m_report, &QPushButton::clicked, this, &Report::slot_Report);
    connect(this, &Report::Signal_CleanAllCellState, this, &Report::slot_CleanAllCellState);
    connect(ui.radioButton, &QRadioButton::toggled, this, &Report::slot_GetContent);
    connect(ui.radioButton_2, &QRadioButton::toggled, this, &Report::slot_GetContent2);
    connect(ui.radioButton_3, &QRadioButton::toggled, this, &Report::slot_GetContent3);
}

Report::~Report()
{
    m_pPlayer.reset();
    DeleteVoiceRows();
}

QString Report::EvidenceFolder()
{
    return playview::detail::applicationFolder() + QStringLiteral("/Report/");
}

// Takes the text before the first dot, splits it at underscores and reads the second field as a
// decimal number: "a_1024_7.png" gives 1024. A name without a dot, without an underscore before
// it, or with a second field that is not a number gives 0.
quint64 Report::UserIdFromFileName(QString name)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() < 2) {
        return 0;
    }
    const QStringList fields = parts.first().split(QLatin1Char('_'));
    if (fields.size() < 2) {
        return 0;
    }
    bool ok = false;
    const quint64 id = fields.at(1).toULongLong(&ok, 10);
    return ok ? id : 0;
}

// Reads the cells back from the layout, which serves as the dialog's list of them. The cast skips
// items that are not cells, including spacers, whose widget() is null.
QList<ReportCell*> Report::PictureCells() const
{
    QList<ReportCell*> cells;
    for (int i = 0; i < ui.gridLayout->count(); ++i) {
        if (auto* cell = dynamic_cast<ReportCell*>(ui.gridLayout->itemAt(i)->widget())) {
            cells.append(cell);
        }
    }
    return cells;
}

void Report::LoadPicture()
{
    // The cells come as a separate list, so taking them out of the layout does not disturb this
    // loop.
    for (ReportCell* cell : PictureCells()) {
        ui.gridLayout->removeWidget(cell);
        delete cell;
    }
    int n = 0;
    for (const QString& name : evidenceFiles()) {
        if (isVoiceClip(name)) {
            continue;
        }
        const quint64 id = UserIdFromFileName(name);
        auto* cell = new ReportCell(nullptr);
        cell->SetOwner(this);
        cell->SetPicture(EvidenceFolder() + name);
        cell->SetUserId(id);
        // The first picture is selected at once, so a report can be sent without a click.
        if (n == 0) {
            m_strPicPath = EvidenceFolder() + name;
            m_nPicUserId = id;
            cell->SetSelected(true);
        }
        // Five cells to a row: the seventh picture, n = 6, goes to row 1, column 1.
        ui.gridLayout->addWidget(cell, n / 5, n % 5); // the layout's page owns the cell
        ++n;
    }
}

void Report::LoadVoice()
{
    if (!ShowDataManager::isInstance()) {
        return;
    }
    ShowDataManager* data = ShowDataManager::instance();
    const QStringList files = evidenceFiles();
    DeleteVoiceRows();
    int n = 0;
    for (const QString& name : files) {
        if (!isVoiceClip(name)) {
            continue;
        }
        auto* row = new ReportVoiceWidget(nullptr);
        const quint64 id = UserIdFromFileName(name);
        row->SetUserId(id);
        row->SetNickName(data->GetUserNickname(id));
        row->SetFile(EvidenceFolder(), name);
        row->SetOwner(this);
        if (n == 0) {
            m_nVoiceUserId = id;
            m_strVoicePath = row->FilePath();
            row->SetChecked(true);
        }
        m_voiceRows.append(row);
        ++n;
    }
    LayoutVoiceRows();
}

void Report::LayoutVoiceRows()
{
    for (int k = 0; k < m_voiceRows.size(); ++k) {
        // Four rows deep, filled column by column: k = 6 goes to row 2, column 1.
        ui.gridLayout_2->addWidget(m_voiceRows.at(k), k % 4, k / 4);
    }
}

void Report::DeleteVoiceRows()
{
    // The list is emptied before the rows are deleted, so m_voiceRows does not hold dead pointers
    // meanwhile. Deleting a row also takes it out of its layout and its parent page.
    const QList<ReportVoiceWidget*> rows = m_voiceRows;
    m_voiceRows.clear();
    for (ReportVoiceWidget* row : rows) {
        delete row;
    }
}

void Report::ClearPictureSelection()
{
    for (ReportCell* cell : PictureCells()) {
        cell->Unselect();
    }
}

void Report::ClearVoiceChecks()
{
    for (ReportVoiceWidget* row : m_voiceRows) {
        row->HideCheck();
    }
}

void Report::UpdateTabs()
{
    ui.m_PicButton->update();
    ui.m_AudioButton->update();
}

void Report::ResetOtherVoiceRows(bool state, quint64 userId)
{
    for (ReportVoiceWidget* row : m_voiceRows) {
        if (row->UserId() != userId) {
            row->UpdatePlayState(state);
        }
    }
}

// Builds a fresh player for each clip, so playing begins at the start and the old player's
// connections end with it.
void Report::PlayVoice(QString path)
{
    if (m_pPlayer) {
        m_pPlayer->stop();
        m_pPlayer.reset();
    }
    m_pPlayer = std::make_unique<QMediaPlayer>();
    connect(m_pPlayer.get(), &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { positionChanged(position); });
    connect(m_pPlayer.get(), &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { durationChanged(duration); });
    m_pPlayer->setMedia(QUrl::fromLocalFile(path));
    m_pPlayer->setVolume(50);
    m_pPlayer->play();
}

void Report::PausePlayer()
{
    if (m_pPlayer) {
        m_pPlayer->pause();
    }
}

void Report::StopPlayer()
{
    if (m_pPlayer) {
        m_pPlayer->stop();
    }
}

void Report::DesToryPlayer()
{
    if (!m_pPlayer) {
        return;
    }
    m_pPlayer.reset();
    playview::detail::logLine(QStringLiteral("ReportLog.txt"),
                              QStringLiteral("Report::DesToryPlayer():销毁MP3播放器成功！."),
                              QStringLiteral("AV_Report"), __LINE__);
}

void Report::durationChanged(qlonglong duration)
{
    // Milliseconds to whole seconds within the minute: 12400 gives 12.
    m_nDurationSec = (duration / 1000) % 60;
}

void Report::positionChanged(qlonglong position)
{
    const qint64 seconds = (position / 1000) % 60;
    // For a 12400 ms clip the first position from 12000 ms on matches, and the rows go back to the
    // play picture. Zeroing the stored duration keeps further ticks in that second from signalling
    // again, and the lower bound of 1 keeps an unset duration from matching position 0.
    if (seconds == m_nDurationSec && m_nDurationSec >= 1 && m_nDurationSec <= 59) {
        emit signal_StartPixmap(false);
        m_nDurationSec = 0;
    }
}

void Report::slot_SelectPic()
{
    ui.m_PicButton->SetSelected(true);
    // Button 3 keeps type 1 on both pages and only changes its label; the last argument of
    // ReportHostInfo tells the pages apart.
    ui.radioButton_3->setText(QStringLiteral("衣着暴露"));
    ui.m_AudioButton->SetSelected(false);
    UpdateTabs();
    ui.stackedWidget->setCurrentIndex(0);
}

void Report::slot_SelectMp3()
{
    ui.m_PicButton->SetSelected(false);
    ui.radioButton_3->setText(QStringLiteral("持续谩骂"));
    ui.m_AudioButton->SetSelected(true);
    UpdateTabs();
    ui.stackedWidget->setCurrentIndex(1);
}

void Report::slot_GetContent(bool)
{
    m_nType = 3;
}

void Report::slot_GetContent2(bool)
{
    m_nType = 2;
}

void Report::slot_GetContent3(bool)
{
    m_nType = 1;
}

void Report::slot_CleanAllCellState()
{
    ClearPictureSelection();
}

// Hides the dialog without destroying it. The voice rows are gone afterwards, so LoadVoice must
// run before the voice page is shown again; picture cells stay until LoadPicture replaces them.
void Report::slot_close()
{
    m_nPicUserId = 0;
    m_nVoiceUserId = 0;
    StopPlayer();
    DesToryPlayer();
    DeleteVoiceRows();
    hide();
}

void Report::slot_Report()
{
    if (!ShowDataManager::isInstance()) {
        return;
    }
    ShowDataManager* data = ShowDataManager::instance();
    const qint64 owner = static_cast<qint64>(data->currentChannelInfo().m_nOwnerID);
    const qint64 channel = static_cast<qint64>(data->currentChannelId());
    const qint64 reporter = data->currentUserInfo().m_nLumonum;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (ui.stackedWidget->currentIndex() == 0) {
        const qint64 reported = static_cast<qint64>(m_nPicUserId);
        QByteArray bytes;
        const QImage picture(m_strPicPath);
        // The picture is encoded as PNG whatever its file format; one that cannot be read is sent
        // as empty bytes.
        if (!picture.isNull()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        m_strPicPath.clear();
        hub->ReportHostInfo(owner, channel, reported, reporter, m_nType, bytes, 0);
    } else {
        const qint64 reported = static_cast<qint64>(m_nVoiceUserId);
        QByteArray bytes;
        QFile file(m_strVoicePath);
        // The clip goes out as the file's raw bytes, again empty when it cannot be opened.
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.read(file.size());
            file.close();
        }
        hub->ReportHostInfo(owner, channel, reported, reporter, m_nType, bytes, 1);
        m_strVoicePath.clear();
    }
    m_nPicUserId = 0;
    m_nVoiceUserId = 0;
}

void Report::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 255));
    painter.fillRect(QRect(0, 0, width(), 48), QColor(200, 200, 200, 255));
    QPen pen(QColor(0, 0, 0));
    pen.setWidth(2);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect());
}
