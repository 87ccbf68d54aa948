// Keep-alives on real time: the access connection's every 10 s (checked
// every 2.5 s) carrying the current user id under one sequence number, the
// transfer connection's header-only frame every 30 s; neither is logged.

#include "FakeService.h"
#include "IKoraCommon.h"
#include "RecordingNotify.h"
#include "log/SdkLogger.h"
#include "terminal_protocol.pb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <testsupport/TempDir.h>

namespace kora::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// When the n-th frame of a command arrived, as seen by the waiting test.
Clock::time_point waitForNth(const FakeFrameServer& server, std::uint16_t command, std::size_t n,
                             seconds timeout)
{
    EXPECT_TRUE(server.waitForCommand(command, n, timeout)) << std::hex << command << " #" << n;
    return Clock::now();
}

TEST(KeepAliveSlow, IntervalsBodiesAndSequenceNumbersOfBothConnections)
{
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    std::filesystem::create_directory(dir.path() / "log");

    FakeService service;
    RecordingNotify notify;
    IKoraCommon* common = CreateIKoraCommon();
    common->Init(&notify);
    const Clock::time_point started = Clock::now();
    ASSERT_EQ(common->Start(), 1);

    // Logged in on the access connection, no answer yet: user id 0.
    const LogonRequest_t block = service.logonBlock();
    ASSERT_GT(common->Login(&block), 0);
    ASSERT_TRUE(service.access.waitForCommand(Command::Login));
    const Clock::time_point first =
        waitForNth(service.access, Command::AccessKeepAlive, 1, seconds(16));
    EXPECT_GE(first - started, milliseconds(10000));
    EXPECT_LE(first - started, milliseconds(13500));

    // The login answer gives the user id; the next keep-alive carries it
    // under the same sequence number.
    const RecordedFrame login = service.access.framesWithCommand(Command::Login)[0];
    service.answerMtsLogin(200);
    TerminalProtocol::LoginResponse answer;
    answer.mutable_result()->set_code(0);
    answer.mutable_result()->set_msg("ok");
    answer.set_user_id(77001);
    answer.set_mts_ip("127.0.0.1");
    answer.set_mts_port(service.mts.port());
    ASSERT_TRUE(service.access.send(
        makeFrame(Command::Login, FrameKind::Answer, login.header.sequence, 200, answer)));
    ASSERT_TRUE(notify.waitFor("RegisterInterestNotify"));

    const Clock::time_point second =
        waitForNth(service.access, Command::AccessKeepAlive, 2, seconds(16));
    EXPECT_GE(second - first, milliseconds(9900));
    EXPECT_LE(second - first, milliseconds(13000));

    const std::vector<RecordedFrame> keepAlives =
        service.access.framesWithCommand(Command::AccessKeepAlive);
    ASSERT_EQ(keepAlives.size(), 2u);
    TerminalProtocol::KeepaliveRequest before;
    TerminalProtocol::KeepaliveRequest after;
    ASSERT_TRUE(before.ParseFromString(keepAlives[0].body));
    ASSERT_TRUE(after.ParseFromString(keepAlives[1].body));
    EXPECT_EQ(before.user_id(), 0u);
    EXPECT_EQ(after.user_id(), 77001u);
    EXPECT_EQ(keepAlives[0].header.sequence, keepAlives[1].header.sequence);
    EXPECT_EQ(keepAlives[1].header.kind, FrameKind::Request);
    EXPECT_EQ(keepAlives[1].header.bodyLength, keepAlives[1].body.size());

    // The transfer keep-alive: not before 30 s after the thread started, a
    // bare header.
    const Clock::time_point transfer =
        waitForNth(service.mts, Command::TransmitKeepAlive, 1, seconds(25));
    EXPECT_GE(transfer - started, milliseconds(30000));
    const RecordedFrame mtsKeepAlive = service.mts.framesWithCommand(Command::TransmitKeepAlive)[0];
    EXPECT_EQ(mtsKeepAlive.bytes(), makeFrame(Command::TransmitKeepAlive, FrameKind::Request,
                                              mtsKeepAlive.header.sequence, 200));

    // Reported through OnLog, never written to the SDK log either way (the
    // access server answers each keep-alive).
    int reported = 0;
    for (const Call& call : notify.calls()) {
        reported +=
            call.name == "OnLog" && call.text.find("command_id=0x4102") != std::string::npos;
    }
    EXPECT_GE(reported, 2);
    common->Stop();
    common->Release();
    detail::reopenSdkLog();
    const std::string log = testsupport::readFile(dir.path() / "log" / "SDKLog.txt");
    EXPECT_NE(log.find("send command_id=0x4101"), std::string::npos);
    EXPECT_EQ(log.find("0x4102"), std::string::npos);
    EXPECT_EQ(log.find("0x4200"), std::string::npos);
}

} // namespace
} // namespace kora::test
