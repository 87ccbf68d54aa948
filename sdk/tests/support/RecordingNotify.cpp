/*
 * Turns each callback into a Call record and appends it to one list, which tests query by name or
 * wait on. The callbacks and the queries may run on different threads, so m_mutex guards the list
 * and m_changed wakes waiters after each addition.
 */
#include "RecordingNotify.h"

#include "KoraLoginRecords.h"

namespace kora::test {
namespace {

// Copies sizeof(T) raw bytes, embedded zeros included, so the record does not depend on the
// pointer after the callback returns. The pointer must lead to a whole T; null gives an empty
// string.
template <typename T> std::string bytesOf(const char* data)
{
    return data ? std::string(data, sizeof(T)) : std::string();
}

} // namespace

void RecordingNotify::OnSocketError(int code, const char* text, int length)
{
    // The text is taken by its length, so it needs no terminating zero.
    record(Call{"OnSocketError",
                code,
                text ? std::string(text, static_cast<std::size_t>(length)) : "",
                {},
                0,
                0});
}

void RecordingNotify::OnLog(int level, const char* text)
{
    record(Call{"OnLog", level, text ? text : "", {}, 0, 0});
}

void RecordingNotify::OnServerConnected()
{
    record(Call{"OnServerConnected", 0, {}, {}, 0, 0});
}

void RecordingNotify::OnServerRecovered()
{
    record(Call{"OnServerRecovered", 0, {}, {}, 0, 0});
}

void RecordingNotify::OnServerDisconnected(const char* text)
{
    record(Call{"OnServerDisconnected", 0, text ? text : "", {}, 0, 0});
}

void RecordingNotify::RecvMsg_LoginResponse(const char* pData, int seq)
{
    // The sequence number goes into the slot that holds the code for OnSocketError and the level
    // for OnLog.
    record(Call{"RecvMsg_LoginResponse", seq, {}, bytesOf<LoginResponse_t>(pData), 0, 0});
}

void RecordingNotify::RecvMsg_LogoutResponse(const char* pData, int seq)
{
    record(Call{"RecvMsg_LogoutResponse", seq, {}, bytesOf<LogoutResponse_t>(pData), 0, 0});
}

void RecordingNotify::RecvMsg_KickUserOffline(const char* pData)
{
    record(Call{"RecvMsg_KickUserOffline", 0, {}, bytesOf<KickUserOffline_t>(pData), 0, 0});
}

void RecordingNotify::RegisterInterestNotify()
{
    record(Call{"RegisterInterestNotify", 0, {}, {}, 0, 0});
}

void RecordingNotify::RecvMsg_LoginMtsResponse(const char* pData, int seq)
{
    record(Call{"RecvMsg_LoginMtsResponse", seq, {}, bytesOf<ImStatusResult_t>(pData), 0, 0});
}

void RecordingNotify::OnCmdResponseRecv(unsigned short commandId, unsigned short status,
                                        const char* text)
{
    // The command id and status fill the last two slots, which are zero for the other callbacks.
    record(Call{"OnCmdResponseRecv", 0, text ? text : "", {}, commandId, status});
}

void RecordingNotify::record(Call call)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Notifies after unlocking, so a woken waiter does not run straight into a held mutex.
    m_changed.notify_all();
}

std::vector<Call> RecordingNotify::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<std::string> RecordingNotify::names(bool all) const
{
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Call& call : m_calls) {
        // Without `all`, log lines and command responses are left out: OnLog, OnServerConnected,
        // OnLog gives just OnServerConnected.
        if (all || (call.name != "OnLog" && call.name != "OnCmdResponseRecv")) {
            out.push_back(call.name);
        }
    }
    return out;
}

int RecordingNotify::count(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const Call& call : m_calls) {
        n += call.name == name ? 1 : 0;
    }
    return n;
}

Call RecordingNotify::last(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Searches from the newest call backwards; if the name never occurred, a default Call is
    // returned.
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
        if (it->name == name) {
            return *it;
        }
    }
    return Call{};
}

bool RecordingNotify::waitFor(const std::string& name, int wanted,
                              std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Calls already recorded count too, so with two present and `wanted` 2 it returns at once.
    return m_changed.wait_for(lock, timeout, [&] {
        int n = 0;
        for (const Call& call : m_calls) {
            n += call.name == name ? 1 : 0;
        }
        return n >= wanted;
    });
}

void RecordingNotify::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Later counts and waits start from zero, so calls made before this no longer satisfy
    // waitFor().
    m_calls.clear();
}

} // namespace kora::test
