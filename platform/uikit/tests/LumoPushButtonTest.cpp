// LumoPushButton draws the picture named after its base and the state's
// suffix; LumoPushButton5 switches to its special picture while flagged.

#include "LumoPushButton.h"

#include "LumoPushButton5.h"
#include "UiKitTestHelpers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using uikit_test::paintedCenter;
using uikit_test::sendEnter;
using uikit_test::sendLeave;

// Each test gets a fresh fixture, so the pictures one test writes into the temporary folder are
// gone before the next. That is what lets a test show a missing picture simply by not writing it.
class PictureButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no picture is written into a
        // folder that was not created.
        ASSERT_TRUE(folder.isValid());
        dir = QDir(folder.path());
    }

    // Gives a path without an extension: writePicture adds ".png" itself, while setPicName takes
    // the base and CurrentPicture() is compared with it in that same form.
    QString base(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir folder;
    // Stands for the current working directory until SetUp points it at the temporary folder.
    QDir dir;
};

TEST_F(PictureButtonTest, PaintsTheSuffixedPictureOfEachState)
{
    uikit_test::writePicture(dir, QStringLiteral("btn_min"), Qt::red);
    uikit_test::writePicture(dir, QStringLiteral("btn_min_hover"), Qt::green);
    uikit_test::writePicture(dir, QStringLiteral("btn_min_pressed"), Qt::blue);

    LumoPushButton button;
    button.setPicName(base(QStringLiteral("btn_min")), QStringLiteral("_hover"),
                      QStringLiteral("_pressed"), QStringLiteral("PNG"));
    // 20 by 10 is the default size of writePicture, so the hint comes from the picture. At that
    // size paintedCenter reads the pixel at (10, 5) when the pixel ratio is 1.
    EXPECT_EQ(button.sizeHint(), QSize(20, 10));
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QPushButton::clicked);

    EXPECT_EQ(button.CurrentPicture(), base(QStringLiteral("btn_min")));
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::red));
    sendEnter(&button);
    EXPECT_EQ(button.CurrentPicture(), base(QStringLiteral("btn_min_hover")));
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::green));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(button.State(), LumoPushButton::ButtonState::Pressed);
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::blue));
    // Released at the point of the press, inside the button, which is what makes it a click. No
    // leave was sent, so the state goes back to Hover and not to the base.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.State(), LumoPushButton::ButtonState::Hover);
    sendLeave(&button);
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::red));
}

TEST_F(PictureButtonTest, AStateWithoutItsPictureFallsBackToTheBase)
{
    uikit_test::writePicture(dir, QStringLiteral("btn_close"), Qt::red);
    // The list is static and a new catcher does not empty it, so messages from an earlier test
    // would otherwise fail the comparison at the end.
    uikit_test::MessageCatcher::messages().clear();
    uikit_test::MessageCatcher catcher;
    LumoPushButton button;
    button.resize(20, 10);
    button.setPicName(base(QStringLiteral("btn_close")), QStringLiteral("_hover"),
                      QStringLiteral("_pressed"), QStringLiteral("PNG"));
    sendEnter(&button);
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::red));

    LumoPushButton missing;
    missing.resize(20, 10);
    missing.setPicName(QStringLiteral(":/Button/none"), QStringLiteral("_hover"),
                       QStringLiteral("_pressed"), QStringLiteral("PNG"));
    sendEnter(&missing);
    // Grabbing forces a paint, so a warning about the absent base picture would be caught here as
    // well as one from setPicName.
    missing.grab();
    EXPECT_EQ(uikit_test::MessageCatcher::messages(), QStringList());
}

TEST_F(PictureButtonTest, SpecialFlagShowsTheSpecialPicture)
{
    uikit_test::writePicture(dir, QStringLiteral("but_giftpage_up"), Qt::red);
    uikit_test::writePicture(dir, QStringLiteral("but_giftpage_up_nostate"), Qt::gray);

    LumoPushButton5 button;
    // Here the second argument is the suffix of the special picture, not of the hover picture as
    // in LumoPushButton.
    button.setPicName(base(QStringLiteral("but_giftpage_up")), QStringLiteral("_nostate"));
    button.resize(button.sizeHint());
    EXPECT_EQ(button.size(), QSize(20, 10));
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::red));

    button.SetSpecialFlag(true);
    EXPECT_TRUE(button.SpecialFlag());
    EXPECT_EQ(button.CurrentPicture(), base(QStringLiteral("but_giftpage_up_nostate")));
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::gray));
    // The special picture holds through hover.
    sendEnter(&button);
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::gray));

    // The button is still hovered, as no leave was sent, but there is no "_hover" picture here, so
    // the red base is drawn.
    button.SetSpecialFlag(false);
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::red));
}

TEST_F(PictureButtonTest, SpecialButtonUsesHoverAndPressedPicturesWhenTheyExist)
{
    uikit_test::writePicture(dir, QStringLiteral("down"), Qt::red);
    uikit_test::writePicture(dir, QStringLiteral("down_hover"), Qt::green);
    LumoPushButton5 button;
    // Only "_nostate" is passed, yet the green picture is expected on hover: the button supplies
    // the "_hover" suffix itself.
    button.setPicName(base(QStringLiteral("down")), QStringLiteral("_nostate"));
    button.resize(20, 10);
    sendEnter(&button);
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::green));
    // No "_pressed" picture: the base is drawn while pressed.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(paintedCenter(&button), QColor(Qt::red));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(3, 3));
}

} // namespace
