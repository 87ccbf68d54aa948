// CCustomMenu reports clicks that choose no entry; entries work as in any
// QMenu.

#include "CCustomMenu.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows a menu with a fixed order that the tests index into: 0 the enabled entry, 1 the separator,
// 2 the disabled entry, 3 the submenu.
class CCustomMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        enabled = menu.addAction(QStringLiteral("收藏"));
        menu.addSeparator();
        disabled = menu.addAction(QStringLiteral("举报"));
        disabled->setEnabled(false);
        sub = menu.addMenu(QStringLiteral("分享"));
        sub->addAction(QStringLiteral("QQ"));
        menu.popup(QPoint(100, 100));
        // The clicks need a menu that is on screen and laid out; if this fails in SetUp,
        // GoogleTest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }

    void TearDown() override { menu.close(); }

    void clickOn(QAction* action)
    {
        // actionGeometry is in the menu's own coordinates, which is what mouseClick expects for
        // this widget.
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
    }

    CCustomMenu menu;
    QAction* enabled = nullptr;
    QAction* disabled = nullptr;
    QMenu* sub = nullptr;
};

TEST_F(CCustomMenuTest, AClickOnAnEntryTriggersItAndIsNoMenuClick)
{
    QSignalSpy clicked(&menu, &CCustomMenu::clicked);
    QSignalSpy triggered(enabled, &QAction::triggered);
    clickOn(enabled);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(CCustomMenuTest, ClicksThatChooseNothingEmitClicked)
{
    QSignalSpy clicked(&menu, &CCustomMenu::clicked);
    QSignalSpy disabledTriggered(disabled, &QAction::triggered);
    // SetUp keeps no pointer to the separator, so it is fetched by its index.
    QAction* separator = menu.actions().at(1);
    ASSERT_TRUE(separator->isSeparator());

    clickOn(separator);
    EXPECT_EQ(clicked.count(), 1);
    clickOn(disabled);
    // The count is cumulative: one from the separator, one from the disabled entry.
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(disabledTriggered.count(), 0);
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(CCustomMenuTest, ASubmenuEntryOnlyOpensItsSubmenu)
{
    QSignalSpy clicked(&menu, &CCustomMenu::clicked);
    clickOn(sub->menuAction());
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(CCustomMenuTest, ARightClickIsNoMenuClick)
{
    QSignalSpy clicked(&menu, &CCustomMenu::clicked);
    // Same spot as the separator click that does emit clicked, so the button is the one
    // difference.
    QTest::mouseClick(&menu, Qt::RightButton, {},
                      menu.actionGeometry(menu.actions().at(1)).center());
    EXPECT_EQ(clicked.count(), 0);
}

} // namespace
