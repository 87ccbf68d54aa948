// The update program as the update manager starts it: its arguments, the
// wait for the running client, the move and the client's restart.

#include "UpdateRun.h"

#include "testsupport/TempDir.h"
#include "testsupport/qt/QtWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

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
    }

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
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return readAll(starts()).endsWith('\n'); }));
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

} // namespace
