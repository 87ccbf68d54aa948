// The audio/video core: the instance, the media connection and room, the
// device lists, the group chat with its callbacks and the audio switch.

#include "PlayView.h"
#include "PlayViewTestSupport.h"
#include "PlayWidget.h"
#include "testsupport/qt/QtWait.h"

#include <QApplication>
#include <QSignalSpy>
#include <QThread>

#include <future>
#include <thread>

using playerapi::model::callsOf;

namespace {

using CoreConnectionTest = PlayViewTest;

// Repeated creation must hand back the same object, and g_pAVInstance must point at it too, so
// code that goes through the function and code that reads the global share one state.
TEST_F(CoreConnectionTest, OneInstanceWithItsDefaults)
{
    AV_ControlInterface* first = AV_CreateInstance();
    EXPECT_EQ(AV_CreateInstance(), first);
    EXPECT_EQ(g_pAVInstance, first);
    AV_ControlCore* core = pvtest::core();
    EXPECT_EQ(core->playVolume(), 30);
    EXPECT_EQ(core->hostVolume(), 21000);
    EXPECT_TRUE(core->AV_GetRecordPath().endsWith(QStringLiteral("/Record/")));
    EXPECT_FALSE(core->isVisible());
    // A caller on another thread gets the same core.
    auto other = std::async(std::launch::async, [] { return AV_CreateInstance(); });
    // get() blocks this thread until the other one has its pointer. AV_CreateInstance must
    // therefore answer without needing the event loop of the blocked thread, or the test would
    // hang here.
    EXPECT_EQ(other.get(), first);
}

TEST_F(CoreConnectionTest, ConnectEnterLeaveCloseReachTheEngineWithLow32Bits)
{
    AV_ControlCore* core = pvtest::core();
    // Both ids have bits set above the low 32: 2^32 + 77 reaches the engine as 77 and 3 * 2^32 +
    // 500 as 500. roomId() and the log line keep the full value, 12884902388 for the room.
    const quint64 userId = (quint64(1) << 32) + 77;
    const quint64 roomId = (quint64(3) << 32) + 500;
    ASSERT_TRUE(core->AV_ConnectServer("10.0.0.8", 7000, userId));
    ASSERT_TRUE(core->AV_EnterRoom(roomId));
    EXPECT_EQ(core->roomId(), roomId);
    ASSERT_TRUE(core->AV_LeaveRoom());
    ASSERT_TRUE(core->AV_CloseServer());
    // The complete call list is compared, so an additional engine call or another order fails as
    // well.
    EXPECT_EQ(
        playerapi::model::calls(),
        (std::vector<std::string>{"Lumo_serverConnect(77,10.0.0.8,7000)", "Lumo_enterRoom(500,0)",
                                  "Lumo_leaveRoom(500)", "Lumo_serverClose()"}));
    EXPECT_TRUE(pvtest::logHas(
        QStringLiteral("ReConnectLog.txt"),
        QStringLiteral("ShowPanelWidget::slot_ExitChannel():退出频道，调用LeaveRoom(%1)")
            .arg(roomId)));
    EXPECT_EQ(core->roomId(), roomId); // not cleared by leaving
}

TEST_F(CoreConnectionTest, LeaveWithoutEnteredRoomAndFailedEnterChangeNothing)
{
    AV_ControlCore* core = pvtest::core();
    EXPECT_FALSE(core->AV_LeaveRoom());
    EXPECT_TRUE(playerapi::model::calls().empty());
    EXPECT_FALSE(core->AV_EnterRoom(900)); // not connected
    // The id is stored by a successful entry only: after the refusal roomId() is still 0.
    EXPECT_EQ(core->roomId(), 0u);
}

TEST_F(CoreConnectionTest, DeviceListsAppendInEngineOrder)
{
    AV_ControlCore* core = pvtest::core();
    playerapi::model::setDevices(playerapi::DeviceKind::Microphone, {"Mic 1", "Mic 2"});
    QStringList list{QStringLiteral("kept")};
    EXPECT_TRUE(core->AV_GetAudioMicDeviceList(list));
    // The second call is deliberate. The list is added to, neither cleared nor checked for
    // duplicates, so "kept" stays in front and both microphones appear twice. A caller that wants
    // a fresh list has to pass an empty one.
    EXPECT_TRUE(core->AV_GetAudioMicDeviceList(list));
    EXPECT_EQ(list, (QStringList{"kept", "Mic 1", "Mic 2", "Mic 1", "Mic 2"}));
    playerapi::model::setDevices(playerapi::DeviceKind::Video, {});
    QStringList cameras;
    // No camera is still a success: true says that the list could be asked for, not that it holds
    // something.
    EXPECT_TRUE(core->AV_GetVideoDeviceList(cameras));
    EXPECT_TRUE(cameras.isEmpty());
}

TEST_F(CoreConnectionTest, ReadyAndMaskOperationsAnswerTrueWithoutTheEngine)
{
    AV_ControlCore* core = pvtest::core();
    EXPECT_TRUE(core->AV_IsReady(-5));
    EXPECT_TRUE(core->AV_GroupChatMaskonSomebody(1, 2));
    EXPECT_TRUE(core->AV_GroupChatMaskoffSomebody(1, 2));
    EXPECT_TRUE(core->AV_IsInit());
    EXPECT_TRUE(playerapi::model::calls().empty());
}

// The group chat with the core's own callbacks: the engine asks for the
// floor on its own thread and the answer comes from the room server.
class GroupChatTest : public CoreConnectionTest
{
protected:
    // The connection and the room come first, because the chat is entered last and needs them. The
    // destroy before the init makes the tests start from a chat set up here, whatever the
    // connection left behind.
    GroupChatTest()
    {
        connectAndEnter();
        core = pvtest::core();
        core->AV_GroupChatDestroy();
        core->AV_GroupChatInit();
        core->AV_GroupChatCreateSpeaker("Microphone");
        core->AV_GroupChatEnterRoom();
    }
    // Also runs when a failed ASSERT has ended the test body early. A PlayView local to the body
    // is already gone by then.
    ~GroupChatTest() override { core->AV_GroupChatDestroy(); }

    AV_ControlCore* core = nullptr;
};

// The group chat is set up again on every media connection (every room
// visit): it keeps using one hidden window instead of making another each time.
TEST_F(GroupChatTest, SettingTheChatUpAgainMakesNoNewWindow)
{
    // allWidgets() counts hidden widgets too, so a window made per round would show up as three
    // more after the loop.
    const int before = QApplication::allWidgets().size();
    for (int visit = 0; visit < 3; ++visit) {
        core->AV_GroupChatDestroy();
        core->AV_GroupChatInit();
    }
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

TEST_F(GroupChatTest, StartSpeakWithoutAPlayWindowRefusesTheFloor)
{
    QSignalSpy requests(DataIntActGlobalSignal::instance(),
                        &DataIntActGlobalSignal::SendMsg_RequestFreeVoice);
    // get() waits for the answer of the core's callback. Without a play window the callback
    // refuses with -1 by itself and sends no request to the room server, as the empty spy shows.
    EXPECT_EQ(playerapi::model::requestFloor().get(), -1);
    EXPECT_EQ(requests.count(), 0);
}

TEST_F(GroupChatTest, StartSpeakAsksForTheFloorAndAnswersTheServersReply)
{
    PlayView view;
    core->AV_SetPlayView(&view);
    QSignalSpy requests(DataIntActGlobalSignal::instance(),
                        &DataIntActGlobalSignal::SendMsg_RequestFreeVoice);
    // The room server grants the floor when the request arrives.
    QObject::connect(
        DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::SendMsg_RequestFreeVoice,
        &view,
        [](int action) {
            // Runs directly on the emitting thread. A queued connection would need the event loop
            // of the GUI thread, which is blocked in get() below, and the request would stay
            // unanswered.
            if (action == 0) {
                // The state says that an answer has come, the result says which one: a refusal is
                // result false with state true. The result is set first so that whoever sees the
                // state finds the matching result.
                pvtest::data()->SetMicSpeakRet(true);
                pvtest::data()->SetMicSpeakState(true);
            }
        },
        Qt::DirectConnection);
    EXPECT_EQ(playerapi::model::requestFloor().get(), 0);
    ASSERT_GE(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toInt(), 0);

    playerapi::model::releaseFloor();
    playerapi::model::waitForEvents();
    ASSERT_EQ(requests.count(), 2);
    // The second signal belongs to the release: action 0 asks for the floor, action 1 gives it
    // back.
    EXPECT_EQ(requests.at(1).at(0).toInt(), 1);
}

TEST_F(GroupChatTest, StartSpeakWithoutAnAnswerOrWithARefusalIsMinusOne)
{
    PlayView view;
    core->AV_SetPlayView(&view);
    // Nothing answers the request signal yet, so the callback has to give up by itself instead of
    // leaving the engine waiting.
    EXPECT_EQ(playerapi::model::requestFloor().get(), -1);
    QObject::connect(
        DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::SendMsg_RequestFreeVoice,
        &view,
        [](int) {
            pvtest::data()->SetMicSpeakRet(false);
            pvtest::data()->SetMicSpeakState(true);
        },
        Qt::DirectConnection);
    EXPECT_EQ(playerapi::model::requestFloor().get(), -1);
}

TEST_F(GroupChatTest, ADestroyedPlayWindowIsForgotten)
{
    {
        // The inner block ends the window's life while the core still holds it. Afterwards the
        // core must see no window, refuse the floor and report no host instead of following the
        // old pointer.
        PlayView view;
        core->AV_SetPlayView(&view);
    }
    EXPECT_EQ(core->playView(), nullptr);
    EXPECT_EQ(playerapi::model::requestFloor().get(), -1);
    EXPECT_FALSE(core->AV_HasHost());
}

TEST_F(GroupChatTest, AudioSwitchWithoutAHostSpeaksIntoTheGroupChat)
{
    PlayView view;
    core->AV_SetPlayView(&view);
    core->AV_StartAudio();
    void* chat = AudioAndVideoControlTestAccess::groupChat(AudioAndVideoControl::CreateInstance());
    EXPECT_TRUE(playerapi::model::groupChat(chat)->speaking);
    core->AV_StopAudio();
    EXPECT_FALSE(playerapi::model::groupChat(chat)->speaking);
}

TEST_F(GroupChatTest, AudioSwitchWithAHostSendsHostAudioAndStopsTheSpeaker)
{
    PlayView view;
    core->AV_SetPlayView(&view);
    // The speaker is started first; otherwise the false checked below would hold without anything
    // having been stopped.
    core->AV_GroupChatStartSpeaker();
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    core->AV_StartAudio();
    void* chat = AudioAndVideoControlTestAccess::groupChat(AudioAndVideoControl::CreateInstance());
    EXPECT_FALSE(playerapi::model::groupChat(chat)->speaking);
    void* host = core->FindHostWidget()->GetHandle();
    EXPECT_TRUE(playerapi::model::host(host)->audioOn);
    // The window is a local and dies before the fixture's destructor runs, so the host is taken
    // down while its window still stands.
    core->AV_SetHostDown(0);
}

TEST_F(GroupChatTest, CallsFromAnotherThreadRunOnTheGuiThread)
{
    PlayView view;
    core->AV_SetPlayView(&view);
    void* chat = AudioAndVideoControlTestAccess::groupChat(AudioAndVideoControl::CreateInstance());
    std::thread caller([this] { core->AV_StartAudio(); });
    // The join has to return although no events are processed meanwhile, so AV_StartAudio may only
    // queue its work from a foreign thread. A blocking hand-over would deadlock here.
    caller.join();
    EXPECT_FALSE(playerapi::model::groupChat(chat)->speaking); // queued, not run yet
    EXPECT_TRUE(
        testsupport::qtWaitUntil([chat] { return playerapi::model::groupChat(chat)->speaking; }));
}

} // namespace
