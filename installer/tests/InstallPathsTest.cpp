/*
 * Checks how the installation folder is completed, proposed and read from a settings file, and
 * which payload archive is chosen. The fixture keeps a registry.ini in a temporary folder, and its
 * tests pass that path to the code under test. The file does not exist until a test first writes
 * to it, so the order of writes and checks matters: the same call gives an empty string at first
 * and a folder once the value is there.
 */
#include "InstallPaths.h"

#include "RegistryKeyStack.h"
#include "testsupport/TempDir.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(InstallPathsTest, ChosenFolderEndsInTheProductFolder)
{
    // The product folder is added unless the last component already is that name in whatever case.
    // A longer name such as Lumo2 does not count, and a trailing slash must not lead to a double
    // one.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/Lumo"},
        {"/home/user/Games", "/home/user/Games/Lumo"},
        {"/data/LUMO", "/data/LUMO"},
        {"/data/lumo", "/data/lumo"},
        {"/data/Lumo2", "/data/Lumo2/Lumo"},
        {"/data/games/", "/data/games/Lumo"},
    };
    for (const auto& [chosen, expected] : cases) {
        EXPECT_EQ(QString(expected), InstallPaths::CompleteInstallDir(chosen)) << chosen;
    }
}

TEST(InstallPathsTest, ClientAndRemoverLieInTheInstallationFolder)
{
    EXPECT_EQ("/opt/Lumo/bin/Lumo", InstallPaths::ClientProgram("/opt/Lumo"));
    EXPECT_EQ("/opt/Lumo/bin", InstallPaths::ClientFolder("/opt/Lumo"));
    EXPECT_EQ("/opt/Lumo/Remover", InstallPaths::RemoverProgram("/opt/Lumo/"));
}

class DefaultFolderTest : public ::testing::Test
{
protected:
    QString file() const
    {
        return QString::fromStdString((m_dir.path() / "registry.ini").string());
    }
    void write(const QString& key, const QVariant& value)
    {
        // A local object, because its destructor writes the value to disk; the code under test
        // then opens a file that is up to date. Values written earlier under other keys stay.
        QSettings settings(file(), QSettings::IniFormat);
        settings.setValue(key, value);
    }
    testsupport::TempDir m_dir;
};

TEST_F(DefaultFolderTest, ComesFromTheProgramFolderSetting)
{
    EXPECT_EQ("", InstallPaths::DefaultInstallDir(file())); // no file
    EXPECT_EQ("", InstallPaths::DefaultInstallDir(""));
    // Creates the file with an unrelated value, so the next check covers a missing value and not a
    // missing file.
    write("Software/Microsoft/Windows/CurrentVersion/Other", "x");
    EXPECT_EQ("", InstallPaths::DefaultInstallDir(file())); // no value
    write("Software/Microsoft/Windows/CurrentVersion/ProgramFilesDir", "/opt");
    EXPECT_EQ("/opt/Lumo", InstallPaths::DefaultInstallDir(file()));
    write("Software/Microsoft/Windows/CurrentVersion/ProgramFilesDir", "/opt/");
    EXPECT_EQ("/opt/Lumo", InstallPaths::DefaultInstallDir(file()));
    // 259 characters and the terminator fill the 520-byte buffer; one more does not fit.
    write("Software/Microsoft/Windows/CurrentVersion/ProgramFilesDir", "/" + QString(258, 'p'));
    EXPECT_EQ("/" + QString(258, 'p') + "/Lumo", InstallPaths::DefaultInstallDir(file()));
    // This makes 260 characters, with the terminator 261 x 2 = 522 bytes. The value is then
    // dropped as a whole, not cut short.
    write("Software/Microsoft/Windows/CurrentVersion/ProgramFilesDir", "/" + QString(259, 'p'));
    EXPECT_EQ("", InstallPaths::DefaultInstallDir(file()));
}

// A folder with Chinese letters and blanks, written into the file as UTF-8
// text (by hand, in an editor) or by the settings class (escaped), is the
// folder the installer proposes, letter for letter.
TEST_F(DefaultFolderTest, AFolderWithChineseLettersIsReadAsWritten)
{
    const QString folder = QString::fromUtf8("/数据/我的 程序");
    {
        // Written as raw bytes because the settings class would escape these letters. The block
        // closes the file before it is read.
        QFile text(file());
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("[Software]\nMicrosoft\\Windows\\CurrentVersion\\ProgramFilesDir=" +
                   folder.toUtf8() + "\n");
    }
    EXPECT_EQ(folder + "/Lumo", InstallPaths::DefaultInstallDir(file()));
    QFile::remove(file());
    write("Software/Microsoft/Windows/CurrentVersion/ProgramFilesDir", folder);
    EXPECT_EQ(folder + "/Lumo", InstallPaths::DefaultInstallDir(file()));
}

TEST_F(DefaultFolderTest, KeysOpenBelowEachOtherUpToThirty)
{
    QString deep;
    for (int i = 0; i < 31; ++i) {
        deep += QString("k%1/").arg(i);
    }
    write(deep + "value", "v");
    // Software has no value "Name", only a sub-key of that name; reading "Name" then gives that
    // sub-key's "Default" value.
    write("Software/Name/Default", "from the sub-key");
    write("Software/List", QStringList{"a", "b"});

    RegistryKeyStack keys(file());
    EXPECT_FALSE(keys.Close());
    EXPECT_FALSE(keys.Open("Missing"));
    ASSERT_TRUE(keys.Open("Software"));
    QString value;
    EXPECT_TRUE(keys.ReadString("Name", &value, 520));
    EXPECT_EQ("from the sub-key", value);
    EXPECT_FALSE(keys.ReadString("List", &value, 520));
    EXPECT_TRUE(keys.Close());

    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(keys.Open(QString("k%1").arg(i))) << i;
    }
    EXPECT_EQ(30, keys.Depth());
    EXPECT_FALSE(keys.Open("k30")); // the stack is full
    EXPECT_TRUE(keys.Close());
    // One Open() takes one place however many levels its path names, so with 29 places in use the
    // 31st level can still be reached.
    ASSERT_TRUE(keys.Open("k29\\k30")); // both separators work
    EXPECT_TRUE(keys.ReadString("value", &value, 520));
    EXPECT_EQ("v", value);
}

TEST_F(DefaultFolderTest, WithoutTheSettingTheUsersDataFolderIsTheStart)
{
    // Moves the user's data folder below the test's own; it is unset at the end so that later
    // tests in this process do not inherit it.
    qputenv("XDG_DATA_HOME", (m_dir.str() + "/share").c_str());
    EXPECT_EQ(QString::fromStdString(m_dir.str()) + "/share/Lumo",
              InstallPaths::InitialInstallDir(file()));
    write("Software/Microsoft/Windows/CurrentVersion/ProgramFilesDir", "/opt");
    EXPECT_EQ("/opt/Lumo", InstallPaths::InitialInstallDir(file()));
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(DefaultFolderTest, APayloadFromBesideTheProgramMustBeVerified)
{
    const QString folder = QString::fromStdString(m_dir.str());
    // The first path does not exist, so the choice falls on payload.zip in the given folder. That
    // file is not there either: the path is returned regardless.
    const InstallPaths::PayloadSource beside =
        InstallPaths::ChoosePayload(":/no/such/payload", folder);
    EXPECT_EQ(folder + "/payload.zip", beside.path);
    EXPECT_TRUE(beside.mustVerify);
    const QString builtIn = folder + "/built-in.zip";
    write("x", 1); // any existing file stands for the built-in archive
    ASSERT_TRUE(QFile::copy(file(), builtIn));
    const InstallPaths::PayloadSource inside = InstallPaths::ChoosePayload(builtIn, folder);
    EXPECT_EQ(builtIn, inside.path);
    EXPECT_FALSE(inside.mustVerify);
}

} // namespace
