/*
 * Launches the service program as a child process and learns its ports from what it prints.
 * start() passes 0 for every port, then reads standard output line by line until "ready" arrives,
 * the child ends or the deadline passes. The destructor ends a child that is still running, so it
 * also covers one left behind by a failed start.
 */
#include "ImLocalService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

namespace imtest {

ImLocalService::ImLocalService() = default;

ImLocalService::~ImLocalService()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
}

QString ImLocalService::programPath()
{
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kora-localservice"));
    // A file that exists but cannot be executed counts as absent, so start() fails before
    // launching anything.
    return QFileInfo(path).isExecutable() ? path : QString();
}

bool ImLocalService::start(int timeoutMs)
{
    const QString program = programPath();
    if (program.isEmpty()) {
        m_error = QStringLiteral("kora-localservice is not built beside the test");
        return false;
    }
    // Keeps error output out of the lines parsed below and available for the failure message.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program,
                    {QStringLiteral("--access-port"), QStringLiteral("0"),
                     QStringLiteral("--mts-port"), QStringLiteral("0"), QStringLiteral("--lb-port"),
                     QStringLiteral("0"), QStringLiteral("--web-port"), QStringLiteral("0")});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start ") + program;
        return false;
    }
    // One line per listener ("access 127.0.0.1:<port>"), then "ready".
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const QString name = line.section(QLatin1Char(' '), 0, 0);
            // Takes the text after the last colon: "mts host:4100" gives 4100. Text that is not a
            // number gives 0, which the test at "ready" rejects.
            const auto port =
                static_cast<std::uint16_t>(line.section(QLatin1Char(':'), -1).toUInt());
            if (name == QLatin1String("access")) {
                m_accessPort = port;
            } else if (name == QLatin1String("mts")) {
                m_mtsPort = port;
            } else if (line == QLatin1String("ready")) {
                return m_accessPort != 0 && m_mtsPort != 0;
            }
        }
        if (m_process.state() == QProcess::NotRunning) {
            break;
        }
        // Returns when output arrives; an unfinished line stays buffered until its newline comes.
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    m_error = QStringLiteral("the service did not get ready: ") +
              QString::fromUtf8(m_process.readAllStandardError());
    return false;
}

} // namespace imtest
