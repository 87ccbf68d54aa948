#include "InstallManifest.h"
#include "RemovalReport.h"
#include "Shortcut.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unremovable.h"
#include "testsupport/qt/QtWait.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

QString pathText(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// The uninstaller of an installation folder, started as its launcher starts
// it, in a home of the test's own, driven through its test control.
class RemoverRun
{
public:
    RemoverRun(const fs::path& folder, const fs::path& home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KORA_TEST_CONTROL_STDIN", "1");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", pathText(home));
        environment.insert("XDG_DATA_HOME", pathText(home / ".local/share"));
        environment.insert("XDG_CONFIG_HOME", pathText(home / ".config"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(pathText(folder));
        m_process.start(pathText(folder / "Remover"), QStringList());
        m_started = m_process.waitForStarted();
        m_firstLine = m_started ? readLine() : QString();
        m_started = m_firstLine == "ok control";
    }
    ~RemoverRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool started() const { return m_started; }
    // What the program said first, for the report of a failed start.
    std::string firstLine() const
    {
        return m_firstLine.toStdString() + " " + m_process.readAllStandardError().toStdString();
    }

    QString command(const QString& line)
    {
        m_process.write((line + "\n").toUtf8());
        return readLine();
    }
    // The text of a widget once it is shown; empty when it is not shown in
    // time.
    QString shownText(const QString& name)
    {
        QString answer;
        const bool shown = testsupport::qtWaitUntil(
            [&] {
                answer = command("find " + name);
                return answer.startsWith("ok visible=1");
            },
            20000);
        return shown ? answer.mid(answer.indexOf("text=") + 5) : QString();
    }
    // SIGKILL, as kill -9 ends it.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    int exitCode()
    {
        return m_process.waitForFinished(20000) && m_process.exitStatus() == QProcess::NormalExit
                   ? m_process.exitCode()
                   : -1;
    }

private:
    QString readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000)) {
                return "error no answer";
            }
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    mutable QProcess m_process;
    bool m_started = false;
    QString m_firstLine;
};

// Runs the uninstaller as a person does, to a removal it tells as complete
// and ends with status 0.
void removeToTheEnd(const fs::path& folder, const fs::path& home)
{
    RemoverRun remover(folder, home);
    ASSERT_TRUE(remover.started()) << remover.firstLine();
    ASSERT_FALSE(remover.shownText("removeButton").isNull());
    EXPECT_EQ("ok", remover.command("click removeButton"));
    const QString said = remover.shownText("qt_msgbox_label");
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("Lumo直播已卸载。"))) << said.toStdString();
    EXPECT_EQ("ok", remover.command("click okButton"));
    EXPECT_EQ(0, remover.exitCode());
}

} // namespace

// A removal that cannot remove everything (a file made immutable) says so,
// names each of the user's files it keeps or says where the whole list is,
// keeps the uninstaller to be run again, and ends with a status that says
// it is incomplete; run again once the file can go, it finishes and ends
// with 0. What the user had stays as it was.
TEST(RemoverProgramTest, AnIncompleteRemovalSaysSoEndsWithAFailureAndCanBeFinished)
{
    testsupport::TempDir dir;
    const fs::path folder = dir.path() / "Lumo";
    const fs::path home = dir.path() / "home";
    fs::create_directories(folder / "bin");
    fs::create_directories(home);
    ASSERT_TRUE(QFile::copy(REMOVER_PROGRAM, pathText(folder / "Remover")));
    fs::permissions(folder / "Remover", fs::perms(0755));
    std::ofstream(folder / "bin/Lumo") << "client";
    std::ofstream(folder / "bin/locked.so") << "locked";
    InstallManifest manifest;
    for (const char* file : {"Remover", "bin/Lumo", "bin/locked.so"}) {
        manifest.AddFile(file);
    }
    manifest.AddFolder("bin");
    ASSERT_TRUE(manifest.Save(pathText(folder)));
    std::set<std::string> users;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "mine" + std::to_string(i) + ".txt";
        std::ofstream(folder / name) << "mine " << i;
        users.insert(name);
    }
    if (!testsupport::makeUnremovable(folder / "bin/locked.so")) {
        GTEST_SKIP() << "no way to make a file unremovable here";
    }

    {
        RemoverRun remover(folder, home);
        ASSERT_TRUE(remover.started()) << remover.firstLine();
        ASSERT_FALSE(remover.shownText("removeButton").isNull());
        EXPECT_EQ("ok", remover.command("click removeButton"));
        const QString said = remover.shownText("qt_msgbox_label");
        EXPECT_TRUE(said.startsWith(QString::fromUtf8("Lumo直播未能完全卸载。")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8("  bin/locked.so（没有权限）")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(
            QString::fromUtf8("再次运行 %1 完成卸载").arg(pathText(folder / "Remover"))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8("等共 10 项，全部列在“显示详细信息”中")))
            << said.toStdString();
        EXPECT_EQ("ok", remover.command("click okButton"));
        EXPECT_EQ(3, remover.exitCode());
    }
    EXPECT_TRUE(fs::exists(folder / "Remover"));
    EXPECT_FALSE(fs::exists(folder / "bin/Lumo"));

    ASSERT_TRUE(testsupport::makeRemovable(folder / "bin/locked.so"));
    removeToTheEnd(folder, home);
    std::set<std::string> left;
    for (const auto& item : fs::directory_iterator(folder)) {
        left.insert(item.path().filename().string());
    }
    EXPECT_EQ(users, left);
}

// Killed (kill -9) while it removes, the uninstaller leaves itself, its
// list and its launcher, so that the user can start it again, and the
// second run finishes the removal: the programs and the launchers go last.
TEST(RemoverProgramTest, KilledWhileRemovingItCanBeStartedAgainToFinish)
{
    testsupport::TempDir dir;
    const fs::path folder = dir.path() / "Lumo";
    const fs::path home = dir.path() / "home";
    fs::create_directories(folder / "bin/data");
    fs::create_directories(home);
    qputenv("XDG_DATA_HOME", (home / ".local/share").string().c_str());
    ASSERT_TRUE(QFile::copy(REMOVER_PROGRAM, pathText(folder / "Remover")));
    fs::permissions(folder / "Remover", fs::perms(0755));
    InstallManifest manifest;
    // In the order the installer lists them: the programs come first.
    manifest.AddFile("Remover");
    for (const char* program : {"LumoUpdate", "bin/Lumo"}) {
        std::ofstream(folder / program) << "program";
        manifest.AddFile(program);
    }
    constexpr int kFiles = 4000; // long enough a removal to be killed in its middle
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "bin/data/file" + std::to_string(i) + ".txt";
        std::ofstream(folder / name) << i;
        manifest.AddFile(QString::fromStdString(name));
    }
    manifest.AddFolder("bin");
    manifest.AddFolder("bin/data");
    ASSERT_TRUE(manifest.Save(pathText(folder)));
    std::ofstream(folder / "notes.txt") << "mine";
    QString launcher;
    for (const InstalledShortcut& shortcut : ShortcutsFor(pathText(folder))) {
        if (shortcut.target.endsWith("/Remover")) {
            launcher = shortcut.link;
            fs::create_directories(fs::path(launcher.toStdString()).parent_path());
            ASSERT_TRUE(CreateShortcut(shortcut.target, shortcut.link, shortcut.workDir,
                                       shortcut.description, shortcut.icon));
        }
    }
    ASSERT_FALSE(launcher.isEmpty());

    {
        RemoverRun remover(folder, home);
        ASSERT_TRUE(remover.started()) << remover.firstLine();
        ASSERT_FALSE(remover.shownText("removeButton").isNull());
        EXPECT_EQ("ok", remover.command("click removeButton"));
        // Killed as soon as the first of the installation's files is gone.
        const fs::path first = folder / "bin/data/file0.txt";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fs::exists(first) && std::chrono::steady_clock::now() < deadline) {
        }
        remover.kill();
        ASSERT_FALSE(fs::exists(first)) << "the removal never began";
    }
    EXPECT_TRUE(fs::exists(folder / "Remover"));
    EXPECT_TRUE(fs::exists(folder / "install.manifest"));
    if (fs::exists(folder / ("bin/data/file" + std::to_string(kFiles - 1) + ".txt"))) {
        EXPECT_TRUE(ShortcutBelongsTo(launcher, pathText(folder))) << "cut short in the middle";
    }

    removeToTheEnd(folder, home);
    std::set<std::string> left;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        left.insert(fs::relative(item.path(), folder).string());
    }
    EXPECT_EQ(std::set<std::string>{"notes.txt"}, left);
    EXPECT_FALSE(fs::exists(launcher.toStdString()));
}

// A list too long for the box is named whole in its details, each list
// under its own heading; a short one is named in the box itself.
TEST(RemovalReportTest, EveryItemIsNamedInTheBoxOrItsDetails)
{
    Uninstall::Result result;
    for (int i = 0; i < 10; ++i) {
        result.kept << QString("mine%1.txt").arg(i);
    }
    result.left << "bin/locked.so";
    result.leftWhy << QString::fromUtf8("没有权限");
    const RemovalReport report = RemovalReport::Of(result, "/home/u/Lumo");
    EXPECT_EQ(3, report.exitCode);
    for (int i = 0; i < RemovalReport::kShown; ++i) {
        EXPECT_TRUE(report.text.contains(QString("\n  mine%1.txt").arg(i))) << i;
    }
    EXPECT_FALSE(report.text.contains("mine9.txt"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(report.details.contains(QString("\nmine%1.txt").arg(i))) << i;
    }
    EXPECT_TRUE(report.text.contains(QString::fromUtf8("  bin/locked.so（没有权限）")));
    EXPECT_FALSE(report.details.contains("locked")) << "the short list is named in the box";

    result.left.clear();
    result.kept = QStringList{"notes.txt"};
    const RemovalReport complete = RemovalReport::Of(result, "/home/u/Lumo");
    EXPECT_EQ(0, complete.exitCode);
    EXPECT_TRUE(complete.details.isEmpty());
    EXPECT_TRUE(complete.text.startsWith(QString::fromUtf8("Lumo直播已卸载。")));
}
