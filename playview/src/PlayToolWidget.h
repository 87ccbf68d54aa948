#pragma once

// The play window's tool overlay: a frameless translucent window along the
// play window's bottom edge with two buttons with which a star anchor starts
// and stops the own camera's video and preview. It is shown only while its
// play window is on the screen: a show asked for while the play window is
// away (another page of the lobby, a minimised window) is kept and carried
// out when the play window comes back.

#include "PlayViewExport.h"

#include <QWidget>

#include <memory>

class AV_ControlInterface;
class PlayView;

namespace Ui {
class PlayTool;
}

class PLAYVIEW_EXPORT PlayToolWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlayToolWidget(QWidget* playView);
    ~PlayToolWidget() override;

    void SetPlayFlag(bool flag);
    void SetViewFlag(bool flag);
    void SetAudioFlag(bool flag);
    bool GetPlayFlag() const { return m_bPlay; }
    bool GetViewFlag() const { return m_bView; }
    bool GetAudioFlag() const { return m_bAudio; }
    bool GetRecordFlag() const { return m_bRecord; }
    void UpdateButtons();
    bool IsMouseOver() const;

    void setVisible(bool visible) override;
    // Shows or hides the overlay as it was asked to be and as the play window
    // is on the screen or not; the play window calls it whenever that changes.
    void FollowPlayWindow();

    QWidget* StartPlayButton() const;
    QWidget* PreViewButton() const;

public slots:
    void slot_StartPlay();
    void slot_StartPreView();
    void slot_StartAudio();
    void slot_RecordAV();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The video stop of slot_StartPlay; answers AV_HostStopVideo's result.
    bool stopVideo();
    PlayView* playView() const;

    std::unique_ptr<Ui::PlayTool> ui;
    AV_ControlInterface* m_pAVInterface = nullptr;
    QWidget* m_pPlayView = nullptr;
    bool m_bPlay = false;
    bool m_bView = false;
    bool m_bAudio = false;
    bool m_bRecord = false;
    // The overlay was asked to show (show, setVisible) and not to hide since.
    bool m_bWanted = false;
};
