// The updater's settings: defaults, an INI file over them, and replacement.

#include "UpdateSettings.h"

#include "UpgraderTestSupport.h"

#include <QDir>

namespace {

TEST(UpdateSettingsTest, DefaultsNameAServerAFolderAndTheClientProgram)
{
    // Reads the built-in values straight from defaults(), so no reset is needed whatever an
    // earlier test has loaded.
    const UpdateSettings::Values values = UpdateSettings::defaults();
    // The update host serves over HTTPS: nothing else is ever fetched.
    EXPECT_TRUE(values.staticFileServer.startsWith("https://"));
    EXPECT_FALSE(values.staticFileServer.endsWith('/'));
    EXPECT_TRUE(values.downloadFolder.endsWith("/Lumo_Install"));
    EXPECT_TRUE(QDir::isAbsolutePath(values.downloadFolder));
    EXPECT_TRUE(values.updateProgram.isEmpty());
    EXPECT_EQ(values.clientExecutable, "Lumo");
}

TEST(UpdateSettingsTest, AnIniFileReplacesOnlyTheKeysItHolds)
{
    // The file holds two of the keys, and its address ends in two slashes, so this run covers both
    // the merge with the defaults and the trimming.
    testsupport::TempDir dir;
    const QString file = QString::fromStdString(dir.str()) + "/update.ini";
    upgradertest::writeFile(file, "[update]\nstaticFileServer=http://files.example.test:8080//\n"
                                  "updateProgram=/opt/lumo/LumoUpdate.exe\n");
    // The settings are shared by the whole process, so values left by an earlier test would
    // otherwise show through for the keys this file lacks.
    UpdateSettings::resetToDefaults();
    ASSERT_TRUE(UpdateSettings::loadFile(file));
    const UpdateSettings::Values values = UpdateSettings::current();
    EXPECT_EQ(values.staticFileServer, "http://files.example.test:8080");
    EXPECT_EQ(values.updateProgram, "/opt/lumo/LumoUpdate.exe");
    EXPECT_EQ(values.downloadFolder, UpdateSettings::defaults().downloadFolder);
    EXPECT_EQ(values.officialSite, UpdateSettings::defaults().officialSite);

    // A failed load returns false and keeps the values loaded before; it does not fall back to the
    // defaults.
    EXPECT_FALSE(UpdateSettings::loadFile(file + ".missing"));
    EXPECT_EQ(UpdateSettings::current().updateProgram, "/opt/lumo/LumoUpdate.exe");
    UpdateSettings::resetToDefaults();
    EXPECT_TRUE(UpdateSettings::current().updateProgram.isEmpty());
}

TEST(UpdateSettingsTest, TheShippedFileHoldsTheDefaults)
{
    UpdateSettings::resetToDefaults();
    // This has to be an ASSERT: after the reset the current values equal the defaults, so the
    // comparisons below would pass even if the file had never been read.
    ASSERT_TRUE(UpdateSettings::loadFile(UPGRADER_SHIPPED_INI));
    const UpdateSettings::Values shipped = UpdateSettings::current();
    const UpdateSettings::Values defaults = UpdateSettings::defaults();
    EXPECT_EQ(shipped.staticFileServer, defaults.staticFileServer);
    EXPECT_EQ(shipped.downloadFolder, defaults.downloadFolder);
    EXPECT_EQ(shipped.officialSite, defaults.officialSite);
    EXPECT_EQ(shipped.updateProgram, defaults.updateProgram);
    // Compared with the literal rather than with defaults, so changing the file and the default
    // together still fails here.
    EXPECT_EQ(shipped.clientExecutable, "Lumo") << "the name the installer gives the client";
    UpdateSettings::resetToDefaults();
}

} // namespace
