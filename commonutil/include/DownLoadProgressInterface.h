#pragma once

#include "CommonUtilExport.h"

// Receives the progress of one download. The caller owns the receiver and
// keeps it alive until HttpDownLoadMgr::AddHttpDownTask returns; the download
// never deletes it. All calls arrive on the thread that runs the download.
class COMMONUTIL_EXPORT DownLoadProgressInterface
{
public:
    virtual ~DownLoadProgressInterface() = default;

    // The number of bytes this transfer will deliver (0 when the server did
    // not say). For a resumed download this is the size of the remaining part.
    virtual void setDownloadRange(int total) = 0;
    // The bytes received so far in this transfer.
    virtual void setDownloadValue(int received) = 0;
    // Show the progress view; called once, when the download starts.
    virtual void showProgress() = 0;
    // Hide the progress view; called once, when the transfer is complete or
    // the download has ended for another reason.
    virtual void hideProgress() = 0;
};
