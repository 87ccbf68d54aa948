#pragma once

#include "CommonUtilExport.h"
#include "DownLoadProgressInterface.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;
class HttpDownLoad;
class LogFileWriter;

namespace commonutil::detail {
struct TaskTable;
}

// The process-wide log and download manager.
//
// PrintLog appends one line to a topic file under a folder (normally "./log"):
// "(yyyy-MM-dd hh:mm:ss ddd) File:(source) Line:(line) message" followed by
// CR LF, UTF-8 encoded. Every line of every topic is written under one
// process-wide lock, so lines never mix.
//
// AddHttpDownTask downloads one http or https address into a folder and
// returns when the download has ended. An interrupted download leaves
// "<target>.tmp" (the data so far) and "<target>.cfg" (size and time the
// server reported) and the next call for the same target resumes with a range
// request while the server still reports the same size and time.
class COMMONUTIL_EXPORT HttpDownLoadMgr : public QObject
{
    Q_OBJECT

public:
    explicit HttpDownLoadMgr(QObject* parent = nullptr);
    ~HttpDownLoadMgr() override;

    // The singleton, created on the first call from any thread. When it is
    // created on a thread other than the application's, it is moved to the
    // application's thread so that it never outlives its own thread.
    static HttpDownLoadMgr* instance();
    static bool isInstance();
    static void release();

    void PrintLog(QString message, QString sourceFile, QString lineText, QString folder,
                  QString fileName);

    // Downloads url into dir. Returns 0 when the file is in place, 1 on any
    // failure (empty or non-http(s) address, no safe file name, network error,
    // time-out, too many redirects, file errors). Blocks the calling thread in
    // a local event loop; works on any thread that can run one.
    int AddHttpDownTask(QString url, QString dir, DownLoadProgressInterface* progress);

    // Which redirections a download follows (never more than kMaxRedirects).
    enum class Redirects
    {
        Any,      // any http or https address
        SameHost, // only the first address's host; never from https to http
    };
    int AddHttpDownTask(QString url, QString dir, DownLoadProgressInterface* progress,
                        Redirects redirects);

    // Ends the downloads that `thread` runs; each of those calls returns 1.
    // Safe from any thread. A thread whose interruption was requested
    // (QThread::requestInterruption) starts no further download, so a caller
    // that first requests the interruption and then calls this cannot miss a
    // download that was about to begin.
    void AbortDownloads(QThread* thread);

    // Inactivity limit of every request of a download, in milliseconds: a
    // transfer that receives nothing for this long fails. 0 disables it.
    void setTransferTimeout(int milliseconds);
    int transferTimeout() const;

    // The most redirections one download follows.
    static constexpr int kMaxRedirects = 5;

public slots:
    void slot_downFinished(QUuid id);
    void slot_replyFinished(QNetworkReply* reply);

private:
    static HttpDownLoadMgr* m_pHttpDownLoadInstance;

    QNetworkAccessManager* m_manager = nullptr;
    std::shared_ptr<commonutil::detail::TaskTable> m_tasks;
    std::unique_ptr<LogFileWriter> m_logWriter;
    std::atomic<int> m_transferTimeoutMs;
};
