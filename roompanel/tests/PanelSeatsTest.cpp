// VIP seats and the contribution ranking: pages of 12 filled from the data
// library's lists, the page buttons, shrinking lists and the hover cards.

#include "LumoPushButtonEx.h"
#include "PlainText.h"
#include "RoomPanelTestSupport.h"
#include "seats/UserListWidget.h"
#include "testsupport/qt/ShownText.h"
#include "ShowPanelWidgetTestAccess.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimerEvent>
#include <QWindow>

#include "testsupport/qt/QtWait.h"

#include <algorithm>
#include <limits>

using rptest::hub;

namespace {

// Tests fill the shared lists with setVipUsers or setContributors, announce the change through the
// hub and then read back the names the rows show. Filling a list alone does not announce anything
// to the panel.
class PanelSeatsTest : public RoomPanelTest
{
protected:
    // The lists belong to the shared data library and not to the panel, so they are emptied here
    // to keep one test's users out of the next.
    ~PanelSeatsTest() override
    {
        {
            // Each list has its own mutex. The inner block gives up the first before the second is
            // taken, so the two are not held together.
            QMutexLocker lock(&rptest::data()->m_vipUserMutex);
            rptest::data()->m_vipUserList.clear();
        }
        QMutexLocker lock(&rptest::data()->m_expendTopUserMutex);
        rptest::data()->m_expendTopUserList.clear();
    }

    // VIP users "v1".."vN", noble levels counting down from 7 (the data
    // library keeps the list sorted, highest first).
    static void setVipUsers(int count)
    {
        QMutexLocker lock(&rptest::data()->m_vipUserMutex);
        rptest::data()->m_vipUserList.clear();
        for (int i = 1; i <= count; ++i) {
            SHOW_USER_INFO user;
            user.m_nUserID = 1000 + i;
            user.m_strNickName = QStringLiteral("v%1").arg(i);
            // v1 gets 7, v2 gets 6 and v7 gets 1. From v8 on the difference would be 0 or less, so
            // qMax keeps those users at level 1.
            user.m_nNobleLevel = qMax(1, 8 - i);
            rptest::data()->m_vipUserList.append(user);
        }
    }

    static void setContributors(int count)
    {
        QMutexLocker lock(&rptest::data()->m_expendTopUserMutex);
        rptest::data()->m_expendTopUserList.clear();
        for (int i = 1; i <= count; ++i) {
            CONTRIUSER_INFO user;
            user.m_nUserID = 2000 + i;
            user.m_strNickName = QStringLiteral("c%1").arg(i);
            // c1 gets 9999, c2 gets 9998 and so on, so the list is in falling order like a real
            // ranking.
            user.m_nRankValue1 = 10000 - i;
            // Runs through 1 to 7 and then 0: c7 has level 7, c8 has 0 and c9 has 1 again.
            user.m_nRankLevel = i % 8;
            rptest::data()->m_expendTopUserList.append(user);
        }
    }

    // Row is the cell class the list is expected to hold. Names come back in row order.
    template <typename Row> static QStringList shownNames(UserListWidget* list)
    {
        QStringList names;
        for (int row = 0; row < list->count(); ++row) {
            // Gives null for a row without a widget or with another cell class; such a row is
            // skipped.
            auto* cell = qobject_cast<Row*>(list->itemWidget(list->item(row)));
            // Rows without a user stay in the list as empty cells, so a page with 2 users gives 2
            // names although count() is 12.
            if (cell && cell->HasUser()) {
                names << cell->shownName();
            }
        }
        return names;
    }

    QStringList vipNames() const { return shownNames<UserInforCellVip>(ui()->vipUserListWidget); }
    QStringList contributorNames() const
    {
        return shownNames<UserInforCellContribute>(ui()->spendMoneyWidget);
    }

public:
    // Public because the parameter table of VipPagingTest calls it from outside the class. Both
    // ends are included: range("v", 13, 24) gives 12 names.
    static QStringList range(const char* prefix, int first, int last)
    {
        QStringList names;
        for (int i = first; i <= last; ++i) {
            names << QString::fromLatin1(prefix) + QString::number(i);
        }
        return names;
    }

protected:
    static QString pic(LumoPushButtonEx* button)
    {
        button->setEnabled(button->isEnabled()); // no state change: the normal picture
        return button->CurrentPicture();
    }
};

TEST_F(PanelSeatsTest, BothListsStartWithTwelveEmptyRowsOnTheFirstPage)
{
    // The rows exist before any user does; updates fill them instead of adding new ones.
    EXPECT_EQ(ui()->vipUserListWidget->count(), 12);
    EXPECT_EQ(ui()->spendMoneyWidget->count(), 12);
    EXPECT_TRUE(vipNames().isEmpty());
    EXPECT_FALSE(ui()->m_VipLeftButton->isEnabled());
    // The right button starts enabled even though there is no second page yet; only the left one
    // is disabled on the first page.
    EXPECT_TRUE(ui()->m_VipRightButton->isEnabled());
    EXPECT_FALSE(ui()->m_ContributeLeftButton->isEnabled());
    EXPECT_EQ(ui()->m_honoLabel->text(), QStringLiteral("贵宾席"));
    EXPECT_EQ(ui()->m_contLabel->text(), QStringLiteral("贡献周榜"));
}

// Where a label draws its text or picture, in the coordinates of `column`.
QRect drawnIn(const QLabel* label, const QWidget* column)
{
    // A null pixmap means that the label shows text, which is then measured with the label's own
    // font as a single line.
    const QPixmap picture = label->pixmap(Qt::ReturnByValue);
    const QSize size = picture.isNull()
                           ? QSize(label->fontMetrics().horizontalAdvance(label->text()),
                                   label->fontMetrics().height())
                           : picture.size();
    // The label can be much wider than what it draws. Text 40 wide, right-aligned in a contents
    // rectangle 100 wide, gives a rectangle that starts at 60, and that is what the distances
    // below must be measured from.
    const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size,
                                            label->contentsRect());
    return drawn.translated(label->mapTo(column, QPoint()));
}

TEST_F(PanelSeatsTest, EachTitleStaysWithItsIconOverItsListAtBothRoomSizes)
{
    // The room at its least size and maximised on a large screen, and back.
    // Both lists' rows sit at the play area's side of their columns (the
    // VIP rows right, the ranking's rows left); each title and its icon
    // stay together there, inside the column, however wide it grows.
    QWidget room;
    room.resize(2400, 1600);
    // setParent() hides a widget, so the panel needs its own show() below although the room is
    // already visible by then.
    panel->setParent(&room);
    room.show();
    panel->show();
    // expandedTo() takes the larger value of each dimension: the width stays the hint's own and
    // the height becomes at least 612.
    const QSize least = panel->minimumSizeHint().expandedTo(QSize(0, 612));
    struct Title
    {
        QWidget* column;
        QLabel* text;
        QLabel* icon;
        bool textFirst; // the text left of the icon
        bool atRight;   // the play area lies right of the column
    };
    const Title titles[] = {{ui()->widget_4, ui()->m_honoLabel, ui()->label_4, true, true},
                            {ui()->widget_5, ui()->m_contLabel, ui()->label_3, false, false}};
    constexpr int kNear = 12; // a layout's spacing and margin, and a little
    // Returning to the least size shows that growing left no wider minimum or shifted title
    // behind.
    for (const QSize size : {least, least + QSize(1000, 400), least}) {
        panel->resize(size);
        // Layout requests are posted events. Delivering them now makes the labels' positions
        // current before they are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A minimum size larger than the request would change the panel silently, and the
        // distances would then belong to another size.
        ASSERT_EQ(panel->size(), size);
        for (const Title& t : titles) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " "
                                            << t.text->objectName().toStdString());
            const QRect text = drawnIn(t.text, t.column);
            const QRect icon = drawnIn(t.icon, t.column);
            EXPECT_TRUE(t.column->rect().contains(text)) << "text";
            EXPECT_TRUE(t.column->rect().contains(icon)) << "icon";
            // From here on the pair is judged by position, so the same two checks serve the title
            // with its text first and the one with its icon first.
            const QRect& left = t.textFirst ? text : icon;
            const QRect& right = t.textFirst ? icon : text;
            // QRect::right() is the last column inside the rectangle, so two that touch without
            // overlapping still pass.
            EXPECT_GE(right.left(), left.right()) << "the text and its icon overlap";
            EXPECT_LE(right.left() - left.right(), kNear) << "the text leaves its icon";
            if (t.atRight) {
                EXPECT_LE(t.column->width() - right.right(), kNear) << "off the rows' side";
            } else {
                EXPECT_LE(left.left(), kNear) << "off the rows' side";
            }
        }
    }
    // The room is a local and would delete the panel as its child, while the fixture still owns
    // it.
    panel->setParent(nullptr);
}

TEST_F(PanelSeatsTest, VipUpdateFillsRowsInListOrderWithBadges)
{
    setVipUsers(3);
    hub()->UpDataUI_GetVipTopUser();
    EXPECT_EQ(vipNames(), range("v", 1, 3));
    auto* first = qobject_cast<UserInforCellVip*>(
        ui()->vipUserListWidget->itemWidget(ui()->vipUserListWidget->item(0)));
    // v1 has level 8 - 1 = 7, the highest badge.
    EXPECT_EQ(first->LevelPic(), QStringLiteral(":/GiftWeb/wa_16")); // level 7
    // Three users fill rows 0 to 2, so the last index logged is 2, while the end index 3 lies one
    // past it.
    EXPECT_EQ(rptest::logCount(QStringLiteral("UpdateVipTopUser.txt"),
                               QStringLiteral("UpdateVipTopUser -- i:2, UserCount:3, nEndIndex:3")),
              1);
    EXPECT_EQ(rptest::logCount(QStringLiteral("UpdateVipTopUser.txt"),
                               QStringLiteral("m_strUserNickName:v1, m_nUserID: 1001")),
              1);
}

struct PagingCase
{
    const char* name;
    int users;
    // Rounds, not single page turns: each round clicks the button and then calls the slot, so one
    // round can turn two pages.
    int rightClicks;
    QStringList expected;
    bool leftEnabled;
    bool rightEnabled;
    // Position in the whole user list of the first row shown, so a multiple of 12.
    int startIndex;
};

class VipPagingTest : public PanelSeatsTest, public ::testing::WithParamInterface<PagingCase>
{
};

TEST_P(VipPagingTest, RightButtonTurnsPagesUntilTheLast)
{
    const PagingCase& c = GetParam();
    setVipUsers(c.users);
    hub()->UpDataUI_GetVipTopUser();
    for (int i = 0; i < c.rightClicks; ++i) {
        // click() does nothing on a disabled button, while the direct call below reaches the slot
        // regardless. The slot itself therefore has to stop at the last page.
        ui()->m_VipRightButton->click();
        panel->on_VipRightButton_clicked(); // also when the button is disabled
    }
    EXPECT_EQ(vipNames(), c.expected);
    EXPECT_EQ(ui()->m_VipLeftButton->isEnabled(), c.leftEnabled);
    EXPECT_EQ(ui()->m_VipRightButton->isEnabled(), c.rightEnabled);
    EXPECT_EQ(ShowPanelWidgetTestAccess::vipStartIndex(*panel), c.startIndex);
}

// With 24 users the first turn goes to 12, and the second is refused because 24 is the end of the
// list. With 25 users both turns count, 0 to 12 to 24, and v25 stands alone. With 12 users or none
// the start stays 0 and the right button remains enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, VipPagingTest,
    ::testing::Values(PagingCase{"TwelveUsersOnePage", 12, 1, PanelSeatsTest::range("v", 1, 12),
                                 false, true, 0},
                      PagingCase{"TwentyFourUsersSecondPage", 24, 1,
                                 PanelSeatsTest::range("v", 13, 24), true, false, 12},
                      PagingCase{"TwentyFiveUsersLastPageAlone", 25, 1,
                                 PanelSeatsTest::range("v", 25, 25), true, false, 24},
                      PagingCase{"EmptyList", 0, 1, QStringList(), false, true, 0}),
    [](const ::testing::TestParamInfo<PagingCase>& info) { return std::string(info.param.name); });

TEST_F(PanelSeatsTest, TwelveUsersShowTheNoStateNextPicture)
{
    // Exactly one full page: there is no next page, which the picture shows although the button
    // stays enabled.
    setVipUsers(12);
    hub()->UpDataUI_GetVipTopUser();
    EXPECT_EQ(pic(ui()->m_VipRightButton), QStringLiteral(":/GiftWeb/skin/but_pager_nostate.png"));
    // The 13th user opens a second page, so the same button changes to its normal picture on the
    // next update.
    setVipUsers(13);
    hub()->UpDataUI_GetVipTopUser();
    EXPECT_EQ(pic(ui()->m_VipRightButton), QStringLiteral(":/GiftWeb/skin/but_pager.png"));
}

TEST_F(PanelSeatsTest, TwentyFiveUsersPageByPageAndBack)
{
    setVipUsers(25);
    hub()->UpDataUI_GetVipTopUser();
    // The start moves from 0 to 12. That page ends at 24, below 25, so the right button must stay
    // enabled.
    panel->on_VipRightButton_clicked();
    EXPECT_EQ(vipNames(), range("v", 13, 24));
    EXPECT_TRUE(ui()->m_VipLeftButton->isEnabled());
    EXPECT_TRUE(ui()->m_VipRightButton->isEnabled());
    panel->on_VipRightButton_clicked();
    EXPECT_EQ(vipNames(), range("v", 25, 25));
    EXPECT_FALSE(ui()->m_VipRightButton->isEnabled());
    // Two turns lead from 24 over 12 back to 0.
    panel->on_VipLeftButton_clicked();
    panel->on_VipLeftButton_clicked();
    EXPECT_EQ(vipNames(), range("v", 1, 12));
    EXPECT_FALSE(ui()->m_VipLeftButton->isEnabled());
    EXPECT_EQ(pic(ui()->m_VipLeftButton), QStringLiteral(":/GiftWeb/skin/but_pagel_nostate.png"));
    // A further turn must stay at 0 rather than go to -12.
    panel->on_VipLeftButton_clicked(); // already on the first page
    EXPECT_EQ(ShowPanelWidgetTestAccess::vipStartIndex(*panel), 0);
}

TEST_F(PanelSeatsTest, ListShrinkingBelowTheShownPageLeavesItEmptyUntilTurnedBack)
{
    setVipUsers(30);
    hub()->UpDataUI_GetVipTopUser();
    panel->on_VipRightButton_clicked();
    // The start is still 12 while only 5 users remain, so no row has a user to show. The update
    // keeps the start where it is, and only the left button brings the reader back to v1.
    setVipUsers(5);
    hub()->UpDataUI_GetVipTopUser();
    EXPECT_TRUE(vipNames().isEmpty());
    EXPECT_EQ(ShowPanelWidgetTestAccess::vipStartIndex(*panel), 12);
    panel->on_VipLeftButton_clicked();
    EXPECT_EQ(vipNames(), range("v", 1, 5));
}

TEST_F(PanelSeatsTest, RankingFollowsItsListAndItsOwnButtons)
{
    setContributors(14);
    hub()->UpDataUI_GetExpendTopUser(0);
    EXPECT_EQ(contributorNames(), range("c", 1, 12));
    panel->on_ContributeRightButton_clicked();
    EXPECT_EQ(contributorNames(), range("c", 13, 14));
    // Each list keeps its own start: turning the ranking's page must not move the seats.
    EXPECT_EQ(ShowPanelWidgetTestAccess::vipStartIndex(*panel), 0);
    EXPECT_FALSE(ui()->m_ContributeRightButton->isEnabled());
    // 14 contributors make a page of 12 and one of 2, so a single turn leads back to the first.
    panel->on_ContributeLeftButton_clicked();
    EXPECT_EQ(contributorNames(), range("c", 1, 12));
}

TEST_F(PanelSeatsTest, RoomResetEmptiesRowsAndReturnsToTheFirstPage)
{
    setVipUsers(20);
    hub()->UpDataUI_GetVipTopUser();
    panel->on_VipRightButton_clicked();
    // The data library still holds its 20 users here, so the empty rows come from the reset and
    // not from an empty list.
    panel->init();
    EXPECT_TRUE(vipNames().isEmpty());
    EXPECT_EQ(ShowPanelWidgetTestAccess::vipStartIndex(*panel), 0);
}

// ---- Hover cards ----

TEST_F(PanelSeatsTest, RankingCardShowsTheLargestValueUnsigned)
{
    {
        QMutexLocker lock(&rptest::data()->m_expendTopUserMutex);
        CONTRIUSER_INFO user;
        user.m_strNickName = QStringLiteral("rich");
        // Read as an unsigned 64-bit number this is 2^64 - 1, the 18446744073709551615 expected
        // below; a signed conversion would print -1.
        user.m_nRankValue1 = -1; // all bits set: the largest unsigned value
        user.m_nRankLevel = 3;
        rptest::data()->m_expendTopUserList = {user};
    }
    hub()->UpDataUI_GetExpendTopUser(0);
    UserListWidget* list = ui()->spendMoneyWidget;
    QWidget* row = list->itemWidget(list->item(0));
    // Sent straight to the row, so the card opens without moving the real pointer.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(row, &enter);
    UserTip* tip = list->CurrentTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    // 1 is the ranking's card; a card of the seat list reports 0.
    EXPECT_EQ(tip->mode(), 1);
    QStringList texts;
    for (QLabel* label : tip->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("18446744073709551615")))
        << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("rich"))) << texts.join(QLatin1Char(',')).toStdString();
}

TEST_F(PanelSeatsTest, SeatRowsAndTheirCardsShowAHostileNameAsWritten)
{
    // Holds a tag and an entity. Read as rich text it would show as a bold M& and lose the
    // characters around it.
    const QString hostile = QStringLiteral("<b>M&amp;</b>");
    {
        QMutexLocker lock(&rptest::data()->m_vipUserMutex);
        SHOW_USER_INFO user;
        user.m_nUserID = 1001;
        user.m_strNickName = hostile;
        user.m_nNobleLevel = 3;
        rptest::data()->m_vipUserList = {user};
    }
    {
        QMutexLocker lock(&rptest::data()->m_expendTopUserMutex);
        CONTRIUSER_INFO user;
        user.m_strNickName = hostile;
        user.m_nRankValue1 = 5;
        user.m_nRankLevel = 3;
        rptest::data()->m_expendTopUserList = {user};
    }
    hub()->UpDataUI_GetVipTopUser();
    hub()->UpDataUI_GetExpendTopUser(0);
    for (UserListWidget* list : {ui()->vipUserListWidget, ui()->spendMoneyWidget}) {
        SCOPED_TRACE(list->objectName().toStdString());
        QWidget* row = list->itemWidget(list->item(0));
        testsupport::ShownText rowShows;
        // The row is checked first and its card afterwards, because each has labels of its own
        // that could treat the name differently.
        testsupport::inspectShownText(row, hostile, QStringLiteral("<b>"), rowShows);
        // Both checks are needed: the name must appear exactly as written, and no label may have
        // taken it for markup.
        EXPECT_TRUE(rowShows.seenLiterally);
        EXPECT_TRUE(rowShows.readAsMarkup.isEmpty())
            << rowShows.readAsMarkup.join('\n').toStdString();

        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(row, &enter);
        ASSERT_NE(list->CurrentTip(), nullptr);
        testsupport::ShownText cardShows;
        testsupport::inspectShownText(list->CurrentTip(), hostile, QStringLiteral("<b>"),
                                      cardShows);
        EXPECT_TRUE(cardShows.seenLiterally);
        EXPECT_TRUE(cardShows.readAsMarkup.isEmpty())
            << cardShows.readAsMarkup.join('\n').toStdString();
    }
}

TEST_F(PanelSeatsTest, OneCardPerListAtTheLastHoveredRowAndNoneForEmptyRows)
{
    setVipUsers(2);
    hub()->UpDataUI_GetVipTopUser();
    UserListWidget* list = ui()->vipUserListWidget;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(list->itemWidget(list->item(0)), &enter);
    // A QPointer turns null when its object is deleted, so the check below proves that the first
    // card is gone and not merely hidden.
    QPointer<UserTip> firstTip = list->CurrentTip();
    QCoreApplication::sendEvent(list->itemWidget(list->item(1)), &enter);
    EXPECT_TRUE(firstTip.isNull());
    ASSERT_NE(list->CurrentTip(), nullptr);
    EXPECT_EQ(list->CurrentTip()->cell(), list->itemWidget(list->item(1)));
    EXPECT_EQ(list->CurrentTip()->mode(), 0);
    EXPECT_TRUE(list->CurrentTip()->isVisible());

    // Only rows 0 and 1 have users. Hovering the empty row 5 must take away the card shown before
    // as well as open none of its own.
    QCoreApplication::sendEvent(list->itemWidget(list->item(5)), &enter);
    EXPECT_FALSE(list->CurrentTip()->isVisible());
}

// ---- Names and cards in the room ----

// The panel as the room window holds it: at its least width, the audience
// list right beside its ranking column.
class SeatsInRoomTest : public PanelSeatsTest
{
protected:
    SeatsInRoomTest()
    {
        // No margins and no spacing, so the audience list touches the panel and a card that
        // overhangs even slightly on that side would cover it.
        auto* layout = new QHBoxLayout(&m_room);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        panel->setParent(&m_room);
        layout->addWidget(panel.get());
        m_audience = new QWidget(&m_room);
        m_audience->setFixedWidth(300);
        layout->addWidget(m_audience);
        m_room.move(40, 30);
        // The least width is the tightest case for names and cards; the tests that need more room
        // widen it themselves.
        m_room.resize(m_room.minimumSizeHint());
        m_room.show();
        // Pointer and geometry checks need a window that is really on the screen, which happens
        // some time after show().
        testsupport::qtWaitUntil([this] { return m_room.windowHandle()->isExposed(); });
        // Parks the pointer well outside the room, so no row is hovered by chance before a test
        // wants it.
        QCursor::setPos(m_room.geometry().bottomRight() + QPoint(200, 200));
    }
    ~SeatsInRoomTest() override
    {
        // Only a shown card runs its timer, so hiding them first stops those checks before the
        // room goes.
        for (UserListWidget* list : {ui()->vipUserListWidget, ui()->spendMoneyWidget}) {
            if (list->CurrentTip()) {
                list->CurrentTip()->hide();
            }
        }
        // Runs before the member m_room is destroyed. The room would otherwise delete the panel as
        // its child while the base fixture still owns it.
        panel->setParent(nullptr);
    }

    // Every seat and every ranking row named by the list.
    static void seatUsers(const QStringList& names)
    {
        // Both lists are built before a mutex is taken, so each lock covers just one assignment.
        // Seats and ranking get the same names in the same order, which lets a test use one index
        // for both.
        QList<SHOW_USER_INFO> seats;
        QList<CONTRIUSER_INFO> ranking;
        for (int i = 0; i < names.size(); ++i) {
            SHOW_USER_INFO user;
            user.m_nUserID = 1001 + i;
            user.m_strNickName = names.at(i);
            user.m_nNobleLevel = 2;
            seats << user;
            CONTRIUSER_INFO contributor;
            contributor.m_nUserID = 1001 + i;
            contributor.m_strNickName = names.at(i);
            // Falls by one per row, so the ranking is in order: 5200, 5199, 5198.
            contributor.m_nRankValue1 = 5200 - i;
            contributor.m_nRankLevel = 2;
            ranking << contributor;
        }
        {
            QMutexLocker lock(&rptest::data()->m_vipUserMutex);
            rptest::data()->m_vipUserList = seats;
        }
        {
            QMutexLocker lock(&rptest::data()->m_expendTopUserMutex);
            rptest::data()->m_expendTopUserList = ranking;
        }
        hub()->UpDataUI_GetVipTopUser();
        hub()->UpDataUI_GetExpendTopUser(0);
    }

    static QWidget* row(UserListWidget* list, int index) { return list->itemWidget(list->item(index)); }
    // A card is placed in screen coordinates, so columns, panel and audience list are converted to
    // them before being compared.
    static QRect globalRect(const QWidget* widget)
    {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    // The column a list sits in: what its cards keep inside.
    QWidget* column(UserListWidget* list) const
    {
        return list == ui()->vipUserListWidget ? static_cast<QWidget*>(ui()->widget_4)
                                               : static_cast<QWidget*>(ui()->widget_5);
    }

    QWidget m_room;
    // Owned by m_room as its child.
    QWidget* m_audience = nullptr;
};

// Too long for a row and for a card in both lists, so each of them has to shorten it.
const QString kLongName = QStringLiteral("主播小美的超级无敌粉丝团团长大人今天也来了");

TEST_F(SeatsInRoomTest, NamesShowWholeWhenShortAndShortenedWithTheirTipWhenLong)
{
    const QStringList names = {QStringLiteral("Alice"), QStringLiteral("主播小美"), kLongName};
    seatUsers(names);
    for (UserListWidget* list : {ui()->vipUserListWidget, ui()->spendMoneyWidget}) {
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(list->objectName().toStdString() + " row " + std::to_string(i));
            // Looked up by object name, so the row's other labels cannot be mistaken for it.
            auto* name = row(list, i)->findChild<QLabel*>(QStringLiteral("nameLabel"));
            ASSERT_NE(name, nullptr);
            testsupport::ShownText shows;
            testsupport::inspectShownText(row(list, i), names.at(i), QStringLiteral("<b>"), shows);
            // Text that runs past its label's edge counts as cut off; a long name must end in an
            // ellipsis instead.
            EXPECT_TRUE(shows.cutOff.isEmpty()) << shows.cutOff.join('\n').toStdString();
            EXPECT_TRUE(shows.seenLiterally) << name->text().toStdString();
            if (names.at(i) != kLongName) {
                EXPECT_EQ(name->text(), names.at(i));
            } else {
                // U+2026 is the single ellipsis character. The full name stays readable through
                // the tooltip checked below.
                EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
                EXPECT_EQ(name->toolTip(), PlainText::toolTip(kLongName));
            }
        }
    }
}

// At the room's least width a card can be wider than its column: it then
// overhangs into its own panel, never over the audience list beside it.
TEST_F(SeatsInRoomTest, CardFitsItsContentAndStaysInItsColumnOrPanel)
{
    const QStringList names = {QStringLiteral("Alice"), QStringLiteral("南风知我意"), kLongName};
    seatUsers(names);
    // Remembered before the loop, because each round resizes the room from this width and not from
    // the last one.
    const int leastWidth = m_room.width();
    for (const int wider : {0, 100}) {
        m_room.resize(leastWidth + wider, m_room.height());
        // Lets the layout move the columns and the audience list, whose places are measured right
        // after.
        QCoreApplication::processEvents();
        const QRect audience = globalRect(m_audience);
        for (UserListWidget* list : {ui()->vipUserListWidget, ui()->spendMoneyWidget}) {
            for (int i = 0; i < names.size(); ++i) {
                SCOPED_TRACE(::testing::Message() << list->objectName().toStdString() << " row "
                                                  << i << " room " << m_room.width());
                QEvent enter(QEvent::Enter);
                QCoreApplication::sendEvent(row(list, i), &enter);
                UserTip* tip = list->CurrentTip();
                ASSERT_NE(tip, nullptr);
                ASSERT_TRUE(tip->isVisible());
                const QRect card = tip->geometry();
                const QRect own = globalRect(column(list));
                // A card 180 wide in a column of 200 must stay inside the column. In a column of
                // 150 it cannot, so it is held to the whole panel instead.
                const QRect area = card.width() <= own.width() ? own : globalRect(panel.get());
                EXPECT_TRUE(area.contains(card)) << card.x() << "," << card.y() << " "
                                                 << card.width() << "x" << card.height();
                EXPECT_FALSE(card.intersects(audience));
                // No spare room: the card is as wide as what it shows.
                EXPECT_EQ(card.width(), tip->minimumSizeHint().width());
                testsupport::ShownText shows;
                testsupport::inspectShownText(tip, names.at(i), QStringLiteral("<b>"), shows);
                EXPECT_TRUE(shows.seenLiterally);
                EXPECT_TRUE(shows.cutOff.isEmpty()) << shows.cutOff.join('\n').toStdString();
                // A name of common length shows whole, a long one is shortened
                // rather than spread over the panel.
                const QList<QLabel*> labels = tip->findChildren<QLabel*>();
                for (int a = 0; a < labels.size(); ++a) {
                    // Starting at a + 1 compares each pair once and no label with itself.
                    for (int b = a + 1; b < labels.size(); ++b) {
                        EXPECT_FALSE(labels[a]->geometry().intersects(labels[b]->geometry()))
                            << labels[a]->text().toStdString() << " over "
                            << labels[b]->text().toStdString();
                    }
                }
                const bool cut = std::any_of(labels.cbegin(), labels.cend(), [](const QLabel* l) {
                    return l->text().endsWith(QChar(0x2026));
                });
                // An equality checks both directions: the long name must be shortened somewhere on
                // the card, and a short name nowhere.
                EXPECT_EQ(cut, names.at(i) == kLongName);
            }
        }
    }
}

// The card stays while the pointer is on it or on its row and goes on the
// next check once it is on neither, also when the row never saw the pointer
// leave (no leave reaches a widget while a mouse button is held).
TEST_F(SeatsInRoomTest, CardHidesOnItsTimerOnceThePointerIsOnNeitherCardNorRow)
{
    seatUsers({QStringLiteral("Alice")});
    enum Where { OnRow, OnCard, OnAudience };
    const struct
    {
        Where where;
        // True pretends that Qt still takes the row to be under the mouse although the pointer has
        // left it.
        bool rowMissedTheLeave;
        bool staysShown;
    } cases[] = {{OnRow, false, true},
                 {OnCard, false, true},
                 {OnAudience, false, false},
                 {OnAudience, true, false}};
    UserListWidget* list = ui()->vipUserListWidget;
    QWidget* seat = row(list, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.where) << " " << c.rowMissedTheLeave);
        // Moves the real pointer, so the card opens through a genuine enter event. Each round ends
        // with the pointer over the audience list, which makes this an entry again.
        QCursor::setPos(globalRect(seat).topLeft() + QPoint(2, 12));
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] { return list->CurrentTip() && list->CurrentTip()->isVisible(); }));
        UserTip* tip = list->CurrentTip();
        const QPoint target = c.where == OnRow    ? globalRect(seat).topLeft() + QPoint(4, 12)
                              : c.where == OnCard ? tip->geometry().center()
                                                  : globalRect(m_audience).center();
        QCursor::setPos(target);
        // Delivers the moves and leaves caused by the new position before the card is asked to
        // check.
        QCoreApplication::processEvents();
        if (c.rowMissedTheLeave) {
            // This attribute is what underMouse() reports. With it forced on, the card can hide
            // only if it looks at the pointer's actual position.
            seat->setAttribute(Qt::WA_UnderMouse, true);
        }
        // A hand-made tick with the card's own timer ID runs its check at once, so the result does
        // not depend on the timer's interval.
        QTimerEvent tick(tip->timerId());
        QCoreApplication::sendEvent(tip, &tick);
        EXPECT_EQ(tip->isVisible(), c.staysShown);
        // Clears the forced state so that it cannot reach the next case.
        seat->setAttribute(Qt::WA_UnderMouse, false);
        QCursor::setPos(globalRect(m_audience).center());
        // Here the card's own timer has to do the work: it must find the pointer gone without a
        // hand-made tick. A card already hidden passes at once.
        EXPECT_TRUE(testsupport::qtWaitUntil([tip] { return !tip->isVisible(); }, 2000));
    }
}

// A card stays alive hidden until the next hover; only a shown card checks
// the mouse, so a room with no card in sight runs no timer for it.
TEST_F(PanelSeatsTest, OnlyAShownCardRunsItsTimer)
{
    setVipUsers(1);
    hub()->UpDataUI_GetVipTopUser();
    UserListWidget* list = ui()->vipUserListWidget;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(list->itemWidget(list->item(0)), &enter);
    UserTip* tip = list->CurrentTip();
    ASSERT_TRUE(tip->isVisible());
    // Qt gives running timers a nonzero ID, so 0 can stand for no timer.
    EXPECT_NE(tip->timerId(), 0);

    QEvent leave(QEvent::Leave);
    // The leave goes to the card itself and hides it at once, without waiting for a tick.
    QCoreApplication::sendEvent(tip, &leave);
    ASSERT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->timerId(), 0);

    QCoreApplication::sendEvent(list->itemWidget(list->item(0)), &enter);
    // Read anew instead of using tip again, because the old card may already be deleted by now.
    UserTip* again = list->CurrentTip(); // a new hover makes a new card
    ASSERT_TRUE(again->isVisible());
    EXPECT_NE(again->timerId(), 0);
}

TEST_F(PanelSeatsTest, CardOfADestroyedRowHidesAndForgetsIt)
{
    setVipUsers(1);
    hub()->UpDataUI_GetVipTopUser();
    UserListWidget* list = ui()->vipUserListWidget;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(list->itemWidget(list->item(0)), &enter);
    UserTip* tip = list->CurrentTip();
    // Destroys the row while its card is still shown. The card must drop its pointer to the row,
    // or the next check of the mouse would use a deleted widget.
    list->RemoveCell(0);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->cell(), nullptr);
    // One of the 12 rows is gone, and removing it adds no replacement.
    EXPECT_EQ(list->count(), 11);
}

// Needs no panel or room, so it runs without the fixture.
TEST(NobleBadgeTest, LevelsOneToSevenHaveBadgesOthersTheEmptyOne)
{
    // 1 and 7 are the ends of the valid range and 4 lies inside it; 0 and 8 are the first values
    // outside, and -1 covers a negative level.
    const struct
    {
        int level;
        const char* path;
    } cases[] = {{0, ":/GiftWeb/null"},  {1, ":/GiftWeb/xu_16"}, {4, ":/GiftWeb/bo_16"},
                 {7, ":/GiftWeb/wa_16"}, {8, ":/GiftWeb/null"},  {-1, ":/GiftWeb/null"}};
    for (const auto& c : cases) {
        EXPECT_EQ(roompanel::detail::nobleBadge(c.level), QString::fromLatin1(c.path)) << c.level;
    }
}

} // namespace
