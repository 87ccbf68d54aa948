#include "ClientProcess.h"

#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies of the probe program under other names, running until killed.
class ProbeCopies
{
public:
    // Starts a copy named `name` in a folder of its own.
    QProcess* start(const QString& name)
    {
        const fs::path folder = m_dir.path() / std::to_string(m_processes.size());
        fs::create_directories(folder);
        const QString program = QString::fromStdString((folder / name.toStdString()).string());
        if (!QFile::copy(QCoreApplication::applicationDirPath() + "/InstallProbeClient", program)) {
            return nullptr;
        }
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto process = std::make_unique<QProcess>();
        process->start(program, {"--wait"});
        if (!process->waitForStarted()) {
            return nullptr;
        }
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    ~ProbeCopies()
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }

private:
    testsupport::TempDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST(ClientProcessTest, EndsEveryCopyWhateverItsLetterCase)
{
    // A name of this test run only, so that nothing else is ended.
    const QString name = QString("KoraProbe%1").arg(::getpid());
    ProbeCopies probes;
    QProcess* first = probes.start(name);
    QProcess* second = probes.start(name.toUpper());
    QProcess* other = probes.start(name + "Other");
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(first->processId(), ClientProcess::FindProcessNamed(
                                      name.toLower(), {second->processId(), other->processId()}));

    EXPECT_EQ(2, ClientProcess::EndProcessesNamed(name.toLower()));
    EXPECT_TRUE(first->waitForFinished());
    EXPECT_TRUE(second->waitForFinished());
    EXPECT_EQ(QProcess::CrashExit, first->exitStatus());
    EXPECT_EQ(0, ClientProcess::FindProcessNamed(name));
    EXPECT_EQ(QProcess::Running, other->state()); // another program is left alone
    EXPECT_EQ(0, ClientProcess::EndProcessesNamed(name));
}

} // namespace
