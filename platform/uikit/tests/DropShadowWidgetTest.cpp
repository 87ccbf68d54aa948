// DropShadowWidget: a frameless translucent window that paints a shadow
// band along its edges and moves when dragged.

#include "DropShadowWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A window built on the base the way the dialogs are: its own content
// inside the band, its handlers calling the base's after their own.
class Dialog : public DropShadowWidget
{
public:
    explicit Dialog(QWidget* parent = nullptr) : DropShadowWidget(parent) {}

    // Counts the presses that reach the override, to show that it runs along with the base's drag
    // handling.
    int ownPresses = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // The content leaves ShadowWidth() pixels free on each side; with a width of 0 it fills
        // the whole window.
        painter.fillRect(
            rect().adjusted(ShadowWidth(), ShadowWidth(), -ShadowWidth(), -ShadowWidth()),
            Qt::white);
        // A widget can have one active painter at a time, so this one ends before the base handler
        // paints.
        painter.end();
        DropShadowWidget::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++ownPresses;
        DropShadowWidget::mousePressEvent(event);
    }
};

// As in real Qt events, button is the one that changed and buttons are those held afterwards: a
// move passes NoButton with the held button, a release passes its button with none held. The
// global position is taken from where the window stands at the call. sendEvent delivers before it
// returns, so the stack event stays valid and the result can be checked at once.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(DropShadowWidgetTest, IsAFramelessTranslucentWindow)
{
    DropShadowWidget window(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::Tool);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(DropShadowWidgetTest, PaintsAShadowBandThatFadesOutward)
{
    Dialog dialog;
    dialog.resize(100, 80);
    QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawWindowBackground is left out of the flags, so pixels the dialog does not paint stay
    // transparent and the alpha values below come from its own painting.
    dialog.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const int y = 40;
    // Compares the band's pixel next to the content with the window's outermost pixel. Row 40 is
    // the middle of the 80-pixel height, away from the corners.
    const int inner = qAlpha(image.pixel(dialog.ShadowWidth() - 1, y));
    const int outer = qAlpha(image.pixel(0, y));
    EXPECT_GT(inner, 0);
    EXPECT_GT(inner, outer);
    EXPECT_EQ(image.pixelColor(50, 40), QColor(Qt::white));

    // Without a band the content rectangle equals the window's, so a pixel two columns from the
    // edge must be opaque.
    dialog.SetShadowWidth(0);
    image.fill(Qt::transparent);
    dialog.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(image.pixel(2, y)), 255); // the content now reaches the edge
}

TEST(DropShadowWidgetTest, DraggingMovesTheWindowAndReleaseEndsIt)
{
    Dialog dialog;
    dialog.resize(100, 80);
    dialog.move(200, 150);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();

    sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dialog.ownPresses, 1);
    EXPECT_TRUE(dialog.IsDragging());
    sendMouse(&dialog, QEvent::MouseMove, QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    // The pointer went from (10, 10) to (40, 30), so the window must follow by (30, 20).
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
    sendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(dialog.IsDragging());

    // After the release a move no longer drags.
    const QPoint after = dialog.pos();
    // The event still claims a held left button, so what keeps the window in place is the drag
    // that the release ended.
    sendMouse(&dialog, QEvent::MouseMove, QPoint(60, 60), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.pos(), after);
}

TEST(DropShadowWidgetTest, NoDragWhenSwitchedOffOrWithTheRightButton)
{
    Dialog dialog;
    dialog.resize(100, 80);
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();

    sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
    sendMouse(&dialog, QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(dialog.pos(), start);
    // Ends the right-button gesture, so the next part starts with no button held.
    sendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton, Qt::NoButton);

    // Repeats the same path with the left button, which would drag by (40, 40) if dragging were
    // still on.
    dialog.SetDraggable(false);
    sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&dialog, QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.IsDragging());
    EXPECT_EQ(dialog.pos(), start);
}

} // namespace
