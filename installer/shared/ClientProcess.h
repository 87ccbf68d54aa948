#pragma once

#include <QString>

#include <chrono>
#include <vector>

// Ending the installed client before its files are replaced or removed.
// Only processes of this user whose program file lies inside the
// installation folder are touched: a client of another user, or one
// installed elsewhere, keeps running.
namespace ClientProcess {

// The pids of this user's processes whose program file lies below `folder`
// (at any depth), this process left out; empty when the folder does not
// exist.
std::vector<long> FindProcessesIn(const QString& folder);

// Ends the processes FindProcessesIn() finds: each is asked to stop
// (SIGTERM: the client leaves its room and logs out), and only those still
// running after `politeWait` are killed (SIGKILL), then waited for up to
// two seconds. Returns the number of processes that ended.
int EndProcessesIn(const QString& folder,
                   std::chrono::milliseconds politeWait = std::chrono::seconds(8));

namespace detail {
// The program file of a process ("(deleted)" cut off); empty when it has
// none (a zombie, a kernel thread) or it is not ours to read.
QString programOf(long pid);
// Whether `program` lies below `folder` (both absolute, folder canonical).
bool liesIn(const QString& program, const QString& folder);
} // namespace detail

} // namespace ClientProcess
