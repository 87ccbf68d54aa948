// The friends window and a chat window that the user has minimised: asking
// for them again (the lobby's friends button, a double click on a friend)
// brings them back to the screen as the active window, instead of leaving
// them minimised while the click seems to do nothing.
//
// Only a real X server shows what the user sees: each case starts Xvfb and
// runs itself again in a process of its own on it. Xvfb has no window
// manager, so the case minimises the window as one does: it unmaps the
// window and marks it iconic (WM_STATE), over a connection of its own.

#include "ImTestSupport.h"
#include "ImWindowManager.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/XServerCase.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

constexpr qint64 kChatPeer = 10003;

struct MinimisedCase
{
    const char* name;
    QString window; // the object name of the top-level window
    std::function<void(ImWindowManager&)> open;
};

void PrintTo(const MinimisedCase& c, std::ostream* out)
{
    *out << c.name;
}

const MinimisedCase kMinimisedCases[] = {
    {"FriendsWindow", QStringLiteral("ImFriendsWindow"),
     [](ImWindowManager& manager) { manager.showFriends(); }},
    {"PrivateChat", QStringLiteral("ImPrivateChat_%1").arg(kChatPeer),
     [](ImWindowManager& manager) { manager.openPrivateChat(kChatPeer); }},
};

QWidget* topLevelNamed(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) {
            return widget;
        }
    }
    return nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// What a window manager does when the user minimises a window (ICCCM): the
// window is unmapped and its WM_STATE says iconic.
bool minimiseAsAWindowManagerDoes(xcb_window_t window)
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    const xcb_atom_t wmState = internAtom(connection.get(), "WM_STATE");
    if (wmState == XCB_ATOM_NONE) {
        return false;
    }
    const uint32_t iconic[] = {3 /* IconicState */, XCB_WINDOW_NONE};
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2,
                        iconic);
    xcb_unmap_window(connection.get(), window);
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()),
                                        nullptr));
    return true;
}

class ImWindowsMinimisedTest : public imtest::ImManagersTest,
                               public ::testing::WithParamInterface<MinimisedCase>
{
protected:
    void runOnTheXServer();
};

void ImWindowsMinimisedTest::runOnTheXServer()
{
    const MinimisedCase& c = GetParam();
    ImWindowManager manager;
    c.open(manager);
    QWidget* window = topLevelNamed(c.window);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return window->windowHandle()->isExposed() && window->isActiveWindow(); }, 20000));
    const auto id = static_cast<xcb_window_t>(window->winId());
    xservercase::XcbWatch watch(id);

    ASSERT_TRUE(minimiseAsAWindowManagerDoes(id));
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return watch.unmaps > 0 && window->isMinimized(); }, 20000));

    c.open(manager);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return watch.maps > 0; }, 20000))
        << "the window stays minimised";
    EXPECT_TRUE(testsupport::qtWaitUntil(
        [&] { return window->windowHandle()->isExposed() && window->isActiveWindow(); }, 20000));
    EXPECT_FALSE(window->isMinimized());
    xservercase::expectNoXErrorsSoFar(watch, id);
}

TEST_P(ImWindowsMinimisedTest, AskingForAMinimisedWindowBringsItBackAsTheActiveWindow)
{
    if (xservercase::onTheXServer()) {
        runOnTheXServer();
    } else {
        xservercase::runThisCaseUnderXvfb();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImWindowsMinimisedTest, ::testing::ValuesIn(kMinimisedCases),
                         [](const ::testing::TestParamInfo<MinimisedCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
