/*
 * Starts a virtual X server and the desktop client, and talks to the client over a Unix socket,
 * one command line out and one answer line back. LumoChild's constructor lays out a folder for the
 * client, spawns it there and connects; attach only connects, to a client started elsewhere. send
 * makes a single exchange, waitFor repeats it until a reply is accepted, and parseFind turns a
 * reply into a WidgetState. When a LumoChild is destroyed, X errors the client has printed become
 * a test failure.
 */
#include "LumoHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace hosttest {

XvfbServer::XvfbServer()
{
    // The "1" after -displayfd is the descriptor of standard output, which ChildProcess reads
    // through its pipe. The number therefore arrives as an ordinary line.
    ChildProcess::Options options;
    options.program = "/usr/bin/Xvfb";
    // -displayfd: the server takes a free display number and writes it to
    // standard output once it accepts connections.
    options.arguments = {"-displayfd", "1",   "-screen",  "0",        "1280x1024x24",
                         "-nolisten",  "tcp", "-noreset", "-nocursor"};
    m_process = std::make_unique<ChildProcess>(options);
    // The server compiles its keyboard map before it takes connections: on
    // a machine as loaded as CI's two cores running four tests at once that
    // took more than 10 s.
    const auto line = m_process->waitForLine(std::regex(R"(^\d+$)"), 0, 60s);
    // A line "99" becomes the display ":99". If none comes in time, m_display is not set here and
    // nothing is thrown.
    if (line) {
        m_display = ":" + m_process->line(*line);
    }
}

std::string webApiSettingsFor(const ServicePorts& ports)
{
    // Every kind goes over HTTPS by default.
    const std::string web = "127.0.0.1:" + std::to_string(ports.web);
    // The web listener serves both the API and the pictures, while lookups go to the lb port. The
    // ports and caFile must come from a service that is ready, as they are written into the text
    // as they stand.
    return "[webapi]\nhost=" + web +
           "\nlookupHost=127.0.0.1\nlookupPort=" + std::to_string(ports.lb) + "\nimageHost=" + web +
           "\nimageScheme=https\nreplyTimeoutMs=15000\ncaFile=" + ports.caFile + "\n";
}

LumoChild::LumoChild(const std::string& folder, const ServicePorts& ports,
                     const std::string& display, const std::optional<std::string>& webApiSettings,
                     const std::vector<std::string>& environment)
{
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(folder) / "bin";
    fs::create_directories(bin);
    fs::create_directories(fs::path(folder) / "config");
    fs::create_directories(fs::path(folder) / "runtime");
    // The XDG rules want the runtime folder open to its owner only (mode 0700), so the permissions
    // are replaced rather than added to.
    fs::permissions(fs::path(folder) / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // The client reads its settings beside its own executable: a copy of the
    // program in a folder of the test's own (its libraries are found through
    // the build's run path).
    fs::copy_file(KORA_LUMO_PROGRAM, bin / "Lumo", fs::copy_options::overwrite_existing);
    // The pictures the program asks for by file path (the play window's
    // buttons among them), as an installation has them beside the program.
    const fs::path skin = fs::path(KORA_LUMO_PROGRAM).parent_path() / "skin";
    // A build without a skin folder is accepted. Existing files are overwritten, so the same
    // folder can serve for a second start.
    if (fs::is_directory(skin)) {
        fs::copy(skin, bin / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the client is spawned.
    std::ofstream(bin / "webapi.ini") << webApiSettings.value_or(webApiSettingsFor(ports));
    std::ofstream(bin / "update.ini")
        << "[update]\nstaticFileServer=https://127.0.0.1:" << ports.web
        << "\nclientExecutable=Lumo\n";
    const std::string socketPath = (fs::path(folder) / "control.sock").string();

    ChildProcess::Options options;
    options.program = (bin / "Lumo").string();
    options.workingDirectory = folder;
    m_stderrFile = (fs::path(folder) / "stderr.txt").string();
    options.stderrFile = m_stderrFile;
    // ChildProcess lets these entries replace inherited ones of the same name. The client thus
    // uses the given display and keeps its configuration in the test's folder, not in the user's.
    options.environment = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                           "LUMO_TEST_CONTROL=" + socketPath,
                           "XDG_CONFIG_HOME=" + (fs::path(folder) / "config").string(),
                           "XDG_RUNTIME_DIR=" + (fs::path(folder) / "runtime").string()};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    m_process = std::make_unique<ChildProcess>(options);
    m_socketPath = socketPath;
    // A failed connection does not throw. connect sets m_socket only on success, and send checks
    // it before each command.
    connect(socketPath, 20s);
}

bool LumoChild::reconnect(std::chrono::milliseconds timeout)
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    // Bytes left from the old connection would be taken for the answer to the first command on the
    // new one.
    m_buffer.clear();
    // With `child` false, connect keeps trying even if the process started here has ended, since
    // another one may come to listen on the same path.
    return connect(m_socketPath, timeout, false);
}

std::unique_ptr<LumoChild> LumoChild::attach(const std::string& socketPath,
                                             std::chrono::milliseconds timeout)
{
    std::unique_ptr<LumoChild> lumo(new LumoChild());
    lumo->m_socketPath = socketPath;
    lumo->connect(socketPath, timeout);
    return lumo;
}

LumoChild::~LumoChild()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
    // m_process is destroyed only after this body, so its lines can still be read here. The
    // message lists at most five errors but gives the full count.
    const std::vector<std::string> errors = xcbErrors();
    std::string shown;
    for (std::size_t i = 0; i < errors.size() && i < 5; ++i) {
        shown += "\n" + errors[i];
    }
    EXPECT_TRUE(errors.empty()) << "the client's X requests were refused " << errors.size()
                                << " times:" << shown;
}

std::vector<std::string> LumoChild::xcbErrors() const
{
    std::vector<std::string> found;
    const auto take = [&found](const std::string& line) {
        if (line.find("XCB error") != std::string::npos) {
            found.push_back(line);
        }
    };
    // A client that another program started (attach) has no output here.
    if (!m_process) {
        return found;
    }
    // The messages may be on either stream: standard output is kept by ChildProcess, standard
    // error is read back from its file.
    for (const std::string& line : m_process->lines()) {
        take(line);
    }
    std::ifstream errors(m_stderrFile);
    for (std::string line; std::getline(errors, line);) {
        take(line);
    }
    return found;
}

bool LumoChild::connect(const std::string& socketPath, std::chrono::milliseconds timeout,
                        bool child)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing zero. The address is zero-filled and a longer path is
    // refused, so the copy below always ends in one.
    if (socketPath.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each attempt takes a new socket, because POSIX leaves the state of a socket unspecified
        // after a failed connect.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            m_socket = fd;
            return true;
        }
        ::close(fd);
        // waitExit(0ms) only looks and does not wait, so a client that crashed at start is noticed
        // at the next attempt instead of at the deadline.
        if (child && m_process && m_process->waitExit(0ms)) {
            return false; // the program ended before it listened
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

ControlReply LumoChild::send(const std::string& command)
{
    ControlReply reply;
    if (m_socket < 0) {
        reply.text = "not connected";
        return reply;
    }
    const std::string line = command + "\n";
    // MSG_NOSIGNAL turns a connection the client has closed into an error return rather than a
    // SIGPIPE.
    if (::send(m_socket, line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size())) {
        reply.text = "send failed";
        return reply;
    }
    // The 15 s cover the whole answer; poll gets only what is left of them, so an answer that
    // comes in pieces cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    std::size_t end;
    while ((end = m_buffer.find('\n')) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{m_socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            reply.text = "no answer";
            return reply;
        }
        char chunk[4096];
        const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (got <= 0) {
            reply.text = "connection closed";
            return reply;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
    // An answer ends at the first newline. What was received beyond it stays in m_buffer for the
    // next call.
    const std::string answer = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 1);
    // "ok visible=1" gives the text "visible=1", and a bare "ok" an empty text. Any other answer
    // loses its first six characters if it is longer than that, and is kept whole if not.
    if (answer.rfind("ok", 0) == 0) {
        reply.ok = true;
        reply.text = answer.size() > 3 ? answer.substr(3) : std::string();
    } else {
        reply.text = answer.size() > 6 ? answer.substr(6) : answer;
    }
    return reply;
}

ControlReply LumoChild::waitFor(const std::string& command,
                                const std::function<bool(const ControlReply&)>& accept,
                                std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The command is sent at least once, even with a time-out of 0. The last reply is returned
    // whether accepted or not, so the caller has to test it again. The time is checked between
    // sends, and a single send may itself take up to 15 s.
    ControlReply reply = send(command);
    while (!accept(reply) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        reply = send(command);
    }
    return reply;
}

WidgetState parseFind(const ControlReply& reply)
{
    WidgetState state;
    // The text comes last and takes the rest of the line, so it may hold spaces and "=" signs.
    // "visible=1 width=80 height=24 enabled=1 class=QLabel picture=0x0 text=Room 5" gives a size
    // of 80 by 24 and the text "Room 5".
    static const std::regex form(
        R"(^visible=(\d) width=(-?\d+) height=(-?\d+) enabled=(\d) class=(\S+) picture=(\d+)x(\d+) text=(.*)$)");
    std::smatch match;
    // A refused command or a reply of another form gives a default WidgetState; `found` is set
    // only after a full match.
    if (!reply.ok || !std::regex_match(reply.text, match, form)) {
        return state;
    }
    state.found = true;
    state.visible = match[1] == "1";
    state.width = std::stoi(match[2]);
    state.height = std::stoi(match[3]);
    state.enabled = match[4] == "1";
    state.className = match[5];
    state.picture = {std::stoi(match[6]), std::stoi(match[7])};
    state.text = match[8];
    return state;
}

} // namespace hosttest
