#pragma once

// Helpers shared inside the play window library: the engine lock, the log
// and state-code calls, and the waits that tests shorten.

#include "PlayViewExport.h"

#include <QColor>
#include <QString>

#include <atomic>
#include <mutex>

namespace playview::detail {

// The process-wide engine lock: every engine call and every change of the
// engine wrapper's kept state is made under it. Leaf lock: nothing else is
// taken, no signal is emitted and no log line is written while it is held.
PLAYVIEW_EXPORT std::mutex& engineMutex();

// Waits of the media side. Production values are the defaults; tests make
// them short so that they never wait through real periods.
struct Timing
{
    // The player callback waits this long before it asks for a reconnect.
    std::atomic<int> callbackRestartDelayMs{1000};
    // The reconnect thread's pause after each connection try and before it
    // has the first player rebuilt.
    std::atomic<int> reconnectPauseMs{1000};
    // Failed connection tries after which the reconnect thread gives up.
    std::atomic<long long> reconnectMaxFailures{100000001};
    // StartSpeak's n-th poll waits n times this long.
    std::atomic<int> speakPollUnitMs{100};
};
PLAYVIEW_EXPORT Timing& timing();

// One line through HttpDownLoadMgr::PrintLog into "./log/<file>".
PLAYVIEW_EXPORT void logLine(const QString& file, const QString& message, const QString& source,
                             int line);
// Raises an audio/video state code (DataIntActGlobalSignal::SetVedioAndAudioState).
void raiseStateCode(unsigned long long code);
// A line for the debugger.
void debugOutput(const QString& text);

// Reads the shared count and, when it is 0, sets it to 1, in one step
// against other threads; returns the value read.
int testAndSetOnce(std::atomic<int>& count);

// The application folder the library reads skins from and writes reports
// and recordings under; tests point it at a folder of their own.
PLAYVIEW_EXPORT QString applicationFolder();
PLAYVIEW_EXPORT void setApplicationFolder(const QString& folder);

// Forgets the host creation value, as in a new process (tests).
PLAYVIEW_EXPORT void resetHostCreation();

// The background of the tool windows over the play window (the overlay and
// the side panel): opaque. They are windows of their own; on a display
// without a compositing manager a translucent window's transparent pixels
// show black and text drawn on them breaks up, so they paint every pixel
// themselves, in the dark of a shaded picture.
QColor toolWindowBackground();

} // namespace playview::detail

#include <cstddef>
#include <cstring>

namespace playview::detail {

// The one bounded copy into a fixed char array of this library: at most
// N - 1 bytes, always NUL-terminated; a null text gives "".
template <std::size_t N> void copyBounded(char (&dest)[N], const char* text)
{
    static_assert(N > 0, "no room for the terminator");
    std::memset(dest, 0, N);
    if (text) {
        std::strncpy(dest, text, N - 1);
    }
}

} // namespace playview::detail
