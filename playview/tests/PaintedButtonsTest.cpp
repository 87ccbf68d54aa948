// The painted buttons and the record dialog.

#include "PlayView.h"
#include "PlayViewTestSupport.h"
#include "RecordWidget.h"
#include "buttons/LumoPushButton.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using playview::AVButton;
using playview::LumoPushButton;
using playview::PushButtonReport;

namespace {

// Gives each test a shown button with a 40 x 24 picture. The picture has to be written before
// SetPicture, because the button takes its size from it. No hover or pressed file is written, so
// the tests check the state number and the paths, not the pixels.
class PaintedButtonsTest : public PlayViewTest
{
protected:
    PaintedButtonsTest()
    {
        pvtest::writeSkinPicture(folder(), QStringLiteral("pic"), QSize(40, 24));
        button.SetPicture(folder() + QStringLiteral("/skin/vedio/pic"), QStringLiteral("_hover"),
                          QStringLiteral("_pressed"), "PNG");
        button.show();
    }

    // sendEvent delivers before it returns, so the state can be checked right after the call,
    // without a real pointer or an event loop.
    void enter(QWidget* widget)
    {
        QEvent event(QEvent::Enter);
        QApplication::sendEvent(widget, &event);
    }
    void leave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }

    LumoPushButton button;
};

TEST_F(PaintedButtonsTest, PictureGivesTheSizeAndTheThreeFiles)
{
    EXPECT_EQ(button.size(), QSize(40, 24));
    EXPECT_TRUE(button.HoverPicture().endsWith(QStringLiteral("/skin/vedio/pic_hover")));
    EXPECT_TRUE(button.PressedPicture().endsWith(QStringLiteral("/skin/vedio/pic_pressed")));
    EXPECT_EQ(button.Format(), QStringLiteral("PNG"));
    // Hiding the picture shrinks the button to nothing, and showing it again restores the size
    // without another SetPicture.
    button.ShowPicture(false);
    EXPECT_EQ(button.size(), QSize(0, 0));
    button.ShowPicture(true);
    EXPECT_EQ(button.size(), QSize(40, 24));
}

TEST_F(PaintedButtonsTest, MissingPictureTakesNoRoomAndLongFormatsAreCut)
{
    LumoPushButton missing;
    missing.SetPicture(folder() + QStringLiteral("/nothing"), QStringLiteral("_hover"),
                       QStringLiteral("_pressed"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(missing.size(), QSize(0, 0));
    // Of the 16 letters given, the first nine are kept.
    EXPECT_EQ(missing.Format(), QStringLiteral("ABCDEFGHI"));
    LumoPushButton fixed;
    // Automatic sizing is switched off before the picture is set; otherwise the 40 x 24 picture
    // would decide the size, as it does for the fixture's button.
    fixed.SetAutoSize(false);
    fixed.setFixedSize(10, 10);
    fixed.SetPicture(folder() + QStringLiteral("/skin/vedio/pic"), {}, {}, "PNG");
    EXPECT_EQ(fixed.size(), QSize(10, 10));
}

// Walks through the states: 0 at rest, 1 with the pointer over the button, 2 while pressed. A
// release inside returns to 1, not 0, because the pointer is still there; only leaving brings back
// 0.
TEST_F(PaintedButtonsTest, EnterPressReleaseInsideClicksOnce)
{
    QSignalSpy clicked(&button, &QPushButton::clicked);
    enter(&button);
    EXPECT_EQ(button.State(), 1);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(button.State(), 2);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(button.State(), 1);
    ASSERT_EQ(clicked.count(), 1);
    // The signal's argument is the checked state, which stays false as the click does not toggle
    // the button.
    EXPECT_FALSE(clicked.at(0).at(0).toBool());
    leave(&button);
    EXPECT_EQ(button.State(), 0);
}

TEST_F(PaintedButtonsTest, RightPressChangesNothing)
{
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mousePress(&button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(button.State(), 0);
    EXPECT_EQ(clicked.count(), 0);
}

// The point (100, 100) lies outside the 40 x 24 button, so that release neither clicks nor resets
// state 2. The next release inside then clicks without a new press, which a plain QPushButton
// would not do.
TEST_F(PaintedButtonsTest, ReleaseOutsideKeepsThePressedLookAndALaterReleaseInsideClicks)
{
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button.State(), 2);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(PaintedButtonsTest, AVButtonTextSetsBothCaptions)
{
    AVButton av;
    // The second round shows that a new caption replaces the old one in all three getters.
    for (const QString& caption : {QStringLiteral("开始视频"), QStringLiteral("结束视频")}) {
        av.SetText(caption);
        EXPECT_EQ(av.Text(), caption);
        EXPECT_EQ(av.Caption(), caption);
        // What reads the button rather than its pixels reads the same.
        EXPECT_EQ(av.text(), caption);
    }
}

// grab() renders the widget without it being shown. The position comes from the image's own size,
// since the image can have more pixels than the widget on a scaled display.
QColor bottomMiddle(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() - 1);
}

TEST_F(PaintedButtonsTest, ReportTabIsUnderlinedOnlyWhenSelected)
{
    PushButtonReport tab;
    tab.resize(80, 30);
    tab.SetText(QStringLiteral("违规画面"));
    tab.SetSelected(true);
    // For the 80 x 30 tab at normal scale this is pixel (40, 29), in the bottom row where the
    // underline is drawn.
    EXPECT_EQ(bottomMiddle(tab), QColor(105, 179, 233));
    tab.SetSelected(false);
    EXPECT_NE(bottomMiddle(tab), QColor(105, 179, 233));
    EXPECT_EQ(tab.Text(), QStringLiteral("违规画面"));
}

// The record dialog.
class RecordWidgetTest : public PlayViewTest
{
protected:
    // Recording needs something to record, so the engine is connected, the room entered and user 9
    // put up as a player before a dialog is opened.
    RecordWidgetTest()
    {
        connectAndEnter();
        core = pvtest::core();
        core->AV_SetPlayView(&view);
        EXPECT_TRUE(core->AV_SetPlayerUp(9));
    }
    // Runs before the view member is destroyed and before the base fixture waits for the engine's
    // events, so the players are taken down while their view still exists.
    ~RecordWidgetTest() override { core->AV_SetAllPlayerDown(); }

    PlayView view;
    AV_ControlCore* core = nullptr;
};

TEST_F(RecordWidgetTest, ShowsTheRecordFolderAndItsForm)
{
    RecordWidget record;
    EXPECT_EQ(record.Form().lineEdit->text(), core->AV_GetRecordPath());
    EXPECT_EQ(record.Form().label->text(), QStringLiteral("娱乐直播录制"));
    EXPECT_EQ(record.Form().PathChange->text(), QStringLiteral("目录更改"));
    EXPECT_TRUE(record.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(record.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(record.windowFlags() & Qt::Tool);
    // A frameless tool window keeps its form's title; what a person reads
    // is its head's "娱乐直播录制".
    EXPECT_EQ(record.windowTitle(), QStringLiteral("Form"));
}

TEST_F(RecordWidgetTest, EnterAddsTheSlashCreatesTheFolderAndStartsRecording)
{
    RecordWidget record;
    record.show();
    // The path has no trailing slash and the folder does not exist yet, so both must come from the
    // dialog.
    const QString chosen = folder() + QStringLiteral("/clips");
    record.Form().lineEdit->setText(chosen);
    QTest::mouseClick(record.Form().EnterButton, Qt::LeftButton);
    EXPECT_FALSE(record.isVisible());
    EXPECT_TRUE(QDir(chosen).exists());
    EXPECT_EQ(core->AV_GetRecordPath(), chosen + QLatin1Char('/'));
    ASSERT_TRUE(core->AV_IsRecording());
    const auto state = playerapi::model::player(playerapi::model::players().front());
    // Compares the folder and its slash only; the rest of the file name is left open.
    EXPECT_EQ(QString::fromStdString(state->mp4File).left(chosen.size() + 1),
              chosen + QLatin1Char('/'));
    core->AV_StopRecord();
}

// The dialog is shown first, so that being invisible afterwards proves it was closed. The
// fixture's player is up, so a recording could have started here.
TEST_F(RecordWidgetTest, CancelOnlyCloses)
{
    RecordWidget record;
    record.show();
    QTest::mouseClick(record.Form().CancelButton, Qt::LeftButton);
    EXPECT_FALSE(record.isVisible());
    EXPECT_FALSE(core->AV_IsRecording());
}

} // namespace
