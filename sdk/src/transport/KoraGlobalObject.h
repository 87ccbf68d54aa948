#pragma once

#include "transport/NotifyGate.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kora {

// The part of every connection that governs its threads: the running flag,
// the stop signal and the receiver of its reports.
class KoraGlobalObject
{
public:
    // True when the connection's threads have been told to stop within `ms`.
    bool WaitStop(long ms);

protected:
    KoraGlobalObject() = default;
    ~KoraGlobalObject() = default;

    // A pause of a connection thread: returns after `ms`, or at once when the
    // threads are told to stop (signalStop) or wake() is called.
    void pause(int ms);
    void wake();
    void signalStop();

    std::atomic<bool> m_running{false};
    NotifyGate& m_notify = receiverGate();

private:
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseCv;
    std::uint64_t m_wakeCount = 0;
    bool m_stopSignalled = false;
};

// The library-wide online flag: true from a successful login answer until a
// new Login, the library's Stop or the first receive failure. Returns whether
// the call changed it; the test and the change are one step.
bool SetOnlineFlag(bool online);
bool isOnline();

// Logins are numbered: each Login takes the next number, and a connection
// remembers the number of the login it was opened for. The answers of a
// login that a newer one has replaced (their frames carry the old number)
// may come late, on another thread: they must not close, open or arm the
// newer login's connections. 0 stands for "the login under way".
std::uint64_t beginLogin();
std::uint64_t currentLogin();
// Whether `login` (0: the one under way) is still the login under way.
bool isCurrentLogin(std::uint64_t login);
// SetOnlineFlag for `login` only while it is the login under way; the
// test and the change are one step with respect to beginLogin.
bool setOnlineForLogin(std::uint64_t login, bool online);

// A plain pause; a negative value returns at once.
void SleepMilliseconds(int ms);

} // namespace kora
