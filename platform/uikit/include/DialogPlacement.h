#pragma once

#include "UiKitExport.h"

class QMessageBox;
class QPoint;
class QString;
class QWidget;

// Where the program's dialogs, prompts and cards open, and what keeps them in
// front. Left to itself a window without a parent opens where the window
// manager puts it, which without one is the screen's top-left corner, far
// from the room it belongs to; and a window manager stacks it as a window of
// its own, so that a click in the room buries it. One rule for all of them:
// a dialog opens over the window it belongs to, in front, on the screen.
namespace DialogPlacement {

// Moves the top-level `dialog` so that it is centred over the window of
// `anchor`, kept inside the available area of the screen that window is on.
// Does nothing when either is missing.
UIKIT_EXPORT void centreOver(QWidget* dialog, const QWidget* anchor);

// Opens the top-level `dialog` over the window of `owner`, in front of it:
// that window becomes the dialog's transient parent (a window manager keeps
// the dialog above it and raises both together), the dialog is centred over
// it and kept on its screen (centreOver), then shown, raised and made the
// active window. Without an owner, the active window stands for it. A dialog
// shown already is placed and raised again. Opened again later, it is placed
// over its owner afresh.
UIKIT_EXPORT void openOver(QWidget* dialog, const QWidget* owner);

// A notice: an information box of plain text with one OK button, opened over
// the window of `owner` (openOver). It is not modal, so that nothing waits
// for the user, and it deletes itself when closed. The box, shown.
UIKIT_EXPORT QMessageBox* openNotice(const QWidget* owner, const QString& title,
                                     const QString& text);

// The same for a window that opens at a place of its own (a card beside the
// pointer): its top-left corner at `topLeft`, moved as little as needed to lie
// inside the available area of the screen there. It does not take the
// keyboard from the window the user is in.
UIKIT_EXPORT void openAt(QWidget* card, const QWidget* owner, const QPoint& topLeft);

// Where a program's first window opens: centred in the available area of the
// screen it is on (the primary screen before it is shown).
UIKIT_EXPORT void centreOnScreen(QWidget* window);

// Before a top-level window that the user closed is shown again. Closed from
// the window manager, it loses its X window, and the one made for the next
// show names no place of its own: the window manager then places it afresh,
// away from where the user had moved it. This asks for the last place again
// while a screen still shows the window's middle there. Does nothing for a
// window that is shown or has never been shown (the window manager places
// those).
UIKIT_EXPORT void keepLastPlace(QWidget* window);

} // namespace DialogPlacement
