#pragma once

// A window manager (openbox) on a test's X server, for the cases whose
// windows must behave as they do on a person's desktop: stacked, focused and
// raised by the window manager when the user clicks or a task bar activates
// a window. Without one every window stays where the program puts it. Its
// settings and caches go to a folder of the test's own.

#include "ChildProcess.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace hosttest {

class WindowManager
{
public:
    // Starts openbox on `display` (":N") with `folder` as its home and
    // waits until it manages the screen.
    WindowManager(const std::string& display, const std::string& folder);
    ~WindowManager();

    // It manages the screen (announced on the root window).
    bool running() const { return m_running; }
    ChildProcess& process() { return *m_process; }

private:
    std::unique_ptr<ChildProcess> m_process;
    bool m_running = false;
};

// A window of another program: a plain X window that the window manager
// manages beside the client's, for a case that puts something else in front
// of the client first. Made and mapped at `area` of the screen; it goes with
// the object.
class OtherProgramWindow
{
public:
    OtherProgramWindow(const std::string& display, int x, int y, int width, int height);
    ~OtherProgramWindow();
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    // 0 when the server could not be reached.
    std::uint32_t id() const { return m_window; }

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    std::uint32_t m_window = 0;
};

// A window manager announces itself on the root window; false also when the
// server cannot be reached.
bool xWindowManagerRunning(const std::string& display);

// Asks the window manager to activate X window `window` as a task bar or
// Alt+Tab does (_NET_ACTIVE_WINDOW from a pager): focused and raised. False
// when the server cannot be reached.
bool xActivate(const std::string& display, std::uint32_t window);

// Whether the screen shows `upper` in front of `lower` in the stacking order
// of the root window's children (each client window stands for the frame the
// window manager put it in); nullopt when either window is not there.
std::optional<bool> xStackedAbove(const std::string& display, std::uint32_t upper,
                                  std::uint32_t lower);

// The client window that the window manager reports active; 0 when none or
// the server cannot be reached.
std::uint32_t xActiveWindow(const std::string& display);

} // namespace hosttest
