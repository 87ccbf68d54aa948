#pragma once

// A client of the service's frame servers for tests: it connects to
// 127.0.0.1, sends frames and records every frame the service sends, which a
// test then waits for by condition (never by sleeping).

#include "net/FrameCodec.h"

#include <Poco/Net/StreamSocket.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kora::localservice::test {

using namespace std::chrono_literals;

class FrameClient
{
public:
    explicit FrameClient(std::uint16_t port);
    ~FrameClient();
    FrameClient(const FrameClient&) = delete;
    FrameClient& operator=(const FrameClient&) = delete;

    // Sends a request (kind 1) with the next sequence number; returns it.
    std::uint32_t request(std::uint16_t commandId, const google::protobuf::MessageLite& body);
    std::uint32_t request(std::uint16_t commandId, const std::string& body = std::string());
    // Sends bytes as they are.
    void sendRaw(const std::string& bytes);

    // The first recorded frame that `match` accepts, waiting up to `timeout`.
    std::optional<Frame> waitFor(const std::function<bool(const Frame&)>& match,
                                 std::chrono::milliseconds timeout = 5s);
    // The answer (kind 2) to the request with this sequence number.
    std::optional<Frame> waitForAnswer(std::uint32_t sequence,
                                       std::chrono::milliseconds timeout = 5s);
    // Waits until `count` frames that `match` accepts have arrived.
    std::vector<Frame> waitForCount(const std::function<bool(const Frame&)>& match,
                                    std::size_t count, std::chrono::milliseconds timeout = 5s);
    std::vector<Frame> frames() const;
    // True once the service closed the connection.
    bool waitClosed(std::chrono::milliseconds timeout = 5s);

    void close();

private:
    void readLoop();

    Poco::Net::StreamSocket m_socket;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Frame> m_frames;
    bool m_closed = false;
    std::uint32_t m_nextSequence = 100;
    std::thread m_reader;
};

} // namespace kora::localservice::test
