#pragma once

// One user's video surface in the play window's player row: the media engine
// draws the user's video (or, for the host widget, the own camera) into the
// widget's native window: it hands each picture for the window's id to the
// widget, which paints it as large as fits with its proportions kept, black
// beside it. Until the first picture the toolkit paints nothing there.

#include "PlayViewExport.h"

#include <QImage>
#include <QWidget>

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

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void attachToEngine();
    void detachFromEngine();

    bool m_bHost = false;
    qint64 m_userId = -1;
    void* m_handle = nullptr;
    bool m_bRecording = false;
    void* m_engineWindow = nullptr; // the window id the engine draws for
    QImage m_picture;

    // Kept for the tests, which reach them through PlayWidgetTestAccess.
    friend struct PlayWidgetTestAccess;
    // The last picture the engine drew (null before the first).
    QImage LastPicture() const { return m_picture; }
};
