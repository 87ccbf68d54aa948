#include "LumoMicToolButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

LumoMicToolButton::LumoMicToolButton(QWidget* parent) : QToolButton(parent)
{
    takePictureSize();
}

LumoMicToolButton::~LumoMicToolButton() = default;

void LumoMicToolButton::SetNormalPic(const QString& picture)
{
    m_strNormalPic = picture;
    takePictureSize();
}

void LumoMicToolButton::SetHoverPic(const QString& picture)
{
    m_strHoverPic = picture;
    takePictureSize();
}

void LumoMicToolButton::SetHoverShownPic(const QString& picture)
{
    m_strHoverShownPic = picture;
    takePictureSize();
}

void LumoMicToolButton::SetPressShownPic(const QString& picture)
{
    m_strPressShownPic = picture;
    takePictureSize();
}

void LumoMicToolButton::SetPressPic(const QString& picture)
{
    m_strPressPic = picture;
    takePictureSize();
}

void LumoMicToolButton::SetPopupWidget(QWidget* widget)
{
    if (m_pPopupWidget) {
        m_pPopupWidget->removeEventFilter(this);
    }
    m_pPopupWidget = widget;
    // Its showing and hiding change the picture, and so the size.
    if (widget) {
        widget->installEventFilter(this);
    }
    takePictureSize();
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
    // The pressed look stays until the pointer leaves; its size is taken
    // now that the press is over.
    QToolButton::mouseReleaseEvent(event);
    takePictureSize();
}

void LumoMicToolButton::focusOutEvent(QFocusEvent*)
{
    // Losing the focus (for instance to the opened menu) keeps the look.
}

void LumoMicToolButton::enterEvent(QEvent*)
{
    m_nState = StateHover;
    takePictureSize();
    update();
}

void LumoMicToolButton::leaveEvent(QEvent*)
{
    m_nState = StateNormal;
    takePictureSize();
    update();
}

bool LumoMicToolButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pPopupWidget &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        takePictureSize();
        update();
    }
    return QToolButton::eventFilter(watched, event);
}

void LumoMicToolButton::takePictureSize()
{
    // A button with a menu is down from the press until the menu closes
    // (whose hiding comes here again).
    if (isDown()) {
        return;
    }
    // A missing picture loads as an empty pixmap: 0 x 0.
    setFixedSize(QPixmap(CurrentPicture()).size());
}

void LumoMicToolButton::paintEvent(QPaintEvent*)
{
    // The size was taken when the picture changed: painting never moves
    // the button (a paint can come between a press and its release).
    const QString path = CurrentPicture();
    QPixmap pixmap;
    if (!path.isEmpty()) {
        pixmap.load(path);
    }
    if (pixmap.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(rect(), pixmap);
}
