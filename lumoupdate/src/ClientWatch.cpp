/*
 * Finds processes by the program file behind their /proc entry and blocks until a given one ends.
 * Waiting uses a process handle where the kernel grants one, and otherwise falls back to probing
 * the process id and its state.
 */
#include "ClientWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace ClientWatch {

namespace {

QString programOf(qint64 pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // Linux appends this to the link target once the running file has been unlinked or replaced.
    const QString replaced = QStringLiteral(" (deleted)");
    if (target.endsWith(replaced)) {
        target.chop(replaced.size());
    }
    return target;
}

bool exists(qint64 pid)
{
    // Signal 0 only probes; EPERM means the process exists but may not be signalled by this user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool isZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true; // gone
    }
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may hold ')' itself: in "42 (a) b) Z 1" only the
    // last one leads to the state letter, two characters on.
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

} // namespace

QList<qint64> runningCopies(const QString& program)
{
    // The canonical path is empty when the file does not exist; the absolute path then stands in.
    const QString wanted = QFileInfo(program).canonicalFilePath().isEmpty()
                               ? QFileInfo(program).absoluteFilePath()
                               : QFileInfo(program).canonicalFilePath();
    const qint64 self = static_cast<qint64>(::getpid());
    QList<qint64> found;
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (numeric && pid != self && programOf(pid) == wanted) {
            found.append(pid);
        }
    }
    return found;
}

void waitForExit(qint64 pid)
{
#ifdef SYS_pidfd_open
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (handle >= 0) {
        // Readable once the process has ended, reaped or not.
        pollfd waiting{handle, POLLIN, 0};
        while (::poll(&waiting, 1, -1) < 0 && errno == EINTR) {
        }
        ::close(handle);
        return;
    }
    // Other errors, such as a kernel without the call, fall through to the polling below.
    if (errno == ESRCH) {
        return; // already gone
    }
#endif
    // A zombie keeps its process id until its parent reaps it, so existence alone could hold this
    // loop long after the end.
    while (exists(pid) && !isZombie(pid)) {
        QThread::msleep(100);
    }
}

} // namespace ClientWatch
