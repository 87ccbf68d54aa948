/*
 * Finds running processes by their program file and ends them, first with SIGTERM, then with
 * SIGKILL. ProgramsIn turns names relative to a folder into absolute paths, FindRunning compares
 * those with the /proc/<pid>/exe link of each process this user owns, and EndPrograms signals the
 * matches and polls until they are gone. No state is kept between calls: a pid is checked against
 * its program file again on every poll.
 */
#include "ClientProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace ClientProcess {

namespace detail {

QString programOf(long pid)
{
    // The link target is empty when the link cannot be read, and isOneOf then answers false. For a
    // file that was unlinked while running, the kernel shows "/opt/Lumo/bin/Lumo (deleted)", which
    // becomes "/opt/Lumo/bin/Lumo" here.
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted)) {
        target.chop(deleted.size()); // replaced while running: still the same program
    }
    return target;
}

bool isOneOf(const QString& program, const QStringList& programs)
{
    return !program.isEmpty() && programs.contains(program);
}

} // namespace detail

namespace {

bool ownedByUs(long pid)
{
    struct stat st
    {
    };
    const QByteArray path = QByteArray("/proc/") + QByteArray::number(static_cast<qlonglong>(pid));
    // A process that has ended in the meantime makes stat fail, so it counts as not ours.
    return ::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid();
}

// Still running one of the programs (a zombie has no program file any more,
// and a reused pid runs another one).
bool stillRuns(long pid, const QStringList& programs)
{
    return detail::isOneOf(detail::programOf(pid), programs);
}

// Waits until none of `pids` runs one of the programs any more or the time
// is up; returns those still running.
std::vector<long> waitForEnd(std::vector<long> pids, const QStringList& programs,
                             std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    for (;;) {
        // Polling also works for processes that are not children of this one, where waitpid would
        // not. The list is filtered before the deadline is checked, so even a wait of zero gives
        // one fresh answer.
        pids.erase(std::remove_if(pids.begin(), pids.end(),
                                  [&](long pid) { return !stillRuns(pid, programs); }),
                   pids.end());
        if (pids.empty() || deadline.hasExpired()) {
            return pids;
        }
        QThread::msleep(20);
    }
}

void sendAll(const std::vector<long>& pids, int signal)
{
    for (const long pid : pids) {
        if (::kill(static_cast<pid_t>(pid), signal) != 0) {
            qWarning() << "cannot signal" << pid << std::strerror(errno);
        }
    }
}

} // namespace

QStringList ProgramsIn(const QString& folder, const QStringList& programs)
{
    QStringList paths;
    // /proc shows real paths, so a folder reached through a link must be resolved first: with
    // /opt/current linked to /opt/v2, "bin/Lumo" becomes "/opt/v2/bin/Lumo".
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir()) {
        return paths;
    }
    const QDir root(canonical);
    for (const QString& program : programs) {
        paths << QDir::cleanPath(root.filePath(program));
    }
    return paths;
}

std::vector<long> FindRunning(const QStringList& programs)
{
    std::vector<long> found;
    if (programs.isEmpty()) {
        return found;
    }
    const long self = static_cast<long>(::getpid());
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const long pid = entry.toLong(&numeric);
        if (numeric && pid != self && ownedByUs(pid) && stillRuns(pid, programs)) {
            found.push_back(pid);
        }
    }
    return found;
}

int EndPrograms(const QStringList& programs, std::chrono::milliseconds politeWait)
{
    const std::vector<long> found = FindRunning(programs);
    if (found.empty()) {
        return 0;
    }
    sendAll(found, SIGTERM);
    // From here on `left` shrinks while `found` stays as it was, because the result is their
    // difference: with three found and one surviving even SIGKILL, 2 is returned.
    std::vector<long> left = waitForEnd(found, programs, politeWait);
    if (!left.empty()) {
        qWarning() << left.size() << "program(s) of" << programs << "did not stop; killing them";
        sendAll(left, SIGKILL);
        left = waitForEnd(left, programs, std::chrono::seconds(2));
    }
    for (const long pid : left) {
        qWarning() << "program" << pid << "does not end";
    }
    return static_cast<int>(found.size() - left.size());
}

} // namespace ClientProcess
