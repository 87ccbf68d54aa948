// The line edit that reports presses, the text edit with a length limit,
// the click label and the plain radio and check boxes.

#include "LumoCheckBox.h"
#include "LumoLabel.h"
#include "LumoLineEditEx.h"
#include "LumoRadioButton.h"
#include "LumoTextEdit.h"
#include "UiKitTestHelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(LumoLineEditExTest, ReportsEachKeyPressThenHandlesIt)
{
    LumoLineEditEx edit;
    QList<int> keys;
    QStringList textAtReport;
    // The text is read inside the slot, while the key press is still being reported, so each entry
    // shows the edit's state at that moment.
    QObject::connect(&edit, &LumoLineEditEx::LineEditKeyPressEvent, &edit, [&](QKeyEvent* event) {
        keys.append(event->key());
        textAtReport.append(edit.text());
    });
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QTest::keyClick(&edit, Qt::Key_F2);
    // F2 types nothing but is reported as well, so there are three reports for two characters. Key
    // codes do not depend on case: typing a gives Key_A.
    EXPECT_EQ(keys, (QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_F2}));
    // The signal comes before the edit handles the key.
    EXPECT_EQ(textAtReport, (QStringList{QString(), QStringLiteral("a"), QStringLiteral("ab")}));
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
}

TEST(LumoLineEditExTest, AReadOnlyBoxStillReportsKeys)
{
    LumoLineEditEx edit(QStringLiteral("C"));
    edit.setReadOnly(true);
    QSignalSpy keys(&edit, &LumoLineEditEx::LineEditKeyPressEvent);
    QTest::keyClick(&edit, Qt::Key_X);
    // The report does not depend on whether the key may change the text, which stays C.
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("C"));
}

TEST(LumoLineEditExTest, ReportsEachMousePressWithItsButton)
{
    LumoLineEditEx edit;
    edit.resize(108, 24);
    // The buttons are copied out in the slot, because the event object is not valid after its
    // delivery.
    QList<Qt::MouseButton> buttons;
    QObject::connect(&edit, &LumoLineEditEx::LineEditMousePressEvent, &edit,
                     [&](QMouseEvent* event) { buttons.append(event->button()); });
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&edit, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseClick(&edit, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(buttons, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}));
}

TEST(LumoTextEditTest, CutsTextBeyondTheLimit)
{
    // One row per limit; the name appears in the failure message through SCOPED_TRACE.
    struct Case
    {
        const char* name;
        int limit;
        QString text;
        QString expected;
    };
    // The hint has 18 characters, counting the two digits, and so stays whole under a limit of 40.
    const QString hint = QStringLiteral("在此输入踢出房间的理由最多40个汉字");
    // A limit of 0 means no limit: the 50 characters of the first row all stay.
    const Case cases[] = {
        {"no limit", 0, QString(50, QLatin1Char('x')), QString(50, QLatin1Char('x'))},
        {"within the limit", 40, hint, hint},
        {"exactly the limit", 3, QStringLiteral("abc"), QStringLiteral("abc")},
        {"beyond the limit", 3, QStringLiteral("abcdef"), QStringLiteral("abc")},
        {"Chinese characters count one each", 2, QStringLiteral("汉字测试"),
         QStringLiteral("汉字")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LumoTextEdit edit;
        // The limit is in place before the text arrives, so this covers cutting text that is set
        // from code. The next test lowers the limit on existing text.
        edit.setMaxLength(c.limit);
        edit.setPlainText(c.text);
        EXPECT_EQ(edit.toPlainText(), c.expected);
    }
}

TEST(LumoTextEditTest, TypingStopsAtTheLimitAndALowerLimitCutsAtOnce)
{
    LumoTextEdit edit;
    edit.setMaxLength(5);
    // Of seven typed digits the first five stay, so the limit holds for key input as well as for
    // setPlainText.
    QTest::keyClicks(&edit, QStringLiteral("1234567"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("12345"));
    // The text is cut from 12345 to 12 by this call alone, with no further edit.
    edit.setMaxLength(2);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("12"));
    EXPECT_EQ(edit.maxLength(), 2);
}

TEST(LumoLabelTest, ClicksInsideReportAndLinkedLabelsAlsoReportAsLinks)
{
    LumoLabel label(QStringLiteral("访问官网"));
    label.resize(52, 16);
    // The two signals are watched side by side: customClick comes with each click, sigClickLabel
    // just while the label is linked.
    QSignalSpy custom(&label, &LumoLabel::customClick);
    QSignalSpy link(&label, &LumoLabel::sigClickLabel);

    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(custom.count(), 1);
    EXPECT_EQ(link.count(), 0);

    label.setBLinked(true);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    // The spies count from the start of the test, so the second click brings customClick to 2 and
    // sigClickLabel to 1.
    EXPECT_EQ(custom.count(), 2);
    EXPECT_EQ(link.count(), 1);

    // A right click or a release outside is no click.
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(5, 5));
    // The press at (5, 5) lies inside the 52 by 16 label and the release at (200, 200) outside, so
    // the press alone must not report a click.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(custom.count(), 2);
    EXPECT_EQ(link.count(), 1);
}

TEST(LumoLabelTest, ALinkedLabelIsUnderlinedWhileHovered)
{
    LumoLabel label;
    // Set before the enter event, since this test covers the underline of a linked label.
    label.setBLinked(true);
    uikit_test::sendEnter(&label);
    EXPECT_TRUE(label.font().underline());
    uikit_test::sendLeave(&label);
    EXPECT_FALSE(label.font().underline());
}

TEST(LumoCheckButtonsTest, BehaveAsQtRadioButtonsAndCheckBoxes)
{
    // Declared first, so it is destroyed last: the child buttons on the stack leave their parent
    // before it would try to delete them.
    QWidget group;
    // Both radio buttons need the same parent, because Qt makes radio buttons exclude each other
    // among siblings.
    LumoRadioButton key(QStringLiteral("按键说话"), &group);
    LumoRadioButton free(QStringLiteral("自由发言"), &group);
    LumoCheckBox boost(QStringLiteral("麦克风增强"), &group);
    key.resize(100, 20);
    free.resize(100, 20);
    boost.resize(100, 20);
    QSignalSpy boostClicked(&boost, &QCheckBox::clicked);

    // The point (5, 10) is near the left edge at half the height of 20, inside the button even
    // though no layout has placed it.
    QTest::mouseClick(&key, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(key.isChecked());
    QTest::mouseClick(&free, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(free.isChecked());
    EXPECT_FALSE(key.isChecked()); // exclusive within the parent
    // The check box has the same parent but takes no part in the radio buttons' exclusion.
    QTest::mouseClick(&boost, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(boost.isChecked());
    EXPECT_EQ(boostClicked.count(), 1);
}

} // namespace
