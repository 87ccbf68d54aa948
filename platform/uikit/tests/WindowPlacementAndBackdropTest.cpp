// Where parentless dialogs open, and how translucent windows look on a
// display that cannot show translucency.

#include "DialogPlacement.h"
#include "OpaqueWithoutCompositor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

// Every dialog of a window opens the same way: it belongs to that window (its
// transient parent, which a window manager keeps it above), over its middle,
// inside the screen, shown in front; a window of its own is made a dialog of
// that window. Opened again for another window, it moves to that one.
TEST(DialogPlacementTest, ADialogOpensOverTheWindowItBelongsToInFrontAndOnTheScreen)
{
    const QRect area = available();
    struct Case
    {
        const char* name;
        QRect owner;
        Qt::WindowFlags flags;
        // Else centred over the owner.
        bool inTheScreensCorner;
    };
    const Case cases[] = {
        {"a tool window over a window in the middle",
         QRect(area.left() + 100, area.top() + 100, 400, 300), Qt::Tool | Qt::FramelessWindowHint,
         false},
        {"a window of its own over a window past the right and bottom edges",
         QRect(area.right() - 150, area.bottom() - 50, 200, 100), Qt::Window, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.setGeometry(c.owner);
        owner.show();
        QWidget child(&owner);
        QWidget dialog(nullptr, c.flags);
        dialog.resize(200, 100);
        DialogPlacement::openOver(&dialog, &child);
        EXPECT_TRUE(dialog.isVisible());
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(area.contains(frame));
        if (c.inTheScreensCorner) {
            EXPECT_EQ(frame.bottomRight(), area.bottomRight());
        } else {
            EXPECT_EQ(frame.center(), owner.frameGeometry().center());
        }
        ASSERT_TRUE(dialog.windowHandle());
        EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
        EXPECT_NE(dialog.windowType(), Qt::Window) << "a window manager would stack it alone";
        EXPECT_EQ(dialog.windowFlags() & Qt::FramelessWindowHint,
                  c.flags & Qt::FramelessWindowHint);

        // Asked again from another window while it shows: over that one now.
        QWidget second;
        second.setGeometry(area.left() + 10, area.top() + 10, 300, 200);
        second.show();
        DialogPlacement::openOver(&dialog, &second);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowHandle()->transientParent(), second.windowHandle());
        EXPECT_EQ(dialog.frameGeometry().center(), second.frameGeometry().center());
    }
}

// A card opens at its own place, moved just inside the screen; a dialog
// without any window to belong to opens in the middle of the screen.
TEST(DialogPlacementTest, ACardStaysWholeOnTheScreenAndAnOwnerlessDialogOpensInItsMiddle)
{
    const QRect area = available();
    QWidget owner;
    owner.setGeometry(area.left() + 50, area.top() + 50, 300, 200);
    owner.show();
    QWidget card(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    card.resize(320, 120);
    DialogPlacement::openAt(&card, &owner, QPoint(area.right() - 40, area.bottom() - 10));
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.geometry().bottomRight(), area.bottomRight());
    EXPECT_EQ(card.windowHandle()->transientParent(), owner.windowHandle());
    DialogPlacement::openAt(&card, &owner, QPoint(area.left() + 20, area.top() + 30));
    EXPECT_EQ(card.pos(), QPoint(area.left() + 20, area.top() + 30));

    owner.hide();
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.resize(200, 100);
    DialogPlacement::openOver(&dialog, nullptr);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.frameGeometry().center(), area.center());
}

// A notice neither holds the program up nor stays behind once closed, and
// shows its text as written.
TEST(DialogPlacementTest, ANoticeIsNotModalAndGoesWhenClosed)
{
    QWidget owner;
    owner.setGeometry(available().adjusted(20, 20, -20, -20));
    owner.show();
    QPointer<QMessageBox> notice =
        DialogPlacement::openNotice(&owner, QStringLiteral("提示"), QStringLiteral("<b>名字</b>"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    EXPECT_EQ(notice->windowHandle()->transientParent(), owner.windowHandle());
    notice->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(notice);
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
