#pragma once

// A loopback stand-in for the access server or the message transfer server:
// it listens on 127.0.0.1 (an ephemeral port unless one is given), accepts
// one client at a time, records every frame the client sends and answers
// with scripted frames.
//
//     FakeFrameServer server;                        // listening
//     server.onCommand(0x4101, [](const RecordedFrame& f) {
//         return std::vector<std::string>{makeFrame(0x4101, 2, f.header.sequence, 200, body)};
//     });
//     ... let the library connect to server.port() ...
//     ASSERT_TRUE(server.waitForFrames(1));
//     server.frames()[0].header.commandId;          // what arrived
//     server.send(bytes);  server.sendPieces({a, b}); // push to the client
//     server.setStalled(true);                       // stop reading
//     server.closeClient();                          // drop the connection
//     server.stop(); server.restart();               // same port again
//
// Every method may be called from any thread. Responders run on the server's
// thread.

#include "transport/PacketHeader.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace google::protobuf {
class MessageLite;
}

namespace kora::test {

struct RecordedFrame
{
    PacketHeader header{};
    std::string body;   // exactly header.bodyLength bytes
    int connection = 0; // 1 for the first accepted client, 2 for the next...

    // The frame as it was on the wire (header then body).
    std::string bytes() const;
};

// A frame of `commandId` and `kind` with the given sequence number, status
// and body; the constant header bytes are those the library writes.
std::string makeFrame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                      std::uint16_t status, const std::string& body = std::string());
std::string makeFrame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                      std::uint16_t status, const google::protobuf::MessageLite& body);

class FakeFrameServer
{
public:
    using Responder = std::function<std::vector<std::string>(const RecordedFrame&)>;

    // Listens on 127.0.0.1 at `port` (0: an ephemeral port).
    explicit FakeFrameServer(std::uint16_t port = 0);
    ~FakeFrameServer();
    FakeFrameServer(const FakeFrameServer&) = delete;
    FakeFrameServer& operator=(const FakeFrameServer&) = delete;

    std::uint16_t port() const { return m_port; }

    // When a frame with this command id arrives, the responder's frames go
    // back to the client at once, in order. A later call replaces it.
    void onCommand(std::uint16_t commandId, Responder responder);

    // Writes bytes to the connected client: all at once, or piece by piece
    // with a short pause between pieces so that they arrive apart. False when
    // no client is connected or the write failed.
    bool send(const std::string& bytes);
    bool sendPieces(const std::vector<std::string>& pieces,
                    std::chrono::milliseconds gap = std::chrono::milliseconds(30));

    // While stalled the server reads nothing (the client's sends back up).
    void setStalled(bool stalled);
    // Closes the connection to the current client; the server keeps listening.
    void closeClient();
    // Stops listening and drops the client; restart() listens again on the
    // same port.
    void stop();
    void restart();

    std::vector<RecordedFrame> frames() const;
    std::vector<RecordedFrame> framesWithCommand(std::uint16_t commandId) const;
    // Waits until at least `count` frames (of the command, if given) arrived.
    bool waitForFrames(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForCommand(std::uint16_t commandId, std::size_t count = 1,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Clients accepted so far, and whether one is connected now.
    int acceptedCount() const;
    bool hasClient() const;
    bool waitForClient(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForAccepted(int count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits until the current client has gone (the library closed it).
    bool waitForClientGone(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void listen();
    void run();
    void wakeLoop();
    void dropClientLocked();
    void readFromClient();
    bool writeAll(int fd, const char* data, std::size_t size);

    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::uint16_t, Responder> m_responders;
    std::vector<RecordedFrame> m_frames;
    std::string m_pending; // bytes of an incomplete frame
    int m_listenFd = -1;
    int m_clientFd = -1;
    int m_wakePipe[2] = {-1, -1};
    int m_accepted = 0;
    bool m_stalled = false;
    bool m_quit = false;
    std::mutex m_writeMutex; // one writer at a time on the client socket
    std::thread m_thread;
};

} // namespace kora::test
