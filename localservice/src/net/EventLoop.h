#pragma once

// One thread that waits on many sockets at once (epoll) and runs the
// handler of each socket that is ready, so that a connection costs no
// thread of its own however many there are. Work from other threads reaches
// the loop through post(). The loop has no tick of its own: it sleeps until a
// socket is ready, a task is posted or the time asked for with wakeAt() has
// come, and then runs its owner's `onDue`, which looks at its deadlines and
// asks for the next one. An idle loop with nothing due never wakes.
//
// Handlers are registered, changed and removed on the loop's thread only
// (from a handler, a posted task or the tick), and a descriptor is closed
// only after it was removed there: an event of a descriptor removed within
// the same round is never handed to a handler that registered its number
// again.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kora::localservice {

class EventLoop
{
public:
    using Handler = std::function<void(std::uint32_t events)>;
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    // `onDue` runs on the loop's thread once the earliest time asked for
    // with wakeAt() has come (each time asked for is met once). Throws
    // std::runtime_error when the kernel gives no epoll instance.
    EventLoop(std::string name, Task onDue);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void start();
    // Ends the thread once the tasks posted before it have run; later posts
    // are dropped. Not from the loop's own thread.
    void stop();

    // ---- loop thread only --------------------------------------------------
    // `events`: EPOLLIN, EPOLLOUT, ... (level-triggered).
    void watch(int fd, std::uint32_t events, Handler handler);
    void change(int fd, std::uint32_t events);
    void forget(int fd);

    // ---- any thread --------------------------------------------------------
    // Runs `task` on the loop's thread, in the order posted.
    void post(Task task);
    // Makes `onDue` run no later than `when` (at once when it is past).
    void wakeAt(Clock::time_point when);
    bool inLoopThread() const { return std::this_thread::get_id() == m_loopThread.load(); }

    // How often the loops of this process have come back from waiting (a
    // ready socket, a posted task or a time that has come), since the start.
    static std::uint64_t turnsInProcess();

private:
    struct Watch
    {
        std::uint32_t generation = 0;
        Handler handler;
    };

    void run();
    void runPosted();

    const std::string m_name;
    const Task m_onDue;
    int m_epoll = -1;
    int m_wake = -1; // eventfd that post() writes
    std::unordered_map<int, Watch> m_watches;
    std::uint32_t m_nextGeneration = 1;

    std::mutex m_postMutex;
    std::vector<Task> m_posted;
    bool m_stopping = false;
    Clock::time_point m_due = Clock::time_point::max(); // for onDue
    std::thread m_thread;
    std::atomic<std::thread::id> m_loopThread{}; // set by the thread itself
};

} // namespace kora::localservice
