#pragma once

#include "MicLineExport.h"

#include <QObject>

// Push-to-talk: while the configured key (F2 unless changed) or mouse button
// is held anywhere in the application, talking is on. Installed as an
// application-wide event filter, it reports a press as
// DataIntActGlobalSignal::UpF2State(true) and a release as UpF2State(false);
// the room tool bar receives MicUpF2State. Every event goes on unchanged to
// its receiver. A key pressed with Alt held reports nothing (that combination
// belongs to the window system), and an auto-repeated press reports talking
// on again, once per repeat.
class MICLINE_EXPORT PushToTalkFilter : public QObject
{
    Q_OBJECT

public:
    explicit PushToTalkFilter(QObject* parent = nullptr);
    ~PushToTalkFilter() override;

    int key() const { return m_key; }
    Qt::MouseButton mouseButton() const { return m_button; }

    // The application-wide filter, installed on the first call and kept
    // until removeFromApplication().
    static PushToTalkFilter* installOnApplication();
    static void removeFromApplication();
    static PushToTalkFilter* installed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_key;
    Qt::MouseButton m_button = Qt::NoButton;

    // Kept for the tests, which reach them through PushToTalkFilterTestAccess.
    friend struct PushToTalkFilterTestAccess;
    // The key (a Qt::Key) that talks; 0 switches the key off.
    void setKey(int key);
    // The mouse button that talks; Qt::NoButton (the default) switches it off.
    void setMouseButton(Qt::MouseButton button);
};
