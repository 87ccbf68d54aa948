#pragma once

// The service in-process on ephemeral ports, and users that log in to it the
// way the client does: the access login, then the message-transfer login
// with the token of the access answer.

#include "FrameClient.h"
#include "LocalService.h"

#include "MessageTransferServer.pb.h"
#include "roomserver-v1.74.pb.h"
#include "terminal_protocol.pb.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kora::localservice::test {

// The seed's room 1001 and its users (localservice/seed.json).
constexpr std::uint64_t kRoom = 1001;
constexpr std::uint64_t kAlice = 10001;
constexpr std::uint64_t kBob = 10002;
constexpr std::uint64_t kCarol = 10003;
constexpr std::uint64_t kDave = 10004;
constexpr std::uint64_t kErin = 10005;

// The seed that ships with the service, and its JSON text parsed (for tests
// that change a part of it and make a SeedStore of it with fromJsonText).
SeedStore shippedSeed();
Json::Value shippedSeedJson();

// The options of a test service: every port 0, a fixed media address, the
// given run folder (empty: the database in memory, the certificates in a
// private folder) and a picture root of its own, "pictures" in a fresh
// folder removed when the test program ends.
ServiceOptions testOptions(const std::string& runFolder = std::string());

// Starts the service from the shipped seed with testOptions(runFolder).
std::unique_ptr<LocalService> startService(const std::string& runFolder = std::string());
// The same with options of one's own (the ports are made ephemeral).
std::unique_ptr<LocalService> startService(ServiceOptions options);
// The same with a seed of one's own.
std::unique_ptr<LocalService> startService(SeedStore seed, ServiceOptions options);

struct TestUser
{
    std::uint64_t id = 0;
    std::string token;
    TerminalProtocol::LoginResponse login;
    std::unique_ptr<FrameClient> access;
    std::unique_ptr<FrameClient> mts; // null until the message-transfer login
};

// Command ids the tests use.
namespace Cmd {
constexpr std::uint16_t Login = 0x4101;
constexpr std::uint16_t KeepAlive = 0x4102;
constexpr std::uint16_t Logout = 0x4103;
constexpr std::uint16_t Kick = 0x4104;
constexpr std::uint16_t FriendIds = 0x4105;
constexpr std::uint16_t UserInfo = 0x410a;
constexpr std::uint16_t FriendState = 0x4115;
constexpr std::uint16_t MtsKeepAlive = 0x4200;
constexpr std::uint16_t MtsLogin = 0x4201;
constexpr std::uint16_t RegisterInterest = 0x4211;
constexpr std::uint16_t UplinkMessage = 0x4221;
constexpr std::uint16_t DownlinkMessage = 0x4222;
constexpr std::uint16_t UplinkGroupMessage = 0x4223;
constexpr std::uint16_t DownlinkGroupMessage = 0x4224;
constexpr std::uint16_t EnterChannel = 0x3008;
constexpr std::uint16_t ExitChannel = 0x3108;
constexpr std::uint16_t ChannelBlackList = 0x3104;
constexpr std::uint16_t SendGift = 0x300d;
constexpr std::uint16_t AccountBalance = 0x303f;
constexpr std::uint16_t OnlineUsers = 0x3023;
constexpr std::uint16_t ShowUserInfo = 0x3102;
constexpr std::uint16_t GiftCatalogue = 0x310d;
} // namespace Cmd

TerminalProtocol::LoginRequest loginRequest(const std::string& name, const std::string& password);

// The access login alone; the answer frame is in `user.login` when it parsed.
// Returns the answer frame (throws when none arrives).
Frame accessLogin(LocalService& service, TestUser& user, const std::string& name,
                  const std::string& password);
// Access login and message-transfer login; throws unless both succeed.
TestUser loginUser(LocalService& service, const std::string& name, const std::string& password);

// Sends a request and waits for its answer (throws when none arrives).
Frame call(FrameClient& client, std::uint16_t commandId, const google::protobuf::MessageLite& body);
Frame call(FrameClient& client, std::uint16_t commandId, const std::string& body);

// Registers the room's two interest groups as the client does on entering.
void registerRoomInterest(TestUser& user, std::uint64_t roomId);
// Registers interest, then enters; returns the entering answer.
Frame enterRoom(TestUser& user, std::uint64_t roomId);

// Parses a frame's body; throws when it does not parse.
template <typename Message>
Message parse(const Frame& frame)
{
    Message message;
    if (!message.ParseFromString(frame.body)) {
        throw std::runtime_error("body of command " + std::to_string(frame.header.commandId)
                                 + " does not parse as " + message.GetTypeName());
    }
    return message;
}

// The group message pushes of `client` of one message type (room notices
// have types 2000 and up), parsed; waits until `count` of them arrived.
std::vector<lumo_mts::DownlinkGroupMessageRequest>
waitForGroupMessages(FrameClient& client, std::uint32_t messageType, std::size_t count = 1,
                     std::chrono::milliseconds timeout = 5s);

// All group message pushes received so far, of any type.
std::vector<lumo_mts::DownlinkGroupMessageRequest> groupMessages(const FrameClient& client);

} // namespace kora::localservice::test
