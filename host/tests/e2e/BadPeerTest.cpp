// A peer that misbehaves: the loopback service runs in this process, and the
// test writes frames of its own choosing into the connections it keeps with
// a host (between the service's own frames, never inside one): bodies that
// do not parse, commands nobody knows, a flood of room notices, a chat line
// far beyond a message record and a frame larger than any receiver accepts.
// The host logs what it cannot use and goes on working.

#include "HostHarness.h"
#include "LocalService.h"
#include "MessageTransferServer.pb.h"
#include "net/FrameCodec.h"
#include "rooms/RoomProfiles.h"
#include "roomserver-v1.74.pb.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <testsupport/TempDir.h>

namespace hosttest {
namespace {

using kora::PacketHeader;
using kora::localservice::encodeFrame;
using kora::localservice::encodePush;
using kora::localservice::GroupKey;
using kora::localservice::LocalService;
using kora::localservice::Session;

constexpr std::uint64_t kRoom = 1001;
constexpr std::uint64_t kAlice = 10001;
constexpr std::uint64_t kBob = 10002;
constexpr std::uint16_t kDownlinkGroupMessage = 0x4224;
constexpr std::uint16_t kDownlinkMessage = 0x4222;

std::size_t at(ChildProcess& process, const std::string& pattern, std::size_t from = 0,
               std::chrono::milliseconds timeout = 15s)
{
    const auto index = process.waitForLine(std::regex(pattern), from, timeout);
    if (!index) {
        throw std::runtime_error("no line matching /" + pattern + "/ after line " +
                                 std::to_string(from) + "; output ends with:\n" + process.tail());
    }
    return *index;
}

std::string hubLine(const std::string& text)
{
    return "^" + escapeRegex(text) + "$";
}

std::size_t readyForChat(ChildProcess& host, std::size_t from)
{
    host.writeLine("say (ready)");
    return at(host, hubLine("room UpDataUI_RecvSendGroupMsgResponse_signle(0)"), from);
}

// A room notice or chat line as the service pushes it to a room's members.
std::string roomFrame(std::uint64_t from, std::uint32_t messageType, const std::string& payload)
{
    const GroupKey group{kRoom, kora::localservice::kRoomGroupType};
    return encodePush(kDownlinkGroupMessage,
                      kora::localservice::downlinkGroupMessage(group, from, payload, messageType));
}

std::string userCameIn(std::uint64_t userId)
{
    kora::localservice::SeedUser user;
    user.id = userId;
    user.lumoid = 900000 + userId;
    user.nickName = "guest " + std::to_string(userId);
    return roomFrame(userId, kora::localservice::RoomNotice::UserOnline,
                     kora::localservice::roomUserInfo(user, nullptr).SerializeAsString());
}

std::string userLeft(std::uint64_t userId)
{
    roomserver::user_close notice;
    notice.set__operator_uid(userId);
    notice.set__channel_id(kRoom);
    notice.set__by_operator_uid(userId);
    notice.set__close_type_(roomserver::close_default);
    return roomFrame(userId, kora::localservice::RoomNotice::ExitChannel,
                     notice.SerializeAsString());
}

// A header that announces a body one byte larger than any receiver takes.
std::string oversizedHeader()
{
    std::string frame = encodeFrame(kDownlinkGroupMessage, kora::FrameKind::Push, 77,
                                    kora::kStatusOk, std::string());
    PacketHeader header{};
    std::memcpy(&header, frame.data(), sizeof header);
    header.bodyLength = kora::kMaxBodyLength + 1;
    std::memcpy(frame.data(), &header, sizeof header);
    return frame;
}

enum class Link
{
    Access,
    Mts
};

class BadPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        kora::localservice::ServiceOptions options;
        options.accessPort = 0;
        options.mtsPort = 0;
        options.lbPort = 0;
        options.webPort = 0;
        service = std::make_unique<LocalService>(
            kora::localservice::SeedStore::fromFile(KORA_LOCALSERVICE_SEED), options);
        service->start();
    }

    void TearDown() override
    {
        alice.reset();
        bob.reset();
        service->stop();
    }

    std::unique_ptr<ChildProcess> host(const HostLogin& login)
    {
        const std::filesystem::path folder = dir.path() / login.user;
        std::filesystem::create_directories(folder);
        return startHost(login, service->lbPort(), service->webPort(), folder.string());
    }

    std::string folderOf(const std::string& user) const { return (dir.path() / user).string(); }

    // Writes frames into the service's connection with a user, in order.
    void inject(std::uint64_t userId, Link link, const std::vector<std::string>& frames)
    {
        auto lock = service->state().lock();
        Session* session = service->state().session(userId);
        ASSERT_NE(session, nullptr);
        const auto& connection = link == Link::Access ? session->access : session->mts;
        ASSERT_TRUE(connection);
        for (const std::string& frame : frames) {
            ASSERT_TRUE(connection->post(frame));
        }
    }

    testsupport::TempDir dir;
    std::unique_ptr<LocalService> service;
    std::unique_ptr<ChildProcess> alice;
    std::unique_ptr<ChildProcess> bob;
};

TEST_F(BadPeerTest, TheHostLogsWhatItCannotUseAndGoesOn)
{
    alice = host({"alice", "alice-pw", kRoom});
    std::size_t aliceAt = at(*alice, "^host entered room=1001 user=10001$");
    bob = host({"bob", "bob-pw", kRoom});
    std::size_t bobAt = at(*bob, "^host entered room=1001 user=10002$");
    aliceAt = readyForChat(*alice, aliceAt);
    bobAt = readyForChat(*bob, bobAt);

    // Frames that cannot be used, on both connections.
    static const char kGarbage[] = "\xff\xff\xff\xff\x0f garbage \x00\x01";
    const std::string garbage(kGarbage, sizeof kGarbage - 1);
    inject(kAlice, Link::Mts,
           {
               encodeFrame(kDownlinkGroupMessage, kora::FrameKind::Push, 11, 200, garbage),
               roomFrame(kBob, kora::localservice::RoomNotice::UserOnline, garbage),
               roomFrame(kBob, 2999, "notice of a type nobody knows"),
               encodeFrame(kDownlinkMessage, kora::FrameKind::Push, 12, 200, garbage),
               encodeFrame(0x42ff, kora::FrameKind::Push, 13, 200, "unknown command"),
               encodeFrame(0x42fe, kora::FrameKind::Answer, 99999, 500, std::string()),
           });
    inject(kAlice, Link::Access,
           {
               encodeFrame(0x3008, kora::FrameKind::Answer, 99998, 200, garbage),
               encodeFrame(0x3fff, kora::FrameKind::Push, 14, 200, garbage),
               encodeFrame(0x41ff, kora::FrameKind::Push, 15, 200, "unknown command"),
               encodeFrame(0x4115, kora::FrameKind::Push, 16, 200, std::string()),
           });

    // Real traffic after it still arrives.
    bob->writeLine("say after the garbage");
    aliceAt =
        at(*alice, hubLine(R"(room UpDataUI_RecvPublicChatMsg_signle(10002, "after the garbage"))"),
           aliceAt);

    // A flood of room notices: a thousand guests come in, then leave again.
    constexpr std::uint64_t kFirstGuest = 20001;
    constexpr int kGuests = 1000;
    std::vector<std::string> arrivals;
    std::vector<std::string> departures;
    for (int i = 0; i < kGuests; ++i) {
        arrivals.push_back(userCameIn(kFirstGuest + i));
        departures.push_back(userLeft(kFirstGuest + i));
    }
    inject(kAlice, Link::Mts, arrivals);
    aliceAt = at(*alice, "^host users room=1001 count=1002 ids=10001,10002,20001,", aliceAt, 30s);
    inject(kAlice, Link::Mts, departures);
    aliceAt = at(*alice, "^host users room=1001 count=2 ids=10001,10002$", aliceAt, 30s);
    EXPECT_EQ(alice->findLines(std::regex(R"(^room UpDataUI_NotifyExitChannel_signle\(2\d{4}\)$)"))
                  .size(),
              static_cast<std::size_t>(kGuests));

    // A chat line far longer than a message record is cut, not refused.
    inject(kAlice, Link::Mts, {roomFrame(kBob, 1, std::string(100000, 'x'))});
    aliceAt = at(*alice, "^room UpDataUI_RecvPublicChatMsg_signle\\(10002, \"x{1000,8192}\"\\)$",
                 aliceAt);

    // A frame no receiver accepts ends that connection: the host logs it,
    // reconnects, logs in again and is back in the room.
    const std::size_t beforeBigFrame = alice->lineCount();
    inject(kAlice, Link::Mts, {oversizedHeader()});
    at(*alice, "^host disconnected$", beforeBigFrame);
    const std::size_t again =
        at(*alice, R"(^host login ok user=10001 nick="Alice" again=1$)", beforeBigFrame, 30s);
    aliceAt = at(*alice, "^host entered room=1001 user=10001$", again);
    aliceAt = readyForChat(*alice, aliceAt);
    bob->writeLine("say after the big frame");
    at(*alice, hubLine(R"(room UpDataUI_RecvPublicChatMsg_signle(10002, "after the big frame"))"),
       aliceAt);
    alice->writeLine("say still here");
    at(*bob, hubLine(R"(room UpDataUI_RecvPublicChatMsg_signle(10001, "still here"))"), bobAt);

    // Both end cleanly.
    alice->writeLine("quit");
    bob->writeLine("quit");
    EXPECT_EQ(alice->waitExit(), 0) << alice->tail();
    EXPECT_EQ(bob->waitExit(), 0) << bob->tail();

    // The network library's log in the host's folder names what it dropped.
    const std::string log = testsupport::readFile(folderOf("alice") + "/log/SDKLog.txt");
    EXPECT_NE(log.find("packet too big! command_id=0x4224,size=2097153"), std::string::npos);
    EXPECT_NE(log.find("recv command_id=0x42ff"), std::string::npos);
    EXPECT_NE(log.find("recv command_id=0x41ff"), std::string::npos);
}

} // namespace
} // namespace hosttest
