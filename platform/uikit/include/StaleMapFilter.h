#pragma once

#include "UiKitExport.h"

#include <QAbstractNativeEventFilter>

namespace WindowActivation {

// Qt asks for the keyboard on its own for every modal window it shows (and
// for the modal window whenever a window it blocks gains or loses the
// focus). Asked before the X server has mapped the window, the request is
// put off until the window's MapNotify is read, and is sent then whatever
// became of the window meanwhile: a modal box answered before the notice is
// read (a busy display, a click that came first) is given the input focus
// while unmapped, which the server refuses with BadMatch. activateWhenExposed
// keeps the program's own requests back; Qt's cannot be, so this keeps the
// notice back instead.
//
// While it lives, the MapNotify of a top-level window that the program has
// hidden again since it asked for the map is not handed to Qt: the unmap
// already asked for follows it, and Qt keeps the window unmapped and not
// exposed, as it is. A window shown again before the notice is read gets it
// as usual (the server has mapped it again by the time Qt answers), and so
// does a window shown again later (its new map brings a notice of its own).
// Install one, after the QApplication exists, for the program's lifetime.
class UIKIT_EXPORT StaleMapFilter : public QAbstractNativeEventFilter
{
public:
    StaleMapFilter();
    ~StaleMapFilter() override;
    StaleMapFilter(const StaleMapFilter&) = delete;
    StaleMapFilter& operator=(const StaleMapFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};

} // namespace WindowActivation
