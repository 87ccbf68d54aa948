#pragma once

// Two loopback servers that speak the service's frames well enough for a
// login through the real network library: the access server answers the
// login (0x4101) with a login answer that names the message transfer
// server, and keep-alives with an empty answer; the message transfer server
// answers its login (0x4201) with status 200. Both listen on 127.0.0.1 at
// ephemeral ports and record every frame they receive.
//
// The answer bodies are encoded here by hand (a few varint and length
// fields), so the test needs no second copy of the generated message code,
// which lives in the network library alone.

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CoreFrame
{
    std::uint16_t commandId = 0;
    std::uint8_t kind = 0;
    std::uint16_t status = 0;
    std::uint32_t sequence = 0;
    std::string body;
};

struct CoreLoginAnswer
{
    std::uint32_t code = 0;
    std::string msg = "ok";
    std::uint64_t userId = 0;
    std::uint64_t lumoNumber = 0;
    std::string nickName;
    std::string avatar;
    std::string token;
};

class CoreFrameServer
{
public:
    CoreFrameServer();
    ~CoreFrameServer();
    CoreFrameServer(const CoreFrameServer&) = delete;
    CoreFrameServer& operator=(const CoreFrameServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Answers to send for a received frame (runs on the server's thread).
    void setResponder(std::function<std::vector<std::string>(const CoreFrame&)> responder);
    std::vector<CoreFrame> frames() const;
    bool waitForCommand(std::uint16_t commandId, int timeoutMs = 10000) const;

    static std::string frame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                             std::uint16_t status, const std::string& body);

private:
    void run();
    void serve(int client);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<CoreFrame> m_frames;
    std::function<std::vector<std::string>(const CoreFrame&)> m_responder;
    std::thread m_thread;
};

class CoreLoopbackService
{
public:
    explicit CoreLoopbackService(const CoreLoginAnswer& answer);

    // The protobuf body of the login answer, naming the transfer server.
    static std::string loginAnswerBody(const CoreLoginAnswer& answer, const std::string& mtsIp,
                                       std::uint32_t mtsPort);
    // The text field of a received login request (field 1: the login name).
    static std::string loginNameOf(const std::string& loginBody);

    CoreFrameServer access;
    CoreFrameServer transfer;
};
