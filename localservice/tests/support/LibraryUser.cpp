/*
 * Drives the client's network library as one user and turns its callbacks into something a test
 * can wait for. Recorder stores the answers by callback name and the statuses by command id, all
 * under one mutex, and signals new answers and the login. LibraryUser hands its Recorder to the
 * library before starting it, logs in, and blocks until the Recorder has seen the login through.
 */
#include "LibraryUser.h"

#include <stdexcept>

namespace kora::localservice::test {
namespace {

constexpr std::size_t kImRecordBytes = 4; // every answer record is at least this long

} // namespace

// Ignored: waitLoggedIn() depends on RegisterInterestNotify() alone.
void Recorder::RecvMsg_LoginResponse(const char*, int) {}

void Recorder::RegisterInterestNotify()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loggedIn = true;
    }
    m_changed.notify_all();
}

void Recorder::OnCmdResponseRecv(unsigned short commandId, unsigned short status, const char*)
{
    // No waiter is woken, because the waits look only at answers and the login flag; statusOf()
    // reads what is there without waiting.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status[commandId] = status;
}

void Recorder::recordIm(const char* name, const char* data, int seq)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Answer answer;
        answer.seq = seq;
        // The callback passes no length, so just these leading bytes are copied; `data` must point
        // to at least that many.
        answer.record.assign(data, kImRecordBytes);
        m_answers[name].push_back(answer);
    }
    m_changed.notify_all();
}

void Recorder::recordRoom(const char* name, const void* record, std::size_t size, int seq,
                          int error, const char* text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Answer answer;
        answer.seq = seq;
        answer.error = error;
        answer.text = text ? text : "";
        answer.record.assign(static_cast<const char*>(record), size);
        m_answers[name].push_back(answer);
    }
    m_changed.notify_all();
}

std::optional<Answer> Recorder::waitFor(const std::string& name, int seq)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::optional<Answer> found;
    m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
        for (const Answer& answer : m_answers[name]) {
            // Pushes are recorded with sequence -1, so only a wait for -1 finds them, and that
            // wait takes the oldest entry of the name, whatever its number.
            if (seq == -1 || answer.seq == seq) {
                found = answer;
                return true;
            }
        }
        return false;
    });
    return found;
}

int Recorder::statusOf(std::uint16_t commandId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_status.find(commandId);
    // 0 also stands for a command that has had no status yet.
    return it == m_status.end() ? 0 : it->second;
}

bool Recorder::waitLoggedIn()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_loggedIn; });
}

LibraryUser::LibraryUser(LocalService& service, const std::string& name,
                         const std::string& password)
{
    m_library = CreateIKoraCommon();
    m_library->Init(&m_recorder);
    m_library->Start();
    LogonRequest_t logon{};
    setText(logon.host, "127.0.0.1");
    logon.port = service.accessPort();
    setText(logon.login_name, name);
    setText(logon.password, password);
    logon.online_state = 1;
    logon.terminal_type = 6;
    if (m_library->Login(&logon) == 0 || !m_recorder.waitLoggedIn()) {
        throw std::runtime_error("the library could not log in as " + name);
    }
    // The id is looked up in the seed under the state's lock; it stays 0 if no seed user has this
    // login name.
    auto lock = service.state().lock();
    for (const SeedUser& user : service.state().seed().users()) {
        if (user.login == name) {
            m_id = user.id;
        }
    }
}

LibraryUser::~LibraryUser()
{
    // The library is stopped and released here, before the members go, as it still holds a pointer
    // to m_recorder.
    m_library->Stop();
    m_library->Release();
}

} // namespace kora::localservice::test
