// The audience search: matching by nickname initials and public number,
// the popup's rows and matches, jumping to a match, and the search box's
// opening, closing and tip.

#include "AudienceTestSupport.h"
#include "LumoLabel.h"
#include "QLineEditEx.h"
#include "SceneAudienceWidgetTestAccess.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using audiencetest::AudienceFixture;
using audiencetest::rowContents;
using audiencetest::UserSpec;
using testsupport::qtWaitUntil;

namespace {

using IdList = QList<qint64>;

// Checks the audience panel's nickname and number search against seven fixed users, one of them a
// VIP. The tests enter at different depths: some call SearchUser or the conversion slots directly,
// others type into the box, where the text is first turned into initials. They then compare the
// match list, the popup's rows and which widgets are hidden. Row i of the popup has to be match i,
// because a jump takes an index into the matches. The box must be opened with the search button
// before typing, and jumping or losing focus closes it again.
class AudienceSearchTest : public AudienceFixture
{
protected:
    // GoogleTest builds a new fixture object for each test, so every test starts from these users
    // with a closed box and no earlier search.
    AudienceSearchTest()
    {
        // User 15 is the VIP, so it comes last in the expected matches although 16 and 17 have
        // higher ids. Numbers and names overlap on purpose: "12" is part of 5551234, 123 and 9912,
        // and also starts the nickname of 16. Changing a user here changes the expected lists
        // below.
        addUsers({{11, 0, QStringLiteral("张三"), 5551234},
                  {12, 0, QStringLiteral("李四"), 778899},
                  {13, 0, QStringLiteral("Zoe"), 123},
                  {14, 0, QStringLiteral("王丨五"), 4040}, // 丨 has no initial
                  {15, 3, QStringLiteral("赵六"), 9912},
                  {16, 0, QStringLiteral("12号"), 31},
                  {17, 0, QStringLiteral("Bob"), 88000}});
        setLastPageSize(7);
        announcePage(0);
        window().show();
    }

    QLineEdit* edit() { return child<QLineEdit>("m_seaTextEdit"); }
    QWidget* popup() { return SceneAudienceWidgetTestAccess::GetSerFilterUserListWidget(panel()); }
    // Found by type alone, without an object name, so this relies on the tip being the only
    // LumoLabel below the panel.
    LumoLabel* tip() { return panel().findChild<LumoLabel*>(); }
    std::vector<qint64> popupDates() { return rowDates(popupList()); }
};

TEST_F(AudienceSearchTest, PatternsMatchInitialsOrNumbersByteForByte)
{
    struct SearchCase
    {
        // Handed to SearchUser as it stands, without the conversion that typed text goes through.
        const char* pattern;
        IdList matches; // map in ascending id, then the VIP list
    };
    const SearchCase cases[] = {
        {"zs", {11}},
        {"ZS", {}},               // case-sensitive: the initials are lower case
        {"z", {11, 15}},          // 张三 and 赵六; "Zoe" has a capital
        {"Z", {13}},              // letters typed pass into the initials as they are
        {"12", {11, 13, 16, 15}}, // numbers 5551234, 123, 9912 and the initials "12h" of "12号"
        {"w", {14}},              // initials stop at the character without one
        {"ww", {}},
        {"9912", {15}}, // a VIP user by number
        {"ob", {17}},   // part of the initials "Bob"
        {"Bob", {17}},
        {"bo", {}},
        {"BO", {}},
        {"88000", {17}},
        {"800", {17}},
        {"", {11, 12, 13, 14, 16, 17, 15}}, // called directly, an empty pattern finds everyone
    };
    for (const SearchCase& c : cases) {
        // All cases run on the same panel, so each search must replace the previous result: "ZS"
        // directly after "zs" would fail if match 11 were left over.
        panel().SearchUser(c.pattern);
        EXPECT_EQ(panel().GetSearchMatches(), c.matches) << c.pattern;
        EXPECT_EQ(popupDates(), std::vector<qint64>(c.matches.begin(), c.matches.end()))
            << "row i is match i: " << c.pattern;
        EXPECT_EQ(!popup()->isHidden(), !c.matches.isEmpty()) << c.pattern;
    }
}

TEST_F(AudienceSearchTest, TypedTextSearchesByItsInitials)
{
    child<QPushButton>("m_searchBtn")->click();
    struct TypedCase
    {
        QString typed;
        IdList matches;
    };
    // Nicknames are compared by initials only, so 三 becomes "s" and also finds 李四, whose initials
    // are "ls". In the last case the leading comma ends the conversion before the z, although "z"
    // alone would find 11 and 15.
    const TypedCase cases[] = {
        {QStringLiteral("zs"), {11}},
        {QStringLiteral("ZS"), {}},
        {QStringLiteral("张三"), {11}},
        {QStringLiteral("三"), {11, 12}}, // its initial s: 张三 and 李四
        {QStringLiteral("Bo"), {17}},
        {QStringLiteral("bo"), {}},
        {QStringLiteral("880"), {17}},
        // A text that starts with a character without an initial has no
        // pattern at all: it finds nobody (not everybody).
        {QStringLiteral("丨"), {}},
        {QStringLiteral("，z"), {}},
    };
    for (const TypedCase& c : cases) {
        // setText emits textChanged only when the text differs, so neighbouring cases must not
        // repeat a text or no new search would start.
        edit()->setText(c.typed);
        EXPECT_EQ(panel().GetSearchMatches(), c.matches) << c.typed.toStdString();
        EXPECT_EQ(popupList()->count(), c.matches.size()) << c.typed.toStdString();
        EXPECT_EQ(!popup()->isHidden(), !c.matches.isEmpty()) << c.typed.toStdString();
    }
}

TEST_F(AudienceSearchTest, PopupRowsShowVestAndNameAndFitTheirCount)
{
    panel().SearchUser("zs");
    // The second search has four matches and the first had one; a count of five would mean that
    // rows were added to the old ones instead of replacing them.
    panel().SearchUser("12");
    ASSERT_EQ(popupList()->count(), 4);
    UserInfoItemWidget* row = rowAt(popupList(), 0);
    EXPECT_EQ(rowContents(row), (std::vector<QString>{UserInfoItemWidget::GetVestIcon(0, 1),
                                                      QStringLiteral("text:张三")}));
    EXPECT_EQ(row->GetListType(), 2);
    EXPECT_EQ(popup()->height(), 4 * 22) << "four rows of the form's height";
    EXPECT_EQ(popup()->parentWidget(), &window());
}

TEST_F(AudienceSearchTest, TypingChineseSearchesByItsInitials)
{
    child<QPushButton>("m_searchBtn")->click();
    // 张 becomes "z", which finds 张三 and the VIP 赵六 but not "Zoe" with its capital.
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
    edit()->setText(QStringLiteral("12"));
    ASSERT_EQ(panel().GetSearchMatches(), (IdList{11, 13, 16, 15}));
    // The argument is a zero-based index into the matches, not a user id: index 3 of {11, 13, 16,
    // 15} is user 15, whose row in the audience list must then be selected.
    panel().GetClickItemData(3);
    EXPECT_EQ(audienceList()->SelectedRow(), audienceList()->GetItemRowFromData(15));
    EXPECT_TRUE(edit()->text().isEmpty()) << "jumping empties the box";
    EXPECT_TRUE(edit()->isHidden()) << "and closes it";

    panel().GetClickItemData(7); // outside the matches: ignored
    EXPECT_EQ(audienceList()->SelectedRow(), audienceList()->GetItemRowFromData(15));

    // The jump closed the box, so it has to be opened again before typing.
    child<QPushButton>("m_searchBtn")->click();
    edit()->setText(QStringLiteral("zs"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(audienceList()->SelectedRow(), audienceList()->GetItemRowFromData(11));
}

TEST_F(AudienceSearchTest, EnterWithoutMatchesDoesNothing)
{
    child<QPushButton>("m_searchBtn")->click();
    edit()->setText(QStringLiteral("qqq"));
    // Kept for comparison, so the test does not depend on which row is selected at the start.
    const int selected = audienceList()->SelectedRow();
    // Key_Enter is the keypad key; the test above uses Key_Return, so between them both keys are
    // covered.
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

    // Emitted by hand, so this test needs no active window or real keyboard focus.
    emit qobject_cast<QLineEditEx*>(edit())->loseFocus();
    EXPECT_TRUE(edit()->isHidden());
    EXPECT_TRUE(popup()->isHidden());
    EXPECT_TRUE(child<QPushButton>("m_clearBtn")->isHidden());

    searchButton->click();
    EXPECT_EQ(edit()->text(), QStringLiteral("ls")) << "the text comes back";
    EXPECT_TRUE(edit()->selectedText().isEmpty()) << "as it was left";
    EXPECT_TRUE(tip()->isHidden());
    EXPECT_FALSE(child<QPushButton>("m_enterBtn")->isHidden());
    EXPECT_TRUE(popup()->isHidden()) << "until the text changes";
    // The text must differ from the restored "ls", since setting the same text again emits no
    // change and the popup would stay hidden.
    edit()->setText(QStringLiteral("zs"));
    EXPECT_FALSE(popup()->isHidden());
    EXPECT_EQ(panel().GetSearchMatches(), (IdList{11}));

    searchButton->click(); // the button closes an open box
    EXPECT_TRUE(edit()->isHidden());
}

TEST_F(AudienceSearchTest, ClearingShowsTheTipAndTheTipFocusesTheEdit)
{
    child<QPushButton>("m_searchBtn")->click();
    edit()->setText(QStringLiteral("ls"));
    // An empty pattern given straight to SearchUser finds everyone, so clearing the box must hide
    // the popup rather than list all seven users.
    child<QPushButton>("m_clearBtn")->click();
    EXPECT_TRUE(edit()->text().isEmpty());
    EXPECT_FALSE(tip()->isHidden());
    EXPECT_TRUE(popup()->isHidden());
    EXPECT_TRUE(child<QPushButton>("m_clearBtn")->isHidden());

    // The box is still empty here, so the tip has to go because of the click, not because text was
    // entered.
    emit tip()->customClick();
    EXPECT_TRUE(tip()->isHidden());
}

TEST_F(AudienceSearchTest, TheFirstOpeningWidensTheBoxOnce)
{
    auto* area = child<QWidget>("m_searchWidget");
    child<QPushButton>("m_searchBtn")->click();
    EXPECT_EQ(area->width(), 105);
    const int width = edit()->width();
    // The first click closes the box and the next one reopens it; widening on every opening would
    // show as a larger edit.
    child<QPushButton>("m_searchBtn")->click();
    child<QPushButton>("m_searchBtn")->click();
    EXPECT_EQ(edit()->width(), width);
}

// What is typed has the box to itself: the clear and confirm icons lie
// beside the line edit, never over it, and all stay inside the box.
TEST_F(AudienceSearchTest, TheTypedTextNeverRunsUnderTheIcons)
{
    auto* area = child<QWidget>("m_searchWidget");
    auto* clear = child<QPushButton>("m_clearBtn");
    auto* enter = child<QPushButton>("m_enterBtn");
    auto* search = child<QPushButton>("m_searchBtn");
    // A short, a long and an empty text are tried in turn, because the icons shown depend on
    // whether there is text.
    for (const QString& typed :
         {QStringLiteral("b"), QStringLiteral("Bob the builder"), QString(), QStringLiteral("zs")}) {
        SCOPED_TRACE(typed.toStdString());
        if (edit()->isHidden()) {
            search->click();
        }
        edit()->setText(typed);
        // Lay out from the window down to the box, as the next event loop
        // pass would.
        std::vector<QWidget*> chain;
        // Inserting at the front puts the outermost widget first. A parent's layout sets the size
        // of its children, so activating the box's layout before its parents' would place the
        // icons by an outdated width.
        for (QWidget* widget = area; widget; widget = widget->parentWidget()) {
            chain.insert(chain.begin(), widget);
        }
        for (QWidget* widget : chain) {
            if (widget->layout()) {
                widget->layout()->activate();
            }
        }
        // geometry() is relative to a widget's parent, so these comparisons hold only while the
        // edit and the buttons are direct children of the box.
        const QRect inside = area->contentsRect();
        EXPECT_TRUE(inside.contains(edit()->geometry())) << "the edit stays in the box";
        EXPECT_GE(edit()->width(), 40) << "room for a few characters";
        for (QPushButton* button : {search, clear, enter}) {
            // A hidden button takes no room in a layout and may keep an old geometry, so its
            // position says nothing.
            if (button->isHidden()) {
                continue;
            }
            EXPECT_TRUE(inside.contains(button->geometry())) << button->objectName().toStdString();
            EXPECT_FALSE(button->geometry().intersects(edit()->geometry()))
                << button->objectName().toStdString();
        }
        // Closes the box, so the next pass goes through reopening with the old text before it sets
        // its own.
        emit qobject_cast<QLineEditEx*>(edit())->loseFocus();
    }
}

TEST_F(AudienceSearchTest, TheConversionSlotsFollowTheTable)
{
    // A character is passed as one number with its first byte high; 0 means that it has no
    // initial.
    EXPECT_EQ(panel().convert(0xD5C5), 'z');
    EXPECT_EQ(panel().convert(0xC8FD), 's');
    EXPECT_EQ(panel().convert(0xA1A1), 0);
    EXPECT_TRUE(panel().In(0xB0A1, 0xB0C4, 0xB0B0));
    // 0xB0C5 is one past the upper bound, while 0xB0B0 above lies between the two.
    EXPECT_FALSE(panel().In(0xB0A1, 0xB0C4, 0xB0C5));
    // The same two characters as above, now as single bytes, followed by a plain digit. Each pair
    // shrinks to one letter and the 7 passes through, so a buffer of the input's size is large
    // enough.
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
    // Keyboard focus reaches only an active window, and here the box must close through a real
    // loss of focus instead of an emitted signal.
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
