// The players of the play window: creation, registration as main or partner
// player, start failures, taking one or all down, volume and link switches.

#include "PlayToolWidget.h"
#include "PlayView.h"
#include "PlayViewTestSupport.h"
#include "PlayWidget.h"
#include "PlayWidgetTestAccess.h"
#include "PlayerApiMedia.h"
#include "testsupport/qt/QtWait.h"

#include <QHBoxLayout>

#include <thread>

using playerapi::model::callsOf;

namespace {

class CorePlayersTest : public PlayViewTest
{
protected:
    CorePlayersTest()
    {
        connectAndEnter();
        core = pvtest::core();
        core->AV_SetPlayView(&view);
    }
    // The view is a member and still exists here, so the players leave a living window. This call
    // does not take a host down: tests that bring one up do that themselves or leave it to the end
    // of the PlayView.
    ~CorePlayersTest() override { core->AV_SetAllPlayerDown(); }

    QList<quint64> shownUsers()
    {
        QList<quint64> users;
        core->AV_GetPlayerUserList(users);
        return users;
    }

    // Finds the engine handle through the widgets in the row, comparing the full 64-bit user id.
    // Null means that no widget shows this user, so a handle has to be asked for while the player
    // is up.
    void* handleOf(quint64 userId)
    {
        QHBoxLayout* row = view.PlayerRow();
        for (int i = 0; i < row->count(); ++i) {
            // A layout item need not hold a widget, and a widget need not be a PlayWidget; the
            // cast gives null in both cases and the loop goes on.
            auto* widget = dynamic_cast<PlayWidget*>(row->itemAt(i)->widget());
            quint64 id = 0;
            if (widget && widget->GetUserId(id) && id == userId) {
                return widget->GetHandle();
            }
        }
        return nullptr;
    }

    static AudioAndVideoControl* engine() { return AudioAndVideoControl::CreateInstance(); }

    PlayView view;
    AV_ControlCore* core = nullptr;
};

TEST_F(CorePlayersTest, NewPlayWidgetHasNoUserNoHandleAndNoFlags)
{
    PlayWidget widget;
    // Preset to a value of its own, to show that a refused GetUserId leaves the caller's variable
    // untouched.
    quint64 id = 55;
    EXPECT_FALSE(widget.GetUserId(id));
    EXPECT_EQ(id, 55u);
    EXPECT_EQ(widget.GetHandle(), nullptr);
    EXPECT_FALSE(widget.IsHost());
    EXPECT_FALSE(widget.IsRecording());
    // Painting is off until the first picture has arrived; the next test sees it switched on after
    // one.
    EXPECT_FALSE(widget.updatesEnabled());
}

TEST_F(CorePlayersTest, EnginePicturesForTheWidgetsWindowArePaintedScaledToTheWidget)
{
    PlayWidget widget;
    // Exactly twice the 32 x 18 picture in both directions, so it fills the widget without bars:
    // red covers x 0 to 31 and blue x 32 to 63.
    widget.resize(64, 36);
    void* window = widget.EngineWindow();
    // A picture of the engine: left half red, right half blue.
    playerapi::VideoFrame frame;
    frame.width = 32;
    frame.height = 18;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(32 * 18 * 4);
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Four bytes a pixel, row after row without padding. For x = 16, y = 1 the offset is
            // (1 * 32 + 16) * 4 = 192.
            std::uint8_t* pixel = pixels->data() + (y * 32 + x) * 4;
            pixel[x < 16 ? 2 : 0] = 255; // bytes B, G, R, unused
        }
    }
    frame.pixels = pixels;
    ASSERT_TRUE(playerapi::drawIntoWindow(window, frame));
    // Handing the picture over does not put it into the widget at once, so events are processed
    // until the widget holds it.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return !PlayWidgetTestAccess::LastPicture(widget).isNull(); }));
    EXPECT_TRUE(widget.updatesEnabled());
    const QImage shown = widget.grab().toImage();
    // Both probes, at x 8 and 56, lie far from the seam at 32, where scaling may blend the two
    // colours.
    EXPECT_EQ(shown.pixelColor(8, 18), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(56, 18), QColor(Qt::blue));
}

// The smallest rectangle holding every pixel of `colour` (null when none).
QRect areaOf(const QImage& image, QColor colour)
{
    // Uniting a null rectangle with another gives the other, so the first hit starts the area and
    // later hits widen it: hits at (3,2) and (10,7) give x 3 to 10 and y 2 to 7. Pixels of another
    // colour inside that area go unnoticed.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

TEST_F(CorePlayersTest, PicturesOfAnySizeStayInsideTheWidgetWithTheirProportions)
{
    // The widget's place in the play window: 480 x 360 in a window around it
    // whose own colour must show everywhere outside that place.
    const QColor around(Qt::magenta);
    const QColor picture(Qt::green);
    QWidget window;
    // Leaves a margin of 20 pixels on all four sides of the widget: 20 + 480 + 20 = 520 and 20 +
    // 360 + 20 = 400. A picture drawn too large or in the wrong place shows up in it.
    window.resize(520, 400);
    QPalette palette;
    palette.setColor(QPalette::Window, around);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* widget = new PlayWidget(&window);
    const QRect place(20, 20, 480, 360);
    widget->setGeometry(place);
    window.show();
    void* id = widget->EngineWindow();

    struct Case
    {
        QSize frame;
        QRect shown; // in the widget
    };
    // The scale is the smaller of 480 / width and 360 / height, and the rest is split evenly. 1280
    // x 720 takes 0.375, giving 480 x 270 with (360 - 270) / 2 = 45 rows above. 360 x 640 takes
    // 0.5625, giving 202.5 cut to 202 columns, with (480 - 202) / 2 = 139 to the left. 160 x 90 is
    // enlarged three times.
    const Case cases[] = {
        {{1280, 720}, {0, 45, 480, 270}},  // wider than the place, larger
        {{360, 640}, {139, 0, 202, 360}},  // taller than the place
        {{960, 720}, {0, 0, 480, 360}},    // the place's proportions, twice as large
        {{1920, 1080}, {0, 45, 480, 270}}, // far larger
        {{160, 90}, {0, 45, 480, 270}},    // smaller: drawn up to the place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height());
        ASSERT_TRUE(
            playerapi::drawIntoWindow(id, plainFrame(c.frame.width(), c.frame.height(), picture)));
        // The frame sizes in the table all differ, so the size alone tells that the picture of
        // this round has replaced the one before.
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] { return PlayWidgetTestAccess::LastPicture(*widget).size() == c.frame; }));
        // RGB32 has no alpha channel, so the pixels compare equal to the opaque colours used in
        // the checks.
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(widget->geometry(), place);
        // The expected rectangle is in widget coordinates while the grab shows the window, hence
        // the shift by (20,20): the picture at (0,45) is looked for at (20,65).
        EXPECT_EQ(areaOf(shown, picture), c.shown.translated(place.topLeft()));
        // Beside the picture the widget is black; outside its place nothing
        // of it shows.
        const QRect black = areaOf(shown, Qt::black);
        EXPECT_TRUE(black.isNull() || place.contains(black)) << black.x() << "," << black.y();
        // Subtracting the place leaves the margin as a few rectangles. Each of their pixels is
        // checked, because the bounding areas above say nothing about other colours that may have
        // got there.
        QRegion outside = QRegion(shown.rect()) - place;
        int foreign = 0;
        for (const QRect& part : outside) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                for (int x = part.left(); x <= part.right(); ++x) {
                    foreign += shown.pixelColor(x, y) == around ? 0 : 1;
                }
            }
        }
        EXPECT_EQ(foreign, 0);
        // Pictures lower than the place leave a bar above, 45 rows high in these cases, and the
        // probe two rows below the top lies inside it. Pictures of full height have no such bar.
        if (c.shown.height() < place.height()) {
            EXPECT_EQ(shown.pixelColor(place.center().x(), place.top() + 2), QColor(Qt::black));
        }
    }
}

TEST_F(CorePlayersTest, DestroyedWidgetGetsNoMorePictures)
{
    void* window = nullptr;
    {
        PlayWidget widget;
        // Kept beyond the widget's life, as an engine may still hold it. Drawing with it
        // afterwards has to be answered with false.
        window = widget.EngineWindow();
    }
    playerapi::VideoFrame frame;
    EXPECT_FALSE(playerapi::drawIntoWindow(window, frame));
}

TEST_F(CorePlayersTest, FirstPlayerIsCreatedStartedShownAndRegisteredAsMain)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    EXPECT_EQ(shownUsers(), QList<quint64>{9});
    EXPECT_TRUE(pvtest::data()->m_bPlayerUpFlag);
    void* handle = handleOf(9);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(engine()->GetPlayer(), handle);
    EXPECT_EQ(callsOf("Lumo_playerCreate"),
              std::vector<std::string>{"Lumo_playerCreate(9,3,window,window,callback,Speakers)"});
    const auto state = playerapi::model::player(handle);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->started && state->audioOn && state->videoOn);
    // The core's default play volume is given to a new player without anyone setting it.
    EXPECT_EQ(state->volume, 30);
    EXPECT_EQ(state->window, state->window2);
    EXPECT_NE(state->window, nullptr);
    EXPECT_EQ(state->connectMic, 0); // one picture: no link mixing
    EXPECT_TRUE(
        pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                       QStringLiteral("AV_ControlCore::AV_SetPlayerUp():AV_SetPlayerUp结束!")));
}

TEST_F(CorePlayersTest, PlayersAndTheHostDrawIntoTheirWidgetsWithoutNativeWindows)
{
    // In a translucent room window (32 bits a pixel) a native child window
    // would have the screen's depth, and the X server refuses to take the
    // room window's pixels for it: nothing of the video would reach the
    // screen. The engine is given each widget's own window key, and the
    // widgets paint into their top-level window like every other widget.
    QWidget room;
    room.setAttribute(Qt::WA_TranslucentBackground);
    view.setParent(&room);
    // The view is a member of the fixture, yet the room would delete it as its child. Locals are
    // destroyed in reverse order, so this guard takes the view out before the room goes, even when
    // an ASSERT ends the test early.
    struct Unparent
    {
        PlayView& view;
        ~Unparent() { view.setParent(nullptr); }
    } unparent{view};
    room.show();
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    QHBoxLayout* row = view.PlayerRow();
    ASSERT_EQ(row->count(), 2);
    for (int i = 0; i < row->count(); ++i) {
        auto* widget = dynamic_cast<PlayWidget*>(row->itemAt(i)->widget());
        ASSERT_NE(widget, nullptr);
        SCOPED_TRACE(widget->IsHost() ? "host" : "player");
        // internalWinId() only reports an existing native window. winId() would create one by
        // being asked and spoil the check.
        EXPECT_EQ(widget->internalWinId(), WId(0));
        EXPECT_FALSE(widget->testAttribute(Qt::WA_NativeWindow));
        EXPECT_EQ(widget->window(), &room);
        // Hosts and players are kept apart in the engine model, so the handle has to be looked up
        // on the side it belongs to.
        void* window = widget->IsHost() ? playerapi::model::host(widget->GetHandle())->window
                                        : playerapi::model::player(widget->GetHandle())->window;
        EXPECT_EQ(window, widget->EngineWindow());
    }
}

TEST_F(CorePlayersTest, SecondPlayerBecomesThePartnerAndSwitchesLinkMixingOn)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    ASSERT_TRUE(core->AV_SetPlayerUp(10));
    void* main = handleOf(9);
    void* partner = handleOf(10);
    EXPECT_EQ(engine()->GetPlayer(), main);
    EXPECT_EQ(AudioAndVideoControlTestAccess::partner(engine()), partner);
    // The first player had 0 while it was alone; the arrival of the second has to switch both, not
    // just the new one.
    EXPECT_EQ(playerapi::model::player(main)->connectMic, 1);
    EXPECT_EQ(playerapi::model::player(partner)->connectMic, 1);
    EXPECT_EQ(shownUsers(), (QList<quint64>{9, 10}));
}

TEST_F(CorePlayersTest, PartnerAskedForByThePanelIsRegisteredAsPartner)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    // Set when the main player is already up, so the flag applies to the next creation: user 11
    // becomes the partner, and the log line names that user.
    pvtest::data()->m_bConnectMicFlag1 = true;
    ASSERT_TRUE(core->AV_SetPlayerUp(11));
    EXPECT_EQ(AudioAndVideoControlTestAccess::partner(engine()), handleOf(11));
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ConnectFisrtMic.txt"),
                               QStringLiteral("观众进入房间，创建连麦者[11]视频")));
}

TEST_F(CorePlayersTest, LinkModeSwitchesEveryConnectMicOn)
{
    // Link mode is in place before the player is made. A single picture would otherwise get 0, so
    // a 1 in the first connect call can only come from the mode.
    pvtest::setMicQueue({9}, 2, 9, 0, true);
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    const auto sets = callsOf("Lumo_playerSetConnectMic");
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(),
              "Lumo_playerSetConnectMic(" + playerapi::model::handleName(handleOf(9)) + ",1)");
}

TEST_F(CorePlayersTest, DuplicateUserIsRefusedAndComparedOnAllSixtyFourBits)
{
    // The low half is 0x80000005, which the engine gets as 2147483653. Its top bit is set, so
    // passing it through a signed 32-bit number would turn it negative in the call list.
    const quint64 big = (quint64(1) << 32) + 0x80000005ULL;
    ASSERT_TRUE(core->AV_SetPlayerUp(big));
    EXPECT_EQ(callsOf("Lumo_playerCreate").front(),
              "Lumo_playerCreate(2147483653,3,window,window,callback,Speakers)");
    EXPECT_FALSE(core->AV_SetPlayerUp(big));
    // The refusal lowers the flag although the user's first player is still up, so it tells about
    // the latest attempt and not whether a player exists.
    EXPECT_FALSE(pvtest::data()->m_bPlayerUpFlag);
    EXPECT_EQ(callsOf("Lumo_playerCreate").size(), 1u);
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("[%1]的视频已经创建，不再重复创建。").arg(big)));
    // The same low 32 bits with other high bits is another user.
    EXPECT_TRUE(core->AV_SetPlayerUp(0x80000005ULL));
    EXPECT_EQ(shownUsers().size(), 2);
}

TEST_F(CorePlayersTest, WithoutASpeakerNoPlayerIsMadeAndTheListIsAskedAgain)
{
    playerapi::model::setDevices(playerapi::DeviceKind::Speaker, {});
    EXPECT_FALSE(core->AV_SetPlayerUp(9));
    EXPECT_FALSE(core->AV_SetPlayerUp(9));
    EXPECT_TRUE(callsOf("Lumo_playerCreate").empty());
    // One query per attempt: an empty speaker list is not remembered as the final answer. That is
    // why the speaker added next is found by the third attempt without any reset.
    EXPECT_EQ(callsOf("Lumo_getAudioSpeakerDeviceList").size(), 2u);
    playerapi::model::setDevices(playerapi::DeviceKind::Speaker, {"Late speaker"});
    EXPECT_TRUE(core->AV_SetPlayerUp(9));
    EXPECT_EQ(playerapi::model::player(handleOf(9))->audioDevice, "Late speaker");
}

TEST_F(CorePlayersTest, WithoutAPlayWindowNothingHappens)
{
    // Takes the fixture's view away from the core. From here the calls must answer false before
    // reaching the engine, as the empty call list shows.
    core->AV_SetPlayView(nullptr);
    EXPECT_FALSE(core->AV_SetPlayerUp(9));
    EXPECT_FALSE(core->AV_SetAllPlayerDown(9));
    EXPECT_FALSE(core->AV_SetAllPlayerDown());
    EXPECT_FALSE(core->AV_HasPlayer());
    EXPECT_TRUE(playerapi::model::calls().empty());
}

struct StartFailureCase
{
    const char* failing;
    // Names only, in the order in which they have to run.
    std::vector<std::string> undo; // engine calls after the failing one
};

class StartFailureTest : public CorePlayersTest,
                         public ::testing::WithParamInterface<StartFailureCase>
{
};

TEST_P(StartFailureTest, UndoesWhatWasStartedAndAnswersFalseAtOnce)
{
    playerapi::model::failNext(GetParam().failing);
    EXPECT_FALSE(core->AV_SetPlayerUp(9));
    EXPECT_TRUE(shownUsers().isEmpty());
    EXPECT_TRUE(playerapi::model::players().empty());
    const auto calls = playerapi::model::calls();
    std::vector<std::string> after;
    bool seen = false;
    for (const auto& call : calls) {
        if (seen) {
            after.push_back(call.substr(0, call.find('(')));
        }
        // Set after the check above, so the failing call itself is not collected. rfind with
        // position 0 matches at the start of the text only. "Lumo_playerStart" also fits
        // "Lumo_playerStartAudio", which does no harm because the plain start comes first.
        seen = seen || call.rfind(GetParam().failing, 0) == 0;
    }
    EXPECT_EQ(after, GetParam().undo);
    // The end step did not run.
    EXPECT_FALSE(
        pvtest::logHas(QStringLiteral("ReConnectLog.txt"), QStringLiteral("AV_SetPlayerUp结束!")));
}

// The undo runs backwards through what had succeeded, where the order upwards is create, start,
// audio, video. A failing video start therefore stops audio, stops the player and destroys it,
// while the step that failed is not undone itself.
INSTANTIATE_TEST_SUITE_P(
    Steps, StartFailureTest,
    ::testing::Values(
        StartFailureCase{"Lumo_playerStart", {"Lumo_playerDestroy"}},
        StartFailureCase{"Lumo_playerStartAudio", {"Lumo_playerStop", "Lumo_playerDestroy"}},
        StartFailureCase{"Lumo_playerStartVideo",
                         {"Lumo_playerStopAudio", "Lumo_playerStop", "Lumo_playerDestroy"}}),
    [](const ::testing::TestParamInfo<StartFailureCase>& info) {
        return std::string(info.param.failing).substr(5);
    });

TEST_F(CorePlayersTest, FailedCreateEndsWithTheEndStep)
{
    // Unlike a failure in the start steps, a failed creation still reaches the end step and its
    // log line. That line therefore does not prove that a player is up.
    playerapi::model::failNext("Lumo_playerCreate");
    EXPECT_FALSE(core->AV_SetPlayerUp(9));
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("调用Lumo_playerCreate失败!")));
    EXPECT_TRUE(
        pvtest::logHas(QStringLiteral("ReConnectLog.txt"), QStringLiteral("AV_SetPlayerUp结束!")));
}

TEST_F(CorePlayersTest, VolumeSetBeforehandIsGivenToTheNextPlayer)
{
    // There is no player yet, so the value has to be kept by the core and handed over at creation
    // in place of the default 30.
    core->AV_SetPlayVolume(50);
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    EXPECT_EQ(playerapi::model::player(handleOf(9))->volume, 50);
    core->AV_SetPlayVolume(0); // mute
    EXPECT_EQ(playerapi::model::player(handleOf(9))->volume, 0);
    // From a relayed command on another thread: carried out on the GUI thread.
    std::thread handler([this] { core->AV_SetPlayVolume(70); });
    handler.join();
    // Still 0 after the join: the other thread has only queued the change, and it arrives while
    // the wait below processes events.
    EXPECT_EQ(playerapi::model::player(handleOf(9))->volume, 0);
    EXPECT_TRUE(testsupport::qtWaitUntil(
        [this] { return playerapi::model::player(handleOf(9))->volume == 70; }));
    EXPECT_EQ(core->playVolume(), 70);
}

TEST_F(CorePlayersTest, OneUserDownTakesOnlyThatWidgetAndSwitchesLinkMixingOff)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    ASSERT_TRUE(core->AV_SetPlayerUp(10));
    void* main = handleOf(9);
    playerapi::model::clearCalls();
    EXPECT_TRUE(core->AV_SetAllPlayerDown(10));
    EXPECT_EQ(shownUsers(), QList<quint64>{9});
    // Only one picture is left, so link mixing goes back to 0 on the player that stays.
    EXPECT_EQ(playerapi::model::player(main)->connectMic, 0);
    // Exactly one call of each step shows that the take-down ran for user 10 alone; a second one
    // would belong to user 9.
    for (const char* step : {"Lumo_playerStopAudio", "Lumo_playerStopVideo", "Lumo_playerStop",
                             "Lumo_playerDestroy"}) {
        EXPECT_EQ(callsOf(step).size(), 1u) << step;
    }
    EXPECT_TRUE(pvtest::logHas(
        QStringLiteral("ReConnectLog.txt"),
        QStringLiteral("AV_ControlCore::AV_SetAllPlayerDown():PlayerDestroy Succeed!UID=10")));
    // A user without a widget: nothing to take down.
    playerapi::model::clearCalls();
    // An unknown user is answered with true as long as there is a window. False is what a missing
    // window gives, and the form without a user on an empty row.
    EXPECT_TRUE(core->AV_SetAllPlayerDown(12345));
    EXPECT_TRUE(callsOf("Lumo_playerDestroy").empty());
}

TEST_F(CorePlayersTest, FailingTakeDownStepsAreLoggedAndTheRestStillRuns)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    // A failing step in the middle must not end the take-down: the player is still destroyed, its
    // widget leaves the row and the answer stays true. The failure can be seen in the log only.
    playerapi::model::failNext("Lumo_playerStopVideo");
    EXPECT_TRUE(core->AV_SetAllPlayerDown(9));
    EXPECT_TRUE(shownUsers().isEmpty());
    EXPECT_TRUE(playerapi::model::players().empty());
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("AV_SetAllPlayerDown():PlayerStopVideo Failed!")));
}

TEST_F(CorePlayersTest, AllDownKeepsTheHostAndAnEmptyRowIsReported)
{
    EXPECT_FALSE(core->AV_SetAllPlayerDown());
    EXPECT_TRUE(pvtest::logHas(
        QStringLiteral("ReConnectLog.txt"),
        QStringLiteral("AV_ControlCore::AV_SetAllPlayerDown():无直播视频，不进行销毁.")));
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    ASSERT_TRUE(core->AV_SetPlayerUp(10));
    // Three widgets stand in the row at this point, one host and two players, and the host's must
    // be the one left over.
    EXPECT_TRUE(core->AV_SetAllPlayerDown());
    EXPECT_EQ(view.PlayerRow()->count(), 1);
    EXPECT_TRUE(core->AV_HasHost());
    EXPECT_FALSE(core->AV_HasPlayer());
    // The all-down call in the fixture's destructor would leave the host standing, as just shown.
    core->AV_SetHostDown(0);
}

TEST_F(CorePlayersTest, TheHostUsersWidgetGoesDownWithTheHostCalls)
{
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    playerapi::model::clearCalls();
    // 100 is the user the host was brought up for. The call finds the host's widget under that id
    // and has to end it with the host functions, since its handle belongs to a host and not to a
    // player.
    EXPECT_TRUE(core->AV_SetAllPlayerDown(100));
    EXPECT_FALSE(core->AV_HasHost());
    EXPECT_EQ(callsOf("Lumo_hostDestroy").size(), 1u);
    EXPECT_TRUE(callsOf("Lumo_playerDestroy").empty());
}

TEST_F(CorePlayersTest, ConnectMicFollowsTheNumberOfPictures)
{
    // The host's picture counts like a player's: one picture gives 0, and player and host together
    // give 1 on both.
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    EXPECT_EQ(playerapi::model::player(handleOf(9))->connectMic, 0);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    core->AV_UpdateConnectMic();
    EXPECT_EQ(playerapi::model::player(handleOf(9))->connectMic, 1);
    EXPECT_EQ(playerapi::model::host(core->FindHostWidget()->GetHandle())->connectMic, 1);
    core->AV_SetHostDown(0);
}

TEST_F(CorePlayersTest, DestroyingThePlayWindowTakesItsPlayersAndHostDownFirst)
{
    // Held by pointer so that it can be destroyed in the middle of the test. It takes the place of
    // the fixture's view in the core.
    auto window = std::make_unique<PlayView>();
    core->AV_SetPlayView(window.get());
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    // The engine draws into the widgets of this window, so players and hosts have to be gone when
    // its destruction is over, and the core has to forget it. The fixture's destructor then finds
    // no window and its call does nothing.
    window.reset();
    EXPECT_TRUE(playerapi::model::players().empty());
    EXPECT_TRUE(playerapi::model::hosts().empty());
    EXPECT_EQ(core->playView(), nullptr);
    EXPECT_FALSE(core->AV_SetPlayerUp(9)); // no window: nothing happens
}

TEST_F(CorePlayersTest, ViewAndPlayFlagsReachTheOverlay)
{
    // The flags go from the core through the play window to the overlay and need neither a player
    // nor a host. They are independent: lowering one below is asked of the play flag alone.
    core->AV_SetViewFlag(true);
    core->AV_SetPlayFlag(true);
    EXPECT_TRUE(view.ToolWidget()->GetViewFlag());
    EXPECT_TRUE(view.ToolWidget()->GetPlayFlag());
    core->AV_SetPlayFlag(false);
    EXPECT_FALSE(view.ToolWidget()->GetPlayFlag());
}

} // namespace
