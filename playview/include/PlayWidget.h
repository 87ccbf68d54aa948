#pragma once

// One user's video surface in the play window's player row: the media engine
// draws the user's video (or, for the host widget, the own camera) into the
// window it is given for the widget (EngineWindow): it hands each picture for
// that window to the widget, which keeps only the latest one until the GUI
// thread paints it, as large as fits with its proportions kept, black beside
// it. Until the first picture the toolkit paints nothing there.
//
// The widget paints into its top-level window like every other widget and
// has no native window of its own: a native child window has the screen's
// visual, and the toolkit cannot copy a translucent room window's pixels
// (another depth) into it, so nothing of it would ever reach the screen.

#include "PlayViewExport.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace playview::detail {
class FrameMailbox;
}

class PLAYVIEW_EXPORT PlayWidget : public QWidget
{
    // Known by its class name (the desktop client's test control finds the
    // players of a play window by it).
    Q_OBJECT

public:
    explicit PlayWidget(QWidget* parent = nullptr);
    ~PlayWidget() override;

    void SetHost(bool host);
    bool IsHost() const;
    // The full 64-bit user id; GetUserId answers false while none is set.
    void SetUserId(quint64 userId);
    bool GetUserId(quint64& userId) const;
    void SetHandle(void* handle);
    void* GetHandle() const;
    void SetRecording(bool recording);
    bool IsRecording() const;

    // The window to give the engine for this widget: the engine's pictures
    // for it come to this widget from its construction to its destruction.
    void* EngineWindow() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // On the GUI thread: shows the latest picture handed over.
    void showLatestPicture();

    bool m_bHost = false;
    qint64 m_userId = -1;
    void* m_handle = nullptr;
    bool m_bRecording = false;
    std::unique_ptr<playview::detail::FrameMailbox> m_mailbox;
    QImage m_picture;

    // Kept for the tests, which reach them through PlayWidgetTestAccess.
    friend struct PlayWidgetTestAccess;
    // The last picture the engine drew (null before the first).
    QImage LastPicture() const { return m_picture; }
};
