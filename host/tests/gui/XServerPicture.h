#pragma once

// Pictures read from the X server itself (GetImage): what the server holds
// in a window, the pixels a person sees there, rather than a picture the
// client draws of itself for the test. A request the server refused (the
// client's picture never reached the server) shows here as a picture that
// lacks it.

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

namespace hosttest {

// The pixels of `area` (in the window's coordinates) of X window `window` on
// `display` (":N"), as RGB32; null when the server cannot be reached, the
// window does not exist or its pixels are not 8-bit true colour.
QImage xServerPicture(const std::string& display, std::uint32_t window, const QRect& area);

// Where X window `window` is on the screen (its place in the root window and
// its size) while the server shows it (mapped, with every window around it
// mapped); nullopt while it is not shown or the server cannot be asked.
std::optional<QRect> xWindowOnScreen(const std::string& display, std::uint32_t window);

// Moves the pointer to `at` on the screen, as a person's mouse does; false
// when the server cannot be reached.
bool xMovePointer(const std::string& display, const QPoint& at);

// Presses and releases the left button at `at` on the screen, as a person's
// mouse does (through the server's test extension): the window manager sees
// the click first, as it sees a person's. False when the server cannot be
// reached.
bool xClick(const std::string& display, const QPoint& at);

// The whole screen as the server shows it (its root window); null when the
// server cannot be reached.
QImage xScreenPicture(const std::string& display);

} // namespace hosttest
