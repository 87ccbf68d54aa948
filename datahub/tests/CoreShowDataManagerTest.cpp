// The room data manager's core: the singleton and where it lives, the state
// after construction, the reset, the callback worker's control and the
// request connections.

#include "CoreSlotReceiver.h"
#include "CoreTestEnvironment.h"
#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowCallbackTypes.h"
#include "show/SignalConnections.h"
#include "ShowDataManagerTestAccess.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <future>
#include <iterator>
#include <thread>

#include "testsupport/Wait.h"
#include "testsupport/qt/QtWait.h"

namespace {

using CoreShowDataManagerTest = CoreManagersTest;

// Makes a record of callback type 22 whose status the tests use as a tag: the recorder hands it
// back as error, so flowerNotice(3) is recognised later by error 3. The payload stays the same for
// every record and is not looked at.
CALLBACK_DATA flowerNotice(int status)
{
    SendFlowerNotify_s notice{};
    notice.uid = 77;
    return showcallback::makeCallbackData<22>(notice, status, nullptr);
}

// The manager is reachable through instance(), m_pInstance and g_pGlobal_Data. The test checks
// that the three agree while it exists and that the two pointers are null afterwards. A second
// release with nothing published must leave that state as it is.
TEST_F(CoreShowDataManagerTest, SingletonIsPublishedAndReleasedOnce)
{
    EXPECT_FALSE(ShowDataManager::isInstance());
    ShowDataManager* manager = ShowDataManager::instance();
    EXPECT_TRUE(ShowDataManager::isInstance());
    EXPECT_EQ(ShowDataManager::instance(), manager);
    EXPECT_EQ(ShowDataManager::m_pInstance, manager);
    EXPECT_EQ(g_pGlobal_Data, manager);
    ShowDataManager::release();
    EXPECT_FALSE(ShowDataManager::isInstance());
    EXPECT_EQ(ShowDataManager::m_pInstance, nullptr);
    EXPECT_EQ(g_pGlobal_Data, nullptr);
    ShowDataManager::release();
    EXPECT_EQ(g_pGlobal_Data, nullptr);
}

TEST_F(CoreShowDataManagerTest, StateAfterConstruction)
{
    ShowDataManager* manager = ShowDataManager::instance();
    EXPECT_EQ(manager->m_curChannelInfo.m_nChannelID, 0U);
    EXPECT_EQ(manager->m_curAnchorInfo.m_Anchor_id, 0);
    // One, not zero: this is also the value that ResetShowDate puts back, so a reset has to assign
    // it and not merely clear it.
    EXPECT_EQ(manager->m_nGiftCount, 1);
    EXPECT_TRUE(manager->m_bHeartEnabled);
    EXPECT_FALSE(manager->m_bBalanceUpdated);
    EXPECT_FALSE(manager->m_bMicSpeakState);
    EXPECT_EQ(manager->m_GUID, 0U);
    EXPECT_FALSE(ShowDataManagerTestAccess::isCallbackThreadRunning(*manager)) << "created, not started";
    EXPECT_EQ(ShowDataManagerTestAccess::pendingCallbackCount(*manager), 0);
    // The log serves as evidence that construction went through ResetShowDate: one call writes one
    // line, so two lines would mean a second reset.
    const QStringList lines = logLines(QStringLiteral("Leaveroom.txt"));
    ASSERT_EQ(lines.size(), 1) << "the constructor resets once";
    EXPECT_TRUE(lines[0].contains(QStringLiteral("File:(showdatamanager)")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("ShowDataManager::ResetShowDate()-->初始化m_GUID[0]")));
}

// Each field that the reset must clear first gets a value different from its cleared one, so a
// field the reset forgets fails its own check. The gift count, for instance, goes from 99 back to
// 1. The fields that must survive also get unusual values, so a reset that touched them would show
// as well.
TEST_F(CoreShowDataManagerTest, ResetClearsTheRoomAndKeepsWhatOutlivesIt)
{
    ShowDataManager* manager = ShowDataManager::instance();
    SHOW_USER_INFO user;
    // Needs more than 32 bits: cut down to an int it would come back as 1, and the check after the
    // reset would fail.
    user.m_nUserID = 0x7000000000000001LL;
    manager->m_curUserInfo = user;
    manager->m_curChannelInfo.m_nChannelID = 0x9000000000000002ULL;
    manager->m_curAnchorInfo.m_Anchor_id = 5;
    manager->m_userInfoMap.insert(user.m_nUserID, user);
    manager->m_ChannelUserList.append(user);
    manager->m_vipUserList.append(user);
    manager->m_managerList.append(user);
    manager->m_carUserList.append(user);
    manager->m_supportTeamList.append(SUPPORTGRP_INFO());
    manager->m_expendTopUserList.append(CONTRIUSER_INFO());
    manager->m_recvGiftList.append(RECV_GIFT_INFO());
    manager->m_giftContinueList.append(RECV_GIFT_INFO_CONTINUE());
    manager->m_userBlackList.append(1);
    manager->m_limitTalkUserList.append(2);
    manager->m_groupIdList.append(3);
    manager->m_nOnlineUserPage = 4;
    manager->m_nOnlineUserRequests = 2;
    manager->m_nGetUserInfoCount = 1;
    manager->m_nKickUserId = 8;
    manager->m_strKickReason = QStringLiteral("reason");
    manager->m_nAnchorInfoRetry = 2;
    manager->m_nChannelBlackListPart = 3;
    manager->m_nMicStateFlag = 2;
    manager->m_nHeartCount = 6;
    manager->m_nGiftCount = 99;
    manager->m_bConnectMic = true;
    manager->m_strBroadcast = QStringLiteral("news");
    // All 64 bits are set, so clearing only half of them would leave a number other than 0.
    manager->m_GUID = 0xFFFFFFFFFFFFFFFFULL;
    // Kept across rooms.
    manager->m_authorityMap[1][2] = {10002};
    manager->m_MicUserList.m_nChannelID = 42;
    manager->m_macStateInfo.m_nMicMode = 3;
    manager->m_nChannelLimitType = 2;

    manager->ResetShowDate();

    EXPECT_EQ(manager->m_curChannelInfo.m_nChannelID, 0U);
    EXPECT_EQ(manager->m_curAnchorInfo.m_Anchor_id, 0);
    EXPECT_TRUE(manager->m_userInfoMap.isEmpty());
    EXPECT_TRUE(manager->m_ChannelUserList.isEmpty());
    EXPECT_TRUE(manager->m_vipUserList.isEmpty());
    EXPECT_TRUE(manager->m_managerList.isEmpty());
    EXPECT_TRUE(manager->m_carUserList.isEmpty());
    EXPECT_TRUE(manager->m_supportTeamList.isEmpty());
    EXPECT_TRUE(manager->m_expendTopUserList.isEmpty());
    EXPECT_TRUE(manager->m_recvGiftList.isEmpty());
    EXPECT_TRUE(manager->m_giftContinueList.isEmpty());
    EXPECT_TRUE(manager->m_userBlackList.isEmpty());
    EXPECT_TRUE(manager->m_limitTalkUserList.isEmpty());
    EXPECT_TRUE(manager->m_groupIdList.isEmpty());
    EXPECT_EQ(manager->m_nOnlineUserPage, 0);
    EXPECT_EQ(manager->m_nOnlineUserRequests, 0);
    EXPECT_EQ(manager->m_nGetUserInfoCount, 0);
    EXPECT_EQ(manager->m_nKickUserId, 0);
    EXPECT_TRUE(manager->m_strKickReason.isEmpty());
    EXPECT_EQ(manager->m_nAnchorInfoRetry, 0);
    EXPECT_EQ(manager->m_nChannelBlackListPart, 0);
    EXPECT_EQ(manager->m_nMicStateFlag, 0);
    EXPECT_EQ(manager->m_nHeartCount, 0);
    EXPECT_EQ(manager->m_nGiftCount, 1);
    EXPECT_FALSE(manager->m_bConnectMic);
    EXPECT_TRUE(manager->m_strBroadcast.isEmpty());
    EXPECT_EQ(manager->m_GUID, 0U);

    // Set above together with the room's own fields, yet it has to survive the reset like the four
    // values checked after it.
    EXPECT_EQ(manager->m_curUserInfo.m_nUserID, 0x7000000000000001LL);
    EXPECT_EQ(manager->m_authorityMap.value(1).value(2), QList<int>{10002});
    EXPECT_EQ(manager->m_MicUserList.m_nChannelID, 42U);
    EXPECT_EQ(manager->m_macStateInfo.m_nMicMode, 3);
    EXPECT_EQ(manager->m_nChannelLimitType, 2);

    const QStringList lines = logLines(QStringLiteral("Leaveroom.txt"));
    ASSERT_EQ(lines.size(), 2) << "the constructor's reset, then this one";
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("ShowDataManager::ResetShowDate()-->初始化m_GUID[0]")))
        << "m_GUID is logged after it was cleared";
}

// Each container is emptied under its own mutex, one at a time: while a
// reader holds the VIP list's mutex the reset waits there, having emptied
// the online users already (they come first) and not yet the gifts (they
// come later), and holding no other mutex of the manager meanwhile.
TEST_F(CoreShowDataManagerTest, ResetTakesOneContainerMutexAtATimeInItsOrder)
{
    // One entry for each of three stages of the reset: the online users before the VIP list, the
    // VIP list itself, and the gifts after it. Which of them are still there shows how far the
    // reset has come.
    ShowDataManager* manager = ShowDataManager::instance();
    manager->m_userInfoMap.insert(1, SHOW_USER_INFO());
    manager->m_vipUserList.append(SHOW_USER_INFO());
    manager->m_recvGiftList.append(RECV_GIFT_INFO());

    manager->m_vipUserMutex.lock(); // a reader walking the VIP row
    // Runs on a second thread because this one holds the mutex the reset has to wait for, and must
    // stay free to look at the lists meanwhile.
    std::thread reset([manager] { manager->ResetShowDate(); });
    // Polls under the list's own mutex and lets go of it between polls, so that the reset can get
    // in. An empty map means that the reset has done its first stage and is on its way to the VIP
    // list, where it stops.
    ASSERT_TRUE(testsupport::waitUntil([manager] {
        QMutexLocker locker(&manager->m_onlineUserMutex);
        return manager->m_userInfoMap.isEmpty();
    }));
    EXPECT_TRUE(manager->m_onlineUserMutex.tryLock()) << "not held while waiting for the VIP list";
    manager->m_onlineUserMutex.unlock();
    {
        // The inner scope gives the gift mutex back before the join below; if it were still held
        // there, the reset could not empty the gifts and the join would not return.
        QMutexLocker locker(&manager->m_giftMutex);
        EXPECT_EQ(manager->m_recvGiftList.size(), 1) << "gifts come after the VIP list";
    }
    // Read without a locker, since this thread still holds the VIP mutex.
    EXPECT_EQ(manager->m_vipUserList.size(), 1);
    // Must come before the join, because the reset cannot finish while this mutex is held.
    manager->m_vipUserMutex.unlock();
    reset.join();
    EXPECT_TRUE(manager->m_vipUserList.isEmpty());
    EXPECT_TRUE(manager->m_recvGiftList.isEmpty());
}

TEST_F(CoreShowDataManagerTest, QueuedCallbacksReachTheirHandlerOnTheWorker)
{
    // Set up before the first task is added: adding a task starts the worker, which may handle the
    // record at once.
    CoreRouteRecorder routes({22});
    ShowDataManager* manager = ShowDataManager::instance();
    manager->AddCallbackTask(flowerNotice(1));
    manager->AddCallbackTask(flowerNotice(2));
    ASSERT_TRUE(routes.waitForCalls(2));
    const auto calls = routes.calls();
    // The tags come back as 1 and then 2, so the records are handled in the order they were
    // queued.
    EXPECT_EQ(calls[0].error, 1);
    EXPECT_EQ(calls[1].error, 2);
    EXPECT_NE(calls[0].thread, qApp->thread());
    // The worker ends by itself once its queue is empty, but a little after the last handler
    // returns, hence the polling. Waiting here also means that no handler is running when the
    // recorder goes out of scope.
    ASSERT_TRUE(testsupport::waitUntil([manager] { return !ShowDataManagerTestAccess::isCallbackThreadRunning(*manager); }));
}

TEST_F(CoreShowDataManagerTest, StopDropsWaitingCallbacksAndTheNextOneStartsTheWorkerAgain)
{
    // A starting value to compare with, so the check does not depend on the count being 0 when
    // this test begins.
    const long before = showcallback::detail::liveHeapCopies();
    // Type 34 is recorded too, so that the waiting voice record would be counted if it reached a
    // handler after all.
    CoreRouteRecorder routes({22, 34});
    std::mutex gate;
    // Locked before the worker can start. The handler of record 1 then blocks in the hook until
    // this thread unlocks the gate, while records with another status pass straight through.
    gate.lock();
    routes.setHook([&gate](const CALLBACK_DATA& data) {
        if (data.error() == 1) {
            std::lock_guard<std::mutex> wait(gate); // hold the first handler
        }
    });
    ShowDataManager* manager = ShowDataManager::instance();
    manager->StopCallbackThread(); // nothing waiting: changes nothing
    EXPECT_FALSE(ShowDataManagerTestAccess::isCallbackThreadRunning(*manager));

    manager->AddCallbackTask(flowerNotice(1));
    // The voice record refers to an array through a pointer, so the check on live copies also
    // covers a dropped payload that is more than a plain struct.
    std::uint64_t ids[1] = {4};
    RequestFreeVoiceResponse_s voice{};
    voice.user_count = 1;
    voice.user_ids = ids;
    manager->AddCallbackTask(showcallback::makeCallbackData<34>(voice, 2, nullptr));
    manager->AddCallbackTask(flowerNotice(3));
    // Three records were added, so two pending means that the worker has taken record 1 and is
    // held at the gate. Without this wait the stop could drop all three, and the single call
    // expected below would never come.
    ASSERT_TRUE(testsupport::waitUntil([manager] { return ShowDataManagerTestAccess::pendingCallbackCount(*manager) == 2; }));
    // Returns while the first handler is still held at the gate, which only this thread can open.
    // Stopping therefore empties the queue without waiting for the running handler, unlike
    // release().
    manager->StopCallbackThread();
    EXPECT_EQ(ShowDataManagerTestAccess::pendingCallbackCount(*manager), 0);
    gate.unlock();
    ASSERT_TRUE(routes.waitForCalls(1));
    // The worker has to be finished before the next two checks: until then a record that was not
    // dropped could still arrive, and the copy belonging to record 1 could still be counted.
    ASSERT_TRUE(testsupport::waitUntil([manager] { return !ShowDataManagerTestAccess::isCallbackThreadRunning(*manager); }));
    EXPECT_EQ(routes.calls().size(), 1U) << "the dropped records never reach a handler";
    EXPECT_EQ(showcallback::detail::liveHeapCopies(), before) << "their copies are freed";

    manager->AddCallbackTask(flowerNotice(4));
    // The recorder counts from its creation, so the second call is record 4, after record 1.
    // Records 2 and 3 do not appear between them.
    ASSERT_TRUE(routes.waitForCalls(2));
    EXPECT_EQ(routes.calls()[1].error, 4);
}

TEST_F(CoreShowDataManagerTest, ATypeWithoutHandlerIsLoggedAndDropped)
{
    // Takes the handler away from type 22 for this scope only. The recorder below therefore names
    // just 23; naming 22 as well would give that type a handler again.
    showcallback::detail::ScopedRouteOverride noHandler(22, nullptr);
    CoreRouteRecorder routes({23});
    ShowDataManager* manager = ShowDataManager::instance();
    manager->AddCallbackTask(flowerNotice(0));
    // Queued behind the record without a handler and used as a marker: one worker takes records in
    // order, so once this one is handled the first has been dropped and its log line can be read.
    manager->AddCallbackTask(showcallback::makeCallbackData<23>(cmd_resp{}, 0, nullptr));
    ASSERT_TRUE(routes.waitForCalls(1)) << "the queue goes on after the dropped record";
    const QStringList lines = logLines(QStringLiteral("CallbackThread.txt"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("no handler for callback type 22, dropped")));
}

// Releasing the manager while its worker drains waits for the running
// handler; the members outlive it, and the manager stays published meanwhile
// (a slot the handler calls directly still finds it).
TEST_F(CoreShowDataManagerTest, ReleaseWhileTheWorkerDrainsWaitsForIt)
{
    CoreRouteRecorder routes({22});
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    // Keeps the handler running until the test sets the flag, and notes the end only afterwards.
    // While finished is false, the handler has not returned.
    routes.setHook([&](const CALLBACK_DATA&) {
        while (!release) {
            std::this_thread::yield();
        }
        finished = true;
    });
    ShowDataManager* manager = ShowDataManager::instance();
    manager->AddCallbackTask(flowerNotice(1));
    manager->AddCallbackTask(flowerNotice(2));
    // Two records were added, so one pending means that the first is inside the hook and the
    // second is waiting to be dropped.
    ASSERT_TRUE(testsupport::waitUntil([manager] { return ShowDataManagerTestAccess::pendingCallbackCount(*manager) == 1; }));
    // Needs its own thread: the release blocks until the handler ends, and the handler ends only
    // when this thread sets the flag.
    std::thread releaser([&] { ShowDataManager::release(); });
    // The release has dropped the waiting record and waits for the handler.
    EXPECT_TRUE(testsupport::waitUntil(
        [manager] { return ShowDataManagerTestAccess::pendingCallbackCount(*manager) == 0; }));
    EXPECT_FALSE(finished) << "release is waiting for the handler";
    // The pointer can still be used here because the release cannot get past the running handler
    // before the flag is set on the next line.
    EXPECT_EQ(ShowDataManager::existingInstance(), manager);
    // Has to be set before the join; in the other order the join would wait for a release that
    // waits for the handler.
    release = true;
    releaser.join();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(ShowDataManager::isInstance());
    EXPECT_EQ(routes.calls().size(), 1U) << "the waiting record was dropped";
}

// Both calls do their work by emitting a signal of the hub, so the spies are attached first and
// each must have counted exactly one emission.
TEST_F(CoreShowDataManagerTest, RestartAndDestroyRelayToTheMediaSide)
{
    ShowDataManager* manager = ShowDataManager::instance();
    QSignalSpy reconnect(DataIntActGlobalSignal::instance(),
                         &DataIntActGlobalSignal::signal_ReconnectAVServer);
    QSignalSpy playDown(DataIntActGlobalSignal::instance(),
                        &DataIntActGlobalSignal::Signal_AllPlayDown);
    manager->RestartAVServer();
    manager->DestroyPlayWidget();
    EXPECT_EQ(reconnect.count(), 1);
    EXPECT_EQ(playDown.count(), 1);
}

TEST_F(CoreShowDataManagerTest, HubStoresTheWriteLimitTypeInTheManager)
{
    // Fetched before the hub is called, so that there is a manager for the hub's setter to write
    // the limit into.
    ShowDataManager* manager = ShowDataManager::instance();
    DataIntActGlobalSignal::instance()->SetChannelWriteLimit(2);
    EXPECT_EQ(manager->m_nChannelLimitType, 2);
}

// Every callback type has exactly one handler: none is dropped for want of
// one, and no file registers a type that another file handles already.
TEST(CoreCallbackRoutesTest, EveryTypeHasExactlyOneHandler)
{
    // The full range of types in ascending order. The comparison fails for a type without a route
    // as well as for a route outside the range; a type registered twice is looked for separately.
    std::vector<int> all;
    for (int type = CALLBACK_DATA::kFirstType; type <= CALLBACK_DATA::kLastType; ++type) {
        all.push_back(type);
    }
    EXPECT_EQ(showcallback::routedTypes(), all);
    EXPECT_TRUE(showcallback::duplicateRouteTypes().empty());
}

TEST(CoreSignalConnectionsTest, TablesNameHubSignalsInConnectionOrder)
{
    using showconnect::kRoomRequestConnections;
    using showconnect::kWebRequestConnections;
    // Asserted, not just expected, because the checks below index the last rows, 44 and 21, and
    // the connect calls pass 45 and 22 as the table lengths.
    ASSERT_EQ(std::size(kRoomRequestConnections), 45U);
    ASSERT_EQ(std::size(kWebRequestConnections), 22U);
    EXPECT_STREQ(kRoomRequestConnections[0].signalName, "SendMsg_EnterChannelRequest");
    EXPECT_STREQ(kRoomRequestConnections[44].slotName, "_SendMsg_SetChannelWriteLimit");
    EXPECT_STREQ(kWebRequestConnections[0].slotName, "GetUserInfoFun");
    EXPECT_STREQ(kWebRequestConnections[21].slotName, "GetVideoBackpic");

    // The rule (an underscore in front) and its exceptions.
    const std::map<std::string, std::string> exceptions = {
        {"SendMsg_RequestFreeVoice", "_Send_RequestFreeVoice"},
        {"SendMsgGetCarConfigRequest", "_SendMsg_GetCarConfigRequest"},
        {"SendMsg_GetChannelLimitUserList_signle", "_SendMsg_GetChannelLimitUserList"},
        {"SendMsg_SetChannelLimitUser_signle", "_SendMsg_SetChannelLimitUser"},
        {"SendMsg_GetChannelWriteLimit_signle", "_SendMsg_GetChannelWriteLimit"},
        {"SendMsg_SetChannelWriteLimit_signle", "_SendMsg_SetChannelWriteLimit"},
    };
    // By the rule SendMsg_EnterChannelRequest goes to _SendMsg_EnterChannelRequest.
    // SendMsg_GetChannelWriteLimit_signle is found among the exceptions instead, and its slot
    // lacks the ending. A new row that breaks the rule needs an entry there.
    for (const auto& row : kRoomRequestConnections) {
        const auto exception = exceptions.find(row.signalName);
        const std::string expected = exception != exceptions.end()
                                         ? exception->second
                                         : std::string("_") + row.signalName;
        EXPECT_EQ(row.slotName, expected) << row.signalName;
        EXPECT_STRNE(row.signalName, "SendMsg_GetVisitRecordRequest");
    }

    // Only the signal side matters here. The tables hold names as text, so a misspelt signal still
    // compiles and shows up only when it is looked up in the hub at run time; whatever slots this
    // receiver has or lacks is left unchecked.
    CoreSlotReceiver nobody;
    const auto room = showconnect::connectByName(DataIntActGlobalSignal::instance(), &nobody,
                                                 kRoomRequestConnections, 45);
    const auto web = showconnect::connectByName(DataIntActGlobalSignal::instance(), &nobody,
                                                kWebRequestConnections, 22);
    EXPECT_TRUE(room.unknownSignals.isEmpty()) << room.unknownSignals.join(' ').toStdString();
    EXPECT_TRUE(web.unknownSignals.isEmpty()) << web.unknownSignals.join(' ').toStdString();
}

// A slot is connected with its signal's own parameter list; a slot the
// receiver lacks is reported, not connected.
TEST(CoreSignalConnectionsTest, ConnectByNameReachesTheSlotsThatExist)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    CoreSlotReceiver receiver;
    const auto room = showconnect::connectByName(hub, &receiver,
                                                 showconnect::kRoomRequestConnections, 45);
    const auto web = showconnect::connectByName(hub, &receiver,
                                                showconnect::kWebRequestConnections, 22);
    // The signatures are listed in table order and carry the parameter types of the signal, as the
    // receiver has to declare them.
    EXPECT_EQ(room.connected,
              (QByteArrayList{"_SendMsg_EnterChannelRequest(qulonglong,qulonglong)",
                              "_SendMsg_GetCarConfigRequest()",
                              "_SendMsg_GetChannelWriteLimit()"}));
    // The room table has 45 rows and the receiver has slots for three of them, which leaves 42 to
    // be reported.
    EXPECT_EQ(room.missing.size(), 42);
    EXPECT_EQ(web.connected, (QByteArrayList{"GetVideoBackpic(qlonglong)"}));

    // The id is 2 to the power of 63 plus 9, too large for a signed 64-bit number. It must arrive
    // as 9223372036854775817; passed on as signed it would turn negative.
    hub->EnterChannelRequest(0x8000000000000009ULL, 12);
    hub->GetCarConfigRequest();
    hub->GetChannelWriteLimit();
    hub->GetVideoBackPics(0x7000000000000003LL);
    // No event loop runs between the emissions and this check, so the slots must have run during
    // the emissions, in the order of the four calls.
    EXPECT_EQ(receiver.calls,
              (QStringList{QStringLiteral("enter 9223372036854775817 12"), QStringLiteral("cars"),
                           QStringLiteral("write limit"),
                           QStringLiteral("backgrounds 8070450532247928835")}));
}

} // namespace
