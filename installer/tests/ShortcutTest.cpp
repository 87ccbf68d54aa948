#include "Shortcut.h"

#include "testsupport/TempDir.h"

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
    for (const auto& [program, exec] : cases) {
        EXPECT_EQ(QString::fromUtf8(exec), desktopEntryExec(QString::fromUtf8(program))) << program;
    }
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
    EXPECT_EQ("[Desktop Entry]", lines.value(0));
    for (const char* line :
         {"Type=Application", "Name=Lumo直播", "Comment=Lumo直播", "Exec=\"/opt/Lumo/bin/Lumo\"",
          "Path=/opt/Lumo/bin", "Terminal=false"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    }
    EXPECT_TRUE(QFileInfo(link).isExecutable());

    // Writing again replaces it.
    ASSERT_TRUE(CreateShortcut("/srv/Lumo/Remover", link, "/srv/Lumo", "x"));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("Exec=\"/srv/Lumo/Remover\""));
}

TEST(ShortcutTest, AFolderThatDoesNotExistIsReported)
{
    testsupport::TempDir dir;
    const QString link = QString::fromStdString((dir.path() / "missing/x.desktop").string());
    EXPECT_FALSE(CreateShortcut("/opt/Lumo/bin/Lumo", link, "/opt/Lumo/bin", "x"));
    EXPECT_FALSE(QFileInfo::exists(link));
}

} // namespace
