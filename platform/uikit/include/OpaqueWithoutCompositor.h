#pragma once

#include "UiKitExport.h"

class QWidget;

// The client's frameless windows and pop-ups ask for a translucent background
// so that their rounded corners and drop shadows blend with what lies under
// them. Only a compositing manager can show that: on an X server without one
// the transparent pixels come out black, and a dialog whose content relies on
// them (its text drawn straight onto the window) cannot be read.
//
// install() watches every top-level window as it is shown: when it asks for
// translucency that the display cannot show, the window fills its own
// background with its palette's window colour, so it looks like an ordinary
// opaque window. With a compositing manager, and on platforms that compose
// windows themselves, nothing changes.
namespace OpaqueWithoutCompositor {

// Installs the application-wide watch (once; later calls do nothing). Call
// after the QApplication exists.
UIKIT_EXPORT void install();

// Whether translucent windows are shown as translucent on this display: false
// only on an X server without a compositing manager.
UIKIT_EXPORT bool translucencyShown();

// What the watch does for one window when it is shown (exposed for tests).
UIKIT_EXPORT void prepare(QWidget* window, bool translucencyShown);

} // namespace OpaqueWithoutCompositor
