// An incremental update as a person follows it: the client runs from a folder
// laid out as installed (the update program in the root, the client and its
// readme.txt in bin/), the loopback service offers a newer version over
// HTTPS, the enquiry and progress dialogs appear, and when the person quits
// the client the update program replaces the files and starts the client
// again at the new version. A file whose digest is not the list's leaves the
// installation as it was, and the person is told.

#include "ClientWatch.h"
#include "LumoGuiFixture.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <testsupport/Wait.h>

namespace hosttest {
namespace {

namespace fs = std::filesystem;

const std::string kInstalledReadme = "[data]\nversion=1.0.3.4\n";
const std::string kNewReadme = "[data]\nversion=1.0.3.5\n";
const std::string kNewNotes = "what is new in 1.0.3.5\n";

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
    void offerVersion(const std::string& list = std::string())
    {
        writeText(offerFolder() / "offer.json",
                  R"({"version": "1.0.3.5", "version_note": "1.0.3.5：更新说明"})");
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
    void startInstalledClient()
    {
        fs::create_directories(bin());
        fs::copy_file(KORA_LUMOUPDATE_PROGRAM, root() / "LumoUpdate");
        writeText(bin() / "readme.txt", kInstalledReadme);
        startLumo("lumo",
                  {"KORA_MEDIA_TEST_DEVICES=1", "XDG_CACHE_HOME=" + (root() / "cache").string()});
    }

    // The person accepts the offered update in the enquiry dialog.
    void acceptTheOffer()
    {
        shown("LumoUpdateEnquire");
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
            if (!lumo || pid != lumo->process().pid()) {
                ::kill(static_cast<pid_t>(pid), SIGTERM);
                ClientWatch::waitForExit(pid);
            }
        }
    }
};

TEST_F(LumoUpdateGuiTest, IncrementalUpdateReplacesTheFilesAndRestartsTheClientAtTheNewVersion)
{
    offerVersion();
    startInstalledClient();
    acceptTheOffer();

    shown("LumoUpdateProgress");
    showsText("LumoUpdateProgress", "1.0.3.5：更新说明");
    showsText("LoginWindow/m_promptLabel", "增量升级完成，现在可以登陆了", 30s);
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

    // At 1.0.3.5 nothing is offered any more: the restarted client asks
    // nothing and logs in.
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

} // namespace
} // namespace hosttest
