// The friends window and a chat window coming back after the user put them
// away:
// - minimised, asking for them again (the lobby's friends button, a double
//   click on a friend) brings them back to the screen as the active window,
//   instead of leaving them minimised while the click seems to do nothing;
// - closed from the window manager after the user moved them, they come
//   back where the user had them: their new X window tells the window
//   manager that place, instead of leaving it to place them afresh.
//
// Only a real X server shows what the user sees: each case starts Xvfb and
// runs itself again in a process of its own on it. Xvfb has no window
// manager, so the case does what one does, over a connection of its own:
// it moves a window, closes it (WM_DELETE_WINDOW), or minimises it (unmaps
// it and marks it iconic in WM_STATE).

#include "ImTestSupport.h"
#include "ImWindowManager.h"
#include "QImDataGlobalSingle.h"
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

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

struct WindowCase
{
    const char* name;
    QString window; // the object name of the top-level window
    // How the user asks for it; none: a message from the friend opens it.
    std::function<void(ImWindowManager&)> open;
};

void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << c.name;
}

RecvMsgRequest_t messageFromPeer(const QByteArray& text)
{
    RecvMsgRequest_t message{};
    message.from_user_id = static_cast<quint64>(kChatPeer);
    message.to_user_id = static_cast<quint64>(imtest::kOwnId);
    message.message_len = static_cast<quint32>(text.size());
    std::memcpy(message.message, text.constData(), static_cast<std::size_t>(text.size()));
    return message;
}

const WindowCase kFriendsWindow{"FriendsWindow", QStringLiteral("ImFriendsWindow"),
                                [](ImWindowManager& manager) { manager.showFriends(); }};
const WindowCase kPrivateChat{"PrivateChat", QStringLiteral("ImPrivateChat_%1").arg(kChatPeer),
                              [](ImWindowManager& manager) { manager.openPrivateChat(kChatPeer); }};

QWidget* topLevelNamed(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) {
            return widget;
        }
    }
    return nullptr;
}

Connection connectToTheServer()
{
    return Connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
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

// Waits until the server has handled everything sent on the connection.
void finish(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// What a window manager does when the user minimises a window (ICCCM): the
// window is unmapped and its WM_STATE says iconic.
bool minimiseAsAWindowManagerDoes(xcb_window_t window)
{
    const Connection connection = connectToTheServer();
    const xcb_atom_t wmState = internAtom(connection.get(), "WM_STATE");
    if (xcb_connection_has_error(connection.get()) || wmState == XCB_ATOM_NONE) {
        return false;
    }
    const uint32_t iconic[] = {3 /* IconicState */, XCB_WINDOW_NONE};
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2,
                        iconic);
    xcb_unmap_window(connection.get(), window);
    finish(connection.get());
    return true;
}

// The user drags the window: the window manager moves it.
bool moveAsAWindowManagerDoes(xcb_window_t window, const QPoint& to)
{
    const Connection connection = connectToTheServer();
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    const uint32_t place[] = {static_cast<uint32_t>(to.x()), static_cast<uint32_t>(to.y())};
    xcb_configure_window(connection.get(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         place);
    finish(connection.get());
    return true;
}

// The user clicks the close button of the window manager's frame.
bool closeAsAWindowManagerDoes(xcb_window_t window)
{
    const Connection connection = connectToTheServer();
    const xcb_atom_t protocols = internAtom(connection.get(), "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(connection.get(), "WM_DELETE_WINDOW");
    if (xcb_connection_has_error(connection.get()) || protocols == XCB_ATOM_NONE ||
        deleteWindow == XCB_ATOM_NONE) {
        return false;
    }
    xservercase::sendClientMessage(connection.get(), window, protocols, deleteWindow,
                                   XCB_CURRENT_TIME);
    finish(connection.get());
    return true;
}

// The place the window asks the window manager for, if any (WM_NORMAL_HINTS
// with a user- or program-specified position), and where the window is.
struct AskedPlace
{
    bool named = false;
    QPoint at;
};

AskedPlace askedPlace(xcb_window_t window)
{
    const Connection connection = connectToTheServer();
    AskedPlace asked;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> hints(
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, window,
                                                XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0,
                                                18),
                               nullptr),
        &std::free);
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 4) {
        const uint32_t flags = *static_cast<const uint32_t*>(xcb_get_property_value(hints.get()));
        constexpr uint32_t kUserPosition = 1;
        constexpr uint32_t kProgramPosition = 4;
        asked.named = (flags & (kUserPosition | kProgramPosition)) != 0;
    }
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), window),
                               nullptr),
        &std::free);
    if (geometry) {
        asked.at = QPoint(geometry->x, geometry->y);
    }
    return asked;
}

class ImWindowsComeBackTest : public imtest::ImManagersTest,
                              public ::testing::WithParamInterface<WindowCase>
{
protected:
    void open(ImWindowManager& manager)
    {
        if (GetParam().open) {
            GetParam().open(manager);
        } else {
            // A new text each time: a repeated message is not shown again.
            const QByteArray text = "{}hello " + QByteArray::number(++m_messages);
            onNetworkThread([&text] {
                QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(messageFromPeer(text));
            });
        }
    }

    // Opens the case's window and waits until it is on the screen (a
    // message reaches the windows queued).
    QWidget* openAndWait(ImWindowManager& manager)
    {
        open(manager);
        QWidget* window = nullptr;
        EXPECT_TRUE(testsupport::qtWaitUntil(
            [&] {
                window = topLevelNamed(GetParam().window);
                return window && window->isVisible() && window->windowHandle() &&
                       window->windowHandle()->isExposed();
            },
            20000));
        return window;
    }

    void minimisedOnTheXServer();
    void closedOnTheXServer();

private:
    int m_messages = 0;
};

void ImWindowsComeBackTest::minimisedOnTheXServer()
{
    ImWindowManager manager;
    QWidget* window = openAndWait(manager);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return window->isActiveWindow(); }, 20000));
    const auto id = static_cast<xcb_window_t>(window->winId());
    xservercase::XcbWatch watch(id);

    ASSERT_TRUE(minimiseAsAWindowManagerDoes(id));
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return watch.unmaps > 0 && window->isMinimized(); }, 20000));

    open(manager);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return watch.maps > 0; }, 20000))
        << "the window stays minimised";
    EXPECT_TRUE(testsupport::qtWaitUntil(
        [&] { return window->windowHandle()->isExposed() && window->isActiveWindow(); }, 20000));
    EXPECT_FALSE(window->isMinimized());
    xservercase::expectNoXErrorsSoFar(watch, id);
}

void ImWindowsComeBackTest::closedOnTheXServer()
{
    ImWindowManager manager;
    QWidget* window = openAndWait(manager);
    ASSERT_TRUE(window);
    const QPoint moved(300, 170);
    ASSERT_TRUE(moveAsAWindowManagerDoes(static_cast<xcb_window_t>(window->winId()), moved));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return window->pos() == moved; }, 20000));
    ASSERT_TRUE(closeAsAWindowManagerDoes(static_cast<xcb_window_t>(window->winId())));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !window->isVisible(); }, 20000));

    ASSERT_EQ(openAndWait(manager), window);
    const auto id = static_cast<xcb_window_t>(window->winId());
    xservercase::XcbWatch watch(id);
    const AskedPlace asked = askedPlace(id);
    EXPECT_TRUE(asked.named) << "the window manager is left to place the window afresh";
    EXPECT_EQ(asked.at, moved);
    xservercase::expectNoXErrorsSoFar(watch, id);
}

class MinimisedWindowTest : public ImWindowsComeBackTest
{
};

TEST_P(MinimisedWindowTest, AskingForItBringsItBackAsTheActiveWindow)
{
    if (xservercase::onTheXServer()) {
        minimisedOnTheXServer();
    } else {
        xservercase::runThisCaseUnderXvfb();
    }
}

class ClosedWindowTest : public ImWindowsComeBackTest
{
};

TEST_P(ClosedWindowTest, ItComesBackWhereTheUserHadMovedIt)
{
    if (xservercase::onTheXServer()) {
        closedOnTheXServer();
    } else {
        xservercase::runThisCaseUnderXvfb();
    }
}

const auto kCaseName = [](const ::testing::TestParamInfo<WindowCase>& info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(Cases, MinimisedWindowTest,
                         ::testing::Values(kFriendsWindow, kPrivateChat), kCaseName);

// A chat window that the user closed is opened again by a message from the
// friend, without the keyboard.
INSTANTIATE_TEST_SUITE_P(Cases, ClosedWindowTest,
                         ::testing::Values(kFriendsWindow, kPrivateChat,
                                           WindowCase{
                                               "ChatOpenedByAMessage", kPrivateChat.window, {}}),
                         kCaseName);

} // namespace
