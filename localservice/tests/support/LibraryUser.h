#pragma once

// One user of the service through the client's own network library (one
// per process: the library's connections are process-wide). It records every
// answer by the name of its callback, with the sequence number, the error
// flag and text of room answers and the frame status of the others, so a
// test sends an operation and waits for exactly its answer.

#include "ServiceHarness.h"

#include "IKoraCallBackNotify.h"
#include "IKoraCommon.h"
#include "ImAnswerRecords.h"
#include "ImRequestRecords.h"
#include "KoraLoginRecords.h"
#include "RoomAnswerRecords.h"
#include "RoomNotifyRecords.h"
#include "RoomRequestRecords.h"

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kora::localservice::test {

struct Answer
{
    int seq = 0;
    int error = 0;      // room answers: 0 or -1
    std::string text;   // room answers: "error code N"
    std::string record; // the record's bytes (room answers; the first bytes of the others)
};

class Recorder : public IKoraCallBackNotify
{
public:
    virtual ~Recorder() = default;

    void OnSocketError(int, const char*, int) override {}
    void RecvMsg_LoginResponse(const char* data, int) override;
    void RegisterInterestNotify() override;
    void OnCmdResponseRecv(unsigned short commandId, unsigned short status, const char*) override;

#define KORA_IM_ANSWER(Name)                                                                      \
    void Name(const char* data, int seq) override { recordIm(#Name, data, seq); }
#define KORA_IM_PUSH(Name)                                                                        \
    void Name(const char* data) override { recordIm(#Name, data, -1); }
#define KORA_ROOM_ANSWER(Name, Record)                                                            \
    void Name(const Record& record, int seq, int error, const char* text) override                \
    {                                                                                             \
        recordRoom(#Name, &record, sizeof record, seq, error, text);                              \
    }
#include "LibraryAnswers.inc"
#undef KORA_IM_ANSWER
#undef KORA_IM_PUSH
#undef KORA_ROOM_ANSWER

    // Waits for the answer of `name` with this sequence number (-1: any).
    std::optional<Answer> waitFor(const std::string& name, int seq);
    // The status of the latest frame with this command id.
    int statusOf(std::uint16_t commandId);
    bool waitLoggedIn();

private:
    void recordIm(const char* name, const char* data, int seq);
    void recordRoom(const char* name, const void* record, std::size_t size, int seq, int error,
                    const char* text);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::vector<Answer>> m_answers;
    std::map<std::uint16_t, int> m_status;
    bool m_loggedIn = false;
};

// Starts the library, logs in as `name` and waits for the message-transfer
// login; throws when that fails.
class LibraryUser
{
public:
    LibraryUser(LocalService& service, const std::string& name, const std::string& password);
    ~LibraryUser();

    IKoraCommon& library() { return *m_library; }
    Recorder& recorder() { return m_recorder; }
    std::uint64_t id() const { return m_id; }

private:
    Recorder m_recorder;
    IKoraCommon* m_library = nullptr;
    std::uint64_t m_id = 0;
};

template <std::size_t N>
void setText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace kora::localservice::test
