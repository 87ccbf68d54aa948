/*
 * Reads a process's user and system time out of a /proc stat line and turns clock ticks into
 * seconds. The pid overload builds the path, calls the file overload and drops the name; a failure
 * in either shows as nullopt.
 */
#include "ProcessorTime.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace hosttest {

std::optional<std::pair<std::string, double>> processorSeconds(const std::string& statFile)
{
    std::ifstream in(statFile);
    std::string stat;
    std::getline(in, stat);
    // The name may itself hold spaces and brackets, so it runs from the first '(' to the last ')':
    // "7 (a) b) S 1" gives "a) b".
    const std::size_t nameStart = stat.find('(');
    const std::size_t nameEnd = stat.rfind(')');
    if (nameStart == std::string::npos || nameEnd == std::string::npos || nameEnd < nameStart) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // The first field after the name is the 3rd; utime is the 14th.
    for (int index = 3; index < 14 && (fields >> field); ++index) {
    }
    unsigned long long user = 0;
    unsigned long long system = 0;
    // A line that ends early also fails here, since the skipping loop has then left the stream in
    // a failed state.
    if (!(fields >> user >> system)) {
        return std::nullopt;
    }
    return std::make_pair(stat.substr(nameStart + 1, nameEnd - nameStart - 1),
                          static_cast<double>(user + system) /
                              static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

std::optional<double> processorSeconds(pid_t pid)
{
    const auto seconds = processorSeconds("/proc/" + std::to_string(pid) + "/stat");
    if (!seconds) {
        return std::nullopt;
    }
    return seconds->second;
}

} // namespace hosttest
