#pragma once

#include "LumoTipTypes.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace uikit::detail {

// The hover tip shared by the tip label and the progress bar: a widget shown
// beside its host while the pointer is over the host, when switched on.
class HoverTip
{
public:
    void set(bool enabled, QWidget* tip, int direction, const QPoint& offset);
    void setSwitchedOn(bool on);
    bool switchedOn() const { return m_switchedOn; }
    bool enabled() const { return m_enabled; }
    QWidget* tip() const { return m_tip; }

    // Called from the host's enter and leave handlers.
    void enter(const QWidget* host);
    void leave();

    // Where the tip's top-left corner goes for a host rectangle on screen.
    static QPoint placement(const QRect& hostOnScreen, const QSize& tipSize, int direction,
                            const QPoint& offset);

private:
    bool m_enabled = false;
    bool m_switchedOn = true;
    QPointer<QWidget> m_tip;
    int m_direction = EDIRECTION_BOTTOM;
    QPoint m_offset;
};

} // namespace uikit::detail
