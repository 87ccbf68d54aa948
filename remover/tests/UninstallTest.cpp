#include "Uninstall.h"

#include "InstallManifest.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    }

    // The manifest the installer writes for the files above.
    void writeManifest()
    {
        InstallManifest manifest;
        for (const char* file : {"Remover", "LumoUpdate", "bin/Lumo", "bin/libDataHub.so",
                                 "bin/skin/head/default.png"}) {
            manifest.AddFile(file);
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

TEST_F(UninstallTest, KeepsWhatTheUserAddedAndTheFolderHoldingIt)
{
    writeManifest();
    write(folder() / "bin/mine/notes.txt", "mine");
    write(folder() / "notes.txt", "mine");
    const Uninstall::Result result = Uninstall::RemoveInstallation(text(folder()));
    EXPECT_FALSE(result.folderGone);
    EXPECT_EQ(QStringList({"bin"}), result.left);
    EXPECT_EQ("mine", testsupport::readFile(folder() / "bin/mine/notes.txt"));
    EXPECT_EQ("mine", testsupport::readFile(folder() / "notes.txt"));
    EXPECT_FALSE(fs::exists(folder() / "bin/Lumo"));
    // The list stays, so that the rest can be removed once the user's files
    // are gone.
    EXPECT_TRUE(Uninstall::LooksInstalled(text(folder())));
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
