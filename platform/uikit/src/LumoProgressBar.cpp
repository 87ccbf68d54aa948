/*
 * Lets a progress bar show a widget as its hover tip. The settings and the enter and leave events
 * all go to the HoverTip object each bar owns, so the bar keeps no tip state itself.
 */
#include "LumoProgressBar.h"

#include "HoverTip.h"

LumoProgressBar::LumoProgressBar(QWidget* parent)
    : QProgressBar(parent), m_tip(std::make_unique<uikit::detail::HoverTip>())
{
    setMouseTracking(true);
}

LumoProgressBar::~LumoProgressBar() = default;

void LumoProgressBar::SetTipWidget(bool show, QWidget* tip, EDIRECTION direction,
                                   const QPoint& offset)
{
    m_tip->set(show, tip, direction, offset);
}

void LumoProgressBar::SetTipWidget(bool show, QWidget* tip, int direction, const QPoint& offset)
{
    m_tip->set(show, tip, direction, offset);
}

void LumoProgressBar::SetShowTipWidget(bool show)
{
    m_tip->setSwitchedOn(show);
}

QWidget* LumoProgressBar::TipWidget() const
{
    return m_tip->tip();
}

void LumoProgressBar::enterEvent(QEvent* event)
{
    // The helper is given the bar on each entry, as its constructor received none.
    m_tip->enter(this);
    QProgressBar::enterEvent(event);
}

void LumoProgressBar::leaveEvent(QEvent* event)
{
    m_tip->leave();
    QProgressBar::leaveEvent(event);
}
