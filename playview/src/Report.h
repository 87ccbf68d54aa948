#pragma once

// The report dialog: lists the evidence that the media engine wrote into the
// application folder's "Report" folder (pictures and ".mp3" voice clips of
// every remote player), lets the viewer pick one piece and a category, plays
// the voice clips and sends the report through the room hub.

#include "MoveWidget.h"
#include "ui_Report.h"

#include <QList>
#include <QString>

#include <memory>

class QMediaPlayer;
class ReportCell;
class ReportVoiceWidget;

class PLAYVIEW_EXPORT Report : public MoveWidget
{
    Q_OBJECT

public:
    explicit Report(QWidget* parent = nullptr);
    ~Report() override;

    void LoadPicture();
    void LoadVoice();
    void ClearPictureSelection();
    void ClearVoiceChecks();
    void UpdateTabs();
    void PlayVoice(QString path);
    void PausePlayer();
    void StopPlayer();
    void DesToryPlayer();
    void ResetOtherVoiceRows(bool state, quint64 userId);
    void DeleteVoiceRows();
    void LayoutVoiceRows();
    static quint64 UserIdFromFileName(QString name);
    // The evidence folder: the application folder followed by "/Report/".
    static QString EvidenceFolder();

    // The selection the rows and cells write.
    QString m_strPicPath;
    quint64 m_nPicUserId = 0;
    QString m_strVoicePath;
    quint64 m_nVoiceUserId = 0;

    int Type() const { return m_nType; }
    qint64 DurationSec() const { return m_nDurationSec; }
    QMediaPlayer* Player() const { return m_pPlayer.get(); }
    const QList<ReportVoiceWidget*>& VoiceRows() const { return m_voiceRows; }
    QList<ReportCell*> PictureCells() const;
    playview::PushButtonReport* PictureTab() const { return ui.m_PicButton; }
    playview::PushButtonReport* VoiceTab() const { return ui.m_AudioButton; }
    QStackedWidget* Pages() const { return ui.stackedWidget; }
    Ui::Report& Form() { return ui; }

signals:
    void Signal_CleanAllCellState();
    void signal_StartPixmap(bool Flag);

public slots:
    void slot_SelectPic();
    void slot_SelectMp3();
    void slot_close();
    void slot_Report();
    void slot_CleanAllCellState();
    void slot_GetContent(bool);
    void slot_GetContent2(bool);
    void slot_GetContent3(bool);
    void durationChanged(qlonglong duration);
    void positionChanged(qlonglong position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ui::Report ui;
    int m_nType = 0;
    std::unique_ptr<QMediaPlayer> m_pPlayer;
    QList<ReportVoiceWidget*> m_voiceRows;
    qint64 m_nDurationSec = 0;
};
