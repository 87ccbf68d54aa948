/*
 * Checks the text and the files of desktop launchers: how a program path is escaped for the Exec
 * line, what CreateShortcut writes, and how a launcher is matched to an installation. The escaping
 * functions are tested on strings alone. The other tests write real launchers below a temporary
 * folder and read them back or ask ShortcutBelongsTo about them.
 */
#include "Shortcut.h"

#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ShortcutText;

namespace {

TEST(ShortcutTest, ExecQuotesWhatTheShellWouldRead)
{
    // Quoting first (\ " ` $ get a backslash, % doubles), then the file's
    // own string escape doubles every backslash.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/Lumo/bin/Lumo", R"("/opt/Lumo/bin/Lumo")"},
        {"/home/a b/Lumo", R"("/home/a b/Lumo")"},
        {"/a$HOME/x", R"("/a\\$HOME/x")"},
        {"/a\"b", R"("/a\\"b")"},
        {"/a`b`", R"("/a\\`b\\`")"},
        {"/a\\b", R"("/a\\\\b")"},
        {"/100%/x", R"("/100%%/x")"},
        {"/直播/Lumo", R"("/直播/Lumo")"},
    };
    // For /a$HOME/x, quoting gives \$ and the string escape makes it \\$. A single backslash in a
    // path becomes two and then four.
    for (const auto& [program, exec] : cases) {
        EXPECT_EQ(QString::fromUtf8(exec), desktopEntryExec(QString::fromUtf8(program))) << program;
    }
    // A plain string value gets only the second step: no quotes around it, the backslash doubled
    // and the line break written as the two characters \n.
    EXPECT_EQ(R"(a\\b\nc)", desktopEntryString("a\\b\nc"));
}

TEST(ShortcutTest, WritesALauncherThatStartsTheTargetInItsFolder)
{
    testsupport::TempDir dir;
    const QString link = QString::fromStdString((dir.path() / "Lumo直播.desktop").string());
    ASSERT_TRUE(
        CreateShortcut("/opt/Lumo/bin/Lumo", link, "/opt/Lumo/bin", QString::fromUtf8("Lumo直播")));
    QFile file(link);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // value(0) gives an empty string for an empty file, so the check fails instead of reading past
    // the list.
    EXPECT_EQ("[Desktop Entry]", lines.value(0));
    // The keys may stand in any order; only the group header has a fixed place.
    for (const char* line :
         {"Type=Application", "Name=Lumo直播", "Comment=Lumo直播", "Exec=\"/opt/Lumo/bin/Lumo\"",
          "Path=/opt/Lumo/bin", "Terminal=false"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    }
    EXPECT_TRUE(QFileInfo(link).isExecutable());

    // Writing again replaces it.
    ASSERT_TRUE(CreateShortcut("/srv/Lumo/Remover", link, "/srv/Lumo", "x"));
    // QFile refuses to open while it is already open, and reopening starts reading at the
    // beginning.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("Exec=\"/srv/Lumo/Remover\""));
}

TEST(ShortcutTest, AFolderThatDoesNotExistIsReported)
{
    testsupport::TempDir dir;
    // The folder "missing" is never made, so the launcher has nowhere to go.
    const QString link = QString::fromStdString((dir.path() / "missing/x.desktop").string());
    EXPECT_FALSE(CreateShortcut("/opt/Lumo/bin/Lumo", link, "/opt/Lumo/bin", "x"));
    EXPECT_FALSE(QFileInfo::exists(link));
}

TEST(ShortcutTest, AnInstallationsLaunchersAreKnownByWhatTheyStart)
{
    testsupport::TempDir dir;
    // Both variables point into the temporary folder, so the launcher paths expected below lie
    // there and not in the real desktop or menu.
    qputenv("HOME", dir.str().c_str());
    qputenv("XDG_DATA_HOME", (dir.str() + "/share").c_str());
    const QString mine = "/opt/Lumo";
    const std::vector<InstalledShortcut> links = ShortcutsFor(mine);
    // Ends the test here on a wrong count, because the entries are indexed below.
    ASSERT_EQ(3u, links.size());
    EXPECT_EQ(QString::fromStdString(dir.str() + "/Desktop/Lumo直播.desktop"), links[0].link);
    EXPECT_EQ(QString::fromStdString(dir.str() + "/share/applications/Lumo/卸载.desktop"),
              links[2].link);
    EXPECT_EQ("/opt/Lumo/Remover", links[2].target);
    // The desktop folder does not exist yet in the temporary home, and CreateShortcut reports
    // failure for a missing folder.
    QDir().mkpath(QFileInfo(links[0].link).path());
    ASSERT_TRUE(CreateShortcut(links[0].target, links[0].link, links[0].workDir, "x"));
    EXPECT_TRUE(ShortcutBelongsTo(links[0].link, mine));
    EXPECT_TRUE(ShortcutBelongsTo(links[0].link, mine + "/"));
    // Another installation's launcher in the same place, or none at all.
    EXPECT_FALSE(ShortcutBelongsTo(links[0].link, "/opt/Lumo2"));
    // This launcher was never written: a missing file belongs to no installation.
    EXPECT_FALSE(ShortcutBelongsTo(links[1].link, mine));
    // The new target also ends in Lumo/bin/Lumo but lies under another root, so the same link
    // stops belonging to this installation.
    ASSERT_TRUE(CreateShortcut("/home/other/Lumo/bin/Lumo", links[0].link, "/home/other", "x"));
    EXPECT_FALSE(ShortcutBelongsTo(links[0].link, mine));
    qunsetenv("XDG_DATA_HOME");
}

} // namespace
