#include "DeviceListing.h"

#include <exception>

namespace lumo {

DeviceListing::DeviceListing(QObject* parent) : QObject(parent) {}

DeviceListing::~DeviceListing()
{
    // The thread cannot be interrupted inside the engine; it ends on its
    // own, and the `listed` call it may have posted goes with this object.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DeviceListing::start(Lister lister)
{
    if (isStarted()) {
        return;
    }
    m_future = m_promise.get_future();
    m_thread = std::thread([this, lister = std::move(lister)] {
        std::optional<DeviceLists> found;
        try {
            found = lister();
        } catch (const std::exception&) {
            // No exception leaves the thread: a failed listing means no engine.
            found.reset();
        }
        m_promise.set_value(std::move(found));
        // Queued to the owner's thread; dropped when the object is gone.
        QMetaObject::invokeMethod(this, &DeviceListing::listed, Qt::QueuedConnection);
    });
}

const std::optional<DeviceLists>& DeviceListing::lists()
{
    if (!m_taken && m_thread.joinable()) {
        m_lists = m_future.get();
        m_thread.join();
        m_taken = true;
    }
    return m_lists;
}

} // namespace lumo
