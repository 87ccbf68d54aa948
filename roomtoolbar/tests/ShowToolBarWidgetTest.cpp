/*
 * Drives a real ShowToolBarWidget through clicks, hub signals and direct slot calls, then compares
 * its talk mode, texts, pop-ups and posted commands with expected values. Commands the bar posts
 * land in the list behind tbtest::posted(), and registered room panel handlers pass them on to an
 * engine model that records its own calls, so a test can check both ends. Both records, the data
 * library, the hub and AvBridge are shared objects outside the bar; tests therefore set the state
 * they need, build the bar, clear the records and then act. Talk modes and the two volume buttons
 * run as parameter tables, the rest as single tests.
 */
#include "ShowToolBarWidget.h"

#include "AdjustVolWidget.h"
#include "GlobalSignal.h"
#include "LumoPushButtonEx.h"
#include "PlayAccoWidget.h"
#include "QUserManger.h"
#include "TalkModeWidget.h"
#include "ToningWidget.h"
#include "ToolBarTestSupport.h"
#include "TryMicWgt.h"
#include "UserHeadPicLabel.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"
#include "ShowToolBarWidgetTestAccess.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <thread>

namespace {

using Commands = std::vector<std::string>;

// Only the sending commands, without the volumes.
Commands sendingCommands()
{
    Commands result;
    // Order and repeats are kept, so holding F2 through two down events gives StartAudio twice and
    // a case can tell that from one.
    for (const std::string& command : tbtest::posted()) {
        if (command == "StartAudio" || command == "StopAudio") {
            result.push_back(command);
        }
    }
    return result;
}

// Base of the tests here. It leaves the bar unbuilt, so a test can first set the user, the room's
// mode or the handler registration and then see what construction makes of them.
class ShowToolBarWidgetTest : public ToolBarTest
{
protected:
    void makeBar()
    {
        // Calling this again replaces the earlier bar, but the new one is constructed before the
        // old one is deleted. A test that needs the old bar gone first resets m_bar itself.
        m_bar = std::make_unique<ShowToolBarWidget>();
        // A fixed size keeps the coordinates used by the pointer tests inside the bar: (970, 20)
        // and (500, 20) both lie within 985 by 43.
        m_bar->resize(985, 43);
    }
    QLabel* talkText() const
    {
        // Found by object name, as are the buttons and the indicator below. The string must match
        // the name the bar gives its child, since findChild returns null for a name it does not
        // know.
        return m_bar->findChild<QLabel*>(QStringLiteral("m_talkTextLabel"));
    }
    LumoPushButtonEx* button(const char* name) const
    {
        return m_bar->findChild<LumoPushButtonEx*>(QString::fromLatin1(name));
    }
    TalkModeWidget* indicator() const
    {
        return m_bar->findChild<TalkModeWidget*>(QStringLiteral("m_talkWidget"));
    }
    // Without a position QTest clicks the centre of the widget, and the event is handled before
    // the call returns, so the result can be checked on the next line.
    void clickIndicator() const { QTest::mouseClick(indicator(), Qt::LeftButton); }
    // Whether the engine model's group chat is sending after the calls seen
    // since the last clear.
    static bool engineSending()
    {
        // The last speaker call decides: a start followed by a stop counts as silent, and so does
        // an empty record. Clear the model's calls first, or a start from earlier steps is counted
        // too.
        const Commands calls = tbtest::engineSpeakerCalls();
        return !calls.empty() && calls.back() == "start";
    }

    // Deleted with the fixture object, which GoogleTest destroys after TearDown has run, unless
    // the test resets it earlier.
    std::unique_ptr<ShowToolBarWidget> m_bar;
};

TEST_F(ShowToolBarWidgetTest, StartVolumesPostedBeforeTheRoomPanelRegistersReachItsHandlers)
{
    // The lobby builds the bar at once; the room panel registers its
    // handlers only when the media server is connected in a room.
    tbtest::registerRoomPanelHandlers(false);
    makeBar();
    EXPECT_TRUE(tbtest::posted().empty());
    tbtest::registerRoomPanelHandlers(true);
    // The expected list also fixes the order: speaker volume first, microphone volume second, each
    // delivered once although no handler existed when the bar posted them.
    EXPECT_EQ(tbtest::posted(), (Commands{"SetPlayVol(30)", "SetHostVol(21000)"}));
}

// The audio settings pop-up keeps a key of its own: it opens with C, and a
// key captured there changes nothing of the bar, which names F2.
TEST_F(ShowToolBarWidgetTest, TheSettingsKeyIsThePopupsOwnAndTheBarNamesF2)
{
    makeBar();
    ToningWidget* popup = ShowToolBarWidgetTestAccess::ToningPopup(*m_bar);
    auto* keyBox = popup->findChild<QLineEdit*>(QStringLiteral("m_keylineEdit"));
    ASSERT_NE(keyBox, nullptr);
    EXPECT_EQ(keyBox->text(), QStringLiteral("C"));
    // The captured key is compared as a Qt key code as well as by its text, because the pop-up
    // holds the two separately from the view of this test and both must start at C.
    EXPECT_EQ(popup->CapturedKey(), int(Qt::Key_C));
    EXPECT_EQ(talkText()->text(), QStringLiteral("按住F2说话"));
    // The key goes straight to the line edit, so the pop-up need not be visible. The label is read
    // again afterwards to show that capturing F7 left the bar's hint alone.
    QTest::keyClick(keyBox, Qt::Key_F7);
    EXPECT_EQ(keyBox->text(), QStringLiteral("F7"));
    EXPECT_EQ(talkText()->text(), QStringLiteral("按住F2说话"));
}

TEST_F(ShowToolBarWidgetTest, ConstructionPostsTheStartVolumesOnceAndShowsPushToTalk)
{
    makeBar();
    // Exact equality rules out a second posting of either volume and a StartAudio during
    // construction; the bar starts silent in push-to-talk.
    EXPECT_EQ(tbtest::posted(), (Commands{"SetPlayVol(30)", "SetHostVol(21000)"}));
    EXPECT_EQ(ShowToolBarWidgetTestAccess::TalkModeValue(*m_bar), 0);
    EXPECT_EQ(talkText()->text(), QStringLiteral("按住F2说话"));
    EXPECT_TRUE(talkText()->styleSheet().contains(QStringLiteral("#5f636e")));
    EXPECT_TRUE(ShowToolBarWidgetTestAccess::IsSoundOn(*m_bar));
    EXPECT_TRUE(ShowToolBarWidgetTestAccess::IsMicOn(*m_bar));

    EXPECT_FALSE(ShowToolBarWidgetTestAccess::SoundVolWidget(*m_bar)->isVisible());
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::MicVolWidget(*m_bar)->isVisible());
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::ToningPopup(*m_bar)->isVisible());
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::AccompanimentChooser(*m_bar)->isVisible());
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::MicTestWizard(*m_bar)->isVisible());
    // With no parent the wizard is a window of its own, and Qt does not delete it as a child of
    // the bar.
    EXPECT_EQ(ShowToolBarWidgetTestAccess::MicTestWizard(*m_bar)->parentWidget(), nullptr);
    EXPECT_EQ(ShowToolBarWidgetTestAccess::SoundVolWidget(*m_bar)->size(), QSize(39, 176));
    EXPECT_EQ(ShowToolBarWidgetTestAccess::MicVolWidget(*m_bar)->size(), QSize(39, 176));
    EXPECT_EQ(ShowToolBarWidgetTestAccess::AccompanimentChooser(*m_bar)->size(), QSize(246, 156));
    EXPECT_EQ(button("m_playPartnerBtn")->text(), QStringLiteral("播放伴奏"));
    EXPECT_EQ(button("m_showCurModuleBtn")->text(), QStringLiteral("当前模式"));
}

TEST_F(ShowToolBarWidgetTest, CurrentModeButtonDoesNothing)
{
    makeBar();
    // Drops the two start volumes posted by the constructor, so that anything found after the
    // click was caused by the click.
    tbtest::posted().clear();
    m_bar->show();
    QTest::mouseClick(button("m_showCurModuleBtn"), Qt::LeftButton);
    EXPECT_TRUE(tbtest::posted().empty());
    EXPECT_EQ(ShowToolBarWidgetTestAccess::TalkModeValue(*m_bar), 0);
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::ToningPopup(*m_bar)->isVisible());
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::AccompanimentChooser(*m_bar)->isVisible());
}

// ---- Talk modes ----

enum class Event
{
    ClickIndicator,
    F2Down,
    F2Up,
    MicStateAnswer, // the room's state is read into the data library (arg: mode)
    ModeSwitch,     // the room's microphone mode was switched (arg: mode)
    ManagersChanged,
    LeftMic,
    WentUpMic,
    DeviceChange
};

struct Step
{
    Event event;
    // Read for MicStateAnswer and ModeSwitch alone; the other events leave it at 0.
    int arg = 0;
};

// One row of the talk table: the user's manage level, the events to play, and the state expected
// after the last one. In talkMode 0 is push-to-talk, 1 free speech and 2 barred. The sending list
// holds the commands of the whole sequence, oldest first, not just the final one.
struct TalkCase
{
    const char* name;
    int manageLevel;
    std::vector<Step> steps;
    int talkMode;
    const char* text;
    bool red;
    Commands sending;
};

// GoogleTest prints a parameter with this operator when a case fails, giving the row's name
// instead of raw bytes. It must stay in the same namespace as TalkCase to be found.
std::ostream& operator<<(std::ostream& out, const TalkCase& c)
{
    return out << c.name;
}

class TalkModeTest : public ShowToolBarWidgetTest, public ::testing::WithParamInterface<TalkCase>
{
protected:
    // Turns one table event into the call that causes it. The hub's signals are sent from the
    // bar's own thread here, so the bar has reacted by the time this returns and steps can follow
    // each other without waiting.
    void run(const Step& step)
    {
        DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
        switch (step.event) {
        case Event::ClickIndicator:
            clickIndicator();
            break;
        case Event::F2Down:
            hub->UpF2State(true);
            break;
        case Event::F2Up:
            hub->UpF2State(false);
            break;
        case Event::MicStateAnswer:
            // The mode is stored before the signal goes out, because UpDateMicState carries no
            // argument and the bar has to read the room's state for itself.
            tbtest::setRoomMicMode(step.arg);
            emit hub->UpDateMicState();
            break;
        case Event::ModeSwitch:
            // Here the mode travels both ways, in the stored state and as the signal's argument,
            // so the two agree whichever one is looked at.
            tbtest::setRoomMicMode(step.arg);
            emit hub->MicModeControl(static_cast<qulonglong>(step.arg));
            break;
        case Event::ManagersChanged:
            hub->UpdateSpeekMode();
            break;
        case Event::LeftMic:
            hub->UpAVClose(true);
            break;
        case Event::WentUpMic:
            hub->UpAVClose(false);
            break;
        case Event::DeviceChange:
            // Calls the slot with a device name instead of picking a list entry, so the case does
            // not depend on the audio devices of the machine.
            ShowToolBarWidgetTestAccess::ToningPopup(*m_bar)->slot_currentIndexChanged(QStringLiteral("USB Microphone"));
            break;
        }
    }
};

TEST_P(TalkModeTest, EventsGiveTheTalkModeItsDisplayAndTheSendingCommands)
{
    const TalkCase& c = GetParam();
    // The level must be in place before the events run, because the same mode switch bars level 0
    // but leaves levels 4 and 5 in push-to-talk.
    tbtest::setOwnUser(100, c.manageLevel);
    makeBar();
    // Both records are emptied after construction, so the start volumes and any calls they led to
    // stay out of the comparison.
    tbtest::posted().clear();
    playerapi::model::clearCalls();
    for (const Step& step : c.steps) {
        run(step);
    }
    EXPECT_EQ(ShowToolBarWidgetTestAccess::TalkModeValue(*m_bar), c.talkMode);
    EXPECT_EQ(talkText()->text(), QString::fromUtf8(c.text));
    // The whole style sheet is compared, font included, so a changed font or spacing fails these
    // cases just as a wrong colour does.
    EXPECT_EQ(talkText()->styleSheet(), c.red
                                            ? QStringLiteral("font: 12px \"宋体\"; color:#ff0000")
                                            : QStringLiteral("font: 12px \"宋体\"; color:#5f636e"));
    EXPECT_EQ(sendingCommands(), c.sending);
    // The room panel's handlers passed the commands on to the engine: its
    // group chat sends exactly when the last command was StartAudio.
    const bool shouldSend = !c.sending.empty() && c.sending.back() == "StartAudio";
    // Checks the far end of the path. For StartAudio then StopAudio the last command is a stop, so
    // the engine must be silent; with no command at all it must be silent as well.
    EXPECT_EQ(engineSending(), shouldSend);
}

// Push-to-talk needs a microphone for the room's voice: without one, F2
// asks for nothing (which could only fail without a reason) and the bar says
// why; releasing it gives the usual hint back.
TEST_F(ShowToolBarWidgetTest, PushToTalkWithoutAMicrophoneSaysWhyAndSendsNothing)
{
    tbtest::setOwnUser(100, 4); // a manager, not on the microphone
    makeBar();
    // An empty device name stands for having no microphone. AvBridge is shared by the tests, which
    // is why the name is put back at the end.
    AvBridge::CreateInstance()->SetAudioDevice("");
    tbtest::posted().clear();
    playerapi::model::clearCalls();
    DataIntActGlobalSignal::instance()->UpF2State(true);
    EXPECT_EQ(talkText()->text(), QStringLiteral("很抱歉，您的麦克风无法使用！"));
    EXPECT_EQ(talkText()->styleSheet(), QStringLiteral("font: 12px \"宋体\"; color:#ff0000"));
    // Checked at both ends: no command was posted, and the engine model saw no start either.
    EXPECT_TRUE(sendingCommands().empty());
    EXPECT_FALSE(engineSending());
    DataIntActGlobalSignal::instance()->UpF2State(false);
    EXPECT_EQ(talkText()->text(), QStringLiteral("按住F2说话"));
    AvBridge::CreateInstance()->SetAudioDevice("Microphone");
}

// Read a row as name, level, steps, mode, text, red, commands. In
// manager_in_chairman_room_may_talk, level 4 gets room mode 1 and is not barred, so the click
// gives free speech (1) and StartAudio. In click_while_barred_stops, level 0 is barred by mode 2,
// and the click posts StopAudio though nothing was started. In going_up_unbars_a_user the mode
// returns to 0 without a command. New rows need a unique name.
const std::vector<TalkCase> kTalkCases = {
    {"nothing_happened", 0, {}, 0, "按住F2说话", false, {}},
    {"click_starts_free_speech",
     0,
     {{Event::ClickIndicator}},
     1,
     "自由发言",
     false,
     {"StartAudio"}},
    {"second_click_ends_free_speech",
     0,
     {{Event::ClickIndicator}, {Event::ClickIndicator}},
     0,
     "按住F2说话",
     false,
     {"StartAudio", "StopAudio"}},
    {"chairman_room_bars_a_user", 0, {{Event::MicStateAnswer, 1}}, 2, "当前模式不能说话", true, {}},
    {"click_while_barred_stops",
     0,
     {{Event::MicStateAnswer, 2}, {Event::ClickIndicator}},
     2,
     "当前模式不能说话",
     true,
     {"StopAudio"}},
    {"manager_in_chairman_room_may_talk",
     4,
     {{Event::MicStateAnswer, 1}, {Event::ClickIndicator}},
     1,
     "自由发言",
     false,
     {"StartAudio"}},
    {"mode_switch_ends_free_speech_of_a_user",
     0,
     {{Event::ClickIndicator}, {Event::ModeSwitch, 1}},
     2,
     "当前模式不能说话",
     true,
     {"StartAudio", "StopAudio"}},
    {"mode_switch_ends_free_speech_of_a_manager",
     5,
     {{Event::ClickIndicator}, {Event::ModeSwitch, 2}},
     0,
     "按住F2说话",
     false,
     {"StartAudio", "StopAudio"}},
    {"same_mode_changes_nothing",
     0,
     {{Event::ClickIndicator}, {Event::ModeSwitch, 0}},
     1,
     "自由发言",
     false,
     {"StartAudio"}},
    {"f2_down_talks", 0, {{Event::F2Down}}, 0, "松开结束说话", false, {"StartAudio"}},
    {"f2_up_stops",
     0,
     {{Event::F2Down}, {Event::F2Up}},
     0,
     "按住F2说话",
     false,
     {"StartAudio", "StopAudio"}},
    {"f2_repeat_posts_again",
     0,
     {{Event::F2Down}, {Event::F2Down}},
     0,
     "松开结束说话",
     false,
     {"StartAudio", "StartAudio"}},
    {"f2_in_free_speech_is_ignored",
     0,
     {{Event::ClickIndicator}, {Event::F2Down}, {Event::F2Up}},
     1,
     "自由发言",
     false,
     {"StartAudio"}},
    {"f2_while_barred_is_ignored",
     0,
     {{Event::MicStateAnswer, 1}, {Event::F2Down}},
     2,
     "当前模式不能说话",
     true,
     {}},
    {"held_f2_ends_when_the_room_bars_the_user",
     0,
     {{Event::F2Down}, {Event::ModeSwitch, 1}},
     2,
     "当前模式不能说话",
     true,
     {"StartAudio", "StopAudio"}},
    {"managers_change_ends_free_speech",
     0,
     {{Event::ClickIndicator}, {Event::ManagersChanged}},
     0,
     "按住F2说话",
     false,
     {"StartAudio", "StopAudio"}},
    {"leaving_the_mic_stops_and_derives",
     0,
     {{Event::ClickIndicator}, {Event::LeftMic}},
     0,
     "按住F2说话",
     false,
     {"StartAudio", "StopAudio"}},
    {"going_up_unbars_a_user",
     0,
     {{Event::MicStateAnswer, 2}, {Event::WentUpMic}},
     0,
     "按住F2说话",
     false,
     {}},
    {"going_up_keeps_a_managers_free_speech",
     4,
     {{Event::ClickIndicator}, {Event::WentUpMic}},
     1,
     "自由发言",
     false,
     {"StartAudio"}},
    {"device_change_ends_free_speech",
     0,
     {{Event::ClickIndicator}, {Event::DeviceChange}},
     0,
     "按住F2说话",
     false,
     {"StartAudio", "StopAudio"}},
    {"device_change_while_barred_stops",
     0,
     {{Event::MicStateAnswer, 1}, {Event::DeviceChange}},
     2,
     "当前模式不能说话",
     true,
     {"StopAudio"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TalkModeTest, ::testing::ValuesIn(kTalkCases),
                         [](const ::testing::TestParamInfo<TalkCase>& info) {
                             // The row's name becomes the end of the test's name, so it may hold
                             // just letters, digits and underscores and must not repeat.
                             return std::string(info.param.name);
                         });

TEST_F(ShowToolBarWidgetTest, HubSignalsFromAnotherThreadArriveQueued)
{
    tbtest::setOwnUser(100, 0);
    makeBar();
    tbtest::setRoomMicMode(1);
    std::thread worker([] { emit DataIntActGlobalSignal::instance()->UpDateMicState(); });
    // Joining proves that the emit has finished. The mode still being 0 afterwards therefore means
    // the call was queued, not that the worker was slow.
    worker.join();
    EXPECT_EQ(ShowToolBarWidgetTestAccess::TalkModeValue(*m_bar), 0); // not yet: the call waits in the GUI queue
    // The wait lets the GUI thread process its events, which delivers the queued call; room mode 1
    // then bars the level 0 user.
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return ShowToolBarWidgetTestAccess::TalkModeValue(*m_bar) == 2; }));
    EXPECT_EQ(talkText()->text(), QStringLiteral("当前模式不能说话"));
}

TEST_F(ShowToolBarWidgetTest, LeavingTheMicInAChairmanRoomBarsAndStops)
{
    makeBar();
    clickIndicator();
    tbtest::setRoomMicMode(1); // stored by the data library, not yet seen by the bar
    // Cleared after the click so that its StartAudio is not part of the comparison; what remains
    // is the stop caused by leaving the microphone.
    tbtest::posted().clear();
    DataIntActGlobalSignal::instance()->UpAVClose(true);
    EXPECT_EQ(tbtest::posted(), (Commands{"StopAudio"}));
    EXPECT_EQ(ShowToolBarWidgetTestAccess::TalkModeValue(*m_bar), 2);
    // The bar was never sent a mode signal, so a value of 1 shows that it read the stored room
    // mode while handling the leave.
    EXPECT_EQ(ShowToolBarWidgetTestAccess::MicModeValue(*m_bar), 1);
}

// ---- Device change ----

TEST_F(ShowToolBarWidgetTest, DeviceChangeRebuildsTheGroupChatSpeakerOnTheNewDevice)
{
    makeBar();
    // The name as the engine lists it: the engine reads it back from the
    // group chat's speaker call in the same encoding.
    const QString device = QStringLiteral("麦克风 (USB 音频)");
    // The name holds non-ASCII characters, so the encoding matters: the bytes kept by AvBridge and
    // those in the engine call are both compared with this local 8-bit form.
    const QByteArray local = device.toLocal8Bit();
    playerapi::model::clearCalls();
    ShowToolBarWidgetTestAccess::ToningPopup(*m_bar)->slot_currentIndexChanged(device);

    EXPECT_EQ(QByteArray(AvBridge::CreateInstance()->GetAudioDevice()), local);
    std::vector<std::string> speakerCalls;
    for (const std::string& call : playerapi::model::calls()) {
        if (call.find("Speaker") != std::string::npos) {
            // Keeps the function name and drops the arguments. The device name has a bracket of
            // its own, but find stops at the first one, which opens the argument list.
            speakerCalls.push_back(call.substr(0, call.find('(')));
        }
    }
    // Order counts: the old speaker is destroyed before the new one is created, and neither
    // happens twice.
    EXPECT_EQ(speakerCalls, (std::vector<std::string>{"Lumo_groupChatDestroySpeaker",
                                                      "Lumo_groupChatCreateSpeaker"}));
    const auto created = playerapi::model::callsOf("Lumo_groupChatCreateSpeaker");
    // An assertion that ends the test, because the next line indexes the first element.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(created[0].find(local.toStdString()), std::string::npos) << created[0];
}

// ---- Speaker and microphone buttons ----

struct ButtonCase
{
    const char* name;
    const char* buttonName;
    bool mic;
    const char* command;
    const char* offPicture;
    const char* onPicture;
    const char* offTip;
    const char* onTip;
    int movedTo;
};

class SpeakerMicButtonTest : public ShowToolBarWidgetTest,
                             public ::testing::WithParamInterface<ButtonCase>
{
};

// Switches off through the bar's button and on again through the pop-up's button, so both
// directions also show that the two buttons follow one state and carry matching tooltips and
// pictures.
TEST_P(SpeakerMicButtonTest, TurningOffMutesAndTurningOnRestoresTheSliderVolume)
{
    const ButtonCase& c = GetParam();
    makeBar();
    m_bar->show();
    AdjustVolWidget* popup = c.mic ? ShowToolBarWidgetTestAccess::MicVolWidget(*m_bar) : ShowToolBarWidgetTestAccess::SoundVolWidget(*m_bar);
    LumoPushButtonEx* barButton = button(c.buttonName);
    tbtest::posted().clear();

    QTest::mouseClick(barButton, Qt::LeftButton);
    const std::string muted = std::string(c.command) + "(0)";
    EXPECT_EQ(tbtest::posted(), (Commands{muted}));
    EXPECT_EQ(c.mic ? ShowToolBarWidgetTestAccess::IsMicOn(*m_bar) : ShowToolBarWidgetTestAccess::IsSoundOn(*m_bar), false);
    EXPECT_FALSE(popup->IsSliderEnabled());
    EXPECT_EQ(barButton->toolTip(), QString::fromUtf8(c.offTip));
    EXPECT_EQ(popup->GetButton()->toolTip(), QString::fromUtf8(c.offTip));
    EXPECT_EQ(barButton->CurrentPicture(), QString::fromLatin1(c.offPicture));
    EXPECT_EQ(popup->GetButton()->CurrentPicture(), QString::fromLatin1(c.offPicture));

    // The slider keeps its place while off; turning on (here through the
    // pop-up's own button) posts that place, not 0.
    popup->SetVolume(c.movedTo);
    // Cleared after moving the slider, so that only what turning on posts is compared, whatever
    // the move itself may have posted.
    tbtest::posted().clear();
    // Emitting the signal directly works without the pop-up being on screen, where a mouse click
    // would need it shown.
    emit popup->GetButton()->clicked();
    // For the speaker row the slider was moved to 55 while muted, so turning on must post
    // SetPlayVol(55), neither 0 nor the start value 30. The microphone row gives
    // SetHostVol(40000).
    const std::string restored = std::string(c.command) + "(" + std::to_string(c.movedTo) + ")";
    EXPECT_EQ(tbtest::posted(), (Commands{restored}));
    EXPECT_TRUE(popup->IsSliderEnabled());
    EXPECT_EQ(barButton->toolTip(), QString::fromUtf8(c.onTip));
    EXPECT_EQ(barButton->CurrentPicture(), QString::fromLatin1(c.onPicture));
    // Neither button changes the talk mode or the sending.
    EXPECT_EQ(ShowToolBarWidgetTestAccess::TalkModeValue(*m_bar), 0);
    EXPECT_TRUE(sendingCommands().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, SpeakerMicButtonTest,
                         ::testing::Values(ButtonCase{"speaker", "m_soundBtn", false, "SetPlayVol",
                                                      ":/ShowToolBarWidget/but_notaudio_push",
                                                      ":/ShowToolBarWidget/but_audio_push",
                                                      "打开扬声器", "关闭扬声器", 55},
                                           ButtonCase{"microphone", "m_micBtn", true, "SetHostVol",
                                                      ":/ShowToolBarWidget/but_notmix_push",
                                                      ":/ShowToolBarWidget/but_mic_push",
                                                      "打开麦克风", "关闭麦克风", 40000}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ShowToolBarWidgetTest, HoveringTheMicButtonWhileOffShowsADisabledSlider)
{
    makeBar();
    // Called without a click; each call flips the microphone between on and off, and a new bar
    // starts with it on.
    m_bar->MicSetting(); // off
    // Emitting mouseEnter stands in for hovering, so the real pointer does not have to move.
    emit button("m_micBtn")->mouseEnter();
    EXPECT_TRUE(ShowToolBarWidgetTestAccess::MicVolWidget(*m_bar)->isVisible());
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::MicVolWidget(*m_bar)->IsSliderEnabled());
    m_bar->MicSetting(); // on again
    ShowToolBarWidgetTestAccess::MicVolWidget(*m_bar)->hide();
    emit button("m_micBtn")->mouseEnter();
    EXPECT_TRUE(ShowToolBarWidgetTestAccess::MicVolWidget(*m_bar)->IsSliderEnabled());
    emit button("m_soundBtn")->mouseEnter();
    EXPECT_TRUE(ShowToolBarWidgetTestAccess::SoundVolWidget(*m_bar)->isVisible());
}

// ---- Pop-ups ----

TEST_F(ShowToolBarWidgetTest, SettingsButtonTogglesThePopupAboveItself)
{
    makeBar();
    // Both pop-ups open upwards from their buttons, so the bar is placed well down the screen to
    // leave them space.
    m_bar->move(100, 500);
    m_bar->show();
    LumoPushButtonEx* settings = button("m_toningBtn");
    QTest::mouseClick(settings, Qt::LeftButton);
    ToningWidget* popup = ShowToolBarWidgetTestAccess::ToningPopup(*m_bar);
    ASSERT_TRUE(popup->isVisible());
    const QPoint buttonTopLeft = settings->mapToGlobal(QPoint(0, 0));
    // The pop-up's lower edge meets the button's top edge, with left edges aligned. Positions are
    // global because the pop-up is compared in screen coordinates, not in those of the bar.
    EXPECT_EQ(popup->pos(), QPoint(buttonTopLeft.x(), buttonTopLeft.y() - popup->height()));
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());

    LumoPushButtonEx* partner = button("m_playPartnerBtn");
    QTest::mouseClick(partner, Qt::LeftButton);
    PlayAccoWidget* chooser = ShowToolBarWidgetTestAccess::AccompanimentChooser(*m_bar);
    ASSERT_TRUE(chooser->isVisible());
    const QPoint partnerTopLeft = partner->mapToGlobal(QPoint(0, 0));
    // The chooser is 156 high and keeps a gap of 5: for a button whose top is at 510 it must stand
    // at 510 - 156 - 5 = 349.
    EXPECT_EQ(chooser->pos(), QPoint(partnerTopLeft.x(), partnerTopLeft.y() - 156 - 5));
}

TEST_F(ShowToolBarWidgetTest, PressOnTheBarOutsideThePopupsHidesThem)
{
    makeBar();
    m_bar->move(100, 500);
    m_bar->show();
    m_bar->ToningSetting();
    m_bar->PlayPartner();
    // Both must be open together before the press, otherwise the checks after it would pass
    // without proving anything.
    ASSERT_TRUE(ShowToolBarWidgetTestAccess::ToningPopup(*m_bar)->isVisible());
    ASSERT_TRUE(ShowToolBarWidgetTestAccess::AccompanimentChooser(*m_bar)->isVisible());
    // The point is in the bar's coordinates, 15 pixels from its right edge.
    QTest::mousePress(m_bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(970, 20));
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::ToningPopup(*m_bar)->isVisible());
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::AccompanimentChooser(*m_bar)->isVisible());
}

TEST_F(ShowToolBarWidgetTest, LeavingTheBarHidesSettingsAndChooserButNotTheVolumes)
{
    makeBar();
    m_bar->move(100, 500);
    m_bar->show();
    const QPoint outside(5, 5);
    QCursor::setPos(outside);
    // Some platform plugins ignore setPos. The outcome depends on where the pointer is, so the
    // test is skipped there instead of failing for an unrelated reason.
    if (QCursor::pos() != outside) {
        GTEST_SKIP() << "the platform plugin cannot place the pointer";
    }
    m_bar->ToningSetting();
    m_bar->PlayPartner();
    m_bar->SoundAdjustVolSetting();
    // A plain leave event carries no position, which is why the pointer is placed beforehand.
    // sendEvent handles it at once and does not take ownership, so this one object on the stack
    // can be sent twice.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_bar.get(), &leave);
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::ToningPopup(*m_bar)->isVisible());
    EXPECT_FALSE(ShowToolBarWidgetTestAccess::AccompanimentChooser(*m_bar)->isVisible());
    EXPECT_TRUE(ShowToolBarWidgetTestAccess::SoundVolWidget(*m_bar)->isVisible());

    // A leave towards a point still inside the bar (a child took the
    // pointer) keeps them.
    m_bar->ToningSetting();
    // (500, 20) lies inside the 985 by 43 bar, so the same event now has to leave the reopened
    // settings visible.
    QCursor::setPos(m_bar->mapToGlobal(QPoint(500, 20)));
    QCoreApplication::sendEvent(m_bar.get(), &leave);
    EXPECT_TRUE(ShowToolBarWidgetTestAccess::ToningPopup(*m_bar)->isVisible());
}

// ---- Head picture and own card ----

TEST_F(ShowToolBarWidgetTest, HeadPictureComesFromTheRoomRecordAndFollowsTheProfile)
{
    QPixmap own(20, 20);
    own.fill(Qt::green);
    {
        // The lock covers just the write and is released before the bar is built, since the bar
        // takes its picture from this same record.
        QMutexLocker lock(&ShowDataManagerLocks::roomRecord(tbtest::data()));
        tbtest::data()->m_curUserInfo.m_headPixmap = own;
    }
    makeBar();
    auto* head = m_bar->findChild<UserHeadPicLabel*>(QStringLiteral("m_settingLabel"));
    // Copies of a QPixmap share their cache key, so equal keys show that the label holds this very
    // picture and not a scaled or redrawn one.
    EXPECT_EQ(head->HeadPixmap().cacheKey(), own.cacheKey());

    QPixmap changed(30, 10);
    changed.fill(Qt::red);
    QUserManger* users = QUserManger::instance();
    // Works on a copy of the whole profile and stores it back, so the fields other than the
    // picture keep their values.
    USER_INFO profile = users->signedInProfile();
    profile.m_headPixmap = changed;
    users->setSignedInProfile(profile);
    GlobalSignal::instance()->UpdateHeadPixmapForShow();
    // The new picture may arrive through the event loop, so the test waits for it instead of
    // checking straight away.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return head->HeadPixmap().cacheKey() == changed.cacheKey(); }));
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(tbtest::data()));
    EXPECT_EQ(tbtest::data()->m_curUserInfo.m_headPixmap.cacheKey(), changed.cacheKey());
    // The record outlives this test, so the picture is taken out again while the lock is still
    // held.
    tbtest::data()->m_curUserInfo.m_headPixmap = QPixmap();
}

TEST_F(ShowToolBarWidgetTest, ClickOnTheHeadPictureOpensTheOwnCard)
{
    tbtest::setOwnUser(4242, 0);
    makeBar();
    m_bar->show();
    QSignalSpy cards(GlobalSignal::instance(), &GlobalSignal::sigShowUserInfo);
    auto* head = m_bar->findChild<UserHeadPicLabel*>(QStringLiteral("m_settingLabel"));
    QTest::mousePress(head, Qt::LeftButton);
    // Pressing alone must not open the card; the request belongs to the release.
    EXPECT_EQ(cards.count(), 0);
    QTest::mouseRelease(head, Qt::LeftButton);
    // Waits for exactly one signal, and as an assertion it also protects the access to the first
    // entry on the next line.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return cards.count() == 1; }));
    EXPECT_EQ(cards.at(0).at(0).toLongLong(), 4242);
}

// ---- Nothing kept outside the bar ----

TEST_F(ShowToolBarWidgetTest, UsingTheBarStoresNothingAndSendsNothingToTheServers)
{
    // Created before the bar, so signals emitted during construction and destruction are recorded
    // too.
    tbtest::OwnSignalsSpy hub(DataIntActGlobalSignal::instance());
    // Guards against an empty proof: a spy that watched few or no signals would report nothing
    // emitted whatever the bar did.
    ASSERT_GT(hub.watched(), 20);
    makeBar();
    m_bar->show();
    clickIndicator();
    QTest::mouseClick(button("m_soundBtn"), Qt::LeftButton);
    QTest::mouseClick(button("m_micBtn"), Qt::LeftButton);
    ShowToolBarWidgetTestAccess::SoundVolWidget(*m_bar)->SetVolume(70);
    ShowToolBarWidgetTestAccess::MicVolWidget(*m_bar)->SetVolume(100);
    QTest::mouseClick(button("m_toningBtn"), Qt::LeftButton);
    QTest::mouseClick(button("m_playPartnerBtn"), Qt::LeftButton);
    clickIndicator();
    // The bar is deleted before the checks, so anything it might save or send on closing is
    // covered; processing events then delivers what was still queued.
    m_bar.reset();
    QCoreApplication::processEvents();

    // The data library's hub carries every request to the servers; the bar
    // emitted none of its signals.
    EXPECT_EQ(hub.emitted(), QStringList());
    // No file of the bar's own: only the audio core's logs appear.
    for (const QString& file : tbtest::filesBelow(folder())) {
        EXPECT_TRUE(file.startsWith(QStringLiteral("log/"))) << file.toStdString();
    }
    // A new bar starts again from the fixed values.
    tbtest::posted().clear();
    makeBar();
    // The old bar was left with both buttons off and its sliders at 70 and 100. Getting 30 and
    // 21000 again shows that none of this was carried over.
    EXPECT_EQ(tbtest::posted(), (Commands{"SetPlayVol(30)", "SetHostVol(21000)"}));
    EXPECT_TRUE(ShowToolBarWidgetTestAccess::IsSoundOn(*m_bar) && ShowToolBarWidgetTestAccess::IsMicOn(*m_bar));
    EXPECT_EQ(ShowToolBarWidgetTestAccess::TalkModeValue(*m_bar), 0);
}

} // namespace
