#pragma once

// What the room window benchmarks share: the offscreen start and their
// integer flags, running the GUI thread's event loop for a while, and the
// data of a busy room as both set it up (a gift of the catalogue with its
// picture, fifty viewers in the online list).

#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <vector>

namespace roombench {

// The viewers of the sample room: ids kFirstViewerId .. + kViewerCount - 1,
// nicknames "viewer0" ...; the gift of the catalogue is kGiftId.
constexpr quint64 kFirstViewerId = 100;
constexpr int kViewerCount = 50;
constexpr int kGiftId = 1;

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

// Fills the data manager as a busy room: the catalogue gift, its picture
// written to `folder`/gift.png, and the viewers.
void fillSampleRoom(const QString& folder);

// The nickname of viewer `index` (0 .. kViewerCount - 1).
QString viewerName(int index);

} // namespace roombench
