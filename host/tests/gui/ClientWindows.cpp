/*
 * Asks the client which X window shows a widget and where in it, then adds that window's screen
 * position, taken from the X server.
 */
#include "ClientWindows.h"

#include "XServerPicture.h"

#include <regex>

namespace hosttest {

std::optional<WindowPlace> windowOf(LumoChild& lumo, const std::string& widget)
{
    const ControlReply reply = lumo.send("window-of " + widget);
    // Only x and y may carry a minus sign; a reply in any other form counts as no window.
    static const std::regex form(R"(^window=(\d+) x=(-?\d+) y=(-?\d+) width=(\d+) height=(\d+)$)");
    std::smatch match;
    if (!reply.ok || !std::regex_match(reply.text, match, form)) {
        return std::nullopt;
    }
    return WindowPlace{
        std::uint32_t(std::stoul(match[1])),
        QRect(std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[5]))};
}

std::optional<QRect> onScreen(LumoChild& lumo, const std::string& widget,
                              const std::string& display)
{
    const std::optional<WindowPlace> place = windowOf(lumo, widget);
    if (!place) {
        return std::nullopt;
    }
    const std::optional<QRect> window = xWindowOnScreen(display, place->window);
    if (!window) {
        return std::nullopt;
    }
    // Moves without resizing: an area at (10, 20) in a window at (100, 50) lands at (110, 70).
    return place->area.translated(window->topLeft());
}

} // namespace hosttest
