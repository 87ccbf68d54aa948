/*
 * Reads window pixels and positions from the X server and sends it pointer input, using a new
 * connection for each call. xServerPicture does the pixel work, and xScreenPicture reuses it with
 * the root window and the screen's size. The pointer functions hand their requests to
 * onRootWindow, which supplies connection and root and waits until the server has handled them.
 * Failures come back as a null image, nullopt or false, so a caller that expects a window to
 * appear can simply ask again.
 */
#include "XServerPicture.h"

#include "XcbConnection.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace hosttest {

namespace {

using xcb::Connection;
using xcb::own;

// The window's visual, looked up among the screens' depths.
const xcb_visualtype_t* visualOf(const xcb_setup_t* setup, xcb_visualid_t id)
{
    // Visual ids are unique across the server, so the first match is the right one whichever
    // screen or depth lists it.
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth)) {
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                 xcb_visualtype_next(&visual)) {
                if (visual.data->visual_id == id) {
                    return visual.data;
                }
            }
        }
    }
    return nullptr;
}

int bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth)
{
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        // Depth and storage size differ: a depth of 24 is commonly stored in 32 bits per pixel,
        // and the copy below depends on the latter. 0 means the server lists no format for the
        // depth.
        if (format.data->depth == depth) {
            return format.data->bits_per_pixel;
        }
    }
    return 0;
}

} // namespace

QImage xServerPicture(const std::string& display, std::uint32_t window, const QRect& area)
{
    if (area.isEmpty()) {
        return {};
    }
    Connection connection(xcb_connect(display.c_str(), nullptr));
    // xcb_connect returns an object even when it fails, so the error has to be asked for; the
    // unique_ptr releases the object in both cases.
    if (xcb_connection_has_error(connection.get())) {
        return {};
    }
    xcb_connection_t* c = connection.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto attributes =
        own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // A window that does not exist, or goes between the requests, leaves a reply null.
    if (!attributes || !geometry) {
        return {};
    }
    const xcb_visualtype_t* visual = visualOf(setup, attributes->visual);
    // 8 bits a colour in a 32-bit pixel, least significant byte first:
    // the bytes B, G, R, (alpha or unused) of Qt's RGB32.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff ||
        bitsPerPixel(setup, geometry->depth) != 32 ||
        setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return {};
    }
    // The server refuses the image when the window is not viewable or the area reaches outside it.
    // The error object then belongs to the caller, and freeing it is harmless when it stayed null.
    xcb_generic_error_t* error = nullptr;
    auto image = own(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(area.x()),
                      std::int16_t(area.y()), std::uint16_t(area.width()),
                      std::uint16_t(area.height()), ~0u),
        &error));
    std::free(error);
    // At 4 bytes a pixel the rows need no padding. An area of 10 by 3 has rows of 40 bytes, so at
    // least 120 bytes must have arrived before the loop may read them.
    const std::size_t rowBytes = std::size_t(area.width()) * 4;
    if (!image || std::size_t(xcb_get_image_data_length(image.get())) <
                      rowBytes * std::size_t(area.height())) {
        return {};
    }
    QImage picture(area.size(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(image.get());
    for (int y = 0; y < area.height(); ++y) {
        // Copied row by row, each to the start Qt gives for its scan line, so the image's own row
        // layout does not matter.
        std::memcpy(picture.scanLine(y), data + rowBytes * std::size_t(y), rowBytes);
        // RGB32 wants the fourth byte at 0xff; a 32-bit window keeps its
        // alpha there, an opaque picture 0xff anyway.
        auto* pixels = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            pixels[x] |= 0xff000000u;
        }
    }
    return picture;
}

std::optional<QRect> xWindowOnScreen(const std::string& display, std::uint32_t window)
{
    Connection connection(xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get())) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection.get();
    auto attributes =
        own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // Viewable is stricter than mapped: a mapped window inside an unmapped parent is not viewable.
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        return std::nullopt;
    }
    // The geometry's own x and y are relative to the parent, which may be a window manager's
    // frame. Translating the window's corner (0, 0) to the root gives the place on the screen
    // whatever the nesting.
    auto place = own(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (!place) {
        return std::nullopt;
    }
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

QImage xScreenPicture(const std::string& display)
{
    xcb_window_t root = 0;
    QRect screen;
    {
        // This connection serves only to learn the root window and its size; the block closes it
        // before xServerPicture opens another.
        Connection connection(xcb_connect(display.c_str(), nullptr));
        if (xcb_connection_has_error(connection.get())) {
            return {};
        }
        const auto first = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
        if (!first.rem) {
            return {};
        }
        root = first.data->root;
        screen = QRect(0, 0, first.data->width_in_pixels, first.data->height_in_pixels);
    }
    return xServerPicture(display, root, screen);
}

namespace {

// Sends what `requests` asks of the first screen's root window on a
// connection of its own, then makes a round trip: the server has carried the
// requests out when this returns true.
bool onRootWindow(const std::string& display,
                  const std::function<void(xcb_connection_t*, xcb_window_t)>& requests)
{
    Connection connection(xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    xcb_connection_t* c = connection.get();
    const auto first = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!first.rem) {
        return false;
    }
    requests(c, first.data->root);
    // Neither warping nor fake input has a reply. Asking for the input focus does, and its answer
    // arrives after the earlier requests were handled; the value itself is dropped.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

} // namespace

bool xMovePointer(const std::string& display, const QPoint& at)
{
    return onRootWindow(display, [&](xcb_connection_t* c, xcb_window_t root) {
        // With no source window and the root as destination, the coordinates are absolute rather
        // than an offset from the current place.
        xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, std::int16_t(at.x()),
                         std::int16_t(at.y()));
    });
}

bool xClick(const std::string& display, const QPoint& at)
{
    return onRootWindow(display, [&](xcb_connection_t* c, xcb_window_t root) {
        // The order matters: the press and release carry no position of their own and happen where
        // this motion put the pointer. The detail 0 makes the motion absolute, and button 1 must
        // be released again or it would stay held for later input.
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            std::int16_t(at.x()), std::int16_t(at.y()), 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    });
}

} // namespace hosttest
