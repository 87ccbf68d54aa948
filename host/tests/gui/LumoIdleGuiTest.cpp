// An idle room costs nothing: the desktop client, logged in and sitting in
// room 1001 with the room's anchor inside and nothing happening, uses almost
// no processor time. What the program spends is read from the kernel's
// account of the process (/proc/<pid>/stat: user and system time of all its
// threads) over a few seconds once the room has settled, so a widget that
// keeps renewing its own layout or paint request fails here whatever it
// does it with.

#include "LumoGuiFixture.h"
#include "ProcessorTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace hosttest {
namespace {

constexpr std::uint64_t kIdleRoom = 1001;
const std::string kIdleAnchorNick = "主播Carol";

// How long the idle room is watched.
constexpr std::chrono::seconds kIdleWatch{5};
// The share of one core the settled room may use. At rest the client only
// answers its connections' keep-alive and turns a one-second countdown in
// the chat input: well under 1 % here. A widget that renews its own layout
// or paint request takes a whole core. CI runs four of these tests at once
// on two cores, where cache and scheduler contention make the same work
// cost more processor time, hence a limit several times what is measured.
constexpr double kIdleLimitPercent = 5.0;

// The processor time of each thread of the process, by thread id.
std::map<std::string, std::pair<std::string, double>> threadSeconds(pid_t pid)
{
    std::map<std::string, std::pair<std::string, double>> threads;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        if (auto seconds = processorSeconds((task.path() / "stat").string())) {
            threads[task.path().filename().string()] = *seconds;
        }
    }
    return threads;
}

// "name: seconds" of the threads that used time between the two readings,
// busiest first: where the time went when the limit is missed.
std::string busiestThreads(const std::map<std::string, std::pair<std::string, double>>& before,
                           const std::map<std::string, std::pair<std::string, double>>& after)
{
    std::vector<std::pair<double, std::string>> used;
    for (const auto& [tid, thread] : after) {
        const auto earlier = before.find(tid);
        const double spent =
            thread.second - (earlier == before.end() ? 0.0 : earlier->second.second);
        if (spent > 0) {
            used.emplace_back(spent, thread.first + " (" + tid + ")");
        }
    }
    std::sort(used.rbegin(), used.rend());
    std::ostringstream text;
    for (const auto& [spent, name] : used) {
        text << "  " << name << ": " << spent << " s\n";
    }
    return text.str();
}

class LumoIdleGuiTest : public LumoGuiFixture
{
};

TEST_F(LumoIdleGuiTest, ASettledRoomUsesAlmostNoProcessorTime)
{
    auto carol = hostInRoom("carol", kIdleRoom);
    startLumo("idle");
    logIn("erin");
    enterFromLobby(kIdleRoom);

    // Settled: everything the room fetches on entry is in (the audience,
    // the anchor's card and head picture, the microphone queue, the user's
    // own card).
    showsText("m_sceneAudienceWidget", "(2)", 20s);
    showsText("m_anchorInfoWidget", kIdleAnchorNick);
    showsText("m_micOrderWidget/m_micOrdlistWidget", kIdleAnchorNick);
    const WidgetState ownHead =
        parseFind(lumo->waitFor("find m_actUserPicLabel", [](const ControlReply& r) {
            return parseFind(r).picture.first > 0;
        }));
    ASSERT_GT(ownHead.picture.first, 0) << "the room did not settle";
    shot("idle-room", "Hall");

    // Nothing is sent to the client while it is watched: every command
    // would cost it processor time.
    const pid_t pid = lumo->process().pid();
    const std::string processStat = "/proc/" + std::to_string(pid) + "/stat";
    const auto threadsBefore = threadSeconds(pid);
    const auto before = processorSeconds(processStat);
    const auto watchStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kIdleWatch); // the measurement itself
    const auto after = processorSeconds(processStat);
    const auto threadsAfter = threadSeconds(pid);
    const double watched =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - watchStart).count();
    ASSERT_TRUE(before && after) << "cannot read " << processStat;

    const double spent = after->second - before->second;
    const double percent = 100.0 * spent / watched;
    std::cout << "idle room: " << spent << " s of processor time in " << watched << " s ("
              << percent << " % of one core)\n";
    EXPECT_LE(percent, kIdleLimitPercent)
        << "the client in an idle room keeps the processor busy; its threads:\n"
        << busiestThreads(threadsBefore, threadsAfter);
    EXPECT_FALSE(lumo->process().waitExit(0ms)) << "the client ended";
}

} // namespace
} // namespace hosttest
