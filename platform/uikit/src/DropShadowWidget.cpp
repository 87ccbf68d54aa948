/*
 * Draws a rounded shadow along the inner edge of a frameless, translucent widget and lets the left
 * button drag the whole window. The setters store width and colour and request a repaint, and
 * paintEvent reads both. A press records where the pointer sits relative to the window frame,
 * moves reuse that offset, and release ends the drag.
 */
#include "DropShadowWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

DropShadowWidget::DropShadowWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

DropShadowWidget::~DropShadowWidget() = default;

void DropShadowWidget::SetShadowWidth(int width)
{
    m_shadowWidth = qMax(0, width);
    update();
}

void DropShadowWidget::SetShadowColor(const QColor& color)
{
    m_shadowColor = color;
    update();
}

void DropShadowWidget::SetDraggable(bool draggable)
{
    m_draggable = draggable;
    if (!draggable) {
        // Ends a drag in progress too, because mouseMoveEvent looks at m_dragging and not at
        // m_draggable.
        m_dragging = false;
    }
}

void DropShadowWidget::paintEvent(QPaintEvent* /*event*/)
{
    if (m_shadowWidth <= 0 || !m_shadowColor.isValid()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Rounded outlines from the content's edge outwards, each fainter than
    // the one inside it.
    const int steps = m_shadowWidth;
    // With a width of 4 and an opaque colour, i = 0 draws at inset 3 with alpha 0.5 and radius 1,
    // and i = 3 at inset 0 with alpha 0.125 and radius 4.
    for (int i = 0; i < steps; ++i) {
        QColor color = m_shadowColor;
        color.setAlphaF(m_shadowColor.alphaF() * (steps - i) / (steps * 2.0));
        painter.setPen(QPen(color, 1));
        const int inset = steps - 1 - i;
        // The half pixel centres the 1-wide pen on a pixel row, so antialiasing does not smear it
        // over two.
        const QRectF outline =
            QRectF(rect()).adjusted(inset + 0.5, inset + 0.5, -inset - 0.5, -inset - 0.5);
        if (outline.width() <= 0 || outline.height() <= 0) {
            continue;
        }
        painter.drawRoundedRect(outline, i + 1, i + 1);
    }
}

void DropShadowWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_draggable && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPos() - window()->frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void DropShadowWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPos() - m_dragOffset);
    }
    QWidget::mouseMoveEvent(event);
}

void DropShadowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
    QWidget::mouseReleaseEvent(event);
}
