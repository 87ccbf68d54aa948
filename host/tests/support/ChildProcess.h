#pragma once

// A program run as a child process: its standard input is a pipe the test
// writes to, its standard output is read line by line on a thread of its
// own (so that the child never blocks on a full pipe), its standard error
// goes to a file. Lines are kept for the whole run; a test waits for a line
// with a time-out and gets its index, so that it can ask for later lines
// only ("the login after the restart").

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace hosttest {

using namespace std::chrono_literals;

class ChildProcess
{
public:
    struct Options
    {
        std::string program;
        std::vector<std::string> arguments;
        std::string workingDirectory; // empty: the test's
        std::string stderrFile;       // empty: /dev/null
        // "NAME=value" entries set for the child over the test's own
        // environment.
        std::vector<std::string> environment = {};
    };

    explicit ChildProcess(const Options& options);
    // Kills the child if it still runs and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The monotonic time just before the child was spawned: what a start-up
    // measurement counts from, without the preparation of its folder.
    std::chrono::steady_clock::time_point started() const { return m_started; }

    // Writes `line` and a line end to the child's standard input.
    bool writeLine(const std::string& line);
    void closeInput();

    // The index of the first line at or after `from` that matches `pattern`
    // (std::regex_search), waiting up to `timeout` for it.
    std::optional<std::size_t> waitForLine(const std::regex& pattern, std::size_t from = 0,
                                           std::chrono::milliseconds timeout = 15s);
    // The same for an exact line.
    std::optional<std::size_t> waitForExactLine(const std::string& line, std::size_t from = 0,
                                                std::chrono::milliseconds timeout = 15s);
    // The indices of every line at or after `from` that matches `pattern`.
    std::vector<std::size_t> findLines(const std::regex& pattern, std::size_t from = 0) const;
    std::vector<std::string> lines() const;
    std::size_t lineCount() const;
    std::string line(std::size_t index) const;
    // The output so far, for failure messages (the last `count` lines).
    std::string tail(std::size_t count = 40) const;

    // Sends a signal.
    void signal(int number);
    // The exit status once the child has ended within `timeout`: the code of
    // a normal exit, or 128 + the signal that ended it.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = 15s);
    // Whether the output has ended (the child closed its standard output).
    bool outputEnded() const;

private:
    void readLoop(int fd);

    pid_t m_pid = -1;
    std::chrono::steady_clock::time_point m_started;
    int m_input = -1;
    std::optional<int> m_exitStatus;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_ended = false;
};

} // namespace hosttest
