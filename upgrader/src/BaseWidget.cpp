/*
 * Stands in for the window frame that the constructor switches off: it paints the outline and
 * title band, and moves the window itself. A press stores the pointer's offset from the window's
 * corner, moves apply it until a release, and a press anywhere on the widget counts, not just on
 * the band. The first show centres a window without a parent.
 */
#include "BaseWidget.h"

#include "LumoPushButton.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

BaseWidget::BaseWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
}

BaseWidget::~BaseWidget() = default;

void BaseWidget::centreOnScreen(QWidget* window)
{
    if (!window || window->parentWidget()) {
        return;
    }
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // A 400x300 window on a 1920x1040 area at (0, 0) has its centre at (959, 519) and goes to
    // (759, 369).
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void BaseWidget::showEvent(QShowEvent* event)
{
    // Later shows leave the window where the user dragged it.
    if (!m_placed) {
        m_placed = true;
        centreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void BaseWidget::useCloseArt(LumoPushButton* button)
{
    if (!button) {
        return;
    }
    button->setPicName(QStringLiteral(":/Button/btn_close"), QStringLiteral("_hover"),
                       QStringLiteral("_pressed"), QStringLiteral("PNG"));
    button->setText(QString());
    button->setFixedSize(button->sizeHint());
}

void BaseWidget::mousePressEvent(QMouseEvent* event)
{
    // buttons() holds every button that is down, so a left press while another is held starts no
    // drag.
    if (event->buttons() == Qt::LeftButton) {
        m_pressed = true;
        m_offset = event->globalPos() - pos();
    }
}

void BaseWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
}

void BaseWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed) {
        move(event->globalPos() - m_offset);
    }
}

void BaseWidget::paintEvent(QPaintEvent* event)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::AbsoluteSize);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));

    QPainter painter(this);
    painter.fillRect(QRect(1, 1, width() - 2, 33), m_titleColor);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::AbsoluteSize);
    painter.end();

    QWidget::paintEvent(event);
}
