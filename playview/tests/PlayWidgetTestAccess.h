#pragma once

// The members of PlayWidget that only its tests use.

#include "PlayWidget.h"
#include "PlayerApiMedia.h"
#include "testsupport/TestAccess.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <vector>

struct PlayWidgetTestAccess
{
    KORA_TEST_ACCESS(PlayWidget, LastPicture)
};

// A picture of one colour, as the engine hands it over (bytes B, G, R,
// unused per pixel).
inline playerapi::VideoFrame plainFrame(int width, int height, QColor colour)
{
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels->size(); i += 4) {
        (*pixels)[i] = std::uint8_t(colour.blue());
        (*pixels)[i + 1] = std::uint8_t(colour.green());
        (*pixels)[i + 2] = std::uint8_t(colour.red());
    }
    playerapi::VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels = pixels;
    return frame;
}
