#pragma once

// What a process has cost: the kernel's account of its processor time
// (/proc/<pid>/stat), for the tests that check a client or the service keeps
// the processor free.

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace hosttest {

// User plus system time in seconds from a /proc stat file (fields 14 and 15,
// after the command name in brackets); with it, the command name.
std::optional<std::pair<std::string, double>> processorSeconds(const std::string& statFile);

// The processor time of all threads of the process so far, in seconds.
std::optional<double> processorSeconds(pid_t pid);

} // namespace hosttest
