#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// Ending an installation's own programs before their files are replaced or
// removed. Only a process of this user whose program file is exactly one of
// the given programs is touched: a program elsewhere in or below the
// installation folder, a client of another user, or one installed
// elsewhere keeps running. The folder is never a prefix to match.
namespace ClientProcess {

// The absolute paths of `programs` (relative to `folder`, such as
// "bin/Lumo") as a running process shows them: the folder's real path (no
// link) joined with each name. Empty when the folder does not exist.
QStringList ProgramsIn(const QString& folder, const QStringList& programs);

// The pids of this user's processes whose program file is exactly one of
// `programs` (absolute paths as ProgramsIn gives them), this process left
// out.
std::vector<long> FindRunning(const QStringList& programs);

// Ends the processes FindRunning() finds: each is asked to stop (SIGTERM:
// the client leaves its room and logs out), and only those still running
// after `politeWait` are killed (SIGKILL), then waited for up to two
// seconds. Returns the number of processes that ended.
int EndPrograms(const QStringList& programs,
                std::chrono::milliseconds politeWait = std::chrono::seconds(8));

namespace detail {
// The program file of a process ("(deleted)" cut off); empty when it has
// none (a zombie, a kernel thread) or it is not ours to read.
QString programOf(long pid);
// Whether `program` is exactly one of `programs`.
bool isOneOf(const QString& program, const QStringList& programs);
} // namespace detail

} // namespace ClientProcess
