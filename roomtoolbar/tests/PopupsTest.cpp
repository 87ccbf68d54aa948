/*
 * Tests the tool bar's pop-ups and small controls: the volume sliders, the talk indicator, the
 * head picture, the accompaniment chooser and the microphone test wizard. The tests drive the
 * widgets by direct calls, sent events and simulated clicks, then check their state, their signals
 * and, for painting, single pixels. The volume and chooser tests also compare the commands
 * collected in tbtest::posted(); clearing that list between steps keeps the start-up commands out
 * of later expectations. Child widgets are found by object name, so the names used here must match
 * those of the widgets.
 */
#include "AccomBtnWidget.h"
#include "AdjustVolWidget.h"
#include "LumoPushButtonEx.h"
#include "PlayAccoWidget.h"
#include "TalkModeWidget.h"
#include "ToolBarTestSupport.h"
#include "TryMicWgt.h"
#include "UserHeadPicLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using Commands = std::vector<std::string>;

// ---- Volume pop-ups ----

class AdjustVolWidgetTest : public ToolBarTest
{
protected:
    QSlider* slider(AdjustVolWidget& popup) const
    {
        return popup.findChild<QSlider*>(QStringLiteral("m_verticalSlider"));
    }
};

// The flag picks the kind: false is the speaker with a range of 0 to 100 and a start of 30, true
// is the microphone with 0 to 65535 and a start of 21000. The list shows the commands in the order
// of the two calls.
TEST_F(AdjustVolWidgetTest, KindSetsRangeAndPostsTheStartVolumeOnce)
{
    AdjustVolWidget speaker;
    AdjustVolWidget mic;
    EXPECT_TRUE(tbtest::posted().empty()); // a new pop-up posts nothing yet
    speaker.SetVolType(false);
    mic.SetVolType(true);
    EXPECT_EQ(tbtest::posted(), (Commands{"SetPlayVol(30)", "SetHostVol(21000)"}));
    EXPECT_EQ(slider(speaker)->minimum(), 0);
    EXPECT_EQ(slider(speaker)->maximum(), 100);
    EXPECT_EQ(slider(mic)->minimum(), 0);
    EXPECT_EQ(slider(mic)->maximum(), 65535);
    EXPECT_TRUE(mic.IsMicKind());
    EXPECT_FALSE(speaker.IsMicKind());
    EXPECT_FALSE(speaker.isVisible());
}

// Plays a drag without a mouse: slider down, one move from 30 to 31, slider up. The whole sequence
// must post 31 twice, while a single step to 32 with the slider not held posts once.
TEST_F(AdjustVolWidgetTest, DragPostsEachPositionTwiceAndAStepOnce)
{
    AdjustVolWidget speaker;
    speaker.SetVolType(false);
    tbtest::posted().clear();
    QSlider* s = slider(speaker);
    s->setSliderDown(true);
    s->setSliderPosition(31);
    s->setSliderDown(false);
    EXPECT_EQ(tbtest::posted(), (Commands{"SetPlayVol(31)", "SetPlayVol(31)"}));
    tbtest::posted().clear();
    s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(tbtest::posted(), (Commands{"SetPlayVol(32)"}));
}

// Muting posts 0 but leaves the slider alone, and that is where unmuting finds the 21000 to post
// again.
TEST_F(AdjustVolWidgetTest, MuteKeepsTheSliderSoUnmuteRestoresIt)
{
    AdjustVolWidget mic;
    mic.SetVolType(true);
    tbtest::posted().clear();
    mic.SetMute(true);
    mic.SetMute(false);
    EXPECT_EQ(tbtest::posted(), (Commands{"SetHostVol(0)", "SetHostVol(21000)"}));
    EXPECT_EQ(mic.Volume(), 21000);
}

TEST_F(AdjustVolWidgetTest, WithoutAHandlerNothingArrivesAndTheSliderStillMoves)
{
    // With the handlers off, the commands of both calls below reach nobody, yet the slider has to
    // take the new value: it must not depend on an answer.
    tbtest::registerRoomPanelHandlers(false);
    AdjustVolWidget speaker;
    speaker.SetVolType(false);
    speaker.SetVolume(80);
    EXPECT_TRUE(tbtest::posted().empty());
    EXPECT_EQ(speaker.Volume(), 80);
}

TEST_F(AdjustVolWidgetTest, EnterShowsAndLeaveHides)
{
    AdjustVolWidget speaker;
    // Sending the event directly needs no real cursor, and sendEvent() returns after the widget
    // has handled it, so the result can be checked at once.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&speaker, &enter);
    EXPECT_TRUE(speaker.isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&speaker, &leave);
    EXPECT_FALSE(speaker.isVisible());
}

// ---- Talk indicator and head picture ----

TEST(TalkModeWidgetTest, ReleaseAfterMovingOffStillClicksAndRestoresTheMargins)
{
    TalkModeWidget indicator;
    // The indicator's style sheets select QWidget#m_talkWidget, so without this name they would
    // match nothing.
    indicator.setObjectName(QStringLiteral("m_talkWidget"));
    indicator.resize(100, 28);
    indicator.show();
    QSignalSpy clicks(&indicator, &TalkModeWidget::clicked);
    const QMargins before = indicator.contentsMargins();
    // Several rounds are needed because a margin put back one pixel off would add up from click to
    // click.
    for (int round = 1; round <= 3; ++round) {
        QTest::mousePress(&indicator, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_EQ(indicator.contentsMargins().left(), before.left() + 1);
        EXPECT_EQ(indicator.contentsMargins().top(), before.top() + 1);
        EXPECT_TRUE(indicator.styleSheet().contains(QStringLiteral("but_tbut_hot")));
        // Still the count of the earlier rounds: a press alone must not click.
        EXPECT_EQ(clicks.count(), round - 1);
        // The release lands outside; the pressed widget still receives it.
        QTest::mouseRelease(&indicator, Qt::LeftButton, Qt::NoModifier, QPoint(300, 90));
        EXPECT_EQ(clicks.count(), round);
        // The content does not creep from one click to the next.
        EXPECT_EQ(indicator.contentsMargins(), before) << "round " << round;
    }
}

// The same press and release rule as for the talk indicator, checked on a choice of the
// accompaniment chooser: one pixel of shift while held, and the exact margins back after the
// release.
TEST(AccomBtnWidgetTest, EveryReleaseClicksAndTheContentDoesNotCreep)
{
    AccomBtnWidget choice;
    choice.show();
    QSignalSpy clicks(&choice, &AccomBtnWidget::clicked);
    const QMargins before = choice.contentsMargins();
    for (int round = 1; round <= 3; ++round) {
        QTest::mousePress(&choice, Qt::LeftButton);
        EXPECT_EQ(choice.contentsMargins().left(), before.left() + 1);
        QTest::mouseRelease(&choice, Qt::LeftButton);
        EXPECT_EQ(choice.contentsMargins(), before);
    }
    EXPECT_EQ(clicks.count(), 3);
}

TEST(UserHeadPicLabelTest, EmitsOnReleaseOnly)
{
    UserHeadPicLabel head;
    head.resize(34, 34);
    head.show();
    QSignalSpy clicks(&head, &UserHeadPicLabel::customClick);
    QTest::mousePress(&head, Qt::LeftButton);
    // Checked between press and release, since a signal sent too early would not show in the final
    // count.
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(&head, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(UserHeadPicLabelTest, AWidePictureIsStretchedIntoTheCircle)
{
    UserHeadPicLabel head;
    // At 34 by 34 the picture of 100 by 20 is squeezed so that its colour change at x = 50 lands
    // at 50 * 34 / 100 = 17, the middle of the circle.
    head.resize(34, 34);
    // Left half blue, right half yellow: stretched to the square, the two
    // halves meet in the middle of the circle.
    QPixmap picture(100, 20);
    {
        picture.fill(Qt::blue);
        QPainter painter(&picture);
        painter.fillRect(50, 0, 50, 20, Qt::yellow);
    }
    // The painter's block has closed by now, so the picture is no longer being painted on when it
    // is copied.
    head.SetHeadPixmap(picture);
    QImage shot(head.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the corner
    // that is expected to stay transparent.
    head.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // The two points lie 9 pixels to either side of the middle. Scaling to the full height with
    // the proportions kept would give 170 by 34 and make the right-hand point blue as well.
    EXPECT_EQ(QColor(shot.pixel(8, 17)), QColor(Qt::blue));
    EXPECT_EQ(QColor(shot.pixel(26, 17)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(shot.pixel(12, 5)), QColor(Qt::blue)); // near the top: picture, not border
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);                 // outside the circle
}

// ---- Accompaniment chooser ----

class PlayAccoWidgetTest : public ToolBarTest
{
protected:
    AccomBtnWidget* choice(const char* name) const
    {
        return m_chooser.findChild<AccomBtnWidget*>(QString::fromLatin1(name));
    }
    // A member of the fixture, so each test starts with a chooser of its own.
    PlayAccoWidget m_chooser;
};

TEST_F(PlayAccoWidgetTest, ThreeChoicesOfWhichOnlyThePlayerHasAMenuButton)
{
    struct Expected
    {
        const char* name;
        const char* text;
        bool menu;
    };
    const Expected expected[] = {{"m_localAccomWidget", "本地伴奏", false},
                                 {"m_playerWidget", "播放器", true},
                                 {"m_currAccomWidget", "当前伴奏", false}};
    for (const Expected& e : expected) {
        AccomBtnWidget* c = choice(e.name);
        // An assertion that stops the test, because the lines below use the pointer.
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_EQ(c->Text(), QString::fromUtf8(e.text));
        EXPECT_EQ(c->IsMenuBtnShown(), e.menu) << e.name;
        EXPECT_EQ(c->size(), QSize(70, 99));
        EXPECT_EQ(c->NormalColor(), QColor(255, 255, 255, 255));
        EXPECT_EQ(c->HoverColor(), QColor(220, 240, 250, 255));
    }
    EXPECT_EQ(m_chooser.findChild<QLabel*>(QStringLiteral("label_2"))->text(),
              QStringLiteral("请选择一种伴奏输出来源"));
    EXPECT_FALSE(m_chooser.isVisible());
}

TEST_F(PlayAccoWidgetTest, HoverLookFollowsTheCursorAndInvalidColoursAreIgnored)
{
    AccomBtnWidget* c = choice("m_playerWidget");
    // Both looks are checked after each event, so a choice that turns one on without turning the
    // other off is caught.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(c, &enter);
    EXPECT_TRUE(c->IsHoverLook());
    EXPECT_FALSE(c->IsNormalLook());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(c, &leave);
    EXPECT_FALSE(c->IsHoverLook());
    EXPECT_TRUE(c->IsNormalLook());
    // A default QColor is invalid and must leave the colour set before in place.
    c->SetHoverColor(QColor());
    EXPECT_EQ(c->HoverColor(), QColor(220, 240, 250, 255));
}

// Checks that something does not happen, so it watches the ways a click could have an effect:
// dialogs, posted commands, player calls, hub signals and files in the test folder.
TEST_F(PlayAccoWidgetTest, NoChoiceOpensADialogPlaysPostsOrStores)
{
    // Taken before the chooser is shown, so files written by showing it would count as well.
    const QStringList filesBefore = tbtest::filesBelow(folder());
    tbtest::OwnSignalsSpy hub(DataIntActGlobalSignal::instance());
    m_chooser.show();
    // Cleared after show(), so player calls made while showing are not blamed on the clicks.
    playerapi::model::clearCalls();

    // A dialog opened by a click would run its own loop inside the click;
    // this timer only fires there, notes the dialog and closes it.
    QStringList dialogs;
    QTimer watcher;
    // An interval of 0 lets the timer fire as soon as an event loop runs. Without it, a modal
    // dialog would block the click and the test would hang.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&dialogs] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogs << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    watcher.start();

    const char* const names[] = {"m_localAccomWidget", "m_playerWidget", "m_currAccomWidget"};
    for (const char* name : names) {
        // A new spy for each choice, so the expected count is 1 every time.
        QSignalSpy clicks(choice(name), &AccomBtnWidget::clicked);
        QTest::mouseClick(choice(name), Qt::LeftButton);
        EXPECT_EQ(clicks.count(), 1) << name;
    }
    // The menu button inside the player choice is a click target of its own and is held to the
    // same rule.
    QTest::mouseClick(choice("m_playerWidget")->findChild<QToolButton*>(), Qt::LeftButton);
    watcher.stop();

    // Comparing with an empty list makes a failure print the class names of the dialogs that came
    // up.
    EXPECT_EQ(dialogs, QStringList());
    EXPECT_TRUE(m_chooser.findChildren<QDialog*>().isEmpty());
    EXPECT_TRUE(tbtest::posted().empty());
    EXPECT_TRUE(playerapi::model::calls().empty());
    EXPECT_EQ(hub.emitted(), QStringList());
    EXPECT_EQ(tbtest::filesBelow(folder()), filesBefore);
}

TEST_F(PlayAccoWidgetTest, LosingTheFocusKeepsTheChooserShown)
{
    m_chooser.show();
    // The event is sent by hand, so the result does not depend on how the desktop hands out the
    // focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&m_chooser, &out);
    EXPECT_TRUE(m_chooser.isVisible());
}

// ---- Microphone test wizard ----

enum class Answer
{
    Heard,
    NotHeard
};

// One walk through the wizard: the answers to click and the state expected after the last of them.
struct WizardCase
{
    // Also used as the test's name, where GoogleTest accepts only letters, digits and underscores.
    const char* name;
    std::vector<Answer> answers;
    int page;
    bool closed;
    bool listenShown;
    bool notListenShown;
    int doneWidth; // width of the one shown button when it reads "完成", 0 otherwise
};

// Lets GoogleTest print the case by name in its messages rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const WizardCase& c)
{
    return out << c.name;
}

class TryMicWgtTest : public ::testing::TestWithParam<WizardCase>
{
protected:
    template <typename T> T* child(const char* name) const
    {
        return m_wizard.findChild<T*>(QString::fromLatin1(name));
    }
    TryMicWgt m_wizard;
};

// Clicks the buttons that belong to the answers and then compares the end state. NotHeard followed
// by Heard, for example, goes from page 0 to 2 and then to 1.
TEST_P(TryMicWgtTest, AnswersWalkThePages)
{
    const WizardCase& c = GetParam();
    m_wizard.show();
    for (Answer answer : c.answers) {
        QTest::mouseClick(
            child<QPushButton>(answer == Answer::Heard ? "pBtn_Listen" : "pBtn_notListen"),
            Qt::LeftButton);
    }
    EXPECT_EQ(m_wizard.CurrentPage(), c.page);
    EXPECT_EQ(m_wizard.isVisible(), !c.closed);
    auto* listen = child<QPushButton>("pBtn_Listen");
    auto* notListen = child<QPushButton>("pBtn_notListen");
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for both
    // buttons once the window is closed, and the closed cases could not tell them apart.
    EXPECT_EQ(!listen->isHidden(), c.listenShown);
    EXPECT_EQ(!notListen->isHidden(), c.notListenShown);
    // A width other than 0 marks a case that ended on Success or Failure, where one button is
    // left.
    if (c.doneWidth != 0) {
        QPushButton* done = c.listenShown ? listen : notListen;
        EXPECT_EQ(done->text(), QStringLiteral("完成"));
        EXPECT_EQ(done->width(), c.doneWidth);
    } else {
        // On the two test pages both buttons must still have their first texts and the width of
        // 80.
        EXPECT_EQ(listen->text(), QStringLiteral("听到声音"));
        EXPECT_EQ(notListen->text(), QStringLiteral("未听到声音"));
        EXPECT_EQ(listen->width(), 80);
        EXPECT_EQ(notListen->width(), 80);
    }
}

// The cases cover each way to an end page and the extra click that closes the window there. In a
// closing case the last answer presses the button that now reads "完成", so the page stays the same
// and only the closed flag differs from the case before it.
INSTANTIATE_TEST_SUITE_P(
    Steps, TryMicWgtTest,
    ::testing::Values(
        WizardCase{"opened", {}, TryMicWgt::FirstTest, false, true, true, 0},
        WizardCase{"heard_at_once", {Answer::Heard}, TryMicWgt::Success, false, true, false, 60},
        WizardCase{"heard_then_done",
                   {Answer::Heard, Answer::Heard},
                   TryMicWgt::Success,
                   true,
                   true,
                   false,
                   60},
        WizardCase{"second_try", {Answer::NotHeard}, TryMicWgt::SecondTest, false, true, true, 0},
        WizardCase{"heard_on_second_try",
                   {Answer::NotHeard, Answer::Heard},
                   TryMicWgt::Success,
                   false,
                   true,
                   false,
                   60},
        WizardCase{"failed",
                   {Answer::NotHeard, Answer::NotHeard},
                   TryMicWgt::Failure,
                   false,
                   false,
                   true,
                   60},
        WizardCase{"failed_then_done",
                   {Answer::NotHeard, Answer::NotHeard, Answer::NotHeard},
                   TryMicWgt::Failure,
                   true,
                   false,
                   true,
                   60}),
    [](const ::testing::TestParamInfo<WizardCase>& info) { return std::string(info.param.name); });

TEST(TryMicWgtFormTest, ClosingKeepsThePageAndTheReportBoxDoesNothing)
{
    TryMicWgt wizard;
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("试麦"));
    EXPECT_EQ(wizard.parentWidget(), nullptr);
    EXPECT_TRUE(wizard.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(wizard.size(), QSize(380, 300));
    wizard.show();
    // Two direct calls lead from the first test over the second to Failure, the page that has to
    // survive closing.
    wizard.slot_Cancel_clicked();
    wizard.slot_Cancel_clicked();
    auto* report = wizard.findChild<QCheckBox*>(QStringLiteral("checkBox"));
    // Ticking the box on the Failure page must not change the page.
    report->click();
    EXPECT_EQ(wizard.CurrentPage(), TryMicWgt::Failure);
    wizard.close();
    EXPECT_FALSE(wizard.isVisible());
    // Shown again without any reset, the wizard must still have its last page and the button text
    // that goes with it.
    wizard.show();
    EXPECT_EQ(wizard.CurrentPage(), TryMicWgt::Failure);
    EXPECT_EQ(wizard.findChild<QPushButton*>(QStringLiteral("pBtn_notListen"))->text(),
              QStringLiteral("完成"));
}

TEST(TryMicWgtFormTest, OnlyTheLeftButtonAloneStartsADrag)
{
    TryMicWgt wizard;
    wizard.move(200, 200);
    wizard.show();
    // The spot lies in the title strip, though the handlers do not look at where the press lands.
    const QPoint local(50, 15);
    const QPoint global = wizard.mapToGlobal(local);
    struct Press
    {
        Qt::MouseButton button;
        // What buttons() will report, which includes the button just pressed; the second row below
        // is a left press while right is already down.
        Qt::MouseButtons held;
        bool drags;
    };
    const Press presses[] = {{Qt::RightButton, Qt::RightButton, false},
                             {Qt::LeftButton, Qt::LeftButton | Qt::RightButton, false},
                             {Qt::LeftButton, Qt::LeftButton, true}};
    // The one press that moves the window comes last, so the global point worked out above fits
    // the window's position for each row.
    for (const Press& p : presses) {
        QMouseEvent press(QEvent::MouseButtonPress, local, global, p.button, p.held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&wizard, &press);
        EXPECT_EQ(wizard.IsDragging(), p.drags) << p.held;
        const QPoint before = wizard.pos();
        QMouseEvent move(QEvent::MouseMove, local + QPoint(30, 40), global + QPoint(30, 40),
                         Qt::NoButton, p.held, Qt::NoModifier);
        QCoreApplication::sendEvent(&wizard, &move);
        // Cursor and window must move by the same distance: from (200, 200) a drag by (30, 40)
        // ends at (230, 240).
        EXPECT_EQ(wizard.pos(), p.drags ? before + QPoint(30, 40) : before);
        // The release reports no held buttons, as after letting go of the last one, and has to end
        // the drag.
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, p.button, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&wizard, &release);
        EXPECT_FALSE(wizard.IsDragging());
    }
}

TEST(TryMicWgtFormTest, NewTitleColourShowsOnlyAtTheNextPaint)
{
    TryMicWgt wizard;
    QImage shot(wizard.size(), QImage::Format_ARGB32);
    // render() paints at once and without showing the window, so the test decides exactly when a
    // paint takes place.
    wizard.render(&shot);
    EXPECT_EQ(wizard.PaintedTopColor(), QColor(183, 96, 142));
    // Row 10 lies inside the title strip, which covers rows 1 to 33.
    EXPECT_EQ(QColor(shot.pixel(100, 10)), QColor(183, 96, 142));
    wizard.setTopColor(QColor(10, 20, 30));
    EXPECT_EQ(wizard.TopColor(), QColor(10, 20, 30));
    // The new colour is stored but no paint has run yet, so the painted one must still be the old.
    EXPECT_EQ(wizard.PaintedTopColor(), QColor(183, 96, 142));
    wizard.render(&shot);
    EXPECT_EQ(QColor(shot.pixel(100, 10)), QColor(10, 20, 30));
}

} // namespace
