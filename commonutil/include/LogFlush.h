#pragma once

#include "CommonUtilExport.h"

namespace commonutil {

// Returns once a line that another thread is writing at the moment of the
// call is in its file. Every line logged with HttpDownLoadMgr::PrintLog (or a
// LogBatch) is in its file when that call returns; a reader of the files
// that may run beside a writer (a test, a crash report) calls this first.
COMMONUTIL_EXPORT void FlushLog();

} // namespace commonutil
