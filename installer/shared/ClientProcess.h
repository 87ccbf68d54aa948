#pragma once

#include <QString>

#include <set>

namespace ClientProcess {

// Ends every running process of the user whose program file is named
// `programName` (letter case ignored), one at a time: each found process is
// killed and waited for (at most two seconds), then the search starts again
// after 50 ms. A process that cannot be ended is given up on and the others
// are still ended; at most `maxRounds` processes are handled, so a program
// that restarts itself cannot keep us here. Returns the number ended.
int EndProcessesNamed(const QString& programName, int maxRounds = 64);

// The pid of a running process with that program name, other than this
// process and those in `skip`; 0 when none.
long FindProcessNamed(const QString& programName, const std::set<long>& skip = {});

} // namespace ClientProcess
