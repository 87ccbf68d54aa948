#pragma once

// The room's play window: one horizontal row into which the audio/video core
// puts one PlayWidget per shown user and the host's own picture. Around it
// float two frameless translucent tool windows that it owns, which a window
// manager keeps above the room's window whatever the user clicks: the tool overlay
// along its bottom edge (start/stop the own video and preview) and the side
// panel at its right edge (report, record, link microphone, live notice).
// Both show when the mouse enters the window and hide on a 100 ms timer once
// the mouse is over none of them; the timer runs only while one of the two is
// shown. Being windows of their own, they follow the play window wherever it
// goes on the screen: every move, resize, maximise and restore of the play
// window or of any window it sits in places them again, and while the play
// window is not on the screen (another page of the lobby shows, the window is
// minimised) neither of them is. While the overlay offers the anchor its
// buttons, the player row leaves a band of the overlay's height free at the
// bottom, so that the overlay never covers her own preview.

#include "PlayViewExport.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QTimer;
class PlayToolWidget;
class AVControl;
class AV_ControlInterface;

namespace Ui {
class PlayView;
}

class PLAYVIEW_EXPORT PlayView : public QWidget
{
    Q_OBJECT

public:
    explicit PlayView(QWidget* parent = nullptr);
    ~PlayView() override;

    void SetViewFlag(bool flag);
    void SetPlayFlag(bool flag);
    // Hides the tool overlay and the side panel.
    void HideToolWidget();
    // While false the hide timer leaves the tool overlay shown.
    void SetShowFlag(bool flag);

    // Push-to-talk for the group chat, called on the media engine's threads:
    // StartSpeak asks the room server for the floor and waits up to 1.5 s for
    // the answer (0 granted, -1 otherwise); StopSpeak gives the floor back.
    // The arguments are the engine's and are not read.
    static int StartSpeak(char* data, int length);
    static void StopSpeak();

    // The player row, the tool overlay and the side panel.
    QHBoxLayout* PlayerRow() const;
    PlayToolWidget* ToolWidget() const { return m_pToolWidget; }

    // Lays the overlay along the whole bottom edge of the window.
    void PlaceToolWidget();
    // Keeps a band of `height` pixels at the bottom of the window free of
    // players (0: none), where the overlay lies.
    void ReserveToolBand(int height);
    // The window is shown on the screen: visible, in a window that is not
    // minimised.
    bool IsOnScreen() const;

public slots:
    void slot_PlayWndMove();
    void slot_Timer();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // Starts the hide timer when the overlay or the side panel shows; follows
    // the widgets the play window sits in.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // (X, Y): the window's top-left corner in global coordinates.
    QPoint globalTopLeft() const;
    void placeControlPanel();
    // Watches every widget the play window sits in: their moves, sizes,
    // visibility and window states change where it is on the screen.
    void watchAncestors();
    // Places the overlay and the panel where the play window is now, or
    // takes them off the screen while the play window is not on it.
    void followPlayWindow();

    std::unique_ptr<Ui::PlayView> ui;
    PlayToolWidget* m_pToolWidget = nullptr;
    AVControl* m_pAVControl = nullptr;
    AV_ControlInterface* m_pAVInterface = nullptr;
    std::unique_ptr<QTimer> m_pTimer;
    bool m_bShowFlag = true;
    QList<QPointer<QWidget>> m_watchedAncestors;

    // Kept for the tests, which reach them through PlayViewTestAccess.
    friend struct PlayViewTestAccess;
    AVControl* ControlPanel() const { return m_pAVControl; }
    bool GetShowFlag() const { return m_bShowFlag; }
};
