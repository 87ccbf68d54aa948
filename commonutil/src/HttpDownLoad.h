#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>

class DownLoadProgressInterface;
class QEventLoop;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// One download: probes the server, resumes or restarts, follows redirects and
// moves the finished data into place. Lives in the thread that runs it and is
// owned by the call that runs it (HttpDownLoadMgr::AddHttpDownTask).
//
// Files beside the target path:
//   <target>.tmp  the data received so far
//   <target>.cfg  INI file, group "cfg": "size" (the length the server
//                 reported to HEAD, 0 when none) and "stamp" (its
//                 Last-Modified as seconds since 1970, 4294967295 when none)
class HttpDownLoad : public QObject
{
    Q_OBJECT

public:
    explicit HttpDownLoad(QObject* parent = nullptr);
    ~HttpDownLoad() override;

    void setNetworkAccess(QNetworkAccessManager* manager) { m_manager = manager; }
    void setId(const QUuid& id) { m_id = id; }
    QUuid id() const { return m_id; }
    void setUrl(const QUrl& url) { m_url = url; }
    // Creates the folder when it is missing (one level) and remembers it.
    void setDir(const QString& dir);
    // Stores the receiver and tells it to show its view.
    void setProgress(DownLoadProgressInterface* progress);
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    // Follow only redirections to the first address's host, and none from
    // https to http.
    void setSameHostRedirectsOnly(bool only) { m_sameHostOnly = only; }
    // The target's file name, already reduced to a safe base name.
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    QString filePath() const { return m_strFilePath; }

    // Runs the whole download; returns 0 when the target is in place, else 1.
    // Emits signal_downFinished before it returns.
    int start();

    // Cancels the request in progress; the download then ends with 1 and
    // starts no further request.
    void abort();

signals:
    void signal_notifyPg(qlonglong bytesRead, qlonglong totalBytes);
    void signal_downFinished(QUuid id);
    void sigDownLoadLumoInstallProgress(qlonglong bytesRead, qlonglong totalBytes);

private slots:
    void httpFinished();
    void httpReadyRead();
    void updateDataReadProgress(qlonglong bytesRead, qlonglong totalBytes);

private:
    enum class Probe { Unreachable, NoLength, Differs, Complete, Same };
    struct HeadAnswer
    {
        bool answered = false; // the server sent an HTTP status
        bool success = false;  // ... and it was 2xx
        qint64 length = 0;
        qint64 stamp = 0;
    };

    int runDownload();
    int resume();
    int freshDownload();
    HeadAnswer head();
    Probe probe(qint64 storedSize, qint64 storedStamp, qint64 dataSize);
    void writeStateFile(const HeadAnswer& answer);
    int get(qint64 offset);
    QNetworkRequest makeRequest() const;
    void waitFor(QNetworkReply* reply);
    void decideBody();
    void finishProgress();
    bool truncateDataFile();
    bool moveIntoPlace();
    void discardBoth();
    void failTransfer(bool discardData);
    bool stopped() const;
    bool mayRedirectTo(const QUrl& target) const;

    QNetworkAccessManager* m_manager = nullptr;
    // Guarded: a reply goes away with its network access object, which may
    // be destroyed while a download waits (the manager was released).
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    QUrl m_url;
    QString m_strDir;
    QUuid m_id;
    int m_nResult = 0;
    QString m_strTmpPath;
    QString m_strCfgPath;
    QString m_strFilePath;
    DownLoadProgressInterface* m_progress = nullptr;
    bool m_bFirstProgress = false;

    // Beyond the download's own record: the state of the transfer in flight.
    QString m_fileName;
    int m_transferTimeoutMs = 0;
    qint64 m_offset = 0;        // where the current GET starts in the data file
    int m_redirects = 0;        // redirections followed so far
    bool m_redirectPending = false;
    bool m_bodyDecided = false; // whether the current reply's body was judged
    bool m_bodyAccepted = false;
    qint64 m_expectedBytes = -1; // the accepted body's announced length, -1 when none
    qint64 m_receivedBytes = 0;  // bytes of the accepted body written so far
    bool m_discardOnFailure = false; // the partial data cannot be resumed
    bool m_transferFailed = false;   // a failure that the reply itself does not report
    bool m_aborted = false;
    bool m_sameHostOnly = false;
    QUrl m_firstUrl; // the address before any redirection
    bool m_progressHidden = false;
    QPointer<QNetworkReply> m_headReply;
    bool m_replyHandled = false; // httpFinished ran for the current GET
};
