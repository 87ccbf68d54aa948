// The play window with its tool overlay and side panel: what shows on
// entering, the overlay's buttons, the commands it posts, the hide timer and
// the placement.

#include "AVControl.h"
#include "AvBridge.h"
#include "PlayToolWidget.h"
#include "PlayView.h"
#include "PlayViewTestAccess.h"
#include "PlayViewTestSupport.h"
#include "PlayWidget.h"
#include "RecordWidget.h"
#include "Report.h"
#include "ReportCell.h"
#include "buttons/LumoPushButton.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/TimerWatch.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <mutex>

using playerapi::model::callsOf;

namespace {

// One log for the whole program. The bridge callbacks capture nothing and reach it through this
// function, so they stay valid when a test's fixture is gone; the fixture empties it for each
// test.
std::vector<std::string>& bridgeCommands()
{
    static std::vector<std::string> commands;
    return commands;
}

// Makes the bridge callbacks write what they were called with as text, so that a test compares
// names, arguments and order in one go: a call with id 100 and show false becomes "PlayWndControl
// 100 0".
void registerBridge()
{
    AvBridge* bridge = AvBridge::CreateInstance();
    bridge->RegisterAllPlayWndDown([] { bridgeCommands().push_back("AllPlayWndDown"); });
    // The id arrives as an int, unlike the quint64 of the play window command below, so only the
    // low 32 bits of a larger id reach the log.
    bridge->RegisterHostUpMacCallCack(
        [](int id) { bridgeCommands().push_back("HostUpMac " + std::to_string(id)); });
    bridge->RegisterPlayWndControl([](quint64 id, bool show) {
        bridgeCommands().push_back("PlayWndControl " + std::to_string(id) + (show ? " 1" : " 0"));
    });
}

// Gives each test a shown play window that the core knows, with no host and no player up. A test
// then sets who the user is, brings up a host or players, and acts through enter(), clicks or
// direct slot calls. The spies and the command log record from before the window is made, so a
// count of 1 in a test also says that nothing was emitted during the set-up.
class PlayWindowTest : public PlayViewTest
{
protected:
    PlayWindowTest()
        : m_light(DataIntActGlobalSignal::instance(),
                  &DataIntActGlobalSignal::signal_UpdateHostMicStateLight),
          m_micPlay(DataIntActGlobalSignal::instance(),
                    &DataIntActGlobalSignal::Signal_MediaControlMicPlay),
          m_micDown(DataIntActGlobalSignal::instance(),
                    &DataIntActGlobalSignal::Signal_ConnMicDownUpdateUI)
    {
        // The pictures are written before the view is made, so they are in place whenever its
        // buttons look for them.
        for (const char* name : {"but_anchorvideo", "but_anchorvideo_hover",
                                 "but_anchorvideo_pressed", "but_recording", "but_videoreport",
                                 "but_livemissage", "but_linkmic", "but_videostop"}) {
            pvtest::writeSkinPicture(folder(), QString::fromLatin1(name));
        }
        view = std::make_unique<PlayView>();
        registerBridge();
        // The log outlives the fixture, and the tests compare it whole: lines left by an earlier
        // test would make them fail.
        bridgeCommands().clear();
        connectAndEnter();
        core = pvtest::core();
        // The placement tests calculate with this 400 by 300 size.
        view->setGeometry(100, 50, 400, 300);
        view->show();
        // The core gets a plain pointer; the fixture stays the owner.
        core->AV_SetPlayView(view.get());
        tool = view->ToolWidget();
        panel = PlayViewTestAccess::ControlPanel(*view);
    }
    // The body runs before the members are destroyed, so the host and the players go down while
    // the view they were shown in still exists.
    ~PlayWindowTest() override
    {
        core->AV_SetHostDown(0);
        core->AV_SetAllPlayerDown();
    }

    // sendEvent delivers the event before it returns, so a test can check the result on its next
    // line. The real pointer does not move.
    void enter()
    {
        QEvent event(QEvent::Enter);
        QApplication::sendEvent(view.get(), &event);
    }

    // The cast is unchecked: it holds only as long as the overlay makes this button as an
    // AVButton. The same goes for preView().
    playview::AVButton* startPlay() const
    {
        return static_cast<playview::AVButton*>(tool->StartPlayButton());
    }
    playview::AVButton* preView() const
    {
        return static_cast<playview::AVButton*>(tool->PreViewButton());
    }
    // The key under which the engine model finds the host's state. The host must be up, as the
    // widget is used without a null check.
    void* hostHandle() { return core->FindHostWidget()->GetHandle(); }

    // Sole owner of the window. The test that puts it under another parent has to take it out
    // again before that parent goes.
    std::unique_ptr<PlayView> view;
    AV_ControlCore* core = nullptr;
    // The overlay and the panel are borrowed from the view and must not be deleted here.
    PlayToolWidget* tool = nullptr;
    AVControl* panel = nullptr;
    QSignalSpy m_light;
    QSignalSpy m_micPlay;
    QSignalSpy m_micDown;
};

// With neither a host nor a player up there is nothing to offer, so the enter event alone must not
// bring up a window.
TEST_F(PlayWindowTest, EnteringAnEmptyWindowShowsNeitherOverlayNorPanel)
{
    enter();
    EXPECT_FALSE(tool->isVisible());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PlayWindowTest, WithPlayersOnlyThePanelOffersRecordAndReportAtTheRightEdge)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    enter();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(panel->VisibleCount(), 2);
    // Two buttons of 42 each; the live notice test below sees 42 for a single one.
    EXPECT_EQ(panel->height(), 84);
    const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
    // At the right edge and centred in height: 400 - 54 = 346 across and (300 - 84) / 2 = 108 down
    // from the window's corner.
    EXPECT_EQ(panel->pos(), QPoint(topLeft.x() + 400 - 54, topLeft.y() + (300 - 84) / 2));
    auto& form = panel->Form();
    EXPECT_TRUE(form.m_GetAV->isVisibleTo(panel));
    EXPECT_TRUE(form.m_Report->isVisibleTo(panel));
    EXPECT_FALSE(form.m_LinkMic->isVisibleTo(panel));
    EXPECT_FALSE(form.m_TellMe->isVisibleTo(panel));
    // A button that is not offered is shrunk to nothing as well as hidden.
    EXPECT_EQ(form.m_TellMe->size(), QSize(0, 0));
}

TEST_F(PlayWindowTest, HostOfAnOrdinaryAnchorGetsOnlyTheLiveNoticeButton)
{
    // The second argument decides what the overlay offers: with 1 it has no buttons and stays
    // away, with 2 or 3, as in the tests below, it has them.
    pvtest::setSelf(100, 1);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    enter();
    EXPECT_FALSE(tool->isVisible());
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->height(), 42);
    EXPECT_TRUE(panel->Form().m_TellMe->isVisibleTo(panel));
    QSignalSpy notify(DataIntActGlobalSignal::instance(),
                      &DataIntActGlobalSignal::Send_RequestNotifyLiveStart);
    panel->slot_TellMe();
    EXPECT_EQ(notify.count(), 1);
}

TEST_F(PlayWindowTest, ToolWindowsPaintEveryPixelOpaqueAndCarryChineseTitles)
{
    // Windows of their own over the play window: on a display without a
    // compositing manager a transparent pixel shows black and text on it
    // breaks up, so both paint an opaque background under their buttons.
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    tool->SetPlayFlag(false);
    // The host brings up the overlay and the player gives the panel its buttons; the loop below
    // needs both windows on the screen.
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    enter();
    struct Case
    {
        QWidget* window;
        const char* title;
    };
    for (const Case& c : {Case{tool, "主播视频"}, Case{panel, "视频工具"}}) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(c.window->isVisible());
        EXPECT_EQ(c.window->windowTitle(), QString::fromUtf8(c.title));
        // grab() paints the widget into a pixmap, without the screen or a compositing manager, and
        // what the widget leaves unpainted stays transparent there. The conversion gives each
        // pixel an alpha value to read, 255 where the source format has none.
        const QImage shown = c.window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shown.isNull());
        int seeThrough = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                // Counted instead of expected one by one, so a fault gives one message with the
                // total and not one for each pixel.
                seeThrough += qAlpha(shown.pixel(x, y)) < 255 ? 1 : 0;
            }
        }
        EXPECT_EQ(seeThrough, 0) << "of " << shown.width() << "x" << shown.height();
    }
}

TEST_F(PlayWindowTest, TheOverlaySpansTheBottomEdgeOfAPlayWindowThatGrew)
{
    // The room maximized: the play window grows and the overlay, placed on
    // entering, lies along its whole bottom edge.
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    // Larger first, then back to the fixture's size, so the overlay has to shrink as well as grow.
    for (const QSize size : {QSize(720, 540), QSize(400, 300)}) {
        SCOPED_TRACE(size.width());
        view->resize(size);
        enter();
        ASSERT_TRUE(tool->isVisible());
        const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(tool->width(), size.width());
        // QRect's bottom is its last row, top + height - 1: in a window 540 high the overlay ends
        // at row 539.
        EXPECT_EQ(tool->geometry().bottomLeft(), topLeft + QPoint(0, size.height() - 1));
    }
}

// The overlay is a window of its own: it follows the play window wherever
// the windows around it take it, and is off the screen while the play window
// is (another page of the lobby, a minimised lobby); a show asked for in the
// meantime is carried out when the play window is back.
TEST_F(PlayWindowTest, TheOverlayFollowsThePlayWindowAndLeavesTheScreenWithIt)
{
    QWidget lobby;
    lobby.setGeometry(40, 30, 900, 700);
    QWidget page(&lobby);
    page.setGeometry(20, 40, 800, 600);
    view->setParent(&page);
    // The fixture owns the play window: it leaves the lobby before the lobby goes.
    struct Unparent
    {
        PlayView* view;
        // Runs on each way out, the early return of a failed ASSERT included. Locals are destroyed
        // in reverse order, so this comes before the page's destructor, which would delete the
        // view as its child and leave the fixture's unique_ptr to delete it again.
        ~Unparent() { view->setParent(nullptr); }
    } unparent{view.get()};
    // setParent() hid the view and made its position relative to the page, so it is placed and
    // shown anew. With the lobby at (40, 30) and the page at (20, 40), its corner is asked for at
    // (110, 130) on the screen.
    view->setGeometry(50, 60, 400, 300);
    view->show();
    lobby.show();
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100)); // stays shown
    ASSERT_TRUE(tool->isVisible());

    // Works from the view's place at the time of the call, so the same lambda serves after each
    // move and resize.
    const auto alongTheBottom = [&] {
        const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
        return QRect(topLeft.x(), topLeft.y() + view->height() - tool->height(), view->width(),
                     tool->height());
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    // The steps build on each other and their order matters. The lobby moves while its own page
    // shows, so the step that brings the room's page back also checks that the overlay appears at
    // the new place and not where it was hidden.
    const Step steps[] = {
        {"in place", [] {}, true},
        {"the lobby moves", [&] { lobby.move(200, 100); }, true},
        {"the page moves inside it", [&] { page.move(0, 0); }, true},
        {"the room is maximised", [&] { view->setFixedSize(720, 540); }, true},
        {"and restored", [&] { view->setFixedSize(400, 300); }, true},
        {"the lobby's own page shows", [&] { page.hide(); }, false},
        {"it moves meanwhile", [&] { lobby.move(60, 60); }, false},
        {"the room's page again", [&] { page.show(); }, true},
        {"the lobby is minimised", [&] { lobby.showMinimized(); }, false},
        {"and shown again", [&] { lobby.showNormal(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // No events are run between the act and these checks, so the overlay has to follow within
        // the call that moved, resized or hid the window.
        EXPECT_EQ(tool->isVisible(), step.shown);
        if (step.shown) {
            // Only checked while the overlay shows; where it lies while hidden is left open.
            EXPECT_EQ(tool->geometry(), alongTheBottom());
        }
    }

    // A show asked for while the play window is away waits for it.
    page.hide();
    // For a star anchor with her host up this asks for the overlay to show, as it has buttons to
    // offer.
    tool->UpdateButtons();
    EXPECT_FALSE(tool->isVisible());
    page.show();
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->geometry(), alongTheBottom());
    // A hide meanwhile is kept, too.
    page.hide();
    view->HideToolWidget();
    page.show();
    EXPECT_FALSE(tool->isVisible());
}

// The anchor's own picture keeps clear of the band at the bottom where the
// overlay offers her its buttons; without them the picture has the whole
// window again.
TEST_F(PlayWindowTest, TheAnchorsPreviewKeepsClearOfTheOverlaysBand)
{
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    ASSERT_TRUE(tool->isVisible());
    PlayWidget* preview = core->FindHostWidget();
    ASSERT_NE(preview, nullptr);
    // The row shows a widget it was given once the events have run.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return preview->isVisible(); }));
    // Lays the row out at once instead of when its posted layout request is handled, so the sizes
    // read below are current.
    view->PlayerRow()->activate();
    const QRect band(view->mapToGlobal(QPoint(0, view->height() - tool->height())),
                     QSize(view->width(), tool->height()));
    EXPECT_EQ(tool->geometry(), band);
    // The two may touch but not share a pixel. The picture gives up height only; its width stays
    // that of the window.
    EXPECT_FALSE(QRect(preview->mapToGlobal(QPoint(0, 0)), preview->size()).intersects(band));
    EXPECT_EQ(preview->width(), view->width());

    // Not a star anchor: no buttons, no band.
    pvtest::setSelf(100, 1);
    tool->UpdateButtons();
    view->PlayerRow()->activate();
    EXPECT_EQ(preview->size(), view->size());
}

// The two flags a test sets and what the buttons must then show.
struct ButtonCase
{
    bool play;
    bool view;
    // A caption names what the next click does, so the "end" text belongs to the running state.
    const char* playCaption;
    const char* viewCaption;
    // The opposite of play in each case: the preview button is offered only while the video is not
    // running.
    bool previewShown;
};

class OverlayButtonsTest : public PlayWindowTest, public ::testing::WithParamInterface<ButtonCase>
{
};

TEST_P(OverlayButtonsTest, CaptionsAndVisibilityFollowTheStates)
{
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    // The flags are set directly, without a click, so the setters themselves have to bring the
    // buttons up to date.
    tool->SetPlayFlag(GetParam().play);
    tool->SetViewFlag(GetParam().view);
    EXPECT_EQ(startPlay()->Text(), QString::fromUtf8(GetParam().playCaption));
    EXPECT_EQ(preView()->Text(), QString::fromUtf8(GetParam().viewCaption));
    EXPECT_TRUE(startPlay()->isVisibleTo(tool));
    EXPECT_EQ(preView()->isVisibleTo(tool), GetParam().previewShown);
    EXPECT_TRUE(tool->isVisible());

    // Not a star anchor: both hidden, the captions stay.
    pvtest::setSelf(100, 1);
    tool->UpdateButtons();
    // isVisible() would be false for any child of a hidden window. isVisibleTo() asks whether the
    // button would show if the overlay did, and so tests the button's own state.
    EXPECT_FALSE(startPlay()->isVisibleTo(tool));
    EXPECT_FALSE(preView()->isVisibleTo(tool));
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(startPlay()->Text(), QString::fromUtf8(GetParam().playCaption));
}

INSTANTIATE_TEST_SUITE_P(States, OverlayButtonsTest,
                         ::testing::Values(ButtonCase{true, true, "结束视频", "结束预览", false},
                                           ButtonCase{true, false, "结束视频", "开始预览", false},
                                           ButtonCase{false, true, "开始视频", "结束预览", true},
                                           ButtonCase{false, false, "开始视频", "开始预览", true}));

TEST_F(PlayWindowTest, StartingTheVideoStartsPreviewAndVideoAndLightsTheAnchor)
{
    pvtest::setSelf(100, 2);
    pvtest::setAnchor(100);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    playerapi::model::clearCalls();
    QTest::mouseClick(startPlay(), Qt::LeftButton);
    // The engine model's view of the host; the line after next checks that the overlay's own flags
    // agree with it.
    const auto host = playerapi::model::host(hostHandle());
    EXPECT_TRUE(host->previewOn && host->videoOn);
    EXPECT_TRUE(tool->GetPlayFlag() && tool->GetViewFlag());
    ASSERT_EQ(m_micPlay.count(), 1);
    EXPECT_TRUE(m_micPlay.at(0).at(0).toBool());
    ASSERT_EQ(m_light.count(), 1);
    // The light is 2 when the anchor's video starts and 0 when it stops, as the next test shows.
    EXPECT_EQ(m_light.at(0).at(0).toInt(), 2);
    EXPECT_EQ(startPlay()->Text(), QStringLiteral("结束视频"));
    EXPECT_FALSE(preView()->isVisibleTo(tool));
    // The click also turns the show flag on, and from then on the hide timer may take the overlay
    // away.
    EXPECT_TRUE(PlayViewTestAccess::GetShowFlag(*view));
}

TEST_F(PlayWindowTest, StoppingTheVideoAsAnchorPostsAllDownAndHostUp)
{
    // 4294967396, an id that does not fit in 32 bits. The host command's callback takes an int, so
    // the log below shows 100, the low half.
    const qint64 ownId = (qint64(1) << 32) + 100;
    pvtest::setSelf(ownId, 2);
    pvtest::setAnchor(ownId);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, quint64(ownId)));
    QTest::mouseClick(startPlay(), Qt::LeftButton);
    // The first click started the video and emitted both signals; cleared here, the spies hold
    // only what stopping emits.
    m_light.clear();
    m_micPlay.clear();
    QTest::mouseClick(startPlay(), Qt::LeftButton);
    const auto host = playerapi::model::host(hostHandle());
    EXPECT_FALSE(host->previewOn || host->videoOn);
    EXPECT_FALSE(tool->GetPlayFlag() || tool->GetViewFlag());
    // The log was not cleared between the clicks, so this also says that starting posts no
    // command. The order counts: all windows go down before the host comes up again.
    EXPECT_EQ(bridgeCommands(), (std::vector<std::string>{"AllPlayWndDown", "HostUpMac 100"}));
    ASSERT_EQ(m_micDown.count(), 1);
    EXPECT_TRUE(m_micDown.at(0).at(0).toBool());
    ASSERT_EQ(m_light.count(), 1);
    EXPECT_EQ(m_light.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(m_micPlay.at(0).at(0).toBool());
}

TEST_F(PlayWindowTest, APartnerStoppingTheVideoClosesItsOwnPictureWithoutALight)
{
    pvtest::setSelf(100, 3);
    // Someone else is the anchor, which makes the user a partner. Stopping then closes the picture
    // of id 100 alone, and the microphone signal carries false where the anchor's carries true.
    pvtest::setAnchor(9);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    QTest::mouseClick(startPlay(), Qt::LeftButton);
    QTest::mouseClick(startPlay(), Qt::LeftButton);
    EXPECT_EQ(bridgeCommands(), std::vector<std::string>{"PlayWndControl 100 0"});
    ASSERT_EQ(m_micDown.count(), 1);
    EXPECT_FALSE(m_micDown.at(0).at(0).toBool());
    // Counted over both clicks: a partner's start does not set the light either.
    EXPECT_EQ(m_light.count(), 0);
}

TEST_F(PlayWindowTest, TheHubsMicControlMediaPlayTogglesLikeTheButton)
{
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    DataIntActGlobalSignal::instance()->MicControlMediaPlay();
    EXPECT_TRUE(tool->GetPlayFlag());
    EXPECT_TRUE(playerapi::model::host(hostHandle())->videoOn);
}

TEST_F(PlayWindowTest, PreviewAndAudioSlotsFlipTheirStates)
{
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    QTest::mouseClick(preView(), Qt::LeftButton);
    EXPECT_TRUE(tool->GetViewFlag());
    EXPECT_TRUE(playerapi::model::host(hostHandle())->previewOn);
    EXPECT_EQ(preView()->Text(), QStringLiteral("结束预览"));
    // Called twice, as the slot flips the state: on, then off.
    tool->slot_StartAudio();
    EXPECT_TRUE(playerapi::model::host(hostHandle())->audioOn);
    tool->slot_StartAudio();
    EXPECT_FALSE(playerapi::model::host(hostHandle())->audioOn);
}

TEST_F(PlayWindowTest, RecordSlotFlipsRecording)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    tool->slot_RecordAV();
    EXPECT_TRUE(core->AV_IsRecording());
    tool->slot_RecordAV();
    EXPECT_FALSE(core->AV_IsRecording());
}

TEST_F(PlayWindowTest, HideTimerLeavesTheOverlayWhileTheShowFlagIsOff)
{
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100)); // show flag off
    ASSERT_TRUE(tool->isVisible());
    // The tick is called directly, so the test neither waits for the timer nor depends on whether
    // it runs.
    view->slot_Timer();
    EXPECT_TRUE(tool->isVisible());
    QTest::mouseClick(preView(), Qt::LeftButton); // a click turns the flag on
    view->slot_Timer();
    EXPECT_FALSE(tool->isVisible());
}

TEST_F(PlayWindowTest, HideTimerHidesThePanelWhenTheMouseIsAway)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    enter();
    ASSERT_TRUE(panel->isVisible());
    view->slot_Timer();
    EXPECT_TRUE(panel->isVisible()); // the mouse is still over the play window
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    // Here the running timer has to do it: the leave event only says that the mouse has gone, and
    // the next tick hides the panel.
    EXPECT_TRUE(testsupport::qtWaitUntil([this] { return !panel->isVisible(); }));
}

namespace {

// The play window's hide timer: no parent, 100 ms.
bool hideTimerRuns(const testsupport::TimerWatch& watch)
{
    // The timer is known only by its owner text and interval, so both must be kept in step with
    // the play window. Any other parentless 100 ms timer, the one of the fixture's own view
    // included, would match too.
    for (const testsupport::RunningTimer& timer : watch.running()) {
        if (timer.owner == QStringLiteral("QTimer()") && timer.intervalMs == 100) {
            return true;
        }
    }
    return false;
}

} // namespace

// An idle room must not wake the process: the hide check runs only while the
// overlay or the panel shows, and at its 100 ms while it does.
TEST_F(PlayWindowTest, HideTimerRunsOnlyWhileTheOverlayOrThePanelShows)
{
    testsupport::TimerWatch watch;
    PlayView other;
    other.setGeometry(100, 400, 400, 300);
    other.show();
    // Starts from silence: as long as a matching timer still runs, the checks below could not tell
    // whose it is.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !hideTimerRuns(watch); }))
        << watch.report().toStdString();

    struct Case
    {
        const char* shown;
        QWidget* widget;
    };
    // Both are shown directly, with no host or player up, so it is visibility alone that starts
    // the timer.
    const Case cases[] = {{"panel", PlayViewTestAccess::ControlPanel(other)},
                          {"overlay", other.ToolWidget()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        c.widget->show();
        EXPECT_TRUE(hideTimerRuns(watch));
        other.slot_Timer(); // the mouse is elsewhere: the tick hides it
        EXPECT_FALSE(c.widget->isVisible());
        EXPECT_FALSE(hideTimerRuns(watch)) << watch.report().toStdString();
    }

    // With the show flag off the overlay stays, and so does its timer.
    other.SetShowFlag(false);
    // A new view has its show flag on, as the overlay case above relies on; switched off, the same
    // tick must leave the overlay and keep the timer going.
    other.ToolWidget()->show();
    other.slot_Timer();
    EXPECT_TRUE(other.ToolWidget()->isVisible());
    EXPECT_TRUE(hideTimerRuns(watch));
    other.HideToolWidget();
    // The timer is expected to be gone after one more tick, not straight after the hide.
    other.slot_Timer();
    EXPECT_FALSE(hideTimerRuns(watch));
}

TEST_F(PlayWindowTest, LobbyMovesKeepTheOverlayAndPanelInPlaceWithoutShowingThem)
{
    pvtest::setSelf(100, 2);
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    view->move(300, 200);
    // The hub's signal for a moved lobby; both windows are checked after it without running
    // events.
    DataIntActGlobalSignal::instance()->MicPlayViewMove();
    const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(tool->pos(), QPoint(topLeft.x(), topLeft.y() + view->height() - tool->height()));
    // The panel is placed although it is hidden, and placing it must not show it.
    EXPECT_EQ(panel->pos(), QPoint(topLeft.x() + view->width() - panel->width(),
                                   topLeft.y() + (view->height() - panel->height()) / 2));
    EXPECT_FALSE(panel->isVisible());
    view->HideToolWidget();
    EXPECT_FALSE(tool->isVisible());
}

TEST_F(PlayWindowTest, RecordButtonOpensTheRecordWindowOrStopsTheRecording)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    panel->slot_GetAV();
    RecordWidget* record = nullptr;
    // The slot hands back no pointer, so the window is looked for among the top-level ones. Only a
    // visible one counts, as a closed one may still be waiting for its deletion.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<RecordWidget*>(widget);
            candidate && candidate->isVisible()) {
            record = candidate;
        }
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Form().lineEdit->text(), core->AV_GetRecordPath());
    record->close(); // frees itself

    // The same slot now finds a recording under way and stops it instead of opening the window,
    // and the button goes back to its record picture.
    core->AV_StartRecord();
    panel->slot_GetAV();
    EXPECT_FALSE(core->AV_IsRecording());
    EXPECT_TRUE(panel->Form().m_GetAV->NormalPicture().endsWith(
        QStringLiteral("/skin/vedio/but_recording")));
}

TEST_F(PlayWindowTest, ShowingThePanelWhileRecordingShowsTheStopPicture)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    // Started through the core and not the button, so the panel has to ask for the recording state
    // when it is shown.
    core->AV_StartRecord();
    enter();
    EXPECT_TRUE(panel->Form().m_GetAV->NormalPicture().endsWith(
        QStringLiteral("/skin/vedio/but_videostop")));
}

TEST_F(PlayWindowTest, ReportButtonTakesEvidenceAndOpensTheDialogOnThePicturePage)
{
    ASSERT_TRUE(core->AV_SetPlayerUp(9));
    panel->slot_Report();
    Report* dialog = panel->ReportDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Pages()->currentIndex(), 0);
    EXPECT_TRUE(dialog->PictureTab()->IsSelected());
    // An ASSERT, as front() on an empty list is not allowed. The one cell belongs to user 9, the
    // only player up.
    ASSERT_EQ(dialog->PictureCells().size(), 1);
    EXPECT_EQ(dialog->PictureCells().front()->UserId(), 9u);
    EXPECT_EQ(dialog->VoiceRows().size(), 1);
    dialog->slot_close();
}

} // namespace
