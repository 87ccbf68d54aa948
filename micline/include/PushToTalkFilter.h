#pragma once

#include "MicLineExport.h"

#include <QObject>
#include <QTimer>

// Push-to-talk: while the configured key (F2 unless changed) or mouse button
// is held anywhere in the application, talking is on. Installed as an
// application-wide event filter, it reports the start of a hold as
// DataIntActGlobalSignal::UpF2State(true) and its end as UpF2State(false);
// the room tool bar receives MicUpF2State. Every event goes on unchanged to
// its receiver. A key pressed with Alt held reports nothing (that combination
// belongs to the window system).
//
// A held key repeats: X11 sends each repeat as a release followed at once by
// a press (Qt marks only some of them as repeats), other systems as presses
// alone. So a hold reports talking on once, and a release ends it only when
// no press follows within kRepeatGapMs; a release marked as a repeat ends
// nothing. When the application loses the focus the release is never seen:
// talking ends then.
class MICLINE_EXPORT PushToTalkFilter : public QObject
{
    Q_OBJECT

public:
    // The longest pause between a repeat's release and its press.
    static constexpr int kRepeatGapMs = 80;

    explicit PushToTalkFilter(QObject* parent = nullptr);
    ~PushToTalkFilter() override;

    int key() const { return m_key; }
    Qt::MouseButton mouseButton() const { return m_button; }
    bool isTalking() const { return m_talking; }

    // The application-wide filter, installed on the first call and kept
    // until removeFromApplication().
    static PushToTalkFilter* installOnApplication();
    static void removeFromApplication();
    static PushToTalkFilter* installed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press();
    void stopTalking();

    int m_key;
    Qt::MouseButton m_button = Qt::NoButton;
    bool m_talking = false;
    // Runs from a key's release until the press of a repeat would have come.
    QTimer m_releaseTimer;

    // Kept for the tests, which reach them through PushToTalkFilterTestAccess.
    friend struct PushToTalkFilterTestAccess;
    // The key (a Qt::Key) that talks; 0 switches the key off.
    void setKey(int key);
    // The mouse button that talks; Qt::NoButton (the default) switches it off.
    void setMouseButton(Qt::MouseButton button);
};
