#pragma once

// One voice clip on the report dialog's voice page: click to select it and
// play or pause it.

#include "PlayViewExport.h"
#include "ui_ReportVoiceWidget.h"

#include <QString>
#include <QWidget>

class Report;

class PLAYVIEW_EXPORT ReportVoiceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ReportVoiceWidget(QWidget* parent = nullptr);
    ~ReportVoiceWidget() override;

    void SetFile(QString folder, QString fileName);
    void SetUserId(quint64 userId);
    void SetNickName(QString nickName);
    void SetOwner(Report* owner);
    void SetChecked(bool checked);
    void HideCheck();
    void SetPixmap(QString file);
    void SelectRow();
    void TogglePlay();
    void ShowStopPicture();
    void ShowPlayPicture();

    QString FilePath() const { return m_filePath; }
    quint64 UserId() const { return m_userId; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsChecked() const;
    QString NickName() const;
    // The resource picture shown last (play or stop).
    QString ShownPicture() const { return m_shownPicture; }

public slots:
    void UpdatePlayState(bool playFlag);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Ui::ReportVoiceWidget ui;
    QString m_folder;
    QString m_fileName;
    QString m_filePath;
    Report* m_pReport = nullptr;
    bool m_bPlaying = false;
    quint64 m_userId = 0;
    QString m_shownPicture;
};
