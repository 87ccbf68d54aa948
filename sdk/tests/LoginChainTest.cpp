// The login chain through the public interface: the access login frame, the
// message-transfer connection opened to the address in the answer, its login
// and the answers that complete, refuse or end the login.

#include "LibraryFixture.h"
#include "MessageTransferServer.pb.h"
#include "terminal_protocol.pb.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"
#include "transport/KoraGlobalObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <testsupport/Wait.h>

namespace kora::test {
namespace {

// Fields of packed records are compared as copies: a reference to one may be
// misaligned.
template <typename T> T value(T field)
{
    // GoogleTest binds the arguments of EXPECT_EQ by const reference. Taking the field by value
    // loads it at the call, so that reference binds to the returned temporary and not to a member
    // of a packed record.
    return field;
}

// Cases script the fake servers first, act through the public interface, then wait for a recorded
// callback or frame before asserting, because answers are handled on the library's own threads. A
// check without a wait is sound only for what an earlier wait has already settled.
class LoginChainTest : public LibraryFixture<>
{
protected:
    // Frames are processed in order: once a later frame has been reported,
    // the handler of an earlier one has finished.
    void flushAccessFrames()
    {
        const int before = notify.count("OnCmdResponseRecv");
        ASSERT_TRUE(
            service.access.send(makeFrame(Command::AccessKeepAlive, FrameKind::Answer, 1, 200)));
        ASSERT_TRUE(notify.waitFor("OnCmdResponseRecv", before + 1));
    }
};

// Compares the frame the access server received with the block handed to Login, first the header,
// then the parsed body. The expected literals have to match what logonBlock fills in.
TEST_F(LoginChainTest, LoginFrameCarriesEveryFieldOfTheBlock)
{
    LogonRequest_t block = service.logonBlock();
    block.mac_addr[0] = '\0'; // an empty text still goes on the wire
    // A positive result is the sequence number written into the frame header; zero means that
    // nothing was sent. The receiver later gets the same number with the answer and can pair the
    // two.
    const int seq = common->Login(&block);
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(service.access.waitForCommand(Command::Login));
    // Indexing the first frame relies on the asserted wait above; without it the list could still
    // be empty.
    const RecordedFrame frame = service.access.framesWithCommand(Command::Login)[0];
    EXPECT_EQ(frame.header.kind, FrameKind::Request);
    // A request carries status 200 as well, so the status alone does not tell a request from a
    // successful answer; the kind field does.
    EXPECT_EQ(frame.header.status, 200);
    EXPECT_EQ(frame.header.sequence, static_cast<std::uint32_t>(seq));
    EXPECT_EQ(frame.header.fixed2, 1);
    EXPECT_EQ(frame.header.fixed3, 1);
    EXPECT_EQ(frame.header.fixed9, 2);
    EXPECT_EQ(frame.header.fixed12, 4);
    // The header's length counts the body alone, without the header's own bytes.
    EXPECT_EQ(frame.header.bodyLength, frame.body.size());

    TerminalProtocol::LoginRequest request;
    ASSERT_TRUE(request.ParseFromString(frame.body));
    EXPECT_EQ(request.login_name(), "alice");
    EXPECT_EQ(request.login_type(), 3u);
    EXPECT_EQ(request.password(), "secret-pw");
    EXPECT_EQ(request.online_state(), 1u);
    EXPECT_EQ(request.terminal_type(), 6u);
    // Presence is tracked apart from the value in this schema, so an empty address that was set
    // differs from one that was left out. Both checks are needed: the value alone would read the
    // same in either case.
    EXPECT_TRUE(request.has_mac_addr());
    EXPECT_EQ(request.mac_addr(), "");
    // The doubled prefix is right: the field itself is named has_camera, so has_has_camera() tells
    // whether it is present and has_camera() returns its value.
    EXPECT_TRUE(request.has_has_camera());
    EXPECT_EQ(request.has_camera(), 1u);
    EXPECT_TRUE(request.has_login_type());
}

// The connection attempt is made inside Login itself. The count is checked without waiting, so the
// error callback has to arrive before Login returns zero.
TEST_F(LoginChainTest, LoginToAServerThatIsDownReturnsZeroAndSaysWhy)
{
    service.access.stop();
    EXPECT_EQ(login(), 0);
    ASSERT_EQ(notify.count("OnSocketError"), 1);
    // Only the start of the text is fixed. What follows "error msg:" describes the system's error
    // and is left out of the comparison.
    const std::string expected =
        "connect server failed! ip:127.0.0.1,port:" + std::to_string(service.access.port()) +
        ". error msg:";
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with the expected prefix.
    EXPECT_EQ(notify.last("OnSocketError").text.rfind(expected, 0), 0u)
        << notify.last("OnSocketError").text;
    EXPECT_FALSE(CKoraSocketAccess::GetInstance()->isConnected());
}

// Follows one successful login through both servers. Both answers are scripted before login()
// because the chain then runs by itself: the access answer supplies the address, user id and token
// with which the library opens and logs in the second connection.
TEST_F(LoginChainTest, AcceptedLoginOpensAndLogsInTheMessageTransferConnection)
{
    service.answerLogin();
    service.answerMtsLogin(200);
    testing::internal::CaptureStdout();
    const int seq = login();
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(notify.waitFor("RegisterInterestNotify"));
    const std::string out = testing::internal::GetCapturedStdout();

    // The comparison is exact, so a missing, extra or reordered callback fails.
    // RegisterInterestNotify is the last of the chain, which is why waiting for it is enough
    // before looking at the whole list.
    EXPECT_EQ(notify.names(),
              (std::vector<std::string>{"RecvMsg_LoginResponse", "RecvMsg_LoginMtsResponse",
                                        "OnServerConnected", "RegisterInterestNotify"}));
    const Call answer = notify.last("RecvMsg_LoginResponse");
    EXPECT_EQ(answer.seq, seq);
    const auto block = answer.as<LoginResponse_t>();
    // A default LoginAnswer holds what the fake server sends when no other answer is given, so the
    // ids are read from it and not repeated here.
    const LoginAnswer expected;
    EXPECT_EQ(value(block.code), 0);
    EXPECT_EQ(value(block.user_id), expected.userId);
    EXPECT_EQ(value(block.lumo_number), expected.lumoNumber);
    EXPECT_STREQ(block.nick_name, "tester");
    EXPECT_EQ(value(block.avatar_id), 0); // the answer's "77" is not carried
    EXPECT_STREQ(block.avatar, "http://img/avatar.png");
    EXPECT_STREQ(block.token, "token-abc");
    EXPECT_STREQ(block.msg, "login ok");

    const auto mtsBlock = notify.last("RecvMsg_LoginMtsResponse").as<ImStatusResult_t>();
    // Success is translated: the server answered with status 200, but the receiver sees code 0.
    // Failure statuses are passed on unchanged, as the next test shows.
    EXPECT_EQ(value(mtsBlock.code), 0u);
    EXPECT_STREQ(mtsBlock.msg, "ok");
    EXPECT_EQ(out.find("login mts failed"), std::string::npos);

    ASSERT_TRUE(service.mts.waitForCommand(Command::LoginMts));
    const RecordedFrame frame = service.mts.framesWithCommand(Command::LoginMts)[0];
    EXPECT_EQ(frame.header.kind, FrameKind::Request);
    // This callback carries the sequence of the transfer login's own frame. The caller of Login
    // does not get that number back, so it is compared with the recorded frame and not with seq.
    EXPECT_EQ(notify.last("RecvMsg_LoginMtsResponse").seq, static_cast<int>(frame.header.sequence));
    lumo_mts::LoginRequest mtsLogin;
    ASSERT_TRUE(mtsLogin.ParseFromString(frame.body));
    EXPECT_EQ(mtsLogin.user_id(), expected.userId);
    EXPECT_EQ(mtsLogin.dev_type(), 6u);
    EXPECT_EQ(mtsLogin.token(), "token-abc");
    // The second login tells the transfer server which access server the user is on, so the
    // address is that of the first connection and not of the one it travels on.
    EXPECT_EQ(mtsLogin.access_addr().ip(), "127.0.0.1");
    EXPECT_EQ(mtsLogin.access_addr().port(), service.access.port());

    EXPECT_TRUE(isOnline());
    // Reconnection is armed right after the callbacks return.
    for (const CKoraSocket* connection :
         {static_cast<const CKoraSocket*>(CKoraSocketAccess::GetInstance()),
          static_cast<const CKoraSocket*>(CKoraSocketTransmit::GetInstance())}) {
        // A false isClosedByUser is the state in which a lost connection is opened again. The flag
        // is polled since it may still be set when the last callback is recorded.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !connection->isClosedByUser(); }));
        EXPECT_TRUE(connection->isConnected());
        EXPECT_FALSE(connection->hasError());
    }
}

// The access login succeeds in each round and only the transfer login fails. Both connections must
// then close, and neither may be left in the state that reconnects.
TEST_F(LoginChainTest, EveryFailedMessageTransferLoginClosesBothAndSaysWhy)
{
    struct Case
    {
        std::uint16_t status;
        const char* text;
        const char* stdoutLine;
    };
    // The receiver gets the raw status while the printed line uses a small number: 16951 gives 1,
    // 16952 gives 2, and 500, which has no text of its own, gives 3 with "unknown error".
    const Case cases[] = {
        {16951, "重复登陆", "login mts failed, code:1"},
        {16952, "服务器忙", "login mts failed, code:2"},
        {500, "unknown error", "login mts failed, code:3"},
    };
    service.answerLogin();
    int round = 0;
    for (const Case& c : cases) {
        // Recorded calls pile up over the rounds, so round n waits for the nth call; waiting for
        // one call would succeed at once from the second round on.
        ++round;
        service.answerMtsLogin(c.status);
        testing::internal::CaptureStdout();
        ASSERT_GT(login(), 0);
        ASSERT_TRUE(notify.waitFor("RecvMsg_LoginMtsResponse", round)) << c.status;
        // The connections are closed after the callback returns, so seeing the callback is not
        // enough. Both closes are awaited before the state is checked and before the next round
        // logs in.
        ASSERT_TRUE(service.access.waitForClientGone()) << c.status;
        ASSERT_TRUE(service.mts.waitForClientGone()) << c.status;
        const std::string out = testing::internal::GetCapturedStdout();

        const auto block = notify.last("RecvMsg_LoginMtsResponse").as<ImStatusResult_t>();
        EXPECT_EQ(value(block.code), c.status);
        EXPECT_STREQ(block.msg, c.text);
        EXPECT_NE(out.find(c.stdoutLine), std::string::npos) << out;
        EXPECT_TRUE(CKoraSocketAccess::GetInstance()->isClosedByUser());
        EXPECT_TRUE(CKoraSocketTransmit::GetInstance()->isClosedByUser());
        EXPECT_FALSE(isOnline());
    }
    // Checked once after the loop, this covers all three rounds: a failed transfer login never
    // announces a connected server.
    EXPECT_EQ(notify.count("OnServerConnected"), 0);
    EXPECT_EQ(notify.count("RegisterInterestNotify"), 0);
}

// A refusal is judged on the whole 32-bit code, although the block carries
// only its low 16 bits; a refused login never marks the user online.
TEST_F(LoginChainTest, RefusedLoginClosesTheAccessConnectionOnly)
{
    // 0x10000 is the telling case: its low 16 bits are zero, so the block shows code 0, the same
    // as a success, yet the login has to be refused. The code 5 survives the narrowing unchanged.
    const std::uint32_t codes[] = {5, 0x10000};
    int round = 0;
    for (const std::uint32_t code : codes) {
        ++round;
        LoginAnswer answer;
        answer.code = code;
        answer.msg = "refused";
        service.answerLogin(answer);
        ASSERT_GT(login(), 0);
        ASSERT_TRUE(notify.waitFor("RecvMsg_LoginResponse", round));
        ASSERT_TRUE(service.access.waitForClientGone()) << code;
        const auto block = notify.last("RecvMsg_LoginResponse").as<LoginResponse_t>();
        EXPECT_EQ(value(block.code), static_cast<std::uint16_t>(code));
        EXPECT_STREQ(block.msg, "refused");
        EXPECT_FALSE(isOnline()) << code;
    }
    // A refused login must not even try the transfer server, so over both rounds it accepts no
    // connection and receives no login.
    EXPECT_EQ(service.mts.acceptedCount(), 0);
    EXPECT_TRUE(service.mts.framesWithCommand(Command::LoginMts).empty());
}

// The message transfer server's address comes from the server: it is used
// only when it is a numeric IPv4 address with a port in 1..65535.
TEST_F(LoginChainTest, MessageTransferAddressFromTheAnswerIsCheckedBeforeUse)
{
    struct Case
    {
        std::string ip;
        std::optional<std::uint32_t> port; // unset: the fake server's port
    };
    // Each entry breaks one rule: a name, too few parts, a part above 255, an IPv6 address, a
    // trailing space, port zero and a port that is too large. If it were cut to 16 bits, 70000
    // would become 4464 and look valid, so the range has to be checked on the full number.
    const Case cases[] = {
        {"", std::nullopt},          {"localhost", std::nullopt}, {"127.0.0", std::nullopt},
        {"256.1.1.1", std::nullopt}, {"::1", std::nullopt},       {"127.0.0.1 ", std::nullopt},
        {"127.0.0.1", 0u},           {"127.0.0.1", 70000u},
    };
    int round = 0;
    for (const Case& c : cases) {
        ++round;
        LoginAnswer answer;
        answer.mtsIp = c.ip;
        answer.mtsPort = c.port;
        service.answerLogin(answer);
        ASSERT_GT(login(), 0);
        // The login itself was accepted here, so the fault is reported through the socket error
        // callback. The prefix checked below sets a rejected address apart from a failed
        // connection attempt.
        ASSERT_TRUE(notify.waitFor("OnSocketError", round)) << c.ip;
        ASSERT_TRUE(service.access.waitForClientGone()) << c.ip;
        EXPECT_EQ(
            notify.last("OnSocketError").text.rfind("invalid message transfer server address", 0),
            0u)
            << c.ip << " " << notify.last("OnSocketError").text;
        EXPECT_FALSE(isOnline());
    }
    EXPECT_EQ(service.mts.acceptedCount(), 0);
}

TEST_F(LoginChainTest, UnreachableMessageTransferServerEndsTheLoginOffline)
{
    service.answerLogin();
    // The answer still names the stopped server's numeric address, so the address check passes and
    // the failure comes from connecting.
    service.mts.stop();
    // Login succeeds because the access frame was sent; the later failure can reach the caller
    // only through the callback. With the access server down, Login returns zero instead.
    ASSERT_GT(login(), 0);
    ASSERT_TRUE(notify.waitFor("OnSocketError"));
    ASSERT_TRUE(service.access.waitForClientGone());
    EXPECT_EQ(
        notify.last("OnSocketError").text.rfind("connect server failed! ip:127.0.0.1,port:", 0),
        0u);
    EXPECT_FALSE(isOnline());
    EXPECT_EQ(notify.count("RecvMsg_LoginMtsResponse"), 0);
}

TEST_F(LoginChainTest, UnparsableLoginAnswerIsDroppedAndTouchesNothing)
{
    // No answer is scripted, so the fake server stays silent and the broken one below can be sent
    // by hand.
    ASSERT_GT(login(), 0);
    ASSERT_TRUE(service.access.waitForCommand(Command::Login));
    // LoginResponse requires its result: an empty body does not parse.
    ASSERT_TRUE(service.access.send(makeFrame(Command::Login, FrameKind::Answer, 1, 200, "")));
    flushAccessFrames();
    EXPECT_EQ(notify.count("RecvMsg_LoginResponse"), 0);
    // An answer that cannot be read is not taken for a refusal, so the connection stays open on
    // both sides.
    EXPECT_TRUE(CKoraSocketAccess::GetInstance()->isConnected());
    EXPECT_TRUE(service.access.hasClient());
}

// The two logouts go to different servers and must leave in a fixed order. The library then stops
// on the access server's answer, not on sending the request.
TEST_F(LoginChainTest, LogoutSendsTheTransferLogoutFirstThenStopsOnTheAnswer)
{
    loginFully();
    service.answerLogout(0, "bye");
    const LogoutRequest_t request{900001, 6};
    testing::internal::CaptureStdout();
    const int seq = common->Logout(&request);
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(notify.waitFor("RecvMsg_LogoutResponse"));
    const std::string out = testing::internal::GetCapturedStdout();

    // Order of sending: the transfer logout, then the access logout.
    std::vector<std::string> sends;
    // Neither fake server can tell which frame left first, as each sees only its own connection.
    // The receiver's log holds the sends of both in one sequence, so the order is read from there.
    for (const Call& call : notify.calls()) {
        if (call.name == "OnLog" && (call.text.find("0x4202") != std::string::npos ||
                                     call.text.find("0x4103") != std::string::npos)) {
            // The first 25 characters end in " re", just ahead of the request id, which differs
            // from run to run.
            sends.push_back(call.text.substr(0, 25));
        }
    }
    EXPECT_EQ(sends,
              (std::vector<std::string>{"send command_id=0x4202 re", "send command_id=0x4103 re"}));

    ASSERT_TRUE(service.mts.waitForCommand(Command::LogoutMts));
    lumo_mts::LogoutRequest mtsLogout;
    ASSERT_TRUE(
        mtsLogout.ParseFromString(service.mts.framesWithCommand(Command::LogoutMts)[0].body));
    // The transfer logout is checked against the user id from the login answer, while the access
    // logout below is checked against the one in the caller's request.
    EXPECT_EQ(mtsLogout.user_id(), LoginAnswer().userId);
    EXPECT_EQ(mtsLogout.dev_type(), 6u);

    // No wait is needed for this frame, since its answer has already come back to the receiver.
    const RecordedFrame logout = service.access.framesWithCommand(Command::Logout)[0];
    EXPECT_EQ(logout.header.sequence, static_cast<std::uint32_t>(seq));
    TerminalProtocol::LogoutRequest accessLogout;
    ASSERT_TRUE(accessLogout.ParseFromString(logout.body));
    EXPECT_EQ(accessLogout.user_id(), 900001u);
    EXPECT_EQ(accessLogout.terminal_type(), 6u);
    // The command in this printed line is hexadecimal without a prefix: 4103 stands for 0x4103,
    // which is 16643 in decimal.
    EXPECT_NE(out.find("send cmd:4103 seq:" + std::to_string(seq) +
                       " len:" + std::to_string(logout.body.size())),
              std::string::npos)
        << out;

    const Call answer = notify.last("RecvMsg_LogoutResponse");
    EXPECT_EQ(answer.seq, seq);
    const auto block = answer.as<LogoutResponse_t>();
    EXPECT_EQ(value(block.user_id), 900001u);
    EXPECT_EQ(value(block.code), 0);
    EXPECT_STREQ(block.msg, "bye");
    // The answer stops the library: both connections closed, not reconnected.
    ASSERT_TRUE(service.access.waitForClientGone());
    ASSERT_TRUE(service.mts.waitForClientGone());
    EXPECT_TRUE(CKoraSocketAccess::GetInstance()->isClosedByUser());
    EXPECT_TRUE(CKoraSocketTransmit::GetInstance()->isClosedByUser());
    EXPECT_FALSE(isOnline());
}

TEST_F(LoginChainTest, LogoutWithTheTransferConnectionClosedSendsOnlyTheAccessLogout)
{
    ASSERT_GT(login(), 0); // the access server never answers: no transfer connection
    ASSERT_TRUE(service.access.waitForCommand(Command::Login));
    const LogoutRequest_t request{42, 6};
    // Logout does not require an answered login; an open access connection is enough, and the
    // result is again the sequence number of the frame sent.
    const int seq = common->Logout(&request);
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(service.access.waitForCommand(Command::Logout));
    EXPECT_EQ(service.access.framesWithCommand(Command::Logout)[0].header.sequence,
              static_cast<std::uint32_t>(seq));
    EXPECT_EQ(service.mts.acceptedCount(), 0);
}

TEST_F(LoginChainTest, KickPushIsAcknowledgedBeforeItsCallbackThenStopsTheLibrary)
{
    loginFully();
    TerminalProtocol::KickUserOffline kick;
    // The code is wider than the block's field on purpose: 0x10003 keeps only its low 16 bits and
    // arrives as 3.
    kick.mutable_result()->set_code(0x10003);
    kick.mutable_result()->set_msg("logged in elsewhere");
    kick.set_ip("10.1.2.3");
    kick.set_port(4567);
    ASSERT_TRUE(
        service.access.send(makeFrame(Command::KickUserOffline, FrameKind::Push, 777, 200, kick)));
    ASSERT_TRUE(notify.waitFor("RecvMsg_KickUserOffline"));

    const auto block = notify.last("RecvMsg_KickUserOffline").as<KickUserOffline_t>();
    EXPECT_EQ(value(block.code), 3);
    EXPECT_STREQ(block.msg, "logged in elsewhere");
    EXPECT_STREQ(block.ip, "10.1.2.3");
    EXPECT_EQ(value(block.port), 4567u);

    // The acknowledgement was sent before the callback ran.
    const std::vector<Call> calls = notify.calls();
    // Both positions start past the end. If the acknowledgement is missing, ackAt stays there and
    // the comparison below fails; the callback itself is certain to be in the list after the wait
    // above.
    std::size_t ackAt = calls.size();
    std::size_t kickAt = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "OnLog" &&
            calls[i].text == "send command_id=0x4104 request_id=777 size=0.") {
            ackAt = i;
        }
        if (calls[i].name == "RecvMsg_KickUserOffline") {
            kickAt = i;
        }
    }
    EXPECT_LT(ackAt, kickAt);
    ASSERT_TRUE(service.access.waitForCommand(Command::KickUserOffline));
    const RecordedFrame ack = service.access.framesWithCommand(Command::KickUserOffline)[0];
    EXPECT_EQ(ack.header.kind, FrameKind::Answer);
    // The acknowledgement repeats the push's own sequence, 777, so that the server can match it;
    // it is an answer without a body.
    EXPECT_EQ(ack.header.sequence, 777u);
    EXPECT_EQ(ack.header.status, 200);
    EXPECT_EQ(ack.header.bodyLength, 0u);
    EXPECT_TRUE(ack.body.empty());

    ASSERT_TRUE(service.access.waitForClientGone());
    ASSERT_TRUE(service.mts.waitForClientGone());
    EXPECT_FALSE(isOnline());
}

// A receiver that keeps the library's thread inside the first call of one
// name until the test lets it go: meanwhile the user logs in again, as the
// desktop client does right after a refusal.
class HoldingNotify : public RecordingNotify
{
public:
    // Has to be called before the login whose callback is to be held, as the name is compared when
    // the callback arrives.
    void holdFirst(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        m_holdName = name;
    }
    bool waitUntilHeld()
    {
        // The result is false if nothing was held within five seconds, so callers must assert it
        // before relying on the library's thread being stopped.
        std::unique_lock<std::mutex> lock(m_holdMutex);
        return m_holdChanged.wait_for(lock, std::chrono::seconds(5), [this] { return m_held; });
    }
    void release()
    {
        {
            // The flag is set under the mutex so that the held thread cannot check it, miss the
            // notification and then sleep through it.
            std::lock_guard<std::mutex> lock(m_holdMutex);
            m_released = true;
        }
        m_holdChanged.notify_all();
    }

    void RecvMsg_LoginResponse(const char* pData, int seq) override
    {
        // The call is recorded before the thread is held, so the test can already see it while the
        // library's handling stands still.
        RecordingNotify::RecvMsg_LoginResponse(pData, seq);
        hold("RecvMsg_LoginResponse");
    }
    void RecvMsg_LoginMtsResponse(const char* pData, int seq) override
    {
        RecordingNotify::RecvMsg_LoginMtsResponse(pData, seq);
        hold("RecvMsg_LoginMtsResponse");
    }

private:
    void hold(const std::string& name)
    {
        std::unique_lock<std::mutex> lock(m_holdMutex);
        // m_held is never reset, so one call at most is held. The second login's callback of the
        // same name passes straight through, which lets that login complete.
        if (m_held || name != m_holdName) {
            return;
        }
        m_held = true;
        // One condition variable serves both directions: this wakes the test in waitUntilHeld, and
        // release() wakes the thread waiting below. Each side waits with its own predicate, so the
        // other's wake-up does no harm.
        m_holdChanged.notify_all();
        // Bounded, so that a failing test still ends.
        m_holdChanged.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; });
    }

    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    std::string m_holdName;
    bool m_held = false;
    bool m_released = false;
};

struct ReplacedLoginCase
{
    const char* name;
    LoginAnswer firstAnswer;
    // Has no effect where the access server refuses the first login, because no transfer login is
    // sent then.
    std::uint16_t firstMtsStatus;
    const char* heldCall; // where the first login's ending answer is held
    // The second login's last frame before the held answer is let go.
    FakeFrameServer FakeService::*server;
    std::uint16_t command;
    int mtsConnection; // the transfer connection the second login logs out on
};

// GoogleTest finds this overload through the type's namespace and prints the case by name instead
// of dumping its bytes.
void PrintTo(const ReplacedLoginCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReplacedLoginTest : public LibraryFixture<HoldingNotify>,
                          public ::testing::WithParamInterface<ReplacedLoginCase>
{
};

// The answer that ends a login (a refusal of either server) is handled on a
// library thread after its callback; a login begun meanwhile has new
// connections, which that handling leaves open: the second login completes
// on them and logs out on them.
TEST_P(ReplacedLoginTest, TheEndOfALoginLeavesTheConnectionsOfTheNextOneOpen)
{
    const ReplacedLoginCase& c = GetParam();
    // Set before the first login, whose answer could otherwise pass before the name is known.
    notify.holdFirst(c.heldCall);
    service.answerLogin(c.firstAnswer);
    service.answerMtsLogin(c.firstMtsStatus);
    ASSERT_GT(login(), 0);
    ASSERT_TRUE(notify.waitUntilHeld());

    // The scripts are replaced while the first login's ending is held, so they apply to the second
    // login only.
    service.answerLogin();
    service.answerMtsLogin(200);
    ASSERT_GT(login(), 0);
    // The first login already sent one such frame, so the second is awaited. From here on the new
    // connection exists, and letting the old handling go on tests whether it closes the wrong one.
    ASSERT_TRUE((service.*c.server).waitForCommand(c.command, 2));
    notify.release();
    // A failed login does not raise this callback, so it can come only from the second login.
    ASSERT_TRUE(notify.waitFor("RegisterInterestNotify"));
    EXPECT_TRUE(isOnline());

    service.answerLogout();
    const LogoutRequest_t request{LoginAnswer().userId, 6};
    ASSERT_GT(common->Logout(&request), 0);
    ASSERT_TRUE(notify.waitFor("RecvMsg_LogoutResponse"));
    // The transfer server's logout may still be on its way.
    ASSERT_TRUE(service.access.waitForCommand(Command::Logout, 1));
    ASSERT_TRUE(service.mts.waitForCommand(Command::LogoutMts, 1));
    // Connections are numbered from 1, and each login opened its own access connection, so the
    // logout must leave on number 2. A logout on number 1 would belong to the replaced login.
    EXPECT_EQ(service.access.framesWithCommand(Command::Logout).at(0).connection, 2);
    // The expected number depends on the case: a login refused by the access server opened no
    // transfer connection, so the second login has number 1; after a transfer refusal it has
    // number 2.
    EXPECT_EQ(service.mts.framesWithCommand(Command::LogoutMts).at(0).connection, c.mtsConnection);
    // Neither a loss nor a recovery may be reported: a connection closed by mistake and quietly
    // opened again would show up here.
    EXPECT_EQ(notify.count("OnServerRecovered"), 0);
    EXPECT_EQ(notify.count("OnServerDisconnected"), 0);
}

LoginAnswer refusal()
{
    LoginAnswer answer;
    answer.code = 401;
    answer.msg = "wrong user name or password";
    return answer;
}

// The last argument turns the case name into the test name's suffix, so names must be unique and
// consist of letters, digits and underscores. The first case fails on the access answer; the
// second has that accepted and fails on transfer status 500.
INSTANTIATE_TEST_SUITE_P(
    Endings, ReplacedLoginTest,
    ::testing::Values(ReplacedLoginCase{"AccessRefusal", refusal(), 200, "RecvMsg_LoginResponse",
                                        &FakeService::access, Command::Login, 1},
                      ReplacedLoginCase{"TransferRefusal", LoginAnswer(), 500,
                                        "RecvMsg_LoginMtsResponse", &FakeService::mts,
                                        Command::LoginMts, 2}),
    [](const ::testing::TestParamInfo<ReplacedLoginCase>& info) { return info.param.name; });

} // namespace
} // namespace kora::test
