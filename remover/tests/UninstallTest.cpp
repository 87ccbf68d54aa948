#include "Uninstall.h"

#include "InstallManifest.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unremovable.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

QString text(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

void write(const fs::path& file, const std::string& content = "x")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

// An installation folder with the files a manifest lists, and a folder
// beside it that must survive every removal.
class UninstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file :
             {"Remover", "LumoUpdate", "bin/Lumo", "bin/libDataHub.so", "bin/skin/head/default.png",
              "bin/log/login.txt", "bin/skin/image/10001.png", "backup/bin/Lumo"}) {
            write(folder() / file);
        }
        write(outside() / "keep.txt", "keep");
        // The client recorded making its log.
        write(folder() / "bin/log/.written", "# Lumo written files 1\nlogin.txt\n");
    }

    // Puts on the update record that an update staged `path` with `bytes`.
    void recordStaged(const std::string& path, const QByteArray& bytes)
    {
        const fs::path record = folder() / "update.record";
        if (!fs::exists(record)) {
            write(record, "# Lumo update record 1\n");
        }
        std::ofstream(record, std::ios::app)
            << "staged "
            << QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString() << " "
            << path << "\n";
    }

    // The manifest the installer writes for the files above.
    void writeManifest()
    {
        InstallManifest manifest;
        for (const char* file : {"Remover", "LumoUpdate", "bin/Lumo", "bin/libDataHub.so",
                                 "bin/skin/head/default.png"}) {
            manifest.AddFile(file);
        }
        // The folders the installer made; the run-time folders it made.
        for (const char* made : {"bin", "bin/skin", "bin/skin/head"}) {
            manifest.AddFolder(made);
        }
        for (const QString& data : InstallManifest::DataFolders()) {
            manifest.AddData(data);
        }
        ASSERT_TRUE(manifest.Save(text(folder())));
    }

    fs::path folder() const { return m_dir.path() / "Lumo"; }
    fs::path outside() const { return m_dir.path() / "outside"; }
    bool outsideIntact() const
    {
        return testsupport::readFile(outside() / "keep.txt") == "keep" &&
               std::distance(fs::directory_iterator(outside()), fs::directory_iterator()) == 1;
    }

    testsupport::TempDir m_dir;
};

TEST_F(UninstallTest, RemovesWhatTheManifestListsAndThenTheFolder)
{
    writeManifest();
    EXPECT_TRUE(Uninstall::LooksInstalled(text(folder())));
    const Uninstall::Result result = Uninstall::RemoveInstallation(text(folder()));
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.left.isEmpty()) << result.left.join(' ').toStdString();
    EXPECT_TRUE(result.folderGone);
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_TRUE(outsideIntact());
}

// Files the user put into the installation's folders after installing,
// its run-time folders among them, stay and are named; what the
// installation and its programs wrote goes (the client's logs and
// pictures, the update program's copies and journal), the manifest too. No
// folder that holds a file of the user's is reported as left to remove.
TEST_F(UninstallTest, KeepsAndNamesWhatTheUserAddedAndRemovesTheRest)
{
    writeManifest();
    const char* const users[] = {"bin/mine.txt", "bin/mine/notes.txt", "notes.txt",
                                 "temp/mine-after.txt", "backup/old/mine.txt"};
    for (const char* file : users) {
        write(folder() / file, "mine");
    }
    fs::create_directories(folder() / "temp/empty-of-mine");
    const char* const programs[] = {"bin/log/SDKLog.txt", "bin/skin/gift/1.gif",
                                    "temp/bin/Lumo",      "temp/Lumo",
                                    "backup/Lumo",        "backup/journal.txt"};
    for (const char* file : programs) {
        write(folder() / file, "program's");
    }
    std::ofstream(folder() / "bin/log/.written", std::ios::app) << "SDKLog.txt\n";
    recordStaged("temp/bin/Lumo", "program's");
    recordStaged("temp/Lumo", "program's");
    const Uninstall::Result result = Uninstall::RemoveInstallation(text(folder()));
    EXPECT_FALSE(result.folderGone);
    EXPECT_TRUE(result.left.isEmpty()) << result.left.join(' ').toStdString();
    EXPECT_EQ(QStringList({"backup/old/mine.txt", "bin/mine", "bin/mine.txt", "notes.txt",
                           "temp/empty-of-mine", "temp/mine-after.txt"}),
              result.kept);
    for (const char* file : users) {
        EXPECT_EQ("mine", testsupport::readFile(folder() / file)) << file;
    }
    for (const char* file : programs) {
        EXPECT_FALSE(fs::exists(folder() / file)) << file;
    }
    EXPECT_FALSE(fs::exists(folder() / "bin/Lumo"));
    EXPECT_FALSE(fs::exists(folder() / "bin/skin"));
    EXPECT_FALSE(fs::exists(folder() / "temp/bin"));
    // Nothing of the installation is left: its list goes.
    EXPECT_FALSE(fs::exists(folder() / "install.manifest"));
    EXPECT_FALSE(Uninstall::LooksInstalled(text(folder())));
    EXPECT_TRUE(outsideIntact());
}

// A folder the installer did not make (the user's run-time folders, an
// unlisted folder) stays with everything in it, and is named as kept.
TEST_F(UninstallTest, KeepsTheFoldersTheInstallationDidNotMake)
{
    InstallManifest manifest;
    manifest.AddFile("Remover");
    manifest.AddFile("bin/Lumo");
    manifest.AddFolder("bin");
    manifest.AddData("bin/log"); // made by the installer; temp and backup were the user's
    ASSERT_TRUE(manifest.Save(text(folder())));
    write(folder() / "temp/cache.bin", "user's cache");
    const Uninstall::Result result = Uninstall::RemoveInstallation(text(folder()));
    EXPECT_TRUE(result.left.isEmpty()) << "bin holds only what is not listed";
    EXPECT_FALSE(result.folderGone);
    EXPECT_EQ(QStringList({"LumoUpdate", "backup", "bin/libDataHub.so", "bin/skin", "temp"}),
              result.kept);
    EXPECT_EQ("x", testsupport::readFile(folder() / "backup/bin/Lumo"));
    EXPECT_EQ("user's cache", testsupport::readFile(folder() / "temp/cache.bin"));
    EXPECT_TRUE(fs::exists(folder() / "bin/skin/image/10001.png"));
    EXPECT_FALSE(fs::exists(folder() / "bin/log"));
    EXPECT_FALSE(fs::exists(folder() / "bin/Lumo"));
}

// Only the launcher folders the installer listed go, once empty, and only
// below the session's menu folder.
TEST_F(UninstallTest, RemovesOnlyTheEmptyLauncherFoldersItListsBelowTheMenu)
{
    const fs::path applications = m_dir.path() / "share/applications";
    const fs::path desktop = m_dir.path() / "Desktop";
    fs::create_directories(applications / "Lumo");
    fs::create_directories(applications / "Other");
    write(applications / "Other/kept.desktop");
    fs::create_directories(desktop);
    InstallManifest manifest;
    manifest.AddFile("Remover");
    for (const fs::path& made : {applications / "Lumo", applications / "Other", desktop}) {
        manifest.AddLauncherFolder(text(made));
    }
    ASSERT_TRUE(manifest.Save(text(folder())));
    Uninstall::RemoveInstallation(text(folder()), text(applications));
    EXPECT_FALSE(fs::exists(applications / "Lumo"));
    EXPECT_TRUE(fs::exists(applications / "Other/kept.desktop"));
    EXPECT_TRUE(fs::exists(desktop)) << "not below the menu folder";
    EXPECT_TRUE(fs::exists(applications));
}

// The folders made on the way to the installation go once empty, and only
// those: never one that is not above the folder, the home folder or one
// above it; the folders on the way to the menu go likewise, below the home
// folder only.
TEST_F(UninstallTest, RemovesOnlyTheEmptyFoldersItMadeOnTheWay)
{
    const QByteArray savedHome = qgetenv("HOME");
    const fs::path home = m_dir.path() / "home";
    qputenv("HOME", home.c_str());
    const fs::path installation = home / "apps/programs/Lumo";
    const fs::path applications = home / ".local/share/applications";
    for (const fs::path& made : {installation, applications, home / "elsewhere",
                                 home / "apps/other"}) {
        fs::create_directories(made);
    }
    write(installation / "Remover");
    InstallManifest manifest;
    manifest.AddFile("Remover");
    for (const fs::path& above : {home / "apps/programs", home / "apps", home, m_dir.path(),
                                  home / "elsewhere"}) {
        manifest.AddFolderAbove(text(above));
    }
    for (const fs::path& made : {applications, home / ".local/share", home / ".local", home}) {
        manifest.AddLauncherFolder(text(made));
    }
    ASSERT_TRUE(manifest.Save(text(installation)));
    const Uninstall::Result result =
        Uninstall::RemoveInstallation(text(installation), text(applications));
    qputenv("HOME", savedHome);
    EXPECT_TRUE(result.folderGone);
    EXPECT_FALSE(fs::exists(home / "apps/programs"));
    EXPECT_TRUE(fs::exists(home / "apps/other")) << "it holds a folder of the user's";
    EXPECT_TRUE(fs::exists(home / "elsewhere")) << "not on the way to the installation";
    EXPECT_FALSE(fs::exists(home / ".local")) << "made on the way to the menu";
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_TRUE(outsideIntact());
}

TEST_F(UninstallTest, AFolderWithoutAManifestIsNotTouched)
{
    const struct
    {
        const char* label;
        QByteArray manifest; // empty: none
    } cases[] = {
        {"none", {}},
        {"notAManifest", "bin/Lumo\n"},
        {"parent", "# Lumo installation manifest 1\nfile bin/Lumo\nfile ../outside/keep.txt\n"},
        {"absolute", "# Lumo installation manifest 1\ndata /tmp\n"},
        {"nul", QByteArray("# Lumo installation manifest 1\ndata ..\0/outside\n", 48)},
    };
    for (const auto& c : cases) {
        fs::remove(folder() / "install.manifest");
        if (!c.manifest.isEmpty()) {
            std::ofstream(folder() / "install.manifest", std::ios::binary)
                .write(c.manifest.constData(), c.manifest.size());
        }
        EXPECT_FALSE(Uninstall::LooksInstalled(text(folder()))) << c.label;
        const Uninstall::Result result = Uninstall::RemoveInstallation(text(folder()));
        EXPECT_TRUE(result.refused) << c.label;
        EXPECT_EQ(0, result.removed) << c.label;
        EXPECT_TRUE(fs::exists(folder() / "bin/Lumo")) << c.label;
        EXPECT_TRUE(outsideIntact()) << c.label;
    }
}

// After an update the installation holds files the installer never wrote
// (a new notes file, a new plugin folder) and the update manager's
// download folders hold its lists and the root files it replaced: what the
// update program recorded goes with the rest, the folder too; a download
// folder the manager did not make stays, with what the user keeps there.
TEST_F(UninstallTest, RemovesWhatUpdatesRecordedAndTheirDownloads)
{
    writeManifest();
    write(folder() / "bin/whatsnew.txt", "new");
    write(folder() / "bin/plugins/added.so", "new");
    const fs::path made = m_dir.path() / "cache/Lumo_Install";
    const fs::path shared = m_dir.path() / "downloads";
    for (const fs::path& downloads : {made, shared}) {
        write(downloads / "local.xml");
        write(downloads / "meta.xml");
        write(downloads / "rootfiles/LumoUpdate.old");
    }
    write(shared / "mine.txt", "mine");
    write(folder() / "update.record",
          "# Lumo update record 1\nfile bin/whatsnew.txt\nfile bin/plugins/added.so\n"
          "file LumoUpdate\ndir bin/plugins\nfile ../outside/keep.txt\ncache-made " +
              made.string() + "\ncache " + shared.string() + "\n");

    const Uninstall::Result result = Uninstall::RemoveInstallation(text(folder()));
    EXPECT_TRUE(result.left.isEmpty()) << result.left.join(' ').toStdString();
    EXPECT_TRUE(result.kept.isEmpty()) << result.kept.join(' ').toStdString();
    EXPECT_TRUE(result.folderGone);
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::exists(made.parent_path()));
    EXPECT_EQ("mine", testsupport::readFile(shared / "mine.txt"));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(shared), fs::directory_iterator()));
    EXPECT_TRUE(outsideIntact());
}

// An update that is staged but not applied (or was refused) has written
// into temp/ and into the update manager's download folder, and the package
// road has downloaded a package and its list there: each went on record
// before it was written, and goes with the installation. Files of the
// user's under the same names, in bin/log and in temp/ (named like an
// installed file, with other bytes than the update's), stay and are named.
TEST_F(UninstallTest, RemovesWhatAnUpdateRecordedWritingAndKeepsTheUsersFilesOfItsNames)
{
    writeManifest();
    InstallManifest manifest;
    ASSERT_TRUE(manifest.Load(text(folder())));
    manifest.AddFile("bin/readme.txt");
    ASSERT_TRUE(manifest.Save(text(folder())));
    write(folder() / "bin/readme.txt", "[data]\nversion=1.0.3.4\n");
    const std::pair<const char*, QByteArray> staged[] = {
        {"temp/.staged.list", "# Lumo staged files 1\nversion 1.0.3.5\n"},
        {"temp/whatsnew.txt", "what is new"},
        {"temp/plugins/a.so", "plugin"},
    };
    for (const auto& [name, bytes] : staged) {
        write(folder() / name, bytes.toStdString());
        recordStaged(name, bytes);
    }
    recordStaged("temp/libKoraCommon.so", "the whole library");
    write(folder() / "temp/libKoraCommon.so.tmp", "the whole li"); // its download, cut off
    recordStaged("temp/readme.txt", "[data]\nversion=1.0.3.5\n");
    const std::pair<const char*, std::string> users[] = {
        {"temp/readme.txt", "my own readme"},
        {"bin/log/我的备份.txt", "my backup"},
    };
    for (const auto& [name, bytes] : users) {
        write(folder() / name, bytes);
    }
    const fs::path cache = m_dir.path() / "cache/Lumo_Install";
    const QByteArray package = "the package";
    write(cache / "local.xml");
    write(cache / "meta.xml");
    write(cache / "packagelist/meta.xml");
    write(cache / "Lumo-1.0.3.5.tar.gz", package.toStdString());
    std::ofstream(folder() / "update.record", std::ios::app)
        << "cache-made " << cache.string() << "\ndownload - "
        << (cache / "packagelist/meta.xml").string() << "\ndownload "
        << QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex().toStdString() << " "
        << (cache / "Lumo-1.0.3.5.tar.gz").string() << "\n";

    const Uninstall::Result result = Uninstall::RemoveInstallation(text(folder()));
    EXPECT_TRUE(result.left.isEmpty()) << result.left.join(' ').toStdString();
    EXPECT_EQ(QStringList({"bin/log/我的备份.txt", "temp/readme.txt"}), result.kept);
    for (const auto& [name, bytes] : users) {
        EXPECT_EQ(bytes, testsupport::readFile(folder() / name)) << name;
    }
    std::set<std::string> left;
    for (const auto& item : fs::recursive_directory_iterator(folder())) {
        left.insert(fs::relative(item.path(), folder()).string());
    }
    EXPECT_EQ((std::set<std::string>{"bin", "bin/log", "bin/log/我的备份.txt", "temp",
                                     "temp/readme.txt"}),
              left);
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_TRUE(fs::is_directory(cache.parent_path()));
    EXPECT_TRUE(outsideIntact());
}

// The programs go last, the uninstaller at the very end, the launchers
// just before them: cut short anywhere before, the removal leaves the
// uninstaller, its launcher and its list. An item that cannot be removed
// keeps the uninstaller too; run again once the cause is gone, it finishes.
TEST_F(UninstallTest, TheProgramsGoLastAndARemovalCutShortIsFinishedWhenRunAgain)
{
    writeManifest();
    write(folder() / "bin/locked.so", "locked");
    InstallManifest manifest;
    ASSERT_TRUE(manifest.Load(text(folder())));
    manifest.AddFile("bin/locked.so");
    ASSERT_TRUE(manifest.Save(text(folder())));
    const fs::path locked = folder() / "bin/locked.so";
    if (!testsupport::makeUnremovable(locked)) {
        GTEST_SKIP() << "no way to make a file unremovable here";
    }
    bool launchersAsked = false;
    const auto seenBeforeThePrograms = [&] {
        launchersAsked = true;
        for (const char* program : {"Remover", "LumoUpdate", "bin/Lumo", "install.manifest"}) {
            EXPECT_TRUE(fs::exists(folder() / program)) << program;
        }
        for (const char* other :
             {"bin/libDataHub.so", "bin/skin/head/default.png", "bin/log/login.txt"}) {
            EXPECT_FALSE(fs::exists(folder() / other)) << other;
        }
    };
    Uninstall::Result result =
        Uninstall::RemoveInstallation(text(folder()), QString(), seenBeforeThePrograms);
    EXPECT_TRUE(launchersAsked);
    EXPECT_EQ(QStringList{"bin/locked.so"}, result.left);
    EXPECT_TRUE(result.uninstallerKept);
    EXPECT_TRUE(fs::exists(folder() / "Remover"));
    EXPECT_FALSE(fs::exists(folder() / "LumoUpdate"));
    EXPECT_TRUE(Uninstall::LooksInstalled(text(folder())));

    ASSERT_TRUE(testsupport::makeRemovable(locked));
    result = Uninstall::RemoveInstallation(text(folder()));
    EXPECT_TRUE(result.left.isEmpty()) << result.left.join(' ').toStdString();
    EXPECT_TRUE(result.folderGone);
    EXPECT_TRUE(outsideIntact());
}

TEST_F(UninstallTest, NeverFollowsALinkOutOfTheFolder)
{
    writeManifest();
    // bin/ replaced by a link to a folder of the user's, and the installation
    // folder itself reached through a link.
    fs::remove_all(folder() / "bin");
    write(outside() / "bin/Lumo", "user's");
    write(outside() / "bin/log/mine.txt", "user's");
    fs::create_directory_symlink(outside() / "bin", folder() / "bin");
    fs::create_directory_symlink(folder(), m_dir.path() / "link");
    EXPECT_TRUE(Uninstall::RemoveInstallation(text(m_dir.path() / "link")).refused);

    const Uninstall::Result result = Uninstall::RemoveInstallation(text(folder()));
    EXPECT_FALSE(result.refused);
    EXPECT_EQ("user's", testsupport::readFile(outside() / "bin/Lumo"));
    EXPECT_EQ("user's", testsupport::readFile(outside() / "bin/log/mine.txt"));
    EXPECT_FALSE(fs::exists(folder() / "Remover"));
}

} // namespace
