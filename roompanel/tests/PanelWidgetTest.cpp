// The panel as a whole: the live-notify box, the flower count, the picture
// and play pages, the banner holder's place and hiding, the per-room reset,
// the noble icons, the style sheet and the activity backgrounds.

#include "PromptWidget.h"
#include "RoomPanel.h"
#include "RoomPanelTestSupport.h"
#include "ShowPanelWidgetTestAccess.h"
#include "panel/BackgroundPanels.h"
#include "testsupport/qt/AnimatedGif.h"
#include "testsupport/qt/QtWait.h"

#include <QDir>
#include <QImage>
#include <QMovie>
#include <QSignalSpy>
#include <QTimerEvent>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using rptest::hub;

namespace {

// The constructor registers the type under the exact name used in the signal's signature, because
// QSignalSpy stores arguments as QVariants and can only record types known to the meta-object
// system. It runs before the test body, so it precedes every spy made there.
class PanelWidgetTest : public RoomPanelTest
{
protected:
    // The request signal carries the network library's 64-bit type.
    PanelWidgetTest() { qRegisterMetaType<uint64>("uint64"); }

    QCheckBox* box() const { return ui()->playCallMeBtn; }

    // The panel shown inside a large room window, which sizes it as the room
    // does; the panel leaves the window again before the window goes.
    struct InRoom
    {
        // The window gets its size before the panel moves in. setParent hides a widget even if it
        // was visible, so the panel needs its own show() after the window's.
        explicit InRoom(ShowPanelWidget& shown) : panel(shown)
        {
            room.resize(2400, 1600);
            panel.setParent(&room);
            room.show();
            panel.show();
        }
        // The body of a destructor runs before the members go, so the panel is out of the window
        // by the time room is destroyed. Otherwise QWidget would delete the panel as its child,
        // and the fixture's unique_ptr would delete it a second time.
        ~InRoom() { panel.setParent(nullptr); }

        QWidget room;
        ShowPanelWidget& panel;
    };
};

// ---- Live notify ----

struct BoxStateCase
{
    const char* name;
    // Passed to setAnchor as both of its IDs. 0 means nobody is there, 7 is another user and 100
    // is the user himself.
    qint64 firstMic;
    int anchorType;
    // Kept apart from checkable because the two do not go together: an anchor of type 1 leaves the
    // box hidden but still makes it checkable.
    bool visible;
    bool checkable;
};

class LiveNotifyBoxTest : public PanelWidgetTest, public ::testing::WithParamInterface<BoxStateCase>
{
};

// Both flags are read only after grab(), which renders the panel synchronously; show() alone need
// not have painted it yet, and the panel updates the box while painting.
TEST_P(LiveNotifyBoxTest, RepaintShowsTheBoxForStarAnchorsAndLetsOthersTickIt)
{
    const BoxStateCase& c = GetParam();
    rptest::setAnchor(c.firstMic, c.firstMic, c.anchorType);
    panel->show();
    panel->grab(); // paints the panel
    EXPECT_EQ(box()->isVisible(), c.visible);
    EXPECT_EQ(box()->isCheckable(), c.checkable);
}

// Visibility follows the anchor type (2 and 3 show the box, 0 and 1 do not), while checkability
// follows the ID. With ID 100 and type 3 the box is seen but cannot be ticked, since the anchor is
// the user; with ID 7 and type 2 both hold.
INSTANTIATE_TEST_SUITE_P(Cases, LiveNotifyBoxTest,
                         ::testing::Values(BoxStateCase{"NoAnchorYet", 0, 0, false, false},
                                           BoxStateCase{"DefaultAnchor", 7, 1, false, true},
                                           BoxStateCase{"StarAnchor", 7, 2, true, true},
                                           BoxStateCase{"GoldStarAnchorIsTheUser", 100, 3, true,
                                                        false}),
                         [](const ::testing::TestParamInfo<BoxStateCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // generated name, and each name must be unique within the suite.
                             return std::string(info.param.name);
                         });

namespace {

// A Qt message handler is a plain function pointer and cannot capture anything, so what it
// collects and the handler it forwards to have to live at namespace scope.
QStringList g_panelFormWarnings;
QtMessageHandler g_panelFormNextHandler = nullptr;

// Keeps the form's slot-connection warnings and passes other messages to the handler that was
// installed before, so they still reach their usual output. Without an earlier handler those are
// dropped.
void keepPanelFormWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("connectSlotsByName"))) {
        g_panelFormWarnings << text;
    } else if (g_panelFormNextHandler) {
        g_panelFormNextHandler(type, context, text);
    }
}

} // namespace

// The fixture's panel was built before the handler could listen, so the test builds a second one
// with the handler in place. The old panel is reset first, because assigning alone would construct
// the new one while the old was still alive.
TEST_F(PanelWidgetTest, EverySlotNamedForAFormWidgetFindsIt)
{
    // A slot named on_<widget>_<signal> is connected by the form to that
    // widget; one whose widget does not exist is a warning at every start.
    panel.reset();
    g_panelFormWarnings.clear();
    g_panelFormNextHandler = qInstallMessageHandler(keepPanelFormWarnings);
    panel = std::make_unique<ShowPanelWidget>();
    // Puts the earlier handler back before the check, so that later messages, including those of
    // other tests, no longer go through the collector.
    qInstallMessageHandler(g_panelFormNextHandler);
    EXPECT_TRUE(g_panelFormWarnings.isEmpty())
        << g_panelFormWarnings.join(QLatin1Char('\n')).toStdString();
}

// The user's own ID, 100, is on the first microphone, so a click must end in a prompt and leave
// the request signal silent.
TEST_F(PanelWidgetTest, UserCannotSubscribeToHimself)
{
    rptest::setAnchor(100, 100, 2);
    // Nothing has painted the panel here, so the test makes the box checkable itself; a click does
    // not toggle a button that is not checkable.
    box()->setCheckable(true);
    QSignalSpy requests(hub(), &DataIntActGlobalSignal::SendMsg_SetLiveNotifyMeRequest);
    box()->click();
    EXPECT_TRUE(ShowPanelWidgetTestAccess::selfNotifyPrompt(*panel)->isVisible());
    EXPECT_EQ(requests.count(), 0);
    // Closes the prompt, which would otherwise stay on screen after the check.
    ShowPanelWidgetTestAccess::selfNotifyPrompt(*panel)->hide();
}

TEST_F(PanelWidgetTest, TickingSubscribesToTheAnchor)
{
    // The two IDs differ on purpose: 7 is the user on the first microphone and 77 the anchor. The
    // request has to carry 77, so a mix-up of the two would fail the test.
    rptest::setAnchor(7, 77, 2);
    box()->setCheckable(true);
    QSignalSpy requests(hub(), &DataIntActGlobalSignal::SendMsg_SetLiveNotifyMeRequest);
    box()->click();
    ASSERT_EQ(requests.count(), 1);
    // In the request 1 subscribes and 0 cancels.
    EXPECT_EQ(requests.at(0).at(0).toInt(), 1);
    EXPECT_EQ(requests.at(0).at(1).toULongLong(), 77u);
    // The subscribed state is set by the click itself; no answer has been delivered at this point.
    EXPECT_TRUE(ShowPanelWidgetTestAccess::liveNotifySubscribed(*panel));
}

// An anchor ID of 77 is known, yet nothing may be sent: an empty first microphone, ID 0, is enough
// to stop the request.
TEST_F(PanelWidgetTest, TickingWithNobodyOnTheFirstMicrophoneSendsNothing)
{
    rptest::setAnchor(0, 77, 2);
    // Gives the user an ID other than 0, so the empty microphone cannot be mistaken for the user
    // himself.
    rptest::setSelf(100);
    box()->setCheckable(true);
    QSignalSpy requests(hub(), &DataIntActGlobalSignal::SendMsg_SetLiveNotifyMeRequest);
    box()->click();
    EXPECT_EQ(requests.count(), 0);
}

// Clicking a ticked box would normally clear it at once. The panel puts the tick back and leaves
// the decision to the prompt, so the box never shows a cancellation the user has not confirmed.
TEST_F(PanelWidgetTest, UntickingAsksFirstAndOnlyOkCancels)
{
    rptest::setAnchor(7, 77, 2);
    box()->setCheckable(true);
    // setChecked does not emit clicked, so this only prepares the ticked state without asking
    // anything.
    box()->setChecked(true);
    QSignalSpy requests(hub(), &DataIntActGlobalSignal::SendMsg_SetLiveNotifyMeRequest);
    box()->click();
    EXPECT_TRUE(box()->isChecked());
    // The prompt is already visible when click() has returned, so it must be shown without an
    // event loop of its own; a blocking dialog would hang the test on the line before.
    EXPECT_TRUE(ShowPanelWidgetTestAccess::cancelNotifyPrompt(*panel)->isVisible());
    EXPECT_EQ(requests.count(), 0);

    // Emits the prompt's signal directly in place of a button press, with the prompt itself as the
    // argument. Declining leaves both the tick and the request count as they were.
    emit ShowPanelWidgetTestAccess::cancelNotifyPrompt(*panel)->signal_cancel(
        ShowPanelWidgetTestAccess::cancelNotifyPrompt(*panel));
    EXPECT_TRUE(box()->isChecked());
    EXPECT_EQ(requests.count(), 0);

    // Only this signal clears the tick, and it sends the cancellation, 0 with anchor 77, in the
    // same step.
    emit ShowPanelWidgetTestAccess::cancelNotifyPrompt(*panel)->signal_clicked(
        ShowPanelWidgetTestAccess::cancelNotifyPrompt(*panel));
    EXPECT_FALSE(box()->isChecked());
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toInt(), 0);
    EXPECT_EQ(requests.at(0).at(1).toULongLong(), 77u);
    EXPECT_FALSE(ShowPanelWidgetTestAccess::liveNotifySubscribed(*panel));
    ShowPanelWidgetTestAccess::cancelNotifyPrompt(*panel)->hide();
}

struct AnswerCase
{
    const char* name;
    // The numbering is the reverse of the request's first argument, where 1 subscribes and 0
    // cancels. Mixing up the two would turn every answer around.
    int lastRequestKind; // the data library's: 0 subscription, 1 cancellation
    bool checkedBefore;
    // 0 is success. Another value, such as the 5 below, leaves the box alone.
    qlonglong result;
    // Compared with the anchor's ID, 77, and not with the first microphone's 7.
    qlonglong anchor;
    bool checkedAfter;
};

class LiveNotifyAnswerTest : public PanelWidgetTest,
                             public ::testing::WithParamInterface<AnswerCase>
{
};

// The answer holds only a result and an anchor, not what was asked for. The panel therefore takes
// the direction from the kind of the last request, which the test writes straight into the shared
// data before the answer arrives.
TEST_P(LiveNotifyAnswerTest, AnswerForTheAnchorFollowsTheLastRequest)
{
    const AnswerCase& c = GetParam();
    rptest::setAnchor(7, 77, 2);
    box()->setCheckable(true);
    box()->setChecked(c.checkedBefore);
    rptest::data()->m_nLiveNotifyState = c.lastRequestKind;
    hub()->UpDataUI_SetLiveNotifyMe(c.result, c.anchor);
    EXPECT_EQ(box()->isChecked(), c.checkedAfter);
}

// With kind 1, a ticked box and result 0, an answer for 77 clears the tick, while the same answer
// for 78 leaves it, since it belongs to another anchor.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveNotifyAnswerTest,
    ::testing::Values(AnswerCase{"SubscriptionTicks", 0, false, 0, 77, true},
                      AnswerCase{"CancellationUnticks", 1, true, 0, 77, false},
                      AnswerCase{"FailureChangesNothing", 0, false, 5, 77, false},
                      AnswerCase{"OtherAnchorChangesNothing", 1, true, 0, 78, true}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The stored state is matched against the user on the first microphone, 7, unlike the answer to a
// request, which is matched against 77. Here the first argument gives the state directly: 1 ticks,
// 0 unticks.
TEST_F(PanelWidgetTest, StoredStateForTheAnchorTicksTheBox)
{
    rptest::setAnchor(7, 77, 2);
    hub()->UpDataUI_BeSetLiveNotifyMe(1, 8);
    EXPECT_FALSE(box()->isChecked());
    hub()->UpDataUI_BeSetLiveNotifyMe(1, 7);
    // The state also makes the box checkable, without waiting for a repaint to do so.
    EXPECT_TRUE(box()->isCheckable());
    EXPECT_TRUE(box()->isChecked());
    EXPECT_TRUE(ShowPanelWidgetTestAccess::liveNotifySubscribed(*panel));
    hub()->UpDataUI_BeSetLiveNotifyMe(0, 7);
    EXPECT_FALSE(box()->isChecked());
}

// The count for user 8 arrives later but must not replace the 12 already shown for user 7.
TEST_F(PanelWidgetTest, SubscriberCountOfTheFirstMicrophoneUserOnly)
{
    rptest::setAnchor(7, 77, 2);
    hub()->UpDataUI_SetLiveNotifyMeCount(7, 12);
    EXPECT_EQ(box()->text(), QStringLiteral("直播时通知我(12)"));
    hub()->UpDataUI_SetLiveNotifyMeCount(8, 30);
    EXPECT_EQ(box()->text(), QStringLiteral("直播时通知我(12)"));
}

// ---- Flowers and pictures ----

TEST_F(PanelWidgetTest, FlowerTotalIsShown)
{
    EXPECT_EQ(ui()->flowerCountLab->text(), QStringLiteral("0"));
    // The total is far above the 32-bit range, so a narrowing anywhere between the signal and the
    // label would show a different number.
    hub()->UpDataUI_AnchorFlowerTotalNum(123456789012LL);
    EXPECT_EQ(ui()->flowerCountLab->text(), QStringLiteral("123456789012"));
}

TEST_F(PanelWidgetTest, PlayOrPictureSwitchesThePages)
{
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 0);
    // Nothing to play yet: the play page would be an empty window.
    hub()->SetPlayOrNoPicture(true);
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentWidget(), ui()->page_3);
    // Both steps are needed before the play page may open: a media connection, and a player
    // started for user 7. After that the same signal that had no effect above switches the page.
    connectAndEnter();
    panel->slot_Play(7, true);
    hub()->SetPlayOrNoPicture(true);
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentWidget(), ui()->page_4);
    hub()->SetPlayOrNoPicture(false);
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentWidget(), ui()->page_3);
}

// ---- Play page or picture, whichever of the signals comes first ----

// The microphone-state answer sends the picture (waiting or not started);
// the microphone-queue answer or a user's audio/video notice opens the first
// microphone's player. The page shown does not depend on their order.
struct PageCase
{
    const char* name;
    bool mediaConnected;
    std::vector<quint64> queue; // the first is on the microphone
    bool waiting;               // the picture: waiting (true) or not started
    // A plain function pointer, so the cases can name free functions and the test can call them
    // before or after the picture signal.
    void (*open)();             // the signal that opens the player
    bool playPage;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. Without it a failure would print the structure's raw bytes.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

// The signal carries no queue, so setMicQueue must have filled the shared data beforehand.
void queueAnswer()
{
    hub()->UpDataUI_GetMicUserList();
}

// User 7 is at the front of the queue in the cases that use this, so the notice concerns the first
// microphone.
void audioVideoOpened()
{
    hub()->MicAVPlayControl(7, 0);
}

class PlayOrPictureTest : public RoomPanelTest,
                          public ::testing::WithParamInterface<std::tuple<PageCase, bool>>
{
};

// The anchor and the queue are in place before either signal goes out, so the order of the two
// signals is the only thing that changes between the paired runs.
TEST_P(PlayOrPictureTest, PageDoesNotDependOnWhetherThePictureOrThePlayerComesFirst)
{
    const PageCase& c = std::get<0>(GetParam());
    const bool pictureFirst = std::get<1>(GetParam());
    if (c.mediaConnected) {
        connectAndEnter();
    }
    // front() on an empty vector is undefined, so an empty queue is turned into ID 0, nobody on
    // the microphone.
    const quint64 first = c.queue.empty() ? 0 : c.queue.front();
    rptest::setAnchor(static_cast<qint64>(first));
    rptest::setMicQueue(c.queue, 2, first);
    if (pictureFirst) {
        hub()->SetWaitLivePicture(c.waiting);
        c.open();
    } else {
        c.open();
        hub()->SetWaitLivePicture(c.waiting);
    }
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentWidget(),
              c.playPage ? ui()->page_4 : ui()->page_3);
    // The picture is the one the microphone state asked for, shown or not.
    EXPECT_EQ(ShowPanelWidgetTestAccess::waitMovie(*panel) != nullptr, c.waiting);
    EXPECT_EQ(ui()->videoWidget->movie() != nullptr, c.waiting);
}

// Five cases with two orders each give ten tests. Having someone on the microphone is not enough
// for the play page: {7, 8} without a media connection stays on the picture, and the same queue
// with one plays.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayOrPictureTest,
    ::testing::Combine(
        ::testing::Values(PageCase{"NobodyOnTheMicrophone", true, {}, false, queueAnswer, false},
                          PageCase{"MediaNotConnected", false, {7, 8}, true, queueAnswer, false},
                          PageCase{"MediaNotConnectedWhenTheAnchorOpensAudioVideo",
                                   false,
                                   {7},
                                   true,
                                   audioVideoOpened,
                                   false},
                          PageCase{"FirstMicrophonePlays", true, {7, 8}, true, queueAnswer, true},
                          PageCase{
                              "AnchorOpenedAudioVideo", true, {7}, false, audioVideoOpened, true}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<PageCase, bool>>& info) {
        // Joins the case and the order, as in NobodyOnTheMicrophone_PlayerFirst, which keeps the
        // names of the paired runs distinct.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_PictureFirst" : "_PlayerFirst");
    });

TEST_F(PanelWidgetTest, WaitingAndNotStartedPicturesShowThePicturePage)
{
    hub()->SetPlayOrNoPicture(true);
    hub()->SetWaitLivePicture(true);
    ASSERT_NE(ShowPanelWidgetTestAccess::waitMovie(*panel), nullptr);
    EXPECT_TRUE(ShowPanelWidgetTestAccess::waitMovie(*panel)->fileName().endsWith(
        QStringLiteral("/skin/vedio/bg_waitvideo.gif")));
    EXPECT_EQ(ui()->videoWidget->movie(), ShowPanelWidgetTestAccess::waitMovie(*panel));
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 0);
    // One signal must write exactly one line to the log, even though the play page was asked for
    // just before.
    EXPECT_EQ(rptest::logCount(QStringLiteral("ReConnectLog.txt"), QStringLiteral("显示等待图片")),
              1);

    hub()->SetPlayOrNoPicture(true);
    hub()->SetWaitLivePicture(false);
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->currentIndex(), 0);
    EXPECT_EQ(rptest::logCount(QStringLiteral("ReConnectLog.txt"),
                               QStringLiteral("显示直播未开始图片。")),
              1);
}

// The play area's still picture is larger than the area: its middle, where
// the play mark is, is what shows.
TEST_F(PanelWidgetTest, ThePlayAreasPictureShowsItsMiddle)
{
    const QString folder = QString::fromStdString(m_dir.str()) + QStringLiteral("/skin/vedio");
    QDir().mkpath(folder);
    QImage still(640, 480, QImage::Format_RGB32);
    still.fill(Qt::blue);
    // Marks the eight by eight pixels around the middle, (320, 240). In an area of 480 by 360 a
    // centred picture loses 80 pixels at each side and 60 at top and bottom, so the area's centre
    // falls on red; drawn from the top left corner it would be blue.
    for (int y = 236; y < 244; ++y) {
        for (int x = 316; x < 324; ++x) {
            still.setPixelColor(x, y, Qt::red);
        }
    }
    ASSERT_TRUE(still.save(folder + QStringLiteral("/bg_mvideo.png")));

    panel->show();
    hub()->SetWaitLivePicture(false);
    ASSERT_EQ(ui()->m_PlayWndstackedWidget->currentWidget(), ui()->page_3);
    const QImage shown = ui()->videoWidget->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(Qt::red)) << "the picture's middle";
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::blue));
}

// In a maximized room the play area outgrows its still picture: the rest of
// the area shows the picture's ground, never the top band's activity picture
// behind it (which showed as a dark tab at the top edge), both with the still
// picture and with the waiting animation.
TEST_F(PanelWidgetTest, AGrownPlayAreaShowsOnlyItsPicturesGround)
{
    const QString folder = QString::fromStdString(m_dir.str()) + QStringLiteral("/skin/vedio");
    QDir().mkpath(folder);
    QImage still(640, 480, QImage::Format_RGB32);
    still.fill(Qt::blue);
    ASSERT_TRUE(still.save(folder + QStringLiteral("/bg_mvideo.png")));
    const InRoom inRoom(*panel);
    hub()->SetWaitLivePicture(false);
    // Adds room in both directions, as the area keeps its proportions and more width or height
    // alone would not enlarge it.
    panel->resize(panel->minimumSizeHint().expandedTo(QSize(0, 612)) + QSize(400, 280));
    // Layout changes are posted as events. They are delivered here so that the geometry read next
    // is final.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect play(ui()->m_PlayWndstackedWidget->mapTo(panel.get(), QPoint()),
                     ui()->m_PlayWndstackedWidget->size());
    // Without an area taller than the 480 pixel picture there would be no uncovered ground, and
    // the colour checks would prove nothing.
    ASSERT_GT(play.height(), 480);
    for (const bool waiting : {false, true}) {
        hub()->SetWaitLivePicture(waiting);
        const QImage shown = panel->grab(play).toImage();
        // Samples the top edge at two depths, then the left and bottom edges, where a centred
        // picture smaller than the area does not reach.
        for (const QPoint at :
             {QPoint(shown.width() / 2, 1), QPoint(shown.width() / 2, 10),
              QPoint(1, shown.height() / 2), QPoint(shown.width() / 2, shown.height() - 2)}) {
            EXPECT_EQ(shown.pixelColor(at), QColor(Qt::blue))
                << (waiting ? "waiting" : "still") << " at " << at.x() << "," << at.y();
        }
    }
}

// The waiting animation ticks only while its picture is on screen: the play
// page and a hidden panel pause it, the still picture ends it.
TEST_F(PanelWidgetTest, WaitingAnimationPlaysOnlyWhileItsPictureShows)
{
    QDir(QString::fromStdString(m_dir.str())).mkpath(QStringLiteral("skin/vedio"));
    // A readable file is needed, as a QMovie without one is not valid and never runs, which would
    // make the pause checks meaningless.
    ASSERT_TRUE(testsupport::writeTwoFrameGif(QString::fromStdString(m_dir.str()) +
                                              QStringLiteral("/skin/vedio/bg_waitvideo.gif")));
    hub()->SetWaitLivePicture(true); // the panel is not shown yet
    ASSERT_NE(ShowPanelWidgetTestAccess::waitMovie(*panel), nullptr);
    ASSERT_TRUE(ShowPanelWidgetTestAccess::waitMovie(*panel)->isValid());
    // Checked as not running, so both a paused movie and one that was never started are accepted.
    EXPECT_NE(ShowPanelWidgetTestAccess::waitMovie(*panel)->state(), QMovie::Running);

    panel->show();
    EXPECT_EQ(ShowPanelWidgetTestAccess::waitMovie(*panel)->state(), QMovie::Running);
    connectAndEnter();
    panel->slot_Play(7, true); // something to play on the play page
    hub()->SetPlayOrNoPicture(true);
    EXPECT_NE(ShowPanelWidgetTestAccess::waitMovie(*panel)->state(), QMovie::Running);
    hub()->SetPlayOrNoPicture(false);
    EXPECT_EQ(ShowPanelWidgetTestAccess::waitMovie(*panel)->state(), QMovie::Running);
    panel->hide();
    EXPECT_NE(ShowPanelWidgetTestAccess::waitMovie(*panel)->state(), QMovie::Running);
    panel->show();
    EXPECT_EQ(ShowPanelWidgetTestAccess::waitMovie(*panel)->state(), QMovie::Running);

    hub()->SetWaitLivePicture(false);
    // The movie is gone and the label no longer refers to it; a label still holding the old
    // pointer would be left dangling.
    EXPECT_EQ(ShowPanelWidgetTestAccess::waitMovie(*panel), nullptr);
    EXPECT_EQ(ui()->videoWidget->movie(), nullptr);
}

// ---- Banner holder ----

struct PlaceCase
{
    int width;
    int height;
    // The place for a top band 406 high; the test shifts it by however much the band exceeds that.
    QPoint expected;
};

TEST_F(PanelWidgetTest, BannerHolderFollowsThePanelsSize)
{
    // Across, the holder moves by half the change in width from 833: 1033 gives 20 + 100 = 120 and
    // 831 gives 20 - 1 = 19. Down, it jumps once instead of sliding: 410 up to a height of 873,
    // 470 from 874 on, and still 470 at 1400.
    const PlaceCase cases[] = {{833, 813, {20, 410}}, {1033, 813, {120, 410}},
                               {831, 813, {19, 410}}, {833, 873, {20, 410}},
                               {833, 874, {20, 470}}, {833, 1400, {20, 470}}};
    panel->show();
    for (const PlaceCase& c : cases) {
        panel->resize(c.width, c.height);
        // A minimum size could clamp the resize, and the expected place would then belong to
        // another size.
        ASSERT_EQ(panel->size(), QSize(c.width, c.height));
        // Under the top band, however much the play area grew in it.
        const QPoint expected = c.expected + QPoint(0, ui()->topWidget->height() - 406);
        EXPECT_EQ(ShowPanelWidgetTestAccess::flashHolder(*panel)->pos(), expected)
            << c.width << "x" << c.height;
        EXPECT_GE(expected.y(), ui()->topWidget->geometry().bottom());
    }
}

TEST_F(PanelWidgetTest, ThePlayAreaGrowsWithThePanelInItsProportionsAndBack)
{
    // The room at its least size (the panel's least size, about what the
    // lobby's least size gives it), maximized on a large screen, wide but
    // low, and back. The panel sits in the room window, which sizes it.
    const InRoom inRoom(*panel);
    // The floor of 612 is the sum of the heights checked below: 360 for the play area, 46 for the
    // bar under it and 206 for what remains beneath the band.
    const QSize least = panel->minimumSizeHint().expandedTo(QSize(0, 612));
    struct Case
    {
        QSize panel;
        bool grows;
    };
    // The third case has plenty of width but no spare height, so the area must stay at 480 by 360.
    // The last repeats the first to show that growth leaves no enlarged minimum behind.
    const Case cases[] = {{least, false},
                          {least + QSize(400, 280), true},
                          {QSize(1800, least.height()), false},
                          {least + QSize(800, 400), true},
                          {least, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panel.width() << "x" << c.panel.height());
        panel->resize(c.panel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(panel->size(), c.panel);
        const QSize play = ui()->m_PlayWndstackedWidget->size();
        // Multiplied out to stay in whole numbers, so the 4 to 3 ratio must be exact: 480 * 3 and
        // 360 * 4 are both 1440.
        EXPECT_EQ(play.width() * 3, play.height() * 4);
        if (c.grows) {
            EXPECT_GT(play.height(), 360);
        } else {
            EXPECT_EQ(play, QSize(480, 360));
        }
        // Its pages, the play window and the bar under it follow; the top
        // band holds it and the bar, and the panel still holds the band,
        // the seat columns beside it and the gift area under it.
        EXPECT_EQ(ui()->AVPlayWnd->size(), play);
        EXPECT_EQ(ui()->videoWidget->size(), play);
        EXPECT_EQ(ui()->widget_2->width(), play.width());
        EXPECT_EQ(ui()->topWidget->height(), play.height() + 46);
        EXPECT_GE(panel->height() - ui()->topWidget->height(), 206);
        const QRect playRect(ui()->m_PlayWndstackedWidget->mapTo(panel.get(), QPoint()), play);
        // The seat columns must give way without being squeezed below their own minimum,
        // overlapping the play area or leaving the panel.
        for (QWidget* column : std::initializer_list<QWidget*>{ui()->widget_4, ui()->widget_5}) {
            const QRect columnRect(column->mapTo(panel.get(), QPoint()), column->size());
            EXPECT_FALSE(columnRect.intersects(playRect)) << column->objectName().toStdString();
            EXPECT_GE(column->width(), column->minimumSizeHint().width());
            EXPECT_TRUE(panel->rect().contains(columnRect));
        }
    }
}

// There are two phases. After init() any timer event hides the holder, even one with a foreign ID;
// after the show event only the holder's own timer counts, and it hides the holder only when no
// gift is waiting.
TEST_F(PanelWidgetTest, AfterEnteringARoomEveryTickHidesTheHolderUntilShown)
{
    panel->init();
    ShowPanelWidgetTestAccess::flashHolder(*panel)->show();
    QTimerEvent other(12345);
    QCoreApplication::sendEvent(panel.get(), &other);
    EXPECT_TRUE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden());

    panel->show(); // the show event ends the hiding
    {
        // The list is shared with the worker, so it is changed under the mutex. The block ends the
        // lock before the timer event is sent, because the panel looks at the same list while
        // handling it.
        QMutexLocker lock(&rptest::data()->m_giftMutex);
        rptest::data()->m_giftContinueList.append(RECV_GIFT_INFO_CONTINUE());
    }
    ShowPanelWidgetTestAccess::flashHolder(*panel)->show();
    QTimerEvent tick(ShowPanelWidgetTestAccess::flashTimerId(*panel));
    QCoreApplication::sendEvent(panel.get(), &tick);
    EXPECT_FALSE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden()); // banners still wait
    {
        QMutexLocker lock(&rptest::data()->m_giftMutex);
        rptest::data()->m_giftContinueList.clear();
    }
    // The same event as before, with only the list changed, so the hiding can come from nothing
    // but the emptied list.
    QCoreApplication::sendEvent(panel.get(), &tick);
    EXPECT_TRUE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden());
}

TEST_F(PanelWidgetTest, BannerWithoutBackgroundOrAfterAResetIsDropped)
{
    panel->show();
    RECV_GIFT_INFO_CONTINUE info;
    info.m_nStarBg = 0;
    info.m_strSendNickName = QStringLiteral("giver");
    info.m_nCount = 9;
    {
        // A gift is put in the list first, so that the first banner is dropped for its background
        // of 0 and not because nothing is waiting.
        QMutexLocker lock(&rptest::data()->m_giftMutex);
        rptest::data()->m_giftContinueList.append(info);
    }
    panel->slot_GiftFlashRecv(0, info);
    EXPECT_TRUE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden());
    EXPECT_TRUE(ShowPanelWidgetTestAccess::flashHolder(*panel)->IsSlotFree(0));
    info.m_nStarBg = 3;
    // With background 3 and a gift still waiting, banner 1 is shown and its slot becomes busy.
    panel->slot_GiftFlashRecv(1, info);
    EXPECT_FALSE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden());
    EXPECT_FALSE(ShowPanelWidgetTestAccess::flashHolder(*panel)->IsSlotFree(1));

    panel->init(); // empties the waiting list
    // The gift is unchanged and would have been shown a moment ago. It is refused now because the
    // list is empty, which keeps a late delivery from the previous room out of the new one.
    panel->slot_GiftFlashRecv(2, info);
    EXPECT_TRUE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden());
    EXPECT_TRUE(ShowPanelWidgetTestAccess::flashHolder(*panel)->IsSlotFree(2));
}

TEST_F(PanelWidgetTest, QueuedComboGiftReachesAFreeBannerThroughTheWorker)
{
    panel->show();
    RECV_GIFT_INFO_CONTINUE info;
    info.m_nStarBg = 2;
    info.m_nSendNobleLevel = 4;
    info.m_strSendNickName = QStringLiteral("giver");
    info.m_nCount = 12;
    {
        QMutexLocker lock(&rptest::data()->m_giftMutex);
        rptest::data()->m_giftContinueList.append(info);
    }
    hub()->UpDateUI_ReceiveGiftFlash();
    // The lock is taken anew for each look, so the worker can get at the list in between. The
    // checks that follow treat an empty list as proof that the banner has started, so the gift
    // must not leave the list before that.
    ASSERT_TRUE(testsupport::qtWaitUntil([] {
        QMutexLocker lock(&rptest::data()->m_giftMutex);
        return rptest::data()->m_giftContinueList.isEmpty();
    }));
    EXPECT_FALSE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden());
    EXPECT_FALSE(ShowPanelWidgetTestAccess::flashHolder(*panel)->IsSlotFree(0));
    // A busy banner keeps the holder up at the idle check.
    QTimerEvent tick(ShowPanelWidgetTestAccess::flashTimerId(*panel));
    // The list is empty by now, so the busy slot alone has to keep the holder visible.
    QCoreApplication::sendEvent(panel.get(), &tick);
    EXPECT_FALSE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden());
}

TEST_F(PanelWidgetTest, RoomResetClearsCountsAndTheWaitingGifts)
{
    hub()->UpDataUI_AnchorFlowerTotalNum(5);
    rptest::setAnchor(7, 77, 2);
    hub()->UpDataUI_SetLiveNotifyMeCount(7, 3);
    {
        QMutexLocker lock(&rptest::data()->m_giftMutex);
        rptest::data()->m_giftContinueList.append(RECV_GIFT_INFO_CONTINUE());
        rptest::data()->m_recvGiftList.append(RECV_GIFT_INFO());
    }
    // Starts from a flower total of 5, a count of 3 and one gift in each list, so every check
    // below sees a real change.
    panel->init();
    EXPECT_EQ(ui()->flowerCountLab->text(), QStringLiteral("0"));
    EXPECT_EQ(box()->text(), QStringLiteral("直播时通知我(0)"));
    // Held until the end of the body, which is fine only because init() has already returned.
    QMutexLocker lock(&rptest::data()->m_giftMutex);
    EXPECT_TRUE(rptest::data()->m_giftContinueList.isEmpty());
    EXPECT_TRUE(rptest::data()->m_recvGiftList.isEmpty());
}

// ---- Icons, style, marker class ----

TEST_F(PanelWidgetTest, NobleIconsByLevel)
{
    const struct
    {
        int level;
        const char* path;
    } cases[] = {{0, ":/GiftWeb/null"},  {1, ":/GiftWeb/xu_16"}, {2, ":/GiftWeb/na_16"},
                 {3, ":/GiftWeb/zi_16"}, {4, ":/GiftWeb/bo_16"}, {5, ":/GiftWeb/ho_16"},
                 {6, ":/GiftWeb/go_16"}, {7, ":/GiftWeb/wa_16"}};
    for (const auto& c : cases) {
        EXPECT_EQ(panel->GetNobelIcon(static_cast<NobleLel>(c.level)), QString::fromLatin1(c.path));
    }
    // Level 8 is past the last icon, and the result is then the application folder, not an empty
    // string or the icon of level 7.
    EXPECT_EQ(panel->GetNobelIcon(static_cast<NobleLel>(8)),
              roompanel::detail::applicationFolder());
}

TEST_F(PanelWidgetTest, SkinComesFromTheStyleSheetFileAndAMissingFileClearsIt)
{
    // The sheet is already loaded when the panel is built; the test has not called SetSkin yet.
    EXPECT_TRUE(panel->styleSheet().contains(QStringLiteral("#playCallMeBtn")));
    EXPECT_TRUE(panel->styleSheet().contains(QStringLiteral("#68b1e8")));
    // A file that cannot be read removes the current style instead of keeping the old one.
    panel->SetSkin(QStringLiteral("no/such/file.qss"));
    EXPECT_TRUE(panel->styleSheet().isEmpty());
}

TEST_F(PanelWidgetTest, FormStartsWithItsTextsAndSizes)
{
    EXPECT_EQ(panel->size(), QSize(833, 813));
    EXPECT_EQ(box()->text(), QStringLiteral("直播时通知我(0)"));
    EXPECT_EQ(ui()->m_upToNobleLabel->text(), QStringLiteral("开通贵族"));
    EXPECT_EQ(ui()->m_PlayWndstackedWidget->minimumSize(), QSize(480, 360));
    // The 360 of the play area plus the 46 of the bar. This is only the starting limit: it has to
    // be raised when the area grows, or the band would cut it off.
    EXPECT_EQ(ui()->topWidget->maximumHeight(), 406);
    EXPECT_TRUE(ShowPanelWidgetTestAccess::flashHolder(*panel)->isHidden());
    EXPECT_EQ(ShowPanelWidget::m_PThis.load(), panel.get());
}

TEST(RoomPanelClassTest, AssignmentReturnsTheObject)
{
    RoomPanel a;
    RoomPanel b;
    // Compares addresses, so an operator that returned a copy would not pass.
    EXPECT_EQ(&(a = b), &a);
    a.ShowTest();
}

// ---- Activity backgrounds ----

TEST_F(PanelWidgetTest, SideColumnsKnowWhetherTheyAreWide)
{
    // The limit is exclusive: 200 is still narrow and 201 is wide.
    UserInforNobleWidget left;
    UserContributeWidget right;
    // Shown before resizing, because Qt holds back the resize event of a hidden widget until it is
    // shown.
    left.show();
    right.show();
    left.resize(200, 50);
    right.resize(200, 50);
    EXPECT_FALSE(left.isWide());
    EXPECT_FALSE(right.isWide());
    left.resize(201, 50);
    right.resize(201, 50);
    EXPECT_TRUE(left.isWide());
    EXPECT_TRUE(right.isWide());
}

TEST_F(PanelWidgetTest, ActivityPicturesReachEachColumn)
{
    // The three widgets must exist before the signal is sent, as each receives it on its own
    // without a panel around it.
    UserInforNobleWidget left;
    VideoWidget middle;
    UserContributeWidget right;
    VIDEOBACKGROUND background;
    background.m_strPic1 = QStringLiteral("one");
    background.m_strPic2 = QStringLiteral("two");
    background.m_strPic3 = QStringLiteral("three");
    hub()->UpdateVideoBackPics(background);
    EXPECT_EQ(left.pictureName(), QStringLiteral("one"));
    // The middle takes the third picture and the right column the second, so the numbering does
    // not run from left to right.
    EXPECT_EQ(middle.pictureName(), QStringLiteral("three"));
    EXPECT_EQ(right.pictureName(), QStringLiteral("two"));
}

TEST_F(PanelWidgetTest, ColumnPictureFallsBackToTheDefaultWithoutTheThirdPicture)
{
    // Each picture gets its own width, so the width of the result tells which file was chosen: 30
    // own, 40 third, 50 default.
    auto write = [](const QString& name, int width) {
        QImage image(width, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(name, "PNG");
        return name;
    };
    const QString own = write(QStringLiteral("own.png"), 30);
    const QString third = write(QStringLiteral("third.png"), 40);
    const QString fallback = write(QStringLiteral("default.png"), 50);
    using roompanel::detail::columnPicture;
    // An empty first argument selects the default, although both other files exist.
    EXPECT_EQ(columnPicture(QString(), own, third, fallback).width(), 50);
    EXPECT_EQ(
        columnPicture(QStringLiteral("a"), own, QStringLiteral("missing.png"), fallback).width(),
        50);
    // The third file only decides whether the column's own picture is used; it is never the result
    // here. If it exists but the own picture is missing, the result is a null pixmap, with no
    // fallback to the default.
    EXPECT_EQ(columnPicture(QStringLiteral("a"), own, third, fallback).width(), 30);
    EXPECT_TRUE(columnPicture(QStringLiteral("a"), QStringLiteral("missing.png"), third, fallback)
                    .isNull());
}

} // namespace
