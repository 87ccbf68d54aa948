// The audience search: matching by nickname initials and public number,
// the popup's rows and matches, jumping to a match, and the search box's
// opening, closing and tip.

#include "AudienceTestSupport.h"
#include "LumoLabel.h"
#include "QLineEditEx.h"
#include "SceneAudienceWidgetTestAccess.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using audiencetest::AudienceFixture;
using audiencetest::rowContents;
using audiencetest::UserSpec;
using testsupport::qtWaitUntil;

namespace {

using IdList = QList<qint64>;

class AudienceSearchTest : public AudienceFixture
{
protected:
    AudienceSearchTest()
    {
        addUsers({{11, 0, QStringLiteral("张三"), 5551234},
                  {12, 0, QStringLiteral("李四"), 778899},
                  {13, 0, QStringLiteral("Zoe"), 123},
                  {14, 0, QStringLiteral("王丨五"), 4040}, // 丨 has no initial
                  {15, 3, QStringLiteral("赵六"), 9912},
                  {16, 0, QStringLiteral("12号"), 31}});
        setLastPageSize(6);
        announcePage(0);
        window().show();
    }

    QLineEdit* edit() { return child<QLineEdit>("m_seaTextEdit"); }
    QWidget* popup() { return SceneAudienceWidgetTestAccess::GetSerFilterUserListWidget(panel()); }
    LumoLabel* tip() { return panel().findChild<LumoLabel*>(); }
    std::vector<qint64> popupDates() { return rowDates(popupList()); }
};

TEST_F(AudienceSearchTest, PatternsMatchInitialsOrPublicNumbers)
{
    struct SearchCase
    {
        const char* pattern;
        IdList matches; // map in ascending id, then the VIP list
    };
    const SearchCase cases[] = {
        {"zs", {11}},
        {"ZS", {}},               // case-sensitive
        {"z", {11, 15}},          // 张三, 赵六 ("Zoe" starts with a capital)
        {"12", {11, 13, 16, 15}}, // numbers 5551234, 123, 9912 and the name "12号"
        {"w", {14}},              // initials stop at the character without one
        {"ww", {}},
        {"9912", {15}}, // a VIP user by number
        {"", {11, 12, 13, 14, 16, 15}},
    };
    for (const SearchCase& c : cases) {
        panel().SearchUser(c.pattern);
        EXPECT_EQ(panel().GetSearchMatches(), c.matches) << c.pattern;
        EXPECT_EQ(popupDates(), std::vector<qint64>(c.matches.begin(), c.matches.end()))
            << "row i is match i: " << c.pattern;
        EXPECT_EQ(!popup()->isHidden(), !c.matches.isEmpty()) << c.pattern;
    }
}

TEST_F(AudienceSearchTest, PopupRowsShowVestAndNameAndFitTheirCount)
{
    panel().SearchUser("z");
    ASSERT_EQ(popupList()->count(), 2);
    UserInfoItemWidget* row = rowAt(popupList(), 0);
    EXPECT_EQ(rowContents(row), (std::vector<QString>{UserInfoItemWidget::GetVestIcon(0, 1),
                                                      QStringLiteral("text:张三")}));
    EXPECT_EQ(row->GetListType(), 2);
    EXPECT_EQ(popup()->height(), 2 * 22) << "two rows of the form's height";
    EXPECT_EQ(popup()->parentWidget(), &window());
}

TEST_F(AudienceSearchTest, TypingChineseSearchesByItsInitials)
{
    child<QPushButton>("m_searchBtn")->click();
    edit()->setText(QStringLiteral("张"));
    EXPECT_EQ(panel().GetSearchMatches(), (IdList{11, 15}));
    EXPECT_FALSE(child<QPushButton>("m_clearBtn")->isHidden());
    EXPECT_FALSE(child<QPushButton>("m_enterBtn")->isHidden());
    EXPECT_TRUE(tip()->isHidden());

    edit()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(panel().GetSearchMatches().isEmpty());
    EXPECT_TRUE(popup()->isHidden());
    EXPECT_EQ(popupList()->count(), 0) << "no rows of the earlier search remain";
}

TEST_F(AudienceSearchTest, EnterAndClicksJumpToTheirMatch)
{
    child<QPushButton>("m_searchBtn")->click();
    edit()->setText(QStringLiteral("z"));
    ASSERT_EQ(panel().GetSearchMatches(), (IdList{11, 15}));
    panel().GetClickItemData(1);
    EXPECT_EQ(audienceList()->SelectedRow(), audienceList()->GetItemRowFromData(15));
    EXPECT_TRUE(edit()->text().isEmpty()) << "jumping empties the box";
    EXPECT_TRUE(edit()->isHidden()) << "and closes it";

    panel().GetClickItemData(7); // outside the matches: ignored
    EXPECT_EQ(audienceList()->SelectedRow(), audienceList()->GetItemRowFromData(15));

    child<QPushButton>("m_searchBtn")->click();
    edit()->setText(QStringLiteral("zs"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(audienceList()->SelectedRow(), audienceList()->GetItemRowFromData(11));
}

TEST_F(AudienceSearchTest, EnterWithoutMatchesDoesNothing)
{
    child<QPushButton>("m_searchBtn")->click();
    edit()->setText(QStringLiteral("qqq"));
    const int selected = audienceList()->SelectedRow();
    QTest::keyClick(edit(), Qt::Key_Enter);
    EXPECT_EQ(audienceList()->SelectedRow(), selected);
    EXPECT_EQ(edit()->text(), QStringLiteral("qqq"));
}

TEST_F(AudienceSearchTest, TheBoxClosesOnFocusLossAndKeepsItsText)
{
    auto* searchButton = child<QPushButton>("m_searchBtn");
    searchButton->click();
    EXPECT_FALSE(edit()->isHidden());
    EXPECT_FALSE(tip()->isHidden()) << "an empty box shows the tip";
    EXPECT_EQ(tip()->text(), QStringLiteral("请输入昵称"));
    edit()->setText(QStringLiteral("ls"));
    EXPECT_FALSE(popup()->isHidden());

    emit qobject_cast<QLineEditEx*>(edit())->loseFocus();
    EXPECT_TRUE(edit()->isHidden());
    EXPECT_TRUE(popup()->isHidden());
    EXPECT_TRUE(child<QPushButton>("m_clearBtn")->isHidden());

    searchButton->click();
    EXPECT_EQ(edit()->text(), QStringLiteral("ls")) << "the text comes back";
    EXPECT_TRUE(tip()->isHidden());
    EXPECT_FALSE(child<QPushButton>("m_enterBtn")->isHidden());

    searchButton->click(); // the button closes an open box
    EXPECT_TRUE(edit()->isHidden());
}

TEST_F(AudienceSearchTest, ClearingShowsTheTipAndTheTipFocusesTheEdit)
{
    child<QPushButton>("m_searchBtn")->click();
    edit()->setText(QStringLiteral("ls"));
    child<QPushButton>("m_clearBtn")->click();
    EXPECT_TRUE(edit()->text().isEmpty());
    EXPECT_FALSE(tip()->isHidden());
    EXPECT_TRUE(popup()->isHidden());
    EXPECT_TRUE(child<QPushButton>("m_clearBtn")->isHidden());

    emit tip()->customClick();
    EXPECT_TRUE(tip()->isHidden());
}

TEST_F(AudienceSearchTest, TheFirstOpeningWidensTheBoxOnce)
{
    auto* area = child<QWidget>("m_searchWidget");
    child<QPushButton>("m_searchBtn")->click();
    EXPECT_EQ(area->width(), 105);
    const int width = edit()->width();
    child<QPushButton>("m_searchBtn")->click();
    child<QPushButton>("m_searchBtn")->click();
    EXPECT_EQ(edit()->width(), width);
}

TEST_F(AudienceSearchTest, TheConversionSlotsFollowTheTable)
{
    EXPECT_EQ(panel().convert(0xD5C5), 'z');
    EXPECT_EQ(panel().convert(0xC8FD), 's');
    EXPECT_EQ(panel().convert(0xA1A1), 0);
    EXPECT_TRUE(panel().In(0xB0A1, 0xB0C4, 0xB0B0));
    EXPECT_FALSE(panel().In(0xB0A1, 0xB0C4, 0xB0C5));
    const char zhangsan[] = {static_cast<char>(0xD5),
                             static_cast<char>(0xC5),
                             static_cast<char>(0xC8),
                             static_cast<char>(0xFD),
                             '7',
                             0};
    char out[sizeof(zhangsan)] = {};
    panel().CNtoPY(zhangsan, out);
    EXPECT_STREQ(out, "zs7");
}

TEST_F(AudienceSearchTest, AClickOnThePanelTakesTheFocusAndClosesTheBox)
{
    QApplication::setActiveWindow(&window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    child<QPushButton>("m_searchBtn")->click();
    ASSERT_TRUE(qtWaitUntil([&] { return edit()->hasFocus(); }));
    edit()->setText(QStringLiteral("ls"));
    QTest::mouseClick(&panel(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(qtWaitUntil([&] { return edit()->isHidden(); }));
    EXPECT_TRUE(popup()->isHidden());
}

} // namespace
