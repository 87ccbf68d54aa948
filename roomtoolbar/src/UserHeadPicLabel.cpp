/*
 * Draws a picture as a filled circle with a border and reports mouse releases as clicks.
 */
#include "UserHeadPicLabel.h"

#include <QPainter>

UserHeadPicLabel::UserHeadPicLabel(QWidget* parent) : QLabel(parent) {}

UserHeadPicLabel::~UserHeadPicLabel() = default;

void UserHeadPicLabel::SetHeadPixmap(QPixmap pixmap)
{
    m_headPixmap = std::move(pixmap);
    update();
}

void UserHeadPicLabel::mouseReleaseEvent(QMouseEvent*)
{
    emit customClick();
}

void UserHeadPicLabel::paintEvent(QPaintEvent* event)
{
    const int width = geometry().width();
    const int height = geometry().height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(QBrush(QColor(241, 245, 246, 255)), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // A null picture gives an empty circle with the light border.
    if (!m_headPixmap.isNull()) {
        // A brush texture starts at the widget's corner, so a picture scaled to the full widget
        // lines up with the circle.
        painter.setBrush(QBrush(
            m_headPixmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    const QRect area = rect();
    // The pen is 2 wide and reaches 1 beyond the radius: a width of 34 gives radius 16 and an
    // outer edge at 17.
    painter.drawEllipse(QPoint(area.width() / 2, area.height() / 2), area.width() / 2 - 1,
                        area.height() / 2 - 1);
    // QLabel paints with a painter of its own, so this one must end first.
    painter.end();
    QLabel::paintEvent(event);
}
