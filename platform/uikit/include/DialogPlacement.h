#pragma once

#include "UiKitExport.h"

class QWidget;

// Where a dialog without a parent window opens. Left to itself it opens where
// the window manager puts it, which without one is the screen's top-left
// corner, far from the room it belongs to.
namespace DialogPlacement {

// Moves the top-level `dialog` so that it is centred over the window of
// `anchor`, kept inside the available area of the screen that window is on.
// Does nothing when either is missing.
UIKIT_EXPORT void centreOver(QWidget* dialog, const QWidget* anchor);

// Before a top-level window that the user closed is shown again. Closed from
// the window manager, it loses its X window, and the one made for the next
// show names no place of its own: the window manager then places it afresh,
// away from where the user had moved it. This asks for the last place again
// while a screen still shows the window's middle there. Does nothing for a
// window that is shown or has never been shown (the window manager places
// those).
UIKIT_EXPORT void keepLastPlace(QWidget* window);

} // namespace DialogPlacement
