#pragma once

// A callback receiver for tests: it records the calls it gets, in order,
// with copies of their records, and lets a test wait for them.
//
//     RecordingNotify notify;
//     common->Init(&notify);
//     ASSERT_TRUE(notify.waitFor("RecvMsg_LoginResponse"));
//     auto block = notify.last("RecvMsg_LoginResponse").as<LoginResponse_t>();
//
// Only the transport's callbacks are recorded here; a test that needs others
// derives from it and calls record() from its overrides.

#include "IKoraCallBackNotify.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace kora::test {

struct Call
{
    std::string name;
    int seq = 0;        // the sequence number or code argument, when there is one
    std::string text;   // the text argument, when there is one
    std::string record; // a copy of the record's bytes, when there is one
    unsigned a = 0;     // further numeric arguments (command id...)
    unsigned b = 0;     // (status...)

    template <typename T> T as() const
    {
        T value{};
        std::memcpy(&value, record.data(),
                    record.size() < sizeof value ? record.size() : sizeof value);
        return value;
    }
};

class RecordingNotify : public IKoraCallBackNotify
{
public:
    RecordingNotify() = default;
    virtual ~RecordingNotify() = default;

    void OnSocketError(int code, const char* text, int length) override;
    void OnLog(int level, const char* text) override;
    void OnServerConnected() override;
    void OnServerRecovered() override;
    void OnServerDisconnected(const char* text) override;
    void RecvMsg_LoginResponse(const char* pData, int seq) override;
    void RecvMsg_LogoutResponse(const char* pData, int seq) override;
    void RecvMsg_KickUserOffline(const char* pData) override;
    void RegisterInterestNotify() override;
    void RecvMsg_LoginMtsResponse(const char* pData, int seq) override;
    void OnCmdResponseRecv(unsigned short commandId, unsigned short status,
                           const char* text) override;

    void record(Call call);
    std::vector<Call> calls() const;
    // The names of the calls in order, leaving out OnLog and OnCmdResponseRecv
    // (which come with every frame) unless `all` is set.
    std::vector<std::string> names(bool all = false) const;
    int count(const std::string& name) const;
    Call last(const std::string& name) const;
    bool waitFor(const std::string& name, int count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

} // namespace kora::test
