// The rest of the client's start waits for the login window's first paint:
// it runs once, on the loop's turn after that paint (never before the window
// has painted), and after a time limit for a window that is never painted.

#include "FirstPaint.h"

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <testsupport/qt/QtWait.h>

namespace {

using namespace std::chrono_literals;

// A window that counts its paints.
class CountingWindow : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(FirstPaintTest, TheWorkRunsOnceAfterTheFirstPaint)
{
    CountingWindow window;
    window.resize(200, 100);
    int runs = 0;
    int paintsWhenRun = -1;
    lumo::FirstPaint watch(
        &window,
        [&] {
            ++runs;
            paintsWhenRun = window.paints;
        },
        60s);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "nothing before the window is shown";
    window.show();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return runs == 1; }));
    EXPECT_TRUE(watch.hasRun());
    EXPECT_GE(paintsWhenRun, 1);
    window.update();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return window.paints > paintsWhenRun; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "later paints run nothing";
}

TEST(FirstPaintTest, AWindowNeverPaintedGetsTheWorkAfterTheLimit)
{
    CountingWindow window; // never shown
    int runs = 0;
    lumo::FirstPaint watch(
        &window, [&] { ++runs; }, 50ms);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return runs == 1; }));
    EXPECT_EQ(window.paints, 0);
    // A paint after the limit runs nothing more.
    window.show();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return window.paints > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
