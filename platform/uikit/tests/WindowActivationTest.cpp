// A window asked to become the active window while the X server has not
// mapped it yet: hidden before the server reports the map, it must not be
// given the input focus (the server refuses that with BadMatch); left shown,
// it becomes the active window.
//
// Only a real X server shows the refusal: each case starts Xvfb and runs
// itself again in a process of its own on it.

#include "WindowActivation.h"

#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/XServerCase.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ActivationCase
{
    const char* name;
    // Hidden in the same turn of the event loop as the request.
    bool hiddenAtOnce;
    // Shown again after that, still before the server reports the map.
    bool shownAgain;
};

void PrintTo(const ActivationCase& c, std::ostream* out)
{
    *out << c.name;
}

const ActivationCase kActivationCases[] = {
    {"HiddenAtOnce", true, false},
    {"HiddenAndShownAgain", true, true},
    {"LeftShown", false, false},
};

class WindowActivationTest : public ::testing::TestWithParam<ActivationCase>
{
protected:
    // On the X server: what the window and the connection went through.
    void runOnTheXServer();
};

void WindowActivationTest::runOnTheXServer()
{
    const ActivationCase& c = GetParam();
    QWidget window;
    window.resize(200, 100);
    window.show();
    xservercase::XcbWatch watch(static_cast<xcb_window_t>(window.winId()));
    WindowActivation::activateWhenExposed(&window);
    if (c.hiddenAtOnce) {
        window.hide();
    }
    if (c.shownAgain) {
        window.show();
        WindowActivation::activateWhenExposed(&window);
    }

    if (c.hiddenAtOnce && !c.shownAgain) {
        // Everything Qt did on the map has reached the server once the
        // unmap has been read.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return watch.unmaps > 0; }, 20000));
        EXPECT_GE(watch.maps, 1);
        EXPECT_FALSE(window.isActiveWindow());
    } else {
        EXPECT_TRUE(testsupport::qtWaitUntil([&] { return window.isActiveWindow(); }, 20000));
    }
    xservercase::expectNoXErrorsSoFar(watch, static_cast<xcb_window_t>(window.winId()));
}

TEST_P(WindowActivationTest, TheWindowIsGivenTheKeyboardOnlyWhileItIsMapped)
{
    if (xservercase::onTheXServer()) {
        runOnTheXServer();
    } else {
        xservercase::runThisCaseUnderXvfb();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowActivationTest, ::testing::ValuesIn(kActivationCases),
                         [](const ::testing::TestParamInfo<ActivationCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
