#include "ClientProcess.h"

#include "InstallManifest.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

QString pathText(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Copies of the probe program, each at a path of the test's choosing,
// running until ended.
class Probes
{
public:
    // Starts a copy at `program` with `arguments` and waits until it has
    // set up its signal handling.
    QProcess* start(const fs::path& program, const QStringList& arguments)
    {
        fs::create_directories(program.parent_path());
        if (!QFile::copy(QCoreApplication::applicationDirPath() + "/InstallProbeClient",
                         pathText(program))) {
            return nullptr;
        }
        QFile::setPermissions(pathText(program),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto process = std::make_unique<QProcess>();
        process->start(pathText(program), arguments);
        if (!process->waitForStarted() || !process->waitForReadyRead() ||
            !process->readAll().startsWith("ready")) {
            return nullptr;
        }
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    ~Probes()
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

class ClientProcessTest : public ::testing::Test
{
protected:
    fs::path installDir() const { return m_dir.path() / "install" / "Lumo"; }
    fs::path note() const { return m_dir.path() / "note.txt"; }
    // The installation's own programs in `folder`.
    static QStringList programsIn(const fs::path& folder)
    {
        return ClientProcess::ProgramsIn(pathText(folder), InstallManifest::Programs());
    }

    testsupport::TempDir m_dir;
    Probes m_probes;
};

TEST_F(ClientProcessTest, FindsOnlyTheInstallationsOwnProgramsByTheirExactPath)
{
    QProcess* client = m_probes.start(installDir() / "bin/Lumo", {"--wait"});
    QProcess* updater = m_probes.start(installDir() / "LumoUpdate", {"--wait"});
    // The same program name installed elsewhere, a folder whose name merely
    // begins like the installation's, programs of the user's that run from
    // inside the folder under other names, and one that runs from the
    // folder above it.
    const fs::path others[] = {
        m_dir.path() / "other/Lumo/bin/Lumo", m_dir.path() / "install/Lumo2/bin/Lumo",
        installDir() / "bin/helper",          installDir() / "tools/Lumo",
        installDir() / "bin/Lumo.d/Lumo",     m_dir.path() / "install/editor",
    };
    for (const fs::path& other : others) {
        ASSERT_TRUE(m_probes.start(other, {"--wait"})) << other;
    }
    ASSERT_TRUE(client && updater);

    std::vector<long> found = ClientProcess::FindRunning(programsIn(installDir()));
    std::sort(found.begin(), found.end());
    std::vector<long> expected = {client->processId(), updater->processId()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, found);
    // Named through a link or with a trailing separator, it is the same folder.
    fs::create_directory_symlink(installDir(), m_dir.path() / "link");
    EXPECT_EQ(programsIn(installDir()),
              ClientProcess::ProgramsIn(pathText(m_dir.path() / "link") + "/",
                                        InstallManifest::Programs()));
    EXPECT_EQ(2u, ClientProcess::FindRunning(programsIn(m_dir.path() / "link")).size());
    // The folders above the installation hold none of its programs.
    for (const fs::path& above : {m_dir.path() / "install", m_dir.path()}) {
        EXPECT_TRUE(ClientProcess::FindRunning(programsIn(above)).empty()) << above;
    }
    EXPECT_TRUE(programsIn(m_dir.path() / "missing").isEmpty());
    EXPECT_TRUE(ClientProcess::FindRunning({}).empty());
}

TEST_F(ClientProcessTest, EndingTheProgramsOfAParentFolderLeavesWhatRunsBelowIt)
{
    // A program of the user's two levels below the folder named, and the
    // client of an installation below it: neither is the folder's own.
    QProcess* mine = m_probes.start(m_dir.path() / "work/tools/bin/Lumo", {"--wait"});
    QProcess* client = m_probes.start(m_dir.path() / "work/Lumo/bin/Lumo", {"--wait"});
    ASSERT_TRUE(mine && client);
    EXPECT_EQ(0, ClientProcess::EndPrograms(programsIn(m_dir.path() / "work"), 100ms));
    EXPECT_EQ(0, ClientProcess::EndPrograms(programsIn(m_dir.path()), 100ms));
    EXPECT_EQ(QProcess::Running, mine->state());
    EXPECT_EQ(QProcess::Running, client->state());
}

TEST_F(ClientProcessTest, AsksToStopFirstAndLeavesOtherFoldersAlone)
{
    QProcess* client =
        m_probes.start(installDir() / "bin/Lumo", {"--wait", "--on-term=" + pathText(note())});
    QProcess* elsewhere = m_probes.start(m_dir.path() / "other/Lumo/bin/Lumo", {"--wait"});
    ASSERT_TRUE(client && elsewhere);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(1, ClientProcess::EndPrograms(programsIn(installDir()), 10s));
    EXPECT_LT(clock.elapsed(), 5000); // it ended when asked: no waiting for the kill
    ASSERT_TRUE(client->waitForFinished(5000));
    EXPECT_EQ(QProcess::NormalExit, client->exitStatus());
    EXPECT_EQ(0, client->exitCode());
    EXPECT_EQ("stopped politely\n", testsupport::readFile(note()));
    EXPECT_EQ(QProcess::Running, elsewhere->state());
    EXPECT_TRUE(ClientProcess::FindRunning(programsIn(installDir())).empty());
    EXPECT_EQ(0, ClientProcess::EndPrograms(programsIn(installDir()), 10s));
}

TEST_F(ClientProcessTest, KillsOnlyAfterTheWaitWhenAskingDoesNotHelp)
{
    QProcess* hanging = m_probes.start(installDir() / "bin/Lumo", {"--wait", "--ignore-term"});
    ASSERT_TRUE(hanging);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(1, ClientProcess::EndPrograms(programsIn(installDir()), 600ms));
    EXPECT_GE(clock.elapsed(), 600);
    ASSERT_TRUE(hanging->waitForFinished(5000));
    EXPECT_EQ(QProcess::CrashExit, hanging->exitStatus());
}

TEST_F(ClientProcessTest, LeavesTheProgramsOfOtherUsersAlone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "starting a program as another user needs root";
    }
    // A copy of the client in the folder, run by the unprivileged user.
    const fs::path program = installDir() / "bin/Lumo";
    fs::create_directories(program.parent_path());
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/InstallProbeClient",
                            pathText(program)));
    for (fs::path p = program; p != m_dir.path().parent_path(); p = p.parent_path()) {
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    }
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            ::execl(program.c_str(), program.c_str(), "--wait", static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    // Its program file shows once it runs the probe.
    QElapsedTimer clock;
    clock.start();
    while (ClientProcess::detail::programOf(other) != pathText(program) && clock.elapsed() < 5000) {
        QThread::msleep(10);
    }
    ASSERT_EQ(pathText(program), ClientProcess::detail::programOf(other));

    EXPECT_TRUE(ClientProcess::FindRunning(programsIn(installDir())).empty());
    EXPECT_EQ(0, ClientProcess::EndPrograms(programsIn(installDir()), 100ms));
    int status = 0;
    EXPECT_EQ(0, ::waitpid(other, &status, WNOHANG)); // still running
    ::kill(other, SIGKILL);
    ::waitpid(other, &status, 0);
}

TEST(ClientProcessPathTest, AProgramIsOneOfTheProgramsOnlyByItsExactPath)
{
    const QStringList programs = {"/opt/Lumo/bin/Lumo", "/opt/Lumo/Remover"};
    const struct
    {
        const char* program;
        bool listed;
    } cases[] = {
        {"/opt/Lumo/bin/Lumo", true},
        {"/opt/Lumo/Remover", true},
        {"/opt/Lumo/bin/helper", false},
        {"/opt/Lumo/bin/Lumo/x", false},
        {"/opt/Lumo/bin/Lumo2", false},
        {"/opt/Lumo", false},
        {"/opt/Lumo2/bin/Lumo", false},
        {"/usr/bin/Lumo", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.listed, ClientProcess::detail::isOneOf(c.program, programs)) << c.program;
    }
    EXPECT_FALSE(ClientProcess::detail::isOneOf("", {""}));
}

} // namespace
