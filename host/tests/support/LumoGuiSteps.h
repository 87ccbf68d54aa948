#pragma once

// The steps the graphical end-to-end tests take with a desktop client: wait
// for a widget to be shown or hidden, for a text to appear in it, send a
// command that must succeed, save a screenshot; and wait for a line of a
// child's output. Failures are reported to GoogleTest with the widget path.

#include "LumoHarness.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hosttest {

// The index of the first line of `process` from `from` on that matches
// `pattern`; throws with the output's end when none comes within `timeout`.
std::size_t at(ChildProcess& process, const std::string& pattern, std::size_t from = 0,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));

// The widget is shown with a size a person can see.
WidgetState shown(LumoChild& lumo, const std::string& path,
                  std::chrono::milliseconds timeout = std::chrono::seconds(15));

void hidden(LumoChild& lumo, const std::string& path);

// Everything the widget shows contains `text`; returns what it shows.
std::string showsText(LumoChild& lumo, const std::string& path, const std::string& text,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15));

// Sends `command`; a refusal is a test failure. Returns whether it was done.
bool ok(LumoChild& lumo, const std::string& command);

// Saves the window of `path` as build/screenshots/gui-e2e/NAME.png.
void shot(LumoChild& lumo, const std::string& name, const std::string& path);

// Chooses the media engine's test camera and microphone in the audio/video
// settings, reached as a person does from the tool bar's sound settings
// ("高级》"), and confirms them.
void chooseTestDevices(LumoChild& lumo);

// The folder of the screenshots (created on first use).
std::string screenshotFolder();

// How often `part` occurs in `text` (what a widget shows).
int occurrences(const std::string& text, const std::string& part);

// Types the seed user's name and password ("<user>-pw") over what the login
// window shows, logs in and waits for the lobby.
void logInAs(LumoChild& lumo, const std::string& user);

// Follows a room link of the service's web port, as the lobby's room list
// does, and waits for the room page.
void enterByLink(LumoChild& lumo, int webPort, std::uint64_t room);

} // namespace hosttest
