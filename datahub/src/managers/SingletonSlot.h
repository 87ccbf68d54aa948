#pragma once

// The published instance of a data manager that owns threads or network
// access, and the rules of its life (docs/threading.md, "Data managers
// core"):
//
// - instance() builds it only on the application's thread and never while it
//   is being released. On any other thread it returns the published instance
//   or null, at once: it neither builds nor waits for the application's
//   thread, which may be waiting for that very thread (a release joins the
//   manager's workers). A worker that finds none drops what it was doing.
// - release() keeps the instance published while its threads end, so that
//   what they finish (a handler's directly connected slot that asks for the
//   manager) still finds it whole; then it unpublishes and deletes it. A
//   manager whose threads did not end in time is unpublished and left
//   undeleted: the process's exit ends those threads.
//
// The lock is a leaf: it is held while the pointer is read or changed and
// while the application's thread builds the instance, never while threads
// are stopped or the instance is deleted.

#include "managers/GuiThread.h"

#include <mutex>
#include <utility>

namespace datahub::detail {

template <class T> class SingletonSlot
{
public:
    // `pointer` is the class's own static pointer, written only here;
    // `mirror`, when given, an exported global kept equal to it.
    explicit SingletonSlot(T*& pointer, T** mirror = nullptr)
        : m_instance(pointer), m_mirror(mirror)
    {}
    SingletonSlot(const SingletonSlot&) = delete;
    SingletonSlot& operator=(const SingletonSlot&) = delete;

    template <class Make> T* instance(Make&& make)
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        if (!m_instance && !m_releasing && ::detail::onApplicationThread()) {
            m_instance = make();
        }
        mirrorLocked();
        return m_instance;
    }

    T* existing() const
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        return m_instance;
    }

    // stopThreads(T&) -> bool ends the instance's threads while it is still
    // published (true: they have ended); destroy(T*) deletes it. A release
    // while another is under way does nothing.
    template <class Stop, class Destroy> void release(Stop&& stopThreads, Destroy&& destroy)
    {
        T* instance = nullptr;
        {
            const std::lock_guard<std::mutex> locker(m_mutex);
            if (m_releasing || !m_instance) {
                return;
            }
            m_releasing = true;
            instance = m_instance;
        }
        const bool stopped = stopThreads(*instance);
        {
            const std::lock_guard<std::mutex> locker(m_mutex);
            m_instance = nullptr;
            mirrorLocked();
        }
        if (stopped) {
            destroy(instance);
        }
        const std::lock_guard<std::mutex> locker(m_mutex);
        m_releasing = false;
    }

    // For a manager without threads of its own to stop first.
    template <class Destroy> void release(Destroy&& destroy)
    {
        release([](T&) { return true; }, std::forward<Destroy>(destroy));
    }

private:
    void mirrorLocked()
    {
        if (m_mirror) {
            *m_mirror = m_instance;
        }
    }

    mutable std::mutex m_mutex;
    T*& m_instance;
    bool m_releasing = false;
    T** const m_mirror;
};

} // namespace datahub::detail
