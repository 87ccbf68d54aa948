#pragma once

// What the libraries of the service write of their own accord goes through
// its summarised log (see PeerLog), so that no peer can make a library fill
// the disk around it. The protobuf library writes a line for some bodies it
// is given (the service parses quietly, see parseBodyNow, but not every
// line is a parse's); POCO, SQLite and OpenSSL write nothing unless asked,
// and the service links no Qt. While a worker handles a connection's frame
// or a web request, the library's lines go to the log of its listener, whose
// loop writes their counts on time; elsewhere to one log of the process
// (libraryLog), whose counts are written with the next line of their kind
// after the interval, or when the service stops.

#include "net/PeerLog.h"

namespace kora::localservice {

// From now on the protobuf library's lines go to the summarised logs. Once
// per process; later calls change nothing.
void routeLibraryLines();

// While it lives, the library lines of this thread go to `log`.
class LibraryLinesTo
{
public:
    explicit LibraryLinesTo(PeerLog& log);
    ~LibraryLinesTo();
    LibraryLinesTo(const LibraryLinesTo&) = delete;
    LibraryLinesTo& operator=(const LibraryLinesTo&) = delete;

private:
    PeerLog* const m_previous;
};

// The log of the library lines that come while no frame is handled.
PeerLog& libraryLog();

} // namespace kora::localservice
