#pragma once

// Hostile peers for tests: sockets that open a request (or a frame) and
// then send the rest a piece at a time, every `interval`, from one thread,
// as a peer that wants to hold the service's workers or places would.
//
//     SlowPeers bodies(port, 40, SlowPeers::Kind::BodyByteByByte);
//     bodies.waitForRounds(2);    // each peer has sent two more pieces

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kora::localservice::test {

class SlowPeers
{
public:
    enum class Kind
    {
        BodyByteByByte,    // a whole POST head announcing a body, then a body byte a piece
        HeaderLineByLine,  // a request line, then a header line a piece
        TlsHelloByteByByte, // a TLS handshake record's first bytes, then a byte a piece
        FrameByteByByte,   // a frame header's first bytes, then a byte a piece (access port)
    };

    SlowPeers(std::uint16_t port, std::size_t count, Kind kind,
              std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~SlowPeers();
    SlowPeers(const SlowPeers&) = delete;
    SlowPeers& operator=(const SlowPeers&) = delete;

    // Waits until every peer has sent `rounds` more pieces than now (or the
    // service closed it); false after `timeout`.
    bool waitForRounds(int rounds, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Peers the service has not closed (as far as a send tells).
    std::size_t open() const;

private:
    void run();

    const Kind m_kind;
    const std::chrono::milliseconds m_interval;
    std::vector<int> m_sockets;
    std::vector<bool> m_closed; // guarded by m_mutex
    mutable std::mutex m_mutex;
    std::condition_variable m_roundDone;
    int m_rounds = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kora::localservice::test
