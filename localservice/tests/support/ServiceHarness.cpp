/*
 * Starts a service inside the test process and brings raw users into it. The startService()
 * overloads fill in seed and options and end in the one that starts the service. A user logs in on
 * the access connection first, because its answer holds the id, the token and the port needed for
 * the message-transfer login. Entering a room needs both connections: interests go over message
 * transfer, the entry itself over access. The call() helpers pair each request with its answer by
 * sequence number.
 */
#include "ServiceHarness.h"

#include "testsupport/TempDir.h"
#include "util/JsonText.h"

#include <json/json.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <stdexcept>

namespace kora::localservice::test {

SeedStore shippedSeed()
{
    return SeedStore::fromFile(KORA_LOCALSERVICE_SOURCE_SEED);
}

Json::Value shippedSeedJson()
{
    std::ifstream file(KORA_LOCALSERVICE_SOURCE_SEED);
    std::stringstream text;
    text << file.rdbuf();
    Json::Value seed;
    std::string errors;
    if (!parseJson(text.str(), seed, errors)) {
        throw std::runtime_error("the shipped seed does not parse: " + errors);
    }
    return seed;
}

ServiceOptions testOptions(const std::string& runFolder)
{
    // Folders made here live until the test program ends.
    static std::vector<std::unique_ptr<testsupport::TempDir>> folders;
    // Each call adds a folder of its own, so services started side by side do not share a picture
    // root.
    folders.push_back(std::make_unique<testsupport::TempDir>());
    ServiceOptions options;
    // Port 0 lets the system pick a free port; the real one is asked of the running service, as
    // with accessPort().
    options.accessPort = 0;
    options.mtsPort = 0;
    options.lbPort = 0;
    options.webPort = 0;
    options.mediaAddress = "127.0.0.1:9999";
    options.runFolder = runFolder;
    options.pictureRoot = (folders.back()->path() / "pictures").string();
    return options;
}

std::unique_ptr<LocalService> startService(const std::string& runFolder)
{
    return startService(testOptions(runFolder));
}

std::unique_ptr<LocalService> startService(ServiceOptions options)
{
    return startService(shippedSeed(), std::move(options));
}

std::unique_ptr<LocalService> startService(SeedStore seed, ServiceOptions options)
{
    // Process-wide: a write to a connection the other end has closed then fails with an error
    // instead of ending the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // Set again here because options can come from any caller; ports chosen by a test are
    // overwritten.
    options.accessPort = 0;
    options.mtsPort = 0;
    options.lbPort = 0;
    options.webPort = 0;
    auto service = std::make_unique<LocalService>(std::move(seed), options);
    service->start();
    return service;
}

TerminalProtocol::LoginRequest loginRequest(const std::string& name, const std::string& password)
{
    TerminalProtocol::LoginRequest request;
    request.set_login_name(name);
    request.set_password(password);
    request.set_online_state(1);
    request.set_terminal_type(6);
    request.set_mac_addr("00-11-22-33-44-55");
    request.set_has_camera(0);
    request.set_login_type(0);
    return request;
}

Frame call(FrameClient& client, std::uint16_t commandId, const google::protobuf::MessageLite& body)
{
    // The partial form skips protobuf's check for required fields, so an incomplete message can be
    // sent as well.
    return call(client, commandId, body.SerializePartialAsString());
}

Frame call(FrameClient& client, std::uint16_t commandId, const std::string& body)
{
    const std::uint32_t sequence = client.request(commandId, body);
    const std::optional<Frame> answer = client.waitForAnswer(sequence);
    // waitForAnswer() gives up after its default five seconds. An answer with an error status is
    // still an answer and is returned, not thrown.
    if (!answer) {
        throw std::runtime_error("no answer to command " + std::to_string(commandId));
    }
    return *answer;
}

Frame accessLogin(LocalService& service, TestUser& user, const std::string& name,
                  const std::string& password)
{
    // Replaces any access connection the user already had; the old client closes and joins its
    // reader.
    user.access = std::make_unique<FrameClient>(service.accessPort());
    const Frame answer = call(*user.access, Cmd::Login, loginRequest(name, password));
    user.login.ParseFromString(answer.body);
    user.id = user.login.user_id();
    user.token = user.login.token();
    // Returned without judging it, so a test can look at a refused login; loginUser() is the
    // variant that throws.
    return answer;
}

TestUser loginUser(LocalService& service, const std::string& name, const std::string& password)
{
    TestUser user;
    accessLogin(service, user, name, password);
    // The access login reports refusal by a result code in the body, the message-transfer login
    // below by the status in the frame header.
    if (user.login.result().code() != 0) {
        throw std::runtime_error("login of " + name + " refused: " + user.login.result().msg());
    }
    user.mts = std::make_unique<FrameClient>(static_cast<std::uint16_t>(user.login.mts_port()));
    lumo_mts::LoginRequest request;
    request.set_user_id(user.id);
    request.set_dev_type(6);
    request.set_token(user.token);
    request.mutable_access_addr()->set_ip("127.0.0.1");
    request.mutable_access_addr()->set_port(service.accessPort());
    const Frame answer = call(*user.mts, Cmd::MtsLogin, request);
    if (answer.header.status != kStatusOk) {
        throw std::runtime_error("message-transfer login of " + name + " refused");
    }
    return user;
}

void registerRoomInterest(TestUser& user, std::uint64_t roomId)
{
    // One request for the room and one for the number with all bits set, 18446744073709551615.
    // Both go over user.mts, so the user must have come through loginUser(), not just
    // accessLogin().
    for (std::uint64_t number : {roomId, ~std::uint64_t{0}}) {
        lumo_mts::RegisterInterestGroupIdRequest request;
        request.set_user_id(user.id);
        lumo_im_group::GroupId* group = request.add_groupid_list();
        group->set_number(number);
        group->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
        if (call(*user.mts, Cmd::RegisterInterest, request).header.status != kStatusOk) {
            throw std::runtime_error("interest registration refused");
        }
    }
}

Frame enterRoom(TestUser& user, std::uint64_t roomId)
{
    // Interests come first, so that they are in place when the entry takes effect. A refused
    // interest throws, while a refused entry is left to the caller in the returned status.
    registerRoomInterest(user, roomId);
    roomserver::enter_info request;
    request.set__uid(user.id);
    request.set__channel_id(roomId);
    request.set__cmd(roomserver::platform_pc);
    request.set__lumoid(0);
    return call(*user.access, Cmd::EnterChannel, request);
}

std::vector<lumo_mts::DownlinkGroupMessageRequest>
waitForGroupMessages(FrameClient& client, std::uint32_t messageType, std::size_t count,
                     std::chrono::milliseconds timeout)
{
    // On a time-out this yields fewer than `count` messages, so callers should check the size
    // before indexing. It can also yield more, as every match recorded so far is returned.
    const std::vector<Frame> frames = client.waitForCount(
        [messageType](const Frame& frame) {
            lumo_mts::DownlinkGroupMessageRequest message;
            // The command id is tested first, so bodies of other commands are never parsed as
            // group messages.
            return frame.header.commandId == Cmd::DownlinkGroupMessage
                   && message.ParseFromString(frame.body) && message.message_type() == messageType;
        },
        count, timeout);
    std::vector<lumo_mts::DownlinkGroupMessageRequest> messages;
    for (const Frame& frame : frames) {
        messages.push_back(parse<lumo_mts::DownlinkGroupMessageRequest>(frame));
    }
    return messages;
}

std::vector<lumo_mts::DownlinkGroupMessageRequest> groupMessages(const FrameClient& client)
{
    std::vector<lumo_mts::DownlinkGroupMessageRequest> messages;
    // Works on a copy of what has arrived by now and does not wait; a message still on its way is
    // not in the result.
    for (const Frame& frame : client.frames()) {
        if (frame.header.commandId == Cmd::DownlinkGroupMessage) {
            messages.push_back(parse<lumo_mts::DownlinkGroupMessageRequest>(frame));
        }
    }
    return messages;
}

} // namespace kora::localservice::test
