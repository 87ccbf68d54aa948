// The media reconnect: on the GUI thread after a lost connection, and on the
// reconnect thread, which has the players taken down and rebuilt by the GUI
// thread.

#include "PlayView.h"
#include "PlayViewTestSupport.h"
#include "PlayWidget.h"
#include "testsupport/qt/QtWait.h"
#include "threadReconnectAV.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSignalSpy>

#include <atomic>
#include <thread>

using playerapi::model::callsOf;

namespace {

// Runs the media reconnect against the model player engine and checks what it leaves behind:
// engine calls, shown players, raised codes and log lines. The fixture starts from an entered room
// with user 9 on the first microphone and shown by a player, then clears the recorded calls. Tests
// reach the reconnect through a dropped connection, a direct or posted call, or the reconnect
// thread. In the thread form the test has to keep handling events, because the worker blocks until
// its players have been taken down or built on the GUI thread.
class ReconnectTest : public PlayViewTest
{
protected:
    ReconnectTest()
        : m_pictures(DataIntActGlobalSignal::instance(),
                     &DataIntActGlobalSignal::signal_SetPlayOrStopPic),
          m_codes(DataIntActGlobalSignal::instance(),
                  &DataIntActGlobalSignal::Signal_SetVedioAndAudioState)
    {
        connectAndEnter();
        core = pvtest::core();
        core->AV_SetPlayView(&view);
        core->AV_GroupChatDestroy();
        core->AV_GroupChatInit();
        core->AV_GroupChatCreateSpeaker("Microphone");
        core->AV_GroupChatEnterRoom();
        // Queue {9, 10}, microphone mode 2, first microphone 9: the head of the queue is the first
        // microphone, which the reconnect requires before it connects. User 10 merely waits and
        // gets no player.
        pvtest::setMicQueue({9, 10}, 2, 9);
        EXPECT_TRUE(core->AV_SetPlayerUp(9));
        // Drops the calls made by the setup, so that counts such as the single Lumo_serverClose
        // below refer to the reconnect alone.
        playerapi::model::clearCalls();
    }
    ~ReconnectTest() override
    {
        // The thread is stopped first, while core and view still exist, so that it is not at work
        // on the players the next lines take down.
        AudioAndVideoControl::StopReconnectThread();
        core->AV_SetAllPlayerDown();
        core->AV_GroupChatDestroy();
    }

    QList<quint64> shownUsers()
    {
        QList<quint64> users;
        core->AV_GetPlayerUserList(users);
        return users;
    }

    bool reconnect() { return core->AV_ReConnectSever(QStringLiteral("10.0.0.9"), 7001, 100, 500); }
    std::vector<qulonglong> codesSeen() const { return pvtest::codesOf(m_codes); }

    PlayView view;
    AV_ControlCore* core = nullptr;
    QSignalSpy m_pictures;
    QSignalSpy m_codes;
};

TEST_F(ReconnectTest, ScriptedDisconnectionRebuildsTheFirstMicrophonesPlayer)
{
    void* before = AudioAndVideoControl::CreateInstance()->GetPlayer();
    playerapi::model::dropConnection();
    // The connection comes back before the player is created, so being connected would end the
    // wait too early on its own.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return playerapi::model::engineState().connected && shownUsers() == QList<quint64>{9} &&
               !playerapi::model::players().empty();
    }));
    EXPECT_FALSE(playerapi::model::player(before)); // the old player was destroyed
    const auto state = playerapi::model::engineState();
    EXPECT_EQ(state.address, "10.0.0.8");
    EXPECT_EQ(state.port, 7000u);
    EXPECT_EQ(state.rooms, std::vector<int>{500});
    EXPECT_TRUE(pvtest::data()->m_bAVServerConnected);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_pictures.count() == 1; }));
    EXPECT_TRUE(m_pictures.at(0).at(0).toBool());
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("AV_ControlCore::postCustomEvent():发送重连消息!")));
    EXPECT_TRUE(
        pvtest::logHas(QStringLiteral("ReConnectLog.txt"), QStringLiteral("媒体服务器重连结束")));
}

// Fixes the order of the engine calls: the player goes down before the room is left, group chat
// leaves before the room and enters after it, and the new player is created once the room has been
// entered.
TEST_F(ReconnectTest, SequenceLeavesClosesConnectsEntersAndRebuilds)
{
    EXPECT_TRUE(reconnect());
    std::vector<std::string> names;
    // Calls are recorded as text with their arguments. The name is cut at the first bracket, while
    // connect, enter and leave keep their arguments to prove the right server and room. The three
    // names skipped here may come at any place and in any number.
    for (const auto& call : playerapi::model::calls()) {
        const std::string name = call.substr(0, call.find('('));
        if (name != "Lumo_playerSetConnectMic" && name != "Lumo_hostSetConnectMic" &&
            name != "Lumo_getAudioSpeakerDeviceList") {
            names.push_back(call.find("Lumo_serverConnect") == 0 ||
                                    call.find("Lumo_enterRoom") == 0 ||
                                    call.find("Lumo_leaveRoom") == 0
                                ? call
                                : name);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Lumo_playerStopAudio", "Lumo_playerStopVideo", "Lumo_playerStop",
                         "Lumo_playerDestroy", "Lumo_groupChatLeaveRoom", "Lumo_leaveRoom(500)",
                         "Lumo_serverClose", "Lumo_serverConnect(100,10.0.0.9,7001)",
                         "Lumo_enterRoom(500,0)", "Lumo_groupChatEnterRoom", "Lumo_playerCreate",
                         "Lumo_playerStart", "Lumo_playerStartAudio", "Lumo_playerStartVideo",
                         "Lumo_playerSetVolume"}));
}

TEST_F(ReconnectTest, ConnectionBackAtTheSecondTryIsASuccess)
{
    // Without a count failNext fails one call: the first connect fails, the second works, and both
    // are recorded.
    playerapi::model::failNext("Lumo_serverConnect");
    EXPECT_TRUE(reconnect());
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 2u);
    EXPECT_EQ(shownUsers(), QList<quint64>{9});
    EXPECT_TRUE(
        pvtest::logHas(QStringLiteral("ReConnectLog.txt"), QStringLiteral("重连-->尝试重连2次.")));
}

// Each failed try raises code 2, and giving up after the second raises it
// once more, after its log line.
TEST_F(ReconnectTest, TwoFailedTriesGiveUpWithCode2)
{
    playerapi::model::failAlways("Lumo_serverConnect");
    // Empties the spy of codes raised before the reconnect, so that the three 2s are its own: one
    // for each of two tries and one for giving up.
    m_codes.clear();
    EXPECT_FALSE(reconnect());
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 2u);
    EXPECT_TRUE(shownUsers().isEmpty());
    EXPECT_FALSE(pvtest::data()->m_bAVServerConnected);
    EXPECT_EQ(codesSeen(), (std::vector<qulonglong>{2, 2, 2}));
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("重连-->重新连接媒体失败，请检查网络后重新登陆.")));
}

// Lumo_ErrNotConnected gives the same three codes as the plain failure above. The second reconnect
// starts outside the room, and a code raised by leaving would show as a fourth entry.
TEST_F(ReconnectTest, AnUnreachableServerIsReportedByEachReconnectAndLeavingRaisesNothing)
{
    playerapi::model::failAlways("Lumo_serverConnect", Lumo_ErrNotConnected);
    m_codes.clear();
    EXPECT_FALSE(reconnect());
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 2u);
    EXPECT_EQ(codesSeen(), (std::vector<qulonglong>{2, 2, 2}));

    // The room was not entered by the failed reconnect: the next one has
    // nothing to leave, and reports the server away as the first did.
    m_codes.clear();
    EXPECT_FALSE(reconnect());
    EXPECT_EQ(codesSeen(), (std::vector<qulonglong>{2, 2, 2}));
}

// No media server named by the service (it has none, "127.0.0.1:0", or the
// look-up gave something unusable): the reconnect takes the room's media
// down and tries nothing, so it reports nothing.
struct NoServerCase
{
    // Becomes the last part of the test's name, so it has to be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    const char* address;
    unsigned int port;
};

// GoogleTest finds this through the namespace of NoServerCase; without it a failing case would be
// printed as raw bytes.
void PrintTo(const NoServerCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReconnectWithoutServerTest : public ReconnectTest,
                                   public ::testing::WithParamInterface<NoServerCase>
{
};

// The old connection is still closed once and the player taken down, although no connect follows.
TEST_P(ReconnectWithoutServerTest, TriesNothingAndReportsNothing)
{
    m_codes.clear();
    EXPECT_FALSE(core->AV_ReConnectSever(QString::fromLatin1(GetParam().address), GetParam().port,
                                         100, 500));
    EXPECT_TRUE(callsOf("Lumo_serverConnect").empty());
    EXPECT_EQ(callsOf("Lumo_serverClose").size(), 1u);
    EXPECT_TRUE(shownUsers().isEmpty());
    EXPECT_TRUE(m_codes.isEmpty());
}

// Each case spoils one value: port 0 beside a good address, no address beside a good port, and a
// host name in place of a numeric address.
INSTANTIATE_TEST_SUITE_P(Addresses, ReconnectWithoutServerTest,
                         ::testing::Values(NoServerCase{"PortZero", "127.0.0.1", 0},
                                           NoServerCase{"NoAddress", "", 7001},
                                           NoServerCase{"HostName", "media.example", 7001}),
                         [](const ::testing::TestParamInfo<NoServerCase>& info) {
                             return info.param.name;
                         });

struct QueueCase
{
    const char* name;
    std::vector<quint64> queue;
    // The reconnect rebuilds in mode 2; the FreeMode case uses 0.
    int micMode;
    quint64 firstId;
};

class ReconnectQueueTest : public ReconnectTest, public ::testing::WithParamInterface<QueueCase>
{
};

// Unless mode 2 is set and the first microphone's user heads the queue, the reconnect closes the
// old connection, takes the players down and returns false without connecting.
TEST_P(ReconnectQueueTest, NobodyOnTheFirstMicrophoneLeavesTheServerClosed)
{
    QMutexLocker lock(&pvtest::data()->m_micUserMutex);
    auto& list = pvtest::data()->m_MicUserList.m_listMicUser;
    list.clear();
    for (quint64 id : GetParam().queue) {
        MicUserCell cell;
        cell.m_nUserID = id;
        list.append(cell);
    }
    pvtest::data()->m_macStateInfo.m_nMicMode = GetParam().micMode;
    pvtest::data()->m_macStateInfo.m_nFirstMicUserId = GetParam().firstId;
    // Given back before the reconnect, which runs on this same thread: a plain QMutex cannot be
    // locked twice by one thread, so code taking it again would hang.
    lock.unlock();
    EXPECT_FALSE(reconnect());
    EXPECT_EQ(callsOf("Lumo_serverClose").size(), 1u);
    EXPECT_TRUE(callsOf("Lumo_serverConnect").empty());
    EXPECT_FALSE(playerapi::model::engineState().connected);
    EXPECT_TRUE(shownUsers().isEmpty());
}

// The third case holds both users, yet 10 is at the head while the first microphone is 9, so being
// somewhere in the queue is not enough.
INSTANTIATE_TEST_SUITE_P(
    Queues, ReconnectQueueTest,
    ::testing::Values(QueueCase{"EmptyQueue", {}, 2, 9}, QueueCase{"FreeMode", {9}, 0, 9},
                      QueueCase{"FirstEntryIsNotTheFirstMicrophone", {10, 9}, 2, 9}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return info.param.name; });

// The queue is the fixture's, but with the link on and 10 as partner user 10 gets a player too,
// listed after 9.
TEST_F(ReconnectTest, LinkModeRebuildsThePartnerAfterTheFirstMicrophone)
{
    pvtest::setMicQueue({9, 10}, 2, 9, 10, true);
    EXPECT_TRUE(reconnect());
    EXPECT_EQ(shownUsers(), (QList<quint64>{9, 10}));
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("重连-->创建连麦者 10 视频成功!")));
}

// The link names partner 10 while the queue holds just 9. The partner is skipped and the reconnect
// still counts as a success.
TEST_F(ReconnectTest, PartnerMissingFromTheQueueIsNotRebuilt)
{
    pvtest::setMicQueue({9}, 2, 9, 10, true);
    EXPECT_TRUE(reconnect());
    EXPECT_EQ(shownUsers(), QList<quint64>{9});
    EXPECT_FALSE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"), QStringLiteral("创建连麦者")));
}

// The old player is already down when entering fails, and no new one is built, so the list ends
// empty.
TEST_F(ReconnectTest, FailedEnterLeavesNoPlayers)
{
    playerapi::model::failNext("Lumo_enterRoom");
    EXPECT_FALSE(reconnect());
    EXPECT_TRUE(shownUsers().isEmpty());
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("重连-->连接媒体服务器成功，EnterRoom 失败！")));
}

// With m_bLeftRoom set the reconnect still connects and enters room 500, but returns false before
// building a player. A false result therefore does not mean that the engine is outside the room.
TEST_F(ReconnectTest, LeftRoomEntersButCreatesNoPlayer)
{
    pvtest::data()->m_bLeftRoom = true;
    EXPECT_FALSE(reconnect());
    EXPECT_EQ(playerapi::model::engineState().rooms, std::vector<int>{500});
    EXPECT_TRUE(shownUsers().isEmpty());
}

TEST_F(ReconnectTest, OtherCustomEventsOnlyWriteTheStartAndEndLines)
{
    // postEvent takes ownership of the event, so it has to be made with new. sendPostedEvents
    // delivers it at once, without running the event loop.
    QCoreApplication::postEvent(core, new QEvent(static_cast<QEvent::Type>(QEvent::User + 7)));
    QCoreApplication::sendPostedEvents(core);
    EXPECT_TRUE(playerapi::model::calls().empty());
    EXPECT_EQ(pvtest::logCount(QStringLiteral("ReConnectLog.txt"), QStringLiteral("customEvent")),
              2);
}

TEST_F(ReconnectTest, ReconnectFromAnotherThreadRunsOnTheGuiThread)
{
    std::atomic<bool> returned{false};
    std::thread caller([&returned] {
        AudioAndVideoControl::ReConnAVServer();
        returned = true;
    });
    // Connected and showing user 9 were already true before the call. The recorded connect, with
    // the setup's calls cleared, proves that a reconnect ran.
    const bool rebuilt = testsupport::qtWaitUntil([&] {
        return returned && playerapi::model::engineState().connected &&
               shownUsers() == QList<quint64>{9} && !callsOf("Lumo_serverConnect").empty();
    });
    // The caller waits for this thread to run its reconnect: joined only
    // once it has returned.
    testsupport::qtWaitUntil([&] { return returned.load(); });
    caller.join();
    // Checked after the join, since leaving the test with a joinable std::thread would end the
    // whole program.
    EXPECT_TRUE(rebuilt);
}

TEST_F(ReconnectTest, PostedReconnectRunsFromTheEventLoop)
{
    AudioAndVideoControl::PostReConnAVServer();
    EXPECT_TRUE(callsOf("Lumo_serverConnect").empty());
    ASSERT_TRUE(testsupport::qtWaitUntil([] { return !callsOf("Lumo_serverConnect").empty(); }));
}

// The thread form: the room panel's blocking queued receivers take the
// players down and up on the GUI thread.
class ReconnectThreadTest : public ReconnectTest
{
protected:
    // The receiver m_panel lives on the GUI thread, so the slots run there. A blocking queued slot
    // holds the emitting thread until it has finished, which means the worker goes on only when
    // the players are really down or up. Emitting these signals on the GUI thread itself would
    // deadlock.
    ReconnectThreadTest()
    {
        DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
        QObject::connect(
            hub, &DataIntActGlobalSignal::Signal_AllPlayDown, &m_panel,
            [this] {
                EXPECT_EQ(QThread::currentThread(), qApp->thread());
                core->AV_SetAllPlayerDown();
            },
            Qt::BlockingQueuedConnection);
        QObject::connect(
            hub, &DataIntActGlobalSignal::Signal_CreatePlayWidget, &m_panel,
            [this](qulonglong id, bool) {
                EXPECT_EQ(QThread::currentThread(), qApp->thread());
                core->AV_SetPlayerUp(id);
            },
            Qt::BlockingQueuedConnection);
    }

    static threadReconnectAV* thread() { return AudioAndVideoControl::m_pReconnectAVThread; }

    // Handles events while waiting. A plain QThread::wait() would block the GUI thread while the
    // worker waits for its slots, and neither would go on.
    bool waitForThreadEnd()
    {
        return testsupport::qtWaitUntil([] { return thread() && thread()->isFinished(); });
    }

    QObject m_panel;
};

// The thread reports the server away once for a whole series: three failed connects and a fourth
// that works give four calls but a single code 2, where the direct reconnect raises one for each
// failed try.
TEST_F(ReconnectThreadTest, RetriesReportTheUnreachableServerOnce)
{
    playerapi::model::failNext("Lumo_serverConnect", Lumo_ErrNotConnected, 3);
    m_codes.clear();
    AudioAndVideoControl::ReConnAVServerInThread();
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 4u);
    ASSERT_EQ(m_codes.size(), 1);
    EXPECT_EQ(m_codes.at(0).at(0).toULongLong(), 2u);
}

TEST_F(ReconnectThreadTest, NoMediaServerNamedEndsWithoutATry)
{
    // Bounded, so that a thread that does try ends and the test can fail.
    playview::detail::timing().reconnectMaxFailures = 5;
    // The thread takes the server from the shared data, not from arguments, so the port is cleared
    // there.
    pvtest::data()->m_nAVServerPort = 0;
    m_codes.clear();
    AudioAndVideoControl::ReConnAVServerInThread();
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_TRUE(callsOf("Lumo_serverConnect").empty());
    EXPECT_TRUE(m_codes.isEmpty());
}

// Three failures and a success make four tries, more than the two of a direct reconnect. User 9
// comes back through Signal_CreatePlayWidget, which m_panel answers.
TEST_F(ReconnectThreadTest, RetriesUntilConnectedAndHasTheFirstPlayerRebuilt)
{
    playerapi::model::failNext("Lumo_serverConnect", -1, 3);
    AudioAndVideoControl::ReConnAVServerInThread();
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 4u);
    EXPECT_EQ(callsOf("Lumo_serverConnect").back(), "Lumo_serverConnect(100,10.0.0.8,7000)");
    EXPECT_EQ(shownUsers(), QList<quint64>{9});
    EXPECT_TRUE(pvtest::data()->m_bAVServerConnected);
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("媒体服务器重连子线程:尝试重连4次.")));
    EXPECT_TRUE(pvtest::logHas(
        QStringLiteral("ReConnectLog.txt"),
        QStringLiteral("AudioAndVideoControl::ReConnAVServer():重连媒体服务器完毕.")));
}

TEST_F(ReconnectThreadTest, GivesUpAfterTooManyFailures)
{
    // The limit counts failed tries: with 3, the third failure ends the thread and no fourth
    // connect is made.
    playview::detail::timing().reconnectMaxFailures = 3;
    playerapi::model::failAlways("Lumo_serverConnect");
    AudioAndVideoControl::ReConnAVServerInThread();
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 3u);
    EXPECT_TRUE(shownUsers().isEmpty());
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("重连次数过多，退出重连.")));
}

TEST_F(ReconnectThreadTest, StartingWhileItRunsDoesNothingAndStoppingJoinsIt)
{
    // A pause of 60000 ms keeps the thread alive after its first failure, so the second start
    // meets a running one.
    playview::detail::timing().reconnectPauseMs = 60000;
    playerapi::model::failAlways("Lumo_serverConnect");
    AudioAndVideoControl::ReConnAVServerInThread();
    ASSERT_TRUE(testsupport::qtWaitUntil([] { return !callsOf("Lumo_serverConnect").empty(); }));
    const int starts =
        pvtest::logCount(QStringLiteral("ReConnectLog.txt"), QStringLiteral("启动重连媒体服务器."));
    AudioAndVideoControl::ReConnAVServerInThread();
    EXPECT_EQ(
        pvtest::logCount(QStringLiteral("ReConnectLog.txt"), QStringLiteral("启动重连媒体服务器.")),
        starts);
    AudioAndVideoControl::StopReconnectThread(); // ends the minute-long pause at once
    EXPECT_TRUE(thread()->isFinished());
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 1u);
}

// As in the direct form, the room is entered although the user has left, and only the player is
// held back.
TEST_F(ReconnectThreadTest, LeftRoomEntersButAsksForNoPlayer)
{
    pvtest::data()->m_bLeftRoom = true;
    AudioAndVideoControl::ReConnAVServerInThread();
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(playerapi::model::engineState().rooms, std::vector<int>{500});
    EXPECT_TRUE(shownUsers().isEmpty());
}

} // namespace
