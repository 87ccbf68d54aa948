// The engine wrapper: what reaches the engine for each method, the state
// codes of failures, the guards of the host and group chat state, the stored
// players and the player callback.

#include "PlayViewTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QSignalSpy>

#include <functional>

using playerapi::model::callsOf;

namespace {

// Checks the wrapper from three sides: the calls recorded by the engine model, the state codes
// caught by a signal spy, and the lines in the log files. A test usually scripts a failure in the
// model, calls the wrapper and compares its answer with what these three show. The spy is
// connected in the constructor, so it also catches codes raised during a test's setup, and its
// list grows until it is cleared. Parameterized suites cover the plain one-call methods and the
// leaving of rooms, while a derived fixture handles player events, which need waiting before
// anything is counted.
class EngineWrapperTest : public PlayViewTest
{
protected:
    EngineWrapperTest()
        : m_codes(DataIntActGlobalSignal::instance(),
                  &DataIntActGlobalSignal::Signal_SetVedioAndAudioState)
    {}

    static AudioAndVideoControl* engine() { return AudioAndVideoControl::CreateInstance(); }

    std::vector<qulonglong> codes() { return pvtest::codesOf(m_codes); }

    // A started player whose handle the model knows.
    static void* startedPlayer(unsigned int userId)
    {
        // The player is made with the engine's functions directly, so the wrapper has no part in
        // the setup: it stores no handle and raises no code for it.
        int three = 3;
        char device[] = "Speakers";
        void* player = Lumo_playerCreate(userId, &three, nullptr, nullptr, nullptr, device);
        Lumo_playerStart(player);
        return player;
    }

    QSignalSpy m_codes;
};

// One engine method: how it is called, the engine function it reaches, the
// call the engine sees, and the state code its failure raises.
struct MethodCase
{
    const char* name;
    // The player argument is passed to every row, and rows about rooms or the server ignore it.
    std::function<bool(AudioAndVideoControl*, void* player)> call;
    const char* function;
    const char* expectedCall; // "%h" stands for the player's handle name
    // This is the wrapper's own state code, unrelated to the error number the engine returns.
    qulonglong code;
};

class EngineMethodTest : public EngineWrapperTest, public ::testing::WithParamInterface<MethodCase>
{
};

// Handle names are known only at run time, so the table holds a placeholder. For example,
// "Lumo_playerSetVolume(%h,45)" gets the name of the player just created. Only the first "%h" is
// replaced, and text without one comes back unchanged.
std::string expand(std::string text, void* player)
{
    const auto pos = text.find("%h");
    if (pos != std::string::npos) {
        text.replace(pos, 2, playerapi::model::handleName(player));
    }
    return text;
}

// Runs each method twice on the same player, first with a willing engine and then with one
// scripted failure. The first run proves the arguments and that success raises nothing; the second
// proves the false answer and the code.
TEST_P(EngineMethodTest, ReachesTheEngineWithTheCallersValuesAndRaisesItsCodeOnFailure)
{
    const MethodCase& c = GetParam();
    connectAndEnter();
    void* player = startedPlayer(9);
    // Drops the calls of the setup, since the next check compares the complete list for the
    // function and connecting or entering may use the same one.
    playerapi::model::clearCalls();

    ASSERT_TRUE(c.call(engine(), player));
    EXPECT_EQ(callsOf(c.function), std::vector<std::string>{expand(c.expectedCall, player)});
    EXPECT_TRUE(codes().empty());

    // The engine fails with 77, a number no row uses as its code, so the check would notice the
    // engine's error being passed on instead of the state code.
    playerapi::model::failNext(c.function, 77);
    EXPECT_FALSE(c.call(engine(), player));
    EXPECT_EQ(codes(), std::vector<qulonglong>{c.code});
}

// Gives a writable char pointer for a literal. All calls on a thread share one buffer, so the
// pointer holds only until the next call: two uses within one argument list would both point into
// the same storage. Each call in these tests therefore uses it at most once.
char* text(const char* value)
{
    static thread_local std::string storage;
    storage = value;
    return storage.data();
}

// The arguments of each row reappear in its expected text, so a dropped or swapped value shows up.
// EnterRoom(600) is expected as (600,0) because the wrapper adds the second value itself.
// LeaveRoom uses 500, the room the setup entered. The last argument names each test after its row,
// so the names have to be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Methods, EngineMethodTest,
    ::testing::Values(
        MethodCase{"ConnectAVServer",
                   [](AudioAndVideoControl* e, void*) {
                       return e->ConnectAVServer(7, text("10.1.1.1"), 8001);
                   },
                   "Lumo_serverConnect", "Lumo_serverConnect(7,10.1.1.1,8001)", 2},
        MethodCase{"EnterRoom", [](AudioAndVideoControl* e, void*) { return e->EnterRoom(600); },
                   "Lumo_enterRoom", "Lumo_enterRoom(600,0)", 3},
        MethodCase{"LeaveRoom", [](AudioAndVideoControl* e, void*) { return e->LeaveRoom(500); },
                   "Lumo_leaveRoom", "Lumo_leaveRoom(500)", 4},
        MethodCase{"PlayerStartAudio",
                   [](AudioAndVideoControl* e, void* p) { return e->PlayerStartAudio(p); },
                   "Lumo_playerStartAudio", "Lumo_playerStartAudio(%h)", 6},
        MethodCase{"PlayerStartVideo",
                   [](AudioAndVideoControl* e, void* p) { return e->PlayerStartVideo(p); },
                   "Lumo_playerStartVideo", "Lumo_playerStartVideo(%h)", 7},
        MethodCase{"PlayerStopAudio",
                   [](AudioAndVideoControl* e, void* p) { return e->PlayerStopAudio(p); },
                   "Lumo_playerStopAudio", "Lumo_playerStopAudio(%h)", 8},
        MethodCase{"PlayerStopVideo",
                   [](AudioAndVideoControl* e, void* p) { return e->PlayerStopVideo(p); },
                   "Lumo_playerStopVideo", "Lumo_playerStopVideo(%h)", 9},
        MethodCase{"PlayerDump", [](AudioAndVideoControl* e, void* p) { return e->PlayerDump(p); },
                   "Lumo_playerDump", "Lumo_playerDump(%h)", 11},
        MethodCase{"PlayerSetVolume",
                   [](AudioAndVideoControl* e, void* p) { return e->PlayerSetVolume(p, 45); },
                   "Lumo_playerSetVolume", "Lumo_playerSetVolume(%h,45)", 12},
        MethodCase{"PlayerStartMp3",
                   [](AudioAndVideoControl* e, void* p) {
                       return e->PlayerStartMp3(p, text("/tmp/a.mp3"));
                   },
                   "Lumo_playerStartMp3", "Lumo_playerStartMp3(%h,/tmp/a.mp3)", 14},
        MethodCase{"PlayerStopMp3",
                   [](AudioAndVideoControl* e, void* p) { return e->PlayerStopMp3(p); },
                   "Lumo_playerStopMp3", "Lumo_playerStopMp3(%h)", 15},
        MethodCase{"PlayerStartMp4",
                   [](AudioAndVideoControl* e, void* p) {
                       return e->PlayerStartMp4(p, text("/tmp/b.mp4"));
                   },
                   "Lumo_playerStartMp4", "Lumo_playerStartMp4(%h,/tmp/b.mp4)", 16},
        MethodCase{"PlayerStopMp4",
                   [](AudioAndVideoControl* e, void* p) { return e->PlayerStopMp4(p); },
                   "Lumo_playerStopMp4", "Lumo_playerStopMp4(%h)", 17},
        MethodCase{"PlayerStop", [](AudioAndVideoControl* e, void* p) { return e->PlayerStop(p); },
                   "Lumo_playerStop", "Lumo_playerStop(%h)", 10},
        MethodCase{"ServerClose", [](AudioAndVideoControl* e, void*) { return e->ServerClose(); },
                   "Lumo_serverClose", "Lumo_serverClose()", 39}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return info.param.name; });

TEST_F(EngineWrapperTest, SuccessLinesFollowOnePatternAndFailuresWriteNone)
{
    connectAndEnter();
    ASSERT_TRUE(engine()->EnterRoom(601));
    // One entry succeeds and the next fails, so a count of 1 below means that the failure left no
    // success line.
    playerapi::model::failNext("Lumo_enterRoom");
    ASSERT_FALSE(engine()->EnterRoom(602));
    EXPECT_EQ(
        pvtest::logCount(QStringLiteral("LumoInterface.txt"),
                         QStringLiteral("AudioAndVideoControl::EnterRoom():Lumo_enterRoom成功.")),
        1);
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("LumoInterface.txt"),
                               QStringLiteral("File:(AudioAndVideoControl)")));
}

TEST_F(EngineWrapperTest, HostSwitchesDoNothingWhenAlreadyInTheWantedState)
{
    connectAndEnter();
    int value = -1;
    // The host has to come from the wrapper here, because the switches compare against the state
    // the wrapper keeps for it.
    void* host = engine()->HostCreate(nullptr, text("Camera"), nullptr, &value, 0);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(engine()->HostStart(host));
    EXPECT_TRUE(engine()->HostStart(host));
    EXPECT_EQ(callsOf("Lumo_hostStart").size(), 1u);
    // The log line is also written once, so the guard acts before the logging of a start.
    EXPECT_EQ(pvtest::logCount(QStringLiteral("Player.txt"), QStringLiteral("--HostStart --")), 1);
    // Stopping a video that is off answers false, stopping audio that is off true.
    EXPECT_FALSE(engine()->HostStopVideo(host));
    EXPECT_TRUE(engine()->HostStopAudio(host));
    EXPECT_TRUE(callsOf("Lumo_hostStopVideo").empty());
    EXPECT_TRUE(callsOf("Lumo_hostStopAudio").empty());
    // Once the video is really on, the same stop reaches the engine. The total of 1 after it
    // confirms again that the earlier stop did not.
    EXPECT_TRUE(engine()->HostStartVideo(host));
    EXPECT_TRUE(engine()->HostStopVideo(host));
    EXPECT_EQ(callsOf("Lumo_hostStopVideo").size(), 1u);
}

// A repeated create is not neutral: the caller gets the existing handle back, but the stored host
// is reset to null. Code that relies on GetHost has to store the handle again.
TEST_F(EngineWrapperTest, SecondHostCreateReturnsTheFirstHandleAndClearsTheStoredHost)
{
    connectAndEnter();
    int value = -1;
    void* first = engine()->HostCreate(nullptr, nullptr, nullptr, &value, 0);
    engine()->SetHost(first);
    void* second = engine()->HostCreate(nullptr, nullptr, nullptr, &value, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(engine()->GetHost(), nullptr);
    EXPECT_EQ(callsOf("Lumo_hostCreate").size(), 1u);
}

TEST_F(EngineWrapperTest, FailedHostCreateRaises19AndTheNextCreateAsksTheEngineAgain)
{
    // Only the next create is scripted to fail, so the second one below meets a working engine.
    // The failed try still counts as a call, which makes the total 2.
    playerapi::model::failNext("Lumo_hostCreate");
    int value = -1;
    EXPECT_EQ(engine()->HostCreate(nullptr, nullptr, nullptr, &value, 0), nullptr);
    EXPECT_EQ(codes(), std::vector<qulonglong>{19});
    EXPECT_FALSE(AudioAndVideoControlTestAccess::hostCreated(engine()));
    // No null context is kept: the next create reaches the engine and works.
    void* host = engine()->HostCreate(nullptr, nullptr, nullptr, &value, 0);
    EXPECT_NE(host, nullptr);
    EXPECT_EQ(callsOf("Lumo_hostCreate").size(), 2u);
    EXPECT_TRUE(AudioAndVideoControlTestAccess::hostCreated(engine()));
    EXPECT_TRUE(engine()->HostDestroy(host, 0));
}

TEST_F(EngineWrapperTest, HostDestroyWithoutAContextOnlyWritesItsHandleLine)
{
    // The address is made up and stands for no host. It does no harm because the engine is not
    // called while no host context exists.
    EXPECT_TRUE(engine()->HostDestroy(reinterpret_cast<void*>(0x1234), 0));
    EXPECT_TRUE(callsOf("Lumo_hostDestroy").empty());
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("Player.txt"), QStringLiteral("--HostDestroy --")));
}

// The two forms differ when the engine refuses: the host form answers true and leaves a line in
// the log, the player form answers false. Neither raises a state code, so a caller of the host
// form cannot tell from the answer.
TEST_F(EngineWrapperTest, HostSetConnectMicAnswersTrueEvenWhenTheEngineFails)
{
    connectAndEnter();
    int value = -1;
    void* host = engine()->HostCreate(nullptr, nullptr, nullptr, &value, 0);
    void* player = startedPlayer(4);
    playerapi::model::failAlways("Lumo_hostSetConnectMic");
    playerapi::model::failAlways("Lumo_playerSetConnectMic");
    EXPECT_TRUE(engine()->HostSetConnectMic(host, 1));
    EXPECT_FALSE(engine()->PlayerSetConnectMic(player, 1));
    EXPECT_TRUE(codes().empty());
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("LumoInterface.txt"),
                               QStringLiteral("AudioAndVideoControl::HostSetConnectMic():"
                                              "Lumo_hostSetConnectMic失败.")));
    // The stored-handle forms do nothing while nothing is stored.
    playerapi::model::clearCalls();
    EXPECT_TRUE(engine()->HostSetConnectMic(1));
    EXPECT_TRUE(engine()->PlayerSetConnectMic(1));
    EXPECT_TRUE(engine()->PlayerConnecterSetConnectMic(1));
    EXPECT_TRUE(playerapi::model::calls().empty());
}

TEST_F(EngineWrapperTest, HosterSetVolumeWithoutAHandleRaises29)
{
    // The result is a number here, not a bool: -1 reports the missing handle. The wrapper raises
    // the code itself, as the engine is not reached.
    EXPECT_EQ(engine()->HosterSetVolume(nullptr, 5), -1);
    EXPECT_EQ(codes(), std::vector<qulonglong>{29});
    EXPECT_TRUE(callsOf("Lumo_hosterSetVolume").empty());
}

// A failed create still marks the chat as created, but without a usable handle. In that state the
// chat calls answer true without reaching the engine, and a further create does nothing.
// GroupChatDestroy clears the mark, and only then does a create ask the engine again.
TEST_F(EngineWrapperTest, FailedGroupChatCreateMakesTheChatCallsHarmlessUntilDestroyed)
{
    connectAndEnter();
    playerapi::model::failNext("Lumo_groupChatCreate");
    engine()->GroupChatCreate(nullptr, nullptr, nullptr);
    EXPECT_EQ(codes(), std::vector<qulonglong>{31});
    // Removes the failed create from the list, so the single create counted at the end is the one
    // made after the destroy.
    playerapi::model::clearCalls();
    EXPECT_TRUE(engine()->GroupChatEnterRoom());
    EXPECT_TRUE(engine()->GroupChatCreateSpeaker(text("Mic")));
    EXPECT_TRUE(engine()->GroupChatStartSpeaker());
    EXPECT_TRUE(engine()->GroupChatStopSpeaker());
    EXPECT_TRUE(playerapi::model::calls().empty());
    engine()->GroupChatCreate(nullptr, nullptr, nullptr); // still "created"
    EXPECT_TRUE(playerapi::model::calls().empty());
    EXPECT_TRUE(engine()->GroupChatDestroy());
    EXPECT_FALSE(AudioAndVideoControlTestAccess::groupChatCreated(engine()));
    engine()->GroupChatCreate(nullptr, nullptr, nullptr);
    EXPECT_EQ(callsOf("Lumo_groupChatCreate").size(), 1u);
}

// The second destroy finds nothing to destroy and still answers true, so callers may repeat it.
TEST_F(EngineWrapperTest, GroupChatDestroyCallsTheEngineOnce)
{
    engine()->GroupChatCreate(nullptr, nullptr, nullptr);
    EXPECT_TRUE(engine()->GroupChatDestroy());
    EXPECT_TRUE(engine()->GroupChatDestroy());
    EXPECT_EQ(callsOf("Lumo_groupChatDestroy").size(), 1u);
}

// Leaving the room comes first and the speaker is taken down only if that worked. After a failed
// leave the user is still in the room and goes on speaking, so the speaking state has to stay as
// it was.
TEST_F(EngineWrapperTest, LeaveRoomWhileSpeakingDestroysTheSpeakerButNotWhenItFails)
{
    connectAndEnter();
    engine()->GroupChatCreate(nullptr, nullptr, nullptr);
    ASSERT_TRUE(engine()->GroupChatCreateSpeaker(text("Mic")));
    ASSERT_TRUE(engine()->GroupChatStartSpeaker());
    // With the list emptied after the speaker was started, the stop counted at the end can only
    // come from leaving the room.
    playerapi::model::clearCalls();

    playerapi::model::failNext("Lumo_leaveRoom");
    EXPECT_FALSE(engine()->LeaveRoom(500));
    EXPECT_TRUE(AudioAndVideoControlTestAccess::speaking(engine()));
    EXPECT_TRUE(callsOf("Lumo_groupChatDestroySpeaker").empty());

    // The scripted failure was used up by the first try, so this leave reaches a working engine.
    EXPECT_TRUE(engine()->LeaveRoom(500));
    EXPECT_FALSE(AudioAndVideoControlTestAccess::speaking(engine()));
    const auto chat =
        playerapi::model::groupChat(AudioAndVideoControlTestAccess::groupChat(engine()));
    // The model may know no chat for the handle, so the result is checked before its fields are
    // read.
    ASSERT_TRUE(chat);
    EXPECT_FALSE(chat->speakerCreated);
    EXPECT_EQ(callsOf("Lumo_groupChatStopSpeaker").size(), 1u);
}

// Leaving a room the engine is not in: nothing is left, and nothing is
// reported as failed to the room's chat.
struct LeaveCase
{
    const char* name;
    bool connect;                // the engine connected and in room 500 first
    std::vector<int> leaveFirst; // rooms left before the one looked at
    int room;
    // The rooms the model must still list at the end, which shows that a true answer did not
    // remove a room by mistake.
    std::vector<int> roomsAfter;
};

// GoogleTest finds this function by its name and argument type and uses it to show a parameter, so
// a failing case is printed by its name instead of as raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class LeaveRoomNotEnteredTest : public EngineWrapperTest,
                                public ::testing::WithParamInterface<LeaveCase>
{
};

TEST_P(LeaveRoomNotEnteredTest, AnswersTrueAndRaisesNoCode)
{
    // The leaves made first must succeed in themselves. With LeftAlready, 500 is left once as
    // preparation and once more as the call under test.
    const LeaveCase& c = GetParam();
    if (c.connect) {
        connectAndEnter();
    }
    for (int room : c.leaveFirst) {
        ASSERT_TRUE(engine()->LeaveRoom(room));
    }
    // Only the leave that follows is judged, so codes from connecting or from the earlier leaves
    // are dropped.
    m_codes.clear();
    EXPECT_TRUE(engine()->LeaveRoom(c.room));
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(playerapi::model::engineState().rooms, c.roomsAfter);
}

// AnotherRoom is in 500 and leaves 501, so 500 must remain. LeftAlready and MediaNeverConnected
// both end with no rooms, the first because 500 was really left before.
INSTANTIATE_TEST_SUITE_P(Rooms, LeaveRoomNotEnteredTest,
                         ::testing::Values(LeaveCase{"MediaNeverConnected", false, {}, 500, {}},
                                           LeaveCase{"AnotherRoom", true, {}, 501, {500}},
                                           LeaveCase{"LeftAlready", true, {500}, 500, {}}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             return info.param.name;
                         });

// The counterpart of the cases above: the engine is in room 500 and answers with a media error, so
// the true answer for rooms not entered must not hide it.
TEST_F(EngineWrapperTest, LeaveRoomStillReportsARealFailure)
{
    connectAndEnter();
    playerapi::model::failNext("Lumo_leaveRoom", Lumo_ErrMedia);
    EXPECT_FALSE(engine()->LeaveRoom(500));
    EXPECT_EQ(codes(), std::vector<qulonglong>{4});
}

// Starting a player: without a media connection there is nothing to play,
// and no failure is reported; a failing engine still is.
TEST_F(EngineWrapperTest, APlayerStartsOnlyWithAMediaConnectionAndOnlyARealFailureIsReported)
{
    // Each row pairs a connection state and a scripted error with the expected answer and codes.
    // Rows two and three both answer false, but only the third raises a code.
    const struct
    {
        const char* name;
        bool connected;
        int failure; // 0: none scripted
        bool started;
        std::vector<qulonglong> codes;
    } cases[] = {
        {"connected", true, 0, true, {}},
        {"no media connection", false, 0, false, {}},
        {"a failing engine", true, Lumo_ErrMedia, false, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playerapi::model::reset();
        // The wrapper starts the engine once per process and does not do so again after the
        // model's reset, so the test starts it here with the same mode 32.
        Lumo_init(32, nullptr);
        if (c.connected) {
            connectAndEnter();
        }
        int three = 3;
        char device[] = "Speakers";
        void* player = Lumo_playerCreate(9, &three, nullptr, nullptr, nullptr, device);
        ASSERT_NE(player, nullptr);
        if (c.failure != 0) {
            playerapi::model::failNext("Lumo_playerStart", c.failure);
        }
        // Cleared in every round, as the spy lives through the whole loop and connecting belongs
        // to the setup.
        m_codes.clear();
        EXPECT_EQ(engine()->PlayerStart(player), c.started);
        EXPECT_EQ(codes(), c.codes);
    }
}

// Every failed connection raises code 2; the reconnect thread's later tries
// fail without a notice, and either kind of call connects when the server
// answers.
TEST_F(EngineWrapperTest, EveryFailedConnectionRaisesCode2ExceptARetry)
{
    // The failure stays in force until it is cleared, so it covers the three connects and the
    // retry. The codes stay at three while the engine sees four calls.
    playerapi::model::failAlways("Lumo_serverConnect", Lumo_ErrNotConnected);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(engine()->ConnectAVServer(7, text("10.1.1.1"), 8001));
    }
    EXPECT_EQ(codes(), (std::vector<qulonglong>{2, 2, 2}));
    m_codes.clear();
    EXPECT_FALSE(engine()->RetryConnectAVServer(7, text("10.1.1.1"), 8001));
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 4u) << "every try reaches the engine";

    // With the server answering again, both kinds of call succeed and neither raises a code, not
    // even after earlier failures.
    playerapi::model::clearFailures();
    EXPECT_TRUE(engine()->RetryConnectAVServer(7, text("10.1.1.1"), 8001));
    EXPECT_TRUE(engine()->ConnectAVServer(7, text("10.1.1.1"), 8001));
    EXPECT_TRUE(codes().empty());
}

// The stored handle is dropped whatever the engine answers, so the wrapper does not go on handing
// out a player that was given up. The main player and the partner are stored apart, and destroying
// a third player touches neither.
TEST_F(EngineWrapperTest, PlayerDestroyForgetsTheStoredPlayerEvenWhenTheEngineFails)
{
    connectAndEnter();
    void* main = startedPlayer(1);
    void* partner = startedPlayer(2);
    void* other = startedPlayer(3);
    engine()->SetPlayer(main);
    engine()->SetPlayer_Conncter(partner);

    EXPECT_TRUE(engine()->PlayerDestroy(other));
    EXPECT_EQ(engine()->GetPlayer(), main);

    playerapi::model::failNext("Lumo_playerDestroy");
    EXPECT_FALSE(engine()->PlayerDestroy(main));
    EXPECT_EQ(engine()->GetPlayer(), nullptr);
    // The list covers the whole test so far, so it also shows that destroying the other player
    // raised nothing.
    EXPECT_EQ(codes(), std::vector<qulonglong>{18});

    EXPECT_TRUE(engine()->PlayerDestroy(partner));
    EXPECT_EQ(AudioAndVideoControlTestAccess::partner(engine()), nullptr);
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("Player.txt"),
                               QStringLiteral("PlayerDestroy ---m_player_Conncter--")));
}

TEST_F(EngineWrapperTest, DeviceListsFollowTheEngineAndAnEmptyListIsTrue)
{
    playerapi::model::setDevices(playerapi::DeviceKind::Video, {"Cam A", "Cam B"});
    char** list = nullptr;
    int count = -1;
    // The list is handed to the caller, who gives it back with FreeDeviceList and the same count.
    // That happens before the variables are used for the second list.
    ASSERT_TRUE(engine()->GetVideoDeviceList(list, count));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0], "Cam A");
    EXPECT_STREQ(list[1], "Cam B");
    AudioAndVideoControl::FreeDeviceList(list, count);

    playerapi::model::setDevices(playerapi::DeviceKind::Speaker, {});
    ASSERT_TRUE(engine()->GetAudioSpeakerDeviceList(list, count));
    EXPECT_EQ(count, 0);
    // An empty list is still a real list that has to be freed. Callers must look at the count, not
    // at the pointer, to learn that there are no devices.
    EXPECT_NE(list, nullptr);
    AudioAndVideoControl::FreeDeviceList(list, count);
}

// The player callback asks for one reconnect per room, and only when the
// first callback after a reset reports a lost connection.
class PlayerCallbackTest : public EngineWrapperTest
{
protected:
    PlayerCallbackTest()
        : m_reconnects(DataIntActGlobalSignal::instance(),
                       &DataIntActGlobalSignal::signal_ReconnectAVServer)
    {
        connectAndEnter();
        // Created through the wrapper, unlike startedPlayer, because the callback under test is
        // the wrapper's own.
        m_player = engine()->PlayerCreate(9, &m_three, nullptr, nullptr, nullptr);
    }

    // Waits until the model has handed out its events, then runs the Qt event loop once for what
    // was queued to this thread. Without both steps the spy could be read before the reconnect
    // signal arrives.
    void raise(int code)
    {
        playerapi::model::raisePlayerEvent(m_player, code);
        playerapi::model::waitForEvents();
        QCoreApplication::processEvents();
    }

    QSignalSpy m_reconnects;
    int m_three = 3;
    void* m_player = nullptr;
};

TEST_F(PlayerCallbackTest, FirstLostConnectionAfterAResetRestartsOnce)
{
    raise(-1);
    EXPECT_EQ(m_reconnects.count(), 1);
    // The counter is what limits the restarts: it moves from 0 to 1 with the first callback, and a
    // later lost connection no longer finds it at 0.
    EXPECT_EQ(pvtest::data()->m_nOperateCallbackCount, 1);
    // The first callback writes two lines, one on entry and one for the restart.
    EXPECT_EQ(pvtest::logCount(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("AudioAndVideoControl::Operate_Callback")),
              2);
    raise(-1);
    EXPECT_EQ(m_reconnects.count(), 1);
    EXPECT_EQ(pvtest::logCount(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("OperateCallbackCount=1")),
              2); // the restart line of the first and the entry line of the second
}

TEST_F(PlayerCallbackTest, AnotherFirstCodeUsesUpTheChance)
{
    // Code 5 is no lost connection, but it moves the counter all the same, so the -1 after it
    // comes too late to ask for a reconnect.
    raise(5);
    raise(-1);
    EXPECT_EQ(m_reconnects.count(), 0);
    pvtest::data()->m_nOperateCallbackCount = 0; // what a room reset does
    raise(-1);
    EXPECT_EQ(m_reconnects.count(), 1);
}

TEST_F(PlayerCallbackTest, CallbacksArrivingTogetherRestartOnlyOnce)
{
    void* second = engine()->PlayerCreate(10, &m_three, nullptr, nullptr, nullptr);
    // Four events go to each player in turn, with no waiting in between, so callbacks can overlap.
    // All eight report a lost connection, yet one reconnect may come out, which requires testing
    // and raising the counter as one step.
    for (int i = 0; i < 8; ++i) {
        playerapi::model::raisePlayerEvent(i % 2 ? second : m_player, -1);
    }
    playerapi::model::waitForEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_reconnects.count(), 1);
}

TEST_F(EngineWrapperTest, StoredValuesAndMaskOperations)
{
    EXPECT_EQ(engine()->GetFpsStorage(), -1);
    engine()->SetFpsStorage(25);
    EXPECT_EQ(engine()->GetFpsStorage(), 25);
    // Both mask operations answer true without any engine call, so their answer says nothing about
    // the chat.
    EXPECT_TRUE(engine()->GroupChatMaskonSomebody(1));
    EXPECT_TRUE(engine()->GroupChatMaskoffSomebody(1));
    EXPECT_TRUE(playerapi::model::calls().empty());
}

} // namespace
