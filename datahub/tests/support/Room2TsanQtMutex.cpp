// Makes Qt's mutexes visible to ThreadSanitizer in the sanitizer build of the
// tests.
//
// Qt is not built with ThreadSanitizer: a QMutex whose lock or unlock takes
// Qt's slow path (a recursive mutex always does, a plain one when it is
// contended) synchronises inside libQt5Core, where the sanitizer cannot see
// it, and every access that the mutex guards is then reported as a race. The
// out-of-line lock and unlock functions that our code calls are defined here
// again: each forwards to Qt's own function and tells the sanitizer that the
// mutex was acquired or released (the fast paths are inline atomics on the
// same address, which the sanitizer sees already). Calls from inside Qt are
// not affected.
//
// The races that the sanitizer finds inside the uninstrumented libraries
// themselves (Qt's reference counts and event queues, GLib's event loop) are
// suppressed: a report is kept only when no frame of either access lies in
// one of them. Without ThreadSanitizer this file is empty.

#include "Room2TsanQtMutex.h"

#if defined(__SANITIZE_THREAD__)

#include <QMutex>
#include <QWaitCondition>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

// What a test program refers to so that this file is linked into it.
extern "C" {
int kora_tsan_qt_mutex_support = 1;
}

namespace {

// Qt's own definition of a function that the executable defines again.
template <typename Function> Function qtFunction(const char* mangledName)
{
    void* symbol = dlsym(RTLD_NEXT, mangledName);
    if (!symbol) {
        std::abort();
    }
    Function function;
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

} // namespace

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto next = qtFunction<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    next(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto next =
        qtFunction<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = next(this, timeout);
    if (locked) {
        __tsan_acquire(this);
    }
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto next =
        qtFunction<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    next(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto next = qtFunction<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    next(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto next = qtFunction<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = next(this, timeout);
    if (locked) {
        __tsan_acquire(this);
    }
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto next = qtFunction<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    next(this);
}

// A wait gives the mutex up and takes it again.
bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline)
{
    static const auto next = qtFunction<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(lockedMutex);
    const bool woken = next(this, lockedMutex, deadline);
    __tsan_acquire(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time)
{
    static const auto next = qtFunction<bool (*)(QWaitCondition*, QMutex*, unsigned long)>(
        "_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(lockedMutex);
    const bool woken = next(this, lockedMutex, time);
    __tsan_acquire(lockedMutex);
    return woken;
}

// Read by the sanitizer at start-up.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n"
           "called_from_lib:libQt5Network.so.5\n"
           "called_from_lib:libQt5DBus.so.5\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:libQt5Core.so.5\n"
           "race:libQt5Gui.so.5\n"
           "race:libQt5Network.so.5\n"
           "race:libQt5DBus.so.5\n"
           "race:libglib-2.0.so.0\n";
}

#endif
