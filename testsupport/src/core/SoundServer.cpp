/*
 * Runs a private PulseAudio server as a child process, with a null sink and a null source in place
 * of hardware, and lets the caller query it and measure its sound. The control and recording
 * programs are short-lived children that reach the server through a socket inside its folder and
 * hand back their output over a pipe. Starting uses the control program to learn when the server
 * is ready; the process id kept then is what stopping kills and reaps.
 */
#include "testsupport/SoundServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kProgram = "/usr/bin/pulseaudio";
constexpr const char* kControl = "/usr/bin/pactl";
constexpr const char* kRecorder = "/usr/bin/parec";
// Seconds without a client after which the server ends by itself (so that a
// test killed before its clean-up leaves nothing running for long).
constexpr const char* kExitIdleSeconds = "30";

// The environment of the server and of pactl: the server's folder in place
// of the user's home and runtime folders, no session bus.
std::vector<std::string> environmentFor(const std::string& folder, const std::string& address)
{
    std::vector<std::string> environment = {
        "HOME=" + folder,
        "XDG_RUNTIME_DIR=" + folder + "/runtime",
        "XDG_CONFIG_HOME=" + folder + "/config",
        "DBUS_SESSION_BUS_ADDRESS=disabled:",
        "PATH=/usr/bin:/bin",
        "LANG=C",
    };
    if (!address.empty()) {
        environment.push_back("PULSE_SERVER=" + address);
    }
    return environment;
}

// Replaces the calling child with command[0], a full path since execve searches no PATH. The
// pointer arrays borrow the strings' own buffers, so both vectors must stay unchanged until the
// call. If it fails, _exit ends the child without running exit handlers or flushing buffers copied
// from the parent.
[[noreturn]] void execWith(const std::vector<std::string>& command,
                           const std::vector<std::string>& environment)
{
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

// Gives the last 2000 bytes: of a 5000-byte log, bytes 3000 to 4999. A file that cannot be opened
// gives an empty text.
std::string tailOf(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

} // namespace

SoundServer::SoundServer(std::string folder, int microphoneChannels)
    : m_folder(std::move(folder)), m_microphoneChannels(microphoneChannels)
{
}

SoundServer::~SoundServer()
{
    stop();
}

// Must name the same socket path that start() hands to the protocol module and watches for.
std::string SoundServer::address() const
{
    return "unix:" + m_folder + "/runtime/native";
}

bool SoundServer::start()
{
    if (m_pid > 0) {
        return true;
    }
    namespace fs = std::filesystem;
    if (!fs::exists(kProgram) || !fs::exists(kControl)) {
        m_error = std::string(kProgram) + " or " + kControl +
                  " is missing (scripts/install-deps installs them)";
        return false;
    }
    fs::create_directories(m_folder + "/runtime");
    fs::create_directories(m_folder + "/config");
    fs::permissions(m_folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    const std::string socket = m_folder + "/runtime/native";
    // A socket left by an earlier server would satisfy the existence check below before the new
    // one listens.
    fs::remove(socket);
    const std::string log = m_folder + "/pulseaudio.log";
    // -n: none of the system's start-up script (no hardware, no bus, no
    // autodetection); only the modules named here.
    const std::vector<std::string> command = {
        kProgram,
        "--daemonize=no",
        "--system=no",
        "-n",
        "--use-pid-file=no",
        "--disable-shm=yes",
        "--exit-idle-time=" + std::string(kExitIdleSeconds),
        "--log-target=file:" + log,
        "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
        "--load=module-null-sink sink_name=" + std::string(kSpeaker),
        "--load=module-null-source source_name=" + std::string(kMicrophone) +
            " channels=" + std::to_string(m_microphoneChannels),
    };
    const std::vector<std::string> environment = environmentFor(m_folder, {});
    const pid_t pid = ::fork();
    if (pid == 0) {
        execWith(command, environment);
    }
    if (pid < 0) {
        m_error = "fork failed";
        return false;
    }
    // Kept before the server is known to answer, so that stop() can end it when the wait times
    // out.
    m_pid = pid;
    // Up once pactl reaches it (the socket appears a moment before the
    // modules after it are loaded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // The child is already reaped here, so its number may pass to another process and
            // stop() must not signal it.
            m_pid = -1;
            m_error = "pulseaudio ended at start; its log:\n" + tailOf(log);
            return false;
        }
        if (fs::exists(socket)) {
            const auto info = pactl({"info"});
            // The source's module is the last on the command line, so finding its name in the
            // output shows that the start-up has got that far.
            if (info && info->find(kMicrophone) != std::string::npos) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    m_error = "pulseaudio did not answer within 10 s; its log:\n" + tailOf(log);
    return false;
}

void SoundServer::stop()
{
    // kill() with 0 or -1 would signal a whole group of processes instead of one.
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::optional<std::string> SoundServer::pactl(const std::vector<std::string>& arguments) const
{
    // Close-on-exec keeps both pipe ends out of the program that is run; the copy dup2 makes on
    // standard output lacks the flag and survives. The parent closes its own write end, or its
    // reads would never meet the end of the output.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    std::vector<std::string> command = {kControl};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::vector<std::string> environment = environmentFor(m_folder, address());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        execWith(command, environment);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    // All output is read before the exit is awaited: a child with more to write than the pipe
    // holds would block, and waiting for it first would hang both.
    std::string out;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) != 0) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        out.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

// Returns the loudest sample as a share of full scale, 0.0 for silence up to 1.0, or nothing when
// the full length does not arrive in time. For 500 ms that means 16,000 bytes within 10.5 seconds.
std::optional<double> SoundServer::peakLevel(const std::string& source, int milliseconds) const
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const std::vector<std::string> command = {kRecorder,         "--raw",      "--format=s16le",
                                              "--channels=1",    "--rate=16000", "--latency-msec=20",
                                              "--device=" + source};
    const std::vector<std::string> environment = environmentFor(m_folder, address());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        execWith(command, environment);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    // Reads `milliseconds` of sound (16,000 two-byte samples a second), then
    // stops the recorder; it takes a second or two to start recording.
    const std::size_t wanted = static_cast<std::size_t>(milliseconds) * 32;
    std::string samples;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds + 10000);
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    char chunk[4096];
    // The pipe is non-blocking so that the deadline is checked even while the recorder sends
    // nothing; a read without data sleeps 10 ms and tries again.
    while (samples.size() < wanted && std::chrono::steady_clock::now() < deadline) {
        const ssize_t got = ::read(pipeFds[0], chunk, sizeof chunk);
        if (got > 0) {
            samples.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(pipeFds[0]);
    if (samples.size() < wanted) {
        return std::nullopt;
    }
    int peak = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        // Joins the low byte and then the high byte: 0x00 0x40 becomes 16384, a level of 0.5. The
        // value is widened to int before abs because 32768, the size of the lowest sample, does
        // not fit in 16 bits.
        const auto value = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<unsigned char>(samples[i])) |
            static_cast<std::uint16_t>(static_cast<unsigned char>(samples[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    }
    return peak / 32768.0;
}

} // namespace testsupport
