#pragma once

// One thread that waits on many sockets at once (epoll) and runs the
// handler of each socket that is ready, so that a connection costs no
// thread of its own however many there are. Work from other threads reaches
// the loop through post(); a tick runs every `tick` for time-outs.
//
// Handlers are registered, changed and removed on the loop's thread only
// (from a handler, a posted task or the tick), and a descriptor is closed
// only after it was removed there: an event of a descriptor removed within
// the same round is never handed to a handler that registered its number
// again.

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

    // Throws std::runtime_error when the kernel gives no epoll instance.
    EventLoop(std::string name, std::chrono::milliseconds tick, Task onTick);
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
    bool inLoopThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    struct Watch
    {
        std::uint32_t generation = 0;
        Handler handler;
    };

    void run();
    void runPosted();

    const std::string m_name;
    const std::chrono::milliseconds m_tick;
    const Task m_onTick;
    int m_epoll = -1;
    int m_wake = -1; // eventfd that post() writes
    std::unordered_map<int, Watch> m_watches;
    std::uint32_t m_nextGeneration = 1;

    std::mutex m_postMutex;
    std::vector<Task> m_posted;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kora::localservice
