#pragma once

// What a widget of a desktop client shows, read from the X server: the X
// window that shows it and its place there (the control commands window-of
// and window-of-row), its pixels as the server holds them, and what a person
// tells from them: the test camera's strong colours in a play window, the
// colour of a status light.

#include "LumoHarness.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

namespace hosttest {

struct ShownPlace
{
    std::uint32_t window = 0;
    QRect area; // in the window
};

// The place that a "window-of ..." or "window-of-row ..." command answers;
// nullopt while the widget is not shown.
std::optional<ShownPlace> shownPlace(LumoChild& lumo, const std::string& command);

// The widget's pixels on `display` as the X server holds them; null while it
// is not shown.
QImage shownPicture(LumoChild& lumo, const std::string& display, const std::string& command);

// The share of the picture's pixels in a strong colour: most of the test
// camera's colour bars; none of black, grey or white. 0 for a null picture.
double strongColourShare(const QImage& picture);

// A status light as a person sees it: the green of an open microphone, the
// grey of a closed one, or neither (no light shown).
enum class Light
{
    None,
    Green,
    Grey
};
Light lightIn(const QImage& picture);
const char* nameOf(Light light);

} // namespace hosttest
