// Leaving one room and entering the next: what the left room still has on
// the way (a late own-information answer, its microphone queue, the control
// of its first microphone) never reaches the next room, and the next room's
// first answers are not cleared with the left room's.

#include "RoomTestSupport.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

using roomtest::recordOf;
using roomtest::RoomFixture;

namespace {

using roomtest::kOk;

constexpr quint64 kNextChannelId = 600;
constexpr int kOwnInfoType = 6;

class RoomSwitchTest : public RoomFixture
{
protected:
    UserInfo_s ownInfo(quint64 channelId) const
    {
        UserInfo_s info{};
        info.uid = kOwnUserId;
        roomtest::setText(info.calias, "self-in-room");
        roomtest::setText(info.rear_light_icon, "{}");
        info.channel_id = channelId;
        return info;
    }

    void leave()
    {
        DataIntActGlobalSignal::instance()->ExitChannelRequest(kOwnUserId, kChannelId, kOwnUserId,
                                                               0);
    }
};

TEST_F(RoomSwitchTest, ALateOwnInformationAnswerOfTheLeftRoomIsIgnored)
{
    leave();
    // The lobby resets the room state when it is told.
    manager().ResetShowDate();
    journal().clearCalls();

    deliver([&](IKoraCallBackNotify& n) { n.OnGetUserInfo(ownInfo(kChannelId), 1, 0, kOk); });
    EXPECT_EQ(hub().count("UpDataUI_EnterChannel_signle"), 0) << "no room page for channel 0";
    EXPECT_TRUE(journal().calls().empty()) << "no room requests for channel 0";

    // The next room's entering completes with its own answer.
    manager().setCurrentChannelId(kNextChannelId);
    journal().scriptResults({7});
    DataIntActGlobalSignal::instance()->GetUserInfoRequest();
    ASSERT_TRUE(waitForCalls("GetShowUserInfo", 1));
    deliver([&](IKoraCallBackNotify& n) { n.OnGetUserInfo(ownInfo(kNextChannelId), 7, 0, kOk); });
    EXPECT_EQ(hub().count("UpDataUI_EnterChannel_signle"), 1);
    EXPECT_EQ(manager().currentUserInfo().m_strNickName, QStringLiteral("self-in-room"));
}

TEST_F(RoomSwitchTest, OwnInformationIsTakenOnlyForTheOpenRoom)
{
    struct Case
    {
        const char* name;
        quint64 current;  // the open room (0: none)
        quint64 answered; // the answer's channel (0: not given)
        bool taken;
    };
    const Case cases[] = {
        {"no room open", 0, kChannelId, false},
        {"another room's answer", kChannelId, kNextChannelId, false},
        {"the open room's answer", kChannelId, kChannelId, true},
        {"an answer without a channel", kChannelId, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager().ResetShowDate();
        manager().setCurrentChannelId(c.current);
        hub().clear();
        deliver([&](IKoraCallBackNotify& n) { n.OnGetUserInfo(ownInfo(c.answered), 1, 0, kOk); });
        EXPECT_EQ(hub().count("UpDataUI_EnterChannel_signle"), c.taken ? 1 : 0);
    }
}

// The next room's first answer arrives while the worker is still busy with
// one of the left room's, and is queued behind it: the exit must not drop it.
TEST_F(RoomSwitchTest, TheNextRoomsAnswerQueuedDuringTheExitAnnouncementIsHandled)
{
    CoreRouteRecorder busy({kOwnInfoType});
    std::mutex mutex;
    std::condition_variable changed;
    bool handlerRunning = false;
    bool mayFinish = false;
    busy.setHook([&](const CALLBACK_DATA&) {
        std::unique_lock<std::mutex> lock(mutex);
        handlerRunning = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return mayFinish; });
    });
    fire([&](IKoraCallBackNotify& n) { n.OnGetUserInfo(ownInfo(kChannelId), 1, 0, kOk); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return handlerRunning; }));
    }

    // Told that the room is left, the lobby enters the next room at once; its
    // black-list answer comes while the worker is still busy.
    const QMetaObject::Connection next = QObject::connect(
        DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::UpDataUI_ExitChannel_signle,
        [&] {
            manager().ResetShowDate();
            manager().setCurrentChannelId(kNextChannelId);
            GetChannelBlackListResponse_s res{};
            res.channel_id = kNextChannelId;
            fire([&](IKoraCallBackNotify& n) { n.OnGetChannelBlackList(res, 1, 0, kOk); });
        });
    leave();
    QObject::disconnect(next);
    {
        std::lock_guard<std::mutex> lock(mutex);
        mayFinish = true;
        changed.notify_all();
    }

    ASSERT_TRUE(waitForCalls("EnterChannel", 1)) << "the next room's answer was dropped";
    const auto request = recordOf<EnterChannelRequest_s>(callsOf("EnterChannel")[0]);
    EXPECT_EQ(quint64{request.channel_id}, kNextChannelId);
}

TEST_F(RoomSwitchTest, LeavingGivesBackTheFirstMicrophoneForTheLeftRoomAndDropsItsQueue)
{
    manager().m_bMicCtrlFlag = true;
    manager().m_bMicCtrlFlag2 = true;
    {
        QMutexLocker locker(&manager().m_micUserMutex);
        MicUserCell cell;
        cell.m_nUserID = 77;
        manager().m_MicUserList.m_nChannelID = kChannelId;
        manager().m_MicUserList.m_listMicUser.append(cell);
        manager().m_macStateInfo.m_nChannelID = kChannelId;
        manager().m_macStateInfo.m_nAnchorRemainTime = 300;
    }

    leave();
    manager().ResetShowDate();

    const std::vector<CoreFakeCall> releases = callsOf("ControlMicQueue");
    ASSERT_EQ(releases.size(), 1u);
    const auto request = recordOf<ControlMicQueueRequest_s>(releases[0]);
    EXPECT_EQ(quint64{request.channel_id}, kChannelId) << "the left room, not channel 0";
    EXPECT_EQ(qint32{request.type}, 4);
    EXPECT_EQ(quint32{request.action}, 1u);
    const std::vector<std::string> operations = journal().operations();
    EXPECT_LT(std::find(operations.begin(), operations.end(), "ControlMicQueue"),
              std::find(operations.begin(), operations.end(), "ExitChannel"));
    EXPECT_FALSE(manager().m_bMicCtrlFlag);
    EXPECT_FALSE(manager().m_bMicCtrlFlag2);

    QMutexLocker locker(&manager().m_micUserMutex);
    EXPECT_TRUE(manager().m_MicUserList.m_listMicUser.isEmpty());
    EXPECT_EQ(manager().m_macStateInfo.m_nAnchorRemainTime, 0u);
    EXPECT_EQ(manager().m_macStateInfo.m_nChannelID, 0u);
}

} // namespace
