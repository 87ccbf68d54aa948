/*
 * Shows a caller's widget beside a host while the pointer is over the host. set and setSwitchedOn
 * hold the conditions, enter checks them and places the tip, and leave hides it. A tip deleted
 * elsewhere reads as null through the QPointer and is passed over.
 */
#include "HoverTip.h"

#include "PictureUtil.h"

namespace uikit::detail {

void HoverTip::set(bool enabled, QWidget* tip, int direction, const QPoint& offset)
{
    if (m_tip && m_tip != tip) {
        // leave knows only the current tip, so the replaced one would stay on screen.
        m_tip->hide();
    }
    m_enabled = enabled;
    m_tip = tip;
    m_direction = direction;
    m_offset = offset;
}

void HoverTip::setSwitchedOn(bool on)
{
    m_switchedOn = on;
    if (!on && m_tip) {
        m_tip->hide();
    }
}

void HoverTip::enter(const QWidget* host)
{
    if (!m_enabled || !m_switchedOn || !m_tip || !host) {
        return;
    }
    if (!m_tip->testAttribute(Qt::WA_Resized)) {
        m_tip->adjustSize(); // a tip never sized by its owner takes its natural size
    }
    moveToGlobal(m_tip, placement(globalRect(host), m_tip->size(), m_direction, m_offset));
    m_tip->show();
    m_tip->raise();
}

void HoverTip::leave()
{
    if (m_tip) {
        m_tip->hide();
    }
}

QPoint HoverTip::placement(const QRect& host, const QSize& tipSize, int direction,
                           const QPoint& offset)
{
    QPoint topLeft;
    switch (direction) {
    case EDIRECTION_TOP:
        topLeft = QPoint(host.left(), host.top() - tipSize.height());
        break;
    case EDIRECTION_LEFT:
        topLeft = QPoint(host.left() - tipSize.width(), host.top());
        break;
    case EDIRECTION_RIGHT:
        // QRect::right() is left + width - 1: a host at x 100, 80 wide, puts the tip at 180.
        topLeft = QPoint(host.right() + 1, host.top());
        break;
    case EDIRECTION_BOTTOM:
    default:
        topLeft = QPoint(host.left(), host.bottom() + 1);
        break;
    }
    return topLeft + offset;
}

} // namespace uikit::detail
