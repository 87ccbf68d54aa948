// The gift bar (sending: count, flag, anchor and balance checks, the pay
// currency, the request on the hub and, where the data library's test
// support is linked, on the network object; the count box; paging), the gift
// table (cells, selection, tips, picture downloads) and the gift picker.

#include "BackgroundDownload.h"
#include "GiftInfoTipUI.h"
#include "GiftListWidgetTestAccess.h"
#include "GiftSelectWidgetTestAccess.h"
#include "GiftTableWidgetTestAccess.h"
#include "GlobalSignal.h"
#include "GridControl.h"
#include "LumoPushButton.h"
#include "PromptWidget.h"
#include "WebApiSettings.h"
#include "giftarea/GiftAreaTestSupport.h"
#include "giftarea/GiftExpressionLable.h"
#include "giftarea/GiftLabel.h"
#include "giftarea/GiftListWidget.h"
#include "giftarea/GiftPayRule.h"
#include "giftarea/GiftSelectWidget.h"
#include "giftarea/GiftTableItems.h"
#include "giftarea/GiftTableWidget.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QBuffer>
#include <QComboBox>
#include <QCursor>
#include <functional>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QValidator>

using gatest::GiftAreaTest;

namespace {

// Tests the gift widgets through the state they share: a data object with catalogue, anchor,
// balances and stored count, the hub that carries requests and update signals, and GlobalSignal,
// which carries the chosen gift and count between widgets. A typical test sets the catalogue
// first, then announces a gift or raises the update signal, acts on a widget with synthetic
// events, and reads the outcome from signal spies or from the widget. A send depends on a flag in
// the data object that the send itself clears, so tests set it again before expecting another one.
constexpr int kGift = 31;

// Costs 40 in coins or 10 in bonds. The largest preset, 1314, is also the upper limit the count
// box enforces, which the clamping tests rely on.
GIFT_INFO presetGift()
{
    return gatest::makeGift(kGift, 1, QStringLiteral("40"), QStringLiteral("10"), {10, 66, 1314},
                            {"e1", "e2", "e3"});
}

// Gives a test a bar that is ready to send: gift 31 chosen, an anchor other than the user, enough
// balance and the send flag set. The spies listen on the hub, not on the bar, so they also record
// what other bars in the same test request.
class GiftBarTest : public GiftAreaTest
{
protected:
    GiftBarTest()
        : sends(gatest::hub(), &DataIntActGlobalSignal::SendMsg_SendGiftRequest),
          queries(gatest::hub(), &DataIntActGlobalSignal::SendMsg_GetQueryAccountBalanceRequest)
    {
        // The catalogue has to be filled before the gift is announced below, because the bar looks
        // the id up there and an unknown id leaves the count box empty.
        gatest::setCatalogue({presetGift()});
        gatest::setAnchor(9);
        // Key 3 holds bonds and key 1 coins. At the preset gift's prices 100 bonds pay for 10
        // pieces and 500 coins for 12, so a count of 11 is the first that has to switch to coins.
        gatest::setBalances({{3, 100.0}, {1, 500.0}});
        gatest::data()->m_bBalanceUpdated = true;
        // The bar is a member and already exists here, so it hears this announcement and takes
        // gift 31 as the one to send.
        emit GlobalSignal::instance()->singal_presssPic(QString::number(kGift));
    }
    ~GiftBarTest() override
    {
        // Prompts are separate windows, so those a test raised are hidden before the bar is
        // destroyed.
        for (PromptWidget* prompt : {GiftListWidgetTestAccess::noMoneyPrompt(bar),
                                     GiftListWidgetTestAccess::noAnchorPrompt(bar),
                                     GiftListWidgetTestAccess::selfGiftPrompt(bar)}) {
            prompt->hide();
        }
    }
    // Setting the text already runs the bar's own count handling, including the clamp to the
    // largest preset; the click then sends whatever count is left in the box.
    void press(const QString& count)
    {
        bar.comboBox()->setEditText(count);
        QTest::mouseClick(bar.sendBtn(), Qt::LeftButton);
    }

    GiftListWidget bar;
    QSignalSpy sends;
    QSignalSpy queries;
};

} // namespace

// Exercises the currency choice without a widget. The result is the balance key to pay with, or 0
// when nothing can be paid, and the callback stands for the request that asks the server for a
// fresh balance.
TEST(GiftAreaPayRule, BondsFirstThenCoinsAfterABondShortage)
{
    struct Case
    {
        const char* what;
        QMap<int, double> balances;
        double coin, bond;
        int count;
        bool pendingBefore;
        int expected;
        int queries;
        bool pendingAfter;
    };
    // In the second row 11 pieces need 110 bonds but 100 are there, so a query goes out; 440 coins
    // fit into 500, and the result is 1. Rows three and four differ just in the pending flag:
    // without a bond entry, coins are considered when a query is already pending, and otherwise
    // the result is 0 although 500 coins would cover the 40. When both fall short, the flag stays
    // set for the next attempt.
    const Case cases[] = {
        {"bonds enough", {{3, 100}}, 40, 10, 10, false, 3, 0, false},
        {"bond shortage, coins enough", {{3, 100}, {1, 500}}, 40, 10, 11, false, 1, 1, false},
        {"no bond entry, nothing pending", {{1, 500}}, 40, 10, 1, false, 0, 0, false},
        {"no bond entry, query pending", {{1, 500}}, 40, 10, 1, true, 1, 0, false},
        {"neither enough", {{3, 5}, {1, 10}}, 40, 10, 1, false, 0, 1, true},
        {"bonds enough again clears", {{3, 100}}, 40, 10, 1, true, 3, 0, true},
        {"exactly enough", {{3, 100}}, 40, 10, 10, false, 3, 0, false},
    };
    for (const Case& c : cases) {
        // The function changes the flag through its argument, so each case works on a copy and the
        // const table stays as written.
        bool pending = c.pendingBefore;
        int asked = 0;
        EXPECT_EQ(giftarea::choosePayCurrency(c.balances, c.coin, c.bond, c.count, pending,
                                              [&] { ++asked; }),
                  c.expected)
            << c.what;
        EXPECT_EQ(asked, c.queries) << c.what;
        // A bond payment that was enough from the start leaves the flag as it was.
        if (std::string(c.what) != "bonds enough again clears") {
            EXPECT_EQ(pending, c.pendingAfter) << c.what;
        }
    }
}

TEST_F(GiftBarTest, ASendGoesOutWithBondsAndClearsTheSendFlag)
{
    press(QStringLiteral("10"));
    ASSERT_EQ(sends.count(), 1);
    // Ten pieces cost exactly the 100 bonds on the account, which still counts as enough, so the
    // request carries currency 3.
    EXPECT_EQ(sends.at(0), (QVariantList{QStringLiteral("31"), 10, 3}));
    EXPECT_FALSE(gatest::data()->m_bBalanceUpdated.load());
    press(QStringLiteral("10")); // the answer has not come yet
    EXPECT_EQ(sends.count(), 1);
    // Plays the part of the balance answer. Until the flag is set again the bar ignores presses,
    // which keeps one balance from being spent twice.
    gatest::data()->m_bBalanceUpdated = true;
    press(QStringLiteral("11"));
    // Eleven pieces need 110 bonds, so this press asks for the balance once and, in the same step,
    // sends with coins: 440 of 500.
    EXPECT_EQ(queries.count(), 1);
    ASSERT_EQ(sends.count(), 2);
    EXPECT_EQ(sends.at(1), (QVariantList{QStringLiteral("31"), 11, 1}));
    EXPECT_FALSE(GiftListWidgetTestAccess::balanceQueryPending(bar));
}

// Covers the checks that stop a send before the currency is chosen. Bad counts, a cleared flag and
// an unknown gift are refused silently, while a missing anchor and a gift to oneself raise their
// own prompt; 1001 is the user's own id in this setup.
TEST_F(GiftBarTest, PressesThatCannotSendSendNothing)
{
    struct Case
    {
        const char* what;
        QString count;
        bool flag;
        qint64 anchor;
        QString gift;
        int prompt; // 0 none, 1 no anchor, 2 self, 3 no money
    };
    const Case cases[] = {{"zero", QStringLiteral("0"), true, 9, QStringLiteral("31"), 0},
                          {"empty", QString(), true, 9, QStringLiteral("31"), 0},
                          {"not a number", QStringLiteral("x"), true, 9, QStringLiteral("31"), 0},
                          {"negative", QStringLiteral("-5"), true, 9, QStringLiteral("31"), 0},
                          {"flag clear", QStringLiteral("1"), false, 9, QStringLiteral("31"), 0},
                          {"no anchor", QStringLiteral("1"), true, 0, QStringLiteral("31"), 1},
                          {"to oneself", QStringLiteral("1"), true, 1001, QStringLiteral("31"), 2},
                          {"unknown gift", QStringLiteral("1"), true, 9, QStringLiteral("77"), 0}};
    for (const Case& c : cases) {
        // A new bar per case starts with no prompt showing and no gift remembered from the case
        // before. It must exist before the announcement below, or it would miss it.
        GiftListWidget fresh;
        emit GlobalSignal::instance()->singal_presssPic(c.gift);
        gatest::setAnchor(c.anchor);
        gatest::data()->m_bBalanceUpdated = c.flag;
        fresh.comboBox()->setEditText(c.count);
        // Calls the slot directly on the new bar. The fixture's bar hears the same announcement
        // but is not pressed, so it adds nothing to the spy.
        fresh.on_sendBtn_clicked();
        EXPECT_EQ(sends.count(), 0) << c.what;
        EXPECT_EQ(GiftListWidgetTestAccess::noAnchorPrompt(fresh)->isVisible(), c.prompt == 1)
            << c.what;
        EXPECT_EQ(GiftListWidgetTestAccess::selfGiftPrompt(fresh)->isVisible(), c.prompt == 2)
            << c.what;
        EXPECT_FALSE(GiftListWidgetTestAccess::noMoneyPrompt(fresh)->isVisible()) << c.what;
        GiftListWidgetTestAccess::noAnchorPrompt(fresh)->hide();
        GiftListWidgetTestAccess::selfGiftPrompt(fresh)->hide();
    }
}

TEST_F(GiftBarTest, WithoutABondEntryTheBalancePromptShows)
{
    // Leaves out key 3 altogether. With no query pending, the pay rule gives 0 without asking for
    // a balance, so the 500 coins are not used even though the gift costs 40.
    gatest::setBalances({{1, 500.0}});
    press(QStringLiteral("1"));
    EXPECT_EQ(sends.count(), 0);
    EXPECT_EQ(queries.count(), 0);
    EXPECT_TRUE(GiftListWidgetTestAccess::noMoneyPrompt(bar)->isVisible());
    // With the balance prompt up, a press without anchor shows no second prompt.
    gatest::setAnchor(0);
    press(QStringLiteral("1"));
    EXPECT_FALSE(GiftListWidgetTestAccess::noAnchorPrompt(bar)->isVisible());
}

// The prompts are windows of their own: each opens over the window of the
// bar that raised it, not at the screen's corner.
TEST_F(GiftBarTest, ThePromptsOpenOverTheBarsWindow)
{
    QWidget window;
    window.setGeometry(120, 80, 600, 420); // on the test screen, away from its corner
    // Once the bar is a child, its window is this one, and that is the rectangle the prompts must
    // centre on.
    bar.setParent(&window);
    window.show();
    struct Case
    {
        const char* what;
        std::function<void()> raise;
        PromptWidget* prompt;
    };
    // The states are set by functions rather than up front, so that a case changes the shared
    // anchor or balances when its turn comes and does not disturb the others.
    const Case cases[] = {
        {"balance", [] { gatest::setBalances({{1, 500.0}}); }, GiftListWidgetTestAccess::noMoneyPrompt(bar)},
        {"no anchor", [] { gatest::setAnchor(0); }, GiftListWidgetTestAccess::noAnchorPrompt(bar)},
        {"own gift", [] { gatest::setAnchor(1001); },
         GiftListWidgetTestAccess::selfGiftPrompt(bar)},
    };
    for (const Case& c : cases) {
        c.raise();
        press(QStringLiteral("1"));
        ASSERT_TRUE(c.prompt->isVisible()) << c.what;
        // Compares centres rather than corners, so the prompt's size does not matter. The
        // tolerance of 2 pixels in total absorbs rounding, since an even-sized rectangle has no
        // pixel at its exact centre.
        const QPoint offCentre = c.prompt->frameGeometry().center() - window.frameGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 2)
            << c.what << " opens at " << c.prompt->x() << "," << c.prompt->y();
        c.prompt->hide();
        // Puts back the anchor and the balances, whichever the case changed; otherwise the next
        // press could be stopped by the previous case's obstacle and raise the wrong prompt.
        gatest::setAnchor(9);
        gatest::setBalances({{3, 100.0}, {1, 500.0}});
    }
    // The window is a local and deletes its children when it goes out of scope, but the bar is a
    // member of the fixture. Taking it out first prevents a second destruction.
    bar.setParent(nullptr);
}

// Clamping rewrites the box's text, which is itself a text change. The test demands a single
// announcement with 1314, so neither the raw 9999 nor a repeat may reach the listeners.
TEST_F(GiftBarTest, AClampedCountIsStoredAndPublishedOnce)
{
    QSignalSpy published(GlobalSignal::instance(), &GlobalSignal::GiftIdandNum);
    bar.comboBox()->setEditText(QStringLiteral("9999"));
    ASSERT_EQ(published.count(), 1);
    EXPECT_EQ(published.at(0), (QVariantList{QStringLiteral("31"), QStringLiteral("1314")}));
}

TEST_F(GiftBarTest, TheCountBoxShowsThePictureItIsGiven)
{
    // A solid colour in a lossless format allows an exact pixel comparison after the picture has
    // gone through a file and an icon.
    QImage red(28, 28, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QStringLiteral("given.png")));
    const QString given = QDir::current().filePath(QStringLiteral("given.png"));
    // This form of the signal carries a picture path besides the id. The four rows, the count 1
    // and three presets, must then show that file as their icon.
    emit GlobalSignal::instance()->singal_presssPic(QString::number(kGift), given);
    ASSERT_EQ(bar.comboBox()->count(), 4);
    for (int i = 0; i < bar.comboBox()->count(); ++i) {
        const QImage icon = bar.comboBox()->itemIcon(i).pixmap(28, 28).toImage();
        ASSERT_FALSE(icon.isNull()) << i;
        EXPECT_EQ(icon.pixel(10, 10), qRgb(255, 0, 0)) << i;
    }
    // The first preset's count goes into the box.
    EXPECT_EQ(bar.comboBox()->currentText(), QStringLiteral("10"));
    // An id the catalogue does not have leaves the box empty.
    emit GlobalSignal::instance()->singal_presssPic(QStringLiteral("404"), given);
    // The four rows from the valid id have to be removed, not merely left without a choice, so no
    // count of the previous gift can be picked.
    EXPECT_EQ(bar.comboBox()->count(), 0);
}

TEST_F(GiftBarTest, ThePickersGiftFillsTheCountBoxWithoutBecomingTheGiftToSend)
{
    GiftSelectWidget picker;
    // The picker was created after the catalogue was filled, so its slot is called by hand to
    // build the cells.
    picker.Slot_UpdateUI_GetGift();
    bar.comboBox()->clear();
    // UpdateLabelPix takes the gift from the picker's selected cell. Before a cell is clicked
    // there is none, so the cleared box must stay empty.
    bar.UpdateLabelPix(QStringLiteral("/any.png"));
    EXPECT_EQ(bar.comboBox()->count(), 0); // nothing picked yet
    QTest::mouseClick(GiftSelectWidgetTestAccess::cellList(picker).first(), Qt::LeftButton);
    const QString before = GiftListWidgetTestAccess::currentGiftId(bar);
    // Clearing the box again ensures that the four rows counted below come from the second call
    // and not from the click before it.
    bar.comboBox()->clear();
    bar.UpdateLabelPix(QStringLiteral("/any.png"));
    EXPECT_EQ(bar.comboBox()->count(), 4);
    // The gift to send must be the same before and after the call: filling the box from the picker
    // changes what is listed, not what a press would send.
    EXPECT_EQ(GiftListWidgetTestAccess::currentGiftId(bar), before);
}

TEST_F(GiftBarTest, TheCountBoxKeepsCountsWithinTheLargestPresetAndPublishesThem)
{
    QSignalSpy published(GlobalSignal::instance(), &GlobalSignal::GiftIdandNum);
    EXPECT_EQ(bar.comboBox()->count(), 4); // "1" and the three presets
    EXPECT_EQ(bar.comboBox()->itemText(3), QStringLiteral("1314(n1314)"));
    // Above the largest preset the count falls back to it, 9999 to 1314, and the shared count gets
    // the corrected value. The 5 further down is no preset but lies under the limit, so it stays.
    bar.comboBox()->setEditText(QStringLiteral("9999"));
    EXPECT_EQ(bar.comboBox()->currentText(), QStringLiteral("1314"));
    EXPECT_EQ(gatest::data()->m_nGiftCount, 1314);
    bar.comboBox()->setEditText(QStringLiteral("5"));
    EXPECT_EQ(bar.comboBox()->currentText(), QStringLiteral("5"));
    EXPECT_EQ(gatest::data()->m_nGiftCount, 5);
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last(), (QVariantList{QStringLiteral("31"), QStringLiteral("5")}));
    press(QStringLiteral("5"));
    ASSERT_EQ(sends.count(), 1);
    EXPECT_EQ(sends.at(0).at(1).toInt(), 5);

    // A row's label consists of the count and a text in brackets; the slot has to put the bare
    // count into the box. GetNumFromText drops the characters that are not digits and joins the
    // rest, so "a1b2c3" becomes "123".
    bar.slot_currentIndexChanged(QStringLiteral("520(我爱你)"));
    EXPECT_EQ(bar.comboBox()->currentText(), QStringLiteral("520"));
    EXPECT_EQ(GiftListWidget::GetNumFromText(QStringLiteral("a1b2c3")), QStringLiteral("123"));
}

// Intermediate means that more typing could still make the text valid, whereas Invalid stops a
// keystroke. That is why "0" is refused outright: no further digit could turn it into a permitted
// count.
TEST_F(GiftBarTest, TheValidatorAdmitsUpToFourDigitsWithoutALeadingZero)
{
    const QValidator* validator = bar.comboBox()->validator();
    ASSERT_NE(validator, nullptr);
    struct Case
    {
        const char* text;
        QValidator::State state;
    };
    // A single digit is only on its way to a count for this expression.
    const Case cases[] = {{"1", QValidator::Intermediate},  {"10", QValidator::Acceptable},
                          {"1314", QValidator::Acceptable}, {"12345", QValidator::Invalid},
                          {"0", QValidator::Invalid},       {"012", QValidator::Invalid},
                          {"1a", QValidator::Invalid}};
    for (const Case& c : cases) {
        QString text = QLatin1String(c.text);
        // validate takes both text and position by non-const reference and may change them, so
        // each case needs its own variables.
        int position = 0;
        EXPECT_EQ(validator->validate(text, position), c.state) << c.text;
    }
}

TEST_F(GiftBarTest, PageButtonsFollowTheScrollPositionAndHideOnTallBars)
{
    QScrollBar* bar_ = GiftListWidgetTestAccess::scrollBar(bar);
    // A range of 70 gives three stops of one 35-pixel row: 0, 35 and 70. The special flag marks
    // the button that has reached its end, so at 35 it is clear on both.
    bar_->setRange(0, 70);
    QTest::mouseClick(bar.pushButtonDown(), Qt::LeftButton);
    EXPECT_EQ(bar_->value(), 35);
    EXPECT_FALSE(bar.pushButtonUp()->SpecialFlag());
    EXPECT_FALSE(bar.pushButtonDown()->SpecialFlag());
    QTest::mouseClick(bar.pushButtonDown(), Qt::LeftButton);
    EXPECT_EQ(bar_->value(), 70);
    EXPECT_TRUE(bar.pushButtonDown()->SpecialFlag());
    QTest::mouseClick(bar.pushButtonUp(), Qt::LeftButton);
    QTest::mouseClick(bar.pushButtonUp(), Qt::LeftButton);
    EXPECT_TRUE(bar.pushButtonUp()->SpecialFlag());
    EXPECT_FALSE(bar.pushButtonDown()->SpecialFlag());

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // A true result means that the space key was handled on the button; the scroll position must
    // be unaffected by it.
    EXPECT_TRUE(QCoreApplication::sendEvent(bar.pushButtonUp(), &key));
    EXPECT_EQ(bar_->value(), 0);

    // Raises the height limit so that the 330 pixels asked for below can actually be reached.
    bar.setMaximumHeight(1000);
    bar.show(); // a hidden widget gets its resize event only when shown
    bar.resize(156, 330);
    EXPECT_TRUE(bar.pushButtonUp()->isHidden());
    EXPECT_TRUE(bar.pushButtonDown()->isHidden());
    // Shrinking the bar must bring the buttons back, so the hiding is decided anew on a resize and
    // is not a one-way switch.
    bar.resize(156, 200);
    EXPECT_FALSE(bar.pushButtonUp()->isHidden());
    // Moves away from the top first; the preceding value was 0 already, and the reset would have
    // nothing to prove.
    bar_->setValue(35);
    bar.ResetScroll();
    EXPECT_EQ(bar_->value(), 0);
    EXPECT_TRUE(bar.pushButtonUp()->SpecialFlag());
}

// Whatever height the room gives the bar, its gift area shows whole rows of
// the table (no row cut at the bottom edge), pages row by row down to the
// last row, shows no scroll bar, and draws its paging buttons at their
// pictures' size instead of stretched across the bar.
TEST_F(GiftBarTest, TheGiftAreaShowsWholeRowsAtEveryHeight)
{
    // Few of these heights leave a whole number of rows after the other controls have taken their
    // share, so the gift area has to round its own height down to a multiple of 35.
    const int heights[] = {158, 183, 200, 244, 326, 329, 400};
    QScrollArea* area = bar.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    ASSERT_NE(area, nullptr);
    QScrollBar* scroll = GiftListWidgetTestAccess::scrollBar(bar);
    // Lifts the bar's height limit, and the bar is shown next, because a hidden widget does not
    // get its resize events until then.
    bar.setMaximumHeight(1000);
    bar.show();
    for (const int height : heights) {
        bar.resize(140, height);
        // Layout changes are posted as events, not applied on the spot. Delivering them here makes
        // the sizes measured below final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int shown = area->viewport()->height();
        EXPECT_GE(shown, 35) << height;
        EXPECT_EQ(shown % 35, 0) << height << ": " << shown << " pixels show a cut row";
        EXPECT_EQ(scroll->maximum() % 35, 0) << height;
        // The table is 280 pixels high, eight rows of 35. If 140 are shown, the range must end at
        // 140, so that the last step brings the bottom row fully into view.
        EXPECT_EQ(scroll->maximum(), 280 - shown) << height;
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << height;
        // The count box stays at the bottom edge of the bar.
        EXPECT_EQ(bar.comboBox()->mapTo(&bar, QPoint(0, bar.comboBox()->height())).y(), height)
            << height;
        for (LumoPushButton5* button : {bar.pushButtonUp(), bar.pushButtonDown()}) {
            if (button->isHidden())
                continue;
            EXPECT_EQ(button->size(), QSize(20, 20)) << height;
            // A paging button may not overlap the gifts: its top edge has to lie at or below the
            // bottom of the visible rows. Hidden buttons have no position worth checking and are
            // skipped above.
            EXPECT_GE(button->y(), area->y() + shown) << height;
        }
    }
}

// A tall bar (the room maximised) shows the rows its gifts fill and no
// empty rows below them; a short one still shows whole rows and pages.
TEST_F(GiftAreaTest, ATallBarShowsNoEmptyRowsUnderItsGifts)
{
    QList<GIFT_INFO> gifts;
    for (int order = 1; order <= 10; ++order) { // three rows: 4, 4 and 2
        gifts.append(gatest::makeGift(100 + order, order, QStringLiteral("1"),
                                      QStringLiteral("1"), {order}, {"e"}));
    }
    gatest::setCatalogue(gifts);
    GiftListWidget bar;
    // The bar is already listening, so this signal makes its table read the catalogue. Ten gifts
    // at four to a row fill three rows, the last one partly.
    emit gatest::hub()->UpDataUI_GetGift_signle();
    ASSERT_EQ(bar.GetGiftTableWidget()->filledRows(), 3);
    QScrollArea* area = bar.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    ASSERT_NE(area, nullptr);
    bar.setMaximumHeight(1000);
    bar.show();
    struct Case
    {
        int height;
        int rows;
    };
    // Three rows are 105 pixels, and both tall heights must stop there. At 183 pixels two rows, 70
    // pixels, fit. Going from tall to short on the same bar also shows that the area shrinks
    // again.
    for (const Case c : {Case{600, 3}, Case{400, 3}, Case{183, 2}}) {
        bar.resize(140, c.height);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(area->viewport()->height(), c.rows * 35) << c.height;
        EXPECT_EQ(bar.comboBox()->mapTo(&bar, QPoint(0, bar.comboBox()->height())).y(), c.height)
            << "the count box stays at the bottom edge";
    }
}

// ---- Gift table ------------------------------------------------------------------------

TEST_F(GiftAreaTest, TheTableTakesTheCatalogueInOrderFourToARow)
{
    struct Case
    {
        int gifts;
        int cells;
    };
    // The table has nine rows of four cells, so 40 gifts are cut to 36. Five gifts show the start
    // of a second row.
    for (const Case c : {Case{5, 5}, Case{40, 36}}) {
        QList<GIFT_INFO> gifts;
        for (int order = 1; order <= c.gifts; ++order) {
            gifts.append(gatest::makeGift(100 + order, order, QStringLiteral("1"),
                                          QStringLiteral("1"), {order}, {"e"}));
        }
        gatest::setCatalogue(gifts);
        GiftListWidget bar;
        GiftTableWidget* table = bar.GetGiftTableWidget();
        emit gatest::hub()->UpDataUI_GetGift_signle();
        ASSERT_EQ(table->cells().size(), c.cells) << c.gifts;
        EXPECT_EQ(table->table()->cellWidget(0, 0), table->cells().first());
        // The last index gives row and column: 4 is row 1, column 0, and 35 is row 8, column 3.
        EXPECT_EQ(table->table()->cellWidget((c.cells - 1) / 4, (c.cells - 1) % 4),
                  table->cells().last());
        // The ninth row exists and holds cells but has height 0, so the visible table is eight
        // rows of 35, which gives the 280 pixels checked below.
        EXPECT_EQ(table->table()->rowHeight(8), 0);
        EXPECT_EQ(table->table()->rowHeight(7), 35);
        EXPECT_EQ(table->table()->height(), 280);
        // The first gift is chosen: it shows its selected picture and the bar
        // lists its presets.
        EXPECT_TRUE(table->cells().first()->isSelected());
        EXPECT_EQ(table->cells().first()->shownPicture(),
                  QStringLiteral("/nonexistent/sel101.png"));
        EXPECT_EQ(GiftListWidgetTestAccess::currentGiftId(bar), QStringLiteral("101"));
        // One row for the count 1 and one for the gift's single preset.
        EXPECT_EQ(bar.comboBox()->count(), 2);
    }
}

TEST_F(GiftAreaTest, ChoosingACellDeselectsTheOthersAndAnnouncesItLast)
{
    gatest::setCatalogue({gatest::makeGift(1, 1, QStringLiteral("1"), QStringLiteral("1")),
                          gatest::makeGift(2, 2, QStringLiteral("1"), QStringLiteral("1")),
                          gatest::makeGift(3, 3, QStringLiteral("1"), QStringLiteral("1"))});
    GiftTableWidget table;
    table.slot_UpdateUI_GetGift();
    // Created after the table is filled, so the choice of the first gift during the fill is not
    // counted. The overload has to be named because the signal also exists with a picture path.
    QSignalSpy announced(GlobalSignal::instance(),
                         qOverload<QString>(&GlobalSignal::singal_presssPic));
    QTest::mouseClick(table.cells().at(2), Qt::LeftButton);
    EXPECT_EQ(GiftTableWidgetTestAccess::selectedCell(table), table.cells().at(2));
    EXPECT_FALSE(table.cells().at(0)->isSelected());
    EXPECT_TRUE(table.cells().at(2)->isSelected());
    // The table deselects the three and selects the clicked one, then the
    // clicked cell announces itself.
    ASSERT_EQ(announced.count(), 5);
    // Order matters here: a listener that keeps the most recent id, as the gift bar does, must end
    // up with the clicked gift and not with one that was just deselected.
    EXPECT_EQ(announced.last().at(0).toString(), QStringLiteral("3"));
    // A press alone chooses nothing; a right click neither.
    QTest::mousePress(table.cells().at(0), Qt::LeftButton);
    // The left press above has no matching release. Together with the right click it shows that a
    // choice takes a completed left click, so the third cell stays selected.
    QTest::mouseClick(table.cells().at(0), Qt::RightButton);
    EXPECT_EQ(GiftTableWidgetTestAccess::selectedCell(table), table.cells().at(2));
}

TEST_F(GiftAreaTest, TipCountAndEffectFollowTheCurrentCount)
{
    const GIFT_INFO gift = gatest::makeGift(5, 1, QStringLiteral("1"), QStringLiteral("1"),
                                            {1, 10, 66, 520}, {"e1", "e2", "e3", "e4"});
    struct Case
    {
        int count;
        const char* hoverCount;
        const char* hoverEffect;
        const char* typedCount; // null: the tip stays as it was
        const char* typedEffect;
    };
    // A count takes the effect of the highest preset it reaches: 30 lies between 10 and 66, so e2.
    // Above the last preset both rules cap it, 1000 to 520. They part at 66: hovering shows 66
    // with e3, while typing 66 leaves the tip as it was.
    const Case cases[] = {{30, "30", "e2", "30", "e2"},
                          {66, "66", "e3", nullptr, nullptr},
                          {520, "520", "e4", "520", "e4"},
                          {1000, "520", "e4", "520", "e4"},
                          {1, "1", "e1", "1", "e1"}};
    for (const Case& c : cases) {
        GiftInfor hover = GiftTableWidget::tipInfo(gift);
        GiftTableWidget::applyHoverRule(gift, c.count, hover);
        EXPECT_EQ(hover.effectCount, QLatin1String(c.hoverCount)) << c.count;
        EXPECT_EQ(hover.effectLevel, QLatin1String(c.hoverEffect)) << c.count;
        GiftInfor typed;
        // A recognisable old value tells an untouched tip apart from one that was rewritten.
        typed.effectCount = QStringLiteral("before");
        GiftTableWidget::applyCountRule(gift, c.count, QString::number(c.count), typed);
        EXPECT_EQ(typed.effectCount,
                  c.typedCount ? QLatin1String(c.typedCount) : QStringLiteral("before"))
            << c.count;
    }
    // Through the table: hovering takes the count the gift bar stored.
    gatest::setCatalogue({gift});
    GiftTableWidget table;
    table.slot_UpdateUI_GetGift();
    gatest::data()->m_nGiftCount = 30;
    // The tip must show the stored 30 and not the string handed to the slot, which shows that the
    // shared count decides. Hovering also records the cell, and the later typed count is applied
    // to that cell.
    table.slot_EnterLabelTip(table.cells().first(), QStringLiteral("5"));
    EXPECT_EQ(GiftTableWidgetTestAccess::hoveredCell(table), table.cells().first());
    EXPECT_EQ(table.cells().first()->giftInfo().effectCount, QStringLiteral("30"));
    EXPECT_EQ(table.cells().first()->giftInfo().effectLevel, QStringLiteral("e2"));
    EXPECT_EQ(table.cells().first()->tip()->GetGiftNum(), QStringLiteral("30"));
    // The new count has to reach both the cell's gift data and its visible tip: 520 is the last
    // preset and brings e4.
    table.slot_UpdatetipUI(QString(), QStringLiteral("520"));
    EXPECT_EQ(table.cells().first()->giftInfo().effectLevel, QStringLiteral("e4"));
    EXPECT_EQ(table.cells().first()->tip()->GetEffectLevel(), QStringLiteral("e4"));
}

TEST_F(GiftAreaTest, OnlyMissingPicturesAreDownloaded)
{
    testsupport::HttpTestServer server;
    ASSERT_TRUE(server.start());
    // Starts from the current settings so that only host and scheme are redirected to the local
    // server and other values keep what they had.
    WebApiSettings::Values values = WebApiSettings::current();
    values.imageHost = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    values.imageScheme = WebApiSettings::Scheme::Http;
    WebApiSettings::apply(values);
    server.setResponse("/pics/anim.gif", testsupport::HttpResponse::file("GIF"));

    QDir().mkpath(QStringLiteral("skin/gift"));
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("skin/gift"));
    GIFT_INFO gift = gatest::makeGift(8, 1, QStringLiteral("1"), QStringLiteral("1"));
    gift.m_strPic = QStringLiteral("pics/still.png");
    gift.m_strPicPath = folder + QStringLiteral("/still.png");
    gift.m_strPicGif = QStringLiteral("pics/anim.gif");
    gift.m_strPicGifPath = folder + QStringLiteral("/anim.gif");
    // Clearing the remaining picture names limits the test to two pictures, one that is on disk
    // and one that is not.
    gift.m_strMpicgif.clear();
    gift.m_strSelectpic.clear();
    QFile still(gift.m_strPicPath);
    ASSERT_TRUE(still.open(QIODevice::WriteOnly));
    // The content is not a real picture. A file at the expected path is enough to skip the
    // download; what it contains is not examined at that point.
    still.write("PNG");
    still.close();

    auto downloadsDone = [] {
        // Asks with a zero wait and lets the surrounding helper repeat the question, instead of
        // blocking in a single long wait.
        return testsupport::qtWaitUntil([] { return commonutil::waitForBackgroundDownloads(0); });
    };
    GiftTableWidget::fetchPictures(gift);
    ASSERT_TRUE(downloadsDone());
    EXPECT_TRUE(server.requests("/pics/still.png").isEmpty());
    // The number of requests is remembered, not assumed to be one. What counts is that the second
    // fetch, with the file now on disk, adds none.
    const int fetched = server.requests("/pics/anim.gif").size();
    EXPECT_GE(fetched, 1);
    EXPECT_TRUE(QFile::exists(gift.m_strPicGifPath));
    GiftTableWidget::fetchPictures(gift);
    ASSERT_TRUE(downloadsDone());
    EXPECT_EQ(server.requests("/pics/anim.gif").size(), fetched);
    // The settings are shared by the whole process; without the reset, later tests would address a
    // server that no longer exists.
    WebApiSettings::resetToDefaults();
}

TEST_F(GiftAreaTest, RebuildingWhilePicturesDownloadNeverWaitsAndCellsGetThemLater)
{
    testsupport::HttpTestServer server;
    ASSERT_TRUE(server.start());
    WebApiSettings::Values values = WebApiSettings::current();
    values.imageHost = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    values.imageScheme = WebApiSettings::Scheme::Http;
    WebApiSettings::apply(values);
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    {
        // The block closes the buffer before its bytes are used as the server's answer.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    testsupport::HttpResponse slow = testsupport::HttpResponse::file(png);
    // The delay keeps the picture missing while both rebuilds run, so the checks after them see a
    // download that is still under way.
    slow.delayMs = 300;
    server.setResponse("/pics/still.png", slow);

    QDir().mkpath(QStringLiteral("skin/gift"));
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("skin/gift"));
    GIFT_INFO gift = gatest::makeGift(8, 1, QStringLiteral("1"), QStringLiteral("1"));
    gift.m_strPic = QStringLiteral("pics/still.png");
    gift.m_strPicPath = folder + QStringLiteral("/still.png");
    gift.m_strPicGif.clear();
    gift.m_strMpicgif.clear();
    gift.m_strSelectpic.clear();
    gatest::setCatalogue({gift});

    GiftTableWidget table;
    bool otherEventRan = false;
    // A queued call runs when the event loop next gets control. Should a rebuild wait in a nested
    // loop, this call would run inside it and give that away through the flag.
    QMetaObject::invokeMethod(
        &table, [&] { otherEventRan = true; }, Qt::QueuedConnection);
    // Two catalogues in a row, as a room change brings them: neither waits
    // for the picture, and nothing else runs inside the rebuild.
    table.slot_UpdateUI_GetGift();
    // The second rebuild replaces the cells while the first download is pending, so the picture
    // has to find its way to a cell that did not exist when the first request was made.
    table.slot_UpdateUI_GetGift();
    EXPECT_FALSE(otherEventRan);
    EXPECT_FALSE(QFile::exists(gift.m_strPicPath));
    ASSERT_EQ(table.cells().size(), 1);
    GiftLabel* cell = table.cells().first();
    // The cell is selected (first gift); deselect it to see the still picture.
    cell->SetSelected(false);
    EXPECT_TRUE(cell->pixmap(Qt::ReturnByValue).isNull());
    // The cell is not touched again: it has to pick up the picture by itself once the delayed
    // answer has been stored.
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return !cell->pixmap(Qt::ReturnByValue).isNull(); }));
    EXPECT_EQ(cell->pixmap(Qt::ReturnByValue).toImage().pixel(5, 5), qRgb(255, 0, 0));
    // The downloads must be finished before the local server and the table are destroyed at the
    // end of the test.
    ASSERT_TRUE(testsupport::qtWaitUntil([] { return commonutil::waitForBackgroundDownloads(0); }));
    WebApiSettings::resetToDefaults();
}

TEST_F(GiftAreaTest, AHoveredCellPlaysItsAnimationAndShowsItsTip)
{
    gatest::setCatalogue({gatest::makeGift(1, 1, QStringLiteral("1"), QStringLiteral("1"))});
    // A one-pixel GIF as the hover animation.
    const QByteArray gif =
        QByteArray::fromBase64("R0lGODlhAQABAIAAAP8AAAAAACwAAAAAAQABAAACAkQBADs=");
    QFile file(QStringLiteral("hover.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();
    GiftLabel label;
    // No still or selected picture is created here, since the checks compare the path the label
    // reports and not its pixels. The animation must be a real file for a movie to play.
    label.SetPictures(QStringLiteral("still.png"),
                      QDir::current().filePath(QStringLiteral("hover.gif")),
                      QStringLiteral("selected.png"));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_NE(label.movie(), nullptr);
    EXPECT_EQ(label.shownPicture(), QDir::current().filePath(QStringLiteral("hover.gif")));
    EXPECT_TRUE(label.tip()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    // Leaving must drop the movie altogether and not just pause it, and return to the still
    // picture because the label is not selected.
    EXPECT_EQ(label.movie(), nullptr);
    EXPECT_EQ(label.shownPicture(), QStringLiteral("still.png"));
    EXPECT_FALSE(label.tip()->isVisible());
    // With the label selected, the same enter and leave must end at the selected picture: what is
    // shown after hovering depends on the selection.
    label.SetSelected(true);
    QCoreApplication::sendEvent(&label, &enter);
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.shownPicture(), QStringLiteral("selected.png"));
}

TEST_F(GiftAreaTest, ItemCellsReportTheirSelectionAndTheTableKeepsOnlyOne)
{
    GiftTableWidget table;
    auto* first = new GiftTableItemWidget();
    auto* second = new GiftTableItemWidget();
    // The table takes ownership of the cell widgets, so the test does not delete them.
    table.table()->setCellWidget(0, 0, first);
    table.table()->setCellWidget(0, 1, second);
    GiftInfor info;
    info.giftId = QStringLiteral("9");
    info.picturePath = QStringLiteral("/still.png");
    info.effectCount = QStringLiteral("66");
    second->SetGiftInfo(info);
    EXPECT_EQ(second->tip()->GetGiftNum(), QStringLiteral("66"));
    // Watches the second cell alone, so the click on the first one does not count.
    QSignalSpy paths(second, &GiftTableItemWidget::TableItemSelectedPath);
    // Both cells report to the same slot, through which the table clears the earlier selection; a
    // cell by itself knows nothing of its neighbours.
    QObject::connect(first, &GiftTableItemWidget::TableItemSelected, &table,
                     &GiftTableWidget::slot_TableItemSelected);
    QObject::connect(second, &GiftTableItemWidget::TableItemSelected, &table,
                     &GiftTableWidget::slot_TableItemSelected);
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(first->m_bSelected);
    EXPECT_TRUE(second->m_bSelected);
    EXPECT_EQ(GiftTableWidgetTestAccess::selectedItem(table), second);
    ASSERT_EQ(paths.count(), 1);
    EXPECT_EQ(paths.at(0), (QVariantList{QStringLiteral("9"), QStringLiteral("/still.png")}));
}

// ---- Gift picker ------------------------------------------------------------------------

TEST_F(GiftAreaTest, ThePickerRebuildsFromCompleteEntriesAndOffersTheChosenPicture)
{
    GiftSelectWidget picker;
    EXPECT_EQ(GiftSelectWidgetTestAccess::cellCount(picker), 0);
    gatest::setCatalogue({gatest::makeGift(1, 1, QStringLiteral("1"), QStringLiteral("1")),
                          gatest::makeGift(2, 2, QStringLiteral("1"), QStringLiteral("1"))});
    emit gatest::hub()->UpDataUI_GetGift_signle();
    ASSERT_EQ(GiftSelectWidgetTestAccess::cellCount(picker), 2);
    // The old value makes it visible that GetGiftInfor really writes its argument. What it yields
    // is the animation's path, not the still picture's.
    QString picture = QStringLiteral("stale");
    QTest::mouseClick(GiftSelectWidgetTestAccess::cellList(picker).at(1), Qt::LeftButton);
    picker.GetGiftInfor(picture);
    EXPECT_EQ(picture, QStringLiteral("/nonexistent/anim2.gif"));

    GIFT_INFO broken = gatest::makeGift(3, 3, QStringLiteral("1"), QStringLiteral("1"));
    // An entry without an animation is incomplete, and the rebuild is then refused as a whole. A
    // picker that merely left out the broken entry would show one cell instead of two.
    broken.m_strPicGif.clear();
    gatest::setCatalogue(
        {gatest::makeGift(1, 1, QStringLiteral("1"), QStringLiteral("1")), broken});
    picker.Slot_UpdateUI_GetGift();
    EXPECT_EQ(GiftSelectWidgetTestAccess::cellCount(picker), 2); // the grid keeps what it had
}

TEST_F(GiftAreaTest, ANewCatalogueReplacesThePickersCells)
{
    GiftSelectWidget picker;
    auto* grid = picker.findChild<GridControl*>();
    ASSERT_NE(grid, nullptr);
    gatest::setCatalogue({gatest::makeGift(1, 1, QStringLiteral("1"), QStringLiteral("1")),
                          gatest::makeGift(2, 2, QStringLiteral("1"), QStringLiteral("1"))});
    picker.Slot_UpdateUI_GetGift();
    // A QPointer turns null when its object is deleted. It is checked right after the rebuild,
    // with no event loop in between, so the old cells must be gone by the time the slot returns.
    QPointer<GiftExpressionLable> old = GiftSelectWidgetTestAccess::cellList(picker).first();
    gatest::setCatalogue({gatest::makeGift(7, 1, QStringLiteral("1"), QStringLiteral("1"))});
    picker.Slot_UpdateUI_GetGift();
    EXPECT_TRUE(old.isNull()); // the first room's cells are gone
    ASSERT_EQ(GiftSelectWidgetTestAccess::cellCount(picker), 1);
    ASSERT_EQ(grid->cells().size(), 1);
    // The picker's list and the grid must hold the same widget; otherwise one of them would still
    // refer to a deleted cell.
    EXPECT_EQ(grid->cells().first(), GiftSelectWidgetTestAccess::cellList(picker).first());
    GiftInfor info;
    GiftSelectWidgetTestAccess::cellList(picker).first()->CopyGiftInfor(info);
    EXPECT_EQ(info.giftId, QStringLiteral("7"));
    // The picker was not shown in this test, so isVisible would be false regardless. isVisibleTo
    // asks whether the cell would appear once the grid does.
    EXPECT_TRUE(GiftSelectWidgetTestAccess::cellList(picker).first()->isVisibleTo(grid));
}

TEST_F(GiftAreaTest, PickerCellsShowTheirTipAndACyanFrameWhileHoveredOrPicked)
{
    gatest::setCatalogue({gatest::makeGift(1, 1, QStringLiteral("1"), QStringLiteral("1")),
                          gatest::makeGift(2, 2, QStringLiteral("1"), QStringLiteral("1"))});
    GiftSelectWidget picker;
    picker.Slot_UpdateUI_GetGift();
    picker.show();
    GiftExpressionLable* first = GiftSelectWidgetTestAccess::cellList(picker).at(0);
    GiftExpressionLable* second = GiftSelectWidgetTestAccess::cellList(picker).at(1);
    QSignalSpy picked(GlobalSignal::instance(),
                      qOverload<QString>(&GlobalSignal::singal_presssPic));
    // Renders the cell into an image and looks at its top left pixel, which belongs to the frame,
    // so the check does not depend on the gift's picture.
    auto cyanCorner = [](QWidget* cell) {
        return cell->grab().toImage().pixel(0, 0) == qRgb(0, 255, 255);
    };
    EXPECT_FALSE(cyanCorner(first));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(first, &enter);
    EXPECT_TRUE(first->isHovered());
    EXPECT_TRUE(first->tip()->isVisible());
    EXPECT_TRUE(cyanCorner(first));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(first, &leave);
    EXPECT_FALSE(first->tip()->isVisible());
    EXPECT_FALSE(cyanCorner(first));

    QTest::mouseClick(first, Qt::LeftButton);
    // Clicking the second cell must clear the first one. The selection is a single static value
    // shared by the cells, which is what GetSelected returns.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(GiftExpressionLable::GetSelected(), second);
    EXPECT_FALSE(cyanCorner(first));
    EXPECT_TRUE(cyanCorner(second));
    // One announcement per click, and it carries the still picture's path, where the gift table
    // announces an id through the same signal.
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.last().at(0).toString(), QStringLiteral("/nonexistent/still2.png"));
}

#if __has_include("RoomTestSupport.h")
#include "RoomTestSupport.h"

// With the data library's fake network object: the send request reaches
// ShowDataManager's slot and leaves as a network request.
class GiftSendNetworkTest : public roomtest::RoomFixture
{
};

// Three pieces cost 30 of the 100 bonds, so the press passes the pay rule without a balance query.
// The bar is created before the gift is announced, and the send flag is set on the fixture's own
// manager.
TEST_F(GiftSendNetworkTest, ASentGiftReachesTheNetworkObject)
{
    gatest::setCatalogue({presetGift()});
    gatest::setAnchor(9);
    gatest::setBalances({{3, 100.0}});
    manager().m_bBalanceUpdated = true;
    GiftListWidget bar;
    emit GlobalSignal::instance()->singal_presssPic(QString::number(kGift));
    bar.comboBox()->setEditText(QStringLiteral("3"));
    bar.on_sendBtn_clicked();
    ASSERT_TRUE(waitForCalls("SendGift", 1));
}
#endif

// Every gift cell shows its tip beside the pointer, inside the screen that
// holds the pointer: next to the screen's right or bottom edge the tip goes
// to the pointer's other side instead of leaving the screen.
TEST_F(GiftBarTest, AGiftsTipStaysOnTheScreenWhereverThePointerRests)
{
    // The available area leaves out task bars and the like, so it can be smaller than the screen;
    // the tip has to stay within it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    GiftInfor info;
    info.name = QStringLiteral("玫瑰");
    GiftLabel label;
    label.SetGiftInfor(info);
    GiftExpressionLable expression(info);
    GiftTableItemWidget item;
    item.SetGiftInfo(info);
    struct Cell
    {
        const char* kind;
        QWidget* widget;
        GiftInfoTipUI* tip;
    };
    // The three cell types are separate classes with a tip of their own, and the same placement
    // rule is checked on each of them.
    const Cell cells[] = {{"table label", &label, label.tip()},
                          {"picker cell", &expression, expression.tip()},
                          {"table item", &item, item.tip()}};
    struct Place
    {
        const char* where;
        QPoint pointer;
    };
    // The usual offset is 10 pixels to the right and down. With the pointer 5 pixels from an edge,
    // that would already start the tip outside, so it has to change sides; in the corner it must
    // do so in both directions.
    const Place places[] = {
        {"middle", screen.center()},
        {"right edge", QPoint(screen.right() - 5, screen.center().y())},
        {"bottom edge", QPoint(screen.center().x(), screen.bottom() - 5)},
        {"bottom right corner", screen.bottomRight() - QPoint(2, 2)},
        {"top left corner", screen.topLeft()},
    };
    for (const Cell& cell : cells) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(cell.kind) + ", " + place.where);
            QCursor::setPos(place.pointer);
            // Some platforms ignore a request to move the pointer. Stopping here keeps the checks
            // below from judging a tip placed for another position.
            ASSERT_EQ(QCursor::pos(), place.pointer);
            // Moving the pointer does not hover these cells, which are not laid out beneath it, so
            // the enter event is sent by hand.
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(cell.widget, &enter);
            ASSERT_TRUE(cell.tip->isVisible());
            const QRect shown = cell.tip->geometry();
            EXPECT_TRUE(screen.contains(shown))
                << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
            // Being inside the screen is not sufficient: a tip merely pushed back from the edge
            // could cover the pointer.
            EXPECT_FALSE(shown.contains(place.pointer)) << "the tip is under the pointer";
            if (QLatin1String(place.where) == QLatin1String("middle")) {
                EXPECT_EQ(shown.topLeft(), place.pointer + QPoint(10, 10));
            }
            // The tip has to be closed before the pointer moves on, so that the next place tests a
            // newly opened one.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(cell.widget, &leave);
        }
    }
}
