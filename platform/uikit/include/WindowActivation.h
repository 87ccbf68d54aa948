#pragma once

#include "UiKitExport.h"

class QWidget;

// Asking for the keyboard for a window that the X server has not mapped yet
// is put off by Qt until the window's MapNotify arrives, and is then sent
// whatever became of the window meanwhile: a window hidden before its
// MapNotify is read (a login window closed at once, a busy display) is then
// given the input focus while unmapped, which the server refuses with
// BadMatch, and the program is left with no active window. (Qt's own
// requests, made for modal windows, are kept from that by StaleMapFilter.)
namespace WindowActivation {

// Makes the widget's window the active window: at once when it is on the
// screen already, else as soon as it is exposed, if it is still shown then.
// Hiding the window before that drops the request; showing it again does
// not renew it (ask again after the show). One request at a time is kept
// per window.
UIKIT_EXPORT void activateWhenExposed(QWidget* widget);

// Puts the widget's window in front of the user, as a click that asks for
// it promises: shown where the user last had it (DialogPlacement::
// keepLastPlace), restored when the user had minimised it (show() and
// raise() leave a minimised window where it is, and its activation would
// wait for a map that never comes), raised and made the active window
// (activateWhenExposed). A maximised or full-screen window stays so.
UIKIT_EXPORT void bringToFront(QWidget* widget);

} // namespace WindowActivation
