#include "DeviceListing.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

namespace lumo {

// What the thread and its owner share: the owner while it exists, so that a
// thread that outlives it posts nothing to it.
struct DeviceListing::Shared
{
    std::mutex mutex;
    DeviceListing* owner = nullptr;
};

DeviceListing::DeviceListing(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

DeviceListing::~DeviceListing()
{
    {
        // From here on the thread posts nothing to this object; a `listed`
        // call it has posted already goes with it.
        const std::lock_guard<std::mutex> locker(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    if (!m_thread.joinable()) {
        return;
    }
    const auto waited =
        m_timedOut ? std::chrono::milliseconds(0) : std::chrono::milliseconds(kEndWaitMs);
    if (m_waitHook && !m_timedOut) {
        m_waitHook();
    }
    if (m_taken || m_future.wait_for(waited) == std::future_status::ready) {
        m_thread.join();
        return;
    }
    // The thread cannot be interrupted inside the engine: it ends on its own
    // (it holds only what it shares with no owner any more).
    m_thread.detach();
}

void DeviceListing::start(Lister lister)
{
    if (isStarted()) {
        return;
    }
    std::promise<std::optional<DeviceLists>> promise;
    m_future = promise.get_future();
    m_thread = std::thread([shared = m_shared, lister = std::move(lister),
                            promise = std::move(promise)]() mutable {
        std::optional<DeviceLists> found;
        try {
            found = lister();
        } catch (const std::exception&) {
            // No exception leaves the thread: a failed listing means no engine.
            found.reset();
        }
        promise.set_value(std::move(found));
        const std::lock_guard<std::mutex> locker(shared->mutex);
        if (shared->owner) {
            // Queued to the owner's thread; dropped when the object is gone.
            QMetaObject::invokeMethod(shared->owner, &DeviceListing::listed, Qt::QueuedConnection);
        }
    });
}

const std::optional<DeviceLists>& DeviceListing::lists(int timeoutMs)
{
    m_timedOut = false;
    if (m_taken || !m_thread.joinable()) {
        return m_lists;
    }
    if (m_waitHook) {
        m_waitHook();
    }
    if (m_future.wait_for(std::chrono::milliseconds(std::max(0, timeoutMs))) !=
        std::future_status::ready) {
        m_timedOut = true;
        return m_lists; // still nothing
    }
    m_lists = m_future.get();
    m_thread.join();
    m_taken = true;
    return m_lists;
}

} // namespace lumo
