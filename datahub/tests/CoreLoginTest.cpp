// The login manager: requests go out on its worker in the order they were
// made; answers fill the signed-in profile, ask for the full profile on
// success and are announced through the instant-messaging hub.

#include "CoreFakeKoraCommon.h"
#include "CoreTestEnvironment.h"
#include "DataManager.h"
#include "ImSeCodeLink.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QLoginMangerTestAccess.h"
#include "WebSession.h"
#include "testsupport/Wait.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

namespace {

// The block is value-initialised, so the bytes after each string are zero. strcpy checks no
// bounds, so a name has to fit login_name together with its terminator.
LogonRequest_t logonBlock(const char* name)
{
    LogonRequest_t block{};
    std::strcpy(block.host, "127.0.0.1");
    std::strcpy(block.login_name, name);
    std::strcpy(block.password, "pw-never-logged");
    return block;
}

LoginResponse_t loginAnswer(std::uint16_t code)
{
    LoginResponse_t answer{};
    answer.code = code;
    // This is 2^63 + 291, or 9223372036854776099 in decimal. It is above the signed 64-bit
    // maximum, so a step that treats ids as signed or shortens them shows up in the tests.
    answer.user_id = 0x8000000000000123ULL;
    // In decimal this is 4294967298. Cut to 32 bits it would become 2, so the profile check
    // notices a narrowing.
    answer.lumo_number = 0x100000002ULL;
    std::strcpy(answer.nick_name, "昵称");
    std::strcpy(answer.avatar, "http://img/a.png");
    // The word SECRET is what the log checks search for. A success and a failure answer both carry
    // it, so both log tests have something to find if the token is written out.
    std::strcpy(answer.token, "tok-SECRET-42");
    std::strcpy(answer.msg, code == 0 ? "ok" : "bad password");
    return answer;
}

// Turns the journal into a list that can be compared in one step: a login is shown by the name in
// its block, another call by its operation. Order and content are thus checked together.
std::vector<std::string> loginNames(const std::vector<CoreFakeCall>& calls)
{
    std::vector<std::string> names;
    for (const CoreFakeCall& call : calls) {
        if (call.operation == "Login") {
            LogonRequest_t block;
            // The record is a plain byte string, so it is copied into a real block instead of
            // being read through a cast pointer. It must hold at least sizeof(block) bytes, which
            // is not checked here.
            std::memcpy(&block, call.record.data(), sizeof(block));
            names.emplace_back(block.login_name);
        } else {
            names.push_back(call.operation);
        }
    }
    return names;
}

class CoreLoginTest : public CoreManagersTest
{
protected:
    // Member initialisers run before this body, so the fake is already installed when the data
    // manager is created. Calls recorded during creation are then dropped, and each test counts
    // from an empty journal.
    CoreLoginTest()
    {
        DataManager::CreateInstance();
        m_journal->clearCalls();
    }

    // A failed ASSERT in here leaves this helper but not the test that called it. The tests pass
    // lambdas that refer to their locals and look at the results straight after, so the callback
    // has to be finished when this returns.
    void fire(const std::function<void(IKoraCallBackNotify&)>& callback)
    {
        ASSERT_TRUE(m_journal->fireOnOwnThread(callback));
    }

    // The journal is declared before the installer because members are built in declaration order
    // and the installer takes the journal. Destruction runs the other way round, so the installer
    // goes first.
    std::shared_ptr<CoreFakeJournal> m_journal = std::make_shared<CoreFakeJournal>();
    CoreFakeInstall m_install{m_journal};
};

TEST_F(CoreLoginTest, StateAfterConstruction)
{
    QLoginManger* manager = QLoginManger::instance();
    EXPECT_EQ(g_pGlobal_LoginMer, manager);
    EXPECT_FALSE(manager->GetBeingLogin());
    manager->SetBeingLogin(true);
    EXPECT_TRUE(manager->GetBeingLogin());
    const LogonRequest_t empty = manager->logonRequestForRelogin();
    const LogonRequest_t zero{};
    // The comparison goes over the bytes of the whole block, so a leftover in the host, the name
    // or the password makes it fail.
    EXPECT_EQ(std::memcmp(&empty, &zero, sizeof(zero)), 0);
}

// Requests leave on the worker in the order they were made, each with its
// own block: a second login never overwrites the first.
TEST_F(CoreLoginTest, RequestsAreSentInOrderOnTheWorker)
{
    QLoginManger* manager = QLoginManger::instance();
    // The return value 1 tells that the request was accepted, not that it was sent. The release
    // test below gets 1 for a request that is dropped.
    EXPECT_EQ(manager->Send_LoginSever(logonBlock("first")), 1);
    EXPECT_EQ(manager->Send_LoginSever(logonBlock("second")), 1);
    manager->Send_KeepLive(KeepLiveInfo_t{1});
    LogoutRequest_t logout{};
    logout.user_id = 0x8000000000000123ULL;
    EXPECT_EQ(manager->Send_Logout(logout), 1);
    // Four requests were made but three records are awaited. The logout was requested last, so a
    // keep-alive that did send something would stand before it and spoil the order compared below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_journal->calls().size() == 3; }));
    const std::vector<CoreFakeCall> calls = m_journal->calls();
    EXPECT_EQ(loginNames(calls), (std::vector<std::string>{"first", "second", "Logout"}))
        << "the keep-alive sends nothing";
    LogoutRequest_t sent;
    std::memcpy(&sent, calls[2].record.data(), sizeof(sent));
    // The unary plus makes a temporary value, so the macro binds its reference to that and not to
    // the field inside the record.
    EXPECT_EQ(+sent.user_id, 0x8000000000000123ULL);
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());

    const LogonRequest_t kept = manager->logonRequestForRelogin();
    EXPECT_STREQ(kept.login_name, "second") << "the last block is kept for the re-login";
}

// The owner releases the data manager while the worker is still sending
// (a logout just before the program ends): the release waits for the send,
// and a request after it is dropped rather than sent by a new instance.
TEST_F(CoreLoginTest, ReleaseWaitsForARequestTheWorkerIsSending)
{
    // The two promises form a handshake: the first tells the test that the worker is in the middle
    // of its send, the second lets the worker go on.
    std::promise<void> inside;
    std::promise<void> goOn;
    std::shared_future<void> mayGoOn = goOn.get_future().share();
    // The future is shared because a lambda stored in a std::function must be copyable. The
    // promise is captured by reference and may be set once only, so a second logout through this
    // hook would throw.
    m_journal->setRecordHook([&inside, mayGoOn](const CoreFakeCall& call) {
        if (call.operation == "Logout") {
            inside.set_value();
            mayGoOn.wait();
        }
    });
    QLoginManger* manager = QLoginManger::instance();
    EXPECT_EQ(manager->Send_Logout(LogoutRequest_t{}), 1);
    // Without this wait the release could begin before the worker had started to send, and the
    // timeout below would no longer test the overlap.
    inside.get_future().wait();

    // The async policy forces a separate thread. A deferred task would not start until it was
    // waited for, and wait_for would then answer deferred instead of timeout.
    auto released = std::async(std::launch::async, [] { DataManager::release(); });
    EXPECT_EQ(released.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the network object was released under the sending worker";
    goOn.set_value();
    released.wait();
    const std::vector<CoreFakeCall> calls = m_journal->calls();
    // The size is asserted first because size() - 3 is unsigned and would wrap on a shorter list.
    // The order wanted at the end is Logout, then Stop, then Release.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3].operation, "Logout");
    EXPECT_EQ(calls[calls.size() - 2].operation, "Stop");
    EXPECT_EQ(calls.back().operation, "Release");

    // The hook has to go before the next logout, since its promise has already been set.
    m_journal->setRecordHook(nullptr);
    m_journal->clearCalls();
    EXPECT_EQ(manager->Send_Logout(LogoutRequest_t{}), 1);
    QLoginManger::release(); // waits for its worker's last request
    EXPECT_FALSE(DataManager::isInstance());
    // The journal is read after the login manager's release. Earlier, an empty journal could
    // simply mean that the worker had not reached the request yet.
    EXPECT_TRUE(m_journal->calls().empty()) << "no new network object was made for it";
}

TEST_F(CoreLoginTest, SuccessfulLoginFillsTheProfileAndAsksForTheFullProfileOnce)
{
    QSignalSpy answered(QImDataGlobalSingle::instance(),
                        &QImDataGlobalSingle::Signal_LoginResponse);
    // The next call on the fake returns 321. That call is the profile request made while the
    // answer is handled, so 321 is the number expected in the store below.
    m_journal->scriptResults({321});
    const LoginResponse_t answer = loginAnswer(0);
    fire([&](IKoraCallBackNotify& n) {
        n.RecvMsg_LoginResponse(reinterpret_cast<const char*>(&answer), 9);
    });
    ASSERT_EQ(answered.count(), 1);

    const USER_INFO profile = QLoginManger::instance()->signedInProfile();
    EXPECT_EQ(profile.m_nUserType, 0);
    // The cast compares the id as unsigned, because its top bit is set and it would be negative as
    // a signed number.
    EXPECT_EQ(static_cast<quint64>(profile.m_nUserID), 0x8000000000000123ULL)
        << "64-bit ids stay 64-bit";
    EXPECT_EQ(profile.m_nLumonum, 0x100000002LL);
    EXPECT_EQ(profile.m_strNickName, QStringLiteral("昵称"));
    EXPECT_EQ(profile.m_strExtra1, QStringLiteral("ok"));
    EXPECT_EQ(profile.m_strExtra2, QStringLiteral("http://img/a.png"));
    EXPECT_EQ(profile.m_strExtra3, QStringLiteral("tok-SECRET-42"));
    // The avatar address goes to m_strExtra2, and the picture id stays empty even though the
    // answer carried an avatar.
    EXPECT_TRUE(profile.m_strHeadPicId.isEmpty());
    EXPECT_EQ(WebSession::userId(), profile.m_nUserID);
    EXPECT_EQ(WebSession::token(), QStringLiteral("tok-SECRET-42"));

    const std::vector<CoreFakeCall> calls = m_journal->calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].operation, "GetUserInfo");
    GetUserInfoRequest_t request;
    std::memcpy(&request, calls[0].record.data(), sizeof(request));
    EXPECT_EQ(+request.user_id, 0x8000000000000123ULL);
    // Both ids are the signed-in user's own: the request asks for the profile of the user who
    // makes it.
    EXPECT_EQ(+request.friend_id, 0x8000000000000123ULL);
    int stored = 0;
    EXPECT_TRUE(ImSeCodeLink::instance()->GetSeCode(9, &stored));
    EXPECT_EQ(stored, 321) << "the profile request's number is kept for its answer";

    const QStringList lines = logLines(QStringLiteral("loginIM.txt"));
    ASSERT_EQ(lines.size(), 1);
    // Only the end of the line is compared, so the text before the result is left open. Both ids
    // must appear as full unsigned decimals.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
        "result=0,user_id=9223372036854776099,lumo_number=4294967298,error_msg=ok\n")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("SECRET")));
}

TEST_F(CoreLoginTest, FailedLoginStillReportsButAsksForNothing)
{
    QSignalSpy answered(QImDataGlobalSingle::instance(),
                        &QImDataGlobalSingle::Signal_LoginResponse);
    const LoginResponse_t answer = loginAnswer(16);
    fire([&](IKoraCallBackNotify& n) {
        n.RecvMsg_LoginResponse(reinterpret_cast<const char*>(&answer), 9);
    });
    ASSERT_EQ(answered.count(), 1);
    const USER_INFO profile = QLoginManger::instance()->signedInProfile();
    // The same field held 0 after the successful login, so a reader of the profile tells success
    // from failure by it.
    EXPECT_EQ(profile.m_nUserType, 16) << "the result code is read from the profile";
    EXPECT_EQ(profile.m_strExtra1, QStringLiteral("bad password"));
    EXPECT_TRUE(m_journal->calls().empty());
    const QStringList lines = logLines(QStringLiteral("loginIM.txt"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("result=16,")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("SECRET")));
}

TEST_F(CoreLoginTest, LogoutKickAndKeepAliveAnswersAreKeptAndAnnounced)
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    QSignalSpy loggedOut(hub, &QImDataGlobalSingle::Signal_LogoutResponse);
    QSignalSpy kicked(hub, &QImDataGlobalSingle::Signal_KickUserOffline);
    QSignalSpy keepAlive(hub, &QImDataGlobalSingle::Signal_KeepLiveResponse);

    LogoutResponse_t logout{};
    logout.user_id = 0x8000000000000005ULL;
    logout.code = 3;
    KickUserOffline_t kick{};
    kick.code = 7;
    std::memset(kick.msg, 'm', sizeof(kick.msg)); // no NUL inside the array
    std::strcpy(kick.ip, "10.1.2.3");
    kick.port = 4321;
    fire([&](IKoraCallBackNotify& n) {
        n.RecvMsg_LogoutResponse(reinterpret_cast<const char*>(&logout), 1);
        n.RecvMsg_KickUserOffline(reinterpret_cast<const char*>(&kick));
        n.RecvMsg_KeepLiveResponse(200);
    });
    ASSERT_EQ(loggedOut.count(), 1);
    ASSERT_EQ(kicked.count(), 1);
    ASSERT_EQ(keepAlive.count(), 1);
    EXPECT_EQ(keepAlive[0][0].toInt(), 200);
    const LogoutInfo logoutInfo = QLoginMangerTestAccess::logoutInfo(*QLoginManger::instance());
    EXPECT_EQ(logoutInfo.m_nUserId, 0x8000000000000005ULL);
    EXPECT_EQ(logoutInfo.m_nResult, 3);
    const KickOfflineInfo kickInfo =
        QLoginMangerTestAccess::kickOfflineInfo(*QLoginManger::instance());
    EXPECT_EQ(kickInfo.m_nResult, 7);
    // 127 characters and the terminator fill 128 bytes. The source array has no end mark of its
    // own, so the copy must be limited by size and closed by the manager.
    EXPECT_EQ(std::strlen(kickInfo.m_szMessage), 127U) << "cut to the field, terminated";
    EXPECT_STREQ(kickInfo.m_szAddress, "10.1.2.3");
    EXPECT_EQ(kickInfo.m_nPort, 4321U);
    EXPECT_TRUE(WebSession::token().isEmpty()) << "the session ends with the logout";
}

TEST_F(CoreLoginTest, PromptAndWidgetSignalsCarryTheirArgument)
{
    QLoginManger* manager = QLoginManger::instance();
    QSignalSpy prompt(manager, &QLoginManger::SetLoginPromptInfo_Signal);
    QSignalSpy enable(manager, &QLoginManger::SetLoginWidgetEnable_Signal);
    // An empty prompt has to be announced like another text, and the count of 1 below shows that
    // it is not swallowed.
    manager->SetLoginPromptInfo(QString());
    manager->SetLoginWidgetEnable(false);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt[0][0].toString().isEmpty());
    ASSERT_EQ(enable.count(), 1);
    EXPECT_FALSE(enable[0][0].toBool());
}

} // namespace
