/*
 * Gives each graphical test its own display, service and run folder, and steps that act on one
 * client process. SetUp checks the display before it starts the service, because clients and
 * window managers are opened on that display later. The test then calls startLumo, and the step
 * methods dereference `lumo` unchecked, so they need that call first. Members are destroyed in
 * reverse order of declaration: the client ends before the service, and the display goes last.
 */
#include "LumoGuiFixture.h"

#include <filesystem>
#include <iostream>
#include <testsupport/Wait.h>

namespace hosttest {

void LumoGuiFixture::SetUp()
{
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    // Default ports on the first start; a test that restarts the service passes the old `ports()`
    // with the same folder, so a running client finds it again.
    service = std::make_unique<ServiceChild>(ServicePorts{}, std::string(), serviceFolder());
    ASSERT_TRUE(service->ready()) << service->process().tail();
    std::filesystem::create_directories(kShots);
}

void LumoGuiFixture::TearDown()
{
    // `lumo` is null when SetUp failed or the test never started a client.
    if (HasFailure() && lumo && lumo->hasProcess()) {
        std::cerr << "the client's output ends with:\n" << lumo->process().tail() << "\n";
    }
}

void LumoGuiFixture::startWindowManager()
{
    windowManager =
        std::make_unique<WindowManager>(xvfb.display(), (dir.path() / "window-manager").string());
    ASSERT_TRUE(windowManager->running()) << "the window manager did not start";
}

std::string LumoGuiFixture::serviceFolder() const
{
    return (dir.path() / "service").string();
}

void LumoGuiFixture::startLumo(const std::string& folder,
                               const std::vector<std::string>& environment)
{
    // The new client is constructed before the assignment destroys the previous one, so a test
    // that starts several gives each its own folder.
    lumo = std::make_unique<LumoChild>((dir.path() / folder).string(), service->ports(),
                                       xvfb.display(), std::nullopt, environment);
    // A fatal assertion returns from this helper only; the calling test goes on to its next line.
    ASSERT_TRUE(lumo->connected()) << "the client did not open its control socket";
}

void LumoGuiFixture::logIn(const std::string& user)
{
    shown("LoginWindow/m_userEdit");
    ok("type LoginWindow/m_userEdit " + user);
    ok("type LoginWindow/m_passwordEdit " + user + "-pw");
    ok("click LoginWindow/m_loginButton");
    shown("Hall", 20s);
    hidden("LoginWindow");
    // The lobby takes the keyboard over from the login window: a program
    // left without an active window closes the pop-up menus it opens.
    EXPECT_TRUE(testsupport::waitUntil([this] { return activeWindow() == "Hall"; }, kWait, 100ms))
        << "active: " << activeWindow();
}

void LumoGuiFixture::enterFromLobby(std::uint64_t room)
{
    okOnce(R"(click-web Hall/m_hallWebView li.room[data-room=")" + std::to_string(room) +
               R"("] a .name)",
           20s);
    shown("Hall/m_showPage", 20s);
    shown("m_showPanelWidget");
}

std::unique_ptr<ChildProcess> LumoGuiFixture::hostInRoom(const std::string& user,
                                                         std::uint64_t room)
{
    const std::filesystem::path folder = dir.path() / user;
    std::filesystem::create_directories(folder);
    auto host = startHost({user, user + "-pw", room}, service->ports().lb, service->ports().web,
                          folder.string());
    // The space after the number ends the match: without it, room 100 would also accept
    // "room=1001".
    at(*host, "^host entered room=" + std::to_string(room) + " ");
    return host;
}

void LumoGuiFixture::shot(const std::string& name, const std::string& path)
{
    // Qualified because the member of the same name hides the free function in here.
    hosttest::shot(*lumo, name, path);
}

WidgetState LumoGuiFixture::shown(const std::string& path, std::chrono::milliseconds timeout)
{
    return hosttest::shown(*lumo, path, timeout);
}

void LumoGuiFixture::hidden(const std::string& path)
{
    hosttest::hidden(*lumo, path);
}

std::string LumoGuiFixture::showsText(const std::string& path, const std::string& text,
                                      std::chrono::milliseconds timeout)
{
    return hosttest::showsText(*lumo, path, text, timeout);
}

void LumoGuiFixture::noLongerShows(const std::string& path, const std::string& text)
{
    // An error reply also lacks the text, so `r.ok` is required before its absence counts.
    const ControlReply reply = lumo->waitFor("texts " + path, [&text](const ControlReply& r) {
        return r.ok && r.text.find(text) == std::string::npos;
    });
    EXPECT_TRUE(reply.ok) << path << ": " << reply.text;
    EXPECT_EQ(reply.text.find(text), std::string::npos)
        << path << " still shows \"" << text << "\": " << reply.text;
}

void LumoGuiFixture::ok(const std::string& command)
{
    hosttest::ok(*lumo, command);
}

void LumoGuiFixture::okOnce(const std::string& command, std::chrono::milliseconds timeout)
{
    const ControlReply reply = lumo->waitFor(
        command, [](const ControlReply& r) { return r.ok; }, timeout);
    ASSERT_TRUE(reply.ok) << command << ": " << reply.text;
}

std::string LumoGuiFixture::activeWindow()
{
    // Asks once without waiting; logIn polls it until the lobby is active.
    return lumo->send("active").text;
}

void LumoGuiFixture::robButtonReads(const std::string& text)
{
    const WidgetState state = parseFind(
        lumo->waitFor("find m_micOrderWidget/m_robMicBtn",
                      [&text](const ControlReply& r) { return parseFind(r).text == text; }));
    // Compares the whole label, and reports the last one read if the wait ran out.
    EXPECT_EQ(state.text, text);
}

} // namespace hosttest
