/*
 * Asks a client over its control channel where a widget lies, fetches those pixels from the X
 * server, and judges pictures by counting pixels per colour. shownPicture chains the first two
 * steps, and a widget without a place becomes a null picture. The two judges take any QImage and
 * answer 0 or None for a null one, so callers need no check in between.
 */
#include "ShownPictures.h"

#include "XServerPicture.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <regex>

namespace hosttest {

std::optional<ShownPlace> shownPlace(LumoChild& lumo, const std::string& command)
{
    const ControlReply reply = lumo.send(command);
    // The whole reply must match, so extra text counts as no place. Only x and y may be negative.
    static const std::regex form(R"(^window=(\d+) x=(-?\d+) y=(-?\d+) width=(\d+) height=(\d+)$)");
    std::smatch match;
    if (!reply.ok || !std::regex_match(reply.text, match, form)) {
        return std::nullopt;
    }
    return ShownPlace{
        std::uint32_t(std::stoul(match[1])),
        QRect(std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[5]))};
}

QImage shownPicture(LumoChild& lumo, const std::string& display, const std::string& command)
{
    const std::optional<ShownPlace> place = shownPlace(lumo, command);
    return place ? xServerPicture(display, place->window, place->area) : QImage();
}

double strongColourShare(const QImage& picture)
{
    if (picture.isNull() || picture.width() * picture.height() == 0) {
        return 0;
    }
    int strong = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            const int high = std::max({c.red(), c.green(), c.blue()});
            const int low = std::min({c.red(), c.green(), c.blue()});
            // Strong means bright and far from grey: yellow (255, 255, 0) has a spread of 255 and
            // counts, while white has a spread of 0 and does not.
            strong += high > 150 && high - low > 120 ? 1 : 0;
        }
    }
    return double(strong) / (picture.width() * picture.height());
}

Light lightIn(const QImage& picture)
{
    // The microphone glyph: green (#2FB873) while lit, grey-blue (#8A90A0)
    // otherwise, on the list's light background.
    int green = 0;
    int grey = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The lit glyph (47, 184, 115) passes with green 137 above red and 69 above blue. The
            // closed one (138, 144, 160) fails here and passes the grey test: blue is 22 above
            // red, green 6 above it.
            if (c.green() > c.red() + 60 && c.green() > c.blue() + 30) {
                ++green;
            } else if (c.red() < 190 && c.blue() > c.red() && c.blue() - c.red() < 50 &&
                       std::abs(c.green() - c.red()) < 25) {
                ++grey;
            }
        }
    }
    // Fewer than six matching pixels count as no light, and green is decided first, so a picture
    // with enough of both is Green.
    if (green >= 6) {
        return Light::Green;
    }
    return grey >= 6 ? Light::Grey : Light::None;
}

const char* nameOf(Light light)
{
    switch (light) {
    case Light::Green:
        return "green";
    case Light::Grey:
        return "grey";
    default:
        return "none";
    }
}

} // namespace hosttest
