#include "transport/NotifyGate.h"

namespace kora {
namespace {
// Calls through any gate that this thread is running now.
thread_local int t_callDepth = 0;
} // namespace

void NotifyGate::set(IKoraCallBackNotify* receiver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receiver = receiver;
}

IKoraCallBackNotify* NotifyGate::get() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receiver;
}

void NotifyGate::clear(IKoraCallBackNotify* receiver)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (receiver != nullptr && m_receiver == receiver) {
        m_receiver = nullptr;
    }
    // A thread inside a callback cannot wait for itself; it only stops the
    // calls that start from now on.
    const int own = t_callDepth;
    m_idle.wait(lock, [this, own] { return m_active <= own; });
}

IKoraCallBackNotify* NotifyGate::enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_receiver != nullptr) {
        ++m_active;
        ++t_callDepth;
    }
    return m_receiver;
}

void NotifyGate::leave()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_active;
        --t_callDepth;
    }
    m_idle.notify_all();
}

NotifyGate& receiverGate()
{
    static NotifyGate* gate = new NotifyGate; // outlives every connection thread
    return *gate;
}

} // namespace kora
