/*
 * Checks the font and emoticon panel through its facade, FontandEmotionUI. The fixture creates a
 * facade whose callbacks write into a FontRecorder, then finds the panel among the new top-level
 * widgets. Tests operate the panel's child widgets and read the recorder to see what was reported.
 * The bold, italic and underline states are shared by the panels of the process, so tests here
 * compare reports with each other and do not assume a starting value.
 */
#include "ExpressionLable.h"
#include "FontAndEmotion.h"
#include "FontBar.h"
#include "FontRecorder.h"
#include "FontandEmotionUI.h"
#include "GridControl.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <testsupport/qt/QtWait.h>

namespace {

class FontPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list has to be taken before the facade exists, since newTopLevel finds the panel by
        // its absence from it.
        QWidgetList before = QApplication::topLevelWidgets();
        ui = std::make_unique<FontandEmotionUI>(FontRecorder::funs(), FontRecorder::chatInputGrid(),
                                                &recorder);
        panel = qobject_cast<FontAndEmotion*>(newTopLevel(before, "FontAndEmotion"));
        ASSERT_NE(panel, nullptr);
    }

    void TearDown() override
    {
        ui.reset();
        // No event loop runs between tests, so deferred deletes are carried out here. This way a
        // panel does not outlive the recorder its callbacks write to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T> T* child(const char* name)
    {
        // Gives null when no child has this name and type, which is why several tests assert the
        // result before using it.
        return panel->findChild<T*>(QString::fromLatin1(name));
    }

    // Closes the next modal colour dialog from inside its event loop.
    void answerColourDialog(const QColor& choice)
    {
        // Call this before the click that opens the dialog, because the click may not return until
        // the dialog closes. As a child of the panel, the timer also ends with it.
        auto* timer = new QTimer(panel);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, choice] {
            // The dialog does not exist yet when the timer starts, so each tick looks again until
            // a modal colour dialog is active.
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            // The timer is still inside its own timeout signal here, so it is deleted later and
            // not on the spot.
            timer->deleteLater();
            // An invalid colour stands for the user cancelling the dialog.
            if (choice.isValid()) {
                dialog->setCurrentColor(choice);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        timer->start();
    }

    // Declared before ui so that it is destroyed after it: the facade was given a pointer to this
    // recorder as callback context.
    FontRecorder recorder;
    std::unique_ptr<FontandEmotionUI> ui;
    FontAndEmotion* panel = nullptr;
};

TEST_F(FontPanelTest, ConstructionReportsSizeFifteenOnceAndStartsHidden)
{
    EXPECT_EQ(recorder.sizes, QStringList{QStringLiteral("15")});
    EXPECT_TRUE(recorder.fonts.empty());
    EXPECT_TRUE(recorder.colors.empty());
    EXPECT_TRUE(recorder.bolds.empty());
    EXPECT_TRUE(recorder.italics.empty());
    EXPECT_TRUE(recorder.underlines.empty());
    // Each callback adds one context, so a single entry proves that the size report was the sole
    // call during construction.
    EXPECT_EQ(recorder.contexts, std::vector<void*>{&recorder});
    EXPECT_FALSE(ui->FontAndEmotionIsShow());
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_EQ(panel->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
}

TEST_F(FontPanelTest, PanelHoldsTheFontBarAboveTheGrid)
{
    auto* layout = panel->layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(15, 10, 15, 10));
    EXPECT_EQ(layout->spacing(), 20);
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), panel->fontBar());
    EXPECT_EQ(layout->itemAt(1)->widget(), panel->grid());
    // Twelve columns and five rows of 37 pixels: 12 * 37 = 444 and 5 * 37 = 185.
    EXPECT_EQ(panel->grid()->size(), QSize(444, 185));
    EXPECT_EQ(panel->grid()->cells().size(), 60);

    auto* sizes = child<QComboBox>("fontsizecomboBox");
    ASSERT_NE(sizes, nullptr);
    ASSERT_EQ(sizes->count(), 14);
    for (int i = 0; i < sizes->count(); ++i) {
        // The fourteen entries run from 12 to 25 without gaps, so the starting size 15 is at index
        // 3.
        EXPECT_EQ(sizes->itemText(i), QString::number(12 + i));
    }
    EXPECT_EQ(sizes->currentText(), QStringLiteral("15"));
    EXPECT_EQ(child<QPushButton>("textcolor")->text(), QString::fromUtf8("字体颜色"));
}

TEST_F(FontPanelTest, SizeAndFontChoicesReachTheirCallbacks)
{
    panel->show();
    auto* sizes = child<QComboBox>("fontsizecomboBox");
    QTest::keyClick(sizes, Qt::Key_Down);
    QTest::keyClick(sizes, Qt::Key_Up);
    QTest::keyClick(sizes, Qt::Key_Up);
    // The first 15 comes from construction. The keys then step from 15 to 16, back to 15 and on to
    // 14, with one report for each step.
    EXPECT_EQ(recorder.sizes, (QStringList{QStringLiteral("15"), QStringLiteral("16"),
                                           QStringLiteral("15"), QStringLiteral("14")}));

    auto* fonts = child<QFontComboBox>("fontComboBox");
    if (fonts->count() < 2) {
        GTEST_SKIP() << "needs two installed font families";
    }
    // The index must differ from the current one, as selecting the current entry again emits no
    // change signal.
    const int other = fonts->currentIndex() == 0 ? 1 : 0;
    fonts->setCurrentIndex(other);
    ASSERT_EQ(recorder.fonts.size(), 1u);
    EXPECT_EQ(recorder.fonts[0].family(), fonts->itemText(other));
}

TEST_F(FontPanelTest, TogglesFlipTheSharedStateAndTheButtonStyle)
{
    panel->show();
    struct Toggle
    {
        const char* button;
        const char* picture;
        // A pointer to member selects the recorder list that belongs to the button, so one loop
        // can check all three toggles.
        std::vector<bool> FontRecorder::*reports;
    };
    const Toggle toggles[] = {{"textbold", "icon_TexBold", &FontRecorder::bolds},
                              {"textitalic", "icon_TexItalic", &FontRecorder::italics},
                              {"textUnderline", "icon_underline", &FontRecorder::underlines}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.button);
        auto* button = child<QPushButton>(t.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(24, 24));
        QTest::mouseClick(button, Qt::LeftButton);
        // The second click returns the shared state to what it was, so later tests in this process
        // find it unchanged.
        QTest::mouseClick(button, Qt::LeftButton);
        const std::vector<bool>& reports = recorder.*(t.reports);
        ASSERT_EQ(reports.size(), 2u);
        // Earlier use may have left the toggle on or off, so the test requires two opposite
        // reports and takes the expected style from the last one.
        EXPECT_NE(reports[0], reports[1]);
        const QString name = QString::fromLatin1(t.button);
        const QString picture = QString::fromLatin1(t.picture);
        const QString expected =
            FontBar::shownStyle(reports[1] ? FontBar::pressedStyle(name, picture)
                                           : FontBar::normalStyle(name, picture));
        EXPECT_EQ(button->styleSheet(), expected);
    }
    EXPECT_EQ(FontBar::pressedStyle(QStringLiteral("textbold"), QStringLiteral("icon_TexBold")),
              QStringLiteral("QPushButton#textbold{border:0px solid;background-image:url(:/chat/"
                             "skin/chatSkin/icon_TexBold_pressed.png);}"));
    EXPECT_EQ(FontBar::normalStyle(QStringLiteral("textbold"), QStringLiteral("icon_TexBold")),
              QStringLiteral(
                  "QPushButton#textbold{border:0px solid;background-image:url(:/chat/skin/chatSkin/"
                  "icon_TexBold.png);}QPushButton#textbold:hover{background-image:url(:/chat/skin/"
                  "chatSkin/icon_TexBold_hover.png);}QPushButton#textbold:pressed{background-image:"
                  "url(:/chat/skin/chatSkin/icon_TexBold_pressed.png);}"));
}

TEST(FontBarStyle, WithoutTheHostsPicturesTheStylesKeepOnlyTheBorder)
{
    // The test programs do not ship the host program's tool bar pictures.
    ASSERT_FALSE(QFile::exists(FontBar::kSkin + QStringLiteral("icon_TexBold.png")));
    // shownStyle removes the background image when its file is missing but keeps the rules around
    // it. The hover and pressed rules of the normal style therefore remain with empty bodies.
    EXPECT_EQ(FontBar::shownStyle(FontBar::pressedStyle(QStringLiteral("textbold"),
                                                        QStringLiteral("icon_TexBold"))),
              QStringLiteral("QPushButton#textbold{border:0px solid;}"));
    EXPECT_EQ(
        FontBar::shownStyle(
            FontBar::normalStyle(QStringLiteral("textitalic"), QStringLiteral("icon_TexItalic"))),
        QStringLiteral("QPushButton#textitalic{border:0px solid;}QPushButton#textitalic:hover{}"
                       "QPushButton#textitalic:pressed{}"));
}

TEST_F(FontPanelTest, TwoPanelsShareTheToggleState)
{
    FontRecorder second;
    // Taken while the fixture's panel already exists, so the search below can return just the
    // second one.
    const QWidgetList before = QApplication::topLevelWidgets();
    FontandEmotionUI other(FontRecorder::funs(), FontRecorder::chatInputGrid(), &second);
    QWidget* otherPanel = newTopLevel(before, "FontAndEmotion");
    ASSERT_NE(otherPanel, nullptr);

    QTest::mouseClick(child<QPushButton>("textbold"), Qt::LeftButton);
    ASSERT_EQ(recorder.bolds.size(), 1u);
    auto* otherBold = otherPanel->findChild<QPushButton*>(QStringLiteral("textbold"));
    EXPECT_TRUE(otherBold->styleSheet().isEmpty()); // still its normal look
    QTest::mouseClick(otherBold, Qt::LeftButton);
    ASSERT_EQ(second.bolds.size(), 1u);
    // The second panel's click flips the state that the first panel's click left behind, so the
    // reports are opposite whatever the state was at the start.
    EXPECT_EQ(second.bolds[0], !recorder.bolds[0]);
}

TEST_F(FontPanelTest, ColourDialogReportsOnlyAValidChoice)
{
    panel->show();
    auto* button = child<QPushButton>("textcolor");

    answerColourDialog(QColor());
    QTest::mouseClick(button, Qt::LeftButton);
    // Waiting for the dialog to disappear works both when the click blocks until it closes and
    // when the click returns with the dialog still open.
    ASSERT_TRUE(testsupport::qtWaitUntil([] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(recorder.colors.empty());

    answerColourDialog(QColor(10, 200, 30));
    QTest::mouseClick(button, Qt::LeftButton);
    // An accepted colour may arrive after the click has returned, so the test waits for the report
    // itself.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !recorder.colors.empty(); }));
    ASSERT_EQ(recorder.colors.size(), 1u);
    EXPECT_EQ(recorder.colors[0], QColor(10, 200, 30));
    EXPECT_EQ(recorder.contexts.back(), &recorder);
}

TEST_F(FontPanelTest, ThePanelGoesAwayWhileItsColourDialogIsOpen)
{
    panel->show();
    // A QPointer becomes null when its widget is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<QWidget> bar = panel->findChild<FontBar*>();
    ASSERT_FALSE(bar.isNull());
    // The chat input (and with it the panel) is deleted while the dialog is
    // open: from inside the dialog's loop if it had one, else right after.
    bool deleted = false;
    // The zero timer is queued before the click and fires once events are processed, either in the
    // dialog's own loop or in the wait below. It captures locals by reference, so the test must
    // not end normally before it has run.
    QTimer::singleShot(0, panel, [&] {
        QPointer<QColorDialog> dialog = bar->findChild<QColorDialog*>();
        EXPECT_FALSE(dialog.isNull());
        ui.reset();
        // Deferred deletes are requested by type so that they happen now, while the dialog is
        // still open, and not after the loop has returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialog is a child of the font bar and has to vanish together with it.
        EXPECT_TRUE(dialog.isNull());
        deleted = true;
    });
    QTest::mouseClick(child<QPushButton>("textcolor"), Qt::LeftButton);
    // The flag shows that the callback really ran; without it, the checks inside could be skipped
    // unnoticed.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return deleted; }));
    EXPECT_TRUE(bar.isNull());
    EXPECT_TRUE(recorder.colors.empty());
}

TEST_F(FontPanelTest, PickingAnEmoticonReportsItsPictureAndKeepsThePanelOpen)
{
    ui->show();
    // cells() counts from 0 and the pictures from 1, so index 9 is 10.gif.
    QTest::mouseClick(panel->grid()->cells()[9], Qt::LeftButton);
    EXPECT_EQ(recorder.pictures, QStringList{QStringLiteral(":/exp/exp/10.gif")});
    EXPECT_EQ(recorder.contexts.back(), &recorder);
    EXPECT_TRUE(ui->FontAndEmotionIsShow());
}

TEST_F(FontPanelTest, PositionOpensTwoHundredPixelsAbove)
{
    ui->SetPosition(QPoint(100, 300));
    // The given point keeps its x, and y becomes 300 - 200 = 100.
    EXPECT_EQ(panel->pos(), QPoint(100, 100));
    ui->show();
    EXPECT_EQ(ui->FontAndEmotionWidth(), panel->width());
    // The grid's 444 pixels plus the left and right layout margins of 15 each give the smallest
    // possible width, 474.
    EXPECT_GE(ui->FontAndEmotionWidth(), 444 + 30);
}

TEST_F(FontPanelTest, FocusInsideKeepsThePanelAnotherWindowHidesIt)
{
    ui->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    // The panel must hold the focus itself first; otherwise moving it to the font box would not
    // test a focus loss towards a child.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return panel->hasFocus(); }));

    auto* fonts = child<QFontComboBox>("fontComboBox");
    fonts->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui->FontAndEmotionIsShow());
    EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget()));

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // Window activation arrives through the event loop, so hiding is waited for and not expected
    // at once.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return !ui->FontAndEmotionIsShow(); }));
}

TEST_F(FontPanelTest, ShowAndHide)
{
    ui->show();
    EXPECT_TRUE(ui->FontAndEmotionIsShow());
    ui->hide();
    EXPECT_FALSE(ui->FontAndEmotionIsShow());
}

TEST_F(FontPanelTest, CopiesDriveOnePanelThatGoesWithTheLast)
{
    // Watches the fixture's panel from outside, so that its lifetime can be checked after the
    // facades are gone.
    QPointer<FontAndEmotion> watched(panel);
    {
        FontandEmotionUI copy(*ui);
        copy.show();
        EXPECT_TRUE(ui->FontAndEmotionIsShow());
        FontRecorder unused;
        FontandEmotionUI assigned(FontRecorder::funs(), FontRecorder::chatInputGrid(), &unused);
        // Assignment makes this facade drive the fixture's panel in place of the one it created,
        // so the hide below is visible through ui.
        assigned = *ui;
        assigned.hide();
        EXPECT_FALSE(ui->FontAndEmotionIsShow());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Two of the three owners are gone, but ui still holds the panel, so it has to survive the
    // flush.
    EXPECT_FALSE(watched.isNull());
    ui.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(FontPanelTest, PaintsTheToolStripAndTheBody)
{
    // A fixed size keeps the sampled points in known areas: (5, 5) in the strip at the top, (5,
    // 290) in the body near the bottom and (0, 150) on the left border.
    panel->resize(500, 300);
    const QImage image = panel->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(196, 236, 255));
    EXPECT_EQ(image.pixelColor(5, 290), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 150), QColor(Qt::gray));
}

} // namespace
