// An incremental update as a person follows it: the client runs from a folder
// laid out as installed (the update program in the root, the client and its
// readme.txt in bin/), the loopback service offers a newer version over
// HTTPS, the enquiry and progress dialogs appear, and when the person quits
// the client the update program replaces the files and starts the client
// again at the new version. A file whose digest is not the list's leaves the
// installation as it was, and the person is told.

#include "ClientWatch.h"
#include "LumoGuiFixture.h"
#include "ClientWindows.h"
#include "XServerPicture.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <testsupport/Wait.h>

namespace hosttest {
namespace {

namespace fs = std::filesystem;

const std::string kInstalledReadme = "[data]\nversion=1.0.3.4\n";
const std::string kNewReadme = "[data]\nversion=1.0.3.5\n";
const std::string kNewNotes = "what is new in 1.0.3.5\n";
const std::string kPackageBytes = "the installation package of 1.0.3.5\n";
// Said once the staged files are handed over, and once they are in place.
const std::string kHandedOver = "升级文件已准备好，关闭Lumo后完成升级，现在可以登陆了";
const std::string kUpdated = "增量升级完成，已更新到版本 1.0.3.5，现在可以登陆了";

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string md5Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

std::string listItem(const std::string& path, const std::string& name, const std::string& md5)
{
    return "    <Item FileName=\"" + name + "\" Path=\"" + path + "\" MD5=\"" + md5 + "\"/>\n";
}

class LumoUpdateGuiTest : public LumoGuiFixture
{
protected:
    // The service starts in the test, once its offer is laid out.
    void SetUp() override
    {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
        fs::create_directories(kShots);
    }

    fs::path offerFolder() const { return dir.path() / "offer"; }
    fs::path versionRoot() const { return offerFolder() / "1.0.3.5" / "Lumo"; }
    fs::path root() const { return dir.path() / "lumo"; }
    fs::path bin() const { return root() / "bin"; }
    fs::path downloads() const { return root() / "cache" / "Lumo_Install"; }

    // The new version: its readme.txt, a new notes file and the client
    // program itself (which has no dot in its name, so it is always fetched
    // and must stay runnable); `list` replaces the list the service makes.
    // With `package`, the version is offered as that installation package
    // (optional), which lies among the version's root files.
    void offerVersion(const std::string& list = std::string(),
                      const std::string& package = std::string())
    {
        writeText(offerFolder() / "offer.json",
                  package.empty()
                      ? R"({"version": "1.0.3.5", "version_note": "1.0.3.5：更新说明"})"
                      : R"({"version": "1.0.3.5", "version_note": "1.0.3.5：更新说明", )"
                        R"("mandatory": false, "package": ")" +
                            package + R"("})");
        if (!package.empty()) {
            writeText(versionRoot() / package, kPackageBytes);
        }
        writeText(versionRoot() / "bin" / "readme.txt", kNewReadme);
        writeText(versionRoot() / "bin" / "notes.txt", kNewNotes);
        fs::copy_file(KORA_LUMO_PROGRAM, versionRoot() / "bin" / "Lumo");
        if (!list.empty()) {
            writeText(versionRoot() / "meta.xml", list);
        }
        service = std::make_unique<ServiceChild>(
            ServicePorts{}, std::string(), serviceFolder(),
            std::vector<std::string>{"--update-folder", offerFolder().string()});
        ASSERT_TRUE(service->ready()) << service->process().tail();
    }

    // The client installed at 1.0.3.4: the update program in the root,
    // readme.txt in bin/; the downloads go below the root.
    void startInstalledClient(const std::vector<std::string>& environment = {})
    {
        fs::create_directories(bin());
        fs::copy_file(KORA_LUMOUPDATE_PROGRAM, root() / "LumoUpdate");
        writeText(bin() / "readme.txt", kInstalledReadme);
        startClientAgain(environment);
    }
    // The person starts the installed client (again).
    void startClientAgain(std::vector<std::string> environment = {})
    {
        environment.push_back("KORA_MEDIA_TEST_DEVICES=1");
        environment.push_back("XDG_CACHE_HOME=" + (root() / "cache").string());
        startLumo("lumo", environment);
    }

    // The installation as a listing: each file below the root with the MD5
    // of its bytes, each folder as "<dir>" (the logs, the download cache and
    // the test's own files left out).
    std::map<std::string, std::string> installation() const
    {
        std::map<std::string, std::string> items;
        for (auto it = fs::recursive_directory_iterator(root());
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string path = fs::relative(it->path(), root()).string();
            if (path == "cache" || path == "config" || path == "runtime" || path == "log" ||
                path == "bin/log") {
                it.disable_recursion_pending();
                continue;
            }
            if (path == "control.sock" || path == "stderr.txt") {
                continue;
            }
            items[path] = it->is_directory() ? "<dir>" : md5Hex(readText(it->path()));
        }
        return items;
    }
    // What the installation holds once the update is in place.
    std::map<std::string, std::string>
    updatedInstallation(std::map<std::string, std::string> items) const
    {
        for (auto it = items.begin(); it != items.end();) {
            const bool moved = it->first == "temp" || it->first.rfind("temp/", 0) == 0 ||
                               it->first == "backup" || it->first.rfind("backup/", 0) == 0;
            it = moved ? items.erase(it) : std::next(it);
        }
        items["bin/Lumo"] = md5Hex(readText(versionRoot() / "bin" / "Lumo"));
        items["bin/readme.txt"] = md5Hex(kNewReadme);
        items["bin/notes.txt"] = md5Hex(kNewNotes);
        items["update.record"] = "(recorded)";
        return items;
    }

    // The update program the client started, once it runs.
    pid_t updateProgram() const
    {
        QList<qint64> running;
        const QString program = QString::fromStdString((root() / "LumoUpdate").string());
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return !(running = ClientWatch::runningCopies(program)).isEmpty(); }, 20s, 20ms));
        return running.isEmpty() ? 0 : static_cast<pid_t>(running.first());
    }
    static char stateOf(pid_t pid)
    {
        const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
    }
    std::string updateLog() const { return readText(bin() / "log" / "update.txt"); }

    // The X window of a widget's window as the server shows it; nullopt
    // while it is not on the screen.
    std::optional<QRect> windowOnScreen(const std::string& widget)
    {
        const std::optional<WindowPlace> place = windowOf(*lumo, widget);
        return place ? xWindowOnScreen(xvfb.display(), place->window) : std::nullopt;
    }

    // The update program is cut off with kill -9: while it waits for the
    // client, or (`midMove`) after it has put the first staged file in
    // place. The person then starts the client again.
    void cutOffTheUpdateProgramAndStartAgain(bool midMove);

    // The person accepts the offered update in the enquiry dialog.
    void acceptTheOffer()
    {
        // The offer is the answer to the check the client sends at its start.
        shown("LumoUpdateEnquire", 30s);
        showsText("LoginWindow/m_promptLabel", "请选择是否升级");
        shot("update-01-enquiry", "LumoUpdateEnquire");
        ok("click LumoUpdateEnquire/pBtn_ok");
    }

    QList<qint64> runningClients() const
    {
        return ClientWatch::runningCopies(QString::fromStdString((bin() / "Lumo").string()));
    }

    void TearDown() override
    {
        LumoGuiFixture::TearDown();
        // The client the update program started is no child of the test.
        for (const qint64 pid : runningClients()) {
            if (!lumo || !lumo->hasProcess() || pid != lumo->process().pid()) {
                ::kill(static_cast<pid_t>(pid), SIGTERM);
                ClientWatch::waitForExit(pid);
            }
        }
        for (const qint64 pid : clientsOf(runFolder() / "bin")) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            ClientWatch::waitForExit(pid);
        }
        // Without its clients the run script stops its service and ends.
        if (script && !script->waitExit(30s)) {
            script->signal(SIGTERM);
            script->waitExit(30s);
        }
        if (script && HasFailure()) {
            std::cerr << "the run said:\n"
                      << script->tail() << readText(dir.path() / "run-stderr.txt")
                      << "\nthe update log:\n"
                      << readText(runFolder() / "bin" / "log" / "update.txt") << "\n";
        }
    }

    static QList<qint64> clientsOf(const fs::path& folder)
    {
        return ClientWatch::runningCopies(QString::fromStdString((folder / "Lumo").string()));
    }

    // The README's road: scripts/run --offer-update, on this build.
    fs::path runFolder() const { return dir.path() / "run"; }
    void startRunScript()
    {
        const fs::path home = dir.path() / "person";
        fs::create_directories(home / "config");
        fs::create_directories(home / "runtime");
        fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        ChildProcess::Options options;
        options.program = KORA_RUN_SCRIPT;
        options.arguments = {"--offer-update"};
        options.stderrFile = (dir.path() / "run-stderr.txt").string();
        options.environment = {"KORA_RUN_BUILT=1",
                               std::string("KORA_BUILD_DIR=") + KORA_BUILD_FOLDER,
                               "KORA_RUN_DIR=" + runFolder().string(),
                               "DISPLAY=" + xvfb.display(),
                               "QT_QPA_PLATFORM=xcb",
                               "KORA_MEDIA_TEST_DEVICES=1",
                               "LUMO_TEST_CONTROL=" + (home / "control.sock").string(),
                               "XDG_CONFIG_HOME=" + (home / "config").string(),
                               "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                               "XDG_CACHE_HOME=" + (home / "cache").string()};
        script = std::make_unique<ChildProcess>(options);
        ASSERT_TRUE(script->waitForLine(std::regex("^run: starting the desktop client"), 0, 90s))
            << script->tail() << readText(dir.path() / "run-stderr.txt");
        lumo = LumoChild::attach((home / "control.sock").string(), 30s);
        ASSERT_TRUE(lumo->connected()) << script->tail();
    }

    // The whole screen as the X server shows it.
    void screenShot(const std::string& name)
    {
        const QImage screen = xServerPictureOfScreen();
        ASSERT_FALSE(screen.isNull());
        EXPECT_TRUE(screen.save(QString::fromStdString(kShots + "/" + name + ".png"), "PNG"));
    }
    QImage xServerPictureOfScreen() const { return xScreenPicture(xvfb.display()); }

    std::unique_ptr<ChildProcess> script;
};

TEST_F(LumoUpdateGuiTest, IncrementalUpdateReplacesTheFilesAndRestartsTheClientAtTheNewVersion)
{
    offerVersion();
    startInstalledClient();
    acceptTheOffer();

    shown("LumoUpdateProgress");
    showsText("LumoUpdateProgress", "1.0.3.5：更新说明");
    showsText("LoginWindow/m_promptLabel", kHandedOver, 30s);
    shot("update-02-staged", "LumoUpdateProgress");
    EXPECT_EQ(readText(root() / "temp" / "readme.txt"), kNewReadme);
    EXPECT_EQ(readText(bin() / "readme.txt"), kInstalledReadme) << "nothing replaced yet";

    // The person quits; the update program waits for that, moves the staged
    // files in and starts the client again.
    const pid_t first = lumo->process().pid();
    lumo->process().signal(SIGTERM);
    ASSERT_TRUE(lumo->process().waitExit(20s));
    ASSERT_TRUE(lumo->reconnect(30s)) << readText(bin() / "log" / "update.txt");

    EXPECT_EQ(readText(bin() / "readme.txt"), kNewReadme);
    EXPECT_EQ(readText(bin() / "notes.txt"), kNewNotes);
    EXPECT_NE(readText(downloads() / "local.xml").find("Version=\"1.0.3.5\""), std::string::npos)
        << "the new version's list is the installed list now";
    const QList<qint64> clients = runningClients();
    ASSERT_EQ(clients.size(), 1);
    EXPECT_NE(clients.first(), first) << "a new client process";
    EXPECT_EQ(fs::status(bin() / "Lumo").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    EXPECT_FALSE(fs::exists(root() / "temp"));
    EXPECT_FALSE(fs::exists(root() / "backup"));

    // At 1.0.3.5 nothing is offered any more: the restarted client says
    // that the update is complete, asks nothing and logs in.
    showsText("LoginWindow/m_promptLabel", kUpdated, 20s);
    shown("LoginWindow/m_userEdit", 20s);
    shot("update-03-restarted", "LoginWindow");
    logIn("alice");
    hidden("LumoUpdateEnquire");
}

TEST_F(LumoUpdateGuiTest, AFileWithAWrongDigestLeavesTheInstallationAsItWas)
{
    offerVersion("<?xml version='1.0' encoding='UTF-8'?>\n<FileList Version=\"1.0.3.5\">\n" +
                 listItem("%VERSION%/bin", "notes.txt", md5Hex(kNewNotes)) +
                 listItem("%VERSION%/bin", "readme.txt", md5Hex("[data]\nversion=6.6.6.6\n")) +
                 "</FileList>\n");
    startInstalledClient();
    acceptTheOffer();

    showsText("LoginWindow/m_promptLabel", "增量升级失败，现在可以登陆了", 30s);
    hidden("LumoUpdateProgress");
    shot("update-04-refused", "LoginWindow");

    EXPECT_EQ(readText(bin() / "readme.txt"), kInstalledReadme);
    EXPECT_FALSE(fs::exists(bin() / "notes.txt"));
    EXPECT_FALSE(fs::exists(root() / "temp" / "readme.txt")) << "the bad file is not staged";
    EXPECT_EQ(readText(bin() / "log" / "update.txt").find("更新程序启动"), std::string::npos)
        << "the update program never ran";
    EXPECT_EQ(runningClients(), QList<qint64>{lumo->process().pid()});
    // The client goes on as it was.
    logIn("alice");
}

// One staged file is gone when the person quits (the update program finds
// the set short): nothing is replaced, and the restarted client says that
// the update failed and the old version runs.
TEST_F(LumoUpdateGuiTest, AStagedSetFoundShortIsNotAppliedAndTheRestartedClientSaysSo)
{
    offerVersion();
    startInstalledClient();
    acceptTheOffer();
    showsText("LoginWindow/m_promptLabel", kHandedOver, 30s);
    // The dialog ends at 100 % once the update program has the files, and
    // says what is left to do rather than that it downloads.
    showsText("LumoUpdateProgress/label", "下载完成，关闭Lumo后将完成升级");
    noLongerShows("LumoUpdateProgress/label", "正在下载");
    shot("update-05-staged-100", "LumoUpdateProgress");
    ASSERT_TRUE(fs::remove(root() / "temp" / "notes.txt"));

    lumo->process().signal(SIGTERM);
    ASSERT_TRUE(lumo->process().waitExit(20s));
    ASSERT_TRUE(lumo->reconnect(30s)) << readText(bin() / "log" / "update.txt");

    showsText("LumoUpdateUptodate/label", "更新文件不完整，未能更新到版本 1.0.3.5", 20s);
    showsText("LumoUpdateUptodate/label", "仍在使用旧版本 1.0.3.4");
    screenShot("update-06-refused-notice");
    shot("update-06-refused-notice-window", "LumoUpdateUptodate");
    EXPECT_EQ(readText(bin() / "readme.txt"), kInstalledReadme);
    EXPECT_FALSE(fs::exists(bin() / "notes.txt"));
    const std::string log = readText(bin() / "log" / "update.txt");
    EXPECT_EQ(log.find("全部文件已替换"), std::string::npos) << log;
    // The old version is offered the update again: while the notice is
    // open, the offer (which stays on top) waits, so that the notice is read
    // whole.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return updateLog().find("有新版本 1.0.3.5 可以更新") != std::string::npos; }, 20s,
        50ms))
        << updateLog();
    EXPECT_TRUE(windowOnScreen("LumoUpdateUptodate QLabel 0"));
    EXPECT_FALSE(windowOnScreen("LumoUpdateEnquire QPushButton 0"))
        << "the offer covers the notice";
    screenShot("update-06-refused-notice-offer-waits");
    // The person takes note; the offer follows, and he declines for now.
    ok("click LumoUpdateUptodate/pushButton");
    hidden("LumoUpdateUptodate");
    shown("LumoUpdateEnquire");
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return windowOnScreen("LumoUpdateEnquire QPushButton 0").has_value(); }, kWait,
        50ms));
    showsText("LoginWindow/m_promptLabel", "请选择是否升级");
    ok("click LumoUpdateEnquire/pBtn_cancel");
    logIn("alice");
}

// A staged file cannot take its place (a folder of that name is in the
// way, after the new client program was already put in): the update program
// puts the old files back, and the restarted client says that the update
// failed and the old version runs.
TEST_F(LumoUpdateGuiTest, AnUpdateThatIsPutBackIsToldAtTheRestart)
{
    offerVersion();
    startInstalledClient();
    acceptTheOffer();
    showsText("LoginWindow/m_promptLabel", kHandedOver, 30s);
    writeText(bin() / "notes.txt" / "mine.txt", "the person's");
    const std::string oldClient = readText(bin() / "Lumo");

    lumo->process().signal(SIGTERM);
    ASSERT_TRUE(lumo->process().waitExit(20s));
    ASSERT_TRUE(lumo->reconnect(30s)) << readText(bin() / "log" / "update.txt");

    showsText("LumoUpdateUptodate/label", "更新到版本 1.0.3.5 失败，已恢复旧文件", 20s);
    showsText("LumoUpdateUptodate/label", "仍在使用旧版本 1.0.3.4");
    screenShot("update-09-restored-notice");
    const std::string log = readText(bin() / "log" / "update.txt");
    EXPECT_NE(log.find("更新失败，旧文件已恢复"), std::string::npos) << log;
    EXPECT_EQ(readText(bin() / "readme.txt"), kInstalledReadme);
    EXPECT_EQ(readText(bin() / "notes.txt" / "mine.txt"), "the person's");
    EXPECT_TRUE(readText(bin() / "Lumo") == oldClient) << "the old client is back";
    ok("click LumoUpdateUptodate/pushButton");
    hidden("LumoUpdateUptodate");
}

// The README's road to the end: scripts/run --offer-update, the offer
// accepted, the client quit; the update program starts the client again and
// the service is still there for it until that client is closed.
TEST_F(LumoUpdateGuiTest, TheRunScriptsUpdateKeepsTheServiceUntilTheRestartedClientIsClosed)
{
    startRunScript();
    acceptTheOffer();
    showsText("LoginWindow/m_promptLabel", kHandedOver, 60s);
    const QList<qint64> first = clientsOf(runFolder() / "bin");
    ASSERT_EQ(first.size(), 1);
    ::kill(static_cast<pid_t>(first.first()), SIGTERM);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !clientsOf(runFolder() / "bin").contains(first.first()); }, 20s, 50ms));

    ASSERT_TRUE(lumo->reconnect(30s)) << readText(runFolder() / "bin" / "log" / "update.txt");
    EXPECT_NE(readText(runFolder() / "bin" / "readme.txt").find("version=1.0.3.5"),
              std::string::npos);
    showsText("LoginWindow/m_promptLabel", kUpdated, 20s);
    shot("update-07-run-restarted", "LoginWindow");
    // The service answers the restarted client: it logs in.
    logIn("alice");
    shot("update-08-run-logged-in", "Hall");
    EXPECT_FALSE(script->waitExit(0s)) << "the run ended under the restarted client";

    const QList<qint64> restarted = clientsOf(runFolder() / "bin");
    ASSERT_EQ(restarted.size(), 1);
    EXPECT_NE(restarted.first(), first.first());
    lumo.reset();
    ::kill(static_cast<pid_t>(restarted.first()), SIGTERM);
    const std::optional<int> status = script->waitExit(30s);
    ASSERT_TRUE(status) << "the run did not end with its client";
    EXPECT_EQ(readText(dir.path() / "run-stderr.txt").find("XCB error"), std::string::npos);
}

void LumoUpdateGuiTest::cutOffTheUpdateProgramAndStartAgain(bool midMove)
{
    offerVersion();
    startInstalledClient(midMove ? std::vector<std::string>{"KORA_TEST_UPDATE_STOP_AFTER=1"}
                                 : std::vector<std::string>{});
    acceptTheOffer();
    showsText("LoginWindow/m_promptLabel", kHandedOver, 30s);
    const pid_t updater = updateProgram();
    ASSERT_NE(updater, 0);
    const std::map<std::string, std::string> handedOver = installation();
    const std::map<std::string, std::string> updated = updatedInstallation(handedOver);
    if (!midMove) {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return updateLog().find("等待客户端退出") != std::string::npos; }, 20s, 20ms));
        ASSERT_EQ(::kill(updater, SIGKILL), 0);
        ClientWatch::waitForExit(updater);
    }
    // The person closes the client.
    lumo->process().signal(SIGTERM);
    ASSERT_TRUE(lumo->process().waitExit(20s));
    if (midMove) {
        // The update program stops itself after its first replaced file.
        ASSERT_TRUE(testsupport::waitUntil([&] { return stateOf(updater) == 'T'; }, 20s, 20ms))
            << updateLog();
        ASSERT_EQ(::kill(updater, SIGKILL), 0);
        ClientWatch::waitForExit(updater);
    }
    EXPECT_TRUE(runningClients().isEmpty()) << "nobody started the client";
    const std::map<std::string, std::string> cut = installation();
    if (midMove) {
        // Half an update: the new client program beside the old readme.txt,
        // without the new notes.
        EXPECT_EQ(cut.at("bin/readme.txt"), md5Hex(kInstalledReadme));
        EXPECT_EQ(cut.count("bin/notes.txt"), 0u);
        EXPECT_EQ(cut.count("backup/journal.txt"), 1u);
        EXPECT_EQ(cut.count("temp/Lumo"), 0u) << "the first file is in place";
    } else {
        EXPECT_EQ(cut, handedOver) << "nothing applied";
    }

    // The next start finishes the update before anything runs from it, and
    // says so.
    startClientAgain();
    showsText("LumoUpdateUptodate/label", "上次升级被中断，已在本次启动时完成", 20s);
    showsText("LumoUpdateUptodate/label", "已更新到版本 1.0.3.5");
    showsText("LoginWindow/m_promptLabel", kUpdated);
    EXPECT_TRUE(windowOnScreen("LumoUpdateUptodate QLabel 0"));
    screenShot(midMove ? "update-11-finished-after-mid-move-kill"
                       : "update-10-finished-after-waiting-kill");
    std::map<std::string, std::string> after = installation();
    if (after.count("update.record")) {
        after["update.record"] = "(recorded)";
    }
    EXPECT_EQ(after, updated);
    EXPECT_NE(readText(root() / "update.record").find("file bin/notes.txt"), std::string::npos);
    const std::string log = updateLog();
    EXPECT_NE(log.find("上次更新没有完成，客户端启动时继续"), std::string::npos) << log;
    EXPECT_EQ(runningClients(), QList<qint64>{lumo->process().pid()})
        << "the same process, started afresh from the new files";
    ok("click LumoUpdateUptodate/pushButton");
    hidden("LumoUpdateUptodate");
    // At 1.0.3.5 nothing more is offered: the person logs in.
    logIn("alice");
}

TEST_F(LumoUpdateGuiTest, AnUpdateProgramKilledWhileItWaitsIsFinishedAtTheNextStart)
{
    cutOffTheUpdateProgramAndStartAgain(false);
}

TEST_F(LumoUpdateGuiTest, AnUpdateProgramKilledAfterItsFirstFileIsFinishedAtTheNextStart)
{
    cutOffTheUpdateProgramAndStartAgain(true);
}

// The package road on a desktop without a handler for the package (this
// test's X server has none): the dialog says to open it by hand and where it
// lies, and the prompt line says the same, not that it was opened; the
// optional update leaves the login open.
TEST_F(LumoUpdateGuiTest, AnOptionalPackageThatCannotBeOpenedIsNotToldAsOpened)
{
    offerVersion(std::string(), "Lumo-1.0.3.5.tar.gz");
    startInstalledClient();
    acceptTheOffer();

    showsText("LumoUpdateProgress/label", "无法自动打开安装包，请手动打开", 30s);
    showsText("LumoUpdateProgress/label_6", "安装包已下载到：");
    showsText("LoginWindow/m_promptLabel", "无法自动打开安装包，请手动打开，现在也可以登陆");
    noLongerShows("LoginWindow/m_promptLabel", "安装包已打开");
    EXPECT_TRUE(windowOnScreen("LumoUpdateProgress QLabel 0"));
    screenShot("update-12-package-not-opened");
    EXPECT_EQ(readText(downloads() / "Lumo-1.0.3.5.tar.gz"), kPackageBytes)
        << "the package lies where the dialog says";
    EXPECT_EQ(readText(bin() / "readme.txt"), kInstalledReadme);
    // The person may log in meanwhile.
    logIn("alice");
}

} // namespace
} // namespace hosttest
