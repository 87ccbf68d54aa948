// Combo-gift banners (a cell's sequence, the star run, the combo digits, the
// holder's filled, the worker's hand-out and stop) and the marquee.

#include "giftarea/GiftAreaTestSupport.h"
#include "giftarea/QBroardFlashWidget.h"
#include "giftarea/Ticker.h"
#include "testsupport/qt/QtWait.h"
#include "StarFlashTestAccess.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <vector>

using gatest::GiftAreaTest;

namespace {

// The child is found by its object name. An unknown name is reported with that name, but the
// expectation does not end the test, so the null pointer still goes back to the caller.
QLabel* label(StarFlash& cell, const char* name)
{
    auto* found = cell.findChild<QLabel*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Plays a cell from SetData to free through its three clocks.
void playToEnd(StarFlash& cell)
{
    // Four main ticks bring a cell from SetData to the moving star. Main ticks that come while the
    // star moves only wait, so a cell that its own clocks have already carried on ends the same
    // way.
    for (int i = 0; i < 4; ++i) {
        cell.tickMain();
    }
    while (StarFlashTestAccess::starMoving(cell)) {
        cell.tickStar();
    }
    // With the star run over, the first tick shows the leaving picture and the second hides it and
    // frees the cell.
    cell.tickMain();
    cell.tickMain();
}

// When the receiver fills a slot, the level becomes the star background and the continue state of
// 3 becomes the combo number.
RECV_GIFT_INFO_CONTINUE combo(const QString& name, qint64 level)
{
    RECV_GIFT_INFO_CONTINUE record;
    record.m_strSendNickName = name;
    record.m_nSendNobleLevel = 1;
    record.m_nStarBg = level;
    record.m_nCount = 10;
    record.m_nContinueState = 3;
    return record;
}

// The room panel's side of the banner hand-out, reduced to what the cells
// rely on: fill the slot with the record.
class FlashReceiver : public QObject
{
public:
    explicit FlashReceiver(QBroardFlashWidget& holder) : m_holder(holder) {}
    // This runs on the receiver's thread while the worker waits for it, so the slot is already
    // taken when the worker looks for the next free one.
    void receive(int slot, RECV_GIFT_INFO_CONTINUE info)
    {
        filled.push_back(slot);
        names.push_back(info.m_strSendNickName);
        m_holder.ShowFlash(slot, static_cast<int>(info.m_nStarBg), QString(),
                           info.m_strSendNickName, info.m_strGiftPath,
                           QString::number(info.m_nCount), static_cast<int>(info.m_nContinueState));
    }
    std::vector<int> filled;
    std::vector<QString> names;

private:
    QBroardFlashWidget& m_holder;
};

class FlashTest : public GiftAreaTest
{
protected:
    FlashTest()
    {
        // The record crosses from the worker to the test's thread in a queued call, for which Qt
        // must know the type.
        qRegisterMetaType<RECV_GIFT_INFO_CONTINUE>("RECV_GIFT_INFO_CONTINUE");
        for (int slot = 0; slot < 3; ++slot) {
            // The tests tick the cells by hand. SetData starts the clocks again, but their timer
            // events need an event loop, so a test that runs none sees its own ticks only.
            holder.cell(slot)->stopClocks();
        }
    }
    void appendCombo(const RECV_GIFT_INFO_CONTINUE& record)
    {
        // The worker thread uses the same list, so it is touched only under its mutex.
        QMutexLocker lock(&gatest::data()->m_giftMutex);
        gatest::data()->m_giftContinueList.append(record);
    }
    int comboCount()
    {
        QMutexLocker lock(&gatest::data()->m_giftMutex);
        return gatest::data()->m_giftContinueList.size();
    }

    // As a fixture member the holder outlives the workers and receivers that the tests make as
    // locals.
    QBroardFlashWidget holder;
};

} // namespace

TEST_F(FlashTest, ACellPlaysItsStepsAndIsFreeOnlyAfterTheStarHasRun)
{
    StarFlash& cell = *holder.cell(0);
    cell.SetData(3, QString(), QStringLiteral("name"), QString(), QStringLiteral("10"), 5);
    EXPECT_FALSE(cell.IsFree());
    EXPECT_EQ(cell.backgroundPicture(), QStringLiteral(":/StarFlash/bg_3s"));
    cell.tickMain();
    // isHidden tells the label's own state; isVisible would be false for a shown label too,
    // because the cell itself is not on the screen.
    EXPECT_FALSE(label(cell, "m_firstEnterLabel")->isHidden());
    cell.tickMain();
    EXPECT_TRUE(label(cell, "m_firstEnterLabel")->isHidden());
    EXPECT_FALSE(label(cell, "m_halfNorBgLabel")->isHidden());
    cell.tickMain();
    for (const char* name : {"m_normalBgLabel", "m_nobelLabel", "m_userNameLabel", "m_sendLabel",
                             "m_giftPicLabel", "m_giftNumLabel", "m_geLabel"}) {
        EXPECT_FALSE(label(cell, name)->isHidden()) << name;
    }
    cell.tickMain();
    EXPECT_TRUE(StarFlashTestAccess::starMoving(cell));
    EXPECT_FALSE(label(cell, "m_conSendLabel")->isHidden());
    // The star runs from x 69 to the background's right edge (441).
    for (int tick = 1; tick < 372; ++tick) {
        // The way is 441 - 69 = 372 steps, one a tick. The loop makes 371 of them, so the star
        // must still be moving after it and the next tick ends the run.
        cell.tickStar();
        cell.tickMain(); // waits while the star moves
    }
    EXPECT_TRUE(StarFlashTestAccess::starMoving(cell));
    // SetData starts at step 1 and four ticks make it 5. The main ticks given during the star's
    // run must not have moved it further.
    EXPECT_EQ(StarFlashTestAccess::mainStep(cell), 5);
    cell.tickStar();
    EXPECT_FALSE(StarFlashTestAccess::starMoving(cell));
    EXPECT_EQ(label(cell, "m_starLabel")->pos(), QPoint(69, 13));
    cell.tickMain();
    EXPECT_FALSE(label(cell, "m_leaveLabel")->isHidden());
    EXPECT_FALSE(cell.IsFree());
    cell.tickMain();
    EXPECT_TRUE(cell.IsFree());
    EXPECT_TRUE(label(cell, "m_leaveLabel")->isHidden());
    EXPECT_EQ(cell.comboNumber(), 0);
}

TEST_F(FlashTest, ComboNumbersGetOneDigitPicturePerDigit)
{
    struct Case
    {
        int combo;
        std::vector<const char*> digits;
        bool sign;
    };
    // 0 and 1 count as no combo: they have neither digits nor the sign. 150 ends in a zero, which
    // must get its picture like the other digits.
    const Case cases[] = {
        {0, {}, false},
        {1, {}, false},
        {7, {":/StarFlash/pic_7"}, true},
        {23, {":/StarFlash/pic_2", ":/StarFlash/pic_3"}, true},
        {150, {":/StarFlash/pic_1", ":/StarFlash/pic_5", ":/StarFlash/pic_0"}, true}};
    for (const Case& c : cases) {
        // A new cell for each case keeps the digits of the case before out of the result.
        StarFlash cell;
        cell.stopClocks();
        cell.SetData(1, QString(), QStringLiteral("n"), QString(), QStringLiteral("1"), c.combo);
        // All three places are looked at, so a digit too many fails as well as a missing one.
        for (int i = 0; i < 3; ++i) {
            const bool expected = static_cast<std::size_t>(i) < c.digits.size();
            EXPECT_EQ(StarFlashTestAccess::hasDigit(cell, i), expected) << c.combo << " digit " << i;
            if (expected) {
                EXPECT_EQ(StarFlashTestAccess::digitPicture(cell, i),
                          QLatin1String(c.digits[static_cast<std::size_t>(i)]));
            }
        }
        for (int i = 0; i < 4; ++i) {
            cell.tickMain();
        }
        EXPECT_EQ(!label(cell, "m_conSendLabel")->isHidden(), c.sign) << c.combo;
    }
}

// For 23, ticks 1 to 3 play the sign, 4 and 5 the first digit, 6 and 7 the second. Ticks 8 and 9
// find no third digit, so its label must stay hidden.
TEST_F(FlashTest, TheComboAnimationShowsTheSignAndOnlyTheDigitsThatExist)
{
    StarFlash& cell = *holder.cell(1);
    cell.SetData(2, QString(), QStringLiteral("n"), QString(), QStringLiteral("1"), 23);
    for (int i = 0; i < 4; ++i) {
        cell.tickMain();
    }
    cell.tickCombo();
    EXPECT_EQ(label(cell, "m_conSendLabel")->size(), QSize(25, 15));
    cell.tickCombo();
    EXPECT_FALSE(label(cell, "m_maxXLabel")->isHidden());
    cell.tickCombo();
    EXPECT_TRUE(label(cell, "m_maxXLabel")->isHidden());
    EXPECT_EQ(label(cell, "m_conSendLabel")->size(), QSize(35, 32));
    cell.tickCombo();
    EXPECT_FALSE(label(cell, "m_nNum1Label")->isHidden());
    cell.tickCombo();
    EXPECT_EQ(label(cell, "m_nNum1Label")->size(), QSize(26, 34));
    cell.tickCombo();
    cell.tickCombo();
    EXPECT_FALSE(label(cell, "m_nNum2Label")->isHidden());
    EXPECT_EQ(label(cell, "m_nNum2Label")->size(), QSize(26, 34));
    cell.tickCombo();
    cell.tickCombo();
    EXPECT_TRUE(label(cell, "m_nNum3Label")->isHidden());
}

TEST_F(FlashTest, LongNamesAreElidedAndLevelsOutsideTheRangeHaveNoBackground)
{
    StarFlash& cell = *holder.cell(2);
    const QString name(60, QLatin1Char('W'));
    cell.SetData(9, QString(), name, QString(), QStringLiteral("1"), 0);
    const QString shown = label(cell, "m_userNameLabel")->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // Glyph widths depend on the machine's font, so the test bounds the pixel width in the label's
    // own font and does not compare the cut text.
    EXPECT_LE(QFontMetrics(label(cell, "m_userNameLabel")->font()).horizontalAdvance(shown), 90);
    EXPECT_TRUE(cell.backgroundPicture().isEmpty());
}

TEST_F(FlashTest, HolderSlotsOutsideZeroToTwoAreNeverFreeAndNeverFilled)
{
    EXPECT_TRUE(holder.IsSlotFree(0));
    EXPECT_FALSE(holder.IsSlotFree(3));
    EXPECT_FALSE(holder.IsSlotFree(-1));
    // A slot out of range must be ignored, not mapped to one of the three cells.
    holder.ShowFlash(3, 1, QString(), QStringLiteral("n"), QString(), QStringLiteral("1"), 2);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(holder.IsSlotFree(slot)) << slot;
    }
}

TEST_F(FlashTest, ASecondBannerOnAPlayingCellRestartsIt)
{
    StarFlash& cell = *holder.cell(0);
    cell.SetData(1, QString(), QStringLiteral("first"), QString(), QStringLiteral("1"), 2);
    cell.tickMain();
    cell.tickMain();
    cell.SetData(2, QString(), QStringLiteral("second"), QString(), QStringLiteral("1"), 3);
    // SetData on a busy cell goes back to step 1 at once; it does not wait for the first banner to
    // end.
    EXPECT_EQ(StarFlashTestAccess::mainStep(cell), 1);
    EXPECT_EQ(label(cell, "m_userNameLabel")->text(), QStringLiteral("second"));
}

TEST_F(FlashTest, FourCombosFillThreeCellsAndTheFourthWaitsForAFreeOne)
{
    FlashReceiver receiver(holder);
    QGiftFlashThread worker;
    worker.SetFlashWidget(&holder);
    worker.SetFlashWidget(nullptr); // keeps the holder
    QObject::connect(
        &worker, &QGiftFlashThread::GiftRecvFlashSignal, &receiver,
        [&receiver](int slot, RECV_GIFT_INFO_CONTINUE info) { receiver.receive(slot, info); },
        Qt::BlockingQueuedConnection);
    for (const char* name : {"a", "b", "c", "d"}) {
        appendCombo(combo(QLatin1String(name), 2));
    }
    worker.Start();
    // Deliveries are served only while such a wait runs the event loop. The blocking connection
    // holds the worker in each one until receive returns.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return receiver.filled.size() == 3; }));
    EXPECT_EQ(receiver.filled, (std::vector<int>{0, 1, 2}));
    // Nothing is free: the fourth stays at the front of the list.
    EXPECT_FALSE(testsupport::qtWaitUntil([&] { return receiver.filled.size() == 4; }, 100));
    EXPECT_EQ(comboCount(), 1);
    // Freeing the middle cell shows that the worker searches for a free slot and does not simply
    // count on from the last one.
    playToEnd(*holder.cell(1));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return receiver.filled.size() == 4; }));
    EXPECT_EQ(receiver.filled.back(), 1);
    EXPECT_EQ(receiver.names.back(), QStringLiteral("d"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return worker.isFinished(); }));
    EXPECT_EQ(comboCount(), 0);
    worker.StopAndWait(&receiver);
}

// The worker sits in a blocking delivery to this very thread, so a plain wait here would never
// return. The undelivered record must stay in the list.
TEST_F(FlashTest, StoppingDropsADeliveryThatTheGuiThreadWillNotServe)
{
    FlashReceiver receiver(holder);
    QGiftFlashThread worker;
    worker.SetFlashWidget(&holder);
    QObject::connect(
        &worker, &QGiftFlashThread::GiftRecvFlashSignal, &receiver,
        [&receiver](int slot, RECV_GIFT_INFO_CONTINUE info) { receiver.receive(slot, info); },
        Qt::BlockingQueuedConnection);
    appendCombo(combo(QStringLiteral("a"), 1));
    worker.Start();
    ASSERT_TRUE(worker.isRunning());
    worker.StopAndWait(&receiver); // no event loop ran: the delivery was pending
    EXPECT_TRUE(worker.isFinished());
    EXPECT_TRUE(receiver.filled.empty());
    EXPECT_EQ(comboCount(), 1);
    worker.Start(); // a stopped worker starts no new pass
    EXPECT_FALSE(worker.isRunning());
}

// ---- Marquee ----------------------------------------------------------------------------

TEST_F(FlashTest, ClocksRunOnlyWhileABannerPlays)
{
    // This cell is not one of the holder's, whose clocks the fixture stops, so it shows the state
    // a cell is built in.
    StarFlash cell;
    // An idle cell wakes nobody.
    EXPECT_FALSE(StarFlashTestAccess::clocksRunning(cell));
    int timerEvents = 0;
    struct Counter : QObject
    {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            *count += event->type() == QEvent::Timer ? 1 : 0;
            // Returning false lets the event go on to the cell; the filter counts without holding
            // up the clocks.
            return false;
        }
    } counter(&timerEvents);
    cell.installEventFilter(&counter);
    QTest::qWait(200); // a while with nothing to do
    EXPECT_EQ(timerEvents, 0);

    // A banner runs its clocks until it has ended, then stops them all.
    cell.SetData(2, QString(), QStringLiteral("giver"), QString(), QStringLiteral("9"), 12);
    EXPECT_TRUE(StarFlashTestAccess::clocksRunning(cell));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return timerEvents > 0; }));
    playToEnd(cell);
    EXPECT_TRUE(cell.IsFree());
    EXPECT_FALSE(StarFlashTestAccess::clocksRunning(cell));
    const int afterEnd = timerEvents;
    QTest::qWait(200); // a while with nothing to do
    EXPECT_EQ(timerEvents, afterEnd);
}

TEST(GiftAreaTicker, AnEmptyTextPaintsNothingAndKeepsTheOffsetAtZero)
{
    Ticker ticker;
    ticker.resize(200, 20);
    // An empty text has a width of 0, so there is no distance to scroll and nothing to wrap at.
    ticker.setText(QString());
    for (int i = 0; i < 5; ++i) {
        ticker.step();
        EXPECT_EQ(ticker.offset(), 0);
    }
    QImage blank(ticker.size(), QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    QImage shot = ticker.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The comparison picture is filled with the colour of one corner, so equality means that every
    // pixel has that colour.
    QImage background = shot;
    background.fill(shot.pixel(0, 0));
    EXPECT_EQ(shot, background);
}

TEST(GiftAreaTicker, AfterOneTextWidthOfStepsThePictureRepeats)
{
    Ticker ticker;
    ticker.resize(300, 20);
    ticker.setText(QStringLiteral("ab "));
    EXPECT_EQ(ticker.text(), QStringLiteral("ab "));
    const int width = ticker.fontMetrics().horizontalAdvance(ticker.text());
    // With a width of 1 the single step below would already wrap to 0, and the offset could not be
    // seen at 1.
    ASSERT_GT(width, 1);
    const QImage first = ticker.grab().toImage();
    ticker.step();
    EXPECT_EQ(ticker.offset(), 1);
    EXPECT_NE(ticker.grab().toImage(), first);
    // The count starts at 1 because one step is already made. With a width of 20, the 19 steps
    // here make 20 in all, which wraps the offset to 0.
    for (int i = 1; i < width; ++i) {
        ticker.step();
    }
    EXPECT_EQ(ticker.offset(), 0);
    EXPECT_EQ(ticker.grab().toImage(), first);
}

TEST(GiftAreaTicker, ScrollsOnlyWhileShownAndKeepsItsOffset)
{
    Ticker ticker;
    EXPECT_EQ(ticker.text(), QStringLiteral("是孤舟就该忍下满帆的寂寞！！！     "));
    // An id of 0 means that no timer runs: showing starts one and hiding ends it.
    EXPECT_EQ(ticker.timerId(), 0);
    ticker.show();
    EXPECT_NE(ticker.timerId(), 0);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return ticker.offset() > 0; }));
    ticker.hide();
    EXPECT_EQ(ticker.timerId(), 0);
    const int offset = ticker.offset();
    // A new text set while hidden changes the size hint but does not send the scrolling back to
    // its start.
    ticker.setText(QStringLiteral("other"));
    ticker.show();
    EXPECT_EQ(ticker.offset(), offset);
    EXPECT_EQ(ticker.sizeHint(), ticker.fontMetrics().size(0, QStringLiteral("other")));
}
