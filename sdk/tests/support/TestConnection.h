#pragma once

// A connection of the library's own kind (the same connect, send, receive and
// reconnect code as the access and message-transfer connections), pointed at
// a fake server, whose received frames are recorded instead of decoded.

#include "transport/CKoraSocket.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kora::test {

class TestConnection : public CKoraSocket
{
public:
    TestConnection();
    ~TestConnection() override;

    // Starts the receive, process and reconnect threads (no keep-alive).
    int Start() override;
    int ProcessPacket(const char* frame, std::uint64_t login) override;

    // Frames the process thread received, whole (header and body).
    std::vector<std::string> received() const;
    bool waitForReceived(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Without threads: a test runs receive steps itself and takes the queue.
    std::unique_ptr<KoraMessage> popQueued() { return m_packetQueue.Pop(); }
    // Runs on the receive thread when a receive step fails, before the
    // failure is acted on.
    std::function<void()> whenReceiveFails;

protected:
    void keepAliveLoop() override {}
    const char* keepAliveStartedText() const override { return "test keep-alive"; }
    void onReceiveFailing() override;

private:
    static void receiveThread(void* self);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_received;
};

} // namespace kora::test
