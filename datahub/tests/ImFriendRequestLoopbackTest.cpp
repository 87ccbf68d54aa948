// The add-friend exchange through the data library and the real network
// library against the loopback service program, between two users online at
// once, each the data library of a process of its own (the network library's
// connections are process-wide): this test is dave, who asks; a child of this
// test program, running the same test with the service's port in its
// environment, is frank, whom the seed has asked about every request.
//
// dave: add-friend request, answer "asked" -> verification request, answer
//       "sent" -> ... -> add-friend notice (accepted) -> frank in his list
// frank: verification request pushed -> confirmation (accept) -> add-friend
//        notice -> dave in his list

#include "DataManager.h"
#include "ImLocalService.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "testsupport/qt/QtWait.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>

using namespace imtest;

namespace {

constexpr qint64 kAskingDave = 10004;
constexpr qint64 kAskedFrank = 10006;
constexpr int kFriendExchangeTimeoutMs = 15000;
// Set in frank's environment: the access port of the parent's service.
constexpr char kFrankPeerPortVariable[] = "KORA_FRIEND_PEER_ACCESS_PORT";

template <typename Record> Record signalRecord(const QSignalSpy& spy, int index = 0)
{
    return spy.at(index).at(0).value<Record>();
}

class ImFriendRequestLoopbackTest : public CoreManagersTest
{
protected:
    void SetUp() override
    {
        if (ImLocalService::programPath().isEmpty()) {
            GTEST_SKIP() << "kora-localservice is not built beside the test program";
        }
        m_peerPort = static_cast<std::uint16_t>(qEnvironmentVariableIntValue(kFrankPeerPortVariable));
        if (m_peerPort == 0) {
            ASSERT_TRUE(m_service.start()) << m_service.error().toStdString();
        }
        DataManager::CreateInstance(); // the real network library
        users = QUserManger::instance();
    }

    void TearDown() override
    {
        DataManager::release();
        QUserManger::release();
    }

    bool isFrank() const { return m_peerPort != 0; }
    std::uint16_t accessPort() const { return isFrank() ? m_peerPort : m_service.accessPort(); }

    // Logs in and takes the friend list: a new friend joins its first branch.
    void logIn(const char* name, const char* password)
    {
        QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
        QSignalSpy answered(hub, &QImDataGlobalSingle::Signal_LoginResponse);
        LogonRequest_t logon{};
        setText(logon.host, "127.0.0.1");
        logon.port = accessPort();
        setText(logon.login_name, name);
        setText(logon.password, password);
        logon.online_state = 1;
        logon.terminal_type = 6;
        QLoginManger::instance()->Send_LoginSever(logon);
        ASSERT_TRUE(
            testsupport::qtWaitUntil([&] { return answered.count() == 1; }, kFriendExchangeTimeoutMs));
        QSignalSpy branches(hub, &QImDataGlobalSingle::Signal_GetBranchListResponse);
        GetBranchListRequest_t request{};
        request.user_id = static_cast<quint64>(users->ownUserId());
        ASSERT_NE(users->Send_GetBranchListRequest(request), 0);
        ASSERT_TRUE(
            testsupport::qtWaitUntil([&] { return branches.count() == 1; }, kFriendExchangeTimeoutMs));
    }

    // frank's side, in the child: answers the request with "accept" and
    // waits for the notice that makes dave his friend.
    void runFrank()
    {
        QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
        QSignalSpy asked(hub, &QImDataGlobalSingle::Signal_FriendVerificationRequest);
        QSignalSpy notices(hub, &QImDataGlobalSingle::Signal_AddFriendNotify);
        logIn("frank", "frank-pw");
        std::printf("frank ready\n");
        std::fflush(stdout);
        ASSERT_TRUE(
            testsupport::qtWaitUntil([&] { return asked.count() == 1; }, kFriendExchangeTimeoutMs));
        const auto request = signalRecord<FriendVerificationRequest_t>(asked);
        EXPECT_EQ(valueOf(request.user_id), static_cast<quint64>(kAskingDave));
        EXPECT_EQ(valueOf(request.friend_id), static_cast<quint64>(kAskedFrank));
        EXPECT_STREQ(request.verify_msg, "你好，我是Dave");

        AddFriendConfirmRequest_t accept{};
        accept.user_id = static_cast<quint64>(kAskedFrank);
        accept.friend_id = request.user_id;
        accept.code = 0;
        setText(accept.msg, "ok");
        ASSERT_NE(users->Send_AddFriendConfirmRequest(accept), 0);
        ASSERT_TRUE(
            testsupport::qtWaitUntil([&] { return notices.count() == 1; }, kFriendExchangeTimeoutMs));
        const auto notice = signalRecord<AddFriendNotify_t>(notices);
        EXPECT_EQ(valueOf(notice.code), 0);
        EXPECT_EQ(valueOf(notice.user_id), static_cast<quint64>(kAskingDave));
        EXPECT_FALSE(users->isFriend(kAskingDave));
        EXPECT_TRUE(users->noteNewFriend(kAskingDave));
        EXPECT_TRUE(users->isFriend(kAskingDave));
        std::printf("frank friends with %lld\n", static_cast<long long>(kAskingDave));
        std::fflush(stdout);
    }

    ImLocalService m_service;
    std::uint16_t m_peerPort = 0;
    QUserManger* users = nullptr;
};

TEST_F(ImFriendRequestLoopbackTest, ARequestIsAskedAcceptedAndBothListsHoldTheNewFriend)
{
    if (isFrank()) {
        runFrank();
        return;
    }
    logIn("dave", "dave-pw");
    ASSERT_FALSE(users->isFriend(kAskedFrank));

    // frank, online in a process of his own.
    QProcess frank;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFrankPeerPortVariable), QString::number(m_service.accessPort()));
    frank.setProcessEnvironment(environment);
    frank.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    frank.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()),
                          QString::fromLatin1(test->name()))});
    QByteArray frankSays;
    const auto frankSaid = [&](const char* line) {
        frankSays += frank.readAllStandardOutput();
        return frankSays.contains(line);
    };
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return frankSaid("frank ready"); },
                                         kFriendExchangeTimeoutMs))
        << frankSays.constData();

    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    QSignalSpy answers(hub, &QImDataGlobalSingle::Signal_AddFriendResponse);
    QSignalSpy sent(hub, &QImDataGlobalSingle::Signal_FriendVerificationResponse);
    QSignalSpy notices(hub, &QImDataGlobalSingle::Signal_AddFriendNotify);

    // The request names frank; its answer says frank wants to be asked.
    ASSERT_NE(users->SendFriendVerify(kAskedFrank), 0);
    EXPECT_EQ(users->addFriendId(), kAskedFrank);
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return answers.count() == 1; }, kFriendExchangeTimeoutMs));
    const auto answer = signalRecord<AddFriendResponse_t>(answers);
    ASSERT_EQ(valueOf(answer.verify_type), 1);
    EXPECT_FALSE(users->isFriend(kAskedFrank)) << "not friends before frank has answered";

    // The verification request goes to frank, and is let through.
    FriendVerificationRequest_t verification{};
    verification.user_id = static_cast<quint64>(kAskingDave);
    verification.friend_id = static_cast<quint64>(users->addFriendId());
    verification.type = answer.verify_type;
    verification.question_type = answer.question_type;
    setText(verification.verify_msg, "你好，我是Dave");
    ASSERT_NE(users->Send_FriendVerificationRequest(verification), 0);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return sent.count() == 1; }, kFriendExchangeTimeoutMs));
    const auto allowed = signalRecord<FriendVerificationResponse_t>(sent);
    EXPECT_EQ(valueOf(allowed.is_allow), 1);
    EXPECT_EQ(valueOf(allowed.friend_id), static_cast<quint64>(kAskedFrank));

    // frank accepts: the notice names both, and frank joins the list once.
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return notices.count() == 1; }, kFriendExchangeTimeoutMs))
        << "frank said: " << (frankSays + frank.readAllStandardOutput()).constData();
    const auto notice = signalRecord<AddFriendNotify_t>(notices);
    EXPECT_EQ(valueOf(notice.code), 0);
    EXPECT_EQ(valueOf(notice.user_id), static_cast<quint64>(kAskingDave));
    EXPECT_EQ(valueOf(notice.friend_id), static_cast<quint64>(kAskedFrank));
    EXPECT_TRUE(users->noteNewFriend(kAskedFrank));
    EXPECT_FALSE(users->noteNewFriend(kAskedFrank)) << "held already";
    EXPECT_TRUE(users->isFriend(kAskedFrank));
    EXPECT_EQ(users->GetTotalFriendCount(), 1);

    // frank's list holds dave, and his side of the test passed.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return frankSaid("frank friends with 10004"); },
                                         kFriendExchangeTimeoutMs))
        << frankSays.constData();
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return frank.state() == QProcess::NotRunning; }, kFriendExchangeTimeoutMs));
    EXPECT_EQ(frank.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(frank.exitCode(), 0) << frankSays.constData();
}

} // namespace
