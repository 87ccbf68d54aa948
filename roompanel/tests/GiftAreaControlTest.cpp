// The gift area's control bar (shouts, their limits and escaping, hearts,
// counts, views), the heart sender scroller and the gift area stack (pages,
// prompts, the noble purchase pop-up and the noble page).

#include "CarPark.h"
#include "GiftWebControlTestAccess.h"
#include "NobleAndWardWidget.h"
#include "PromptContentNull.h"
#include "ScrollControlTestAccess.h"
#include "WebGiftButton1TestAccess.h"
#include "WebGiftButton2TestAccess.h"
#include "WebStackCellTestAccess.h"
#include "giftarea/CGiftWebWidget.h"
#include "giftarea/GiftAreaTestSupport.h"
#include "giftarea/GiftWebControl.h"
#include "giftarea/ScrollControl.h"
#include "giftarea/WebStackCell.h"
#include "noble/NoblePrompts.h"
#include "testsupport/qt/QtWait.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWheelEvent>

using gatest::GiftAreaTest;

namespace {

// Fixture around one control bar whose clock stands still unless a test moves it. Refusals are
// heard on the bar itself, while accepted shouts are heard on the shared hub, as requests on their
// way out.
class ControlBarTest : public GiftAreaTest
{
protected:
    ControlBarTest()
        : shouts(gatest::hub(), &DataIntActGlobalSignal::SendMsg_ShoutTrumpet),
          tooMuch(&bar, &GiftWebControl::sigTalkContentTooMuch),
          empty(&bar, &GiftWebControl::sigTalkContentNULL),
          tooSoon(&bar, &GiftWebControl::sigTalkIntervalTooShort)
    {
        // The lambda reads `now` at each call, so assigning `now` in a test is enough to let time
        // pass for the bar.
        GiftWebControlTestAccess::setTimeSource(bar, [this] { return now; });
    }
    // Goes straight to the click handler, bypassing focus and pointer state; the click and
    // keyboard test covers those.
    void shout(const QString& text)
    {
        bar.talkEdit()->setText(text);
        bar.OnTalkButtonClick();
    }

    // Declared before the bar, so it outlives the bar whose time source reads it.
    QTime now{12, 0, 0};
    // Must stay above the three spies that take its address: members are built in declaration
    // order and destroyed in reverse, so the spies go first.
    GiftWebControl bar;
    QSignalSpy shouts;
    QSignalSpy tooMuch;
    QSignalSpy empty;
    QSignalSpy tooSoon;
};

// Searches nested children too and includes hidden labels. Callers use QStringList::contains on
// the result, which matches a whole label text and not a part of it.
QStringList labelTexts(QWidget& widget)
{
    QStringList texts;
    for (QLabel* label : widget.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

} // namespace

// The limit is 100 characters after trimming. The clock does not move between the three attempts,
// so the last one also shows that the refused ones did not use up the free first shout.
TEST_F(ControlBarTest, ShoutsAreCheckedForEmptinessAndLength)
{
    shout(QStringLiteral("   "));
    EXPECT_EQ(empty.count(), 1);
    shout(QString(101, QLatin1Char('x')));
    EXPECT_EQ(tooMuch.count(), 1);
    EXPECT_EQ(shouts.count(), 0);
    // 104 characters as typed but 100 once trimmed, so it must pass, and it goes out without its
    // spaces.
    shout(QStringLiteral("  ") + QString(100, QLatin1Char('y')) + QStringLiteral("  "));
    ASSERT_EQ(shouts.count(), 1);
    EXPECT_EQ(shouts.at(0).at(0).toString(), QString(100, QLatin1Char('y')));
}

// The escaped form is written back into the edit as well as sent: the 9 typed characters become
// 21, since each of the four brackets turns into a four-character entity.
TEST_F(ControlBarTest, AngleBracketsAreSentAndKeptAsEntities)
{
    shout(QStringLiteral("<b>hi</b>"));
    ASSERT_EQ(shouts.count(), 1);
    EXPECT_EQ(shouts.at(0).at(0).toString(), QStringLiteral("&lt;b&gt;hi&lt;/b&gt;"));
    EXPECT_EQ(bar.talkEdit()->text(), QStringLiteral("&lt;b&gt;hi&lt;/b&gt;"));
}

// Each row makes a free first shout, moves the clock and shouts again. Level 2 waits 60 seconds:
// after 20 the second shout is refused with 40 left, and after exactly 60 it is sent. Level 1
// waits 100, so one second later 99 remain. The level 6 row crosses midnight: 4 seconds really
// pass, though a plain QTime difference gives -86396, and the shout must still go out.
TEST_F(ControlBarTest, LaterShoutsWaitForTheIntervalOfTheNobleLevel)
{
    struct Case
    {
        int level;
        QTime first;
        QTime second;
        // Seconds still to wait, as reported by the refusal signal.
        int wait; // 0: sent
        // Rank title expected as the second argument of the refusal; not looked at in rows where
        // the shout is sent.
        const char* title;
    };
    const Case cases[] = {{2, QTime(12, 0, 0), QTime(12, 0, 20), 40, "男爵"},
                          {2, QTime(12, 0, 0), QTime(12, 1, 0), 0, ""},
                          {1, QTime(12, 0, 0), QTime(12, 0, 1), 99, "勋爵"},
                          {7, QTime(12, 0, 0), QTime(12, 0, 3), 0, ""},
                          {0, QTime(12, 0, 0), QTime(12, 0, 10), 10000000 - 10, ""},
                          {6, QTime(23, 59, 58), QTime(0, 0, 2), 0, ""}};
    for (const Case& c : cases) {
        gatest::setSelf(1001, QStringLiteral("me"), c.level);
        // A new bar for each row, so the row starts with its free shout and no earlier shout time
        // carries over.
        GiftWebControl fresh;
        QTime clock = c.first;
        // Captured by reference, so the later assignment to `clock` moves this bar's time.
        GiftWebControlTestAccess::setTimeSource(fresh, [&clock] { return clock; });
        QSignalSpy sent(gatest::hub(), &DataIntActGlobalSignal::SendMsg_ShoutTrumpet);
        QSignalSpy refused(&fresh, &GiftWebControl::sigTalkIntervalTooShort);
        fresh.talkEdit()->setText(QStringLiteral("one"));
        fresh.OnTalkButtonClick(); // the first shout is free
        clock = c.second;
        fresh.talkEdit()->setText(QStringLiteral("two"));
        fresh.OnTalkButtonClick();
        if (c.wait == 0) {
            // Two, because the free first shout is counted as well.
            EXPECT_EQ(sent.count(), 2) << c.level;
            EXPECT_EQ(refused.count(), 0) << c.level;
        } else {
            EXPECT_EQ(sent.count(), 1) << c.level;
            ASSERT_EQ(refused.count(), 1) << c.level;
            EXPECT_EQ(refused.at(0).at(0).toInt(), c.wait) << c.level;
            EXPECT_EQ(refused.at(0).at(1).toString(), QString::fromUtf8(c.title)) << c.level;
        }
    }
}

// The button can shout in two ways, on a click and on gaining focus. A pointer press causes both,
// so the focus change must stay silent while the pointer is over the button, or one press would
// shout twice.
TEST_F(ControlBarTest, AClickOnTheShoutButtonShoutsOnceAndAKeyboardMoveToItShoutsToo)
{
    gatest::setSelf(1001, QStringLiteral("me"), 7);
    bar.show();
    bar.activateWindow();
    // A widget reports focus only in an active window, so the focus checks below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    bar.OnChatButtonClicked(); // the shout frame, with the focus in the edit
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return bar.talkEdit()->hasFocus(); }));
    bar.talkEdit()->setText(QStringLiteral("by pointer"));
    // The pointer presses the button: the focus moves first, then the click.
    QPushButton* button = bar.findChild<QPushButton*>(QStringLiteral("talkButton"));
    ASSERT_NE(button, nullptr);
    // The synthetic focus change and click do not depend on where the real pointer is, so the
    // hover state is set by hand.
    button->setAttribute(Qt::WA_UnderMouse, true);
    button->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shouts.count(), 1);
    // Needed beside the count of one: had the focus change shouted too, the click at the same
    // clock time would have been refused, leaving one shout sent and one refusal here.
    EXPECT_EQ(tooSoon.count(), 0);

    // Tabbing from the edit to the button shouts without a click.
    now = now.addSecs(3600);
    button->setAttribute(Qt::WA_UnderMouse, false);
    bar.talkEdit()->setFocus();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return bar.talkEdit()->hasFocus(); }));
    bar.talkEdit()->setText(QStringLiteral("by keyboard"));
    button->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(shouts.count(), 2);
}

// When the hub confirms the user's own shout, the text is taken from the edit, escaped and passed
// on under the user's own id; then the edit is cleared and the frame hidden. No shout button is
// involved here. Another user's shout arrives with its text in the signal, and is passed on as id
// and escaped text without the nickname.
TEST_F(ControlBarTest, AnsweredShoutsAndRoomShoutsArePassedOnEscaped)
{
    QSignalSpy passed(&bar, &GiftWebControl::sigTalkToAnchor);
    bar.NobleView();
    bar.talkEdit()->setText(QStringLiteral("typed <i>"));
    emit gatest::hub()->sigUpDataUI_ShoutTrumpet();
    ASSERT_EQ(passed.count(), 1);
    EXPECT_EQ(passed.at(0).at(0).toLongLong(), 1001);
    EXPECT_EQ(passed.at(0).at(1).toString(), QStringLiteral("typed &lt;i&gt;"));
    EXPECT_TRUE(bar.talkEdit()->text().isEmpty());
    EXPECT_TRUE(bar.talkFrame()->isHidden());
    emit gatest::hub()->sigUpDataUI_NotifyShoutTrumpet(55, QStringLiteral("nick"),
                                                       QStringLiteral("<script>"));
    ASSERT_EQ(passed.count(), 2);
    EXPECT_EQ(passed.at(1), (QVariantList{qlonglong(55), QStringLiteral("&lt;script&gt;")}));
}

// The fixture's user starts without a noble rank, so the first click asks for a purchase and
// leaves the frame shut. The bar is never shown here, which is why the test asks isHidden():
// isVisible() would be false for its children in either state.
TEST_F(ControlBarTest, TheChatButtonOpensTheShoutFrameForNoblesOnly)
{
    QSignalSpy purchase(&bar, &GiftWebControl::PurchaseNoble);
    EXPECT_TRUE(bar.talkFrame()->isHidden());
    QTest::mouseClick(bar.chatButton(), Qt::LeftButton);
    EXPECT_EQ(purchase.count(), 1);
    EXPECT_TRUE(bar.talkFrame()->isHidden());
    gatest::setSelf(1001, QStringLiteral("me"), 4);
    QTest::mouseClick(bar.chatButton(), Qt::LeftButton);
    EXPECT_EQ(purchase.count(), 1);
    EXPECT_FALSE(bar.talkFrame()->isHidden());
    EXPECT_TRUE(bar.chatButton()->isHidden());
}

// A click and a direct SendHeart() each send a request carrying the user's id and name. The
// numbers are then checked with their drawing position, which depends on the digit count.
TEST_F(ControlBarTest, HeartsAndCarsAreCountedOnTheirButtons)
{
    QSignalSpy hearts(gatest::hub(), &DataIntActGlobalSignal::SendMsg_SetAmusementTaskHeartRequest);
    QTest::mouseClick(bar.heartButton(), Qt::LeftButton);
    bar.SendHeart();
    ASSERT_EQ(hearts.count(), 2);
    EXPECT_EQ(hearts.at(0), (QVariantList{qlonglong(1001), QStringLiteral("me")}));

    emit gatest::hub()->UpDataUI_GetAmusementTask_signle(12);
    EXPECT_FALSE(bar.heartButton()->badge()->isHidden());
    // Two digits start at x 5 and one digit at x 10, so a shorter number starts further right. A
    // count of zero hides the badge instead of showing 0.
    EXPECT_EQ(WebGiftButton1TestAccess::numberPoint(*bar.heartButton()->badge()), QPoint(5, 15));
    EXPECT_EQ(bar.heartButton()->badge()->numberText(), QStringLiteral("12"));
    bar.UpdateGetHeartInfo(3);
    EXPECT_EQ(WebGiftButton1TestAccess::numberPoint(*bar.heartButton()->badge()), QPoint(10, 15));
    bar.UpdateGetHeartInfo(0);
    EXPECT_TRUE(bar.heartButton()->badge()->isHidden());

    struct Case
    {
        qlonglong count;
        const char* shown;
        int x;
    };
    // Each further digit moves the start 3 pixels left: 18, 15, 12. Beyond three digits the text
    // is cut to the leading three, so 1234 shows as 123 at the place of a three-digit number.
    const Case cases[] = {{7, "7", 18}, {45, "45", 15}, {123, "123", 12}, {1234, "123", 12}};
    for (const Case& c : cases) {
        emit gatest::hub()->UpDataUI_GetCarNum_signle(c.count);
        EXPECT_EQ(bar.parkButton()->numberText(), QLatin1String(c.shown)) << c.count;
        EXPECT_EQ(WebGiftButton1TestAccess::numberPoint(*bar.parkButton()), QPoint(c.x, 29))
            << c.count;
    }
    QSignalSpy park(&bar, &GiftWebControl::ChangeParkState);
    QTest::mouseClick(bar.parkButton(), Qt::LeftButton);
    EXPECT_EQ(park.count(), 1);
}

TEST_F(ControlBarTest, TheHeartButtonCyclesItsThreePictures)
{
    WebGiftButton2* heart = bar.heartButton();
    EXPECT_EQ(WebGiftButton2TestAccess::currentPicture(*heart),
              QStringLiteral(":/GiftWeb/skin/but_heart_1.png"));
    QStringList seen;
    // The timer slot is called by hand, so the test does not wait for real time. Three steps must
    // show three different pictures; the list is sorted because their order is not part of the
    // check.
    for (int i = 0; i < 3; ++i) {
        heart->TimerSlot();
        seen << WebGiftButton2TestAccess::currentPicture(*heart).right(6);
    }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("_1.png"), QStringLiteral("_2.png"),
                                 QStringLiteral("_3.png")}));
    QSignalSpy clicked(heart, &WebGiftButton2::WebGiftButtonClicked);
    // The badge is a widget of its own on the button, so a click landing on it must still count as
    // one click on the heart.
    QTest::mouseClick(heart->badge(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

// ---- Heart sender scroller ------------------------------------------------------------

class ScrollerTest : public GiftAreaTest
{
protected:
    // The strip is sized and shown so that its frame has a laid-out width, which the tests measure
    // against. Room 500 is the starting point for the room change test.
    ScrollerTest()
    {
        strip.resize(689, 51);
        strip.show();
        strip.setChangeChannelFlag(500);
    }
    int frameWidth() const { return strip.cycleFrame()->width(); }

    ScrollControl strip;
};

// The cell starts at the frame's right edge, moves 2 pixels per tick and leaves on the first tick
// that takes its right edge below zero. With a frame of 600 and a cell of 100, tick 350 puts it at
// x -100, its right edge exactly at 0, and tick 351 removes it: (600 + 100) / 2 + 1.
TEST_F(ScrollerTest, ASingleHeartCrossesTheStripAndTheInvitationReturns)
{
    emit gatest::hub()->UpDataUI_SetAmusementTaskHeart_signle(7, QStringLiteral("<b>fan</b>"));
    EXPECT_TRUE(ScrollControlTestAccess::timerRunning(strip));
    // The strip is driven by direct calls. The test runs no event loop, so a running timer cannot
    // add ticks of its own.
    strip.cycleHeart();
    ASSERT_EQ(ScrollControlTestAccess::movingCells(strip).size(), 1);
    ScrollCell* cell = ScrollControlTestAccess::movingCells(strip).first();
    EXPECT_EQ(cell->pos(), QPoint(frameWidth(), 3));
    // The name is kept as it came, brackets included, unlike shout texts.
    EXPECT_EQ(cell->name(), QStringLiteral("<b>fan</b>"));
    EXPECT_TRUE(strip.infoLabel()->isHidden());
    int ticks = 0;
    int lastX = cell->x();
    // The tick limit ends the loop should the cell never leave.
    while (!ScrollControlTestAccess::movingCells(strip).isEmpty() && ticks < 5000) {
        strip.cycleHeart();
        ++ticks;
        if (!ScrollControlTestAccess::movingCells(strip).isEmpty()) {
            EXPECT_EQ(cell->x(), lastX - 2);
            lastX = cell->x();
        }
    }
    EXPECT_EQ(ticks, (frameWidth() + cell->width()) / 2 + 1);
    EXPECT_FALSE(strip.infoLabel()->isHidden());
    EXPECT_FALSE(ScrollControlTestAccess::timerRunning(strip));
    // The finished cell goes to the spare pool and is not deleted, which is also why `cell` could
    // still be read above.
    EXPECT_EQ(ScrollControlTestAccess::spareCells(strip).size(), 1);
}

// Ten names arrive at once but must enter in order, each waiting until the one before is wholly
// inside the frame. Cells that have left are reused, so fewer than ten are ever needed.
TEST_F(ScrollerTest, NamesEnterOneAfterAnotherAndCellsAreReused)
{
    for (int i = 0; i < 10; ++i) {
        strip.NotifyClikedHeartPerInfo(i, QStringLiteral("fan%1").arg(i));
    }
    QStringList entered;
    int ticks = 0;
    while ((!ScrollControlTestAccess::waitingNames(strip).isEmpty() ||
            !ScrollControlTestAccess::movingCells(strip).isEmpty()) &&
           ticks < 20000) {
        const int before = ScrollControlTestAccess::movingCells(strip).size();
        ScrollCell* newest = ScrollControlTestAccess::movingCells(strip).isEmpty()
                                 ? nullptr
                                 : ScrollControlTestAccess::movingCells(strip).last();
        // Worked out before the tick, because the tick moves the cells before it looks for room.
        // In a frame of 600, a cell of 100 at x 502 moves to 500, ends exactly at 600, and lets
        // the next name in on that same tick.
        const bool roomAfterMove = !newest || newest->x() - 2 + newest->width() <= frameWidth();
        const bool waiting = !ScrollControlTestAccess::waitingNames(strip).isEmpty();
        strip.cycleHeart();
        ++ticks;
        // The tick may also have sent the last cell out with nothing after it.
        const QList<ScrollCell*> after = ScrollControlTestAccess::movingCells(strip);
        // The size alone is not enough: if one cell leaves and another enters in the same tick,
        // the size is unchanged and only the different last cell shows the entry.
        const bool enteredNow =
            after.size() > before || (newest && !after.isEmpty() && after.last() != newest);
        if (enteredNow) {
            entered << after.last()->name();
        }
        // A name enters exactly when the newest cell is wholly inside the frame.
        if (waiting && newest && ScrollControlTestAccess::movingCells(strip).contains(newest)) {
            EXPECT_EQ(enteredNow, roomAfterMove) << ticks;
        }
    }
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        expected << QStringLiteral("fan%1").arg(i);
    }
    EXPECT_EQ(entered, expected);
    const int cells = ScrollControlTestAccess::spareCells(strip).size();
    EXPECT_LT(cells, 10);
    // A second burst reuses the pooled cells.
    for (int i = 0; i < 3; ++i) {
        strip.NotifyClikedHeartPerInfo(i, QStringLiteral("again%1").arg(i));
    }
    while ((!ScrollControlTestAccess::waitingNames(strip).isEmpty() ||
            !ScrollControlTestAccess::movingCells(strip).isEmpty()) &&
           ticks < 40000) {
        strip.cycleHeart();
        ++ticks;
    }
    // The pool must neither grow nor shrink after a second burst, and the frame must hold no cells
    // beyond those in the pool.
    EXPECT_EQ(ScrollControlTestAccess::spareCells(strip).size(), cells);
    EXPECT_EQ(strip.cycleFrame()->findChildren<ScrollCell*>().size(), cells);
}

// After one tick "a" is moving and "b" still waits, so the change of room has both kinds to clear,
// along with the pool, the timer and the hidden invitation.
TEST_F(ScrollerTest, ARoomChangeRemovesEveryCellAtOnce)
{
    strip.NotifyClikedHeartPerInfo(1, QStringLiteral("a"));
    strip.NotifyClikedHeartPerInfo(2, QStringLiteral("b"));
    strip.cycleHeart();
    strip.setChangeChannelFlag(500); // the same room changes nothing
    EXPECT_EQ(ScrollControlTestAccess::movingCells(strip).size(), 1);
    EXPECT_EQ(ScrollControlTestAccess::waitingNames(strip).size(), 1);
    emit gatest::hub()->sigChangeChannel(501);
    EXPECT_TRUE(ScrollControlTestAccess::movingCells(strip).isEmpty());
    EXPECT_TRUE(ScrollControlTestAccess::spareCells(strip).isEmpty());
    EXPECT_TRUE(ScrollControlTestAccess::waitingNames(strip).isEmpty());
    EXPECT_FALSE(ScrollControlTestAccess::timerRunning(strip));
    EXPECT_FALSE(strip.infoLabel()->isHidden());
    // Checked without running events, so the cells must be gone from the frame at once; a child
    // left to deleteLater() would still be found here.
    EXPECT_TRUE(strip.cycleFrame()->findChildren<ScrollCell*>().isEmpty());
    // The emptied strip must still take new names, building a cell without a pool.
    strip.NotifyClikedHeartPerInfo(3, QStringLiteral("c"));
    strip.cycleHeart();
    ASSERT_EQ(ScrollControlTestAccess::movingCells(strip).size(), 1);
    EXPECT_EQ(ScrollControlTestAccess::movingCells(strip).first()->name(), QStringLiteral("c"));
}

// ---- Gift area stack -------------------------------------------------------------------

class StackTest : public GiftAreaTest
{
protected:
    StackTest()
    {
        stack.resize(395, 323);
        stack.show();
    }
    // A test may leave the noble page open; this body runs before the members are destroyed, so
    // the page is hidden while the stack still exists.
    ~StackTest() override { stack.nobleWidget()->hide(); }

    WebStackCell stack;
};

// Index 0 is the message page. Two toggles lead to the car park and back, and a third leaves the
// car park open so that the incoming shout has a page to switch away from.
TEST_F(StackTest, TheParkButtonTogglesThePagesAndAShoutBringsBackTheMessages)
{
    EXPECT_EQ(stack.stackedWidget()->currentWidget(), stack.GetGiftWebWidget());
    emit WebStackCellTestAccess::controlBar(stack)->ChangeParkState();
    EXPECT_EQ(stack.stackedWidget()->currentWidget(), WebStackCellTestAccess::carParkPage(stack));
    EXPECT_NE(qobject_cast<CarParkContainer*>(WebStackCellTestAccess::carParkPage(stack)), nullptr);
    emit WebStackCellTestAccess::controlBar(stack)->ChangeParkState();
    EXPECT_EQ(stack.stackedWidget()->currentIndex(), 0);
    emit WebStackCellTestAccess::controlBar(stack)->ChangeParkState();
    gatest::setVip(55, QStringLiteral("noble"), 3);
    emit gatest::hub()->sigUpDataUI_NotifyShoutTrumpet(55, QStringLiteral("noble"),
                                                       QStringLiteral("<u>hey</u>"));
    EXPECT_EQ(stack.stackedWidget()->currentIndex(), 0);
    // Lines for the page are held back before being written, so they are flushed before the page
    // is read.
    stack.GetGiftWebWidget()->flushPendingHtml();
    const QString text = stack.GetGiftWebWidget()
                             ->GetGiftWebView()
                             ->page()
                             ->mainFrame()
                             ->documentElement()
                             .findFirst(QStringLiteral("body"))
                             .toPlainText();
    // The tags must show up in the plain text, which proves they reached the page as characters
    // and not as markup.
    EXPECT_TRUE(text.contains(QStringLiteral("<u>hey</u>")));
}

// The bar's right edge stays 5 pixels inside the stack, while its bottom edge lies 15 pixels below
// the stack's. In a stack 500 wide the bar ends at 495.
TEST_F(StackTest, TheControlBarHangsOverTheBottomRightCorner)
{
    GiftWebControl* bar = WebStackCellTestAccess::controlBar(stack);
    EXPECT_EQ(bar->pos(),
              QPoint(stack.width() - bar->width() - 5, stack.height() - bar->height() + 15));
    stack.resize(500, 400);
    EXPECT_EQ(bar->pos(), QPoint(500 - bar->width() - 5, 400 - bar->height() + 15));
}

// The bar is placed at the first show of any gift area of the process, and
// at every resize; a later area's first show does not place it.
TEST_F(StackTest, OnlyTheProcesssFirstShowOfAGiftAreaPlacesTheBar)
{
    WebStackCell second; // `stack` was shown first
    second.resize(395, 323);
    // Its size taken as it is, so that its show brings no resize of its own.
    second.setAttribute(Qt::WA_PendingResizeEvent, false);
    GiftWebControl* bar = WebStackCellTestAccess::controlBar(second);
    // A marker position: placing the bar would move it away from the corner, so finding it here
    // after the show proves it was left alone.
    bar->move(0, 0);
    second.show();
    EXPECT_EQ(bar->pos(), QPoint(0, 0));
    second.resize(500, 400);
    EXPECT_EQ(bar->pos(), QPoint(500 - bar->width() - 5, 400 - bar->height() + 15));
}

// The control bar paints over the bottom of the message area: the newest
// line, scrolled to the bottom, settles whole above the bar, in a tall area
// and in one barely taller than a line, on a page emptied before, and again
// when the area is made lower. The page still scrolls with the wheel.
TEST_F(StackTest, TheNewestLineSettlesWholeAboveTheControlBar)
{
    struct Case
    {
        QSize size;
        int lines;
    };
    const Case cases[] = {{{470, 150}, 6}, {{842, 296}, 12}, {{470, 90}, 3}};
    CGiftWebWidget* area = stack.GetGiftWebWidget();
    QWebFrame* frame = area->GetGiftWebView()->page()->mainFrame();
    GiftWebControl* bar = WebStackCellTestAccess::controlBar(stack);
    for (const Case& c : cases) {
        stack.resize(c.size);
        // Each case on an emptied page: the space below the lines outlives it.
        area->GetGiftWebView()->ResetHtml();
        QString html;
        for (int i = 0; i < c.lines; ++i) {
            html += QStringLiteral("<div class=\"mt20\"><span>line %1</span>"
                                   "<img width=\"66\" height=\"66\" src=\"\"/></div>")
                        .arg(i);
        }
        area->WriteHtml(html);
        area->flushPendingHtml();
        // The page lays its lines out once it has loaded its style.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] {
            const QWebElementCollection lines =
                frame->documentElement().findAll(QStringLiteral("div"));
            return lines.count() == c.lines && lines.last().geometry().height() > 0;
        })) << c.size.height();
        area->ScrollToBottom();
        const QWebElement last = frame->documentElement().findAll(QStringLiteral("div")).last();
        // Element geometry is in page coordinates, so the scroll offset is taken off: a line
        // ending at 700 on a page scrolled by 500 ends at 200 in the view.
        const int bottomOnScreen = last.geometry().bottom() - frame->scrollPosition().y();
        // The bar's position is relative to the stack; taking off the area's origin brings it into
        // the coordinates of the line.
        const QPoint barTop = bar->pos() - area->mapTo(&stack, QPoint(0, 0));
        // Makes sure the lines overflow the view; otherwise the scrolling checks would have
        // nothing to scroll.
        EXPECT_GT(frame->scrollBarMaximum(Qt::Vertical), 0) << c.size.height();
        EXPECT_LT(bottomOnScreen, barTop.y()) << c.size.height() << " lines " << c.lines;
        // The page scrolls back with the wheel.
        const int before = frame->scrollPosition().y();
        QWidget* view = area->GetGiftWebView();
        const QPoint middle = view->rect().center();
        // An angle delta of 120 is one notch of the wheel away from the user, which scrolls the
        // page up and so lowers its offset.
        QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(0, 0), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &wheel);
        EXPECT_LT(frame->scrollPosition().y(), before) << c.size.height();
        // Undoes the wheel step, so the resize starts from the bottom of the page.
        area->ScrollToBottom();
        // A lower area (the room shown or its window resized) settles again.
        stack.resize(c.size - QSize(0, 20));
        // `last` refers to the live element, so its geometry is read anew after the resize.
        // ScrollToBottom() is not called again: the area has to settle on its own.
        const int lowered = last.geometry().bottom() - frame->scrollPosition().y();
        EXPECT_LT(lowered, bar->pos().y() - area->mapTo(&stack, QPoint(0, 0)).y())
            << c.size.height() << " lowered";
    }
}

// The three refusals share one prompt widget whose text is swapped, so the pointer taken at the
// start is used throughout. A resize moves the prompt with the bar and must keep its text, and a
// change of the edit's text hides it.
TEST_F(StackTest, ShoutPromptsShowTheirTextAboveTheBarAndFollowItOnResize)
{
    emit WebStackCellTestAccess::controlBar(stack)->sigTalkContentTooMuch();
    PromptContentNull* prompt = WebStackCellTestAccess::shoutPrompt(stack);
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_TRUE(labelTexts(*prompt).contains(QStringLiteral("发言不能超过100字，请重新")));
    stack.resize(600, 450);
    GiftWebControl* bar = WebStackCellTestAccess::controlBar(stack);
    // The prompt's bottom edge rests on the bar's top edge, 220 pixels in from the bar's left.
    EXPECT_EQ(prompt->pos(), QPoint(bar->x() + 220, bar->y() - prompt->height()));
    EXPECT_TRUE(labelTexts(*prompt).contains(QStringLiteral("发言不能超过100字，请重新")));

    emit WebStackCellTestAccess::controlBar(stack)->sigTalkIntervalTooShort(40,
                                                                            QStringLiteral("男爵"));
    // The sentence is split over two labels, the first ending with the number of seconds, so each
    // half is looked up by itself.
    EXPECT_TRUE(labelTexts(*prompt).contains(QStringLiteral("尊敬的男爵阁下请稍等，40")));
    EXPECT_TRUE(labelTexts(*prompt).contains(QStringLiteral("秒以后你就能继续免费喊话了。")));
    WebStackCellTestAccess::controlBar(stack)->talkEdit()->setText(QStringLiteral("typing"));
    EXPECT_FALSE(prompt->isVisible());
    emit WebStackCellTestAccess::controlBar(stack)->sigTalkContentNULL();
    EXPECT_TRUE(labelTexts(*prompt).contains(QStringLiteral("发送的内容不能为空，请重新")));
    EXPECT_EQ(stack.findChildren<PromptContentNull*>().size(), 1);
}

// A user without rank is sent to the page with info=1, and a level 2 user to the renewal one with
// info=2. Accepting the pop-up opens that page and closes the pop-up.
TEST_F(StackTest, ThePurchasePopUpOpensTheNoblePageForTheUsersRank)
{
    struct Case
    {
        int level;
        const char* head;
    };
    const Case cases[] = {{0, "/Noble/index?info=1&data="},
                          {2, "/Noble/index?info=2&action=renewal&data="}};
    for (const Case& c : cases) {
        gatest::setSelf(1001, QStringLiteral("me"), c.level);
        stack.PurchaseNobleView();
        auto* popup = qobject_cast<PurchaseNoble*>(WebStackCellTestAccess::purchasePopup(stack));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        GiftWebControl* bar = WebStackCellTestAccess::controlBar(stack);
        EXPECT_EQ(popup->pos(), QPoint(bar->x() + 35, bar->y() - popup->height()));
        // The stack forgets the pop-up at once, but its deletion may come later through the event
        // loop, so the guarded pointer is waited on. `popup` must not be used after that.
        QPointer<PurchaseNoble> watch(popup);
        emit popup->OpenNobleForm();
        EXPECT_EQ(WebStackCellTestAccess::purchasePopup(stack), nullptr);
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return watch.isNull(); }));
        EXPECT_TRUE(stack.nobleWidget()->isVisible()) << c.level;
        // Only this middle part is compared; what comes before the path and after "data=" is left
        // open.
        EXPECT_TRUE(stack.lastNobleAddress().contains(QLatin1String(c.head))) << c.level;
        // Hidden again so that the next row's visibility check cannot pass on a page left open by
        // this one.
        stack.nobleWidget()->hide();
    }
    stack.ClosePurchaseNobleView(); // none: nothing happens
    EXPECT_EQ(WebStackCellTestAccess::purchasePopup(stack), nullptr);
}
