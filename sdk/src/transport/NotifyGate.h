#pragma once

#include <condition_variable>
#include <mutex>

class IKoraCallBackNotify;

namespace kora {

// The one door through which the library calls its receiver. No library lock
// is held while the receiver runs: the gate only counts the calls in flight,
// so that clear() can wait for them. Once clear() has returned, no call of
// the old receiver starts or runs any more (except one made by the very
// thread that called clear() from inside a callback, which cannot be waited
// for).
class NotifyGate
{
public:
    void set(IKoraCallBackNotify* receiver);
    IKoraCallBackNotify* get() const;
    // Removes `receiver` when it is the one installed, then waits until no
    // call through this gate is running.
    void clear(IKoraCallBackNotify* receiver);

    // Calls fn(receiver) when a receiver is installed. An exception thrown by
    // the receiver is caught: it never ends a library thread.
    template <typename Fn> void call(Fn&& fn)
    {
        IKoraCallBackNotify* receiver = enter();
        if (receiver == nullptr) {
            return;
        }
        try {
            fn(*receiver);
        } catch (...) {
        }
        leave();
    }

private:
    IKoraCallBackNotify* enter();
    void leave();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    IKoraCallBackNotify* m_receiver = nullptr;
    int m_active = 0;
};

// The gate shared by both connections and every decoder: the connections
// report to one receiver, the one that the last Init handed in.
NotifyGate& receiverGate();

} // namespace kora
