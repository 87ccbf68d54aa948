/*
 * Implements the interruptible pauses of the connection threads and the library-wide online state.
 * Each object has its own mutex and condition variable for pauses, which a stop signal or a
 * changed wake count ends. The online flag and the login number sit behind a separate, shared
 * mutex. Once raised, an object's stop signal stays set.
 */
#include "transport/KoraGlobalObject.h"

#include <chrono>
#include <thread>

namespace kora {
namespace {

// The online flag and the login number share one lock, so that a login
// that has been replaced cannot mark the library online.
struct OnlineFlag
{
    std::mutex mutex;
    bool online = false;
    std::uint64_t login = 0;
};

OnlineFlag& onlineFlag()
{
    static OnlineFlag* flag = new OnlineFlag; // outlives every connection thread
    return *flag;
}

} // namespace

bool KoraGlobalObject::WaitStop(long ms)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    // A stop signalled before the call returns true at once, because the predicate is tested
    // before waiting. wake() alone does not end this wait.
    return m_pauseCv.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms),
                              [this] { return m_stopSignalled; });
}

void KoraGlobalObject::pause(int ms)
{
    if (ms <= 0) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    // Comparing counts lets one wake() end every pause in progress without a flag that somebody
    // must reset. A wake() that came before this line is not remembered.
    const std::uint64_t wakeCount = m_wakeCount;
    m_pauseCv.wait_for(lock, std::chrono::milliseconds(ms),
                       [this, wakeCount] { return m_stopSignalled || m_wakeCount != wakeCount; });
}

void KoraGlobalObject::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        ++m_wakeCount;
    }
    m_pauseCv.notify_all();
}

void KoraGlobalObject::signalStop()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_stopSignalled = true;
        ++m_wakeCount;
    }
    m_pauseCv.notify_all();
}

bool SetOnlineFlag(bool online)
{
    OnlineFlag& flag = onlineFlag();
    std::lock_guard<std::mutex> lock(flag.mutex);
    if (flag.online == online) {
        return false;
    }
    flag.online = online;
    return true;
}

bool isOnline()
{
    OnlineFlag& flag = onlineFlag();
    std::lock_guard<std::mutex> lock(flag.mutex);
    return flag.online;
}

std::uint64_t beginLogin()
{
    OnlineFlag& flag = onlineFlag();
    std::lock_guard<std::mutex> lock(flag.mutex);
    // The first login gets 1, which leaves 0 free for its special meaning.
    return ++flag.login;
}

std::uint64_t currentLogin()
{
    OnlineFlag& flag = onlineFlag();
    std::lock_guard<std::mutex> lock(flag.mutex);
    return flag.login;
}

bool isCurrentLogin(std::uint64_t login)
{
    // The lock is released before the result is used, so a new login may begin right after a true
    // answer.
    return login == 0 || login == currentLogin();
}

bool setOnlineForLogin(std::uint64_t login, bool online)
{
    OnlineFlag& flag = onlineFlag();
    std::lock_guard<std::mutex> lock(flag.mutex);
    // With login 5 under way, a late call for login 4 returns false and leaves the flag alone.
    if ((login != 0 && login != flag.login) || flag.online == online) {
        return false;
    }
    flag.online = online;
    return true;
}

void SleepMilliseconds(int ms)
{
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

} // namespace kora
