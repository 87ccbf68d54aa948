#pragma once

#include <QString>

namespace lumo {

// A desktop program's traces belong in its topic logs under "./log", not on
// a standard output nobody reads: the network library's frame traces go to
// its own log ("SDKLog.txt"), Qt's debug messages to "Debug.txt". The
// program's own information lines (how it ended, say), warnings and errors
// (among them the X server's refusals) still reach standard error, where
// whoever started it looks. Called once, at the start of main().
void routeTracesToLogs();

// Where a message of the given Qt type goes: true for the topic log.
bool goesToDebugLog(int qtMsgType);

} // namespace lumo
