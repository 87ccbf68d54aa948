// LumoPushButtonEx: the picture of each state, the caption, the colours, and
// the companion widgets that slide out of or pop up from the button.

#include "LumoPushButtonEx.h"

#include "UiKitTestHelpers.h"
#include "testsupport/qt/QtWait.h"

#include <QCursor>
#include <QFile>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <memory>

namespace {

using State = LumoPushButtonEx::ButtonState;
using uikit_test::paintedCenter;
using uikit_test::sendEnter;
using uikit_test::sendLeave;

// The state pictures are plain red, green and blue, so the colour at the centre of a painted
// button tells which one was drawn. The members are public because a test body, which belongs to a
// derived class, forms pointers such as &LumoPushButtonExTest::pressed; C++ does not allow that
// through the base class for a protected member.
class LumoPushButtonExTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QDir dir(folder.path());
        normal = uikit_test::writePicture(dir, QStringLiteral("nor"), Qt::red);
        hover = uikit_test::writePicture(dir, QStringLiteral("hot"), Qt::green);
        pressed = uikit_test::writePicture(dir, QStringLiteral("push"), Qt::blue);
        button = std::make_unique<LumoPushButtonEx>();
        button->resize(20, 10);
        button->setNorPic(normal);
        button->setEntPic(hover);
        button->setPrePic(pressed);
    }

    void press() { QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(5, 5)); }
    void release(QPoint at = QPoint(5, 5))
    {
        QTest::mouseRelease(button.get(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir folder;
    QString normal;
    QString hover;
    QString pressed;
    std::unique_ptr<LumoPushButtonEx> button;
};

TEST_F(LumoPushButtonExTest, PaintsThePictureOfEachState)
{
    QSignalSpy entered(button.get(), &LumoPushButtonEx::mouseEnter);
    QSignalSpy clicked(button.get(), &QPushButton::clicked);

    EXPECT_EQ(button->State(), State::Normal);
    EXPECT_EQ(paintedCenter(button.get()), QColor(Qt::red));

    sendEnter(button.get());
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(button->State(), State::Hover);
    EXPECT_EQ(button->CurrentPicture(), hover);
    EXPECT_EQ(paintedCenter(button.get()), QColor(Qt::green));

    press();
    EXPECT_EQ(button->State(), State::Pressed);
    EXPECT_EQ(paintedCenter(button.get()), QColor(Qt::blue));

    release();
    EXPECT_EQ(clicked.count(), 1);
    // No leave event has come yet, so the button falls back to Hover rather than Normal.
    EXPECT_EQ(button->State(), State::Hover);

    sendLeave(button.get());
    EXPECT_EQ(button->State(), State::Normal);
    EXPECT_EQ(paintedCenter(button.get()), QColor(Qt::red));
}

TEST_F(LumoPushButtonExTest, ARightPressKeepsTheHoverPicture)
{
    sendEnter(button.get());
    QTest::mousePress(button.get(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->CurrentPicture(), hover);
    QTest::mouseRelease(button.get(), Qt::RightButton, {}, QPoint(5, 5));
}

TEST_F(LumoPushButtonExTest, AReleaseOutsideReturnsToNormalWithoutAClick)
{
    QSignalSpy clicked(button.get(), &QPushButton::clicked);
    sendEnter(button.get());
    press();
    // The release is outside the button and no leave event is sent: the release itself must take
    // the look back to normal.
    release(QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button->CurrentPicture(), normal);
}

TEST_F(LumoPushButtonExTest, StatesWithoutTheirPictureShowTheNormalOne)
{
    LumoPushButtonEx plain;
    plain.resize(20, 10);
    plain.setNorPic(normal);
    sendEnter(&plain);
    EXPECT_EQ(plain.CurrentPicture(), normal);
    QTest::mousePress(&plain, Qt::LeftButton, {}, QPoint(5, 5));
    // Both hover and pressed fall back to the normal picture, and CurrentPicture names the
    // fallback, not an empty path.
    EXPECT_EQ(plain.CurrentPicture(), normal);
    EXPECT_EQ(paintedCenter(&plain), QColor(Qt::red));
    QTest::mouseRelease(&plain, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(LumoPushButtonExTest, SelectedDisabledAndPressEffectChooseThePicture)
{
    struct Case
    {
        const char* name;
        bool selected;
        bool enabled;
        bool pressEffect;
        bool pressIt;
        // Names a fixture member instead of holding a path, so the table can say which picture is
        // meant; this->* reads the path from the running test.
        QString LumoPushButtonExTest::*expected;
    };
    // Each row is hovered first, then pressed if pressIt is set. The first is not pressed at all,
    // so its pressed picture comes from the selection, which outranks hover. In the third the
    // mouse button is down, but with press effect off the hover picture stays; the fourth differs
    // in that one flag and gets the pressed picture.
    const Case cases[] = {
        {"selected rests on the pressed picture", true, true, true, false,
         &LumoPushButtonExTest::pressed},
        {"a disabled button shows the normal picture", false, false, true, true,
         &LumoPushButtonExTest::normal},
        {"without press effect a press shows the hover picture", false, true, false, true,
         &LumoPushButtonExTest::hover},
        {"with press effect a press shows the pressed picture", false, true, true, true,
         &LumoPushButtonExTest::pressed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LumoPushButtonEx b;
        b.resize(20, 10);
        b.setNorPic(normal);
        b.setEntPic(hover);
        b.setPrePic(pressed);
        b.SetSelectedState(c.selected);
        b.SetButtonEnable(c.enabled);
        b.SetIsNeedPressEffect(c.pressEffect);
        sendEnter(&b);
        if (c.pressIt) {
            QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
        }
        EXPECT_EQ(b.CurrentPicture(), this->*c.expected);
        if (c.pressIt) {
            QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
        }
    }
}

TEST_F(LumoPushButtonExTest, SetButtonEnableReturnsToTheNormalLook)
{
    sendEnter(button.get());
    press();
    // Disabled while hovered and held down, with no release or leave to follow. The state must be
    // reset here, or enabling the button again would bring back a stale hover or pressed picture.
    button->SetButtonEnable(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->State(), State::Normal);
    button->SetButtonEnable(true);
    EXPECT_EQ(button->CurrentPicture(), normal);
}

TEST_F(LumoPushButtonExTest, TheCaptionIsTheButtonTextAndGetText)
{
    EXPECT_EQ(button->GetText(), QString());
    button->setText(QStringLiteral("form text"));
    EXPECT_EQ(button->GetText(), QStringLiteral("form text"));

    button->SetText(true, QStringLiteral("热门推荐"), QPoint(32, 22));
    EXPECT_EQ(button->GetText(), QStringLiteral("热门推荐"));
    EXPECT_EQ(button->text(), QStringLiteral("热门推荐"));

    // A hidden caption is still the button's text.
    button->SetText(false, QStringLiteral("刷新"), QPoint(4, 14));
    EXPECT_EQ(button->GetText(), QStringLiteral("刷新"));
    EXPECT_EQ(button->text(), QStringLiteral("刷新"));
}

TEST_F(LumoPushButtonExTest, CaptionColourFollowsStateAndSelection)
{
    const QColor normalColor(10, 20, 30);
    const QColor active(245, 148, 55);
    const QColor selected(Qt::white);
    button->SetNormalFontColor(normalColor);
    button->SetActiveFontColor(active);
    EXPECT_EQ(button->CurrentFontColor(), normalColor);
    sendEnter(button.get());
    EXPECT_EQ(button->CurrentFontColor(), active);
    sendLeave(button.get());

    // Selected without a selected colour keeps the normal one.
    button->SetSelectedState(true);
    EXPECT_EQ(button->CurrentFontColor(), normalColor);
    button->SetSelectedFontColor(selected);
    EXPECT_EQ(button->CurrentFontColor(), selected);
    button->SetSelectedState(false);
    EXPECT_EQ(button->CurrentFontColor(), normalColor);
}

TEST_F(LumoPushButtonExTest, TheCaptionIsDrawnAtItsPosition)
{
    if (QFontDatabase().families().isEmpty()) {
        GTEST_SKIP() << "the platform plugin offers no fonts";
    }
    LumoPushButtonEx b;
    b.resize(100, 32);
    b.SetNormalFontColor(Qt::black);
    b.SetFontSize(20, true);
    b.SetText(true, QStringLiteral("WWWW"), QPoint(50, 28));
    const QImage image = b.grab().toImage();
    // Counts dark pixels in the columns from x0 up to but not including x1, over the full height.
    // An HSV value below 100 catches black text but leaves the lighter button background out.
    auto darkIn = [&image](int x0, int x1) {
        int dark = 0;
        for (int x = x0; x < x1; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                dark += image.pixelColor(x, y).value() < 100 ? 1 : 0;
            }
        }
        return dark;
    };
    // The caption starts at x = 50. Columns 48 and 49 are left unchecked, which gives antialiased
    // glyph edges two pixels of room.
    EXPECT_EQ(darkIn(0, 48), 0);
    EXPECT_GT(darkIn(50, 100), 0);
}

// A form's text on a picture button ("R1", "photo") is a placeholder: the
// button looks the same with and without it, whatever else it draws.
TEST_F(LumoPushButtonExTest, APictureButtonDoesNotDrawItsFormText)
{
    if (QFontDatabase().families().isEmpty()) {
        GTEST_SKIP() << "the platform plugin offers no fonts";
    }
    const QString white =
        uikit_test::writePicture(QDir(folder.path()), QStringLiteral("white"), Qt::white);
    struct Case
    {
        const char* name;
        bool picture;
        bool icon;
        bool hiddenCaption;
    };
    const Case cases[] = {
        {"pictures", true, false, false},
        {"icon only", false, true, false},
        {"pictures and a hidden caption", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LumoPushButtonEx b;
        b.resize(60, 24);
        b.SetNormalFontColor(Qt::black);
        if (c.picture) {
            b.setNorPic(white);
        }
        if (c.icon) {
            // Here the red picture serves as an icon and no state picture is set, so the icon
            // alone must be enough to suppress the form text.
            b.SetIcon(true, normal, QPoint(0, 0));
        }
        if (c.hiddenCaption) {
            b.SetText(false, QStringLiteral("WWW"), QPoint(4, 14));
        }
        b.setText(QStringLiteral("WWW"));
        const QImage withText = b.grab().toImage();
        b.setText(QString());
        EXPECT_EQ(withText, b.grab().toImage());
    }
}

// Nor does the form text size it: a layout gives it its picture's size, not
// a stretched picture as wide as the placeholder.
TEST_F(LumoPushButtonExTest, APictureButtonWantsItsPicturesSize)
{
    button->setText(QStringLiteral("a long placeholder text"));
    // 20 x 10 is far narrower than the placeholder text. The minimum hint matters as well, since a
    // layout does not normally go below it.
    EXPECT_EQ(button->sizeHint(), QSize(20, 10));
    EXPECT_EQ(button->minimumSizeHint(), QSize(20, 10));

    // With a caption of its own the caption must fit.
    button->SetText(true, QStringLiteral("a long caption"), QPoint(4, 14));
    // The caption starts at x = 4, so a hint equal to the bare text width would cut off its last 4
    // pixels; the width must be strictly greater.
    EXPECT_GT(button->sizeHint().width(),
              button->fontMetrics().horizontalAdvance(QStringLiteral("a long caption")));
}

TEST_F(LumoPushButtonExTest, SetStyleSheetTakesAFileOrAText)
{
    // The font family is written in Chinese characters, whose bytes differ between GBK and UTF-8.
    // A pure ASCII sheet would be the same in both and could not show that either encoding is read
    // correctly.
    const QString sheet = QStringLiteral("QPushButton{font-family: 宋体;}");
    struct Case
    {
        const char* encoding;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"GBK", QTextCodec::codecForName("GBK")->fromUnicode(sheet)},
        {"UTF-8", sheet.toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(c.encoding));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // Cleared in between, or the second file could pass on the sheet left by the first.
        button->setStyleSheet(QString());
        button->SetStyleSheet(path);
        EXPECT_EQ(button->styleSheet(), sheet);
    }

    button->SetStyleSheet(QStringLiteral("QPushButton{color: red;}"));
    EXPECT_EQ(button->styleSheet(), QStringLiteral("QPushButton{color: red;}"));
    // A resource that does not exist changes nothing.
    button->SetStyleSheet(QStringLiteral(":/qss/missing"));
    EXPECT_EQ(button->styleSheet(), QStringLiteral("QPushButton{color: red;}"));
}

TEST_F(LumoPushButtonExTest, AMissingPictureDrawsNothingAndKeepsWorking)
{
    uikit_test::MessageCatcher::messages().clear();
    uikit_test::MessageCatcher catcher;
    LumoPushButtonEx b;
    b.resize(20, 10);
    b.setNorPic(QStringLiteral(":/nowhere/but_close_nor"));
    b.setEntPic(QStringLiteral("/nowhere/but_close_hot.png"));
    // Repeated so that each state is painted several times: a warning on a later load or paint is
    // caught as well as one on the first.
    for (int i = 0; i < 3; ++i) {
        sendEnter(&b);
        b.grab();
        sendLeave(&b);
        b.grab();
    }
    EXPECT_EQ(uikit_test::MessageCatcher::messages(), QStringList());
    EXPECT_EQ(b.CurrentPicture(), QStringLiteral(":/nowhere/but_close_nor"));
}

TEST_F(LumoPushButtonExTest, PicturesMayBeNamedWithoutTheirExtension)
{
    const QString bare = uikit_test::writePicture(QDir(folder.path()), QStringLiteral("bare"),
                                                  Qt::magenta, QSize(20, 10), true);
    button->setNorPic(bare);
    // Magenta is used by none of the fixture's pictures, so this colour shows that the new file
    // was found and replaced the red one.
    EXPECT_EQ(paintedCenter(button.get()), QColor(Qt::magenta));
}

// The slip-out widget appears on hover over the button, its bottom-left
// corner on the button's, and hides once the pointer is over neither.
class SlipWidgetTest : public LumoPushButtonExTest
{
protected:
    void SetUp() override
    {
        LumoPushButtonExTest::SetUp();
        window.resize(300, 300);
        button->setParent(&window);
        button->setGeometry(100, 200, 20, 10);
        slip.resize(20, 80);
        const QPoint probe(7, 9);
        QCursor::setPos(probe);
        // Hiding depends on where the real pointer is, and some platforms ignore setPos. Moving it
        // to a probe point and reading it back finds out; skipping in SetUp leaves the test body
        // out, while TearDown still runs.
        if (QCursor::pos() != probe) {
            GTEST_SKIP() << "the platform plugin cannot place the pointer";
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        button->setHaveSlipSubWidget(true, &slip);
    }

    void TearDown() override
    {
        // setParent made the window an owner of the button beside the fixture's unique_ptr. The
        // window, a member of the derived class, is destroyed first and would delete its child,
        // and the pointer would then delete it again. Detaching leaves one owner.
        button->setParent(nullptr);
        LumoPushButtonExTest::TearDown();
    }

    QWidget window;
    // A frameless top-level window: its geometry is in screen coordinates, so it can be compared
    // directly with the button's rectangle mapped to the screen.
    QWidget slip{nullptr, Qt::Tool | Qt::FramelessWindowHint};
};

TEST_F(SlipWidgetTest, ShowsBesideTheButtonOnHover)
{
    sendEnter(button.get());
    ASSERT_TRUE(slip.isVisible());
    const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    // Bottom edges line up, so the 80 pixel high widget reaches above the 10 pixel high button.
    // Within the window the button covers y 200 to 209, and the slip-out widget then covers 130 to
    // 209.
    EXPECT_EQ(slip.geometry().bottomLeft(), buttonOnScreen.bottomLeft());
}

TEST_F(SlipWidgetTest, HidesWhenThePointerLeavesBoth)
{
    sendEnter(button.get());
    ASSERT_TRUE(slip.isVisible());
    // The pointer is moved before the leave event is sent, because the event carries no position
    // and the button has to look up where the pointer went. Point (5, 5) lies over neither widget.
    QCursor::setPos(window.mapToGlobal(QPoint(5, 5)));
    sendLeave(button.get());
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return !slip.isVisible(); }));
}

TEST_F(SlipWidgetTest, StaysWhileThePointerIsOverIt)
{
    sendEnter(button.get());
    QCursor::setPos(slip.geometry().center());
    sendLeave(button.get());
    // A wait for a condition cannot show that nothing happens, so pending events are processed
    // before the check; the second pass runs what the first one posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(slip.isVisible());

    // Leaving the slip-out widget for elsewhere hides it.
    QCursor::setPos(window.mapToGlobal(QPoint(5, 5)));
    // This event goes to the slip-out widget, not the button, so the button has to watch its
    // companion's events too.
    sendLeave(&slip);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return !slip.isVisible(); }));
}

TEST_F(SlipWidgetTest, ADisabledButtonOrARemovedWidgetShowsNothing)
{
    button->setEnabled(false);
    sendEnter(button.get());
    EXPECT_FALSE(slip.isVisible());
    sendLeave(button.get());

    button->setEnabled(true);
    button->setHaveSlipSubWidget(false, &slip);
    sendEnter(button.get());
    EXPECT_FALSE(slip.isVisible());
}

TEST_F(LumoPushButtonExTest, APopUpThatIsShownKeepsTheButtonPressed)
{
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popup.resize(50, 50);
    button->setHavePopSubWidget(true, &popup);
    // The owner shows and places the pop-up; hover alone does not.
    sendEnter(button.get());
    EXPECT_FALSE(popup.isVisible());
    // Back to normal before the pop-up is shown, so the pressed picture below comes from the
    // pop-up alone.
    sendLeave(button.get());

    popup.move(333, 222);
    popup.show();
    // The button must not move the pop-up when it is shown; unlike the slip-out widget, it stays
    // where its owner put it.
    EXPECT_EQ(popup.pos(), QPoint(333, 222));
    EXPECT_EQ(button->CurrentPicture(), pressed);
    EXPECT_EQ(paintedCenter(button.get()), QColor(Qt::blue));
    popup.hide();
    EXPECT_EQ(button->CurrentPicture(), normal);
}

TEST_F(LumoPushButtonExTest, ADeletedCompanionIsForgotten)
{
    auto popup = std::make_unique<QWidget>();
    auto slip = std::make_unique<QWidget>();
    button->setHavePopSubWidget(true, popup.get());
    button->setHaveSlipSubWidget(true, slip.get());
    // The button does not own its companions, and they die here while still linked. The hover and
    // leave that follow would touch dangling pointers if the button had kept them.
    popup.reset();
    slip.reset();
    sendEnter(button.get());
    sendLeave(button.get());
    EXPECT_EQ(button->CurrentPicture(), normal);
}

} // namespace
