/*
 * Pins down the installation list: how added paths are normalized and filtered, the exact text
 * saved, and which texts are refused when read. The first test takes a list through Save and Load
 * and compares both sides; the others work in memory on the known programs, on merging two lists
 * and on FromText. Paths inside the installation are relative, while launcher folders and folders
 * above it are absolute.
 */
#include "InstallManifest.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A QByteArray, so that + joins it with the literals below and keeps any NUL bytes in the joined
// text.
const QByteArray kHeader = "# Lumo installation manifest 1\n";

// A file's folders are listed only when they are added themselves: the
// installer adds those it made, and a folder the user had stays unlisted.
TEST(InstallManifestTest, ListsWhatIsAddedAndReadsBackWhatItWrote)
{
    InstallManifest manifest;
    manifest.AddFile("bin/plugins/./a.so");
    manifest.AddFile("bin\\Lumo"); // one spelling, '/' separated
    manifest.AddFile("bin/Lumo");
    manifest.AddFolder("skin/");
    manifest.AddData("bin/log");
    manifest.AddLauncherFolder("/home/u/.local/share/applications/Lumo");
    manifest.AddLauncherFolder("relative/applications"); // not a launcher folder
    manifest.AddLauncherFolder("/home/u/../etc");
    manifest.AddFolderAbove("/home/u/.local/share");
    manifest.AddFolderAbove("share"); // not absolute
    // Three files were added but two are listed: "./" is dropped from the first path, and the
    // backslash spelling of bin/Lumo becomes the same entry as the next one. Entries keep the
    // order in which they were added.
    EXPECT_EQ(QStringList({"bin/plugins/a.so", "bin/Lumo"}), manifest.Files());
    EXPECT_EQ(QStringList({"skin"}), manifest.Folders());
    EXPECT_EQ(QStringList({"/home/u/.local/share/applications/Lumo"}), manifest.LauncherFolders());

    testsupport::TempDir dir;
    ASSERT_TRUE(manifest.Save(QString::fromStdString(dir.str())));
    // Compared byte for byte, so the keywords, the order of the kinds and the line ends are all
    // part of the format. The rejected launcher and above paths must leave no line.
    EXPECT_EQ((kHeader + "file bin/plugins/a.so\nfile bin/Lumo\ndir skin\ndata bin/log\n"
                         "menu /home/u/.local/share/applications/Lumo\n"
                         "above /home/u/.local/share\n")
                  .toStdString(),
              testsupport::readFile(dir.path() / "install.manifest"));
    InstallManifest read;
    ASSERT_TRUE(read.Load(QString::fromStdString(dir.str())));
    EXPECT_EQ(manifest.Files(), read.Files());
    EXPECT_EQ(manifest.Folders(), read.Folders());
    EXPECT_EQ(QStringList({"bin/log"}), read.Data());
    EXPECT_EQ(manifest.LauncherFolders(), read.LauncherFolders());
    EXPECT_EQ(QStringList({"/home/u/.local/share"}), read.FoldersAbove());
}

TEST(InstallManifestTest, NamesTheInstallationsProgramsThatItLists)
{
    EXPECT_EQ(QStringList({"bin/Lumo", "LumoUpdate", "Remover"}), InstallManifest::Programs());
    InstallManifest manifest;
    manifest.AddFile("bin/Lumo");
    manifest.AddFile("bin/helper");
    manifest.AddFile("Remover");
    // bin/helper is listed as a file but is not one of the known programs, so it drops out.
    EXPECT_EQ(QStringList({"bin/Lumo", "Remover"}), manifest.ListedPrograms());
    EXPECT_TRUE(InstallManifest().ListedPrograms().isEmpty());
}

TEST(InstallManifestTest, AReinstallKeepsWhatTheEarlierInstallationListed)
{
    InstallManifest earlier;
    earlier.AddFile("bin/old.so");
    earlier.AddFile("bin/Lumo");
    earlier.AddLauncherFolder("/home/u/applications/Lumo");
    InstallManifest now;
    now.AddFile("bin/Lumo");
    now.AddFile("Remover");
    now.Merge(earlier);
    // The current list comes first and the earlier one adds only what is new: bin/Lumo, present in
    // both, appears once and bin/old.so goes to the end.
    EXPECT_EQ(QStringList({"bin/Lumo", "Remover", "bin/old.so"}), now.Files());
    EXPECT_EQ(QStringList({"/home/u/applications/Lumo"}), now.LauncherFolders());
}

TEST(InstallManifestTest, RefusesTextsThatAreNoManifestOrReachOutside)
{
    const struct
    {
        const char* label;
        // Bytes with an explicit length where a NUL is embedded: built from the plain literal,
        // "file ..\0/evil" would end at the NUL and the case would no longer test what follows it.
        QByteArray text;
    } refused[] = {
        {"empty", ""},
        {"noHeader", "file bin/Lumo\n"},
        {"otherHeader", "# something else\nfile bin/Lumo\n"},
        {"parent", kHeader + "file ../outside\n"},
        {"nestedParent", kHeader + "file bin/../../outside\n"},
        {"absolute", kHeader + "data /home\n"},
        {"backslashParent", kHeader + "dir ..\\outside\n"},
        {"nulAfterParent", kHeader + QByteArray("file ..\0/evil\n", 14)},
        {"onlyDots", kHeader + "dir ./.\n"},
        {"noPath", kHeader + "file\n"},
        {"unknownKind", kHeader + "tree bin\n"},
        {"relativeMenu", kHeader + "menu share/applications\n"},
        {"menuWithParent", kHeader + "menu /home/u/../../etc\n"},
        {"menuRoot", kHeader + "menu /\n"},
        {"menuNul", kHeader + QByteArray("menu /a\0/b\n", 11)},
        {"relativeAbove", kHeader + "above share\n"},
        {"aboveWithParent", kHeader + "above /home/u/../..\n"},
    };
    for (const auto& c : refused) {
        InstallManifest manifest;
        // An entry present beforehand shows that a refused text also clears what the list held,
        // rather than leaving the old content in place.
        manifest.AddFile("kept");
        EXPECT_FALSE(manifest.FromText(c.text)) << c.label;
        // Refused whole: nothing of it is listed.
        EXPECT_TRUE(manifest.Files().isEmpty()) << c.label;
        EXPECT_TRUE(manifest.Data().isEmpty()) << c.label;
    }
    InstallManifest good;
    // The counterpart to the refusals: a blank line between entries is accepted, and so are
    // absolute paths for menu and above.
    EXPECT_TRUE(good.FromText(kHeader + "file bin/Lumo\n\ndata bin/log\nmenu /a/b\nabove /a\n"));
}

} // namespace
