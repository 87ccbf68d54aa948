#include "LumoMicToolButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

LumoMicToolButton::LumoMicToolButton(QWidget* parent) : QToolButton(parent) {}

LumoMicToolButton::~LumoMicToolButton() = default;

void LumoMicToolButton::SetNormalPic(const QString& picture)
{
    m_strNormalPic = picture;
}

void LumoMicToolButton::SetHoverPic(const QString& picture)
{
    m_strHoverPic = picture;
}

void LumoMicToolButton::SetHoverShownPic(const QString& picture)
{
    m_strHoverShownPic = picture;
}

void LumoMicToolButton::SetPressShownPic(const QString& picture)
{
    m_strPressShownPic = picture;
}

void LumoMicToolButton::SetPressPic(const QString& picture)
{
    m_strPressPic = picture;
}

void LumoMicToolButton::SetPopupWidget(QWidget* widget)
{
    m_pPopupWidget = widget;
}

QString LumoMicToolButton::CurrentPicture() const
{
    const bool watched = !m_pPopupWidget.isNull();
    const bool shown = watched && m_pPopupWidget->isVisible();
    switch (m_nState) {
    case StateHover:
        return shown ? m_strHoverShownPic : m_strHoverPic;
    case StatePressed:
        if (!watched) {
            return m_strHoverPic;
        }
        return shown ? m_strPressShownPic : m_strPressPic;
    default:
        return m_strNormalPic;
    }
}

void LumoMicToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_nState = StatePressed;
        update();
    }
    QToolButton::mousePressEvent(event);
}

void LumoMicToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The pressed look stays until the pointer leaves.
    QToolButton::mouseReleaseEvent(event);
}

void LumoMicToolButton::focusOutEvent(QFocusEvent*)
{
    // Losing the focus (for instance to the opened menu) keeps the look.
}

void LumoMicToolButton::enterEvent(QEvent*)
{
    m_nState = StateHover;
    update();
}

void LumoMicToolButton::leaveEvent(QEvent*)
{
    m_nState = StateNormal;
    update();
}

void LumoMicToolButton::paintEvent(QPaintEvent*)
{
    const QString path = CurrentPicture();
    QPixmap pixmap;
    if (!path.isEmpty()) {
        pixmap.load(path);
    }
    setFixedSize(pixmap.size());
    if (pixmap.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(rect(), pixmap);
}
