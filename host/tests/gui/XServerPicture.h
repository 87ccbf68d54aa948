#pragma once

// Pictures read from the X server itself (GetImage): what the server holds
// in a window, the pixels a person sees there, rather than a picture the
// client draws of itself for the test. A request the server refused (the
// client's picture never reached the server) shows here as a picture that
// lacks it.

#include <QImage>
#include <QRect>

#include <cstdint>
#include <string>

namespace hosttest {

// The pixels of `area` (in the window's coordinates) of X window `window` on
// `display` (":N"), as RGB32; null when the server cannot be reached, the
// window does not exist or its pixels are not 8-bit true colour.
QImage xServerPicture(const std::string& display, std::uint32_t window, const QRect& area);

} // namespace hosttest
