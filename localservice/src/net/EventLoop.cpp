/*
 * Runs one thread that waits in epoll for descriptor events, tasks posted from other threads, and
 * a single due time. An eventfd registered in the same epoll set interrupts the wait when a task
 * arrives, the due time moves earlier or the loop must stop. Posted tasks, the due time and the
 * stop flag share one mutex; the watch table takes no lock, so it must be changed on the loop's
 * thread or before start().
 */
#include "net/EventLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <iostream>
#include <stdexcept>

namespace kora::localservice {
namespace {

constexpr int kEventsPerRound = 256;

std::atomic<std::uint64_t> g_turns{0};

std::uint64_t key(int fd, std::uint32_t generation)
{
    // Generation 3 of descriptor 7 becomes 0x0000000300000007; run() splits it the same way.
    return (static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(fd);
}

} // namespace

EventLoop::EventLoop(std::string name, Task onDue)
    : m_name(std::move(name))
    , m_onDue(std::move(onDue))
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    // Non-blocking, because the last runPosted() before the thread ends may find the counter
    // already drained and must not hang in read().
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epoll < 0 || m_wake < 0) {
        if (m_epoll >= 0) {
            ::close(m_epoll);
        }
        throw std::runtime_error("no event loop for " + m_name);
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = key(m_wake, 0);
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
}

EventLoop::~EventLoop()
{
    stop();
    ::close(m_wake);
    ::close(m_epoll);
}

void EventLoop::start()
{
    m_thread = std::thread([this] { run(); });
}

void EventLoop::stop()
{
    {
        // Setting the flag under the mutex post() takes splits tasks cleanly: those queued before
        // it still run on a started loop, later ones are dropped.
        std::lock_guard<std::mutex> lock(m_postMutex);
        m_stopping = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void EventLoop::watch(int fd, std::uint32_t events, Handler handler)
{
    Watch& entry = m_watches[fd];
    // A fresh generation per registration lets run() tell events of an earlier holder of the same
    // descriptor number from those of this one.
    entry.generation = m_nextGeneration++;
    entry.handler = std::move(handler);
    epoll_event event{};
    event.events = events;
    event.data.u64 = key(fd, entry.generation);
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        std::cerr << "localservice: " << m_name << " cannot watch a socket (errno " << errno
                  << ")\n";
    }
}

void EventLoop::change(int fd, std::uint32_t events)
{
    const auto it = m_watches.find(fd);
    if (it == m_watches.end()) {
        return;
    }
    epoll_event event{};
    event.events = events;
    // The generation stays, so events already fetched in this round still reach the handler.
    event.data.u64 = key(fd, it->second.generation);
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event);
}

void EventLoop::forget(int fd)
{
    if (m_watches.erase(fd) != 0) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    }
}

void EventLoop::post(Task task)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        if (m_stopping) {
            return;
        }
        // Only the first task in an empty queue writes the eventfd: runPosted() takes the whole
        // queue at once, so one wake serves all that follow.
        wake = m_posted.empty();
        m_posted.push_back(std::move(task));
    }
    if (wake) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

void EventLoop::wakeAt(Clock::time_point when)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        // The due time only moves earlier here: with 50 ms pending, a request for 80 ms is ignored
        // and one for 20 ms replaces it.
        if (when >= m_due) {
            return;
        }
        m_due = when;
        // The loop's own thread looks at m_due before it waits again.
        wake = !inLoopThread();
    }
    if (wake) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

std::uint64_t EventLoop::turnsInProcess()
{
    return g_turns.load(std::memory_order_relaxed);
}

void EventLoop::runPosted()
{
    std::uint64_t count = 0;
    // Drained before the swap: the other way round, a post in between would lose its wake, and
    // later posts, seeing a non-empty queue, would not write another.
    [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
    std::vector<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        tasks.swap(m_posted);
    }
    // Run without the mutex, so a task may itself call post(); what it adds waits for a later
    // turn.
    for (Task& task : tasks) {
        task();
    }
}

void EventLoop::run()
{
    // Named for a look with top or a profiler (at most 15 characters).
    ::pthread_setname_np(::pthread_self(), m_name.substr(0, 15).c_str());
    m_loopThread.store(std::this_thread::get_id());
    epoll_event events[kEventsPerRound];
    for (;;) {
        bool stopping = false;
        Clock::time_point due;
        {
            // A stop or post after this snapshot is not missed: its write leaves the eventfd
            // readable, and epoll_wait returns at once.
            std::lock_guard<std::mutex> lock(m_postMutex);
            stopping = m_stopping;
            due = m_due;
        }
        if (stopping) {
            runPosted(); // what was posted before the stop
            return;
        }
        // Nothing due: wait for a socket or a task alone. Else wait to the
        // due time rounded up, never down: a wait cut short to 0 ms would
        // turn the loop round and round until the time has come.
        int timeout = -1;
        if (due != Clock::time_point::max()) {
            // With 0.4 ms left the wait is 1 ms; a time already past gives a negative value,
            // clamped to 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
            timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                left.count(), 0, INT_MAX));
        }
        const int ready = ::epoll_wait(m_epoll, events, kEventsPerRound, timeout);
        g_turns.fetch_add(1, std::memory_order_relaxed);
        for (int i = 0; i < ready; ++i) {
            const int fd = static_cast<int>(events[i].data.u64 & 0xffffffffu);
            const auto generation = static_cast<std::uint32_t>(events[i].data.u64 >> 32);
            if (fd == m_wake && generation == 0) {
                runPosted();
                continue;
            }
            const auto it = m_watches.find(fd);
            if (it == m_watches.end() || it->second.generation != generation) {
                continue; // removed (and maybe reused) earlier in this round
            }
            // A copy: the handler may forget its own descriptor.
            const Handler handler = it->second.handler;
            handler(events[i].events);
        }
        bool isDue = false;
        {
            std::lock_guard<std::mutex> lock(m_postMutex);
            if (m_due <= Clock::now()) {
                // Cleared before m_onDue() runs, so that a wakeAt() from inside it is compared
                // with max() and kept.
                m_due = Clock::time_point::max();
                isDue = true;
            }
        }
        if (isDue) {
            m_onDue(); // asks for its next time itself
        }
    }
}

} // namespace kora::localservice
