/*
 * Drives the desktop client through its text commands and checks what it answers. The waiting
 * steps repeat a query through LumoChild::waitFor and then test the last reply with EXPECT macros,
 * so a failure is recorded and the test runs on; only `at` throws. The longer steps are built from
 * these, and wait for a widget to be shown before they act on it.
 */
#include "LumoGuiSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

namespace hosttest {

// To look for a later occurrence, pass the returned index + 1 as `from`; passing the index itself
// finds the same line again.
std::size_t at(ChildProcess& process, const std::string& pattern, std::size_t from,
               std::chrono::milliseconds timeout)
{
    const auto index = process.waitForLine(std::regex(pattern), from, timeout);
    if (!index) {
        throw std::runtime_error("no line matching /" + pattern + "/ after line " +
                                 std::to_string(from) + "; output ends with:\n" + process.tail());
    }
    return *index;
}

WidgetState shown(LumoChild& lumo, const std::string& path, std::chrono::milliseconds timeout)
{
    // waitFor also returns when time runs out, with the last reply it got. The state is therefore
    // parsed again and tested part by part, so that the failure tells which condition was not met.
    const WidgetState state = parseFind(lumo.waitFor("find " + path, [](const ControlReply& r) {
        const WidgetState s = parseFind(r);
        return s.found && s.visible && s.width > 0 && s.height > 0;
    }, timeout));
    EXPECT_TRUE(state.found) << path;
    EXPECT_TRUE(state.visible) << path;
    EXPECT_GT(state.width, 0) << path;
    EXPECT_GT(state.height, 0) << path;
    return state;
}

void hidden(LumoChild& lumo, const std::string& path)
{
    const WidgetState state = parseFind(
        lumo.waitFor("find " + path, [](const ControlReply& r) { return !parseFind(r).visible; }));
    EXPECT_FALSE(state.visible) << path;
}

std::string showsText(LumoChild& lumo, const std::string& path, const std::string& text,
                      std::chrono::milliseconds timeout)
{
    const ControlReply reply = lumo.waitFor(
        "texts " + path,
        [&text](const ControlReply& r) { return r.ok && r.text.find(text) != std::string::npos; },
        timeout);
    // The reply in the message is cut to 2000 characters, so that a widget with much text does not
    // flood the test log.
    EXPECT_NE(reply.text.find(text), std::string::npos)
        << path << " does not show \"" << text << "\"; it shows: " << reply.text.substr(0, 2000);
    return reply.text;
}

bool ok(LumoChild& lumo, const std::string& command)
{
    const ControlReply reply = lumo.send(command);
    EXPECT_TRUE(reply.ok) << command << ": " << reply.text;
    return reply.ok;
}

void chooseTestDevices(LumoChild& lumo)
{
    // Each click opens what the next step needs, so the wait between them must stay: a command
    // sent too early would find no widget and count as a failure.
    ok(lumo, "click m_showToolbarwidget1/m_toningBtn");
    shown(lumo, "m_seniorLabel");
    ok(lumo, "click m_seniorLabel");
    shown(lumo, "m_avSettingsDialog");
    ok(lumo, "choose m_avSettingsDialog/m_cameraBox Test Pattern Camera");
    ok(lumo, "choose m_avSettingsDialog/m_micBox Test Tone Microphone");
    ok(lumo, "key m_avSettingsDialog return");
    // Waiting for the dialog to go makes sure that later steps do not act while it is still open.
    hidden(lumo, "m_avSettingsDialog");
}

std::string screenshotFolder()
{
    const std::string folder = KORA_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    return folder;
}

void shot(LumoChild& lumo, const std::string& name, const std::string& path)
{
    // Only the path goes to the client with the command, so the folder has to exist before it is
    // sent; screenshotFolder sees to that.
    const std::string file = (std::filesystem::path(screenshotFolder()) / (name + ".png")).string();
    const ControlReply reply = lumo.send("grab " + path + " " + file);
    EXPECT_TRUE(reply.ok) << name << ": " << reply.text;
}

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search moves on by one character, so overlapping matches count: "aa" occurs twice in
    // "aaa". An empty `part` matches at each position and at the end, which gives 3 for "ab".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

void logInAs(LumoChild& lumo, const std::string& user)
{
    shown(lumo, "LoginWindow/m_userEdit");
    // Selecting everything first makes the typed text replace what the field already holds instead
    // of adding to it.
    ok(lumo, "key LoginWindow/m_userEdit select-all");
    ok(lumo, "type LoginWindow/m_userEdit " + user);
    ok(lumo, "key LoginWindow/m_passwordEdit select-all");
    ok(lumo, "type LoginWindow/m_passwordEdit " + user + "-pw");
    ok(lumo, "click LoginWindow/m_loginButton");
    // The lobby gets 20 s instead of the usual 15, as it appears only after the login has gone
    // through.
    shown(lumo, "Hall", std::chrono::seconds(20));
}

void enterByLink(LumoChild& lumo, int webPort, std::uint64_t room)
{
    ok(lumo, "link http://127.0.0.1:" + std::to_string(webPort) + "/" + std::to_string(room));
    shown(lumo, "Hall/m_showPage", std::chrono::seconds(20));
    shown(lumo, "m_showPanelWidget");
}

} // namespace hosttest
