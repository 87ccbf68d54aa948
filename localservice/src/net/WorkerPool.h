#pragma once

// A fixed number of threads that run tasks in the order they were given.
// The threads are made at start, so the service's thread count does not
// follow its connections.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kora::localservice {

class WorkerPool
{
public:
    using Task = std::function<void()>;

    // `name`: the threads' name (at most 15 characters are kept).
    WorkerPool(const std::string& name, std::size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread; a task given after stop() is dropped.
    void run(Task task);
    // Runs what is queued, then ends the threads. Not from a worker.
    void stop();

    std::size_t threads() const { return m_threads.size(); }

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace kora::localservice
