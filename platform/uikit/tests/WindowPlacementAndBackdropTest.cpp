// Where parentless dialogs open, and how translucent windows look on a
// display that cannot show translucency.

#include "DialogPlacement.h"
#include "OpaqueWithoutCompositor.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(DialogPlacementTest, ADialogOpensCentredOverItsWindowAndStaysOnScreen)
{
    const QRect area = available();
    struct Case
    {
        const char* name;
        QRect window;
        QPoint expectedTopLeft;
    };
    const QSize dialog(200, 100);
    const Case cases[] = {
        {"in the middle of the screen", QRect(area.left() + 100, area.top() + 100, 400, 300),
         QPoint(area.left() + 100 + 100, area.top() + 100 + 100)},
        {"past the right and bottom edges",
         QRect(area.right() - 150, area.bottom() - 50, 200, 100),
         QPoint(area.right() + 1 - 200, area.bottom() + 1 - 100)},
        {"past the left and top edges", QRect(area.left() - 300, area.top() - 200, 300, 200),
         area.topLeft()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setGeometry(c.window);
        QWidget child(&window);
        QWidget popup;
        popup.resize(dialog);
        DialogPlacement::centreOver(&popup, &child);
        EXPECT_EQ(popup.pos(), c.expectedTopLeft);
    }
}

TEST(DialogPlacementTest, NothingToPlaceAgainstLeavesTheDialogWhereItIs)
{
    QWidget popup;
    popup.move(40, 30);
    DialogPlacement::centreOver(&popup, nullptr);
    EXPECT_EQ(popup.pos(), QPoint(40, 30));
}

TEST(OpaqueWithoutCompositorTest, ATranslucentWindowPaintsItsBackgroundOnlyWhereTranslucencyIsNotShown)
{
    struct Case
    {
        const char* name;
        bool translucent;
        bool translucencyShown;
        bool expectOpaque;
    };
    const Case cases[] = {
        {"translucent, shown by the display", true, true, false},
        {"translucent, not shown by the display", true, false, true},
        {"an ordinary window", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground, c.translucent);
        window.resize(40, 30);
        OpaqueWithoutCompositor::prepare(&window, c.translucencyShown);
        // A window that paints nothing itself: what remains is its background.
        const QImage shown = window.grab().toImage();
        const QColor corner = shown.pixelColor(5, 5);
        EXPECT_EQ(corner.alpha(), c.expectOpaque ? 255 : 0);
    }
}

TEST(OpaqueWithoutCompositorTest, AnyPlatformButAnXServerShowsTranslucency)
{
    // The tests run on the offscreen platform, which keeps every window's
    // alpha: nothing there needs the fallback.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_TRUE(OpaqueWithoutCompositor::translucencyShown());
}
