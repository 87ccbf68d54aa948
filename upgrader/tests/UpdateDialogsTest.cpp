// The update dialogs: the draggable frameless base, the forms' texts and
// window kinds, the prompts their buttons send and the progress dialog's
// hand-over of work from other threads.

#include "BaseWidget.h"
#include "LumoLabel.h"
#include "LumoPushButton.h"
#include "LumoUpdateEnquire.h"
#include "LumoUpdateProgress.h"
#include "LumoUpdatePush.h"
#include "LumoUpdateUptodate.h"
#include "UpdateSettings.h"
#include "UpgraderTestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <thread>

namespace {

using upgradertest::PromptLog;
using upgradertest::UrlCatcher;

// Delivers a mouse event straight to the widget, and returns after it was handled, so the result
// can be checked on the next line. The local position is the global one less the widget's present
// position: with the widget at (100, 100), a press at (110, 110) lands on (10, 10). That holds for
// top-level widgets, whose pos() is in screen coordinates.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(global - widget->pos()), QPointF(global), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The pointer goes from (110, 110) to (150, 170), 40 to the right and 60 down, so a dragged widget
// ends at (140, 160) and any other stays at (100, 100).
TEST(BaseWidgetTest, OnlyAPressOfTheLeftButtonAloneStartsADrag)
{
    struct Case
    {
        const char* name;
        // The button whose press is reported; buttons below holds those that are down at that
        // moment. The third case differs from the first in buttons alone, so it fails if only the
        // pressed button is looked at.
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        bool drags;
    } const cases[] = {
        {"left", Qt::LeftButton, Qt::LeftButton, true},
        {"right", Qt::RightButton, Qt::RightButton, false},
        {"left and right", Qt::LeftButton, Qt::LeftButton | Qt::RightButton, false},
    };
    for (const Case& c : cases) {
        BaseWidget widget;
        widget.resize(200, 100);
        widget.move(100, 100);
        sendMouse(&widget, QEvent::MouseButtonPress, {110, 110}, c.button, c.buttons);
        sendMouse(&widget, QEvent::MouseMove, {150, 170}, Qt::NoButton, c.buttons);
        EXPECT_EQ(widget.pos(), c.drags ? QPoint(140, 160) : QPoint(100, 100)) << c.name;
        sendMouse(&widget, QEvent::MouseButtonRelease, {150, 170}, c.button, Qt::NoButton);
        // A drag still alive after the release would carry the widget to (290, 290).
        sendMouse(&widget, QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(widget.pos(), c.drags ? QPoint(140, 160) : QPoint(100, 100))
            << c.name << ": no drag after the release";
    }
}

// grab paints the widget into an image without a window on the screen. Rows 33 and 34 pin the
// lower edge of the band: the first still has its colour, the second no longer does.
TEST(BaseWidgetTest, PaintsTheTitleBandAndCutsRoundedCorners)
{
    BaseWidget widget;
    widget.resize(120, 80);
    const QImage image = widget.grab().toImage();
    const QColor band(183, 96, 142);
    EXPECT_EQ(image.pixelColor(60, 1), band);
    EXPECT_EQ(image.pixelColor(60, 33), band);
    EXPECT_EQ(image.pixelColor(1, 20), band);
    EXPECT_EQ(image.pixelColor(118, 20), band);
    EXPECT_NE(image.pixelColor(60, 34), band);

    // The widget is 120 by 80, so (119, 79) is the corner opposite (0, 0). It is cut off as well,
    // while (118, 78), one pixel further in, stays.
    const QRegion mask = widget.mask();
    EXPECT_TRUE(mask.contains(QPoint(60, 40)));
    EXPECT_TRUE(mask.contains(QPoint(5, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(1, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, 1)));
    EXPECT_FALSE(mask.contains(QPoint(119, 79)));
    EXPECT_TRUE(mask.contains(QPoint(118, 78)));
}

// The dialogs open in the middle of the screen, each with one title bar.
TEST(UpdateDialogFormsTest, DialogsOpenInTheMiddleOfTheScreen)
{
    // The available area leaves out space that the desktop keeps for itself, such as a task bar.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    LumoUpdateEnquire enquire;
    LumoUpdateUptodate uptodate;
    LumoUpdatePush push;
    LumoUpdateProgress progress;
    // The element type is spelled out because four pointers to different classes do not give one
    // common type by deduction.
    for (QWidget* dialog : std::initializer_list<QWidget*>{&enquire, &uptodate, &push, &progress}) {
        dialog->show();
        // Centres are whole pixels, so odd and even sizes cannot meet exactly; the sum of both
        // offsets may be up to 2.
        EXPECT_LE((dialog->frameGeometry().center() - area.center()).manhattanLength(), 2)
            << dialog->metaObject()->className();
        // Moved by the user and shown again, it stays where he put it.
        dialog->move(dialog->pos() + QPoint(7, 5));
        // Read back after the move, so the comparison is with the place the window really got.
        const QPoint moved = dialog->pos();
        dialog->hide();
        dialog->show();
        EXPECT_EQ(moved, dialog->pos()) << dialog->metaObject()->className();
        dialog->hide();
    }
}

// The children are looked up by the object names in the forms. A renamed or retyped widget makes
// findChild return null, and the chained calls here would then crash instead of reporting a failed
// check.
TEST(UpdateDialogFormsTest, WindowKindsTitlesAndTexts)
{
    LumoUpdateEnquire enquire;
    EXPECT_TRUE(enquire.windowFlags() & Qt::Tool);
    EXPECT_TRUE(enquire.windowFlags() & Qt::WindowStaysOnTopHint);
    // A tool window with the system's frame, unlike the other skinned dialogs.
    EXPECT_FALSE(enquire.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(enquire.size(), QSize(238, 126));
    EXPECT_EQ(enquire.windowTitle(), QString("软件更新"));
    EXPECT_EQ(enquire.findChild<QLabel*>("label")->text(),
              QString("系统检测到新的版本，是否更新？"));
    EXPECT_EQ(enquire.findChild<QPushButton*>("pBtn_ok")->text(), QString("立即更新"));
    EXPECT_EQ(enquire.findChild<QPushButton*>("pBtn_cancel")->text(), QString("以后再说"));
    EXPECT_EQ(enquire.findChild<QLabel*>("label_4")->text(), QString("软件更新"));
    EXPECT_NE(enquire.findChild<LumoPushButton*>("pBtn_close"), nullptr);

    LumoUpdatePush push;
    EXPECT_TRUE(push.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(push.size(), QSize(402, 250));
    EXPECT_EQ(push.findChild<QLabel*>("label")->text(),
              QString("检测到新的版本，更新后可享受更精彩的服务"));

    LumoUpdateUptodate uptodate;
    EXPECT_TRUE(uptodate.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(uptodate.windowTitle(), QString("软件升级"));
    EXPECT_EQ(uptodate.findChild<QLabel*>("label")->text(), QString("您的Lumo已是最新版本！"));
    EXPECT_EQ(uptodate.findChild<QPushButton*>("pushButton")->text(), QString("我知道了"));

    LumoUpdateProgress progress;
    EXPECT_FALSE(progress.windowFlags() & Qt::FramelessWindowHint);
    // This is the form's own value before any setter ran. The test with the downloading thread
    // relies on the same 24 to show that nothing has been applied yet.
    EXPECT_EQ(progress.findChild<QProgressBar*>("progressBar")->value(), 24);
    EXPECT_EQ(progress.findChild<QProgressBar*>("progressBar")->maximum(), 100);
    EXPECT_EQ(progress.findChild<QLabel*>("label")->text(), QString("正在安装，。。。。"));
    // No form placeholder before the note arrives; the note is plain text.
    EXPECT_EQ(progress.findChild<QLabel*>("label_6")->text(), QString());
    EXPECT_EQ(progress.findChild<QLabel*>("label_6")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(progress.findChild<QLabel*>("label_6")->wordWrap());
    EXPECT_TRUE(progress.findChild<LumoLabel*>("label_2")->isBLinked());
}

// Each case builds its own dialog, clicks one button and checks two things: the dialog is gone,
// and exactly the listed prompts were sent. An empty list means that the button must stay silent.
TEST(UpdateDialogButtonsTest, ButtonsCloseTheirDialogAndSendTheirPrompts)
{
    PromptLog prompts;
    struct Case
    {
        const char* name;
        // A factory, not a finished dialog, so that the widget is created inside the loop and
        // destroyed before the next case.
        std::function<std::unique_ptr<QWidget>()> make;
        const char* button;
        QStringList prompts;
    } const cases[] = {
        {"up-to-date close",
         [] { return std::make_unique<LumoUpdateUptodate>(); },
         "pBtn_close",
         {"现在可以登陆了"}},
        {"up-to-date got it",
         [] { return std::make_unique<LumoUpdateUptodate>(); },
         "pushButton",
         {}},
        {"enquiry later",
         [] { return std::make_unique<LumoUpdateEnquire>(); },
         "pBtn_cancel",
         {"现在可以登陆了"}},
        {"enquiry close", [] { return std::make_unique<LumoUpdateEnquire>(); }, "pBtn_close", {}},
        {"push close", [] { return std::make_unique<LumoUpdatePush>(); }, "pBtn_close", {}},
        {"push update", [] { return std::make_unique<LumoUpdatePush>(); }, "pushButton", {}},
    };
    for (const Case& c : cases) {
        // One log serves all the cases, so prompts of the case before have to go first.
        prompts.texts.clear();
        const std::unique_ptr<QWidget> dialog = c.make();
        dialog->show();
        // Without this a dialog that never appeared would pass the check for being closed.
        ASSERT_TRUE(dialog->isVisible()) << c.name;
        QTest::mouseClick(dialog->findChild<QPushButton*>(c.button), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible()) << c.name;
        EXPECT_EQ(prompts.texts, c.prompts) << c.name;
    }
}

// The title band's close button shows the skin's close picture as drawn, not
// stretched over the band's height into something read as the letter X; the
// band's mark is the product's logo, not a blank silhouette of it.
TEST(UpdateDialogTitleTest, TheCloseButtonShowsThePictureAndTheMarkIsTheLogo)
{
    // Only opaque pixels are compared below. For them the premultiplied and the plain format hold
    // the same colour, so the two formats do not disturb the comparison.
    const QImage picture = QImage(QStringLiteral(":/Button/btn_close"))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A wrong resource path gives a null image without an error, and the pixel loops would then
    // run over nothing.
    ASSERT_FALSE(picture.isNull());
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    } cases[] = {
        {"enquiry", [] { return std::make_unique<LumoUpdateEnquire>(); }},
        {"push", [] { return std::make_unique<LumoUpdatePush>(); }},
        {"up to date", [] { return std::make_unique<LumoUpdateUptodate>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> dialog = c.make();
        dialog->show();
        // The button is grabbed only once the window is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto* close = dialog->findChild<LumoPushButton*>("pBtn_close");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->text().isEmpty());
        EXPECT_EQ(close->size(), picture.size());

        // Every opaque pixel of the picture is on the button where the
        // picture has it.
        const QImage shown = close->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Both images are read at the same coordinates, so unequal sizes have to stop the test
        // here. On a screen with a device pixel ratio of 2, grab would return an image twice as
        // wide and high.
        ASSERT_EQ(shown.size(), picture.size());
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor expected = picture.pixelColor(x, y);
                if (expected.alpha() == 255) {
                    ++opaque;
                    EXPECT_EQ(shown.pixelColor(x, y).rgb(), expected.rgb()) << x << "," << y;
                }
            }
        }
        // With no opaque pixel in the picture the colour check would never have run, and the test
        // would pass without proving anything.
        EXPECT_GT(opaque, 0);
    }

    // The mark has the logo's play sign in a colour of its own.
    const QImage mark(QStringLiteral(":/Button/btn_mainmenu_nor"));
    ASSERT_FALSE(mark.isNull());
    // Gathers the distinct colours of fully opaque pixels; half-transparent edge pixels would add
    // blends and inflate the count. A silhouette in one colour gives a single entry, whereas the
    // mark needs at least three, white among them.
    QSet<QRgb> colours;
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            const QColor colour = mark.pixelColor(x, y);
            if (colour.alpha() == 255) {
                colours.insert(colour.rgb());
            }
        }
    }
    EXPECT_GT(colours.size(), 2);
    EXPECT_TRUE(colours.contains(qRgb(255, 255, 255)));
}

// Follows calls from a plain thread in two stages: after the join they are merely queued, and they
// take effect once this thread delivers its posted events.
TEST(UpdateProgressTest, DownloadProgressFromAnotherThreadIsAppliedOnTheGuiThread)
{
    LumoUpdateProgress progress;
    auto* bar = progress.findChild<QProgressBar*>("progressBar");
    auto* text = progress.findChild<QLabel*>("label");

    std::thread downloader([&progress] {
        progress.showProgress();
        progress.setDownloadRange(200);
        progress.setDownloadValue(74);
    });
    // After the join the three calls have surely been made, and this thread has handled no events
    // since. An untouched dialog therefore proves that the work was queued, not that it is still
    // to come.
    downloader.join();
    // Handed over, not done on the downloading thread.
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(bar->value(), 24);

    // Delivers the queued work in the order of the calls. The range has to arrive before the
    // value: 74 of 200 is 37%, but on the form's range of 0 to 100 it would read 74%.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(bar->maximum(), 200);
    EXPECT_EQ(bar->value(), 74);
    EXPECT_EQ(text->text(), QString("正在下载，已完成37%"));

    std::thread finisher([&progress] { progress.hideProgress(); });
    finisher.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(progress.isVisible());
}

// Covers both ways through onGui. The first two calls come from the dialog's own thread and can be
// checked at once; the step of 46 comes from another thread and shows only after the posted events
// were sent.
TEST(UpdateProgressTest, StepsAndNoteShowOnTheBarAndTheLabels)
{
    LumoUpdateProgress progress;
    progress.setUpdateStep(2);
    progress.setUpdateNote("修复了若干问题");
    EXPECT_EQ(progress.findChild<QProgressBar*>("progressBar")->value(), 2);
    EXPECT_EQ(progress.findChild<QProgressBar*>("progressBar")->maximum(), 100);
    EXPECT_EQ(progress.findChild<QLabel*>("label")->text(), QString("正在下载，已完成2%"));
    EXPECT_EQ(progress.findChild<QLabel*>("label_6")->text(), QString("修复了若干问题"));

    std::thread road([&progress] { progress.setUpdateStep(46); });
    road.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(progress.findChild<QLabel*>("label")->text(), QString("正在下载，已完成46%"));
}

// At the end nothing downloads any more: the text says what is done, not
// "正在下载".
TEST(UpdateProgressTest, TheEndOfARunOrADownloadIsNotToldAsDownloading)
{
    LumoUpdateProgress progress;
    auto* label = progress.findChild<QLabel*>("label");
    // 99 and 100 lie on either side of the switch from the downloading text to the closing one.
    progress.setUpdateStep(99);
    EXPECT_EQ(label->text(), QString("正在下载，已完成99%"));
    progress.setUpdateStep(100);
    EXPECT_EQ(label->text(), QString("下载完成，关闭Lumo后将完成升级"));

    // The same bar now counts to 200. 199 of 200 is 99.5%, which the bar's text cuts down to 99%,
    // so the finished text must wait for the full 200.
    progress.setDownloadRange(200);
    progress.setDownloadValue(199);
    EXPECT_EQ(label->text(), QString("正在下载，已完成99%"));
    progress.setDownloadValue(200);
    EXPECT_EQ(label->text(), QString("下载完成"));
}

TEST(UpdateProgressTest, TheLinkLabelOpensTheOfficialSite)
{
    UpdateSettings::Values settings = UpdateSettings::defaults();
    // The scheme matches the one given to UrlCatcher below, which receives the address in place of
    // a browser.
    settings.officialSite = "http://www.example.test/";
    UpdateSettings::apply(settings);
    UrlCatcher browser("http");

    LumoUpdateProgress progress;
    progress.show();
    auto* link = progress.findChild<LumoLabel*>("label_2");
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

    // Stops the test when nothing was opened, since first() must not be called on an empty list.
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.first(), QUrl("http://www.example.test/"));
    // The settings belong to the whole process, so later tests would otherwise still see the test
    // address.
    UpdateSettings::resetToDefaults();
}

} // namespace
