#pragma once

// The common base of the two TCP connections: connect, close, send one frame,
// receive frames into a queue for the process thread, reconnect a dropped
// connection once reconnection is armed.

#include "transport/CPacketBuilder.h"
#include "transport/KoraGlobalObject.h"
#include "transport/PacketHeader.h"
#include "transport/PacketQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Poco::Net {
class StreamSocket;
}
namespace google::protobuf {
class MessageLite;
}

namespace kora {
namespace dispatch {
class ImDispatcher;
class ShowResponseDispatcher;
} // namespace dispatch

// Progress of the frame being received; all zero when none is under way.
struct ReceiveState
{
    std::uint8_t headerDone = 0;
    std::uint32_t headerBytes = 0;
    std::uint32_t bodyBytes = 0;
    PacketHeader header{};
    char* buffer = nullptr;
    std::uint32_t totalSize = 0;
    // The socket the partial frame came from: a frame is never continued on
    // another socket (after a close or a reconnection it is discarded).
    std::uint64_t socketGeneration = 0;
};

// Time limits of a connection. A stalled peer blocks a caller at most this
// long: connect 10 s; a frame that is not out within 10 s fails its send
// (each blocking write waits at most a quarter of that).
struct SocketTimeouts
{
    static constexpr int kConnectMs = 10000;
    static constexpr int kSendMs = 10000;
    static constexpr int kSendSliceMs = kSendMs / 4;
    static constexpr int kReadableWaitMs = 1000;
    static constexpr int kReceiveMs = 1000;
};

class CKoraSocket : public KoraGlobalObject
{
public:
    CKoraSocket(const char* name);
    virtual ~CKoraSocket();
    CKoraSocket(const CKoraSocket&) = delete;
    CKoraSocket& operator=(const CKoraSocket&) = delete;

    // Starts the receive, process and reconnect threads once; 1 when they run.
    virtual int Start() { return 0; }
    // Ends the threads (used at process exit) and closes the connection.
    void Stop();
    // Routes one received frame to the decoders that attach installed: a
    // room-server command to the room decoder, any other to the
    // instant-messaging decoder. `login` is the number of the login the
    // frame's connection was opened for (0: the login under way). Their
    // result; 0 for a null frame or when no decoder is installed.
    virtual int ProcessPacket(const char* frame, std::uint64_t login);
    virtual int ResolveServer() { return 0; }

    // 1 when connected (also when already open), 0 on failure (logged and
    // reported through OnSocketError). The connection serves the login
    // under way.
    int Connect();
    // Connect for the login numbered `login`: 0 (nothing is opened) once a
    // newer login has begun.
    int connectForLogin(std::uint64_t login);
    // Closes by request: not reconnected until reconnection is armed again.
    void Close();
    // Close, when the connection was last opened for the login numbered
    // `login` (0: whichever) and no newer login has begun; false otherwise:
    // a newer login's connection, or its connect under way, is left alone.
    bool closeForLogin(std::uint64_t login);
    // Sends one whole frame; 1 when every byte went out. Frames of several
    // threads never interleave.
    int Send(const char* frame, std::uint32_t size);
    // One receive step of the receive thread.
    void ReceivePacket(ReceiveState& state);

    void SetIp(const std::string& ip);
    std::string GetIp() const;
    void SetPort(std::uint16_t port);
    std::uint16_t GetPort() const;

    // Starts the keep-alive thread once; 1 when it runs.
    int StartKeepAlive();
    // A connected server that sends nothing at all for this long is taken
    // for stalled and the connection for lost (the reconnection takes
    // over): it answers every keep-alive, so silence beyond a few of them
    // means it no longer serves. 0 turns the check off.
    void setSilenceLimit(std::chrono::milliseconds limit) { m_silenceLimitMs = limit.count(); }

    // What the message-transfer login answer does to both connections: the
    // reconnect thread watches the connection again. A connection that is
    // down when this happens is marked failed, so that it is repaired rather
    // than taken for healthy. Nothing changes when the connection serves
    // another login than `login` (0: whichever).
    void armReconnect(std::uint64_t login);
    bool isConnected() const { return m_connected.load(); }
    bool hasError() const { return m_error.load(); }
    bool isClosedByUser() const { return m_closedByUser.load(); }
    const CPacketBuilder& packetBuilder() const { return m_packetBuilder; }
    // Frames received but not yet processed are dropped (the library's Stop).
    void dropQueuedFrames() { m_packetQueue.clear(); }
    void setPartner(CKoraSocket* partner) { m_partner.store(partner); }

    static void ProcessThread(void* connection);
    static void ReconnectThread(void* connection);

protected:
    // What both connections' Init do: store the partner and the receiver and
    // replace the decoders with new ones reporting to it. 0 when either
    // argument is null (nothing changes), 1 otherwise.
    int attach(CKoraSocket* partner, IKoraCallBackNotify* notify);
    // Starts receive, process and reconnect threads unless running; logs
    // `startedText` at information level.
    int startThreads(void (*receiveThread)(void*), const char* startedText);
    // Sends one of the connection's own small frames (login, logout): the
    // message behind a request header with the next sequence number, the
    // frame at most 1024 bytes. The frame's sequence number, or 0 when the
    // message is incomplete, too large, or not sent whole.
    std::uint32_t sendOwnMessage(std::uint16_t commandId,
                                 const google::protobuf::MessageLite& message);
    // The keep-alive timing shared by both connections, run on the
    // keep-alive thread until m_keepAliveRunning is cleared: every `checkMs`
    // it looks whether `interval` has passed (on the monotonic clock) since
    // the last keep-alive and, when connected, calls `sendOne`.
    void runKeepAlive(std::chrono::seconds interval, int checkMs,
                      const std::function<void()>& sendOne);
    // The receive loop shared by both connections.
    void receiveLoop();
    // The subclass's keep-alive loop, run on the keep-alive thread while
    // m_keepAliveRunning holds.
    virtual void keepAliveLoop() = 0;
    virtual const char* keepAliveStartedText() const = 0;
    // Runs on the receive thread when a receive step has failed, before the
    // failure takes the connection down (a seam for tests that replace the
    // socket at exactly that moment).
    virtual void onReceiveFailing() {}
    // Waits until connected, told to stop, or `ms` passed.
    void waitConnected(int ms);

    CPacketBuilder m_packetBuilder;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_error{false};
    std::atomic<bool> m_closedByUser{true};
    std::atomic<bool> m_keepAliveRunning{false};
    PacketQueue m_packetQueue;
    std::atomic<CKoraSocket*> m_partner{nullptr};
    std::atomic<std::int64_t> m_silenceLimitMs{0};
    static std::int64_t steadyMilliseconds()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // When the connection in service last received a byte (connecting
    // counts), milliseconds of the steady clock.
    std::atomic<std::int64_t> m_lastHeardMs{0};

private:
    using SocketPtr = std::shared_ptr<Poco::Net::StreamSocket>;
    struct Current
    {
        SocketPtr socket;
        std::uint64_t generation = 0;
        std::uint64_t login = 0;
    };
    Current current() const;
    // Connects unless open. With `recovered` (the reconnect thread's case) the
    // connection is re-armed on success, and *recovered tells whether the
    // partner was already up, decided together with the partner's own
    // reconnection so that exactly one of the two reports the recovery; the
    // connection keeps the login it served. Otherwise the new socket serves
    // `login` (0: the login under way), and is not installed once a newer
    // login has begun.
    int connect(bool* recovered, std::uint64_t login);
    // Takes `socket` out of service when it is still the current one; false
    // for a socket that has already been replaced or closed.
    bool retire(const SocketPtr& socket);
    bool ReceiveSome(Poco::Net::StreamSocket& socket, char* dest, int wanted, int& received);
    void failReceive(const SocketPtr& socket, ReceiveState& state, const std::string& text,
                     int code);
    void resetReceive(ReceiveState& state);
    void reconnectPass();
    void processLoop();

    const char* m_name;
    mutable std::mutex m_socketMutex; // guards the five members below
    SocketPtr m_socket;
    std::uint64_t m_generation = 0;
    std::uint64_t m_closeEpoch = 0;
    std::uint64_t m_login = 0; // the login the connection was last opened for
    std::mutex m_sendMutex; // held while one frame's bytes go out

    mutable std::mutex m_addressMutex;
    std::string m_ip;
    std::uint16_t m_port = 0;

    std::unique_ptr<KoraMessage> m_pendingMessage; // receive thread only

    mutable std::mutex m_dispatchMutex; // guards the two decoders below
    std::shared_ptr<const dispatch::ShowResponseDispatcher> m_showDispatcher;
    std::shared_ptr<const dispatch::ImDispatcher> m_imDispatcher;

    std::mutex m_threadMutex;
    std::thread m_receiveThread;
    std::thread m_processThread;
    std::thread m_reconnectThread;
    std::thread m_keepAliveThread;
};

// Socket-library errors carry the system's error number; 0 when unknown.
int socketErrorCode(int exceptionCode);

} // namespace kora
