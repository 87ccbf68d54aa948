// The host (own camera and microphone), link microphone and the microphone
// volume.

#include "FakeMixer.h"
#include "PlayToolWidget.h"
#include "PlayView.h"
#include "PlayViewTestSupport.h"
#include "PlayWidget.h"
#include "testsupport/qt/QtWait.h"
#include "PlayViewTestAccess.h"

#include <QHBoxLayout>

#include <thread>

using playerapi::model::callsOf;

namespace {

// The core's mixer is made once per process: this card is installed before
// the first core exists.
std::shared_ptr<pvtest::FakeMixerState> mixerState()
{
    // Built on first use and shared from then on: the backend that the core gets from the factory
    // and recordVolume() have to look at the same values.
    static auto state = [] {
        auto s = std::make_shared<pvtest::FakeMixerState>();
        s->mixers = {pvtest::card({{playview::detail::MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 7}})};
        // 1234 is neither of the volumes the tests expect (21000 and 30000), so those can only
        // come from a write through the mixer backend. The 7 is the control id given to the card's
        // microphone line above.
        s->values[7] = 1234;
        return s;
    }();
    return state;
}

// The initialiser runs during static initialisation, ahead of the test bodies. The bool merely
// gives the call a place to run and the fixture a value to check. The lambda fetches the card
// state only when a backend is asked for.
const bool g_mixerInstalled = [] {
    playview::detail::setMixerBackendFactory(
        [] { return std::make_unique<pvtest::FakeMixerBackend>(mixerState()); });
    return true;
}();

class CoreHostTest : public PlayViewTest
{
protected:
    CoreHostTest()
    {
        EXPECT_TRUE(g_mixerInstalled);
        connectAndEnter();
        core = pvtest::core();
        core->AV_SetPlayView(&view);
    }
    // Members are destroyed after this body, so the host and the players go down while the view
    // they sit in is still alive. With nothing to take down both calls just answer false, so tests
    // need not clean up first.
    ~CoreHostTest() override
    {
        core->AV_SetHostDown(0);
        core->AV_SetAllPlayerDown();
    }

    // Looks the handle up afresh on every call and gives null without a host. A handle kept by a
    // test is outdated after host-down, since the next host-up creates a new engine host.
    void* hostHandle()
    {
        PlayWidget* host = core->FindHostWidget();
        return host ? host->GetHandle() : nullptr;
    }

    static quint32 recordVolume()
    {
        // AV_SetHostVolume may write the card from another thread, so the value is read under the
        // state's mutex.
        std::lock_guard<std::mutex> lock(mixerState()->mutex);
        return mixerState()->values[7];
    }

    PlayView view;
    AV_ControlCore* core = nullptr;
};

TEST_F(CoreHostTest, HostUpCreatesStartsAndShowsTheOwnCamera)
{
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    EXPECT_TRUE(core->AV_HasHost());
    EXPECT_FALSE(core->AV_HasPlayer());
    quint64 id = 0;
    EXPECT_TRUE(core->AV_GetHostUserId(id));
    EXPECT_EQ(id, 100u);
    // The -1 in the fourth place is what the first creation passes. Later ones pass a value
    // obtained from the engine, as the next test shows.
    EXPECT_EQ(callsOf("Lumo_hostCreate"),
              std::vector<std::string>{"Lumo_hostCreate(window,Camera,Microphone,-1,0)"});
    const auto host = playerapi::model::host(hostHandle());
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->started);
    EXPECT_EQ(AudioAndVideoControl::CreateInstance()->GetHost(), hostHandle());
    // Bringing the host up also writes the core's host volume, 21000 by default, to the microphone
    // control of the card.
    EXPECT_EQ(recordVolume(), 21000u);
    EXPECT_EQ(view.ToolWidget()->size(), QSize(480, 30));
    EXPECT_FALSE(PlayViewTestAccess::GetShowFlag(view));
}

TEST_F(CoreHostTest, LaterHostCreationsPassBackTheFirstCreationValue)
{
    // The engine gives back 55 at the first creation. The core has to keep it beyond host-down, so
    // that the second creation passes 55 where the first passed -1.
    playerapi::model::setHostCreateValue(55);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    ASSERT_TRUE(core->AV_SetHostDown(0));
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    EXPECT_EQ(callsOf("Lumo_hostCreate"),
              (std::vector<std::string>{"Lumo_hostCreate(window,Camera,Microphone,-1,0)",
                                        "Lumo_hostCreate(window,Camera,Microphone,55,0)"}));
}

TEST_F(CoreHostTest, SecondHostUpIsRefused)
{
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    EXPECT_FALSE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    // The refusal comes before anything is made: the row keeps its one widget and the engine sees
    // one creation.
    EXPECT_EQ(view.PlayerRow()->count(), 1);
    EXPECT_EQ(callsOf("Lumo_hostCreate").size(), 1u);
}

TEST_F(CoreHostTest, FailedHostStartLeavesTheRowEmpty)
{
    // The start comes after the creation, so by the time it fails there is already something to
    // take back; no widget may remain in the row.
    playerapi::model::failNext("Lumo_hostStart");
    EXPECT_FALSE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    EXPECT_EQ(view.PlayerRow()->count(), 0);
}

struct FailedStepCase
{
    const char* function;
};

class HostRetryTest : public CoreHostTest, public ::testing::WithParamInterface<FailedStepCase>
{
};

// A failed camera open or start releases the host: the next attempt creates
// a new context and goes on the microphone.
TEST_P(HostRetryTest, NextHostUpAfterAFailureWorks)
{
    // Only the next call of the named function fails, so the second attempt below meets a working
    // engine.
    playerapi::model::failNext(GetParam().function);
    EXPECT_FALSE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    EXPECT_TRUE(playerapi::model::hosts().empty());
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    EXPECT_TRUE(core->AV_HasHost());
    // A failed creation is recorded as well, which gives two calls in that case. In the failed
    // start case the second call shows that a new host is made and the one that did not start is
    // not used again.
    EXPECT_EQ(callsOf("Lumo_hostCreate").size(), 2u);
    const auto host = playerapi::model::host(hostHandle());
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->started);
}

INSTANTIATE_TEST_SUITE_P(FailedSteps, HostRetryTest,
                         ::testing::Values(FailedStepCase{"Lumo_hostCreate"},
                                           FailedStepCase{"Lumo_hostStart"}),
                         [](const ::testing::TestParamInfo<FailedStepCase>& info) {
                             return std::string(info.param.function + 5); // without "Lumo_"
                         });

struct AnchorTypeCase
{
    int anchorType;
    bool overlayVisible;
};

class HostOverlayTest : public CoreHostTest, public ::testing::WithParamInterface<AnchorTypeCase>
{
};

TEST_P(HostOverlayTest, OverlayShowsOnlyForStarAnchors)
{
    pvtest::setSelf(100, GetParam().anchorType);
    // isVisible() is false for a child of a hidden window, so without showing the view the anchor
    // types 2 and 3 could not be seen to differ from 0 and 1.
    view.show();
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    EXPECT_EQ(view.ToolWidget()->isVisible(), GetParam().overlayVisible);
    EXPECT_FALSE(view.ToolWidget()->GetPlayFlag());
    EXPECT_FALSE(view.ToolWidget()->GetViewFlag());
    EXPECT_FALSE(view.ToolWidget()->GetAudioFlag());
}

INSTANTIATE_TEST_SUITE_P(AnchorTypes, HostOverlayTest,
                         ::testing::Values(AnchorTypeCase{0, false}, AnchorTypeCase{1, false},
                                           AnchorTypeCase{2, true}, AnchorTypeCase{3, true}));

TEST_F(CoreHostTest, LinkMicrophoneHostUpAndDownSwitchBothSides)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    void* player = AudioAndVideoControl::CreateInstance()->GetPlayer();
    ShowDataManager* d = pvtest::data();
    // The link flags are set before the host comes up. The new host and the player already
    // standing must then both be switched to link mixing, seen as connectMic 1 on each side.
    d->m_bConnectMic = true;
    d->m_bConnectMicFlag1 = true;
    d->m_bConnectMicFlag2 = true;
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    EXPECT_EQ(playerapi::model::host(hostHandle())->connectMic, 1);
    EXPECT_EQ(playerapi::model::player(player)->connectMic, 1);
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ConnectFisrtMic.txt"),
                               QStringLiteral("连麦者[100]收到通知")));

    // Kept from before host-down: afterwards hostHandle() gives null and could not show that this
    // very host is gone.
    void* host = hostHandle();
    ASSERT_TRUE(core->AV_SetHostDown(0));
    EXPECT_FALSE(d->m_bConnectMic);
    EXPECT_FALSE(d->m_bConnectMicFlag1);
    EXPECT_FALSE(d->m_bConnectMicFlag2);
    // The player itself stays up; only its link mixing is switched back to 0.
    EXPECT_EQ(playerapi::model::player(player)->connectMic, 0);
    EXPECT_FALSE(playerapi::model::host(host)); // destroyed
    EXPECT_FALSE(core->AV_HasHost());
    EXPECT_FALSE(view.ToolWidget()->isVisible());
}

TEST_F(CoreHostTest, HostDownWithoutAHostCallsNothing)
{
    EXPECT_FALSE(core->AV_SetHostDown(0));
    EXPECT_TRUE(playerapi::model::calls().empty());
}

struct SwitchCase
{
    const char* name;
    // A pointer to member, so that one test body can call any of the switches on the fixture's
    // core.
    bool (AV_ControlCore::*operation)();
    std::vector<std::string> engineCalls;
};

class HostSwitchTest : public CoreHostTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(HostSwitchTest, CallsTheEngineInOrderAndAnswersFalseWithoutAHost)
{
    EXPECT_FALSE((core->*GetParam().operation)());
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    // Put the host into the state in which every switch reaches the engine.
    if (std::string(GetParam().name).find("Stop") != std::string::npos) {
        core->AV_HostStartPreview();
        core->AV_HostStartAV();
    }
    // The host-up and the preparation above leave calls of their own in the list; clearing it
    // leaves those of the tested switch.
    playerapi::model::clearCalls();
    EXPECT_TRUE((core->*GetParam().operation)());
    std::vector<std::string> names;
    for (const auto& call : playerapi::model::calls()) {
        // Cuts the call at its bracket, so "Lumo_hostStopAudio(...)" becomes "Lumo_hostStopAudio".
        // Handles in the arguments then play no part and only the functions and their order are
        // compared.
        names.push_back(call.substr(0, call.find('(')));
    }
    EXPECT_EQ(names, GetParam().engineCalls);
}

// The order inside the combined switches is part of the expectation: StartAV starts video before
// audio, and StopAV stops them the other way round, audio first.
INSTANTIATE_TEST_SUITE_P(
    Switches, HostSwitchTest,
    ::testing::Values(
        SwitchCase{"StartPreview", &AV_ControlCore::AV_HostStartPreview, {"Lumo_hostStartPreview"}},
        SwitchCase{"StopPreview", &AV_ControlCore::AV_HostStopPreview, {"Lumo_hostStopPreview"}},
        SwitchCase{"StartAV",
                   &AV_ControlCore::AV_HostStartAV,
                   {"Lumo_hostStartVideo", "Lumo_hostStartAudio"}},
        SwitchCase{
            "StopAV", &AV_ControlCore::AV_HostStopAV, {"Lumo_hostStopAudio", "Lumo_hostStopVideo"}},
        SwitchCase{"StartAudio", &AV_ControlCore::AV_HostStartAudio, {"Lumo_hostStartAudio"}},
        SwitchCase{"StopAudio", &AV_ControlCore::AV_HostStopAudio, {"Lumo_hostStopAudio"}},
        SwitchCase{"StartVideo", &AV_ControlCore::AV_HostStartVideo, {"Lumo_hostStartVideo"}},
        SwitchCase{"StopVideo", &AV_ControlCore::AV_HostStopVideo, {"Lumo_hostStopVideo"}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

struct CancelCase
{
    const char* name;
    bool linkOn;
    qint64 anchorId; // the own user is 100
    // Null means that no engine call may happen.
    const char* expectedCall;
};

class CancelConnectMicTest : public CoreHostTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(CancelConnectMicTest, SwitchesTheOwnSideOffAndClearsTheLinkFlags)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    // The anchor decides which side is the own one. With anchor 100, the own user, the host is
    // switched off; with anchor 9 the own user is the partner, and the player is switched instead.
    pvtest::setAnchor(GetParam().anchorId);
    ShowDataManager* d = pvtest::data();
    d->m_bConnectMic = GetParam().linkOn;
    // A marker: cancelling a link clears this flag, while cancelling without a link must leave it
    // as it is. m_bConnectMic ends up false in either case.
    d->m_bConnectMicFlag1 = true;
    playerapi::model::clearCalls();
    core->AV_CancelConnectMic(1);
    std::vector<std::string> names;
    for (const auto& call : playerapi::model::calls()) {
        names.push_back(call.substr(0, call.find('(')));
    }
    if (GetParam().expectedCall) {
        EXPECT_EQ(names, std::vector<std::string>{GetParam().expectedCall});
        EXPECT_FALSE(d->m_bConnectMicFlag1);
    } else {
        EXPECT_TRUE(names.empty());
        EXPECT_TRUE(d->m_bConnectMicFlag1);
    }
    EXPECT_FALSE(d->m_bConnectMic);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, CancelConnectMicTest,
    ::testing::Values(CancelCase{"NoLink", false, 100, nullptr},
                      CancelCase{"AsAnchor", true, 100, "Lumo_hostSetConnectMic"},
                      CancelCase{"AsPartner", true, 9, "Lumo_playerSetConnectMic"}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST_F(CoreHostTest, CancelFromAnotherThreadIsCarriedOutOnTheGuiThread)
{
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    pvtest::setAnchor(100);
    pvtest::data()->m_bConnectMic = true;
    std::thread handler([this] { core->AV_CancelConnectMic(0); });
    handler.join();
    // Still set after the join, since the other thread has only queued the cancel. It takes effect
    // once events are processed in the wait below.
    EXPECT_TRUE(pvtest::data()->m_bConnectMic);
    EXPECT_TRUE(testsupport::qtWaitUntil([] { return !pvtest::data()->m_bConnectMic; }));
    // back() is the latest of these calls; it has to name the host that is still up, with 0 for
    // off.
    EXPECT_EQ(callsOf("Lumo_hostSetConnectMic").back(),
              "Lumo_hostSetConnectMic(" + playerapi::model::handleName(hostHandle()) + ",0)");
}

TEST_F(CoreHostTest, HostVolumeRunsOnAnyThreadAndIsAlwaysTrue)
{
    // There is no host here, and the card is read right after the join without processing events.
    // The volume must therefore be written on the calling thread, unlike the play volume, which is
    // queued to the GUI thread.
    std::thread other([this] { EXPECT_TRUE(core->AV_SetHostVolume(30000)); });
    other.join();
    EXPECT_EQ(recordVolume(), 30000u);
}

} // namespace
