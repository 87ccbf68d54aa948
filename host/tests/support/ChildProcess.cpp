/*
 * Runs a program with pipes on its standard input and output and turns the output into a list of
 * lines. The constructor spawns the child and then starts the reader thread, where readLoop
 * appends lines to m_lines and at the end sets m_ended, both under m_mutex, waking waiters through
 * m_changed. The waiting and query methods read that shared state under the same mutex. Lines are
 * only ever appended, so an index a wait has returned stays valid for the object's life. m_pid,
 * m_input and m_exitStatus are not guarded by the mutex, so the methods that use them belong on
 * one thread.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hosttest {

namespace {

// Follows the shell's convention for signals: a child ended by SIGKILL (9) gives 128 + 9 = 137. A
// status that is neither an exit nor a signal gives -1.
int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    if (WIFSIGNALED(waitStatus)) {
        return 128 + WTERMSIG(waitStatus);
    }
    return -1;
}

} // namespace

ChildProcess::ChildProcess(const Options& options)
{
    // A child that has ended must not take the test down with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    // O_CLOEXEC keeps the pipe ends out of the child, except for the copies dup2 makes below,
    // which lose the flag. Had the child inherited input[1], it would hold its own input open and
    // never see its end.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const std::string errorFile = options.stderrFile.empty() ? "/dev/null" : options.stderrFile;
    // File actions run in the child in the order they are added. The error file is opened before
    // the change of folder, so a relative path counts from the test's folder.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }
    std::vector<std::string> arguments = options.arguments;
    arguments.insert(arguments.begin(), options.program);
    // argv holds pointers into the strings of `arguments`, so that vector must stay unchanged
    // until posix_spawn has returned. The program's path goes first, as argv[0].
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The test's environment, with the given entries in place of those of
    // the same name.
    std::vector<std::string> variables = options.environment;
    for (char** entry = environ; *entry; ++entry) {
        // Only whole names are compared: an own entry "DISPLAY=:7" keeps out the inherited
        // "DISPLAY=:0" but not "DISPLAY_NAME=x". The own entries are already in `variables`.
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const std::string& own : options.environment) {
            replaced = replaced || own.substr(0, own.find('=')) == name;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    m_started = std::chrono::steady_clock::now();
    const int rc =
        posix_spawn(&m_pid, options.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // After the spawn the test gives up its copies of the child's ends. If output[1] stayed open
    // here, read would never report the end of the output and m_ended would never be set.
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // posix_spawn returns the error number itself. The destructor does not run for an object whose
    // constructor throws, so the remaining pipe ends are closed by hand.
    if (rc != 0) {
        ::close(input[1]);
        ::close(output[0]);
        m_pid = -1;
        throw std::runtime_error("cannot start " + options.program);
    }
    m_input = input[1];
    // The thread starts last, once nothing after it can throw. It owns the descriptor, which it
    // gets by value, and readLoop closes it.
    m_reader = std::thread([this, fd = output[0]] { readLoop(fd); });
}

ChildProcess::~ChildProcess()
{
    // The order matters: the reader leaves its loop only when the output ends, so joining it
    // before the child is killed could block for as long as the child runs.
    closeInput();
    // A set m_exitStatus means waitpid has already collected the child. Its number may since
    // belong to another process, so it must not be signalled.
    if (m_pid > 0 && !m_exitStatus) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    if (m_reader.joinable()) {
        m_reader.join(); // the output ends with the child
    }
}

void ChildProcess::readLoop(int fd)
{
    std::string pending;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        // A read can stop anywhere in a line. If "rea" and then "dy\nac" arrive, the second pass
        // yields the line "ready" and leaves "ac" pending.
        pending.append(chunk, static_cast<std::size_t>(n));
        std::vector<std::string> complete;
        std::size_t start = 0;
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n', start)) {
            complete.push_back(pending.substr(start, end - start));
            start = end + 1;
        }
        pending.erase(0, start);
        if (!complete.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (std::string& line : complete) {
                m_lines.push_back(std::move(line));
            }
            m_changed.notify_all();
        }
    }
    ::close(fd);
    // Output that ends without a newline still counts as a last line. It is added under the same
    // lock that sets m_ended, so whoever sees m_ended also sees every line.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!pending.empty()) {
        m_lines.push_back(pending);
    }
    m_ended = true;
    m_changed.notify_all();
}

bool ChildProcess::writeLine(const std::string& line)
{
    if (m_input < 0) {
        return false;
    }
    const std::string bytes = line + "\n";
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_input, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // With SIGPIPE ignored, writing to a child that has closed its input fails with an error
        // and ends up here.
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::closeInput()
{
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
}

std::optional<std::size_t> ChildProcess::waitForLine(const std::regex& pattern, std::size_t from,
                                                     std::chrono::milliseconds timeout)
{
    // The deadline is fixed once, so a child that keeps printing other lines cannot stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m_mutex);
    std::size_t next = from;
    for (;;) {
        // `next` is kept between wake-ups, so each line is tested once. The lines are searched
        // before m_ended is looked at, so a match in the final output is still found.
        for (; next < m_lines.size(); ++next) {
            if (std::regex_search(m_lines[next], pattern)) {
                return next;
            }
        }
        if (m_ended) {
            return std::nullopt;
        }
        // A line may have arrived just as the time ran out; in that case the loop goes round again
        // to test it before giving up.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout &&
            next == m_lines.size()) {
            return std::nullopt;
        }
    }
}

std::optional<std::size_t> ChildProcess::waitForExactLine(const std::string& line, std::size_t from,
                                                          std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m_mutex);
    std::size_t next = from;
    for (;;) {
        for (; next < m_lines.size(); ++next) {
            if (m_lines[next] == line) {
                return next;
            }
        }
        if (m_ended) {
            return std::nullopt;
        }
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout &&
            next == m_lines.size()) {
            return std::nullopt;
        }
    }
}

std::vector<std::size_t> ChildProcess::findLines(const std::regex& pattern, std::size_t from) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::size_t> found;
    for (std::size_t i = from; i < m_lines.size(); ++i) {
        if (std::regex_search(m_lines[i], pattern)) {
            found.push_back(i);
        }
    }
    return found;
}

std::vector<std::string> ChildProcess::lines() const
{
    // Returns a copy, because the reader may move the vector's storage as soon as the lock is
    // released.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

std::size_t ChildProcess::lineCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines.size();
}

std::string ChildProcess::line(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index < m_lines.size() ? m_lines[index] : std::string();
}

std::string ChildProcess::tail(std::size_t count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    // Guards the unsigned subtraction: with 100 lines and a count of 40 it starts at 60, with 3
    // lines at 0.
    const std::size_t first = m_lines.size() > count ? m_lines.size() - count : 0;
    for (std::size_t i = first; i < m_lines.size(); ++i) {
        text += m_lines[i];
        text += '\n';
    }
    return text;
}

bool ChildProcess::outputEnded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

void ChildProcess::signal(int number)
{
    if (m_pid > 0 && !m_exitStatus) {
        ::kill(m_pid, number);
    }
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout)
{
    // A child can be collected by waitpid only once, so later calls answer from the kept status.
    if (m_exitStatus) {
        return m_exitStatus;
    }
    // The child's standard output ends when it exits (or closes it); then
    // waitpid returns at once.
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The time-out is spent on the end of the output, as this waitpid call takes none. A
        // time-out of 0 merely asks whether the output has ended.
        if (!m_changed.wait_for(lock, timeout, [this] { return m_ended; })) {
            return std::nullopt;
        }
    }
    int status = 0;
    if (::waitpid(m_pid, &status, 0) != m_pid) {
        return std::nullopt;
    }
    m_exitStatus = statusOf(status);
    return m_exitStatus;
}

} // namespace hosttest
