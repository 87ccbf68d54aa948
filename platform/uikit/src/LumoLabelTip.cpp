/*
 * Adds colours, a hover tip and hover notices to a QLabel. An owned HoverTip keeps the tip's
 * settings; the enter and leave handlers drive it, then QLabel's handling, and finally emit
 * ShowUserInfoCard if sending is on.
 */
#include "LumoLabelTip.h"

#include "HoverTip.h"

LumoLabelTip::LumoLabelTip(QWidget* parent)
    : QLabel(parent), m_tip(std::make_unique<uikit::detail::HoverTip>())
{
    setMouseTracking(true);
}

LumoLabelTip::~LumoLabelTip() = default;

void LumoLabelTip::SetLabelType(int type)
{
    m_type = type;
    if (type == 1) {
        setAlignment(Qt::AlignCenter);
    }
}

void LumoLabelTip::SetBgColor(const QColor& color)
{
    // An invalid colour turns the fill off but leaves the palette's earlier colour in place.
    if (!color.isValid()) {
        setAutoFillBackground(false);
        return;
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

void LumoLabelTip::SetTextColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void LumoLabelTip::SetTipWidget(bool show, QWidget* tip, EDIRECTION direction, const QPoint& offset)
{
    // Leaves the SetShowTipWidget switch as it was: the tip appears only when both that switch and
    // show are true.
    m_tip->set(show, tip, direction, offset);
}

void LumoLabelTip::SetTipWidget(bool show, QWidget* tip, int direction, const QPoint& offset)
{
    m_tip->set(show, tip, direction, offset);
}

void LumoLabelTip::SetShowTipWidget(bool show)
{
    m_tip->setSwitchedOn(show);
}

QWidget* LumoLabelTip::TipWidget() const
{
    return m_tip->tip();
}

void LumoLabelTip::SetSendSinalToParentWidget(bool send)
{
    m_sendToParent = send;
}

void LumoLabelTip::enterEvent(QEvent* event)
{
    m_tip->enter(this);
    QLabel::enterEvent(event);
    if (m_sendToParent) {
        emit ShowUserInfoCard(true);
    }
}

void LumoLabelTip::leaveEvent(QEvent* event)
{
    m_tip->leave();
    QLabel::leaveEvent(event);
    if (m_sendToParent) {
        emit ShowUserInfoCard(false);
    }
}
