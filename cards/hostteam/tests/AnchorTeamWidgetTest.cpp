// The supporter team panel: rows rebuilt from the data library's list on its
// hub signal (up to 50, medals for the first three, numbers after), the
// scroll bar and column widths that follow the row count, hover and click
// colours, deleting and resetting rows, and the panel's style sheets.

#include "AnchorTeamWidget.h"

#include "RoomTestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"

#include <QLabel>
#include <QMutexLocker>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using roomtest::RoomFixture;
using roomtest::setText;

const QString kEllipsis = QString(QChar(0x2026));
// These repeat the default colours set in the panel's constructor for resting, hovered and
// selected rows, and have to change together with them.
const QColor kRest(250, 250, 250);
const QColor kHover(221, 242, 250);
const QColor kSelected(206, 237, 250);
constexpr quint64 kOwner = 77;

// One supporter as publish() writes it into the data library's list.
struct Member
{
    QString nick;
    int intimacy;
};

// Gives each test a shown panel whose owner id is already in the room record. Tests fill it
// through publish() or a delivered notice, then read the rows back from the child widgets by
// object name, since the panel's form is private.
class AnchorTeamWidgetTest : public RoomFixture
{
protected:
    AnchorTeamWidgetTest()
    {
        {
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_curChannelInfo.m_nOwnerID = kOwner;
        }
        // The panel has to be on screen: the column width is set while painting and depends on
        // whether the scroll bar is visible, and click() needs laid out rows.
        m_panel.resize(294, 185);
        m_panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
    }

    QTableWidget* table() const { return m_panel.findChild<QTableWidget*>("m_contriTableWidget"); }

    // Puts members into the data library's list, as its answers do, and
    // announces the change from a worker thread.
    void publish(const std::vector<Member>& members)
    {
        {
            // The inner block releases the mutex before the signal goes out, because the panel's
            // slot takes the same mutex.
            QMutexLocker locker(&manager().m_supportTeamMutex);
            manager().m_supportTeamList.clear();
            for (const Member& m : members) {
                SUPPORTGRP_INFO info;
                info.m_strNickName = m.nick;
                info.m_nIntimateValue = m.intimacy;
                manager().m_supportTeamList.append(info);
            }
        }
        // Emitted from another thread, the signal is only queued for the panel. The join ends the
        // emission, not the rebuild, so the rows appear during the wait below.
        std::thread([] { DataIntActGlobalSignal::instance()->UpDataUI_GetSupportTeams(); }).join();
        const int expected = std::min<int>(int(members.size()), AnchorTeamWidget::kMaxMembers);
        // The rebuild is recognised by its row count alone. A test that publishes twice therefore
        // needs different counts, or a reset in between, for the wait to mean anything.
        EXPECT_TRUE(testsupport::qtWaitUntil([&] {
            return table()->rowCount() == expected && (expected == 0 || memberCell(expected - 1));
        }));
    }

    // Members in falling order of intimacy: numbered(3) gives fan1 with 1000, fan2 with 999 and
    // fan3 with 998.
    static std::vector<Member> numbered(int count)
    {
        std::vector<Member> members;
        for (int i = 0; i < count; ++i) {
            members.push_back({QStringLiteral("fan%1").arg(i + 1), 1000 - i});
        }
        return members;
    }

    QWidget* cell(int row, int col) const { return table()->cellWidget(row, col); }
    // The class is internal to the panel's library, so the cell is recognised by its class name.
    // Null when the row has no member cell.
    QWidget* memberCell(int row) const
    {
        QWidget* w = cell(row, 1);
        return w && QByteArray(w->metaObject()->className()) == "AnchorInfoWidget" ? w : nullptr;
    }
    // The text the label shows, so a long name comes back shortened. The row must have a member
    // cell.
    QString nickOf(int row) const
    {
        return memberCell(row)->findChild<QLabel*>("m_nicknameLabel")->text();
    }
    QString intimacyOf(int row) const
    {
        return memberCell(row)->findChild<QLabel*>("m_intimacyLabel")->text();
    }
    // The side of the medal picture a rank cell shows (0 for none); the test
    // medals are 10, 11 and 12 pixels square.
    int medalOf(int row) const
    {
        QWidget* w = cell(row, 0);
        if (!w || QByteArray(w->metaObject()->className()) != "AnchorIndexWidget") {
            return 0;
        }
        return w->findChild<QLabel*>("label")->pixmap(Qt::ReturnByValue).width();
    }
    // The colour of a row, read from the rank item after checking that the member item has the
    // same one, as colourRow always sets both.
    QColor colourOf(int row) const
    {
        const QColor rank = table()->item(row, 0)->background().color();
        EXPECT_EQ(rank, table()->item(row, 1)->background().color()) << "row " << row;
        return rank;
    }
    // sendEvent delivers at once, so the colours can be checked right after the call without
    // moving a real pointer.
    void enter(QWidget* widget)
    {
        QEvent event(QEvent::Enter);
        QCoreApplication::sendEvent(widget, &event);
    }
    // Sent straight to the viewport at the centre of the member column, past the cell widget that
    // covers it, so that the table itself sees the press and release.
    void click(int row)
    {
        const QRect rect = table()->visualRect(table()->model()->index(row, 1));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // As a member of the derived fixture, the panel is destroyed before the RoomFixture part it
    // was built on.
    AnchorTeamWidget m_panel;
};

// Takes the whole path from the service's notice through the data library and its signal to the
// table, without publish().
TEST_F(AnchorTeamWidgetTest, TheDataLibrarysTeamAnswerFillsTheTable)
{
    std::vector<SupportingTeamUser_s> users(4);
    const char* nicks[] = {"小明", "alice", "bob", "卡尔"};
    // Deliberately not sorted: the intimacies 10, 40, 30, 20 must arrive as 40, 30, 20, 10.
    const std::uint32_t values[] = {10, 40, 30, 20};
    for (std::size_t i = 0; i < users.size(); ++i) {
        users[i].user_id = 100 + i;
        setText(users[i].calias, nicks[i]);
        users[i].intimate_level = 1;
        users[i].intimate_value = values[i];
    }
    SupportingTeamNotify_s notice{};
    notice.ancher_uid = kOwner;
    notice.count = 4;
    notice.users = users.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifySupportingTeam(notice, 0, ""); });

    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return table()->rowCount() == 4; }));
    // The data library keeps the team by intimacy; the panel keeps its order.
    const std::vector<std::pair<QString, QString>> expected = {
        {"alice", "40"}, {"bob", "30"}, {"卡尔", "20"}, {"小明", "10"}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(nickOf(row), expected[row].first);
        EXPECT_EQ(intimacyOf(row), expected[row].second);
        EXPECT_EQ(table()->rowHeight(row), 25);
    }
    EXPECT_EQ(medalOf(0), 10);
    EXPECT_EQ(medalOf(1), 11);
    EXPECT_EQ(medalOf(2), 12);
    EXPECT_EQ(medalOf(3), 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(table()->item(row, 0)->text().isEmpty()) << "a medal row shows no number";
    }
    EXPECT_EQ(table()->item(3, 0)->text(), QStringLiteral("4"));
    EXPECT_EQ(table()->item(3, 0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

// Members published, rows expected after the cap, and whether the scroll bar is forced on.
struct CountCase
{
    int members;
    int rows;
    bool scrollBar;
};

class AnchorTeamCountTest : public AnchorTeamWidgetTest,
                            public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(AnchorTeamCountTest, RowsScrollBarAndMemberColumnFollowTheCount)
{
    const CountCase c = GetParam();
    publish(numbered(c.members));
    EXPECT_EQ(m_panel.GetTableWidgetRowCount(), c.rows);
    if (c.rows > 0) {
        EXPECT_EQ(nickOf(c.rows - 1), QStringLiteral("fan%1").arg(c.rows)) << "the first ones";
        // The last row shows both forms of rank: with 3 rows it is a medal row without text, with
        // 5 rows it reads "5".
        EXPECT_EQ(table()->item(c.rows - 1, 0)->text(),
                  c.rows > 3 ? QString::number(c.rows) : QString());
    }
    // Without members no row is inserted and the policy is not touched, so all that can be
    // expected is that the bar was not forced on.
    if (c.rows == 0) {
        EXPECT_NE(table()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    } else {
        EXPECT_EQ(table()->verticalScrollBarPolicy(),
                  c.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    if (c.scrollBar) {
        EXPECT_EQ(table()->verticalScrollMode(), QAbstractItemView::ScrollPerItem);
    }
    // The column width is set in paintEvent, so a paint is forced before it is read.
    m_panel.repaint();
    EXPECT_EQ(table()->columnWidth(1), table()->width() - (c.scrollBar ? 36 : 23));
    EXPECT_EQ(table()->columnWidth(0), 24);
}

// The counts sit on the edges: 3 has medals only, 5 and 6 lie on either side of the scroll bar
// limit, and 64 is cut to the 50 rows of the cap.
INSTANTIATE_TEST_SUITE_P(Counts, AnchorTeamCountTest,
                         ::testing::Values(CountCase{0, 0, false}, CountCase{3, 3, false},
                                           CountCase{5, 5, false}, CountCase{6, 6, true},
                                           CountCase{50, 50, true}, CountCase{64, 50, true}),
                         [](const auto& info) { return std::to_string(info.param.members); });

TEST_F(AnchorTeamWidgetTest, ARebuildReplacesTheRowsAndAnEmptyListEmptiesTheTable)
{
    publish(numbered(8));
    publish({{QStringLiteral("only"), 5}});
    EXPECT_EQ(nickOf(0), QStringLiteral("only"));
    EXPECT_EQ(medalOf(0), 10);
    // The eight rows before had turned the bar on; the insertion of the single new row turns it
    // off again.
    EXPECT_EQ(table()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    publish({});
    EXPECT_EQ(m_panel.GetTableWidgetRowCount(), 0);
}

TEST_F(AnchorTeamWidgetTest, ALongNickNameEndsInAnEllipsisAndWideningRevealsMore)
{
    // 134 characters, too long even for the panel at 700 pixels, so that the name is still
    // shortened after the widening.
    const QString longNick =
        QStringLiteral("一位非常非常热情的后援团成员") + QString(120, QLatin1Char('x'));
    publish({{longNick, 9}});
    // The order matters: the panel's paint sets the column width, and the cell then shortens the
    // name to it.
    m_panel.repaint();
    memberCell(0)->repaint();
    const QString narrow = nickOf(0);
    ASSERT_TRUE(narrow.endsWith(kEllipsis)) << narrow.toStdString();
    // Without its last character, the ellipsis, the shown text must be the untouched beginning of
    // the name.
    EXPECT_TRUE(longNick.startsWith(narrow.left(narrow.size() - 1)));

    m_panel.resize(700, 185);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return nickOf(0).size() > narrow.size(); }))
        << "the wider cell shows more of the name at its next paint";
    EXPECT_TRUE(nickOf(0).endsWith(kEllipsis));
}

TEST_F(AnchorTeamWidgetTest, HoverAndClickRecolourRows)
{
    publish(numbered(5));
    // The cells cover their rows and report the pointer themselves.
    enter(memberCell(1));
    EXPECT_EQ(colourOf(1), kHover);
    // Entering row 2 by its rank cell must also reset row 1, which was entered by its member cell:
    // both kinds of cell share one remembered row.
    enter(cell(2, 0));
    EXPECT_EQ(colourOf(1), kRest) << "the row left goes back to rest";
    EXPECT_EQ(colourOf(2), kHover) << "rank cells report too";

    click(3);
    ASSERT_TRUE(table()->item(3, 1)->isSelected()) << "whole rows are selected";
    EXPECT_EQ(colourOf(3), kSelected);
    // The row remembered as hovered is still 2, so entering row 3 puts row 2 back to rest, while
    // row 3 is selected and is left alone.
    enter(memberCell(3));
    EXPECT_EQ(colourOf(2), kRest);
    EXPECT_EQ(colourOf(3), kSelected) << "a selected row under the mouse keeps its colour";
    enter(memberCell(4));
    EXPECT_EQ(colourOf(3), kRest) << "leaving resets even the selected row";

    click(0);
    EXPECT_EQ(colourOf(0), kSelected);
    EXPECT_EQ(colourOf(3), kRest) << "the row clicked before goes back to rest";
}

TEST_F(AnchorTeamWidgetTest, DeletingTheFirstOfThreeRenumbersMedalsAndCells)
{
    publish(numbered(3));
    // fan2 and fan3 move up to rows 0 and 1, so their medals must change from the second and third
    // to the first and second.
    m_panel.DeleteItem(0);
    ASSERT_EQ(m_panel.GetTableWidgetRowCount(), 2);
    EXPECT_EQ(medalOf(0), 10);
    EXPECT_EQ(medalOf(1), 11);
    EXPECT_EQ(nickOf(0), QStringLiteral("fan2"));
    // The moved cell reports its new row.
    enter(memberCell(0));
    EXPECT_EQ(colourOf(0), kHover);
    EXPECT_EQ(colourOf(1), QColor(table()->item(1, 0)->background().color()));
}

TEST_F(AnchorTeamWidgetTest, AnInsertionAboveMovesTheCellsBelowAndTheirRows)
{
    publish(numbered(2));
    // The rows become new, fan1, fan2. A cell of fan2 that still reported row 1 would colour
    // fan1's row, which the last check rules out.
    m_panel.InsertItem(0, QIcon(), QStringLiteral("new"), QStringLiteral("7"));
    ASSERT_EQ(m_panel.GetTableWidgetRowCount(), 3);
    EXPECT_EQ(nickOf(0), QStringLiteral("new"));
    EXPECT_EQ(intimacyOf(0), QStringLiteral("7"));
    EXPECT_EQ(nickOf(2), QStringLiteral("fan2"));
    EXPECT_EQ(medalOf(2), 12) << "the rank column is rebuilt on every insertion";
    // The cell that moved down reports its new row.
    enter(memberCell(2));
    EXPECT_EQ(colourOf(2), kHover);
    EXPECT_NE(colourOf(1), kHover);
}

TEST_F(AnchorTeamWidgetTest, ResetEmptiesTheTableAndForgetsRows)
{
    m_panel.ResetAnchorTeam();
    EXPECT_EQ(m_panel.GetTableWidgetRowCount(), 0) << "resetting an empty table";

    publish(numbered(4));
    // Makes row 2 the remembered hover row, which the reset has to forget.
    enter(memberCell(2));
    m_panel.ResetAnchorTeam();
    EXPECT_EQ(m_panel.GetTableWidgetRowCount(), 0);
    EXPECT_EQ(table()->cellWidget(0, 1), nullptr);

    // Hovering a row of the new team does not touch the forgotten row 2.
    publish(numbered(4));
    // Red is none of the panel's colours. Were row 2 still remembered, entering row 0 would turn
    // it to the rest colour.
    table()->item(2, 0)->setBackground(Qt::red);
    table()->item(2, 1)->setBackground(Qt::red);
    enter(memberCell(0));
    EXPECT_EQ(colourOf(2), QColor(Qt::red));
}

TEST_F(AnchorTeamWidgetTest, StyleSheetsAndSelectionRule)
{
    EXPECT_TRUE(m_panel.styleSheet().contains(QStringLiteral("QWidget#headwidget")));
    EXPECT_TRUE(m_panel.styleSheet().contains(QStringLiteral("\"宋体\""))) << "GBK decoded";
    EXPECT_TRUE(table()->showGrid());
    const QString tableSheet = table()->styleSheet();
    // The constructor's selected colour 206, 237, 250 in hexadecimal is CE, ED, FA.
    EXPECT_TRUE(
        tableSheet.startsWith(QStringLiteral("QTableWidget{selection-background-color:#CEEDFA;}")));
    EXPECT_TRUE(tableSheet.contains(QStringLiteral("QScrollBar:vertical")));

    // The call still writes a rule, so the sheet now begins with the same rule twice.
    m_panel.SetSelItemColor(QColor());
    EXPECT_TRUE(table()->styleSheet().startsWith(
        QStringLiteral("QTableWidget{selection-background-color:#CEEDFA;}QTableWidget{selection-"
                       "background-color:#CEEDFA;}")))
        << "an invalid colour keeps the colour held";
    // The component 1 checks the padding to two digits: 1, 171, 255 gives 01, AB, FF.
    m_panel.SetSelItemColor(QColor(1, 171, 255));
    EXPECT_TRUE(table()->styleSheet().startsWith(
        QStringLiteral("QTableWidget{selection-background-color:#01ABFF;}")));

    const QString before = m_panel.styleSheet();
    // A style sheet path that does not exist must leave the current sheet in place.
    m_panel.SetStyleSheet(QStringLiteral(":/Qss/missing"));
    EXPECT_EQ(m_panel.styleSheet(), before);
}

TEST_F(AnchorTeamWidgetTest, TheBackgroundColourFillsThePanel)
{
    m_panel.SetBgColor(QColor(0, 128, 0));
    // The invalid colour must be ignored, so the panel stays green.
    m_panel.SetBgColor(QColor());
    // The panel's right margin is not covered by its children.
    const QImage image = m_panel.grab().toImage();
    // The outermost pixel column also shows that the outline of the painted rectangle stays
    // outside the panel.
    EXPECT_EQ(image.pixelColor(m_panel.width() - 1, m_panel.height() / 2), QColor(0, 128, 0));
}

} // namespace
