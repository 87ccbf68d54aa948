#pragma once

// What the room window benchmarks share: the offscreen start and their
// integer flags, and running the GUI thread's event loop for a while. The
// busy room they show is sampleroom's (SampleRoom.h).

#include <initializer_list>
#include <vector>

namespace roombench {

struct IntFlag
{
    const char* prefix; // "--seconds="
    int* value;         // set from the flag, at least 1
};

// Chooses the offscreen platform unless one is set, takes the given flags
// out of argv and returns the rest (argv[0] first) for Google Benchmark.
// Call before the QApplication is made.
std::vector<char*> prepare(int argc, char** argv, std::initializer_list<IntFlag> flags);

// Runs the GUI thread's event loop for `ms` milliseconds.
void runEventLoop(int ms);

} // namespace roombench
