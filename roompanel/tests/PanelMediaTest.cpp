// The panel's media side: connecting on the microphone-state answer,
// entering and leaving media rooms, the relayed audio/video commands and
// going on and off the microphone as host.

#include "RoomPanelTestSupport.h"
#include "UserDBControl.h"
#include "testsupport/qt/QtWait.h"
#include "ShowPanelWidgetTestAccess.h"

#include <QMessageBox>
#include <QSignalSpy>

#include <cstring>
#include <thread>

using playerapi::model::callsOf;
using rptest::hub;

namespace {

// These tests push the panel from its two inputs, the hub's media-server answer and the commands
// given through AvBridge, and read the result from the calls and state recorded by the player API
// model. An accepted answer connects, enters the current channel's room and records this in the
// room data and the panel; later answers depend on that state. Most command tests therefore begin
// with connectAndEnter. Calls made on the GUI thread are checked right away, while those from a
// worker thread need the event loop to run first.
class PanelMediaTest : public RoomPanelTest
{
};

// Puts the recorded calls one to a line for a failure message, so that a missing call can be
// judged against those that were made.
std::string joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls) {
        text += call + "\n";
    }
    return text;
}

TEST_F(PanelMediaTest, FirstAnswerConnectsEntersAndGivesTheGroupChatTheMicrophone)
{
    hub()->GetAVServerIPAndPort();
    EXPECT_EQ(callsOf("Lumo_serverConnect"),
              std::vector<std::string>{"Lumo_serverConnect(100,10.0.0.8,7000)"});
    // The engine's room list, the panel's entered room and the connected flag describe one state
    // and have to agree after the answer.
    EXPECT_EQ(playerapi::model::engineState().rooms, std::vector<int>{500});
    EXPECT_EQ(ShowPanelWidgetTestAccess::enteredRoomId(*panel), 500u);
    EXPECT_TRUE(rptest::data()->m_bAVServerConnected);
    EXPECT_EQ(rptest::data()->m_strAVServerIp, QStringLiteral("10.0.0.8"));
    EXPECT_EQ(rptest::data()->m_nAVServerPort, 7000);
    // Compares the characters, since the device name is a C string and equal names may lie at
    // different addresses.
    EXPECT_STREQ(AvBridge::CreateInstance()->GetAudioDevice(), "Microphone");
    EXPECT_EQ(rptest::logCount(QStringLiteral("ReConnectLog.txt"), QStringLiteral("进入房间成功.")),
              1);
}

TEST_F(PanelMediaTest, FirstAnswerCreatesTheRoomsVoiceChannelAndEntersIt)
{
    hub()->GetAVServerIPAndPort();
    const std::vector<std::string> created = callsOf("Lumo_groupChatCreate");
    // Stops the test here when nothing was created, because the next line reads the first element.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], "Lumo_groupChatCreate(callback,callback,window)");
    // The voice channel gets the microphone and is entered with the room.
    EXPECT_EQ(callsOf("Lumo_groupChatCreateSpeaker"),
              std::vector<std::string>{"Lumo_groupChatCreateSpeaker(chat#1,Microphone)"});
    EXPECT_EQ(callsOf("Lumo_groupChatEnterRoom"),
              std::vector<std::string>{"Lumo_groupChatEnterRoom(chat#1)"});
    // A later answer (another channel) keeps the one voice channel.
    rptest::setChannel(501);
    hub()->GetAVServerIPAndPort();
    // The call list was not cleared in between, so a count of 1 covers both answers and means the
    // second created nothing.
    EXPECT_EQ(callsOf("Lumo_groupChatCreate").size(), 1u);
}

TEST_F(PanelMediaTest, SecondAnswerForTheSameChannelNeitherConnectsNorEnters)
{
    hub()->GetAVServerIPAndPort();
    hub()->GetAVServerIPAndPort();
    // Counted over both answers: the second finds the server connected and the room entered, and
    // leaves only a log line.
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 1u);
    EXPECT_EQ(playerapi::model::engineState().rooms, std::vector<int>{500});
    EXPECT_EQ(rptest::logCount(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("媒体服务器已连接，不再重复连接")),
              1);
}

TEST_F(PanelMediaTest, AnswerFromTheNetworkThreadIsHandledOnTheGuiThread)
{
    std::thread worker([] { hub()->GetAVServerIPAndPort(); });
    // Joining before the check makes it dependable: the worker has finished its call, and the GUI
    // thread has not yet returned to its event loop to handle it.
    worker.join();
    EXPECT_TRUE(callsOf("Lumo_serverConnect").empty()); // queued, not run on the worker
    ASSERT_TRUE(
        testsupport::qtWaitUntil([] { return !playerapi::model::engineState().rooms.empty(); }));
    EXPECT_EQ(ShowPanelWidgetTestAccess::enteredRoomId(*panel), 500u);
}

TEST_F(PanelMediaTest, ChannelSwitchWhileConnectedEntersTheNewRoom)
{
    connectAndEnter();
    rptest::setChannel(600);
    hub()->GetAVServerIPAndPort();
    // The calls made by connectAndEnter are no longer in the list, so an empty result means the
    // channel change reused the open connection.
    EXPECT_TRUE(callsOf("Lumo_serverConnect").empty());
    EXPECT_EQ(callsOf("Lumo_enterRoom"), std::vector<std::string>{"Lumo_enterRoom(600,0)"});
    EXPECT_EQ(ShowPanelWidgetTestAccess::enteredRoomId(*panel), 600u);
}

TEST_F(PanelMediaTest, LeavingAndEnteringAnotherRoomConnectsAndRegistersAgain)
{
    connectAndEnter();
    panel->slot_ExitChannel();
    EXPECT_EQ(callsOf("Lumo_leaveRoom"), std::vector<std::string>{"Lumo_leaveRoom(500)"});
    EXPECT_EQ(callsOf("Lumo_serverClose").size(), 1u);
    EXPECT_FALSE(rptest::data()->m_bAVServerConnected);
    // Room id 0 stands for being in no room.
    EXPECT_EQ(ShowPanelWidgetTestAccess::enteredRoomId(*panel), 0u);

    clearBridge();
    rptest::setChannel(700);
    hub()->GetAVServerIPAndPort();
    // Leaving cleared the connected flag, so this answer connects afresh, unlike a channel change
    // while still connected.
    EXPECT_EQ(callsOf("Lumo_serverConnect").size(), 1u);
    EXPECT_EQ(callsOf("Lumo_enterRoom"), std::vector<std::string>{"Lumo_enterRoom(700,0)"});
    QSignalSpy hostUp(panel.get(), &ShowPanelWidget::signal_HostUpMac);
    AvBridge::CreateInstance()->HostUpMac(5);
    // One signal for one command shows that the panel takes bridge commands again after
    // reconnecting, and that it is not reached twice.
    EXPECT_EQ(hostUp.count(), 1);
}

TEST_F(PanelMediaTest, FailedConnectRegistersNothingAndTheNextAnswerRetries)
{
    // Only the next connect fails; the one after it succeeds again, which the second half of the
    // test relies on.
    playerapi::model::failNext("Lumo_serverConnect");
    QSignalSpy hostUp(panel.get(), &ShowPanelWidget::signal_HostUpMac);
    hub()->GetAVServerIPAndPort();
    EXPECT_FALSE(rptest::data()->m_bAVServerConnected);
    EXPECT_TRUE(playerapi::model::engineState().rooms.empty());
    EXPECT_EQ(rptest::logCount(QStringLiteral("ReConnectLog.txt"), QStringLiteral("连接失败.")), 1);
    AvBridge::CreateInstance()->HostUpMac(5);
    // After a failed connect the panel must not react to bridge commands, so the host command
    // produces no signal.
    EXPECT_EQ(hostUp.count(), 0);

    // The same answer for the same channel is enough for a retry, because the failure left the
    // connected flag false. With the flag set it would have been skipped.
    hub()->GetAVServerIPAndPort();
    EXPECT_TRUE(rptest::data()->m_bAVServerConnected);
    EXPECT_EQ(playerapi::model::engineState().rooms, std::vector<int>{500});
    AvBridge::CreateInstance()->HostUpMac(5);
    EXPECT_EQ(hostUp.count(), 1);
}

TEST_F(PanelMediaTest, AnswerSetsTheLiveNotifyBoxFromTheStoredState)
{
    rptest::setAnchor(7, 7, 2);
    // The 7 matches the anchor set one line above; the first number is the state to be stored, 1
    // for on and 0 for off.
    hub()->UpDataUI_BeSetLiveNotifyMe(1, 7);
    // Set to the opposite of the stored state, so the later check can pass only if the answer
    // itself changed the box.
    ui()->playCallMeBtn->setChecked(false);
    hub()->GetAVServerIPAndPort();
    EXPECT_TRUE(ui()->playCallMeBtn->isChecked());
    hub()->UpDataUI_BeSetLiveNotifyMe(0, 7);
    ui()->playCallMeBtn->setChecked(true);
    hub()->GetAVServerIPAndPort();
    EXPECT_FALSE(ui()->playCallMeBtn->isChecked());
}

// ---- Relayed commands ----

TEST_F(PanelMediaTest, PlayerCommandsOpenAndCloseOnePlayerOrAll)
{
    connectAndEnter();
    AvBridge* bridge = AvBridge::CreateInstance();
    bridge->PlayWndControl(9, true);
    bridge->PlayWndControl(11, true);
    EXPECT_EQ(rptest::playerUsers(), (std::vector<unsigned int>{9, 11}));
    // False closes the player of this one user, so {9, 11} becomes {11}; AllPlayWndDown then
    // empties the list.
    bridge->PlayWndControl(9, false);
    EXPECT_EQ(rptest::playerUsers(), (std::vector<unsigned int>{11}));
    bridge->AllPlayWndDown();
    EXPECT_TRUE(rptest::playerUsers().empty());
}

TEST_F(PanelMediaTest, HostUpAndDownCommandsReachTheEngineAndTheRoomServer)
{
    connectAndEnter();
    QSignalSpy avClose(hub(), &DataIntActGlobalSignal::MicAvClose);
    QSignalSpy queueRequests(hub(), &DataIntActGlobalSignal::SendMsg_ControlMicQueueRequest);
    AvBridge::CreateInstance()->HostUpMac(100);
    ASSERT_EQ(playerapi::model::hosts().size(), 1u) << joined(playerapi::model::calls());
    const auto host = playerapi::model::host(playerapi::model::hosts().front());
    EXPECT_EQ(host->videoDevice, "Camera");
    EXPECT_EQ(host->audioDevice, "Microphone");
    ASSERT_EQ(avClose.count(), 1);
    // MicAvClose carries false when the host goes up and true when the host goes down again.
    EXPECT_FALSE(avClose.at(0).at(0).toBool());

    AvBridge::CreateInstance()->HostDownMac();
    EXPECT_TRUE(playerapi::model::hosts().empty());
    ASSERT_EQ(avClose.count(), 2);
    EXPECT_TRUE(avClose.at(1).at(0).toBool());
    ASSERT_EQ(queueRequests.count(), 2);
    // Going up sends (0, 1) and going down sends (1, 1), so the first number tells the two
    // requests apart.
    EXPECT_EQ(queueRequests.at(0), (QList<QVariant>{0, 1}));
    EXPECT_EQ(queueRequests.at(1), (QList<QVariant>{1, 1}));
}

TEST_F(PanelMediaTest, GoingUpAsHostShowsThePlayPageOnlyWhenTheHostIsUp)
{
    connectAndEnter();
    ASSERT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 0);
    // The first attempt fails while the host is being created and has to leave the panel on page
    // 0. It must not count as being host either, or the second attempt would be ignored.
    playerapi::model::failNext("Lumo_hostCreate");
    panel->slot_HostUpMac(100);
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 0);
    panel->slot_HostUpMac(100);
    ASSERT_EQ(playerapi::model::hosts().size(), 1u);
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 1);
}

TEST_F(PanelMediaTest, HostUpIdAboveTheSigned32BitRangeIsWidenedWithItsSign)
{
    connectAndEnter();
    QSignalSpy hostUp(panel.get(), &ShowPanelWidget::signal_HostUpMac);
    // Too large for a signed 32-bit int: the same bits read as 3000000000 - 4294967296 =
    // -1294967296. Widened with its sign to 64 bits and read as unsigned, that becomes
    // 18446744072414584320.
    const quint64 id = 3000000000u;
    AvBridge::CreateInstance()->HostUpMac(static_cast<int>(static_cast<quint32>(id)));
    ASSERT_EQ(hostUp.count(), 1);
    EXPECT_EQ(hostUp.at(0).at(0).toULongLong(), static_cast<quint64>(static_cast<qint64>(
                                                    static_cast<int>(static_cast<quint32>(id)))));
    // A value widened without its sign would still fit in 32 bits, so this tells the two ways
    // apart.
    EXPECT_GT(hostUp.at(0).at(0).toULongLong(), 0xFFFFFFFFull);
}

TEST_F(PanelMediaTest, VolumeAndLinkCommandsReachTheCore)
{
    connectAndEnter();
    AvBridge* bridge = AvBridge::CreateInstance();
    bridge->PlayWndControl(9, true);
    // Forgets the calls made while opening the player, so that only the volume command is counted.
    playerapi::model::clearCalls();
    bridge->SetPlayVol(55);
    ASSERT_EQ(callsOf("Lumo_playerSetVolume").size(), 1u) << joined(playerapi::model::calls());
    // Only the end of the call is compared; the part before the comma is left open.
    EXPECT_NE(callsOf("Lumo_playerSetVolume").front().find(",55)"), std::string::npos);

    // Set by hand first, so that the change to false can be seen.
    rptest::data()->m_bConnectMic = true;
    bridge->SetConnectMicFlag(-5);
    EXPECT_FALSE(rptest::data()->m_bConnectMic); // the core cancelled the link
}

TEST_F(PanelMediaTest, AudioCommandsSwitchTheHostsVoice)
{
    connectAndEnter();
    AvBridge* bridge = AvBridge::CreateInstance();
    bridge->HostUpMac(100);
    ASSERT_EQ(playerapi::model::hosts().size(), 1u);
    // The handle can be kept for both checks because the host stays up between them.
    void* handle = playerapi::model::hosts().front();
    bridge->StopAudio();
    EXPECT_FALSE(playerapi::model::host(handle)->audioOn) << joined(playerapi::model::calls());
    bridge->StartAudio();
    EXPECT_TRUE(playerapi::model::host(handle)->audioOn) << joined(playerapi::model::calls());
}

TEST_F(PanelMediaTest, CommandPostedOnAnotherThreadRunsOnTheGuiThread)
{
    connectAndEnter();
    std::thread worker([] {
        AvBridge::CreateInstance()->PlayWndControl(21, true);
        AvBridge::CreateInstance()->SetPlayVol(40);
    });
    worker.join();
    // Nothing has run yet, since the GUI thread has not processed events since the commands were
    // posted.
    EXPECT_TRUE(rptest::playerUsers().empty());
    // Waiting for the volume call is enough for both commands: it was posted second, so player 21
    // has to be open by the time it arrives.
    ASSERT_TRUE(testsupport::qtWaitUntil([] { return !callsOf("Lumo_playerSetVolume").empty(); }));
    EXPECT_EQ(rptest::playerUsers(), std::vector<unsigned int>{21});
}

// ---- Going on the microphone ----

struct StoredCameraCase
{
    // The camera name written to the user's database; an empty one has to fall back to the first
    // camera, "Camera".
    const char* stored;
    const char* expected;
};

class StoredCameraTest : public RoomPanelTest,
                         public ::testing::WithParamInterface<StoredCameraCase>
{
};

TEST_P(StoredCameraTest, StoredCameraNameWinsOverTheFirstCamera)
{
    connectAndEnter();
    MEDIA_INFO video{};
    // strncpy writes no terminator when it cuts a name off. Copying one byte less than the size
    // into the zeroed struct keeps the last byte as the terminator.
    std::strncpy(video.szDeviceName, GetParam().stored, sizeof(video.szDeviceName) - 1);
    // Has to happen before the host goes up, because the camera is chosen at that moment.
    UserDBControl().WriteVideoInfo(video);
    panel->slot_HostUpMac(100);
    ASSERT_EQ(playerapi::model::hosts().size(), 1u);
    EXPECT_EQ(playerapi::model::host(playerapi::model::hosts().front())->videoDevice,
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cameras, StoredCameraTest,
                         ::testing::Values(StoredCameraCase{"OldCam", "OldCam"},
                                           StoredCameraCase{"", "Camera"}));

TEST_F(PanelMediaTest, NoCameraShowsThePromptAndSendsNothing)
{
    connectAndEnter();
    playerapi::model::setDevices(playerapi::DeviceKind::Video, {});
    QSignalSpy avClose(hub(), &DataIntActGlobalSignal::MicAvClose);
    panel->slot_HostUpMac(100);
    ASSERT_NE(ShowPanelWidgetTestAccess::noDevicePrompt(*panel), nullptr);
    EXPECT_TRUE(ShowPanelWidgetTestAccess::noDevicePrompt(*panel)->isVisible());
    // A modal prompt could hold up the panel, so it has to be shown without blocking.
    EXPECT_FALSE(ShowPanelWidgetTestAccess::noDevicePrompt(*panel)->isModal());
    EXPECT_EQ(ShowPanelWidgetTestAccess::noDevicePrompt(*panel)->text(), QStringLiteral("视频或音频失败不存在"));
    EXPECT_TRUE(callsOf("Lumo_hostCreate").empty());
    // The missing camera stops the attempt before a host is created and before the hub is told
    // anything.
    EXPECT_EQ(avClose.count(), 0);
}

TEST_F(PanelMediaTest, HostUpWhileAlreadyHostDoesNothing)
{
    connectAndEnter();
    panel->slot_HostUpMac(100);
    playerapi::model::clearCalls();
    // With the cameras gone, a second attempt that got as far as choosing a device would raise the
    // no-device prompt. The null prompt below shows that the call ends before that.
    playerapi::model::setDevices(playerapi::DeviceKind::Video, {});
    panel->slot_HostUpMac(100);
    EXPECT_TRUE(callsOf("Lumo_hostCreate").empty());
    EXPECT_EQ(ShowPanelWidgetTestAccess::noDevicePrompt(*panel), nullptr);
}

} // namespace

namespace {

TEST_F(PanelMediaTest, MalformedMediaServerAddressNeverReachesTheEngine)
{
    // The bad values are an empty address, a host name, port 0, a port above 65535, a number above
    // 255 in the address, and an address with two parts instead of four.
    const struct
    {
        const char* address;
        int port;
    } cases[] = {{"", 7000},          {"media.example", 7000}, {"10.0.0.8", 0},
                 {"10.0.0.8", 70000}, {"999.1.1.1", 7000},     {"10.1", 7000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << ":" << c.port);
        {
            // Address and port are replaced under one lock so that they are seen as a pair; the
            // lock is released before the answer is handled.
            QMutexLocker lock(HttpReqAndRes::replyDataMutex());
            QChanelDateManger::instance()->m_strAVServerIp = QString::fromLatin1(c.address);
            QChanelDateManger::instance()->m_nAVServerPort = c.port;
        }
        hub()->GetAVServerIPAndPort();
        EXPECT_TRUE(callsOf("Lumo_serverConnect").empty());
        // The flag has to stay false after each case; otherwise the next answer would be skipped
        // as already connected and its address never tested.
        EXPECT_FALSE(rptest::data()->m_bAVServerConnected);
        EXPECT_TRUE(playerapi::model::engineState().rooms.empty());
    }
    // Checked once after the loop: six bad addresses, one log line for each.
    EXPECT_EQ(
        rptest::logCount(QStringLiteral("ReConnectLog.txt"), QStringLiteral("媒体服务器地址无效")),
        6);
}

} // namespace
