/*
 * Implements the small widgets of the lobby window that turn raw mouse and resize events into
 * signals or pictures. The title bar and the sub-category label emit signals and leave the
 * reaction to their receivers. The more button keeps one state number that its mouse handlers set
 * and its paint handler turns into a picture path.
 */
#include "TitleParts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

TitleWidget::TitleWidget(QWidget* parent) : QWidget(parent) {}

void TitleWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    emit sigMaxWindow();
}

void TitleWidget::resizeEvent(QResizeEvent* event)
{
    emit UpdateChannelInfoPos();
    QWidget::resizeEvent(event);
}

LumoMoreToolButton::LumoMoreToolButton(QWidget* parent) : QToolButton(parent) {}

void LumoMoreToolButton::enterEvent(QEvent* event)
{
    Q_UNUSED(event);
    m_state = 1;
    update();
}

void LumoMoreToolButton::leaveEvent(QEvent* event)
{
    Q_UNUSED(event);
    m_state = 0;
    update();
}

void LumoMoreToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_state = 2;
    QToolButton::mousePressEvent(event);
}

void LumoMoreToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
}

void LumoMoreToolButton::focusOutEvent(QFocusEvent* event)
{
    Q_UNUSED(event);
}

void LumoMoreToolButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const QString& path = m_state == 2 ? m_prePic : (m_state == 1 ? m_entPic : m_norPic);
    const QPixmap picture(path);
    // With no loadable picture nothing is drawn and the button keeps its size.
    if (picture.isNull())
        return;
    // Resized only when the sizes differ, since a resize asks for another paint.
    if (size() != picture.size())
        setFixedSize(picture.size());
    QPainter painter(this);
    painter.drawPixmap(rect(), picture);
}

SubClassLabel::SubClassLabel(QWidget* parent) : LumoLabelTip(parent) {}

void SubClassLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after dragging off the label is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked();
    LumoLabelTip::mouseReleaseEvent(event);
}
