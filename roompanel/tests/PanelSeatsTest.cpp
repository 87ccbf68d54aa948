// VIP seats and the contribution ranking: pages of 12 filled from the data
// library's lists, the page buttons, shrinking lists and the hover cards.

#include "LumoPushButtonEx.h"
#include "RoomPanelTestSupport.h"
#include "seats/UserListWidget.h"
#include "testsupport/qt/ShownText.h"
#include "ShowPanelWidgetTestAccess.h"

#include <QLabel>
#include <QTimerEvent>

#include <limits>

using rptest::hub;

namespace {

class PanelSeatsTest : public RoomPanelTest
{
protected:
    ~PanelSeatsTest() override
    {
        {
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
            user.m_nRankValue1 = 10000 - i;
            user.m_nRankLevel = i % 8;
            rptest::data()->m_expendTopUserList.append(user);
        }
    }

    template <typename Row> static QStringList shownNames(UserListWidget* list)
    {
        QStringList names;
        for (int row = 0; row < list->count(); ++row) {
            auto* cell = qobject_cast<Row*>(list->itemWidget(list->item(row)));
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
    EXPECT_EQ(ui()->vipUserListWidget->count(), 12);
    EXPECT_EQ(ui()->spendMoneyWidget->count(), 12);
    EXPECT_TRUE(vipNames().isEmpty());
    EXPECT_FALSE(ui()->m_VipLeftButton->isEnabled());
    EXPECT_TRUE(ui()->m_VipRightButton->isEnabled());
    EXPECT_FALSE(ui()->m_ContributeLeftButton->isEnabled());
    EXPECT_EQ(ui()->m_honoLabel->text(), QStringLiteral("贵宾席"));
    EXPECT_EQ(ui()->m_contLabel->text(), QStringLiteral("贡献周榜"));
}

TEST_F(PanelSeatsTest, VipUpdateFillsRowsInListOrderWithBadges)
{
    setVipUsers(3);
    hub()->UpDataUI_GetVipTopUser();
    EXPECT_EQ(vipNames(), range("v", 1, 3));
    auto* first = qobject_cast<UserInforCellVip*>(
        ui()->vipUserListWidget->itemWidget(ui()->vipUserListWidget->item(0)));
    EXPECT_EQ(first->LevelPic(), QStringLiteral(":/GiftWeb/wa_16")); // level 7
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
    int rightClicks;
    QStringList expected;
    bool leftEnabled;
    bool rightEnabled;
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
        ui()->m_VipRightButton->click();
        panel->on_VipRightButton_clicked(); // also when the button is disabled
    }
    EXPECT_EQ(vipNames(), c.expected);
    EXPECT_EQ(ui()->m_VipLeftButton->isEnabled(), c.leftEnabled);
    EXPECT_EQ(ui()->m_VipRightButton->isEnabled(), c.rightEnabled);
    EXPECT_EQ(ShowPanelWidgetTestAccess::vipStartIndex(*panel), c.startIndex);
}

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
    setVipUsers(12);
    hub()->UpDataUI_GetVipTopUser();
    EXPECT_EQ(pic(ui()->m_VipRightButton), QStringLiteral(":/GiftWeb/skin/but_pager_nostate.png"));
    setVipUsers(13);
    hub()->UpDataUI_GetVipTopUser();
    EXPECT_EQ(pic(ui()->m_VipRightButton), QStringLiteral(":/GiftWeb/skin/but_pager.png"));
}

TEST_F(PanelSeatsTest, TwentyFiveUsersPageByPageAndBack)
{
    setVipUsers(25);
    hub()->UpDataUI_GetVipTopUser();
    panel->on_VipRightButton_clicked();
    EXPECT_EQ(vipNames(), range("v", 13, 24));
    EXPECT_TRUE(ui()->m_VipLeftButton->isEnabled());
    EXPECT_TRUE(ui()->m_VipRightButton->isEnabled());
    panel->on_VipRightButton_clicked();
    EXPECT_EQ(vipNames(), range("v", 25, 25));
    EXPECT_FALSE(ui()->m_VipRightButton->isEnabled());
    panel->on_VipLeftButton_clicked();
    panel->on_VipLeftButton_clicked();
    EXPECT_EQ(vipNames(), range("v", 1, 12));
    EXPECT_FALSE(ui()->m_VipLeftButton->isEnabled());
    EXPECT_EQ(pic(ui()->m_VipLeftButton), QStringLiteral(":/GiftWeb/skin/but_pagel_nostate.png"));
    panel->on_VipLeftButton_clicked(); // already on the first page
    EXPECT_EQ(ShowPanelWidgetTestAccess::vipStartIndex(*panel), 0);
}

TEST_F(PanelSeatsTest, ListShrinkingBelowTheShownPageLeavesItEmptyUntilTurnedBack)
{
    setVipUsers(30);
    hub()->UpDataUI_GetVipTopUser();
    panel->on_VipRightButton_clicked();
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
    EXPECT_EQ(ShowPanelWidgetTestAccess::vipStartIndex(*panel), 0);
    EXPECT_FALSE(ui()->m_ContributeRightButton->isEnabled());
    panel->on_ContributeLeftButton_clicked();
    EXPECT_EQ(contributorNames(), range("c", 1, 12));
}

TEST_F(PanelSeatsTest, RoomResetEmptiesRowsAndReturnsToTheFirstPage)
{
    setVipUsers(20);
    hub()->UpDataUI_GetVipTopUser();
    panel->on_VipRightButton_clicked();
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
        user.m_nRankValue1 = -1; // all bits set: the largest unsigned value
        user.m_nRankLevel = 3;
        rptest::data()->m_expendTopUserList = {user};
    }
    hub()->UpDataUI_GetExpendTopUser(0);
    UserListWidget* list = ui()->spendMoneyWidget;
    QWidget* row = list->itemWidget(list->item(0));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(row, &enter);
    UserTip* tip = list->CurrentTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->mode(), 1);
    QStringList texts;
    for (QLabel* label : tip->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("18446744073709551615")))
        << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("rich")));
}

TEST_F(PanelSeatsTest, SeatRowsAndTheirCardsShowAHostileNameAsWritten)
{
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
        testsupport::inspectShownText(row, hostile, QStringLiteral("<b>"), rowShows);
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
    QPointer<UserTip> firstTip = list->CurrentTip();
    QCoreApplication::sendEvent(list->itemWidget(list->item(1)), &enter);
    EXPECT_TRUE(firstTip.isNull());
    ASSERT_NE(list->CurrentTip(), nullptr);
    EXPECT_EQ(list->CurrentTip()->cell(), list->itemWidget(list->item(1)));
    EXPECT_EQ(list->CurrentTip()->mode(), 0);
    EXPECT_TRUE(list->CurrentTip()->isVisible());

    QCoreApplication::sendEvent(list->itemWidget(list->item(5)), &enter);
    EXPECT_FALSE(list->CurrentTip()->isVisible());
}

TEST_F(PanelSeatsTest, CardHidesOnItsTimerOnceTheMouseIsOnNeitherCardNorRow)
{
    setVipUsers(1);
    hub()->UpDataUI_GetVipTopUser();
    UserListWidget* list = ui()->vipUserListWidget;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(list->itemWidget(list->item(0)), &enter);
    UserTip* tip = list->CurrentTip();
    ASSERT_TRUE(tip->isVisible());
    QTimerEvent tick(tip->timerId());
    QCoreApplication::sendEvent(tip, &tick);
    EXPECT_TRUE(tip->isVisible()); // the mouse is still on the row

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list->itemWidget(list->item(0)), &leave);
    EXPECT_TRUE(tip->isVisible()); // leaving the row alone keeps the card
    QCoreApplication::sendEvent(tip, &tick);
    EXPECT_FALSE(tip->isVisible());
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
    EXPECT_NE(tip->timerId(), 0);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tip, &leave);
    ASSERT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->timerId(), 0);

    QCoreApplication::sendEvent(list->itemWidget(list->item(0)), &enter);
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
    list->RemoveCell(0);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->cell(), nullptr);
    EXPECT_EQ(list->count(), 11);
}

TEST(NobleBadgeTest, LevelsOneToSevenHaveBadgesOthersTheEmptyOne)
{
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
