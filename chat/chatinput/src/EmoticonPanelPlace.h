#pragma once

#include <QPoint>
#include <QRect>

namespace chatinput {
namespace detail {

// Where the emoticon panel opens for an emoticon button whose top-left
// corner is at button (global coordinates): 10 pixels left of it and 50
// above, moved left so that the panel ends at the right edge of the screen
// the button is on when it would cross it. An invalid screen moves nothing.
QPoint emoticonPanelPosition(QPoint button, int panelWidth, const QRect& screen);

} // namespace detail
} // namespace chatinput
