// The friends and groups managers with the real network library against the
// loopback service program: the login fills the signed-in profile, a private
// message goes out and comes back, the friend list arrives, its base
// information leads to the friends' online states and to the private history
// queries (one count query per branch, then one history query per sender),
// and the group list is announced. Each test runs in a process of its own
// under ctest (the network library keeps process-wide connections).

#include "DataManager.h"
#include "DataManagersRelease.h"
#include "ImLocalService.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "testsupport/qt/QtWait.h"
#include "QGroupMangerTestAccess.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

using namespace imtest;

namespace {

constexpr qint64 kAlice = 10001;
constexpr qint64 kBob = 10002;
constexpr qint64 kCarol = 10003;
constexpr int kNetworkTimeoutMs = 15000;

class ImFriendsLoopbackTest : public CoreManagersTest
{
protected:
    void SetUp() override
    {
        if (ImLocalService::programPath().isEmpty()) {
            GTEST_SKIP() << "kora-localservice is not built beside the test program";
        }
        ASSERT_TRUE(m_service.start()) << m_service.error().toStdString();
        DataManager::CreateInstance(); // the real network library
        users = QUserManger::instance();
        groups = QGroupManger::instance();
        groups->setPrompt(std::make_unique<CountingPrompt>(prompts));
    }

    void TearDown() override
    {
        DataManager::release();
        QGroupManger::release();
        QUserManger::release();
    }

    void logIn(const char* name, const char* password)
    {
        QSignalSpy answered(QImDataGlobalSingle::instance(),
                            &QImDataGlobalSingle::Signal_LoginResponse);
        LogonRequest_t logon{};
        setText(logon.host, "127.0.0.1");
        logon.port = m_service.accessPort();
        setText(logon.login_name, name);
        setText(logon.password, password);
        logon.online_state = 1;
        logon.terminal_type = 6;
        QLoginManger::instance()->Send_LoginSever(logon);
        ASSERT_TRUE(
            testsupport::qtWaitUntil([&] { return answered.count() == 1; }, kNetworkTimeoutMs));
    }

    void logOut(qint64 userId)
    {
        QSignalSpy answered(QImDataGlobalSingle::instance(),
                            &QImDataGlobalSingle::Signal_LogoutResponse);
        LogoutRequest_t logout{};
        logout.user_id = static_cast<quint64>(userId);
        logout.terminal_type = 6;
        QLoginManger::instance()->Send_Logout(logout);
        ASSERT_TRUE(
            testsupport::qtWaitUntil([&] { return answered.count() == 1; }, kNetworkTimeoutMs));
    }

    // The signed-in user's friend list and group list, as asked for after a
    // log-in: each is announced, and what the managers then hold is returned.
    void fetchLists(qint64 userId, QList<qint64>& friendIds, QList<qint64>& groupIds)
    {
        QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
        QSignalSpy branches(hub, &QImDataGlobalSingle::Signal_GetBranchListResponse);
        QSignalSpy groupList(hub, &QImDataGlobalSingle::Signal_GetGroupListResponse);
        GetBranchListRequest_t branchRequest{};
        branchRequest.user_id = static_cast<quint64>(userId);
        ASSERT_NE(users->Send_GetBranchListRequest(branchRequest), 0);
        GetGroupListRequest_t groupRequest{};
        groupRequest.user_id = static_cast<quint64>(userId);
        ASSERT_NE(groups->Send_GetGroupListRequest(groupRequest), 0);
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] { return branches.count() == 1 && groupList.count() == 1; }, kNetworkTimeoutMs))
            << "branch list announced " << branches.count() << ", group list "
            << groupList.count();
        friendIds.clear();
        for (const CROWD_INFO& branch : users->friendBranches()) {
            friendIds += branch.m_mapFriend.keys();
        }
        std::sort(friendIds.begin(), friendIds.end());
        groupIds = groups->groups().keys();
    }

    // A private message from the signed-in user to itself. The message
    // transfer server takes messages once its own login has completed, which
    // no signal announces: the message is sent again while the server refuses
    // it (or it cannot be sent yet), until an answer accepts it.
    bool sendToSelf(const char* text)
    {
        SendMsgRequest_t message{};
        message.from_user_id = kAlice;
        message.to_user_id = kAlice;
        message.is_online = 1;
        setText(message.mts_ip, "127.0.0.1");
        message.mts_port = m_service.mtsPort();
        message.message_type = 0;
        message.message_len = static_cast<quint32>(std::strlen(text));
        setText(message.message, text);

        std::mutex mutex;
        std::map<int, quint32> answers; // sequence number to result code
        QObject context;
        QObject::connect(
            QImDataGlobalSingle::instance(), &QImDataGlobalSingle::Signal_RecvSendMessageResponse,
            &context,
            [&](const char* record, int seq) {
                std::lock_guard<std::mutex> lock(mutex);
                answers[seq] = record ? detailCode(record) : 1;
            },
            Qt::DirectConnection);
        int sequence = 0;
        return testsupport::qtWaitUntil(
            [&] {
                if (sequence != 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    const auto answer = answers.find(sequence);
                    if (answer == answers.end()) {
                        return false; // still waiting
                    }
                    if (answer->second == 0) {
                        return true;
                    }
                }
                sequence = users->Send_SendMessageRequest(message);
                return false;
            },
            kNetworkTimeoutMs);
    }

    static quint32 detailCode(const char* record)
    {
        ImStatusResult_t status;
        std::memcpy(&status, record, sizeof status);
        return status.code;
    }

    ImLocalService m_service;
    QUserManger* users = nullptr;
    QGroupManger* groups = nullptr;
    std::shared_ptr<int> prompts = std::make_shared<int>(0);
};

TEST_F(ImFriendsLoopbackTest, LoginFriendsStatesAndPrivateHistoryRunEndToEnd)
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    logIn("alice", "alice-pw");
    const USER_INFO profile = users->signedInProfile();
    EXPECT_EQ(profile.m_nUserType, 0);
    EXPECT_EQ(profile.m_nUserID, kAlice);
    EXPECT_EQ(profile.m_strNickName, QStringLiteral("Alice"));

    // A private message out and back over the message transfer server.
    QSignalSpy received(hub, &QImDataGlobalSingle::Signal_RecvMessage);
    QObject context;
    ASSERT_TRUE(sendToSelf("你好, me"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return received.count() == 1; }, kNetworkTimeoutMs));
    EXPECT_STREQ(hub->lastRecvMsg().message, "你好, me");
    EXPECT_EQ(valueOf(hub->lastRecvMsg().from_user_id), static_cast<quint64>(kAlice));

    // The friend list.
    QSignalSpy branches(hub, &QImDataGlobalSingle::Signal_GetBranchListResponse);
    ASSERT_NE(users->Send_GetBranchListRequest(GetBranchListRequest_t{kAlice, 0}), 0);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return branches.count() == 1; }, kNetworkTimeoutMs));
    QList<qint64> friendIds;
    for (const CROWD_INFO& branch : users->friendBranches()) {
        friendIds += branch.m_mapFriend.keys();
    }
    std::sort(friendIds.begin(), friendIds.end());
    ASSERT_EQ(friendIds, (QList<qint64>{kBob, kCarol}));
    EXPECT_EQ(users->GetTotalFriendCount(), 2);
    const int nonEmptyBranches = [&] {
        int count = 0;
        for (const CROWD_INFO& branch : users->friendBranches()) {
            count += branch.m_mapFriend.isEmpty() ? 0 : 1;
        }
        return count;
    }();

    // Their base information, then their states and the history chain.
    QSignalSpy baseInfo(hub, &QImDataGlobalSingle::Signal_GetFriendBaseInfoListResponse);
    QSignalSpy states(hub, &QImDataGlobalSingle::Signal_GetUserOnlineStateResponse);
    QList<quint64> historySenders;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetHistoryMessageResponse, &context,
        [&](HistoryMessageResponse_t* copy) { historySenders.append(valueOf(copy->from_user_id)); },
        Qt::DirectConnection);
    std::vector<char> request(offsetof(GetFriendBaseInfoListRequest_t, friend_id) +
                              2 * sizeof(quint64));
    const GetFriendBaseInfoListRequest_t head{static_cast<quint64>(kAlice), 2, {0}};
    std::memcpy(request.data(), &head, offsetof(GetFriendBaseInfoListRequest_t, friend_id));
    const quint64 ids[] = {static_cast<quint64>(kBob), static_cast<quint64>(kCarol)};
    std::memcpy(request.data() + offsetof(GetFriendBaseInfoListRequest_t, friend_id), ids,
                sizeof ids);
    ASSERT_NE(users->Send_GetFriendBaseInfoListRequest(
                  reinterpret_cast<GetFriendBaseInfoListRequest_t*>(request.data())),
              0);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return baseInfo.count() == 1; }, kNetworkTimeoutMs));
    EXPECT_FALSE(users->GetChatUserName(kBob).isEmpty());
    EXPECT_FALSE(users->GetChatUserName(kCarol).isEmpty());
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return states.count() >= 2; }, kNetworkTimeoutMs));
    // One count query per branch with friends, answered with one entry per
    // friend. Nobody left alice a line, so no history query follows: the
    // stored conversation must not come back as new. The count query went
    // out before the states were handled; two private round trips on the
    // same connection after it see any history query sent and answered.
    ASSERT_GE(nonEmptyBranches, 1);
    for (int trip = 2; trip <= 3; ++trip) {
        ASSERT_TRUE(sendToSelf("round trip"));
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return received.count() == trip; },
                                             kNetworkTimeoutMs));
    }
    EXPECT_TRUE(historySenders.isEmpty());

    // The group list (empty for this user) is announced; nothing is prompted.
    QSignalSpy groupList(hub, &QImDataGlobalSingle::Signal_GetGroupListResponse);
    ASSERT_NE(groups->Send_GetGroupListRequest(GetGroupListRequest_t{kAlice}), 0);
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return groupList.count() == 1; }, kNetworkTimeoutMs));
    EXPECT_TRUE(QGroupMangerTestAccess::groupListReceived(*groups));
    QCoreApplication::processEvents();
    EXPECT_EQ(*prompts, 0);
}

// Two users, one after the other, in one process: bob logs in and his
// friends and groups arrive; he logs out and erin logs in. She sees only her
// own friend and group, announced as at a first log-in, and nothing of bob's.
TEST_F(ImFriendsLoopbackTest, TheNextUserInTheSameProcessGetsOnlyHisOwnLists)
{
    constexpr qint64 kErin = 10005;
    constexpr qint64 kBobsGroup = 90001;
    constexpr qint64 kErinsGroup = 90002;
    QList<qint64> friendIds;
    QList<qint64> groupIds;

    logIn("bob", "bob-pw");
    ASSERT_EQ(users->ownUserId(), kBob);
    fetchLists(kBob, friendIds, groupIds);
    EXPECT_EQ(friendIds, (QList<qint64>{kAlice}));
    EXPECT_EQ(groupIds, (QList<qint64>{kBobsGroup}));
    logOut(kBob);
    datahub::clearSignedInUser();
    EXPECT_EQ(users->ownUserId(), 0);
    EXPECT_TRUE(users->friendBranches().isEmpty());
    EXPECT_TRUE(groups->groups().isEmpty());

    logIn("erin", "erin-pw");
    ASSERT_EQ(users->ownUserId(), kErin);
    fetchLists(kErin, friendIds, groupIds);
    EXPECT_EQ(friendIds, (QList<qint64>{kCarol}));
    EXPECT_EQ(groupIds, (QList<qint64>{kErinsGroup}));
    EXPECT_TRUE(users->GetChatUserName(kAlice).isEmpty()) << "bob's friend is still held";
}

} // namespace
