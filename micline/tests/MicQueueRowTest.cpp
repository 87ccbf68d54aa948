// One queue row: the pictures chosen by level, vest and light, the labels a
// record gives, the hover colours, the menu a right click offers by the
// user's rights, and the commands its entries send. Also the panel's small
// picture button.

#include "LumoMicToolButton.h"
#include "MicTestSupport.h"
#include "testsupport/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mictest;

namespace {

// Compares fixed tables of inputs with the resource paths returned by the row's static picture
// functions, then drives real widgets with synthetic mouse events. The row tests write the queue,
// the microphone state and the rights into the room data manager and let
// MacListWidget::MicListControl build its rows from them, so the queue has to be set before that
// call. Results are read back from label properties, item backgrounds, menu actions and the
// requests caught by the fake network object. The button tests need no room data and work with a
// bare widget or a small window.
TEST(MacOrderCellPictures, AnchorLevels)
{
    // The pairs sit on the edges of the bands: 10 still takes picture 01 while 11 takes 02, and 40
    // takes 04 while 41 takes 05. Level 0 has no picture, and -1 gets the same one as 41.
    const std::pair<int, const char*> cases[] = {{0, ""},
                                                 {1, "icon_anclev_01"},
                                                 {10, "icon_anclev_01"},
                                                 {11, "icon_anclev_02"},
                                                 {21, "icon_anclev_03"},
                                                 {40, "icon_anclev_04"},
                                                 {41, "icon_anclev_05"},
                                                 {-1, "icon_anclev_05"}};
    for (const auto& [level, picture] : cases) {
        // An empty table entry is compared with an empty QString and not passed to micPic, which
        // would return the bare folder prefix and fail the comparison.
        EXPECT_EQ(MacOrderCell::GetAnchorLevelPic(level), picture[0] ? micPic(picture) : QString())
            << level;
    }
}

TEST(MacOrderCellPictures, VestsByLevelAndGender)
{
    struct Case
    {
        int level;
        int gender;
        const char* picture;
    };
    // Gender 1 gives the odd picture numbers here, and both 0 and 2 give the even ones, so level 1
    // gives 17 for gender 1 and 18 for gender 2. The numbers do not rise with the level, and
    // levels 7 and 8 share picture 01. Levels 9 and -1 lie outside the table and give no picture.
    const Case cases[] = {{0, 1, "pic_ico_vest_13"},
                          {0, 0, "pic_ico_vest_14"},
                          {1, 1, "pic_ico_vest_17"},
                          {1, 2, "pic_ico_vest_18"},
                          {2, 1, "pic_ico_vest_11"},
                          {3, 0, "pic_ico_vest_06"},
                          {4, 1, "pic_ico_vest_07"},
                          {5, 0, "pic_ico_vest_10"},
                          {6, 1, "pic_ico_vest_03"},
                          {7, 1, "pic_ico_vest_01"},
                          {8, 1, "pic_ico_vest_01"},
                          {8, 0, "pic_ico_vest_02"},
                          {9, 1, ""},
                          {-1, 1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(MacOrderCell::GetVestPic(c.level, c.gender),
                  c.picture[0] ? micPic(c.picture) : QString())
            << c.level << "/" << c.gender;
    }
}

TEST(MacOrderCellPictures, StateLights)
{
    // Several lights share a picture: 1 and 2 the voice one, 3 and 7 the stopped one. Lights 8 and
    // 9 use the linkmic pair, and 10 and -1 give none.
    const std::pair<int, const char*> cases[] = {{0, "pic_mic_novoice_m"},
                                                 {1, "pic_mic_voice_m"},
                                                 {2, "pic_mic_voice_m"},
                                                 {3, "pic_mic_stopvoice_m"},
                                                 {7, "pic_mic_stopvoice_m"},
                                                 {8, "pic_linkmic_voice"},
                                                 {9, "pic_linkmic_novoice"},
                                                 {10, ""},
                                                 {-1, ""}};
    for (const auto& [light, picture] : cases) {
        EXPECT_EQ(MacOrderCell::MicStateLightPic(light), picture[0] ? micPic(picture) : QString())
            << light;
    }
}

// The picture depends on two things, the mouse state and whether the watched widget is visible.
// The steps change one of them at a time and build on each other, so their order matters.
TEST(LumoMicToolButtonTest, PictureFollowsMouseStateAndWatchedMenu)
{
    LumoMicToolButton button;
    // These names belong to no picture files. CurrentPicture() returns the stored string, so the
    // choice can be checked without painting anything.
    button.SetNormalPic("normal");
    button.SetHoverPic("hover");
    button.SetHoverShownPic("hoverShown");
    button.SetPressShownPic("pressShown");
    button.SetPressPic("press");
    EXPECT_EQ(button.CurrentPicture(), "normal");

    // sendEvent delivers at once and leaves ownership with the caller, so events on the stack are
    // fine and the same enter and leave events can be sent again below.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.CurrentPicture(), "hover");
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&button, &right);
    EXPECT_EQ(button.State(), LumoMicToolButton::StateHover) << "a right press keeps hover";

    // The left press is remembered although the picture stays "hover". Once a hidden widget is
    // watched, the picture turns to "press" with no further mouse event.
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&button, &left);
    EXPECT_EQ(button.CurrentPicture(), "hover") << "without a watched widget";

    QWidget menu;
    button.SetPopupWidget(&menu);
    EXPECT_EQ(button.CurrentPicture(), "press") << "watched widget hidden";
    menu.show();
    EXPECT_EQ(button.CurrentPicture(), "pressShown");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
    EXPECT_EQ(button.State(), LumoMicToolButton::StatePressed) << "pressed until the mouse leaves";
    // Leaving ends the pressed state that the release had kept. The menu is still visible, so
    // entering again gives "hoverShown", while leaving gives plain "normal" whether the menu shows
    // or not.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.CurrentPicture(), "hoverShown");
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.CurrentPicture(), "normal");
}

TEST(LumoMicToolButtonTest, MissingPictureShrinksToNothing)
{
    QWidget window;
    // No picture is set on this button. Its parent window owns it and deletes it, which is why
    // there is no delete here.
    auto* button = new LumoMicToolButton(&window);
    button->resize(30, 30);
    // grab() renders the button without showing the window. The size set by hand gives way to that
    // of the absent picture, from 30x30 to 0x0.
    button->grab(); // paints it
    EXPECT_EQ(button->size(), QSize(0, 0));
}

// A picture of the given size in the folder, by its path.
QString writePicture(const testsupport::TempDir& folder, const char* name, QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::darkCyan);
    const QString path = QString::fromStdString((folder.path() / name).string());
    // EXPECT_TRUE is needed because this function returns a value; the ASSERT macros return
    // without one and would not compile here. After a failed save the path is still returned.
    EXPECT_TRUE(picture.save(path, "PNG")) << name;
    return path;
}

// Every click lands: the button never changes its geometry between a press
// and its release, and it is laid out at its picture's size before its first
// paint (the press of a click may be the first thing that paints it).
TEST(LumoMicToolButtonTest, EveryClickIsTakenWhateverThePicturesSizes)
{
    struct ClickCase
    {
        const char* name;
        QSize normal;
        QSize hover;
        QSize press;
        bool hovered;    // the pointer is on the button and it was painted
        bool watchsMenu; // the button opens its menu on the press
    };
    // A resize between press and release would lose a click. A 40x40 button is clicked at its
    // centre (19, 19); shrunk to 16x16 on the press, it would no longer contain that point when
    // the release arrives.
    const ClickCase cases[] = {
        {"clicked before its first paint", {24, 24}, {24, 24}, {24, 24}, false, false},
        {"pressed picture smaller than the hover one", {40, 40}, {40, 40}, {16, 16}, true, false},
        {"pressed picture larger than the hover one", {16, 16}, {16, 16}, {40, 40}, true, false},
        {"menu on the press, pictures alike", {24, 24}, {24, 24}, {24, 24}, true, true},
        {"menu on the press, smaller pressed picture", {40, 40}, {40, 40}, {16, 16}, true, true},
    };
    constexpr int kClicks = 5;
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is declared before the window, so it is destroyed after the button that uses
        // the pictures in it. Each case starts with a folder, window and button of its own.
        testsupport::TempDir folder;
        QWidget window;
        window.resize(200, 120);
        auto* layout = new QVBoxLayout(&window);
        auto* button = new LumoMicToolButton(&window);
        layout->addWidget(button);
        button->SetNormalPic(writePicture(folder, "normal.png", c.normal));
        button->SetHoverPic(writePicture(folder, "hover.png", c.hover));
        // Both hover pictures share one size, and so do both press pictures. The size therefore
        // changes with the mouse state and not with the menu being shown or hidden.
        button->SetHoverShownPic(writePicture(folder, "hoverShown.png", c.hover));
        button->SetPressShownPic(writePicture(folder, "pressShown.png", c.press));
        button->SetPressPic(writePicture(folder, "press.png", c.press));
        QMenu menu;
        menu.addAction(QStringLiteral("麦序"));
        int opened = 0;
        if (c.watchsMenu) {
            button->setMenu(&menu);
            button->setPopupMode(QToolButton::InstantPopup);
            button->SetPopupWidget(&menu);
            // The menu waits on the press; it is closed as soon as it shows.
            QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
                ++opened;
                // aboutToShow comes before the menu is visible, so hiding it right there would be
                // too early. The zero timer fires once the menu's own event loop runs, which lets
                // the blocked press return.
                QTimer::singleShot(0, &menu, [&] { menu.hide(); });
            });
        }
        int clicked = 0;
        QObject::connect(button, &QToolButton::clicked, [&] { ++clicked; });
        window.show();
        // The case that is not hovered skips the wait and the event processing on purpose, because
        // either could paint the button before the first click.
        if (c.hovered) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(button, &enter);
            QCoreApplication::processEvents(); // the hover picture is painted
        }
        // Laid out at the picture's size, painted or not.
        EXPECT_EQ(button->size(), c.hovered ? c.hover : c.normal);

        for (int i = 0; i < kClicks; ++i) {
            // Where the person sees the button now.
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            // Compared with whichever picture is current and not with a fixed size, because the
            // state after a click decides the picture. Any change of size has to be complete when
            // mouseClick returns.
            EXPECT_EQ(button->size(), QPixmap(button->CurrentPicture()).size()) << "click " << i;
        }
        // With InstantPopup the press opens the menu instead of triggering the button, so openings
        // are counted there and clicked signals in the other cases. Both must come to exactly
        // five.
        EXPECT_EQ(c.watchsMenu ? opened : clicked, kClicks);
    }
}

class MacOrderCellTest : public MicFixture
{
protected:
    // A list with queued users 1001 (own), 2, 3, ... in queue mode.
    void load(MacListWidget& list, std::initializer_list<quint64> ids, quint64 link = 0)
    {
        // The list of ids must not be empty, because its first entry is also set as the user on
        // the first microphone. Queue and state go in before MicListControl, which builds the rows
        // from them.
        setQueueIds(ids);
        setMicState(2, *ids.begin(), link);
        list.MicListControl();
    }

    // Builds the menu without popping it up and returns the texts in menu order, so comparing the
    // lists also checks the order of the entries.
    static QStringList menuTexts(MacOrderCell* cell)
    {
        QStringList texts;
        QMenu* menu = cell->BuildMenu();
        for (QAction* action : menu->actions()) {
            texts << action->text();
        }
        return texts;
    }
};

// The anchor level is not in the record: it comes from room user 7, whose level 11 gives icon 02.
// The name does come from the record, so "七号" is shown and not the room's "seven". Gender 0 at
// level 4 gives vest 08.
TEST_F(MacOrderCellTest, LabelsComeFromTheRecordAndTheRoomUser)
{
    addRoomUsers({{7, "seven", 2, 11}});
    MacOrderCell cell;
    MacOrderCellInfo info;
    info.userId = 7;
    info.gender = 0;
    info.manageLevel = 4;
    info.nickName = QStringLiteral("七号");
    info.position = 3;
    info.linked = true;
    cell.InitUserInfo(info);

    EXPECT_EQ(pictureOf(cell.LabelAt(0)), micPic("pic_linkmic_voice"));
    EXPECT_EQ(textOf(cell.LabelAt(1)), "3.");
    EXPECT_EQ(pictureOf(cell.LabelAt(2)), micPic("pic_ico_vest_08"));
    EXPECT_EQ(textOf(cell.LabelAt(3)), QStringLiteral("七号"));
    EXPECT_EQ(pictureOf(cell.LabelAt(4)), micPic("icon_anclev_02"));

    // Each setter has to change its own label and leave the record alone: the label reads "5."
    // while the record still holds 3. Labels are found by index, and 9 is past the end, so
    // SetLabelPic reports false.
    cell.SetPosition(5);
    cell.SetNickName(QStringLiteral("new"));
    cell.SetMicStateLight(3);
    cell.SetAnchorLevel(41);
    EXPECT_EQ(textOf(cell.LabelAt(1)), "5.");
    EXPECT_EQ(textOf(cell.LabelAt(3)), "new");
    EXPECT_EQ(pictureOf(cell.LabelAt(0)), micPic("pic_mic_stopvoice_m"));
    EXPECT_EQ(pictureOf(cell.LabelAt(4)), micPic("icon_anclev_05"));
    EXPECT_EQ(cell.m_cellInfo.position, 3) << "the record keeps its creation position";
    EXPECT_FALSE(cell.SetLabelPic(9, micPic("x")));
}

// A name far longer than the row ends with "…" and stays whole in its tool
// tip, on creation and when it changes; a short one is shown whole.
TEST_F(MacOrderCellTest, ALongNameEndsWithAnEllipsisAndStaysWholeInItsTip)
{
    // Twelve characters repeated twenty times make 240, far too many for the row. The tags show
    // how the tip deals with markup, so it is searched just for the text between them.
    const QString longName = QStringLiteral("<b>很长的名字</b>").repeated(20);
    MacOrderCell cell;
    MacOrderCellInfo info;
    info.userId = 9;
    info.nickName = longName;
    cell.InitUserInfo(info);
    // Round 0 checks the name set by InitUserInfo and ends by setting another long one, which
    // round 1 then checks. The label is fetched again in each round, so the test does not rely on
    // SetNickName keeping the same object.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* name = qobject_cast<QLabel*>(cell.LabelAt(3));
        ASSERT_TRUE(name);
        EXPECT_TRUE(textOf(name).endsWith(QChar(0x2026))) << textOf(name).toStdString();
        EXPECT_LE(name->width(), 140);
        EXPECT_TRUE(name->toolTip().contains(QStringLiteral("很长的名字")));
        cell.SetNickName(longName + QStringLiteral("!"));
    }
    cell.SetNickName(QStringLiteral("short"));
    EXPECT_EQ(textOf(cell.LabelAt(3)), "short");
    EXPECT_TRUE(cell.LabelAt(3)->toolTip().isEmpty());
}

TEST_F(MacOrderCellTest, LevelOutsideTheVestsKeepsLabelPositions)
{
    MacOrderCell cell;
    MacOrderCellInfo info;
    info.userId = 8;
    info.manageLevel = 12;
    info.nickName = QStringLiteral("eight");
    cell.InitUserInfo(info);
    EXPECT_EQ(pictureOf(cell.LabelAt(2)), QString());
    EXPECT_EQ(textOf(cell.LabelAt(3)), "eight");
    EXPECT_EQ(cell.GetManageLevel(), 0);
    cell.SetNickName(QStringLiteral("renamed"));
    EXPECT_EQ(textOf(cell.LabelAt(3)), "renamed");
}

// The cell receives the mouse events, but the colour is set on the list item behind it. Hover
// (222, 240, 250) and selection (221, 242, 250) are nearly alike, so the exact values matter when
// these checks are changed.
TEST_F(MacOrderCellTest, HoverColoursTheItemUnlessSelected)
{
    MacListWidget list;
    load(list, {kOwn, 2});
    MacOrderCell* cell = list.CellAt(1);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cell, &enter);
    EXPECT_EQ(list.item(1)->background().color(), QColor(222, 240, 250));
    QApplication::sendEvent(cell, &leave);
    EXPECT_EQ(list.item(1)->background().color(), QColor(255, 255, 255));

    list.ClickedItem(list.item(1));
    QApplication::sendEvent(cell, &enter);
    QApplication::sendEvent(cell, &leave);
    EXPECT_EQ(list.item(1)->background().color(), QColor(221, 242, 250)) << "selected keeps it";

    // Selecting another row is what clears the old one: its background goes back to white and its
    // cell no longer counts as selected.
    list.ClickedItem(list.item(0));
    EXPECT_EQ(list.item(1)->background().color(), QColor(255, 255, 255));
    EXPECT_FALSE(cell->IsSelected());
}

// The row counts from 0, while the case names and menu texts count positions from 1, so row 2 is
// position 3.
struct MenuCase
{
    const char* name;
    int ownLevel;
    bool owner;
    bool anchor;
    int rowCount;
    int row;
    quint64 linkedUser; // 0: none
    std::vector<const char*> expected;
};

TEST_F(MacOrderCellTest, MenuEntriesFollowRightsAndPosition)
{
    // In these cases level 2 sees nothing even as owner and anchor. Clearing comes with the owner,
    // and linking with the anchor. Dispatch and move up start at row 2, and move down needs a row
    // below and is not offered on the first row. A linked row offers the anchor cancel in place of
    // link.
    const MenuCase cases[] = {
        {"guest sees nothing", 2, true, true, 3, 1, 0, {}},
        {"manager on first row", 3, false, false, 3, 0, 0, {"从麦序中移除"}},
        {"anchor owner on first row with a link",
         5,
         true,
         true,
         3,
         0,
         3,
         {"增加一倍时间", "从麦序中移除", "清除麦序", "取消连麦"}},
        {"position 2 of two rows, anchor", 4, false, true, 2, 1, 0, {"从麦序中移除", "和1号连麦"}},
        {"position 2 of three, linked, third party",
         4,
         false,
         false,
         3,
         1,
         2,
         {"从麦序中移除", "麦序下移"}},
        {"last row of three, owner",
         4,
         true,
         false,
         3,
         2,
         0,
         {"调度到2号麦", "从麦序中移除", "清除麦序", "麦序上移"}},
        {"middle row of four, anchor",
         4,
         false,
         true,
         4,
         2,
         0,
         {"调度到2号麦", "从麦序中移除", "和1号连麦", "麦序上移", "麦序下移"}},
        {"linked row at position 3, anchor",
         4,
         false,
         true,
         4,
         2,
         3,
         {"调度到2号麦", "从麦序中移除", "取消连麦", "麦序上移", "麦序下移"}},
    };
    // None of these is the own user, so no entry appears because a row is one's own. A case can
    // have at most four rows, the length of this array.
    const quint64 users[] = {50, 2, 3, 4};
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All three rights are written in each round because the cases share one manager, and a
        // right left from the case before would change the menu. 999 and 50 stand for somebody
        // else.
        setOwnLevel(c.ownLevel);
        setOwner(c.owner ? kOwn : 999);
        setAnchor(c.anchor ? kOwn : 50);
        std::vector<QueuedUser> queue;
        for (int i = 0; i < c.rowCount; ++i) {
            queue.push_back({users[i]});
        }
        setQueue(queue);
        setMicState(2, 50, c.linkedUser);
        MacListWidget list;
        list.MicListControl();
        // Fatal, because the check below takes the cell of a given row and has to be sure that the
        // row exists.
        ASSERT_EQ(list.count(), c.rowCount);
        QStringList expected;
        for (const char* text : c.expected) {
            expected << QString::fromUtf8(text);
        }
        EXPECT_EQ(menuTexts(list.CellAt(c.row)), expected);
    }
}

// The anchor is offered the link on every later row not linked yet,
// whoever its user is: a star anchor, a default anchor, a user who is no
// anchor, one the room does not know. Whom the link takes is the service's
// answer to tell.
TEST_F(MacOrderCellTest, TheAnchorIsOfferedTheLinkOnEveryRowNotLinked)
{
    setOwnLevel(4);
    setOwner(999);
    setAnchor(kOwn);
    // User 5 is queued below but left out here, which makes it the one the room does not know.
    addRoomUsers({{2, "star", 2}, {3, "default anchor", 1}, {4, "no anchor", 0}});
    MacListWidget list;
    load(list, {kOwn, 2, 3, 4, 5}, 0);
    const QString link = QStringLiteral("和1号连麦");
    for (int row : {1, 2, 3, 4}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(menuTexts(list.CellAt(row)).contains(link));
    }
    EXPECT_FALSE(menuTexts(list.CellAt(0)).contains(link)) << "not on the first row";

    // The list is not reloaded after this change. The entry still disappears, because the rights
    // are read when the menu is built and not when the row is.
    setAnchor(50); // a manager who is not the anchor
    for (int row : {1, 2, 3, 4}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(menuTexts(list.CellAt(row)).contains(link));
    }
}

// The own user stands on the first row with a link to user 2 and is not the anchor. Being the user
// on that row is enough to be offered the cancel entry, next to the removal.
TEST_F(MacOrderCellTest, ManagerOnFirstRowMaySeeCancelWhenSelf)
{
    setOwnLevel(3);
    setAnchor(50);
    MacListWidget list;
    load(list, {kOwn, 2, 3}, 2);
    EXPECT_EQ(menuTexts(list.CellAt(0)),
              (QStringList{QStringLiteral("从麦序中移除"), QStringLiteral("取消连麦")}));
}

TEST_F(MacOrderCellTest, RightPressPopsTheMenuUpLeftPressDoesNot)
{
    setOwnLevel(4);
    MacListWidget list;
    load(list, {kOwn, 2, 3});
    MacOrderCell* cell = list.CellAt(2);
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(cell, &left);
    // A null menu shows that none is made with the row; it first comes into being when it is asked
    // for.
    EXPECT_EQ(cell->Menu(), nullptr);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // The press returns while the menu is open, so popping it up does not block, and its state can
    // be checked straight away.
    QApplication::sendEvent(cell, &right);
    ASSERT_NE(cell->Menu(), nullptr);
    EXPECT_TRUE(cell->Menu()->isVisible());
    EXPECT_EQ(cell->Menu()->actions().size(), 3) << "dispatch, remove, move up";
    cell->Menu()->hide();
}

TEST_F(MacOrderCellTest, RightClickingTwiceLeavesOneMenu)
{
    setOwnLevel(6);
    setAnchor(kOwn);
    MacListWidget list;
    load(list, {kOwn, 2, 3, 4});
    MacOrderCell* cell = list.CellAt(2);
    cell->BuildMenu();
    cell->BuildMenu();
    // No events are processed between the two builds and this check, so an earlier menu that was
    // merely scheduled for deletion would still be counted.
    EXPECT_EQ(cell->findChildren<QMenu*>().size(), 1);
    // The table of menus above gives five entries for this row at level 4, so two sets left behind
    // would make ten and break the limit of 8.
    EXPECT_LE(cell->findChildren<QAction*>().size(), 8);
}

TEST_F(MacOrderCellTest, CommandsSendTheirCodeAndTargetAndSetThePendingTarget)
{
    // The slot is a pointer to a member function and the pending field a pointer to a data member,
    // so a single loop can run all the commands. A null pending means that the command has no such
    // field to check.
    struct Case
    {
        void (MacOrderCell::*slot)();
        quint32 action;
        bool ownTarget;
        quint64 MacListWidget::*pending;
    };
    // Clearing the queue and adding time go out with the own user as target; the other six name
    // the user of the row they are called on.
    const Case cases[] = {
        {&MacOrderCell::ConnFirMic, 0, false, &MacListWidget::m_nConnFirMicUserID},
        {&MacOrderCell::DisConnMic, 1, false, &MacListWidget::m_nDisConnMicUserID},
        {&MacOrderCell::DispatFirMic, 2, false, &MacListWidget::m_nDispatFirMicUserID},
        {&MacOrderCell::DownOneMic, 3, false, &MacListWidget::m_nDownOneMicUserID},
        {&MacOrderCell::UpOneMic, 4, false, &MacListWidget::m_nUpOneMicUserID},
        {&MacOrderCell::ClearMic, 5, true, nullptr},
        {&MacOrderCell::RemFromMic, 6, false, &MacListWidget::m_nRemFromMicUserID},
        {&MacOrderCell::AddTime, 7, true, nullptr},
    };
    MacListWidget list;
    // The link is on user 3, the user of the tested row 2. The linked flag checked after the loop
    // depends on this.
    load(list, {kOwn, 2, 3}, 3);
    MacOrderCell* cell = list.CellAt(2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.action);
        (cell->*c.slot)();
        // Requests pile up over the loop, so round i waits for i + 1 of them. Then the last one
        // belongs to the command just sent.
        ASSERT_TRUE(waitForCalls("ControlMenuMic", i + 1));
        const ControlMenuMicRequest_s request = menuRequests().back();
        EXPECT_EQ(roomtest::valueOf(request.operator_id), kOwn);
        EXPECT_EQ(roomtest::valueOf(request.to_uid), c.ownTarget ? kOwn : 3u);
        EXPECT_EQ(roomtest::valueOf(request.channel_id), kChannelId);
        EXPECT_EQ(roomtest::valueOf(request.action), c.action);
        if (c.pending) {
            EXPECT_EQ(list.*c.pending, 3u);
        }
    }
    EXPECT_TRUE(list.m_bRemFromMicLinked) << "the removed row was linked";
    EXPECT_EQ(logMessages("ConnectFisrtMic.txt"),
              QStringList{QStringLiteral(
                  "MacOrderCell::ConnFirMic():UserID：主播1001 发送[和1号连麦]命令.")});
    // The eight commands leave one message each in this log, while the first log holds the link
    // command alone.
    EXPECT_EQ(logMessages("RecvMsg_ControlMenuMic.txt").size(), 8);
}

} // namespace
