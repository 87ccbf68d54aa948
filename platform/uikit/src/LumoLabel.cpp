/*
 * Makes a label clickable and lets a linked one behave like a hyperlink, underlined while hovered.
 * A click is a left press followed by a left release inside the label; it emits customClick, then
 * sigClickLabel if linked.
 */
#include "LumoLabel.h"

#include <QMouseEvent>

LumoLabel::LumoLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

LumoLabel::LumoLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

LumoLabel::~LumoLabel() = default;

void LumoLabel::setBLinked(bool linked)
{
    m_linked = linked;
    if (linked) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
        // Once unlinked, leaveEvent no longer removes the underline, so a hovered label would keep
        // it.
        setUnderline(false);
    }
}

void LumoLabel::setUnderline(bool underline)
{
    QFont f = font();
    if (f.underline() != underline) {
        f.setUnderline(underline);
        setFont(f);
    }
}

void LumoLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
    }
    QLabel::mousePressEvent(event);
}

void LumoLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Decided before m_pressed is cleared; the signals go out last, when the press state is
    // already reset.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
    }
    QLabel::mouseReleaseEvent(event);
    if (click) {
        emit customClick();
        if (m_linked) {
            emit sigClickLabel();
        }
    }
}

void LumoLabel::enterEvent(QEvent* event)
{
    if (m_linked) {
        setUnderline(true);
    }
    QLabel::enterEvent(event);
}

void LumoLabel::leaveEvent(QEvent* event)
{
    if (m_linked) {
        setUnderline(false);
    }
    QLabel::leaveEvent(event);
}
