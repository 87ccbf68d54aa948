#pragma once

// The desktop client in the graphical end-to-end tests: a real X server
// (Xvfb, on a display number it picks itself), and Lumo as a child process
// on it, run from a bin folder of its own with the settings files that point
// it at the test's service. The test drives Lumo through its control socket
// (see host/lumo/TestControl.h), as a person would: typing into fields,
// clicking, choosing menu entries, and reading what the widgets show.

#include "ChildProcess.h"
#include "HostHarness.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hosttest {

class XvfbServer
{
public:
    XvfbServer();
    // ":N", empty when the server did not start.
    const std::string& display() const { return m_display; }

private:
    std::unique_ptr<ChildProcess> m_process;
    std::string m_display;
};

// The webapi.ini that points the client at a service on 127.0.0.1, over
// HTTPS with the service's certificate authority trusted.
std::string webApiSettingsFor(const ServicePorts& ports);

// One answer of the control socket.
struct ControlReply
{
    bool ok = false;
    std::string text; // after "ok " or "error "
};

class LumoChild
{
public:
    // Copies the client into folder/bin with its settings and starts it on
    // the display; waits for its control socket.
    // `webApiSettings` replaces the webapi.ini that points at the service;
    // `environment` ("NAME=value") is added to the client's environment.
    LumoChild(const std::string& folder, const ServicePorts& ports, const std::string& display,
              const std::optional<std::string>& webApiSettings = std::nullopt,
              const std::vector<std::string>& environment = {});
    ~LumoChild();

    // A client that another program started (the installer starts the
    // installed one), reached through the control socket its environment
    // named; waits for the socket. It has no process() of its own.
    static std::unique_ptr<LumoChild> attach(const std::string& socketPath,
                                             std::chrono::milliseconds timeout);

    bool connected() const { return m_socket >= 0; }
    // Connects again to the control socket, which a new copy of the client
    // started with the same environment (as the update program restarts it)
    // opens at the same path; waits up to `timeout` for it.
    bool reconnect(std::chrono::milliseconds timeout);
    bool hasProcess() const { return m_process != nullptr; }
    ChildProcess& process() { return *m_process; }

    // The lines of the client's output (standard output and error) that
    // report an error of the X protocol ("XCB error"): the X server refused
    // a request, so what the screen shows is not what the client drew. The
    // destructor fails the running test when there is one.
    std::vector<std::string> xcbErrors() const;

    ControlReply send(const std::string& command);
    // Sends `command` again and again until `accept` holds for the answer,
    // up to `timeout`; returns the last answer.
    ControlReply waitFor(const std::string& command,
                         const std::function<bool(const ControlReply&)>& accept,
                         std::chrono::milliseconds timeout = std::chrono::seconds(15));

private:
    LumoChild() = default;
    // With `child`, gives up as soon as the child process (if any) has ended.
    bool connect(const std::string& socketPath, std::chrono::milliseconds timeout,
                 bool child = true);

    std::unique_ptr<ChildProcess> m_process;
    std::string m_stderrFile;
    int m_socket = -1;
    std::string m_socketPath;
    std::string m_buffer;
};

// The fields of a "find" answer.
struct WidgetState
{
    bool found = false;
    bool visible = false;
    int width = 0;
    int height = 0;
    bool enabled = false;
    std::string className;
    // A label's picture (0 x 0: none, or not a label).
    std::pair<int, int> picture;
    std::string text;
};
WidgetState parseFind(const ControlReply& reply);

} // namespace hosttest
