/*
 * Code in a signal handler may make only a few kinds of call, so the handler just writes to the
 * pipe it finds in g_writeFd. The notifier on the read end then runs readPipe() from the event
 * loop, where emitting a Qt signal is allowed.
 */
#include "StopSignals.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

std::atomic<int> g_writeFd{-1};

extern "C" void onStopSignal(int)
{
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    // Set before the handlers are installed, so that a signal arriving at once already finds the
    // pipe.
    g_writeFd = m_fds[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the program at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

StopSignals::~StopSignals()
{
    if (m_fds[0] < 0) {
        return;
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    g_writeFd = -1;
    m_notifier.reset();
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void StopSignals::readPipe()
{
    char bytes[16];
    // The non-blocking read end lets this loop stop when the pipe is empty.
    while (::read(m_fds[0], bytes, sizeof bytes) > 0) {
    }
    emit stopRequested();
}

} // namespace host
