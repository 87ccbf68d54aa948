#pragma once

// The loopback service, started once in the fuzz target's own process on
// ephemeral ports, and a peer that speaks to it over 127.0.0.1 the way any
// client does: so that every input goes the whole way a peer's bytes go
// (accept, the event loop's reading, the workers, the handlers).
//
// A finding is what a sanitizer reports, a process that dies, or a service
// that stops answering (the peer then aborts with a message saying so).

#include "LocalService.h"
#include "net/FrameCodec.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kora::fuzz {

// Started at the first call, from the seed in the source tree; stopped at exit.
localservice::LocalService& service();

// Reports a service that stopped answering as a finding (aborts). With
// KORA_FUZZ_STACKS=1 the stacks of all threads are printed first (gdb).
[[noreturn]] void serviceHangs(const std::string& what);

// A blocking TCP connection to 127.0.0.1:port; -1 when none (errno tells).
int connectTo(std::uint16_t port);
// Closes with a reset, leaving no TIME_WAIT on either side: at thousands of
// connections a second those would use up the loopback's ephemeral ports,
// for every program on the machine.
void closeConnection(int fd);

// The seed's owner of room 1001: the user whose session the targets use.
constexpr std::uint64_t kUserId = 10003;
constexpr const char* kUserLogin = "carol";
constexpr const char* kUserPassword = "carol-pw";
constexpr std::uint64_t kRoomId = 1001;

// A blocking connection to one of the service's frame ports.
class FramePeer
{
public:
    enum class Outcome { Answered, Closed, TimedOut };

    explicit FramePeer(std::uint16_t port);
    ~FramePeer();
    FramePeer(const FramePeer&) = delete;
    FramePeer& operator=(const FramePeer&) = delete;

    bool open() const { return m_fd >= 0; }
    // False once the service closed the connection.
    bool send(const std::string& bytes);
    // Reads frames until the answer (kind 2) with this sequence number has
    // come; pushes and other answers are dropped on the way.
    Outcome awaitAnswer(std::uint32_t sequence, std::chrono::milliseconds timeout,
                        localservice::Frame* answer = nullptr);
    // Closes the sending side and waits until the service has closed the
    // connection (Closed), dropping what it still sends.
    Outcome finishAndAwaitClose(std::chrono::milliseconds timeout);
    // Sends a request and waits for its answer; none when the service
    // closed the connection (one that never comes is a finding).
    std::optional<localservice::Frame> call(std::uint16_t command, const std::string& body);

private:
    // Waits until `deadline` for bytes and appends what came to `into`;
    // Closed or TimedOut when the wait is over, nothing while it goes on.
    std::optional<Outcome> readSome(std::chrono::steady_clock::time_point deadline,
                                    std::string* into);

    int m_fd = -1;
    std::string m_received;
    std::uint32_t m_nextSequence = 0x70000000;
};

// How long an answer may take before the service counts as hung (a
// sanitized build on a busy machine is slow; an honest answer takes
// milliseconds).
constexpr std::chrono::seconds kAnswerDeadline{20};

} // namespace kora::fuzz
