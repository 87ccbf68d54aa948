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

} // namespace DialogPlacement
