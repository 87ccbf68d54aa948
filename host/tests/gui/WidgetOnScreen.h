#pragma once

// Where a widget of a client is, as the X server shows it: the X window that
// holds it (the control command window-of) and its place on the screen.

#include "LumoHarness.h"

#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

namespace hosttest {

// The X window that shows a widget of the client ("PATH CLASS N" of the
// control command window-of) and the widget's place in it.
struct WindowPlace
{
    std::uint32_t window = 0;
    QRect area;
};
std::optional<WindowPlace> windowOf(LumoChild& lumo, const std::string& widget);

// Where a widget of the client is on the screen of `display`, as the X
// server places its window; nullopt while it is not shown.
std::optional<QRect> widgetOnScreen(LumoChild& lumo, const std::string& display,
                                    const std::string& widget);

} // namespace hosttest
