/*
 * Runs queued tasks on threads that the constructor starts: run() appends under the mutex and
 * wakes one worker, work() takes from the front and calls the task with the mutex released, and
 * stop() lets the queue drain before it joins.
 */
#include "net/WorkerPool.h"

#include <pthread.h>

#include <exception>
#include <iostream>

namespace kora::localservice {

WorkerPool::WorkerPool(const std::string& name, std::size_t threads)
{
    for (std::size_t i = 0; i < threads; ++i) {
        m_threads.emplace_back([this, name] {
            ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
            work();
        });
    }
}

WorkerPool::~WorkerPool()
{
    stop();
}

void WorkerPool::run(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_one();
}

void WorkerPool::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) {
        // A second stop(), as when the destructor follows an explicit call, finds the threads
        // joined already and skips them.
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void WorkerPool::work()
{
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Empty here means stopping: the wait ends only for a task or for m_stopping, so what
            // was queued before stop() still runs.
            if (m_tasks.empty()) {
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            // A task that fails ends itself, not the worker.
            std::cerr << "localservice: a worker's task failed: " << e.what() << '\n';
        } catch (...) {
            std::cerr << "localservice: a worker's task failed\n";
        }
    }
}

} // namespace kora::localservice
