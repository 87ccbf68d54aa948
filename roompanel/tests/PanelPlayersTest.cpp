// Players that follow the microphone queue: the queue answer, the users'
// audio/video notifications, the microphone mode, a manager's menu and the
// media reconnect's blocking request for a player.

#include "RoomPanelTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QSignalSpy>

#include <future>
#include <thread>

using playerapi::model::callsOf;
using rptest::hub;
using rptest::playerUsers;

namespace {

// Replaces the data library's microphone queue with these users, in order;
// the caller holds the queue's mutex.
void setMicQueue(const std::vector<quint64>& queue)
{
    // Clearing first makes each call a full replacement, so the queue holds exactly the given
    // users whatever stood there before.
    rptest::data()->m_MicUserList.m_listMicUser.clear();
    for (quint64 id : queue) {
        MicUserCell cell;
        cell.m_nUserID = id;
        rptest::data()->m_MicUserList.m_listMicUser.append(cell);
    }
}

// The constructor connects and enters the room, so a test body starts with a panel that already
// hears the hub. Tests that attach a spy in their body therefore do not count anything sent while
// entering.
class PanelPlayersTest : public RoomPanelTest
{
protected:
    PanelPlayersTest() { connectAndEnter(); }
};

// ---- The microphone-queue answer ----

struct QueueCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    std::vector<quint64> queue;
    // 0 is free mode, 1 chairman mode and 2 queue mode.
    int micMode;
    quint64 firstId;
    // Counts only while linkMode is true; the last case sets 9 here with linkMode false and
    // expects no player for 9.
    quint64 linkId;
    bool linkMode;
    // Compared as a vector, so the order matters too: the first user's player comes before the
    // partner's.
    std::vector<unsigned int> expectedPlayers;
    // 1 is the play page, 0 the page with the picture shown while nobody plays.
    int expectedPage;
};

class QueueAnswerTest : public RoomPanelTest, public ::testing::WithParamInterface<QueueCase>
{
protected:
    QueueAnswerTest() { connectAndEnter(); }
};

TEST_P(QueueAnswerTest, OpensTheFirstAndLinkedUsersPlayers)
{
    const QueueCase& c = GetParam();
    {
        // The inner block releases the mutex before the answer is announced. A handler that locks
        // the same non-recursive QMutex on this thread would otherwise wait for itself.
        QMutexLocker lock(&rptest::data()->m_micUserMutex);
        setMicQueue(c.queue);
        rptest::data()->m_macStateInfo.m_nMicMode = c.micMode;
        rptest::data()->m_macStateInfo.m_nFirstMicUserId = c.firstId;
        rptest::data()->m_macStateInfo.m_nLinkMicUserId = c.linkId;
        rptest::data()->m_macStateInfo.m_bLinkMicMode = c.linkMode;
    }
    // The call carries no data, so the queue, mode and IDs have to be in the shared data before
    // it.
    hub()->UpDataUI_GetMicUserList();
    EXPECT_EQ(playerUsers(), c.expectedPlayers);
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), c.expectedPage);
}

// A player opens only when the head of the queue is also the first-microphone ID. In
// FirstMicrophoneJustChanged the head is 8 but the ID still says 7, so nothing opens and page 0
// stays. In link mode the partner must be in the queue as well: 9 is found in {7, 8, 9} and gives
// players {7, 9}, but is absent from {7, 8}, which leaves {7}.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueAnswerTest,
    ::testing::Values(QueueCase{"QueueModeOpensFirst", {7, 8, 9}, 2, 7, 0, false, {7}, 1},
                      QueueCase{"ChairmanModeOpensFirst", {7}, 1, 7, 0, false, {7}, 1},
                      QueueCase{"FreeModeOpensNothing", {7, 8, 9}, 0, 7, 0, false, {}, 0},
                      QueueCase{"EmptyQueueOpensNothing", {}, 2, 7, 0, false, {}, 0},
                      QueueCase{"FirstMicrophoneJustChanged", {8, 7}, 2, 7, 0, false, {}, 0},
                      QueueCase{"LinkModeOpensThePartnerToo", {7, 8, 9}, 2, 7, 9, true, {7, 9}, 1},
                      QueueCase{"LinkedUserAbsentFromTheQueue", {7, 8}, 2, 7, 9, true, {7}, 1},
                      QueueCase{"LinkIdIgnoredOutsideLinkMode", {7, 9}, 2, 7, 9, false, {7}, 1}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST_F(PanelPlayersTest, TheOwnUserFirstInTheQueueGoesOnTheMicrophoneRatherThanWatchingHerself)
{
    // The room lined the own user (100) up as she came in: the queue's
    // answer finds her on the first microphone.
    const struct
    {
        const char* name;
        bool alreadyHost;
        int requests;
    } cases[] = {{"not yet on the microphone", false, 1}, {"already sending", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start without a host. This and the host start below run before the spy
        // exists, so requests they send are not counted.
        panel->slot_HostDownMac();
        if (c.alreadyHost) {
            panel->slot_HostUpMac(100);
        }
        // This helper also sets the mode (2) and the first-microphone ID (100), unlike this file's
        // own setMicQueue, which fills the list only.
        rptest::setMicQueue({100, 8}, 2, 100);
        QSignalSpy requests(hub(), &DataIntActGlobalSignal::SendMsg_ControlMicQueueRequest);
        hub()->UpDataUI_GetMicUserList();
        EXPECT_TRUE(playerUsers().empty()) << "no player of her own stream";
        // Fatal on a mismatch, because the at(0) below needs an entry to read.
        ASSERT_EQ(requests.count(), c.requests);
        if (c.requests > 0) {
            EXPECT_EQ(requests.at(0), (QList<QVariant>{3, 2}));
        }
    }
}

TEST_F(PanelPlayersTest, FreeModeAnswerLogsTheModeAndAnEmptyQueueItsCount)
{
    // Free mode and an empty queue both mean that no player opens, yet one answer must still write
    // both log lines. A count of exactly 1 also catches a line written twice.
    rptest::setMicQueue({}, 0, 0);
    hub()->UpDataUI_GetMicUserList();
    EXPECT_EQ(rptest::logCount(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("m_MicUserList.userList.count()=0")),
              1);
    EXPECT_EQ(rptest::logCount(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("macStateInfo.current_mic_mode=0")),
              1);
}

TEST_F(PanelPlayersTest, PartnerIsAskedForAsTheLinkPartner)
{
    // Queue {7, 9}, queue mode, first user 7, partner 9, link mode on.
    rptest::setMicQueue({7, 9}, 2, 7, 9, true);
    hub()->UpDataUI_GetMicUserList();
    EXPECT_TRUE(rptest::data()->m_bConnectMicFlag1);
    ASSERT_EQ(playerUsers().size(), 2u);
}

// ---- A user opened or closed audio/video ----

TEST_F(PanelPlayersTest, OpenedAudioOrVideoOpensThatUsersPlayerOnceAndShowsThePlayPage)
{
    rptest::setAnchor(7);
    QSignalSpy picture(hub(), &DataIntActGlobalSignal::signal_SetPlayOrStopPic);
    // Action 0 reports an opened stream. The second notice finds the player for 7 already there,
    // so one creation is expected, while the picture signal goes out for both notices.
    hub()->MicAVPlayControl(7, 0);
    hub()->MicAVPlayControl(7, 0); // audio, then video
    EXPECT_EQ(callsOf("Lumo_playerCreate").size(), 1u);
    EXPECT_EQ(playerUsers(), std::vector<unsigned int>{7});
    ASSERT_EQ(picture.count(), 2);
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 1);
}

TEST_F(PanelPlayersTest, FirstMicrophoneUserClosingTakesEverythingDown)
{
    rptest::setAnchor(7);
    // All three kinds of media run before the close: the anchor's player, a second player and the
    // own host. Only then does the test show that closing the anchor reaches beyond his own
    // player.
    panel->slot_Play(7, true);
    panel->slot_Play(9, true);
    panel->slot_HostUpMac(100);
    ASSERT_EQ(playerapi::model::hosts().size(), 1u);
    ASSERT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 1);
    QSignalSpy updates(hub(), &DataIntActGlobalSignal::Signal_ConnMicDownUpdateUI);
    // Action 1 reports a closed stream.
    hub()->MicAVPlayControl(7, 1);
    EXPECT_TRUE(playerUsers().empty());
    EXPECT_TRUE(playerapi::model::hosts().empty());
    ASSERT_EQ(updates.count(), 1);
    // True says that the first microphone went down; AnotherUserClosingClosesOnlyThatPlayer
    // expects false for any other user.
    EXPECT_TRUE(updates.at(0).at(0).toBool());
    // Nobody plays any more: the picture, not an empty play window.
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 0);
}

TEST_F(PanelPlayersTest, TheFirstMicrophonesOwnCloseComingBackTellsTheRoomNothingMore)
{
    // The own user (100) holds the first microphone and sends: closing her
    // media tells the room once. The room's notice of it reaches her own
    // client too and takes the first microphone's media down again, which
    // closes nothing now and must not tell the room once more (its notice
    // would come back here for ever).
    rptest::setAnchor(100);
    panel->slot_HostUpMac(100);
    ASSERT_EQ(playerapi::model::hosts().size(), 1u);
    QSignalSpy requests(hub(), &DataIntActGlobalSignal::SendMsg_ControlMicQueueRequest);
    panel->slot_HostDownMac();
    // One close sends two requests, and their order is checked as well: first {0, 1}, then {1, 1}.
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests.at(0), (QList<QVariant>{0, 1}));
    EXPECT_EQ(requests.at(1), (QList<QVariant>{1, 1}));
    // Repeated, because a notice answered with a request would bring the next notice and so keep
    // itself going.
    for (int echo = 0; echo < 3; ++echo) {
        hub()->MicAVPlayControl(100, 1);
    }
    EXPECT_EQ(requests.count(), 2);
    EXPECT_TRUE(playerapi::model::hosts().empty());
}

TEST_F(PanelPlayersTest, TheRoomsNoticeOfTheAnchorsOwnStartAndStopLeavesHerHostAlone)
{
    // The own user (100) on the first microphone starts and stops her video
    // from her tool strip; the room's notice of each comes back to her own
    // client: it opens no player of her own stream (her picture would show
    // twice) and keeps her host, with which she starts the video again.
    rptest::setAnchor(100);
    panel->slot_HostUpMac(100);
    ASSERT_EQ(playerapi::model::hosts().size(), 1u);
    const struct
    {
        const char* name;
        quint64 action;
    } notices[] = {{"started", 0}, {"stopped", 1}, {"started again", 0}, {"stopped again", 1}};
    // The four notices run against one and the same host without setting it up again, so state
    // left behind by one of them shows in the next round.
    for (const auto& notice : notices) {
        SCOPED_TRACE(notice.name);
        hub()->MicAVPlayControl(100, notice.action);
        EXPECT_TRUE(playerUsers().empty()) << "a player of her own stream";
        EXPECT_EQ(playerapi::model::hosts().size(), 1u) << "her host was taken down";
        EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 1);
    }
    // The recorded calls cover the whole test. They would also reveal a player or host that was
    // made or destroyed and put right again between two checks.
    EXPECT_TRUE(callsOf("Lumo_playerCreate").empty());
    EXPECT_TRUE(callsOf("Lumo_hostDestroy").empty());
}

TEST_F(PanelPlayersTest, AnotherUserClosingClosesOnlyThatPlayer)
{
    rptest::setAnchor(7);
    panel->slot_Play(7, true);
    panel->slot_Play(9, true);
    QSignalSpy updates(hub(), &DataIntActGlobalSignal::Signal_ConnMicDownUpdateUI);
    // 9 is not the anchor, so the player for 7 has to survive this close.
    hub()->MicAVPlayControl(9, 1);
    EXPECT_EQ(playerUsers(), std::vector<unsigned int>{7});
    ASSERT_EQ(updates.count(), 1);
    EXPECT_FALSE(updates.at(0).at(0).toBool());
}

TEST_F(PanelPlayersTest, UnknownActionChangesNothing)
{
    panel->slot_Play(9, true);
    // Neither 0 (opened) nor 1 (closed), so the running player must be left as it is.
    hub()->MicAVPlayControl(9, 2);
    EXPECT_EQ(playerUsers(), std::vector<unsigned int>{9});
}

// ---- Microphone mode ----

TEST_F(PanelPlayersTest, FreeOrChairmanModeTakesHostAndPlayersDownQueueModeNot)
{
    for (quint64 mode : {2ull, 0ull, 1ull}) {
        SCOPED_TRACE(mode);
        panel->slot_Play(9, true);
        panel->slot_HostUpMac(100);
        hub()->UpDataUI_GetMicUserList(); // nothing in the queue: touches no player
        emit hub()->MicModeControl(mode);
        // Mode 2 gives down = false, so the player and the host must both still be there; modes 0
        // and 1 give true and both must be gone.
        const bool down = mode != 2;
        EXPECT_EQ(playerUsers().empty(), down);
        EXPECT_EQ(playerapi::model::hosts().empty(), down);
        // Needed after mode 2, which leaves host and player running; the next round has to start
        // both afresh.
        panel->slot_HostDownMac();
        panel->slot_AllPlayDown();
    }
}

// ---- A manager's microphone menu ----

class MenuTest : public PanelPlayersTest
{
protected:
    // Calls the slot directly with a record on the stack, so the pointer is good only during the
    // call. Actions used by these tests: 0 link, 1 cancel the link, 5 clear the queue, 6 remove a
    // user, 8 put on the microphone.
    void menu(quint64 target, quint32 action)
    {
        MicControlMenu record;
        record.to_uid = target;
        record.action = action;
        panel->slot_MicControlMenuOP2(&record);
    }
};

TEST_F(MenuTest, LinkOfTheOwnStarAnchorPutsHimOnTheMicrophone)
{
    // The second argument decides the outcome: 2 makes the own user a star anchor, while the next
    // test passes 1 and is refused.
    rptest::setSelf(100, 2);
    menu(100, 0);
    EXPECT_TRUE(rptest::data()->m_bConnectMic);
    EXPECT_EQ(playerapi::model::hosts().size(), 1u);
}

TEST_F(MenuTest, LinkOfTheOwnUserWhoIsNoStarAnchorIsRefused)
{
    rptest::setSelf(100, 1);
    menu(100, 0);
    EXPECT_FALSE(rptest::data()->m_bConnectMic);
    EXPECT_TRUE(playerapi::model::hosts().empty());
    // The refusal must leave exactly one log line, besides changing neither the flag nor the host.
    EXPECT_EQ(
        rptest::logCount(QStringLiteral("ConnectFisrtMic.txt"), QStringLiteral("但其不是星级主播")),
        1);
}

TEST_F(MenuTest, LinkOfAnotherUserOnlySetsTheLinkFlag)
{
    // 55 is not the own user, so this client has no host to start and only remembers that a link
    // exists.
    menu(55, 0);
    EXPECT_TRUE(rptest::data()->m_bConnectMic);
    EXPECT_TRUE(playerapi::model::hosts().empty());
}

TEST_F(MenuTest, CancelLinkClosesTheOwnHostOrTheOtherUsersPlayer)
{
    panel->slot_HostUpMac(100);
    panel->slot_Play(55, true);
    // Cancelling for 55 first shows that the own host survives another user's cancel; the second
    // cancel then names the own user.
    menu(55, 1);
    EXPECT_TRUE(playerUsers().empty());
    EXPECT_EQ(playerapi::model::hosts().size(), 1u);
    menu(100, 1);
    EXPECT_TRUE(playerapi::model::hosts().empty());
}

TEST_F(MenuTest, ClearingTheQueueTakesHostAndPlayersDown)
{
    panel->slot_HostUpMac(100);
    panel->slot_Play(9, true);
    // The record names only 9, but clearing the queue takes the own host down too.
    menu(9, 5);
    EXPECT_TRUE(playerUsers().empty());
    EXPECT_TRUE(playerapi::model::hosts().empty());
}

TEST_F(MenuTest, RemovingAUserClosesOnlyHisPlayerUnlessHeIsFirstInTheQueue)
{
    quint64 queueFirst = 7;
    // The panel asks for the head of the queue through a reference argument. The connection must
    // be direct, so that the lambda has written the ID before the emit returns.
    QMetaObject::Connection answer = QObject::connect(
        hub(), &DataIntActGlobalSignal::Signal_GetMicHostID, hub(),
        [&queueFirst](quint64& id) { id = queueFirst; }, Qt::DirectConnection);
    panel->slot_Play(7, true);
    panel->slot_Play(9, true);
    menu(9, 6);
    EXPECT_EQ(playerUsers(), std::vector<unsigned int>{7});
    // Opened again so that two players run when 7 is removed. As head of the queue he takes the
    // player for 9 down with him.
    panel->slot_Play(9, true);
    menu(7, 6);
    EXPECT_TRUE(playerUsers().empty());
    // The lambda refers to a local variable, so the connection must not outlast this test.
    QObject::disconnect(answer);
}

// The queue list may have taken the removed holder off before this panel
// hears of it: the anchor is still taken down, and not shown on the
// microphone again.
TEST_F(MenuTest, RemovingTheAnchorAfterTheQueueMovedOnStillTakesHimDown)
{
    // The anchor data still names 7 while the queue's answer below is already 9. A check against
    // the queue's head alone would treat 7 as an ordinary user and leave the player for 9 open.
    rptest::setAnchor(7, 7);
    quint64 queueFirst = 9; // the next user heads the list already
    QMetaObject::Connection answer = QObject::connect(
        hub(), &DataIntActGlobalSignal::Signal_GetMicHostID, hub(),
        [&queueFirst](quint64& id) { id = queueFirst; }, Qt::DirectConnection);
    QSignalSpy lights(hub(), &DataIntActGlobalSignal::signal_UpdateHostMicStateLight);
    panel->slot_Play(7, true);
    panel->slot_Play(9, true);
    menu(7, 6);
    EXPECT_TRUE(playerUsers().empty());
    // Without at least one signal the loop below would pass without checking anything.
    ASSERT_FALSE(lights.isEmpty());
    for (const QList<QVariant>& light : lights) {
        EXPECT_NE(light.at(0).toInt(), static_cast<int>(state_up_mic))
            << "the removed anchor is lit as on the microphone";
    }
    QObject::disconnect(answer);
}

struct PutOnCase
{
    const char* name;
    std::vector<quint64> queue;
    quint64 target;
    // Starts the own host first; a user who is already sending needs no request.
    bool alreadyHost;
    bool expectRequest;
};

class PutOnMicrophoneTest : public MenuTest, public ::testing::WithParamInterface<PutOnCase>
{
};

TEST_P(PutOnMicrophoneTest, AsksTheRoomServerOnlyForTheOwnUserFirstInTheQueue)
{
    const PutOnCase& c = GetParam();
    {
        QMutexLocker lock(&rptest::data()->m_micUserMutex);
        // Fills the list only; mode and first-microphone ID stay as the fixture left them. The
        // lock is needed here because this helper takes none itself.
        setMicQueue(c.queue);
    }
    if (c.alreadyHost) {
        panel->slot_HostUpMac(100);
    }
    // Attached after the host start, so only requests caused by the menu action are counted.
    QSignalSpy requests(hub(), &DataIntActGlobalSignal::SendMsg_ControlMicQueueRequest);
    menu(c.target, 8);
    ASSERT_EQ(requests.count(), c.expectRequest ? 1 : 0);
    if (c.expectRequest) {
        EXPECT_EQ(requests.at(0), (QList<QVariant>{3, 2}));
    }
}

// Only the first case meets all conditions: the target is the own user (100), he heads the queue
// and has no host yet. Each of the other four breaks at least one of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutOnMicrophoneTest,
    ::testing::Values(PutOnCase{"OwnUserFirst", {100, 7}, 100, false, true},
                      PutOnCase{"OwnUserNotFirst", {7, 100}, 100, false, false},
                      PutOnCase{"AnotherUser", {7}, 7, false, false},
                      PutOnCase{"EmptyQueue", {}, 100, false, false},
                      PutOnCase{"AlreadyHost", {100}, 100, true, false}),
    [](const ::testing::TestParamInfo<PutOnCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, OtherActionsAndANullRecordChangeNothing)
{
    panel->slot_Play(9, true);
    // These are the values the other menu tests give no meaning to, plus 42, far outside their
    // range.
    for (quint32 action : {2u, 3u, 4u, 7u, 42u}) {
        menu(9, action);
    }
    // The slot has to test the pointer before it reads the target or the action.
    panel->slot_MicControlMenuOP2(nullptr);
    EXPECT_EQ(playerUsers(), std::vector<unsigned int>{9});
    EXPECT_FALSE(rptest::data()->m_bConnectMic);
}

// ---- The media reconnect asks for a player and waits for it ----

TEST_F(PanelPlayersTest, ReconnectThreadWaitsUntilThePlayerIsUp)
{
    std::promise<std::vector<unsigned int>> seen;
    std::future<std::vector<unsigned int>> result = seen.get_future();
    // The request comes from a second thread, as in a real reconnect, while the player is created
    // on the GUI thread that runs this test.
    std::thread reconnect([&seen] {
        hub()->CreatePlayWidget(31);
        // Blocking: the player exists when the call returns.
        seen.set_value(playerUsers());
    });
    // The GUI thread must keep handling events here. A plain join() or get() would block the very
    // thread that has to create the player, and both threads would wait for ever. The zero timeout
    // only asks whether the result is ready.
    ASSERT_TRUE(testsupport::qtWaitUntil([&result] {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    reconnect.join();
    EXPECT_EQ(result.get(), std::vector<unsigned int>{31});
}

TEST_F(PanelPlayersTest, AllPlayDownFromTheNetworkThreadWaitsUntilAllAreDown)
{
    panel->slot_Play(9, true);
    std::promise<size_t> seen;
    std::future<size_t> result = seen.get_future();
    std::thread network([&seen] {
        // Must not return before the GUI thread has closed the player; the count read right after
        // it would otherwise still be 1.
        hub()->DestroyPlayWidget();
        seen.set_value(playerUsers().size());
    });
    ASSERT_TRUE(testsupport::qtWaitUntil([&result] {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    network.join();
    EXPECT_EQ(result.get(), 0u);
}

} // namespace

namespace {

TEST_F(PanelPlayersTest, PlayerRequestsEmittedOnTheGuiThreadRunAtOnceWithoutWaitingForThemselves)
{
    // A blocking queued connection deadlocks in Qt when sender and receiver live in the same
    // thread. From the GUI thread the request therefore has to run directly, and the player exists
    // on the next line.
    hub()->CreatePlayWidget(44);
    EXPECT_EQ(playerUsers(), std::vector<unsigned int>{44});
    hub()->DestroyPlayWidget();
    EXPECT_TRUE(playerUsers().empty());
}

} // namespace
