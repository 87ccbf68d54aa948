#include "InstallManifest.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kHeader = "# Lumo installation manifest 1\n";

TEST(InstallManifestTest, ListsFilesWithTheirFoldersAndReadsBackWhatItWrote)
{
    InstallManifest manifest;
    manifest.AddFile("bin/plugins/./a.so");
    manifest.AddFile("bin\\Lumo"); // one spelling, '/' separated
    manifest.AddFile("bin/Lumo");
    manifest.AddFolder("skin/");
    manifest.AddData("bin/log");
    EXPECT_EQ(QStringList({"bin/plugins/a.so", "bin/Lumo"}), manifest.Files());
    EXPECT_EQ(QStringList({"bin/plugins", "bin", "skin"}), manifest.Folders());

    testsupport::TempDir dir;
    ASSERT_TRUE(manifest.Save(QString::fromStdString(dir.str())));
    InstallManifest read;
    ASSERT_TRUE(read.Load(QString::fromStdString(dir.str())));
    EXPECT_EQ(manifest.Files(), read.Files());
    EXPECT_EQ(manifest.Folders(), read.Folders());
    EXPECT_EQ(QStringList({"bin/log"}), read.Data());
}

TEST(InstallManifestTest, AReinstallKeepsWhatTheEarlierInstallationListed)
{
    InstallManifest earlier;
    earlier.AddFile("bin/old.so");
    earlier.AddFile("bin/Lumo");
    InstallManifest now;
    now.AddFile("bin/Lumo");
    now.AddFile("Remover");
    now.Merge(earlier);
    EXPECT_EQ(QStringList({"bin/Lumo", "Remover", "bin/old.so"}), now.Files());
}

TEST(InstallManifestTest, RefusesTextsThatAreNoManifestOrReachOutside)
{
    const struct
    {
        const char* label;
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
    };
    for (const auto& c : refused) {
        InstallManifest manifest;
        manifest.AddFile("kept");
        EXPECT_FALSE(manifest.FromText(c.text)) << c.label;
        // Refused whole: nothing of it is listed.
        EXPECT_TRUE(manifest.Files().isEmpty()) << c.label;
        EXPECT_TRUE(manifest.Data().isEmpty()) << c.label;
    }
    InstallManifest good;
    EXPECT_TRUE(good.FromText(kHeader + "file bin/Lumo\n\ndata bin/log\n"));
}

} // namespace
