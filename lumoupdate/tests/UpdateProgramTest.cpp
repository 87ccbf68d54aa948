// The update program as the update manager starts it: its arguments, the
// wait for the running client, the move and the client's restart.

#include "StagedList.h"
#include "UpdateRun.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/QtWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(UpdateArgumentsTest, ThreeAbsolutePathsWithTheClientInBinAndStagingBesideIt)
{
    const struct
    {
        const char* name;
        QStringList arguments;
        bool ok;
    } cases[] = {
        {"as the manager passes them", {"/r/bin", "/r/temp", "/r/bin/Lumo"}, true},
        {"native separators", {"\\r\\bin", "\\r\\temp", "\\r\\bin\\Lumo"}, true},
        {"two arguments", {"/r/bin", "/r/temp"}, false},
        {"four arguments", {"/r/bin", "/r/temp", "/r/bin/Lumo", "x"}, false},
        {"relative", {"bin", "temp", "bin/Lumo"}, false},
        {"client elsewhere", {"/r/bin", "/r/temp", "/usr/bin/sh"}, false},
        {"client below bin", {"/r/bin", "/r/temp", "/r/bin/x/Lumo"}, false},
        {"staging elsewhere", {"/r/bin", "/tmp/temp", "/r/bin/Lumo"}, false},
        {"staging is bin", {"/r/bin", "/r/bin", "/r/bin/Lumo"}, false},
        {"escaping staging", {"/r/bin", "/r/bin/../../temp", "/r/bin/Lumo"}, false},
    };
    for (const auto& c : cases) {
        UpdateRun::Arguments parsed;
        QString error;
        EXPECT_EQ(UpdateRun::parse(c.arguments, &parsed, &error), c.ok) << c.name;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(parsed.bin, "/r/bin");
            EXPECT_EQ(parsed.staging, "/r/temp");
            EXPECT_EQ(parsed.client, "/r/bin/Lumo");
        }
    }
}

class UpdateProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(bin());
        ASSERT_TRUE(QFile::copy(LUMOUPDATE_PROBE, client()));
        QFile::setPermissions(client(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(bin() + "/a.so", "old a");
        writeFile(temp() + "/a.so", "new a");
        writeFile(temp() + "/plugins/b.so", "new b");
        // The staged tree is the whole new bin folder, the client included.
        ASSERT_TRUE(QFile::copy(client(), temp() + "/Lumo"));
        writeList();
    }

    // The manager's list of what it staged, written once the staging is
    // complete.
    void writeList()
    {
        QByteArray text = StagedList::Header() + "\nversion 1.0.3.5\n";
        QDirIterator it(temp(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == StagedList::PathFor(temp())) {
                continue;
            }
            const QByteArray bytes = readAll(path);
            text += "file " + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() +
                    ' ' + QByteArray::number(bytes.size()) + ' ' +
                    path.mid(temp().size() + 1).toUtf8() + '\n';
        }
        text += "root LumoUpdate\ncache-made " + root().toUtf8() + "/cache\n";
        writeFile(StagedList::PathFor(temp()), text);
    }
    // The lines of the installation's record of what updates wrote.
    QStringList record() const
    {
        return QString::fromUtf8(readAll(root() + "/update.record")).split('\n', Qt::SkipEmptyParts);
    }
    QByteArray outcome() const { return readAll(UpdateRun::outcomeFile(bin())); }

    void TearDown() override
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished();
        }
        if (m_updater.state() != QProcess::NotRunning) {
            m_updater.kill();
            m_updater.waitForFinished();
        }
    }

    QString root() const { return QString::fromStdString(m_dir.str()); }
    QString bin() const { return root() + "/bin"; }
    QString temp() const { return root() + "/temp"; }
    QString client() const { return bin() + "/Lumo"; }
    QString starts() const { return root() + "/starts.txt"; }
    QString log() const { return QString::fromUtf8(readAll(bin() + "/log/update.txt")); }

    void startUpdater(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KORA_PROBE_OUT", starts());
        m_updater.setProcessEnvironment(environment);
        m_updater.start(LUMOUPDATE_PROGRAM, arguments);
        ASSERT_TRUE(m_updater.waitForStarted());
    }
    bool updaterEnds()
    {
        return testsupport::qtWaitUntil(
            [this] { return m_updater.state() == QProcess::NotRunning; }, 20000);
    }

    testsupport::TempDir m_dir;
    QProcess m_client;
    QProcess m_updater;
};

TEST_F(UpdateProgramTest, WaitsForTheClientThenMovesTheFilesAndStartsItAgain)
{
    m_client.start(client(), {"--wait"});
    ASSERT_TRUE(m_client.waitForStarted());
    startUpdater({bin(), temp(), client()});

    const QString waiting = QString("等待客户端退出 pid %1").arg(m_client.processId());
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return log().contains(waiting); }, 10000)) << log().toStdString();
    // While the client runs, nothing is replaced.
    EXPECT_EQ(readAll(bin() + "/a.so"), QByteArray("old a"));
    EXPECT_EQ(m_updater.state(), QProcess::Running);

    m_client.kill();
    ASSERT_TRUE(updaterEnds());
    EXPECT_EQ(m_updater.exitCode(), UpdateRun::Updated) << log().toStdString();
    EXPECT_EQ(readAll(bin() + "/a.so"), QByteArray("new a"));
    EXPECT_EQ(readAll(bin() + "/plugins/b.so"), QByteArray("new b"));
    EXPECT_FALSE(QFileInfo::exists(temp()));

    // Started again in its folder with no arguments.
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return QFile::exists(starts()); }));
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return readAll(starts()).endsWith('\n'); }));
    EXPECT_EQ(readAll(starts()), bin().toUtf8() + "\n");
    for (const char* step : {"更新程序启动", "客户端已退出", "全部文件已替换", "已启动客户端"}) {
        EXPECT_TRUE(log().contains(QString::fromUtf8(step))) << step;
    }
    EXPECT_EQ(outcome(), "updated 1.0.3.5\n") << "for the restarted client to tell";
    // What the update wrote is recorded for the uninstaller.
    EXPECT_EQ(record(), (QStringList{"# Lumo update record 1", "file LumoUpdate", "file bin/Lumo",
                                     "file bin/a.so", "file bin/plugins/b.so", "dir bin/plugins",
                                     "cache-made " + root() + "/cache"}));
    EXPECT_FALSE(QFileInfo::exists(StagedList::PathFor(temp())));
}

// A staged file that went missing after the manager listed it, or no list
// at all: nothing is replaced, and the restarted client is told.
TEST_F(UpdateProgramTest, AStagedSetThatIsNotTheListedOneReplacesNothing)
{
    const struct
    {
        const char* name;
        const char* removed;
    } cases[] = {{"a file gone", "/plugins/b.so"}, {"no list", "/.staged.list"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(starts());
        QFile::remove(UpdateRun::outcomeFile(bin()));
        writeFile(temp() + "/plugins/b.so", "new b");
        writeList();
        ASSERT_TRUE(QFile::remove(temp() + c.removed));

        startUpdater({bin(), temp(), client()});
        ASSERT_TRUE(updaterEnds());
        EXPECT_EQ(m_updater.exitCode(), UpdateRun::Refused) << log().toStdString();
        EXPECT_EQ(readAll(bin() + "/a.so"), QByteArray("old a"));
        EXPECT_FALSE(QFileInfo::exists(bin() + "/plugins/b.so"));
        EXPECT_EQ(readAll(temp() + "/a.so"), QByteArray("new a"));
        EXPECT_FALSE(log().contains(QString::fromUtf8("全部文件已替换")));
        EXPECT_TRUE(outcome().startsWith("refused")) << outcome().toStdString();
        ASSERT_TRUE(testsupport::qtWaitUntil([this] { return readAll(starts()).endsWith('\n'); }));
    }
}

// A run cut off after every new file was in place leaves the staging
// folder's empty folders and the kept old files: run again, it removes
// those and tells nothing (the update went through).
TEST_F(UpdateProgramTest, ARunCutOffAfterItsEndIsNotToldAsAFailure)
{
    writeFile(bin() + "/a.so", "new a");
    QDir(temp()).removeRecursively();
    QDir().mkpath(temp() + "/plugins");
    writeFile(root() + "/backup/a.so", "old a");
    writeFile(root() + "/backup/journal.done", "# Lumo move journal 1\na.so\n");

    startUpdater({bin(), temp(), client()});
    ASSERT_TRUE(updaterEnds());
    EXPECT_EQ(m_updater.exitCode(), UpdateRun::Updated) << log().toStdString();
    EXPECT_EQ(readAll(bin() + "/a.so"), QByteArray("new a"));
    EXPECT_FALSE(QFileInfo::exists(root() + "/backup"));
    EXPECT_FALSE(QFileInfo::exists(UpdateRun::outcomeFile(bin()))) << outcome().toStdString();
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return readAll(starts()).endsWith('\n'); }));
}

TEST_F(UpdateProgramTest, AFailedMoveRestoresTheOldFilesAndStillStartsTheClient)
{
    writeFile(bin() + "/plugins", "a file where a folder must go");
    startUpdater({bin(), temp(), client()});
    ASSERT_TRUE(updaterEnds());

    EXPECT_EQ(m_updater.exitCode(), UpdateRun::Restored);
    EXPECT_EQ(readAll(bin() + "/a.so"), QByteArray("old a"));
    EXPECT_EQ(readAll(temp() + "/a.so"), QByteArray("new a"));
    EXPECT_TRUE(log().contains(QString::fromUtf8("更新失败，旧文件已恢复")));
    EXPECT_EQ(outcome(), "restored 1.0.3.5\n");
    // Only what the manager placed before is recorded: the bin files went back.
    EXPECT_EQ(record(), (QStringList{"# Lumo update record 1", "file LumoUpdate",
                                     "cache-made " + root() + "/cache"}));
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return readAll(starts()).endsWith('\n'); }));
}

// The manager put the new root files (this program among them) in place
// before it started the program, keeping the replaced ones in its holding
// folder: an update that is not applied, refused or undone, puts them back
// (and takes a new one away), so that no new root file stays beside the old
// client; an applied one drops the kept copies.
TEST_F(UpdateProgramTest, TheRootFilesAreSettledWithTheUpdate)
{
    const struct
    {
        const char* name;
        const char* spoil; // what keeps the update from being applied; none when it is
        int code;
        const char* updater; // the root's LumoUpdate afterwards
        bool toolStays;      // the new root file that replaced nothing
    } cases[] = {
        {"applied", nullptr, UpdateRun::Updated, "new updater", true},
        {"refused", "/plugins/b.so", UpdateRun::Refused, "old updater", false},
        {"restored", "plugins", UpdateRun::Restored, "old updater", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bin()).removeRecursively();
        QDir(temp()).removeRecursively();
        SetUp();
        writeFile(root() + "/LumoUpdate", "new updater");
        writeFile(root() + "/cache/rootfiles/LumoUpdate.old", "old updater");
        writeFile(root() + "/tool", "new tool");
        QByteArray list = readAll(StagedList::PathFor(temp()));
        list.replace("root LumoUpdate\n", "root LumoUpdate\nroot tool\n");
        writeFile(StagedList::PathFor(temp()), list);
        if (c.spoil && c.spoil[0] == '/') {
            ASSERT_TRUE(QFile::remove(temp() + c.spoil));
        } else if (c.spoil) {
            writeFile(bin() + "/" + c.spoil, "a file where a folder must go");
        }

        startUpdater({bin(), temp(), client()});
        ASSERT_TRUE(updaterEnds());
        EXPECT_EQ(m_updater.exitCode(), c.code) << log().toStdString();
        EXPECT_EQ(readAll(root() + "/LumoUpdate"), QByteArray(c.updater));
        EXPECT_EQ(QFileInfo::exists(root() + "/tool"), c.toolStays);
        EXPECT_FALSE(QFileInfo::exists(root() + "/cache/rootfiles"));
        ASSERT_TRUE(testsupport::qtWaitUntil([this] { return readAll(starts()).endsWith('\n'); }));
        QFile::remove(starts());
    }
}

TEST_F(UpdateProgramTest, BadArgumentsChangeNothingAndSaySo)
{
    startUpdater({bin(), "/elsewhere/temp", client()});
    ASSERT_TRUE(updaterEnds());

    EXPECT_EQ(m_updater.exitCode(), UpdateRun::BadArguments);
    EXPECT_EQ(readAll(bin() + "/a.so"), QByteArray("old a"));
    EXPECT_FALSE(QFile::exists(starts()));
    EXPECT_TRUE(log().contains(QString::fromUtf8("暂存目录与 bin 目录不在同一目录")));
}

// The update program killed (kill -9) while it waits for the client, or
// after its first replaced file: the next start of the client finds the
// update cut off and finishes it, all of it, and leaves "finished" for the
// client to tell. While the program is at work, a start changes nothing.
class CutOffUpdateTest : public UpdateProgramTest
{
protected:
    // Every file below the root with its bytes (the log aside).
    std::map<QString, QByteArray> listing() const
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.startsWith(bin() + "/log/") && path != starts()) {
                files[path.mid(root().size() + 1)] = readAll(path);
            }
        }
        return files;
    }
    // What a complete update leaves: the new bin tree, nothing staged.
    std::map<QString, QByteArray> updated() const
    {
        std::map<QString, QByteArray> files = listing();
        for (const char* staged : {"a.so", "plugins/b.so", "Lumo"}) {
            files.erase(QStringLiteral("temp/") + staged);
        }
        files.erase("temp/" + StagedList::FileName());
        files["bin/a.so"] = "new a";
        files["bin/plugins/b.so"] = "new b";
        files["update.record"] = QByteArray();
        return files;
    }
    static char stateOf(qint64 pid)
    {
        const QByteArray stat = readAll(QString("/proc/%1/stat").arg(pid));
        const int close = stat.lastIndexOf(')');
        return close < 0 ? '?' : stat.at(close + 2);
    }
    void killUpdater()
    {
        ::kill(static_cast<pid_t>(m_updater.processId()), SIGKILL);
        ASSERT_TRUE(m_updater.waitForFinished(10000));
        EXPECT_EQ(m_updater.exitStatus(), QProcess::CrashExit);
    }
    // The start of the client after the cut.
    void nextStartFinishes(const std::map<QString, QByteArray>& expected)
    {
        EXPECT_EQ(UpdateRun::finishInterrupted(client()), UpdateRun::Resumed::Finished)
            << log().toStdString();
        std::map<QString, QByteArray> after = listing();
        ASSERT_TRUE(after.count("update.record"));
        after["update.record"] = QByteArray();
        EXPECT_EQ(after, expected) << log().toStdString();
        EXPECT_EQ(outcome(), "finished 1.0.3.5\n");
        EXPECT_TRUE(record().contains("file bin/plugins/b.so"));
        EXPECT_FALSE(QFileInfo::exists(root() + "/backup"));
        EXPECT_FALSE(QFileInfo::exists(temp()));
        // Told once, and the following start has nothing to do.
        EXPECT_EQ(UpdateRun::finishInterrupted(client()), UpdateRun::Resumed::Nothing);
    }
};

TEST_F(CutOffUpdateTest, KilledWhileWaitingForTheClientTheNextStartFinishesIt)
{
    m_client.start(client(), {"--wait"});
    ASSERT_TRUE(m_client.waitForStarted());
    startUpdater({bin(), temp(), client()});
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return log().contains("等待客户端退出"); }, 10000));
    const std::map<QString, QByteArray> before = listing();
    const std::map<QString, QByteArray> expected = updated();
    // A start while the program waits (the user starts a second copy) and
    // while the first copy runs leaves everything as it is.
    EXPECT_EQ(UpdateRun::finishInterrupted(client()), UpdateRun::Resumed::Nothing);
    killUpdater();
    EXPECT_EQ(UpdateRun::finishInterrupted(client()), UpdateRun::Resumed::Nothing)
        << "another copy of the client still runs from the old files";
    m_client.kill();
    ASSERT_TRUE(m_client.waitForFinished());
    EXPECT_EQ(listing(), before) << "nothing was applied";

    nextStartFinishes(expected);
}

TEST_F(CutOffUpdateTest, KilledAfterItsFirstReplacedFileTheNextStartFinishesIt)
{
    const std::map<QString, QByteArray> expected = updated();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KORA_TEST_UPDATE_STOP_AFTER", "1");
    m_updater.setProcessEnvironment(environment);
    m_updater.start(LUMOUPDATE_PROGRAM, {bin(), temp(), client()});
    ASSERT_TRUE(m_updater.waitForStarted());
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return stateOf(m_updater.processId()) == 'T'; }, 10000))
        << log().toStdString();
    killUpdater();
    // Half an update: the first file (in sorted order) is new, the rest old.
    EXPECT_EQ(readAll(bin() + "/Lumo"), readAll(LUMOUPDATE_PROBE));
    EXPECT_EQ(readAll(bin() + "/a.so"), QByteArray("old a"));
    EXPECT_FALSE(QFileInfo::exists(bin() + "/plugins/b.so"));
    EXPECT_TRUE(QFileInfo::exists(root() + "/backup/journal.txt"));

    nextStartFinishes(expected);
}

// Folders named like the staging and backup folders may be the user's,
// with files named like an update's: a start of the client finds no update
// in them, changes nothing and tells nothing.
TEST_F(CutOffUpdateTest, TheUsersFilesNamedLikeAnUpdatesAreNoUpdate)
{
    QDir(temp()).removeRecursively();
    writeFile(temp() + "/download.part", "mine");
    writeFile(StagedList::PathFor(temp()), "my list\n");
    writeFile(root() + "/backup/journal.txt", "Lumo\na.so\n");
    const std::map<QString, QByteArray> before = listing();

    EXPECT_EQ(UpdateRun::finishInterrupted(client()), UpdateRun::Resumed::Nothing);
    EXPECT_EQ(listing(), before);
    EXPECT_FALSE(QFileInfo::exists(UpdateRun::outcomeFile(bin())));
}

} // namespace
