/*
 * Moves itself with the pointer, using the offset stored at the press, until a button is released.
 */
#include "MoveWidget.h"

#include <QMouseEvent>

MoveWidget::MoveWidget(QWidget* parent) : QWidget(parent) {}

MoveWidget::~MoveWidget() = default;

void MoveWidget::mousePressEvent(QMouseEvent* event)
{
    // Equality, not a bit test: a press while another button is held starts no drag.
    if (event->buttons() == Qt::LeftButton) {
        m_bMove = true;
        // With the widget at x 100 and a press at 110 the offset is 10; a pointer at 150 then
        // moves it to 140.
        m_ptOffset = event->globalPos() - pos();
    }
    QWidget::mousePressEvent(event);
}

void MoveWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_bMove = false;
    QWidget::mouseReleaseEvent(event);
}

void MoveWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bMove) {
        move(event->globalPos() - m_ptOffset);
    }
    QWidget::mouseMoveEvent(event);
}
