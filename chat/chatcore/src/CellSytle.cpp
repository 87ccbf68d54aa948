/*
 * Draws a one-pixel frame around whatever its zero-margin layout holds.
 */
#include "CellSytle.h"

#include <QPainter>
#include <QVBoxLayout>

CellSytle::CellSytle(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void CellSytle::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void CellSytle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(m_color, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen paints one pixel past the rectangle's size, so without the -1 the right and
    // bottom edges would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
