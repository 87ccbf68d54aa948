// Further desktop clients beside a run that goes on, started as the README
// tells a person to: "scripts/run --second" twice while the first client's
// run folder and its service are there. Each further client runs from a
// folder of its own, leaves the one started before it running, and has the
// same media devices as the first client (the engine's test devices on a
// machine without a camera), which its audio/video settings offer.

#include "LumoGuiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <testsupport/Wait.h>
#include <unistd.h>

namespace hosttest {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kRoom = 1001;

// The target of a /proc link of the process, empty when it cannot be read.
std::string procLink(pid_t pid, const char* name)
{
    std::error_code error;
    const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/" + name, error);
    return error ? std::string() : target.string();
}

bool machineHasCamera()
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev", error)) {
        if (entry.path().filename().string().rfind("video", 0) == 0) {
            return true;
        }
    }
    return false;
}

class LumoFurtherClientsGuiTest : public LumoGuiFixture
{
protected:
    fs::path runFolder() const { return dir.path() / "run"; }

    // The run folder as the first client's run leaves it: the client's
    // program and settings in bin/, the service's listeners.
    void layOutFirstRun()
    {
        const fs::path bin = runFolder() / "bin";
        fs::create_directories(bin);
        fs::create_directories(runFolder() / "service");
        fs::copy_file(KORA_LUMO_PROGRAM, bin / "Lumo", fs::copy_options::overwrite_existing);
        const fs::path skin = fs::path(KORA_LUMO_PROGRAM).parent_path() / "skin";
        if (fs::is_directory(skin)) {
            fs::copy(skin, bin / "skin", fs::copy_options::recursive);
        }
        const ServicePorts& ports = service->ports();
        std::ofstream(bin / "webapi.ini") << webApiSettingsFor(ports);
        std::ofstream(bin / "update.ini")
            << "[update]\nstaticFileServer=https://127.0.0.1:" << ports.web
            << "\nclientExecutable=Lumo\n";
        std::ofstream(bin / "readme.txt") << "[data]\nversion=1.0.3.4\n";
        std::ofstream(runFolder() / "service" / "listeners.txt")
            << "access 127.0.0.1:" << ports.access << "\nweb 127.0.0.1:" << ports.web
            << "\nready\n";
    }

    // "scripts/run --second" as a person runs it, with nothing said about
    // the media devices; `name` tells the clients' control sockets apart.
    std::unique_ptr<ChildProcess> runSecond(const std::string& name)
    {
        const fs::path own = dir.path() / name;
        fs::create_directories(own / "runtime");
        fs::permissions(own / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        ChildProcess::Options options;
        options.program = KORA_RUN_SCRIPT;
        options.arguments = {"--second"};
        options.stderrFile = (own / "stderr.txt").string();
        options.environment = {"DISPLAY=" + xvfb.display(),
                               "QT_QPA_PLATFORM=xcb",
                               "KORA_RUN_DIR=" + runFolder().string(),
                               "KORA_MEDIA_TEST_DEVICES=",
                               "LUMO_TEST_CONTROL=" + (own / "control.sock").string(),
                               "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                               "XDG_RUNTIME_DIR=" + (own / "runtime").string()};
        return std::make_unique<ChildProcess>(options);
    }

    std::unique_ptr<LumoChild> attach(const std::string& name)
    {
        auto client = LumoChild::attach((dir.path() / name / "control.sock").string(), 30s);
        EXPECT_TRUE(client->connected()) << name << " opened no control socket";
        return client;
    }

    // The client as a person uses it: logged in, in the room, where the
    // audio/video settings offer the test camera and microphone.
    void offersTheTestDevices(const std::string& user, const std::string& shotName)
    {
        logIn(user);
        enterFromLobby(kRoom);
        ok("click m_showToolbarwidget1/m_toningBtn");
        shown("m_seniorLabel");
        ok("click m_seniorLabel");
        shown("m_avSettingsDialog");
        const std::string offered = showsText("m_avSettingsDialog", "确定");
        EXPECT_NE(offered.find("Test Pattern Camera"), std::string::npos) << user << ": " << offered;
        EXPECT_NE(offered.find("Test Tone Microphone"), std::string::npos) << user << ": " << offered;
        shot(shotName, "m_avSettingsDialog");
        ok("key m_avSettingsDialog escape");
    }

    // No line of the script's output or standard error (the client's once
    // the script became it) reports a refused X request.
    void noXcbErrors(ChildProcess& process, const std::string& name)
    {
        std::vector<std::string> lines = process.lines();
        std::ifstream errors(dir.path() / name / "stderr.txt");
        for (std::string line; std::getline(errors, line);) {
            lines.push_back(line);
        }
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("XCB error"), std::string::npos) << name << ": " << line;
        }
    }
};

TEST_F(LumoFurtherClientsGuiTest, EachRunsFromAFolderOfItsOwnWithTheFirstClientsDevices)
{
    if (machineHasCamera()) {
        GTEST_SKIP() << "this machine has a camera: the run gives its clients no test devices";
    }
    layOutFirstRun();

    auto secondRun = runSecond("second");
    std::unique_ptr<LumoChild> second = attach("second");
    ASSERT_TRUE(second->connected()) << secondRun->tail();
    ASSERT_TRUE(hosttest::shown(*second, "LoginWindow/m_userEdit").visible);

    auto thirdRun = runSecond("third");
    std::unique_ptr<LumoChild> third = attach("third");
    ASSERT_TRUE(third->connected()) << thirdRun->tail();
    ASSERT_TRUE(hosttest::shown(*third, "LoginWindow/m_userEdit").visible);

    // The script became the client (the same process): it runs from its
    // numbered folder, and the third copied nothing over the second's
    // program.
    const fs::path run = fs::canonical(runFolder());
    EXPECT_EQ(procLink(secondRun->pid(), "cwd"), (run / "client-2" / "bin").string());
    EXPECT_EQ(procLink(thirdRun->pid(), "cwd"), (run / "client-3" / "bin").string());
    EXPECT_EQ(procLink(secondRun->pid(), "exe"), (run / "client-2" / "bin" / "Lumo").string());
    EXPECT_EQ(procLink(thirdRun->pid(), "exe"), (run / "client-3" / "bin" / "Lumo").string());

    lumo = std::move(second);
    offersTheTestDevices("erin", "further-clients-2-av-settings");
    lumo = std::move(third);
    offersTheTestDevices("bob", "further-clients-3-av-settings");

    // Each keeps its own logs.
    EXPECT_TRUE(fs::is_directory(run / "client-2" / "bin" / "log"));
    EXPECT_TRUE(fs::is_directory(run / "client-3" / "bin" / "log"));
    EXPECT_FALSE(secondRun->waitExit(0ms)) << "the second client ended: " << secondRun->tail();
    noXcbErrors(*secondRun, "second");
    noXcbErrors(*thirdRun, "third");
}

} // namespace
} // namespace hosttest
