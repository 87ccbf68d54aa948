#pragma once

// One user's video surface in the play window's player row: the media engine
// draws the user's video (or, for the host widget, the own camera) into the
// widget's native window. The toolkit never paints over it.

#include "PlayViewExport.h"

#include <QWidget>

class PLAYVIEW_EXPORT PlayWidget : public QWidget
{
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

private:
    bool m_bHost = false;
    qint64 m_userId = -1;
    void* m_handle = nullptr;
    bool m_bRecording = false;
};
