#pragma once

// Set-up shared by the library's dialogs and tip windows.

#include <QString>
#include <Qt>

class LumoPushButtonEx;
class QWidget;

namespace widgetkit {
namespace detail {

// Frameless tool window with a translucent background; stays on top when
// asked to.
void makeToolWindow(QWidget* window, bool staysOnTop);

// The close button's three pictures: "<prefix>btn_close_nor", "..._hot",
// "..._push".
void setClosePictures(LumoPushButtonEx* button, const QString& prefix);

// Reads the style sheet file (local 8-bit text) at path and applies it to
// the window; a file that cannot be opened leaves the style as it was.
// Whether it applied one.
bool applyStyleSheetFile(QWidget* window, const QString& path);

} // namespace detail
} // namespace widgetkit
