#include "ClientProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <sys/types.h>
#include <unistd.h>

namespace ClientProcess {

namespace {

// The program file of a process; empty when it has none (zombie, kernel
// thread) or it is not ours to read.
QString programOf(long pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted)) {
        target.chop(deleted.size()); // replaced while running: still the same program
    }
    return target;
}

bool isRunning(long pid, const QString& programName)
{
    return QFileInfo(programOf(pid)).fileName().compare(programName, Qt::CaseInsensitive) == 0;
}

} // namespace

long FindProcessNamed(const QString& programName, const std::set<long>& skip)
{
    const long self = static_cast<long>(::getpid());
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const long pid = entry.toLong(&numeric);
        if (numeric && pid != self && skip.count(pid) == 0 && isRunning(pid, programName)) {
            return pid;
        }
    }
    return 0;
}

int EndProcessesNamed(const QString& programName, int maxRounds)
{
    int ended = 0;
    std::set<long> givenUp;
    for (int round = 0; round < maxRounds; ++round) {
        const long pid = FindProcessNamed(programName, givenUp);
        if (pid == 0) {
            break;
        }
        if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
            qWarning() << "cannot end" << programName << pid << std::strerror(errno);
            givenUp.insert(pid);
            continue;
        }
        // The program file disappears from /proc once the process is gone
        // (a zombie has none), so the next search does not find it again.
        const QDeadlineTimer deadline(2000);
        while (isRunning(pid, programName) && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
        if (isRunning(pid, programName)) {
            qWarning() << programName << pid << "does not end";
            givenUp.insert(pid);
        } else {
            ++ended;
        }
        QThread::msleep(50);
    }
    return ended;
}

} // namespace ClientProcess
