#pragma once

// The play window's side panel: up to four picture buttons (report, record,
// link microphone, notify when live) at the play window's right edge. The
// play window decides which are shown, sizes the panel and hides it.

#include "PlayViewExport.h"
#include "ui_AVControl.h"

#include <QWidget>

#include <memory>

class Report;

class PLAYVIEW_EXPORT AVControl : public QWidget
{
    Q_OBJECT

public:
    explicit AVControl(QWidget* parent = nullptr);
    ~AVControl() override;

    void SetGetAVVisible(bool visible);
    void SetLinkMicVisible(bool visible);
    void SetReportVisible(bool visible);
    void SetTellMeVisible(bool visible);
    void UpdateButtons();
    int VisibleCount() const;
    bool IsMouseOverButton() const;

    Report* ReportDialog() const { return m_pReport.get(); }
    Ui::AVControl& Form() { return ui; }

public slots:
    void slot_GetAV();
    void slot_LinkMic();
    void slot_Report();
    void slot_TellMe();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Ui::AVControl ui;
    bool m_bGetAV = false;
    bool m_bLinkMic = false;
    bool m_bReport = false;
    bool m_bTellMe = false;
    std::unique_ptr<Report> m_pReport;
};
