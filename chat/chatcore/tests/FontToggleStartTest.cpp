// The toggle states are shared by every font bar of the process and start
// off; this program checks the start and so holds a single test.
#include "FontBar.h"
#include "FontRecorder.h"
#include "FontandEmotionUI.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(FontToggleStart, AllThreeStartOffAndEveryBarFlipsTheSameState)
{
    FontRecorder first;
    FontRecorder second;
    QWidgetList before = QApplication::topLevelWidgets();
    FontandEmotionUI a(FontRecorder::funs(), FontRecorder::chatInputGrid(), &first);
    QWidget* panelA = newTopLevel(before, "FontAndEmotion");
    // The list is renewed so that it contains the first panel; with the old list the second search
    // could return that one again.
    before = QApplication::topLevelWidgets();
    FontandEmotionUI b(FontRecorder::funs(), FontRecorder::chatInputGrid(), &second);
    QWidget* panelB = newTopLevel(before, "FontAndEmotion");
    ASSERT_NE(panelA, nullptr);
    ASSERT_NE(panelB, nullptr);

    const char* buttons[] = {"textbold", "textitalic", "textUnderline"};
    // One click for each toggle, in the first panel alone.
    for (const char* name : buttons) {
        QTest::mouseClick(panelA->findChild<QPushButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    }
    // A single true report means that the state was off before the click, which holds only while
    // nothing in the process has toggled it earlier.
    EXPECT_EQ(first.bolds, std::vector<bool>{true});
    EXPECT_EQ(first.italics, std::vector<bool>{true});
    EXPECT_EQ(first.underlines, std::vector<bool>{true});

    auto* boldB = panelB->findChild<QPushButton*>(QStringLiteral("textbold"));
    QTest::mouseClick(boldB, Qt::LeftButton);
    // This is the first click on the second panel, yet it reports off, because the first panel had
    // already switched bold on.
    EXPECT_EQ(second.bolds, std::vector<bool>{false});
    // The state is off again, so the clicked button takes the normal style and not the pressed
    // one.
    EXPECT_EQ(boldB->styleSheet(),
              FontBar::shownStyle(FontBar::normalStyle(QStringLiteral("textbold"),
                                                       QStringLiteral("icon_TexBold"))));
}

} // namespace
