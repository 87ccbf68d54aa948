/*
 * Runs openbox for a test and talks to the X server as a separate client to open a rival window,
 * activate windows and read the stacking order. The free functions each open a connection for one
 * call and close it on return; OtherProgramWindow keeps its own for as long as it lives. Window
 * manager state is read from properties on the root window, through windowProperty. Requests that
 * have no reply are followed by a round trip, so that the server has handled them before the
 * caller goes on.
 */
#include "WindowManager.h"

#include "XcbConnection.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <testsupport/Wait.h>
#include <vector>
#include <xcb/xcb.h>

namespace hosttest {

namespace {

using XConnection = xcb::Connection;
using xcb::connectTo;

// Takes the first screen; the number of a display name such as ":1.1" is not looked at.
xcb_window_t rootOf(xcb_connection_t* c)
{
    const auto first = xcb_setup_roots_iterator(xcb_get_setup(c));
    return first.rem ? first.data->root : XCB_NONE;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 lets the server create an atom it does not know yet, so XCB_NONE comes back only when
    // the request itself fails.
    auto reply = xcb::own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// The window property `name` of type WINDOW on `window`; 0 when unset.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, const char* name)
{
    auto reply = xcb::own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(c, name), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // One 32-bit unit was asked for, so a set property has 4 bytes. An unset one, or one of
    // another type, comes back with no value bytes, and a window that is gone gives no reply at
    // all.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
        return XCB_NONE;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The child of the root window that holds `window` (its frame), or `window`
// itself when the root holds it; XCB_NONE when it does not exist.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    // Climbs one parent per step: for a client inside a decoration inside a frame, the third query
    // finds the root as parent and the frame is returned. Passing the root itself ends in
    // XCB_NONE, because its parent is 0 and the next query fails. The limit of 16 bounds the
    // number of round trips.
    for (int depth = 0; depth < 16; ++depth) {
        auto tree = xcb::own(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) {
            return XCB_NONE;
        }
        if (tree->parent == root) {
            return window;
        }
        window = tree->parent;
    }
    return XCB_NONE;
}

} // namespace

WindowManager::WindowManager(const std::string& display, const std::string& folder)
{
    namespace fs = std::filesystem;
    // Both folders exist before the process starts, as its environment points to them.
    fs::create_directories(fs::path(folder) / "config");
    fs::create_directories(fs::path(folder) / "cache");
    ChildProcess::Options options;
    options.program = "/usr/bin/openbox";
    options.arguments = {"--sm-disable"};
    options.stderrFile = (fs::path(folder) / "openbox.err").string();
    options.environment = {"DISPLAY=" + display, "HOME=" + folder,
                           "XDG_CONFIG_HOME=" + (fs::path(folder) / "config").string(),
                           "XDG_CACHE_HOME=" + (fs::path(folder) / "cache").string()};
    m_process = std::make_unique<ChildProcess>(options);
    // Polls every 50 ms for up to 30 s. The result is kept as it was then: running() does not
    // notice a manager that ends later.
    m_running = testsupport::waitUntil([&display] { return xWindowManagerRunning(display); },
                                       std::chrono::seconds(30), std::chrono::milliseconds(50));
}

WindowManager::~WindowManager() = default;

// Defined ahead of the destructor below, because the unique_ptr needs the complete type to delete
// it. The connection has to stay open: the server destroys a client's windows when the client
// disconnects.
struct OtherProgramWindow::Connection
{
    XConnection connection;
};

OtherProgramWindow::OtherProgramWindow(const std::string& display, int x, int y, int width,
                                       int height)
    : m_connection(std::make_unique<Connection>(Connection{connectTo(display)}))
{
    xcb_connection_t* c = m_connection->connection.get();
    if (!c) {
        // Leaving here or at the next check keeps m_window at 0, which is how id() reports
        // failure.
        return;
    }
    const auto screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!screen.rem) {
        return;
    }
    m_window = xcb_generate_id(c);
    const std::uint32_t background = screen.data->white_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen.data->root, std::int16_t(x),
                      std::int16_t(y), std::uint16_t(width), std::uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.data->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    xcb_map_window(c, m_window);
    // The server handles a connection's requests in order, so this reply proves it has dealt with
    // the create and map requests. A window manager gets the map request redirected to it and may
    // still be framing the window at this point.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

OtherProgramWindow::~OtherProgramWindow() = default;

bool xWindowManagerRunning(const std::string& display)
{
    XConnection connection = connectTo(display);
    if (!connection) {
        return false;
    }
    xcb_connection_t* c = connection.get();
    const xcb_window_t check = windowProperty(c, rootOf(c), "_NET_SUPPORTING_WM_CHECK");
    // The window it names names itself: a manager that has ended leaves the
    // property behind, but not its window.
    return check != XCB_NONE && windowProperty(c, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

bool xActivate(const std::string& display, std::uint32_t window)
{
    XConnection connection = connectTo(display);
    if (!connection) {
        return false;
    }
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = rootOf(c);
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the server treat the data as five 32-bit values. Those not set below stay 0
    // from the memset.
    message.format = 32;
    message.window = window;
    message.type = atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager or task bar: the user's wish
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root window with these masks because the window manager is the
    // client that selects substructure redirection there. Sending it to the window itself would
    // not reach the manager this way.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // The event is flushed and handled by the server before the connection closes. True therefore
    // means the wish was delivered, not that the window is active yet; a caller has to wait for
    // that.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

std::optional<bool> xStackedAbove(const std::string& display, std::uint32_t upper,
                                  std::uint32_t lower)
{
    XConnection connection = connectTo(display);
    if (!connection) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = rootOf(c);
    // A managing window manager usually reparents clients, so the client ids are not among the
    // root's children; their frames are compared instead.
    const xcb_window_t upperFrame = topLevelOf(c, upper, root);
    const xcb_window_t lowerFrame = topLevelOf(c, lower, root);
    auto tree = xcb::own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree || upperFrame == XCB_NONE || lowerFrame == XCB_NONE) {
        return std::nullopt;
    }
    // The root's children from the bottom of the stack to its top.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> stack(children,
                                          children + xcb_query_tree_children_length(tree.get()));
    int upperAt = -1;
    int lowerAt = -1;
    for (int i = 0; i < int(stack.size()); ++i) {
        upperAt = stack[std::size_t(i)] == upperFrame ? i : upperAt;
        lowerAt = stack[std::size_t(i)] == lowerFrame ? i : lowerAt;
    }
    // The frames were looked up by earlier requests, so one may have gone before the list was
    // read.
    if (upperAt < 0 || lowerAt < 0) {
        return std::nullopt;
    }
    // With children {5, 9, 7}, upper 7 is at 2 and lower 5 at 0, which gives true. Two windows in
    // one frame share an index and give false.
    return upperAt > lowerAt;
}

std::uint32_t xActiveWindow(const std::string& display)
{
    XConnection connection = connectTo(display);
    if (!connection) {
        return 0;
    }
    xcb_connection_t* c = connection.get();
    return windowProperty(c, rootOf(c), "_NET_ACTIVE_WINDOW");
}

} // namespace hosttest
