#pragma once

// Where the windows of a desktop client under test are, as its X server
// shows them: the X window that shows a widget (through the control command
// window-of) and its place on the screen.

#include "LumoHarness.h"

#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

namespace hosttest {

// The X window that shows a widget of the client and the widget's place in
// it; `widget` is "PATH CLASS N" of the control command window-of (the Nth
// shown widget of that class inside PATH).
struct WindowPlace
{
    std::uint32_t window = 0;
    QRect area;
};
std::optional<WindowPlace> windowOf(LumoChild& lumo, const std::string& widget);

// Where that widget is on the screen of `display`, as the X server places
// its window; nullopt while it is not shown.
std::optional<QRect> onScreen(LumoChild& lumo, const std::string& widget,
                              const std::string& display);

} // namespace hosttest
