#pragma once

#include "CommonUtilExport.h"

namespace commonutil {

// Returns once every line written with HttpDownLoadMgr::PrintLog before the
// call is in its file. PrintLog only hands its line to a writer thread that
// keeps the topic files open, so that logging never waits for the disk;
// readers of the files (tests, a crash report) call this first. The
// process's exit writes whatever is left.
COMMONUTIL_EXPORT void FlushLog();

} // namespace commonutil
