#pragma once

#include "KoraCommonExport.h"

// The network library's trace lines ("send cmd:<hex id> seq:<n> len:<n>" for
// every request frame, and a few lines of friend, group and login answers)
// go to the process's standard output, where a terminal program shows them.
// A desktop program has no terminal for them: it sends them to the library's
// own log ("./log/SDKLog.txt") instead, as debug lines. Either setting holds
// for the whole process until changed.
KORACOMMON_EXPORT void KoraSetTraceToLog(bool toLog);
KORACOMMON_EXPORT bool KoraTraceGoesToLog();
