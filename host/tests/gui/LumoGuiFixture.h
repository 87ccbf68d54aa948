#pragma once

// What every graphical end-to-end test of the desktop client starts from: its
// own X server (Xvfb), the loopback service on ephemeral ports in a run
// folder that a restart keeps, and, once a test starts it, one desktop
// client driven through its control socket. The steps of LumoGuiSteps.h are
// offered on that client; failures name the widget path.

#include "LumoGuiSteps.h"
#include "WindowManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <testsupport/TempDir.h>
#include <vector>

namespace hosttest {

class LumoGuiFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    // After a failure: the end of the client's output (its log lines and
    // what it said when it ended), for the reader of the report.
    void TearDown() override;

    // For a case whose windows must be stacked, focused and raised as on a
    // person's desktop: a window manager on this test's X server, from now
    // until the test ends. Start it before the client.
    void startWindowManager();

    // The service's run folder, kept across a restart: the client trusts
    // the certificate authority made there.
    std::string serviceFolder() const;

    // Starts the client in dir/<folder> (the media engine's test camera and
    // microphone stand in for devices) and waits for its control socket.
    void startLumo(const std::string& folder,
                   const std::vector<std::string>& environment = {"KORA_MEDIA_TEST_DEVICES=1"});
    // Types the seed user's name and password ("<user>-pw") into the login
    // window and waits for the lobby, the active window then.
    void logIn(const std::string& user);
    // Clicks the room's entry in the lobby's room list where it is shown and
    // waits for the room page.
    void enterFromLobby(std::uint64_t room);
    // A terminal host as a seed user in the room, in dir/<user>; waits until
    // it is inside.
    std::unique_ptr<ChildProcess> hostInRoom(const std::string& user, std::uint64_t room);

    // The shared steps, on this test's client.
    void shot(const std::string& name, const std::string& path);
    WidgetState shown(const std::string& path, std::chrono::milliseconds timeout = kWait);
    void hidden(const std::string& path);
    std::string showsText(const std::string& path, const std::string& text,
                          std::chrono::milliseconds timeout = kWait);
    // What the widget shows does not contain `text` (any more).
    void noLongerShows(const std::string& path, const std::string& text);
    void ok(const std::string& command);
    // Sends the command until it is carried out (the thing it acts on may
    // not be there yet).
    void okOnce(const std::string& command, std::chrono::milliseconds timeout = kWait);
    std::string activeWindow();
    // The rob button of the microphone queue panel comes to read `text`.
    void robButtonReads(const std::string& text);

    static constexpr std::chrono::milliseconds kWait{15000};

    const std::string kShots = KORA_SCREENSHOT_DIR;
    XvfbServer xvfb;
    testsupport::TempDir dir;
    // Outlives the client: its windows stay managed until it has ended.
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<ServiceChild> service;
    std::unique_ptr<LumoChild> lumo;
};

} // namespace hosttest
