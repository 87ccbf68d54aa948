#pragma once

// Downloads without waiting: HttpDownLoadMgr::AddHttpDownTask blocks its
// caller in a local event loop, which a window must never do (other events
// of the window run inside that loop and may destroy what the caller still
// uses). downloadInBackground runs the same download on a worker thread and
// reports its result (0: the file is in place, 1: failure) on the thread of
// `context`, through `done`; `done` does not run when `context` is gone by
// then.

#include "CommonUtilExport.h"

#include <QString>

#include <functional>

class QObject;

namespace commonutil {

COMMONUTIL_EXPORT void downloadInBackground(const QString& url, const QString& dir,
                                            QObject* context, std::function<void(int)> done);

// Waits until every background download started so far has ended (for
// orderly shutdown and tests); returns false when `msecs` passed first.
COMMONUTIL_EXPORT bool waitForBackgroundDownloads(int msecs);

} // namespace commonutil
